/*
 * Resolves a folder by looking first for a path set by the host and then for the environment or a
 * built-in default. Overrides live in one table shared by the process, and both reading and
 * writing it take its mutex.
 */
#include "Platform/Foundation/StandardPaths.h"

#include "Platform/Foundation/Path.h"

#include <array>
#include <cstdlib>
#include <mutex>

namespace plat {

namespace {

    // Relies on SharedApplicationSupport being the last enumerator: its value 3 gives four slots.
    // A folder added after it would index past the array.
    constexpr std::size_t FolderCount = static_cast<std::size_t>(StandardPaths::Folder::SharedApplicationSupport) + 1;

    struct Overrides {
        std::mutex mutex;
        std::array<std::string, FolderCount> paths;
    };

    Overrides& overrides()
    {
        static Overrides s_overrides;
        return s_overrides;
    }

    std::string fromEnvironment(const char* variable, std::string_view fallbackUnderHome)
    {
        if (const char* value = std::getenv(variable); value && value[0] == '/')
            return stringByStandardizingPath(value);
        // Reached when the variable is unset, empty or relative; a home that is not absolute gives
        // an empty result instead of a relative path.
        std::string home = stringByExpandingTildeInPath("~");
        if (home.empty() || home.front() != '/')
            return {};
        return stringByAppendingPathComponent(home, fallbackUnderHome);
    }

} // namespace

std::string StandardPaths::path(Folder folder)
{
    {
        // The inner block releases the lock before the defaults are worked out, and the chosen
        // path is copied while the lock is still held.
        auto& state = overrides();
        std::lock_guard lock(state.mutex);
        if (const auto& chosen = state.paths[static_cast<std::size_t>(folder)]; !chosen.empty())
            return chosen;
    }
    switch (folder) {
    case Folder::ApplicationSupport:
        return fromEnvironment("XDG_DATA_HOME", ".local/share");
    case Folder::Caches:
        return fromEnvironment("XDG_CACHE_HOME", ".cache");
    case Folder::Preferences:
        return fromEnvironment("XDG_CONFIG_HOME", ".config");
    case Folder::SharedApplicationSupport:
        return "/usr/local/share";
    }
    return {};
}

void StandardPaths::setPath(Folder folder, std::string path)
{
    auto& state = overrides();
    std::lock_guard lock(state.mutex);
    // An empty slot means no override, so storing an empty string makes path() use the default
    // again.
    state.paths[static_cast<std::size_t>(folder)] = path.empty() ? std::string() : stringByStandardizingPath(path);
}

} // namespace plat
