#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <string_view>

namespace plat {

/// Writes one line of the process log (standard error unless a sink is installed).
void log(std::string_view line);
/// Developer tracing: always UTF-8 to standard error, never captured.
void trace(std::string_view line);

using LogSink = std::function<void(std::string_view line)>;
/// Replaces where log lines go; an empty sink restores standard error. Answers the previous sink.
LogSink setLogSink(LogSink sink);

/// A warning traced at most once: the first `warn` writes its line to the trace channel, later
/// ones write nothing. Kept as a function-local static, it warns once per process.
class WarnOnce {
public:
    /// Traces `line` the first time only; answers whether it did.
    bool warn(std::string_view line);
    bool hasWarned() const { return m_warned.load(); }

private:
    std::atomic<bool> m_warned {};
};

} // namespace plat
