#pragma once

#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/Value.h"

#include <cstdint>
#include <optional>
#include <string>

namespace plat {

/// Reads a whole file; nullopt with an error when it cannot be read or is larger than `maxBytes`.
std::optional<Data> readFileContents(const std::string& path, std::uint64_t maxBytes, Error* error = nullptr);

/// Writes a file so that readers see either the old contents or all of the new: the bytes go to
/// a temporary file in the same folder, are flushed, and the temporary file is renamed over the
/// target. The folder must exist. On failure the old file is untouched.
[[nodiscard]] bool writeFileAtomically(const std::string& path, const Data& bytes, Error* error = nullptr);
[[nodiscard]] bool writeFileAtomically(const std::string& path, std::string_view bytes, Error* error = nullptr);

/// An error in the POSIX domain for `errnoValue`, naming the path.
Error posixError(int errnoValue, const std::string& path, std::string_view what);

} // namespace plat
