#pragma once

#include <string>

namespace plat {

/// The folders where the framework keeps per-user and machine-wide files, after the XDG base
/// directory rules. Nothing is created here; callers make the folders they write into.
class StandardPaths {
public:
    enum class Folder {
        /// The user's "Application Support": $XDG_DATA_HOME, else ~/.local/share.
        ApplicationSupport,
        /// The user's caches: $XDG_CACHE_HOME, else ~/.cache.
        Caches,
        /// The user's preferences and configuration: $XDG_CONFIG_HOME, else ~/.config.
        Preferences,
        /// The machine-wide "Application Support" shared by all users: /usr/local/share unless
        /// the host configures another folder with `setPath`.
        SharedApplicationSupport,
    };

    /// The folder's absolute path. XDG settings that are empty or relative are ignored, as the
    /// XDG rules require; empty when no home folder can be found for a per-user folder.
    static std::string path(Folder folder);

    /// Replaces a folder's path for the process (tests point every root into a temporary
    /// folder; hosts configure the shared folder); an empty path restores the default.
    static void setPath(Folder folder, std::string path);
};

} // namespace plat
