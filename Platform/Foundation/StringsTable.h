#pragma once

#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/Value.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace plat {

/// A `.strings` table: the old text form (`"key" = "value";`, `/* */` and `//` comments,
/// backslash escapes including \n \t \" \\ \Uxxxx, unquoted keys of letters, digits and _.-/:$,
/// a bare `"key";` meaning key = key), in UTF-8 or UTF-16 with a byte-order mark; or a property-
/// list dictionary of strings (XML or binary).
///
/// Escapes: \n \t \r \" \\ \' \a \b \f \v; \ooo (one to three octal digits, the code point of
/// that value); \Uxxxx and \uxxxx (one to four hex digits, a UTF-16 unit; a high surrogate must be
/// followed by an escaped low one). Any other escaped character stands for itself. A later entry
/// for a key replaces an earlier one.
class StringsTable {
public:
    using Map = std::map<std::string, std::string, std::less<>>;

    /// Larger inputs are refused unread.
    static constexpr std::uint64_t MaximumBytes = 8ull << 20;
    /// User-info key of parse errors: the line (1-based integer) of the first fault.
    static constexpr std::string_view LineKey = "Line";

    /// Parses a table; nullopt with an error (`ErrorDomain::PropertyList`, code
    /// `PropertyList::Corrupt`) naming the line of the first fault.
    static std::optional<Map> parse(const Data& bytes, Error* error = nullptr);
    /// Reads a file of at most `MaximumBytes`; a file that cannot be read gives the file error.
    static std::optional<Map> load(const std::string& path, Error* error = nullptr);
};

} // namespace plat
