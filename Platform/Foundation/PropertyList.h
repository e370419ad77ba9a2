#pragma once

#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/Value.h"

#include <cstdint>
#include <optional>
#include <string>

namespace plat {

/// Reading and writing property lists in the XML and binary ("bplist00") forms. Reading is
/// bounded and checked: a truncated, hostile or too deeply nested input gives an error, never a
/// crash. Dictionaries and arrays come back as ordinary (mutable) `Value` containers. The old
/// text form ("{ key = value; }") is not read; `.strings` tables have their own reader.
///
/// Integers read as signed 64-bit values; only integers beyond that range (up to 2^64 - 1) come
/// back as `Value::Type::Unsigned`. Dates in the XML form are whole seconds (written rounded
/// down, in the years 1000 to 9999); the binary form keeps the exact double.
class PropertyList {
public:
    enum class Format { XML, Binary };

    /// Codes of the errors in `ErrorDomain::PropertyList`.
    enum ErrorCode : std::int64_t {
        /// The input is not a well-formed property list (or holds a kind of value we do not read).
        Corrupt = 1,
        /// The input is larger, deeper or holds more values than the limits below.
        LimitExceeded = 2,
        /// The value holds something the asked form cannot hold.
        Unwritable = 3,
    };

    /// Inputs larger than this are refused unread; so are binary files whose strings, data and
    /// keys, counted as often as they are referenced, store more than this.
    static constexpr std::uint64_t MaximumBytes = 256ull << 20;
    /// Deeper nesting than this is refused: the root value is at depth 1, its elements at 2.
    static constexpr int MaximumDepth = 256;
    /// More values than this (counting every element of every container, a binary object as
    /// often as it is referenced) are refused; so are binary files with more than eight values per
    /// byte, so a small hostile file of shared objects cannot expand into a huge tree.
    static constexpr std::uint64_t MaximumValues = 1ull << 22;

    /// Parses bytes in either form (recognised by their first bytes); `format`, when given,
    /// receives the form found. Errors are in `ErrorDomain::PropertyList` with a text saying what
    /// was wrong.
    static std::optional<Value> read(const Data& bytes, Format* format = nullptr, Error* error = nullptr);
    /// Reads a file of at most `MaximumBytes`; a file that cannot be read gives the file error.
    static std::optional<Value> readFile(const std::string& path, Format* format = nullptr, Error* error = nullptr);

    /// Serialises a value; nullopt with an `Unwritable` error when it holds something a property
    /// list cannot: null, objects, strings that are not valid UTF-8 or hold NUL characters,
    /// nesting or counts beyond the reading limits; in XML also control characters other than
    /// tab, line feed and carriage return, U+FFFE and U+FFFF, and dates outside the years 1000 to
    /// 9999. Carriage returns in XML are written as character references, so they read back as
    /// they were (a raw CR LF or CR in an XML file reads as one line feed).
    static std::optional<Data> write(const Value& value, Format format, Error* error = nullptr);
    /// Serialises and writes atomically (temporary file in the same folder, then rename).
    [[nodiscard]] static bool writeFile(
        const std::string& path, const Value& value, Format format, Error* error = nullptr);
};

} // namespace plat
