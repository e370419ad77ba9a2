/*
 * Helpers that give a test temporary control of process-wide state and files. The scoped classes
 * save or reset the log sink, assertion handler, environment, locale or user defaults on
 * construction and put things back on destruction. Nested objects of one kind must therefore end
 * in reverse order of creation, or an older value is put back too late.
 */
#include "Support/TestSupport.h"

#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/UserDefaults.h"

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>

namespace test {

LogCapture::LogCapture()
{
    m_previous = plat::setLogSink([this](std::string_view line) { m_lines.emplace_back(line); });
}

LogCapture::~LogCapture()
{
    // Restored before the check, because the installed sink writes through `this` into m_lines and
    // must not outlive them.
    plat::setLogSink(std::move(m_previous));
    if (m_allowAny)
        return;
    // Matching is by whole line: one expected entry covers every repeat, and an expected line that
    // never came is not reported.
    for (auto& line : m_lines) {
        if (std::find(m_expected.begin(), m_expected.end(), line) == m_expected.end())
            ADD_FAILURE() << "unexpected log line: " << line;
    }
}

bool LogCapture::contains(const std::string& line) const
{
    return std::find(m_lines.begin(), m_lines.end(), line) != m_lines.end();
}

void RecordingAssertionHandler::handleFailureInMethod(
    std::string_view method, const plat::Object* object, std::string_view file, int line, std::string_view description)
{
    // The views are copied into strings, so a recorded failure stays readable after the call; a
    // null object gives an empty class name.
    failures.push_back({ "method", std::string(method), object ? object->className() : std::string(), std::string(file),
        line, std::string(description) });
}

void RecordingAssertionHandler::handleFailureInFunction(
    std::string_view function, std::string_view file, int line, std::string_view description)
{
    failures.push_back({ "function", std::string(function), {}, std::string(file), line, std::string(description) });
}

ScopedAssertionRecorder::ScopedAssertionRecorder()
    : m_handler(std::make_shared<RecordingAssertionHandler>())
{
    m_previous = plat::AssertionHandler::setCurrent(m_handler);
}

ScopedAssertionRecorder::~ScopedAssertionRecorder()
{
    plat::AssertionHandler::setCurrent(m_previous);
}

TempDir::TempDir()
{
    std::random_device device;
    std::mt19937_64 random(device());
    auto base = std::filesystem::temp_directory_path();
    for (;;) {
        auto candidate = base / ("halcyon-test-" + std::to_string(random()));
        std::error_code ec;
        // False for a folder that already exists, so a taken name leads to another draw.
        if (std::filesystem::create_directory(candidate, ec)) {
            m_path = candidate;
            return;
        }
    }
}

TempDir::~TempDir()
{
    // The error code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(m_path, ec);
}

std::string TempDir::write(const std::string& relative, const std::string& contents) const
{
    auto path = m_path / relative;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out << contents;
    return path.string();
}

ScopedEnv::ScopedEnv(std::string name, const char* value)
    : m_name(std::move(name))
{
    // Copied at once, since setenv may invalidate the pointer; m_hadOld tells an unset variable
    // from an empty one.
    if (const char* old = std::getenv(m_name.c_str())) {
        m_old = old;
        m_hadOld = true;
    }
    if (value)
        setenv(m_name.c_str(), value, 1);
    else
        unsetenv(m_name.c_str());
}

ScopedEnv::~ScopedEnv()
{
    if (m_hadOld)
        setenv(m_name.c_str(), m_old.c_str(), 1);
    else
        unsetenv(m_name.c_str());
}

ScopedCommaLocale::ScopedCommaLocale()
{
    // A null locale only queries. The answer is copied because the next setlocale call may
    // overwrite it.
    const char* previous = std::setlocale(LC_ALL, nullptr);
    m_previous = previous ? previous : "C";
    m_active = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
}

ScopedCommaLocale::~ScopedCommaLocale()
{
    std::setlocale(LC_ALL, m_previous.c_str());
}

ScopedStandardUserDefaults::ScopedStandardUserDefaults()
{
    // The members are built first, so XDG_CONFIG_HOME already names the temporary folder here. The
    // destructor's body likewise runs before they are undone.
    plat::UserDefaults::resetStandardUserDefaults();
}

ScopedStandardUserDefaults::~ScopedStandardUserDefaults()
{
    plat::UserDefaults::resetStandardUserDefaults();
}

std::string fixturePath(const std::string& relative)
{
    return std::string(HALCYON_TEST_FIXTURES) + "/" + relative;
}

std::string readFile(const std::string& path)
{
    // A file that cannot be opened reads as an empty string.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

} // namespace test
