/*
 * Starts real child processes (Python, cat, printf, env) through plat::Task and checks their
 * output bytes, exit status, signals and the exceptions of failed launches. The order that matters
 * is to configure streams, launch, close the child's input if it reads one, drain its output
 * pipes, wait, and then ask for the status. The outputOf helper packs that order for tasks judged
 * by what they print, and python builds a task from an inline script. The fixture skips a test
 * when the interpreter cannot be executed, even one that runs only cat or env.
 */
#include "Platform/Foundation/Task.h"
#include "Platform/Foundation/Exception.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Absolute, because Task takes its launch path as given; the fixture probes this same path.
constexpr const char* Python = "/usr/bin/python3";

std::string text(const plat::Data& bytes)
{
    // The iterator pair keeps NUL bytes, where building from a C string would stop at the first
    // one.
    return std::string(bytes.begin(), bytes.end());
}

// Runs a task to its end with its standard output piped, answering what it printed.
std::string outputOf(const plat::Ref<plat::Task>& task)
{
    task->setStandardOutput(plat::TaskStream::pipe());
    task->launch();
    // Read before waiting: a child that fills the pipe blocks until someone reads, so the opposite
    // order could hang on long output.
    std::string printed = text(task->readOutputToEndOfFile().standardOutput);
    task->waitUntilExit();
    return printed;
}

plat::Ref<plat::Task> python(const std::string& script, std::vector<std::string> more = {})
{
    std::vector<std::string> arguments { "-c", script };
    // Arguments after the script reach Python as sys.argv[1:]; it does not take them as options of
    // its own, so even "-n" passes through.
    arguments.insert(arguments.end(), more.begin(), more.end());
    return plat::Task::create(Python, std::move(arguments));
}

class TaskTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (::access(Python, X_OK) != 0)
            GTEST_SKIP() << Python << " is needed";
    }
};

} // namespace

TEST_F(TaskTest, ArgumentsArriveUnchanged)
{
    // Each entry would be split, expanded, dropped or misread if the arguments were joined into a
    // command line or handed to a shell.
    const std::vector<std::string> arguments {
        "two words",
        "\"double\"",
        "'single'",
        "$HOME",
        "${PATH}",
        "a;b",
        "x && y",
        "`id`",
        "$(id)",
        "*",
        "",
        "back\\slash",
        "new\nline",
        "-n",
        "Größe",
        "> out.txt",
        "|",
    };
    // NUL ends each argument in the output because it is the one byte an argument cannot hold. A
    // newline inside an argument stays unambiguous, and the empty argument shows as two NULs in a
    // row.
    auto task = python(
        "import sys\nfor a in sys.argv[1:]: sys.stdout.buffer.write(a.encode('utf-8', 'surrogateescape') + b'\\0')",
        arguments);
    std::string expected;
    for (const auto& argument : arguments)
        expected += argument + std::string(1, '\0');
    EXPECT_EQ(outputOf(task), expected);
    EXPECT_EQ(task->terminationStatus(), 0);
}

TEST_F(TaskTest, TheProgramIsNamedByItsPathAndNotSearched)
{
    // printf reuses its format for surplus arguments, so splitting "a b" in two would print
    // "[a][b]" instead of "[a b]".
    auto task = plat::Task::create("/usr/bin/printf", { "[%s]", "a b" });
    EXPECT_EQ(outputOf(task), "[a b]");
    try {
        // Relies on the test's working folder holding no executable called printf.
        plat::Task::create("printf", { "x" })->launch();
        FAIL() << "a bare name is a path in the current folder, not a PATH search";
    } catch (const plat::Exception& e) {
        EXPECT_EQ(e.name(), plat::ExceptionName::TaskLaunch);
    }
}

TEST_F(TaskTest, ExitStatusAndSignalsAreReported)
{
    struct Row {
        const char* name;
        const char* script;
        plat::TaskTerminationReason reason;
        // An exit code when the reason is Exit, a signal number when it is UncaughtSignal.
        int status;
    };
    // POSIX passes the low eight bits of an exit code to the parent, which makes 255 the highest.
    // SIGKILL cannot be caught, so Python gets no chance to turn it into an ordinary exit.
    static constexpr Row rows[] = {
        { "success", "pass", plat::TaskTerminationReason::Exit, 0 },
        { "exit status", "import sys; sys.exit(3)", plat::TaskTerminationReason::Exit, 3 },
        { "highest status", "import sys; sys.exit(255)", plat::TaskTerminationReason::Exit, 255 },
        { "killed by a signal", "import os, signal; os.kill(os.getpid(), signal.SIGKILL)",
            plat::TaskTerminationReason::UncaughtSignal, SIGKILL },
    };
    for (auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto task = python(row.script);
        task->launch();
        EXPECT_GT(task->processIdentifier(), 0);
        task->waitUntilExit();
        EXPECT_FALSE(task->isRunning());
        EXPECT_EQ(task->terminationReason(), row.reason);
        EXPECT_EQ(task->terminationStatus(), row.status);
    }
}

TEST_F(TaskTest, FailedLaunchesRaise)
{
    test::TempDir dir;
    // Has an interpreter line but no execute permission, so the refusal is about permission and
    // not about the format.
    std::string notExecutable = dir.write("data.txt", "#!/bin/sh\n");
    // The reverse case: executable after the chmod, but without "#!". The kernel rejects it, and a
    // launcher in the style of execvp would then retry it through a shell.
    std::string noShebang = dir.write("script", "echo hi\n");
    ::chmod(noShebang.c_str(), 0755);
    struct Row {
        const char* name;
        std::string path;
        std::string directory;
        std::string reason;
    };
    // The last row names an existing program, so its reason has to blame the folder; both it and
    // the first row end in the same system error text.
    const Row rows[] = {
        { "missing program", "/no/such/program", "",
            "Cannot launch \u201C/no/such/program\u201D: No such file or directory" },
        { "not executable", notExecutable, "", "Cannot launch \u201C" + notExecutable + "\u201D: Permission denied" },
        { "script without interpreter line is not given to a shell", noShebang, "",
            "Cannot launch \u201C" + noShebang + "\u201D: Exec format error" },
        { "missing start folder", "/usr/bin/printf", dir.str() + "/none",
            "Cannot start a task in \u201C" + dir.str() + "/none\u201D: No such file or directory" },
    };
    for (auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto task = plat::Task::create(row.path, {});
        task->setCurrentDirectoryPath(row.directory);
        try {
            task->launch();
            FAIL() << "launched";
        } catch (const plat::Exception& e) {
            EXPECT_EQ(e.name(), plat::ExceptionName::TaskLaunch);
            EXPECT_EQ(e.reason(), row.reason);
        }
        // A failed launch leaves the task as if no process had existed: not running, identifier 0.
        EXPECT_FALSE(task->isRunning());
        EXPECT_EQ(task->processIdentifier(), 0);
    }
}

TEST_F(TaskTest, MisuseRaisesInvalidArgument)
{
    // FAIL returns from the enclosing void function, here just the lambda, so the cases after a
    // failed one still run.
    auto expectInvalid = [](const plat::Ref<plat::Task>& task, const char* what) {
        SCOPED_TRACE(what);
        try {
            task->launch();
            FAIL() << "launched";
        } catch (const plat::Exception& e) {
            EXPECT_EQ(e.name(), plat::ExceptionName::InvalidArgument);
        }
    };
    expectInvalid(plat::Task::create(), "no launch path");
    // The explicit length 3 keeps the NUL in the string. As a C argument it would end there and
    // silently lose the "b".
    expectInvalid(plat::Task::create("/usr/bin/printf", { std::string("a\0b", 3) }), "NUL in an argument");
    auto badEnvironment = plat::Task::create("/usr/bin/env", {});
    // Environment entries travel as NAME=value, so this pair would become "A=B=c" and read back as
    // A with the value "B=c".
    badEnvironment->setEnvironment(std::map<std::string, std::string> { { "A=B", "c" } });
    expectInvalid(badEnvironment, "= in a variable name");

    auto task = python("pass");
    EXPECT_THROW(task->terminationStatus(), plat::Exception) << "not launched";
    task->launch();
    // The first process may still be running or may have ended; both count as launched. The status
    // 0 below shows that the refused call did not disturb it.
    expectInvalid(task, "launched twice");
    task->waitUntilExit();
    EXPECT_EQ(task->terminationStatus(), 0);
}

TEST_F(TaskTest, EnvironmentIsInheritedOrReplaced)
{
    test::ScopedEnv variable("HALCYON_TASK_TEST", "inherited value");
    auto inherited = plat::Task::create("/usr/bin/env", {});
    // Searched for rather than compared whole, since the rest of the inherited environment is
    // unknown.
    EXPECT_NE(outputOf(inherited).find("HALCYON_TASK_TEST=inherited value\n"), std::string::npos);

    auto replaced = plat::Task::create("/usr/bin/env", {});
    replaced->setEnvironment(std::map<std::string, std::string> { { "ONLY", "this one" }, { "EMPTY", "" } });
    // Comparing the whole output proves that nothing else was inherited. EMPTY comes first because
    // std::map iterates in key order.
    EXPECT_EQ(outputOf(replaced), "EMPTY=\nONLY=this one\n");
}

TEST_F(TaskTest, StartsInTheGivenFolder)
{
    test::TempDir dir;
    auto task = python("import os; print(os.getcwd(), end='')");
    task->setCurrentDirectoryPath(dir.str());
    // getcwd in the child reports a path with symbolic links resolved, so the temporary folder's
    // path must be resolved too. Called with a null buffer, realpath allocates the result, which
    // is freed below.
    char* real = ::realpath(dir.str().c_str(), nullptr);
    ASSERT_NE(real, nullptr);
    EXPECT_EQ(outputOf(task), real);
    std::free(real);
}

TEST_F(TaskTest, WaitingWithATimeoutNeedsNoRealWait)
{
    // cat reads a pipe the host never closes, so it runs until it is told to stop.
    auto task = plat::Task::create("/bin/cat", {});
    task->setStandardInput(plat::TaskStream::pipe());
    task->setStandardOutput(plat::TaskStream::null());
    task->launch();
    EXPECT_TRUE(task->isRunning());
    // Zero and negative timeouts both act as a poll that answers at once, false while the process
    // runs.
    EXPECT_FALSE(task->waitUntilExitWithTimeout(0));
    EXPECT_FALSE(task->waitUntilExitWithTimeout(-1));
    EXPECT_TRUE(task->isRunning());
    EXPECT_THROW(task->terminationStatus(), plat::Exception) << "still running";

    task->terminate();
    // terminate does not mean the process has ended yet; the wait is what makes the checks below
    // dependable.
    task->waitUntilExit();
    EXPECT_FALSE(task->isRunning());
    EXPECT_TRUE(task->waitUntilExitWithTimeout(0));
    EXPECT_EQ(task->terminationReason(), plat::TaskTerminationReason::UncaughtSignal);
    EXPECT_EQ(task->terminationStatus(), SIGTERM);
    task->terminate(); // nothing left to signal
}

TEST_F(TaskTest, ATimedWaitEndsWhenTheProcessEnds)
{
    auto task = plat::Task::create("/bin/cat", {});
    task->setStandardInput(plat::TaskStream::pipe());
    task->launch();
    // Closing the host's end is what gives cat its end of input. Without it the wait would last
    // the full 600 and then fail.
    task->closeStandardInput();
    // Ends as soon as cat sees the end of its input; the long bound is never reached.
    EXPECT_TRUE(task->waitUntilExitWithTimeout(600));
    EXPECT_EQ(task->terminationStatus(), 0);
}

TEST_F(TaskTest, StandardInputAndOutputPipes)
{
    auto task = plat::Task::create("/bin/cat", {});
    task->setStandardInput(plat::TaskStream::pipe());
    task->setStandardOutput(plat::TaskStream::pipe());
    task->launch();
    // Writing everything before reading works because the 12 bytes fit in the pipes; input larger
    // than they hold could block both sides.
    EXPECT_TRUE(task->writeStandardInput("hello\n"));
    EXPECT_TRUE(task->writeStandardInput(std::string("\0bytes", 6)));
    // Has to precede the read: cat keeps its output open until its input ends, so reading to the
    // end would not return.
    task->closeStandardInput();
    EXPECT_EQ(text(task->readOutputToEndOfFile().standardOutput), std::string("hello\n\0bytes", 12));
    task->waitUntilExit();
    EXPECT_FALSE(task->writeStandardInput("closed")) << "the pipe is gone";
}

TEST_F(TaskTest, WritingToAnEndedProcessFailsWithoutSignallingTheHost)
{
    auto task = python("pass");
    task->setStandardInput(plat::TaskStream::pipe());
    task->launch();
    // Waiting first ensures that the pipe's reader is gone, so the write fails every time instead
    // of depending on timing.
    task->waitUntilExit();
    EXPECT_FALSE(task->writeStandardInput("nobody reads this"));
    // An unhandled SIGPIPE would have killed this process. One that was merely blocked during the
    // write would still be pending, so that is checked too.
    sigset_t pending;
    sigpending(&pending);
    EXPECT_EQ(sigismember(&pending, SIGPIPE), 0);
}

TEST_F(TaskTest, BothOutputPipesAreDrainedTogether)
{
    // Far more than a pipe holds on each stream, interleaved: reading one to its end first would stall.
    auto task
        = python("import sys\nfor i in range(2000):\n  sys.stdout.write('o' * 100)\n  sys.stderr.write('e' * 100)\n");
    task->setStandardOutput(plat::TaskStream::pipe());
    task->setStandardError(plat::TaskStream::pipe());
    task->launch();
    auto output = task->readOutputToEndOfFile();
    task->waitUntilExit();
    // 2000 rounds of 100 characters make 200000 bytes on each stream.
    EXPECT_EQ(output.standardOutput.size(), 200000u);
    EXPECT_EQ(output.standardError.size(), 200000u);
    EXPECT_EQ(task->terminationStatus(), 0);
}

TEST_F(TaskTest, OutputToFiles)
{
    test::TempDir dir;
    std::string log = (dir / "log.txt").string();
    // 28 characters against the 7 of "out err", so a missing truncation would leave a visible
    // tail.
    dir.write("log.txt", "old contents that are longer");
    // Python buffers output that goes to a file, so without the flush "err" would land before "out
    // ".
    auto task = python("import sys; sys.stdout.write('out '); sys.stdout.flush(); sys.stderr.write('err')");
    // Both streams name one path. If each had its own write position, "err" would overwrite the
    // start and leave "err " in the file.
    task->setStandardOutput(plat::TaskStream::file(log));
    task->setStandardError(plat::TaskStream::file(log));
    task->launch();
    task->waitUntilExit();
    EXPECT_EQ(test::readFile(log), "out err") << "one file for both, truncated first";

    auto input = plat::Task::create("/bin/cat", {});
    input->setStandardInput(plat::TaskStream::file(log));
    EXPECT_EQ(outputOf(input), "out err");

    auto unwritable = python("pass");
    unwritable->setStandardOutput(plat::TaskStream::file(dir.str() + "/missing/log"));
    EXPECT_THROW(unwritable->launch(), plat::Exception);
}

TEST_F(TaskTest, DescriptorsOfTheHostAreNotInherited)
{
    int fd = ::open("/dev/null", O_RDONLY); // deliberately without close-on-exec
    ASSERT_GE(fd, 0);
    // A fixed high number lets the script name the descriptor and keeps clear of those Python
    // opens itself. The copy made by dup2 has no close-on-exec flag either, so it reaches the
    // child unless the launch closes it.
    int high = ::dup2(fd, 100);
    ASSERT_EQ(high, 100);
    auto task
        = python("import os\ntry:\n  os.fstat(100); print('open', end='')\nexcept OSError:\n  print('closed', end='')");
    EXPECT_EQ(outputOf(task), "closed");
    ::close(high);
    ::close(fd);
}
