#pragma once

#include "Platform/Foundation/Forward.h"
#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Value.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace plat {

/// Where one of a task's standard streams is connected. A file is read for standard input and
/// created or truncated for output; standard output and error given the same file share it.
struct TaskStream {
    enum class Kind { Inherited, Null, Pipe, File };

    static TaskStream inherited() { return {}; }
    static TaskStream null() { return { Kind::Null, {} }; }
    /// A pipe to the host: write with `writeStandardInput`, read with `readOutputToEndOfFile`.
    static TaskStream pipe() { return { Kind::Pipe, {} }; }
    static TaskStream file(std::string path) { return { Kind::File, std::move(path) }; }

    Kind kind { Kind::Inherited };
    std::string path;
};

enum class TaskTerminationReason { Exit = 1, UncaughtSignal = 2 };

/// A child process started from a program file with an argument vector; no shell is ever
/// involved, so arguments reach the program exactly as given. Configure, then `launch()` once.
/// The task is reaped by the calls that ask about it (`isRunning`, the waits); a task released
/// while its process runs leaves the process running.
class Task : public Object {
    PLAT_OBJECT(Task, Object)
public:
    static Ref<Task> create() { return makeObject<Task>(); }
    static Ref<Task> create(std::string launchPath, std::vector<std::string> arguments);
    ~Task() override;

    /// The program file; not searched for in PATH. A relative path starts at the host's current
    /// folder, whatever `currentDirectoryPath` says.
    const std::string& launchPath() const { return m_launchPath; }
    void setLaunchPath(std::string path) { m_launchPath = std::move(path); }
    /// The arguments after the program's own name (which is the launch path).
    const std::vector<std::string>& arguments() const { return m_arguments; }
    void setArguments(std::vector<std::string> arguments) { m_arguments = std::move(arguments); }
    /// The child's whole environment; nullopt (the default) passes the host's own on.
    const std::optional<std::map<std::string, std::string>>& environment() const { return m_environment; }
    void setEnvironment(std::optional<std::map<std::string, std::string>> environment)
    {
        m_environment = std::move(environment);
    }
    /// The folder the child starts in; empty (the default) is the host's current folder.
    const std::string& currentDirectoryPath() const { return m_currentDirectory; }
    void setCurrentDirectoryPath(std::string path) { m_currentDirectory = std::move(path); }

    const TaskStream& standardInput() const { return m_streams[0]; }
    void setStandardInput(TaskStream stream) { m_streams[0] = std::move(stream); }
    const TaskStream& standardOutput() const { return m_streams[1]; }
    void setStandardOutput(TaskStream stream) { m_streams[1] = std::move(stream); }
    const TaskStream& standardError() const { return m_streams[2]; }
    void setStandardError(TaskStream stream) { m_streams[2] = std::move(stream); }

    /// Starts the process with posix_spawn. Raises `ExceptionName::TaskLaunch` when the program
    /// cannot be started (missing, not executable, a stream file or the start folder unusable),
    /// and `InvalidArgument` when launched twice, without a launch path, or with an argument or
    /// environment entry that cannot be passed intact (an embedded NUL, a name holding "=").
    void launch();

    /// The child's process id; 0 before launch.
    pid_t processIdentifier() const { return m_pid; }
    /// True from launch until the process has ended (checked without waiting).
    bool isRunning();
    void waitUntilExit();
    /// Waits at most `seconds` of real time (0 only checks) and answers whether the process ended.
    bool waitUntilExitWithTimeout(double seconds);
    /// Sends SIGTERM; nothing when the process is not running.
    void terminate();

    /// The exit status, or the number of the signal that ended the process. Raises
    /// `InvalidArgument` while the task has not ended. A process reaped by someone else (a host
    /// that ignores SIGCHLD) counts as exited with status -1.
    int terminationStatus() const;
    TaskTerminationReason terminationReason() const;

    /// Writes to a standard-input pipe, blocking until all is written; false when there is no
    /// pipe or the process has closed its end (no SIGPIPE reaches the host).
    bool writeStandardInput(std::string_view bytes);
    /// Closes the standard-input pipe so the process sees the end of its input.
    void closeStandardInput();

    struct Output {
        Data standardOutput;
        Data standardError;
    };
    /// Reads the output and error pipes together until the process closes both, so neither can
    /// fill up and stall it; streams that are not pipes give nothing.
    Output readOutputToEndOfFile();

protected:
    Task() = default;

private:
    bool reap(bool wait);

    std::string m_launchPath;
    std::vector<std::string> m_arguments;
    std::optional<std::map<std::string, std::string>> m_environment;
    std::string m_currentDirectory;
    TaskStream m_streams[3];

    pid_t m_pid {};
    int m_pidfd { -1 };
    int m_inputPipe { -1 };
    int m_outputPipe { -1 };
    int m_errorPipe { -1 };
    bool m_launched {};
    bool m_exited {};
    int m_status {};
    TaskTerminationReason m_reason { TaskTerminationReason::Exit };
};

} // namespace plat
