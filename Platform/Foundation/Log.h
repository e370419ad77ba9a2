#pragma once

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

} // namespace plat
