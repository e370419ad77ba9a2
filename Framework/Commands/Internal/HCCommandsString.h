#pragma once

#include <string>
#include <string_view>

/// The text of `key` in the framework's "Commands" string table; the key itself when the table
/// lacks it.
std::string HCCommandsString(std::string_view key);
