#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace plat::detail {

/// Why a property list was refused before libplist saw it.
struct PropertyListFault {
    enum class Kind { Corrupt, LimitExceeded };
    Kind kind {};
    std::string text;
};

struct PropertyListLimits {
    int maximumDepth {};
    std::uint64_t maximumValues {};
};

/// libplist 2.2 recurses once per nesting level when it parses, copies and frees a tree, and its
/// XML reader quietly turns malformed values into numbers ("010" reads as octal 8, "abc" as 0, a
/// key without a value vanishes). These checks pass only inputs that libplist reads faithfully
/// and within the limits; their cost is one linear pass.

/// The XML form (without a byte-order mark): the plist grammar, one root value, the lexical
/// forms of integers, reals, dates and base64 data, nesting depth and the count of values.
/// Faults name the line.
std::optional<PropertyListFault> checkXmlPropertyList(std::string_view text, PropertyListLimits limits);

/// The binary form: trailer, offset table, every object reachable from the top one (bounds,
/// markers, counts, references), no reference cycles, depth, and the count of values with shared
/// objects counted once per reference.
std::optional<PropertyListFault> checkBinaryPropertyList(
    std::span<const std::uint8_t> bytes, PropertyListLimits limits);

} // namespace plat::detail
