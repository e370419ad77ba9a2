/*
 * Checks URLs and hands the accepted ones to a replaceable opener or, without one, to an
 * `xdg-open` child process. Files take the same path: `openFile` makes sure something exists,
 * forms a file URL and calls `openURL`, so the scheme check and the opener cover both. Refusals
 * and failed launches are logged and answered with false. With `xdg-open`, true means only that
 * the program was started.
 */
#include "Platform/Foundation/Workspace.h"

#include "Platform/Foundation/Exception.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/Path.h"
#include "Platform/Foundation/Task.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace plat {

PLAT_DEFINE_CLASS(Workspace)

namespace {

    constexpr auto OpenedSchemes = std::to_array<std::string_view>({ "http", "https", "mailto", "file" });

    // Log lines quote outside text; control characters are shown escaped so a URL cannot forge lines.
    std::string printable(std::string_view text)
    {
        std::string result;
        for (unsigned char c : text) {
            // `c` is unsigned, so UTF-8 bytes from 0x80 up fail this test and pass through as they
            // are. A line feed becomes the four characters \x0A.
            if (c < 0x20 || c == 0x7F) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
                result += escaped;
            } else {
                result += static_cast<char>(c);
            }
        }
        return result;
    }

    // The scheme of `url` in lower case, empty when the text does not start with one.
    std::string schemeOf(std::string_view url)
    {
        auto isAlpha = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
        auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
        std::size_t colon = url.find(':');
        if (colon == std::string_view::npos || colon == 0 || !isAlpha(url[0]))
            return {};
        std::string scheme;
        // One character outside the scheme set before the colon voids the whole result: "a/b:c"
        // has no scheme, while "A1+x:c" gives "a1+x".
        for (char c : url.substr(0, colon)) {
            if (!isAlpha(c) && !isDigit(c) && c != '+' && c != '-' && c != '.')
                return {};
            scheme += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        }
        return scheme;
    }

    std::string findInPath(std::string_view program)
    {
        const char* path = std::getenv("PATH");
        std::string_view rest = path && *path ? path : "/usr/local/bin:/usr/bin:/bin";
        while (!rest.empty()) {
            std::size_t colon = rest.find(':');
            std::string_view folder = rest.substr(0, colon);
            rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
            // Only absolute entries: a relative or empty one would run whatever the current folder holds.
            if (folder.empty() || folder.front() != '/')
                continue;
            std::string candidate = stringByAppendingPathComponent(folder, program);
            struct stat info { };
            // Searchable folders pass the X_OK test too, hence the check for a regular file.
            // `stat` follows symbolic links, so a link to a program counts.
            if (::stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode)
                && ::access(candidate.c_str(), X_OK) == 0)
                return candidate;
        }
        return {};
    }

} // namespace

Ref<Workspace> Workspace::sharedWorkspace()
{
    static Ref<Workspace> s_workspace = makeObject<Workspace>();
    return s_workspace;
}

Workspace::Opener Workspace::setOpener(Opener opener)
{
    // After the swap the parameter holds the former opener, ready to be returned.
    std::swap(m_opener, opener);
    return opener;
}

bool Workspace::openURL(std::string_view url)
{
    // Blanks and control characters are refused anywhere in the text, not just in the scheme. The
    // unsigned parameter matters: as negative `char` values, non-ASCII bytes would count as below
    // 0x20.
    bool plain
        = !url.empty() && std::none_of(url.begin(), url.end(), [](unsigned char c) { return c <= 0x20 || c == 0x7F; });
    std::string scheme = plain ? schemeOf(url) : std::string();
    if (scheme.empty()) {
        log("Workspace refuses to open \u201C" + printable(url) + "\u201D: not a URL");
        return false;
    }
    if (std::find(OpenedSchemes.begin(), OpenedSchemes.end(), scheme) == OpenedSchemes.end()) {
        log("Workspace refuses to open \u201C" + printable(url)
            + "\u201D: only http, https, mailto and file URLs are opened");
        return false;
    }
    std::string text(url);
    return m_opener ? m_opener(text) : openWithXdgOpen(text);
}

bool Workspace::openFile(const std::string& path)
{
    struct stat info { };
    if (path.empty() || ::stat(path.c_str(), &info) != 0) {
        // `stat` is not called for an empty path, so `errno` would be stale there. It is read
        // before the log text is built, since that work may change it.
        int code = path.empty() ? ENOENT : errno;
        log("Workspace cannot open \u201C" + printable(path) + "\u201D: " + std::strerror(code));
        return false;
    }
    return openURL(fileURLWithPath(path));
}

bool Workspace::openWithXdgOpen(const std::string& url)
{
    // Runs before the program is looked up, so an open that fails further down still clears the
    // ended tasks.
    m_running.erase(
        std::remove_if(m_running.begin(), m_running.end(), [](const Ref<Task>& task) { return !task->isRunning(); }),
        m_running.end());
    std::string program = findInPath("xdg-open");
    if (program.empty()) {
        log("Workspace cannot open \u201C" + printable(url) + "\u201D: xdg-open was not found");
        return false;
    }
    // The URL starts with its scheme, so xdg-open can never take it for an option.
    auto task = Task::create(program, { url });
    task->setStandardInput(TaskStream::null());
    task->setStandardOutput(TaskStream::null());
    try {
        task->launch();
    } catch (const Exception& exception) {
        log("Workspace cannot open \u201C" + printable(url) + "\u201D: " + exception.reason());
        return false;
    }
    m_running.push_back(std::move(task));
    return true;
}

} // namespace plat
