#pragma once

#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/Value.h"

#include <map>
#include <optional>
#include <string>

namespace plat {

/// A `.strings` table: the old text form (`"key" = "value";`, `/* */` and `//` comments,
/// backslash escapes including \n \t \" \\ \Uxxxx, unquoted keys of letters, digits and _.-/:$,
/// a bare `"key";` meaning key = key), in UTF-8 or UTF-16 with a byte-order mark; or a property-
/// list dictionary of strings (XML or binary).
class StringsTable {
public:
    using Map = std::map<std::string, std::string, std::less<>>;

    /// Parses a table; nullopt with an error naming the line of the first fault.
    static std::optional<Map> parse(const Data& bytes, Error* error = nullptr);
    static std::optional<Map> load(const std::string& path, Error* error = nullptr);
};

} // namespace plat
