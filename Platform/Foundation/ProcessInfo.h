#pragma once

#include "Platform/Foundation/Forward.h"
#include "Platform/Foundation/Object.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace plat {

/// Facts about the running process and its machine. One shared instance; the host's `main`
/// may hand over its arguments and name at start-up, otherwise they are read from /proc.
class ProcessInfo : public Object {
    PLAT_OBJECT(ProcessInfo, Object)
public:
    static Ref<ProcessInfo> processInfo();

    /// The environment as it is now (read on each call, so later changes show).
    std::map<std::string, std::string> environment() const;
    /// One variable; nullopt when it is not set (an empty value is set).
    std::optional<std::string> environmentVariable(std::string_view name) const;

    /// The command line, program first: as the host set it, else from /proc/self/cmdline.
    std::vector<std::string> arguments() const;
    void setArguments(std::vector<std::string> arguments) { m_arguments = std::move(arguments); }

    /// As the host set it; else the last component of the first argument; else /proc/self/comm.
    std::string processName() const;
    void setProcessName(std::string name) { m_processName = std::move(name); }

    pid_t processIdentifier() const;
    std::string hostName() const;
    /// The kernel and, when /etc/os-release names it, the distribution:
    /// "Linux 6.1.0-18-amd64 (Debian GNU/Linux 12 (bookworm))".
    std::string operatingSystemVersionString() const;

    /// A version of the system a framework was made for: major, minor, patch.
    struct OperatingSystemVersion {
        std::int64_t majorVersion {};
        std::int64_t minorVersion {};
        std::int64_t patchVersion {};
    };
    /// Whether the running system is that version or later. The framework's checks name the
    /// oldest systems it supports, and this platform stands for all of them: YES for every
    /// version.
    bool isOperatingSystemAtLeastVersion(OperatingSystemVersion version) const;

protected:
    ProcessInfo() = default;

private:
    std::optional<std::vector<std::string>> m_arguments;
    std::string m_processName;
};

} // namespace plat
