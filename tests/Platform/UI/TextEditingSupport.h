// Helpers of the text view and field editor tests.
#pragma once

#include "Platform/Foundation/Text.h"

#include <ostream>
#include <string>

namespace plat {

inline void PrintTo(const Range& range, std::ostream* out)
{
    *out << "{" << range.location << ", " << range.length << "}";
}

} // namespace plat

namespace test {

/// The UTF-8 text of a key's character (function keys have private-use ones).
inline std::string key(char32_t character)
{
    std::string text;
    plat::appendUTF8(text, character);
    return text;
}

} // namespace test
