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
/// target. The folder must exist. On failure the old file is untouched. A path that is a symbolic
/// link writes the file it points to (beside it), and the link stays. The temporary file is named
/// "<file>.tmp-<pid>-<16 hex digits>"; each write first removes those of the same file whose
/// process is gone, left by a write killed part-way.
[[nodiscard]] bool writeFileAtomically(const std::string& path, const Data& bytes, Error* error = nullptr);
[[nodiscard]] bool writeFileAtomically(const std::string& path, std::string_view bytes, Error* error = nullptr);

/// The file `path` stands for once symbolic links in its last component are followed (a link to a
/// link too; a relative target is relative to the folder of its link): `path` itself when it is
/// no link, and the file a link would name when it points at nothing. Nullopt with an error when
/// the links run in a loop or cannot be read, or when a link in a sticky folder anyone may write
/// to (such as /tmp) belongs neither to this process's user nor to the folder's owner.
std::optional<std::string> followLinks(const std::string& path, Error* error = nullptr);

/// An error in the POSIX domain for `errnoValue`, naming the path.
Error posixError(int errnoValue, const std::string& path, std::string_view what);

} // namespace plat
