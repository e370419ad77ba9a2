#pragma once

#include <string>
#include <string_view>

namespace psd {

/// Mac OS Roman bytes as UTF-8 (the encoding of layer names stored without a Unicode name).
std::string stringFromMacRoman(std::string_view bytes);

} // namespace psd
