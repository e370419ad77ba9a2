#pragma once

#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/Forward.h"
#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Value.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

/// Whether `createDirectoryAtPath` makes missing parent folders too.
enum class IntermediateDirectories : bool { No, Create };

/// Files and folders on the local file system. One shared manager, held for the process.
/// Failures answer a neutral result and, when asked, a `plat::Error` in the POSIX domain whose
/// description quotes the path at fault. Symbolic links are never followed by removal, copying
/// or listing; they are removed, copied and listed as links.
class FileManager : public Object {
    PLAT_OBJECT(FileManager, Object)
public:
    static Ref<FileManager> defaultManager();

    /// True when something exists at the path, following symbolic links (a dangling link does
    /// not count). `isDirectory`, when given, is set to whether it is a folder.
    bool fileExistsAtPath(const std::string& path, bool* isDirectory = nullptr) const;

    /// Makes a folder (mode 0777 less the umask). With `Create`, missing parents are made and an
    /// existing folder counts as success; without, the parent must exist and the folder must not.
    bool createDirectoryAtPath(
        const std::string& path, IntermediateDirectories intermediates, Error* error = nullptr) const;

    /// Removes a file, a link (never what it points to) or a folder with everything in it. "/",
    /// "" and paths ending in "." or ".." are refused (EINVAL/EPERM) without touching anything.
    bool removeItemAtPath(const std::string& path, Error* error = nullptr) const;

    /// Copies a file, link or folder tree, keeping modes and modification times. Fails with
    /// EEXIST when anything exists at the destination, and with EINVAL when the destination lies
    /// inside the folder being copied. Files appear whole or not at all; when a folder copy fails
    /// part-way, what was copied is removed again.
    bool copyItemAtPath(const std::string& source, const std::string& destination, Error* error = nullptr) const;

    /// Renames, or copies and removes the source across file systems. Fails with EEXIST when
    /// anything exists at the destination.
    bool moveItemAtPath(const std::string& source, const std::string& destination, Error* error = nullptr) const;

    /// The names in a folder, sorted by byte value, without "." and "..".
    std::optional<std::vector<std::string>> contentsOfDirectoryAtPath(
        const std::string& path, Error* error = nullptr) const;

    /// Every item below a folder as a path relative to it ("a", "a/x", "b"), depth first, names
    /// sorted within each folder. Links to folders are listed, not entered.
    std::optional<std::vector<std::string>> subpathsOfDirectoryAtPath(
        const std::string& path, Error* error = nullptr) const;

    /// A file's bytes; nullopt for folders, unreadable files and files over `MaxContentsBytes`.
    std::optional<Data> contentsAtPath(const std::string& path, Error* error = nullptr) const;

    /// Writes a file atomically (temporary file, then rename) in an existing folder; an existing
    /// file is replaced only once the new contents are safely written.
    bool createFileAtPath(const std::string& path, const Data& contents, Error* error = nullptr) const;
    bool createFileAtPath(const std::string& path, std::string_view contents, Error* error = nullptr) const;

    /// The bound `contentsAtPath` puts on a file's size (256 MiB).
    static constexpr std::uint64_t MaxContentsBytes = 256ull << 20;

protected:
    FileManager() = default;
};

} // namespace plat
