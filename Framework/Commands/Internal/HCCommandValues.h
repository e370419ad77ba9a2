#pragma once

#include "Platform/Foundation/Value.h"

#include <cstdint>
#include <optional>
#include <string_view>

// Readings of the values the host's command lists and command-set files hold. Those files are
// outside input: each reading answers none for a value of another kind, and the caller skips what
// it cannot use.
namespace hccommands {

/// A whole number in [0, maximum]: integers, and reals without a fraction (XML files may hold
/// <real>). Booleans, texts and everything else are no numbers here.
std::optional<std::uint64_t> checkedNumber(const plat::Value& value, std::uint64_t maximum);
/// A whole number in the signed 64-bit range, read as `checkedNumber` reads.
std::optional<std::int64_t> signedNumber(const plat::Value& value);
/// The dictionary reading of a boolean: numbers and booleans by value; a text is YES when it is
/// "YES" or "Y" in any case, else when its integer value is not 0. Other kinds are no boolean.
std::optional<bool> booleanLike(const plat::Value& value);

/// Whether a set name can become a file name: one path component that is not empty, "." or
/// "..", holds no "/" or NUL and does not begin with "." (no hidden files).
bool isUsableFileNameComponent(std::string_view name);

} // namespace hccommands
