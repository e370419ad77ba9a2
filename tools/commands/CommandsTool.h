#pragma once

#include <ostream>
#include <string>
#include <vector>

/// hc-commands: what a host's command system holds, and its command sets moved in and out.
///
///   hc-commands [--bundle FOLDER] [--support FOLDER] commands
///       each command: identifier, name, key-down and key-up actions with tags, repeating, groups
///   hc-commands ... groups
///       the host's groups in list order (invisible ones marked), colours and commands
///   hc-commands ... sets
///       the host's sets with their localizations and the user's sets; the active one marked
///   hc-commands ... keymap [SET]
///       the shortcuts of the active set (or of SET), one command per line
///   hc-commands ... import FILE...
///       copies each file into the user's command sets (a taken name gets a free one)
///   hc-commands ... export SET FILE
///       writes a copy of SET to FILE as the command-set submenu's export does
///
/// `--bundle` names the host bundle (default: the current folder), `--support` the folder that
/// stands for Application Support (default: the user's). `arguments` leave out the program name.
/// Results go to `out`, complaints to `err`; what the command system logs goes to the process
/// log. Answers the exit status: 0 on success, 1 when something failed, 64 for a usage error.
int runCommandsTool(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err);
