#pragma once

#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/Value.h"

#include <cstdint>
#include <optional>
#include <string>

namespace plat {

/// Reading and writing property lists in the XML and binary ("bplist00") forms. Reading is
/// bounded and checked: a truncated, hostile or too deeply nested input gives an error, never a
/// crash. Dictionaries and arrays come back as ordinary (mutable) `Value` containers.
class PropertyList {
public:
    enum class Format { XML, Binary };

    /// Inputs larger than this are refused unread.
    static constexpr std::uint64_t MaximumBytes = 256ull << 20;
    /// Deeper nesting than this is refused.
    static constexpr int MaximumDepth = 256;

    /// Parses bytes in either form (recognised by their first bytes); `format`, when given,
    /// receives the form found. Errors are in `ErrorDomain::PropertyList` with a text saying what
    /// was wrong.
    static std::optional<Value> read(const Data& bytes, Format* format = nullptr, Error* error = nullptr);
    static std::optional<Value> readFile(const std::string& path, Format* format = nullptr, Error* error = nullptr);

    /// Serialises a value; nullopt with an error when it holds something a property list cannot
    /// (null, objects, unsigned values beyond 64 bits signed are fine in binary only).
    static std::optional<Data> write(const Value& value, Format format, Error* error = nullptr);
    /// Serialises and writes atomically (temporary file in the same folder, then rename).
    [[nodiscard]] static bool writeFile(const std::string& path, const Value& value, Format format,
        Error* error = nullptr);
};

} // namespace plat
