/*
 * Answers questions about the running process and its system from the C library and from small
 * text files under /proc, /etc and /usr/lib. Arguments and process name come from the values set
 * on the shared object if there are any, and are otherwise worked out afresh on each call. An
 * unreadable file counts as an empty one, so the methods fall back to another source or return an
 * empty result instead of reporting an error.
 */
#include "Platform/Foundation/ProcessInfo.h"

#include "Platform/Foundation/FileIO.h"
#include "Platform/Foundation/Path.h"

#include <climits>
#include <cstdlib>
#include <sys/utsname.h>
#include <unistd.h>

extern char** environ;

namespace plat {

PLAT_DEFINE_CLASS(ProcessInfo)

namespace {

    // 1,048,576 bytes, the size limit handed to each read.
    constexpr std::uint64_t MaxProcFileBytes = 1 << 20;

    std::string readSmallFile(const char* path)
    {
        auto bytes = readFileContents(path, MaxProcFileBytes);
        return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
    }

    // The value of PRETTY_NAME in an os-release text, unquoted; empty when absent.
    std::string prettyName(std::string_view release)
    {
        while (!release.empty()) {
            std::size_t end = release.find('\n');
            std::string_view line = release.substr(0, end);
            // The line is cut off before it is tested, so the continue below still makes progress.
            release = end == std::string_view::npos ? std::string_view() : release.substr(end + 1);
            constexpr std::string_view key = "PRETTY_NAME=";
            if (line.substr(0, key.size()) != key)
                continue;
            std::string_view value = line.substr(key.size());
            // Quotes are removed only as a matching pair; the length test keeps a single quote
            // character from counting as both ends.
            if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
                value = value.substr(1, value.size() - 2);
            std::string result;
            for (std::size_t i = 0; i < value.size(); ++i) {
                // Drops the backslash and keeps the character after it. A backslash at the very
                // end stays.
                if (value[i] == '\\' && i + 1 < value.size())
                    ++i;
                result += value[i];
            }
            return result;
        }
        return {};
    }

} // namespace

Ref<ProcessInfo> ProcessInfo::processInfo()
{
    static Ref<ProcessInfo> s_info = makeObject<ProcessInfo>();
    return s_info;
}

std::map<std::string, std::string> ProcessInfo::environment() const
{
    std::map<std::string, std::string> result;
    for (char** entry = environ; entry && *entry; ++entry) {
        std::string_view text = *entry;
        std::size_t equals = text.find('=');
        // Skips entries without a name or without an equals sign.
        if (equals == std::string_view::npos || equals == 0)
            continue;
        // The first of a name given twice is the one getenv answers.
        result.emplace(std::string(text.substr(0, equals)), std::string(text.substr(equals + 1)));
    }
    return result;
}

std::optional<std::string> ProcessInfo::environmentVariable(std::string_view name) const
{
    if (name.empty() || name.find('=') != std::string_view::npos)
        return std::nullopt;
    // The view may lack a terminating NUL, hence the temporary string. The result is copied at
    // once, as getenv's pointer can be invalidated by later changes to the environment.
    const char* value = std::getenv(std::string(name).c_str());
    return value ? std::optional<std::string>(value) : std::nullopt;
}

std::vector<std::string> ProcessInfo::arguments() const
{
    // An empty list that was set still counts as set, unlike an empty process name.
    if (m_arguments)
        return *m_arguments;
    std::string line = readSmallFile("/proc/self/cmdline");
    std::vector<std::string> result;
    std::size_t start = 0;
    // Each argument ends with a NUL: "ls\0-l\0" gives "ls" from 0 to 2 and "-l" from 3 to 5, then
    // start is 6 and the loop ends. Empty arguments are kept.
    while (start < line.size()) {
        std::size_t end = line.find('\0', start);
        if (end == std::string::npos)
            end = line.size();
        result.push_back(line.substr(start, end - start));
        start = end + 1;
    }
    return result;
}

std::string ProcessInfo::processName() const
{
    if (!m_processName.empty())
        return m_processName;
    auto args = arguments();
    if (!args.empty() && !args.front().empty())
        return lastPathComponent(args.front());
    std::string comm = readSmallFile("/proc/self/comm");
    // The kernel ends this file with a newline, which is not part of the name.
    while (!comm.empty() && comm.back() == '\n')
        comm.pop_back();
    return comm;
}

pid_t ProcessInfo::processIdentifier() const
{
    return ::getpid();
}

std::string ProcessInfo::hostName() const
{
    // Zero-filled and offered one byte short, so the name stays terminated even if it is cut off.
    char name[HOST_NAME_MAX + 1] {};
    if (::gethostname(name, sizeof name - 1) != 0)
        return {};
    return name;
}

std::string ProcessInfo::operatingSystemVersionString() const
{
    struct utsname system { };
    std::string result;
    if (::uname(&system) == 0)
        result = std::string(system.sysname) + " " + system.release;
    std::string distribution = prettyName(readSmallFile("/etc/os-release"));
    if (distribution.empty())
        distribution = prettyName(readSmallFile("/usr/lib/os-release"));
    // The separating space is left out when uname gave nothing.
    if (!distribution.empty())
        result += (result.empty() ? "" : " ") + ("(" + distribution + ")");
    return result;
}

bool ProcessInfo::isOperatingSystemAtLeastVersion(OperatingSystemVersion) const
{
    return true;
}

} // namespace plat
