/*
 * Runs a program as a child process and follows it to its end. launch checks the settings, opens
 * what the three standard streams need, starts the child with posix_spawn and keeps the host's
 * pipe ends. The waits and isRunning go through reap, which collects the exit status once and sets
 * m_exited; the termination getters raise until then. With pipes, the usual order is to launch,
 * write and close the input, read the output to its end, then wait.
 */
#include "Platform/Foundation/Task.h"

#include "Platform/Foundation/Exception.h"
#include "Platform/Foundation/FileIO.h"
#include "Platform/Foundation/Path.h"

#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace plat {

PLAT_DEFINE_CLASS(Task)

namespace {

    // Takes the descriptor by reference and marks it -1, so closing twice does no harm and never
    // hits a number the system has since given to something else.
    void closeDescriptor(int& fd)
    {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }

    // Descriptors opened for one launch; whatever is not handed to the task is closed on the way out.
    struct Descriptors {
        // Slots handed on by release hold -1 and are passed over when closing.
        std::vector<int> fds;
        ~Descriptors()
        {
            for (int fd : fds)
                if (fd >= 0)
                    ::close(fd);
        }
        // Keeps the descriptor clear of 0-2, so a dup2 onto a standard stream never meets itself.
        int keep(int fd)
        {
            if (fd >= 0 && fd < 3) {
                // Asks for the lowest free number from 3 up. If the host runs with its input
                // closed, open may return 0; a dup2 of 0 onto 0 would leave close-on-exec set, and
                // the child would lose the stream.
                int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
                ::close(fd);
                fd = moved;
            }
            if (fd >= 0)
                fds.push_back(fd);
            return fd;
        }
        // Gives up ownership: from here the caller must close the descriptor.
        int release(int fd)
        {
            for (int& held : fds)
                if (held == fd)
                    held = -1;
            return fd;
        }
    };

    [[noreturn]] void raiseLaunch(int code, const std::string& path, std::string_view what)
    {
        Error error = posixError(code, path, what);
        Dictionary info;
        info[std::string(Error::FilePathKey)] = path;
        Exception::raise(std::string(ExceptionName::TaskLaunch), error.localizedDescription(), std::move(info));
    }

    [[noreturn]] void raiseInvalid(std::string reason)
    {
        Exception::raise(std::string(ExceptionName::InvalidArgument), std::move(reason));
    }

    // Resolves against the host's current directory, before the child changes to its own: bin/tool
    // with the host in /srv becomes /srv/bin/tool. If the current directory cannot be found, the
    // root is used.
    std::string absolutePath(const std::string& path)
    {
        if (!path.empty() && path.front() == '/')
            return path;
        std::string current = "/";
        if (char* cwd = ::getcwd(nullptr, 0)) {
            current = cwd;
            std::free(cwd);
        }
        return stringByAppendingPathComponent(current, path);
    }

    // Ties the two spawn objects to a scope. Copying is off because two copies would destroy the
    // same contents twice.
    struct SpawnActions {
        posix_spawn_file_actions_t actions;
        posix_spawnattr_t attributes;
        SpawnActions()
        {
            posix_spawn_file_actions_init(&actions);
            posix_spawnattr_init(&attributes);
        }
        ~SpawnActions()
        {
            posix_spawn_file_actions_destroy(&actions);
            posix_spawnattr_destroy(&attributes);
        }
        SpawnActions(const SpawnActions&) = delete;
        SpawnActions& operator=(const SpawnActions&) = delete;
    };

    // Writing to a pipe whose reader has gone raises SIGPIPE, which would end the host. The signal
    // is held back for this thread while writing, and one raised by the write is taken off again.
    class SigpipeGuard {
    public:
        SigpipeGuard()
        {
            sigemptyset(&m_pipe);
            sigaddset(&m_pipe, SIGPIPE);
            sigset_t pending;
            sigpending(&pending);
            // A SIGPIPE already pending is not from our write, so it is remembered here and left
            // for its owner.
            m_wasPending = sigismember(&pending, SIGPIPE) == 1;
            pthread_sigmask(SIG_BLOCK, &m_pipe, &m_old);
        }
        ~SigpipeGuard()
        {
            // Has to run before the old mask is restored, since unblocking would deliver the
            // signal at once. The zero timeout means it never sleeps, and if the host ignores
            // SIGPIPE there is nothing to take and the call just fails.
            if (m_raised && !m_wasPending) {
                struct timespec zero { };
                while (sigtimedwait(&m_pipe, nullptr, &zero) < 0 && errno == EINTR) { }
            }
            pthread_sigmask(SIG_SETMASK, &m_old, nullptr);
        }
        SigpipeGuard(const SigpipeGuard&) = delete;
        SigpipeGuard& operator=(const SigpipeGuard&) = delete;
        // To be called when a write fails with EPIPE; without it the destructor only restores the
        // mask.
        void raised() { m_raised = true; }

    private:
        sigset_t m_pipe {};
        sigset_t m_old {};
        bool m_wasPending {};
        bool m_raised {};
    };

} // namespace

// Only fills in the settings; nothing runs until launch is called.
Ref<Task> Task::create(std::string launchPath, std::vector<std::string> arguments)
{
    auto task = create();
    task->setLaunchPath(std::move(launchPath));
    task->setArguments(std::move(arguments));
    return task;
}

// Collects a child that has already ended, but neither waits for nor stops one still running.
// Closing the input pipe lets a child that reads it see the end.
Task::~Task()
{
    if (m_launched && !m_exited)
        reap(false);
    closeDescriptor(m_inputPipe);
    closeDescriptor(m_outputPipe);
    closeDescriptor(m_errorPipe);
    closeDescriptor(m_pidfd);
}

// Works once per task. The members change only after the spawn has succeeded, so a failed launch
// leaves the task unlaunched. Settings are checked before anything is opened.
void Task::launch()
{
    if (m_launched)
        raiseInvalid("Task already launched");
    if (m_launchPath.empty())
        raiseInvalid("Task launch path not set");
    // The system takes C strings, which end at the first NUL, so the child would get a cut-off
    // path, argument or variable.
    auto passable = [](const std::string& text) { return text.find('\0') == std::string::npos; };
    if (!passable(m_launchPath))
        raiseInvalid("Task launch path holds a NUL character");
    for (const auto& argument : m_arguments) {
        if (!passable(argument))
            raiseInvalid("Task argument holds a NUL character");
    }
    // Owns the strings that envp points into, so it must live until posix_spawn has returned. With
    // m_environment unset the child gets the host's environment; set but empty, it gets none.
    std::vector<std::string> environment;
    if (m_environment) {
        for (const auto& [name, value] : *m_environment) {
            // An equals sign in the name would move the split: the name A=B with the value C would
            // reach the child as A with the value B=C.
            if (name.empty() || name.find('=') != std::string::npos || !passable(name) || !passable(value))
                raiseInvalid("Task environment variable name \u201C" + name + "\u201D is not valid");
            environment.push_back(name + "=" + value);
        }
    }

    std::string program = absolutePath(m_launchPath);
    // Tested up front so that the error names the directory; a failure inside posix_spawn would be
    // reported against the program.
    if (!m_currentDirectory.empty()) {
        struct stat info { };
        if (::stat(m_currentDirectory.c_str(), &info) != 0)
            raiseLaunch(errno, m_currentDirectory, "Cannot start a task in");
        if (!S_ISDIR(info.st_mode))
            raiseLaunch(ENOTDIR, m_currentDirectory, "Cannot start a task in");
    }

    Descriptors opened;
    SpawnActions spawn;
    int parentEnds[3] = { -1, -1, -1 };
    int outputFileFd = -1;
    for (int stream = 0; stream < 3; ++stream) {
        const TaskStream& setting = m_streams[stream];
        int childFd = -1;
        switch (setting.kind) {
        // With no action added, the child simply shares the host's stream.
        case TaskStream::Kind::Inherited:
            continue;
        case TaskStream::Kind::Null:
            childFd = opened.keep(::open("/dev/null", O_RDWR | O_CLOEXEC));
            if (childFd < 0)
                raiseLaunch(errno, "/dev/null", "Cannot open");
            break;
        case TaskStream::Kind::Pipe: {
            int ends[2];
            if (::pipe2(ends, O_CLOEXEC) != 0)
                raiseLaunch(errno, program, "Cannot make a pipe for");
            int readEnd = opened.keep(ends[0]);
            int writeEnd = opened.keep(ends[1]);
            if (readEnd < 0 || writeEnd < 0)
                raiseLaunch(EMFILE, program, "Cannot make a pipe for");
            // Stream 0 flows towards the child, so the child reads and the host writes; for 1 and
            // 2 the ends are swapped.
            childFd = stream == 0 ? readEnd : writeEnd;
            parentEnds[stream] = stream == 0 ? writeEnd : readEnd;
            break;
        }
        case TaskStream::Kind::File:
            // Output and errors going to the same path share one open file and so one write
            // position. Opened twice, each would write from its own offset and overwrite the
            // other. The paths are compared as text, and stream 1 is handled first, so its
            // descriptor is ready.
            if (stream == 2 && m_streams[1].kind == TaskStream::Kind::File && m_streams[1].path == setting.path) {
                childFd = outputFileFd;
            } else {
                // The host opens the file, so a relative path is taken from the host's directory,
                // not the child's. An output file is created or emptied here, even if a later step
                // of the launch fails.
                int flags = stream == 0 ? O_RDONLY : O_WRONLY | O_CREAT | O_TRUNC;
                childFd = opened.keep(::open(setting.path.c_str(), flags | O_CLOEXEC, 0666));
                if (childFd < 0)
                    raiseLaunch(errno, setting.path, "Cannot open");
            }
            if (stream == 1)
                outputFileFd = childFd;
            break;
        }
        // The copy made by dup2 does not inherit close-on-exec, so it survives into the program
        // while the original is closed.
        posix_spawn_file_actions_adddup2(&spawn.actions, childFd, stream);
    }
    // Actions run in the order they were added. Closing everything from 3 up has to come after the
    // dup2 steps, whose sources all lie in that range.
    if (!m_currentDirectory.empty())
        posix_spawn_file_actions_addchdir_np(&spawn.actions, m_currentDirectory.c_str());
    // Descriptors the host left open without close-on-exec are not the child's business.
    posix_spawn_file_actions_addclosefrom_np(&spawn.actions, 3);

    // The child starts with no blocked signals and every signal at its default, whatever the
    // host ignores (SIGPIPE, typically).
    sigset_t signals;
    sigemptyset(&signals);
    posix_spawnattr_setsigmask(&spawn.attributes, &signals);
    sigfillset(&signals);
    // The handling of these two signals cannot be changed, so they are left out of the set.
    sigdelset(&signals, SIGKILL);
    sigdelset(&signals, SIGSTOP);
    posix_spawnattr_setsigdefault(&spawn.attributes, &signals);
    // The mask and the defaults set above count only if their flags are set here.
    posix_spawnattr_setflags(&spawn.attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    // argv borrows from program and m_arguments, which must not change before the spawn. The first
    // entry is the absolute path, and a null pointer ends the list.
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& argument : m_arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (const auto& entry : environment)
        envp.push_back(const_cast<char*>(entry.c_str()));
    envp.push_back(nullptr);

    pid_t pid = 0;
    // posix_spawn returns the error number itself, so errno is not consulted.
    int code = ::posix_spawn(
        &pid, program.c_str(), &spawn.actions, &spawn.attributes, argv.data(), m_environment ? envp.data() : environ);
    if (code != 0)
        raiseLaunch(code, program, "Cannot launch");

    m_pid = pid;
    m_launched = true;
    // Only the host's pipe ends move to the task. The child's ends stay with opened and close when
    // launch returns; a write end kept open here would stop readOutputToEndOfFile from ever seeing
    // the end.
    m_inputPipe = parentEnds[0] >= 0 ? opened.release(parentEnds[0]) : -1;
    m_outputPipe = parentEnds[1] >= 0 ? opened.release(parentEnds[1]) : -1;
    m_errorPipe = parentEnds[2] >= 0 ? opened.release(parentEnds[2]) : -1;
    // A process descriptor lets the waits sleep in poll; without one they fall back to polling.
    m_pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    if (m_pidfd >= 0)
        ::fcntl(m_pidfd, F_SETFD, FD_CLOEXEC);
}

// The one place that calls waitpid; returns true once the child has ended. The status can be
// collected only once, so later calls answer from m_exited. With wait false it never blocks.
bool Task::reap(bool wait)
{
    if (!m_launched)
        return false;
    if (m_exited)
        return true;
    int status = 0;
    pid_t result;
    do {
        result = ::waitpid(m_pid, &status, wait ? 0 : WNOHANG);
    } while (result < 0 && errno == EINTR);
    // Zero comes back only with WNOHANG and means the child is still running.
    if (result == 0)
        return false;
    // From here the process id may be reused by the system, so m_pid must no longer be signalled
    // or waited for.
    m_exited = true;
    closeDescriptor(m_pidfd);
    // There is no status to be had, for instance because other code in the host collected the
    // child. Counting it as ended with -1 keeps the waits from looping forever.
    if (result < 0) {
        m_status = -1;
        m_reason = TaskTerminationReason::Exit;
    } else if (WIFSIGNALED(status)) {
        // The number alone is ambiguous: 15 may be a death by SIGTERM or a plain exit with 15, and
        // m_reason tells which.
        m_status = WTERMSIG(status);
        m_reason = TaskTerminationReason::UncaughtSignal;
    } else {
        m_status = WEXITSTATUS(status);
        m_reason = TaskTerminationReason::Exit;
    }
    return true;
}

// Not const, because asking may collect the child; after a false answer for a launched task, the
// termination getters can be used.
bool Task::isRunning()
{
    return m_launched && !reap(false);
}

// Returns at once if the task was never launched or has already ended. A child blocked on a full
// output pipe does not end, so piped output should be read first.
void Task::waitUntilExit()
{
    reap(true);
}

bool Task::waitUntilExitWithTimeout(double seconds)
{
    if (!m_launched)
        return false;
    if (reap(false))
        return true;
    // Written as a negation so that NaN also counts as no time to wait.
    if (!(seconds > 0))
        return false;
    // Infinity has no value in clock ticks, so it becomes a plain blocking wait.
    if (std::isinf(seconds)) {
        reap(true);
        return true;
    }
    using Clock = std::chrono::steady_clock;
    auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    auto pause = std::chrono::milliseconds(1);
    for (;;) {
        // Rounded up, so that 0.4 ms left waits 1 ms; rounding down would give 0 and make the loop
        // spin.
        auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        // One last look, so a child that ended during the final wait still counts as in time.
        if (left.count() <= 0)
            return reap(false);
        if (m_pidfd >= 0) {
            // The process descriptor becomes readable when the child ends. The wait is capped to
            // fit poll's int, and the loop simply goes round again after a cap, a timeout or an
            // interruption, since reap gives the real answer.
            struct pollfd ready {
                m_pidfd, POLLIN, 0
            };
            ::poll(&ready, 1, static_cast<int>(std::min<std::int64_t>(left.count(), 1 << 30)));
        } else {
            auto nap = std::min<std::chrono::milliseconds>(left, pause);
            struct timespec interval {
                static_cast<time_t>(nap.count() / 1000), static_cast<long>(nap.count() % 1000) * 1000000
            };
            ::nanosleep(&interval, nullptr);
            // The naps grow 1, 2, 4, 8, 16, 32 and then stay at 50 ms: quick to notice a short
            // task, cheap for a long one.
            pause = std::min<std::chrono::milliseconds>(pause * 2, std::chrono::milliseconds(50));
        }
        if (reap(false))
            return true;
    }
}

// Asks the child to end and returns without waiting; the child may catch or ignore SIGTERM, so
// follow it with a wait. A task that is not running is left alone.
void Task::terminate()
{
    // Until it is reaped the process id cannot be reused, so the signal reaches our child.
    if (isRunning())
        ::kill(m_pid, SIGTERM);
}

// m_exited is set only by reap, so the end must first have been seen through a wait or isRunning;
// otherwise this raises even if the process is gone.
int Task::terminationStatus() const
{
    if (!m_exited)
        raiseInvalid("Task has not ended");
    return m_status;
}

TaskTerminationReason Task::terminationReason() const
{
    if (!m_exited)
        raiseInvalid("Task has not ended");
    return m_reason;
}

// Blocks while the pipe is full, until the child reads. False means there is no open input pipe or
// a write failed, in which case part of the bytes may already have gone through.
bool Task::writeStandardInput(std::string_view bytes)
{
    if (m_inputPipe < 0)
        return false;
    SigpipeGuard guard;
    std::size_t written = 0;
    while (written < bytes.size()) {
        ssize_t n = ::write(m_inputPipe, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            // Tells the guard that this thread now has a SIGPIPE of its own to take off.
            if (errno == EPIPE)
                guard.raised();
            return false;
        }
        written += static_cast<std::size_t>(n);
    }
    return true;
}

// A child that reads its input to the end keeps waiting until this is called. Later writes return
// false.
void Task::closeStandardInput()
{
    closeDescriptor(m_inputPipe);
}

// Drains both pipes together. Reading one to its end first could hang both sides, with the child
// stuck on the other pipe once it is full. Streams that are not pipes give empty data.
Task::Output Task::readOutputToEndOfFile()
{
    Output output;
    struct Source {
        int* fd;
        Data* into;
    };
    // Points at the members themselves, so closing a pipe below also clears it in the task and
    // drops it from the next round.
    Source sources[2] = { { &m_outputPipe, &output.standardOutput }, { &m_errorPipe, &output.standardError } };
    std::uint8_t buffer[65536];
    for (;;) {
        struct pollfd ready[2];
        Source* polled[2];
        nfds_t count = 0;
        for (auto& source : sources) {
            if (*source.fd >= 0) {
                ready[count] = { *source.fd, POLLIN, 0 };
                // ready holds only open pipes, so its index is not the stream's: with errors alone
                // piped, they sit at 0. polled leads back to the right source.
                polled[count++] = &source;
            }
        }
        if (count == 0)
            return output;
        if (::poll(ready, count, -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        for (nfds_t i = 0; i < count; ++i) {
            // A hang-up can arrive with data still in the pipe, so it leads to a read as well, and
            // only a read of zero bytes counts as the end.
            if (!(ready[i].revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)))
                continue;
            ssize_t n = ::read(ready[i].fd, buffer, sizeof buffer);
            if (n < 0 && (errno == EINTR || errno == EAGAIN))
                continue;
            if (n <= 0)
                closeDescriptor(*polled[i]->fd);
            else
                polled[i]->into->insert(polled[i]->into->end(), buffer, buffer + n);
        }
    }
    // Reached only when poll itself fails; what was collected so far is still returned.
    closeDescriptor(m_outputPipe);
    closeDescriptor(m_errorPipe);
    return output;
}

} // namespace plat
