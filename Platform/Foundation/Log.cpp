/*
 * Sends log lines to an installed sink or standard error, while traces and one-time warnings
 * bypass the sink.
 */
#include "Platform/Foundation/Log.h"

#include <cstdio>
#include <mutex>

namespace plat {

namespace {

    struct LogState {
        std::mutex lock;
        LogSink sink;
    };

    LogState& state()
    {
        static auto* s_state = new LogState;
        return *s_state;
    }

    void writeLine(std::string_view line)
    {
        std::string text(line);
        if (text.empty() || text.back() != '\n')
            text.push_back('\n');
        std::fwrite(text.data(), 1, text.size(), stderr);
        std::fflush(stderr);
    }

} // namespace

void log(std::string_view line)
{
    LogSink sink;
    {
        // The sink is copied under the lock and called after its release, so a sink may itself log
        // or replace the sink without deadlock.
        std::lock_guard guard(state().lock);
        sink = state().sink;
    }
    if (sink)
        sink(line);
    else
        writeLine(line);
}

void trace(std::string_view line)
{
    writeLine(line);
}

bool WarnOnce::warn(std::string_view line)
{
    // The atomic exchange lets exactly one of several racing threads see false and write.
    if (m_warned.exchange(true))
        return false;
    trace(line);
    return true;
}

LogSink setLogSink(LogSink sink)
{
    std::lock_guard guard(state().lock);
    std::swap(state().sink, sink);
    return sink;
}

} // namespace plat
