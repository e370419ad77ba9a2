#pragma once

#include "Platform/Foundation/AssertionHandler.h"
#include "Platform/Foundation/Log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace test {

/// Captures `plat::log` lines for the life of the object; lines not declared with `expect` fail
/// the test at teardown, so unexpected warnings and errors never pass silently.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    /// Declares an exact line the code under test is expected to log.
    void expect(std::string line) { m_expected.push_back(std::move(line)); }
    const std::vector<std::string>& lines() const { return m_lines; }
    bool contains(const std::string& line) const;
    void clear() { m_lines.clear(); }
    /// Turns the unexpected-line check off (for tests about the log itself).
    void allowAny() { m_allowAny = true; }

private:
    std::vector<std::string> m_lines;
    std::vector<std::string> m_expected;
    plat::LogSink m_previous;
    bool m_allowAny {};
};

/// An assertion handler that records failures and returns, so the code after a failed check runs.
class RecordingAssertionHandler : public plat::AssertionHandler {
public:
    struct Failure {
        std::string kind; // "method" or "function"
        std::string name;
        std::string className;
        std::string file;
        int line {};
        std::string description;
    };

    void handleFailureInMethod(std::string_view method, const plat::Object* object, std::string_view file, int line,
        std::string_view description) override;
    void handleFailureInFunction(
        std::string_view function, std::string_view file, int line, std::string_view description) override;

    std::vector<Failure> failures;
};

/// Installs a `RecordingAssertionHandler` for the life of the object.
class ScopedAssertionRecorder {
public:
    ScopedAssertionRecorder();
    ~ScopedAssertionRecorder();
    std::vector<RecordingAssertionHandler::Failure>& failures() { return m_handler->failures; }

private:
    std::shared_ptr<RecordingAssertionHandler> m_handler;
    std::shared_ptr<plat::AssertionHandler> m_previous;
};

/// A fresh temporary folder, removed with everything in it at destruction.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return m_path; }
    std::string str() const { return m_path.string(); }
    std::filesystem::path operator/(const std::string& name) const { return m_path / name; }
    /// Writes a file (making folders) and answers its path.
    std::string write(const std::string& relative, const std::string& contents) const;

private:
    std::filesystem::path m_path;
};

/// Sets an environment variable for the life of the object, restoring the old value after.
class ScopedEnv {
public:
    ScopedEnv(std::string name, const char* value);
    ~ScopedEnv();

private:
    std::string m_name;
    std::string m_old;
    bool m_hadOld {};
};

/// Switches the whole process to a locale that writes a decimal comma (de_DE.UTF-8, which
/// scripts/bootstrap generates) for the life of the object. `active()` is NO when it is not
/// installed; tests then skip.
class ScopedCommaLocale {
public:
    ScopedCommaLocale();
    ~ScopedCommaLocale();
    ScopedCommaLocale(const ScopedCommaLocale&) = delete;
    ScopedCommaLocale& operator=(const ScopedCommaLocale&) = delete;
    bool active() const { return m_active; }

private:
    std::string m_previous;
    bool m_active {};
};

/// The standard user defaults kept in a temporary folder for the life of the object, fresh at the
/// start and forgotten at the end.
class ScopedStandardUserDefaults {
public:
    ScopedStandardUserDefaults();
    ~ScopedStandardUserDefaults();

private:
    TempDir m_folder;
    ScopedEnv m_configHome { "XDG_CONFIG_HOME", m_folder.str().c_str() };
};

/// Path of a checked-in fixture under tests/fixtures.
std::string fixturePath(const std::string& relative);
std::string readFile(const std::string& path);

} // namespace test
