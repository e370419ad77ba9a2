#pragma once

#include <ostream>
#include <string>
#include <vector>

/// hc-layout: checks, migrates and round-trips workspace layout files.
///
///   hc-layout check [--screens N] FILE...
///       name, identifier, category, layout version, stored bounds, the bounds of the windows the
///       file describes, and whether its windows fit on N attached screens (default 1)
///   hc-layout migrate --oldest N --current M FILE...
///       migrates files of versions N to M to version M and writes them back; the file of the
///       older version is kept beside it as FILE.bak
///   hc-layout roundtrip [--output FOLDER] FILE...
///       reads and writes each file (into FOLDER, else a temporary folder) and compares the
///       bytes: a file the framework wrote comes back unchanged. When every module class the
///       file names is registered here (and no module needs a host's sublayout or document), the
///       layout's modules are made and the file is written from that module tree
///
/// `arguments` leave out the program name. Results go to `out`, complaints to `err`; what the
/// layouts log about their data goes to the process log. Answers the exit status: 0 when every
/// file passed, 1 when one did not, 64 for a usage error.
int runLayoutTool(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err);
