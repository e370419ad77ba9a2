#pragma once

#include "Platform/Foundation/Value.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace plat::detail {

/// Why a property list was refused.
struct PropertyListFault {
    enum class Kind { Corrupt, LimitExceeded };
    Kind kind {};
    std::string text;
};

struct PropertyListLimits {
    int maximumDepth {};
    std::uint64_t maximumValues {};
    /// The stored bytes of the strings, data and keys the binary reader makes: only shared objects
    /// can make more of them than the input holds (XML makes at most its input).
    std::uint64_t maximumBytes {};
};

/// The readers parse once, building values as they go, and stop at the first fault. Depth counts
/// containers and the value at the bottom (the root value is at depth 1); values count every
/// element of every container and the root; dictionary keys are neither.

/// The XML form (without a byte-order mark), parsed by expat: the plist grammar, one root value,
/// the lexical forms of integers, reals, dates and base64 data. Faults name the line.
std::optional<Value> readXmlPropertyList(std::string_view text, PropertyListLimits limits, PropertyListFault& fault);

/// The binary form: trailer, offset table, every object reachable from the top one (bounds,
/// markers, counts, references), no reference cycles; shared objects count once per reference,
/// toward the values and the bytes alike.
std::optional<Value> readBinaryPropertyList(
    std::span<const std::uint8_t> bytes, PropertyListLimits limits, PropertyListFault& fault);

/// The writers take a value that `PropertyList::write` has found writable in their form.
Data writeXmlPropertyList(const Value& value);
/// `objectCount` is the number of objects the value makes: one per value and per dictionary key.
Data writeBinaryPropertyList(const Value& value, std::uint64_t objectCount);

} // namespace plat::detail
