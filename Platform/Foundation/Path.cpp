/*
 * Splits, joins and standardizes slash-separated paths as plain text, and converts them to and
 * from file URLs. The splitting functions first trim trailing slashes, and both extension
 * functions share one search for the dot, so they agree on what an extension is. Standardizing
 * expands a tilde before it resolves dot components, and both URL functions pass through it.
 * Nothing is kept between calls.
 */
#include "Platform/Foundation/Path.h"

#include "Platform/Foundation/Text.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace plat {

namespace {

    // Drops trailing slashes but keeps a lone root: "a//" → "a", "///" → "/".
    std::string_view withoutTrailingSlashes(std::string_view path)
    {
        while (path.size() > 1 && path.back() == '/')
            path.remove_suffix(1);
        return path;
    }

    // Keeps the first slash of each run and then trims the end, so "//a///b/" becomes "/a/b".
    std::string collapseSlashes(std::string_view path)
    {
        std::string result;
        result.reserve(path.size());
        for (char c : path) {
            if (c == '/' && !result.empty() && result.back() == '/')
                continue;
            result += c;
        }
        return std::string(withoutTrailingSlashes(result));
    }

    bool isOnlyDots(std::string_view name)
    {
        return name.find_first_not_of('.') == std::string_view::npos;
    }

    // Where the extension's dot sits in `path` (already without trailing slashes), or npos.
    std::size_t extensionDot(std::string_view path)
    {
        std::size_t slash = path.rfind('/');
        std::size_t nameStart = slash == std::string_view::npos ? 0 : slash + 1;
        std::string_view name = path.substr(nameStart);
        // "." and ".." have no extension. Without this test the search below would find the second
        // dot of ".." at 1 and report an empty extension.
        if (name.empty() || isOnlyDots(name))
            return std::string_view::npos;
        std::size_t dot = name.rfind('.');
        if (dot == std::string_view::npos || dot == 0)
            return std::string_view::npos;
        // The dot was found within the name, so the name's start is added back: in "/tmp/a.tiff"
        // the name starts at 5 and its dot is at 1, giving 6.
        return nameStart + dot;
    }

    // Looks up a home folder by user name, or by the process's real user ID when `user` is null.
    // Nullopt covers a failed lookup, an unknown user and an empty folder entry alike.
    std::optional<std::string> passwordHome(const char* user)
    {
        long suggested = ::sysconf(_SC_GETPW_R_SIZE_MAX);
        std::vector<char> buffer(suggested > 0 ? static_cast<std::size_t>(suggested) : 4096);
        for (;;) {
            struct passwd entry { };
            struct passwd* found = nullptr;
            int rc = user ? ::getpwnam_r(user, &entry, buffer.data(), buffer.size(), &found)
                          : ::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found);
            // ERANGE means the entry did not fit. The buffer doubles until it reaches 1 MiB; an
            // ERANGE at that size is treated as a failed lookup.
            if (rc == ERANGE && buffer.size() < (1u << 20)) {
                buffer.resize(buffer.size() * 2);
                continue;
            }
            if (rc != 0 || !found || !found->pw_dir || !*found->pw_dir)
                return std::nullopt;
            // `pw_dir` points into `buffer`, so the text has to be copied before returning.
            return std::string(found->pw_dir);
        }
    }

} // namespace

std::string lastPathComponent(std::string_view path)
{
    path = withoutTrailingSlashes(path);
    if (path == "/")
        return "/";
    std::size_t slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string pathExtension(std::string_view path)
{
    path = withoutTrailingSlashes(path);
    std::size_t dot = extensionDot(path);
    return dot == std::string_view::npos ? std::string() : std::string(path.substr(dot + 1));
}

std::string stringByDeletingPathExtension(std::string_view path)
{
    path = withoutTrailingSlashes(path);
    std::size_t dot = extensionDot(path);
    return std::string(dot == std::string_view::npos ? path : path.substr(0, dot));
}

std::string stringByDeletingLastPathComponent(std::string_view path)
{
    path = withoutTrailingSlashes(path);
    if (path.empty() || path == "/")
        return std::string(path);
    std::size_t slash = path.rfind('/');
    if (slash == std::string_view::npos)
        return {};
    // Trims the slashes that separated the two parts: "a//b" leaves "a/", which becomes "a". An
    // empty head means the only slash was the leading one, as in "/tmp", so the parent is the
    // root.
    std::string_view head = withoutTrailingSlashes(path.substr(0, slash));
    return head.empty() ? "/" : std::string(head);
}

std::string stringByAppendingPathComponent(std::string_view path, std::string_view component)
{
    std::string joined;
    // An empty side adds no slash; otherwise "" + "a" would turn into the absolute path "/a".
    if (path.empty())
        joined = component;
    else if (component.empty())
        joined = path;
    else
        joined.append(path).append("/").append(component);
    return collapseSlashes(joined);
}

std::optional<std::string> stringByAppendingPathExtension(std::string_view path, std::string_view extension)
{
    if (extension.find('/') != std::string_view::npos)
        return std::nullopt;
    path = withoutTrailingSlashes(path);
    if (path.empty() || path == "/")
        return std::nullopt;
    std::string result(path);
    if (!extension.empty())
        result.append(".").append(extension);
    return result;
}

std::string stringByExpandingTildeInPath(std::string_view path)
{
    if (path.empty() || path.front() != '~')
        return std::string(path);
    std::size_t slash = path.find('/');
    std::string user(path.substr(1, slash == std::string_view::npos ? std::string_view::npos : slash - 1));
    std::string_view rest = slash == std::string_view::npos ? std::string_view() : path.substr(slash);

    std::optional<std::string> home;
    if (user.empty()) {
        const char* variable = std::getenv("HOME");
        home = variable && *variable ? std::optional<std::string>(variable) : passwordHome(nullptr);
    } else {
        home = passwordHome(user.c_str());
    }
    if (!home)
        return std::string(path);
    return stringByAppendingPathComponent(*home, rest);
}

std::string stringByStandardizingPath(std::string_view path)
{
    std::string expanded = stringByExpandingTildeInPath(path);
    if (expanded.empty())
        return {};
    bool absolute = expanded.front() == '/';
    // The components are views into `expanded`, which has to stay unchanged until the result is
    // built.
    std::vector<std::string_view> kept;
    std::string_view rest = expanded;
    while (!rest.empty()) {
        std::size_t slash = rest.find('/');
        std::string_view component = rest.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
        if (component.empty() || component == ".")
            continue;
        if (component == "..") {
            // A ".." removes the name before it but not another "..", so "a/../../b" becomes
            // "../b". In an absolute path the surplus one is dropped: "/a/../../b" becomes "/b".
            if (!kept.empty() && kept.back() != "..")
                kept.pop_back();
            else if (!absolute)
                kept.push_back(component);
            continue;
        }
        kept.push_back(component);
    }
    std::string result = absolute ? "/" : "";
    for (std::size_t i = 0; i < kept.size(); ++i) {
        if (i > 0)
            result += '/';
        result.append(kept[i]);
    }
    return result.empty() ? "." : result;
}

std::string fileURLWithPath(std::string_view path)
{
    std::string absolute(path);
    if (absolute.empty() || absolute.front() != '/') {
        std::string current;
        // With a null buffer getcwd allocates the text itself, so it is freed here. If the call
        // fails, the root stands in for the current folder.
        if (char* cwd = ::getcwd(nullptr, 0)) {
            current = cwd;
            std::free(cwd);
        } else {
            current = "/";
        }
        absolute = stringByAppendingPathComponent(current, absolute);
    }
    absolute = stringByStandardizingPath(absolute);

    static constexpr std::string_view literal = "-._~!$&'()*+,;=:@/";
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string url = "file://";
    // Bytes are read as unsigned so that the shift gives an index from 0 to 15 even for 0x80 and
    // above. A space, 0x20, becomes "%20".
    for (unsigned char c : absolute) {
        bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')
            || literal.find(static_cast<char>(c)) != std::string_view::npos;
        if (plain) {
            url += static_cast<char>(c);
        } else {
            url += '%';
            url += hex[c >> 4];
            url += hex[c & 0xF];
        }
    }
    return url;
}

namespace {

    // Folds only `text`, and only its ASCII letters, so `prefix` has to be given in lowercase.
    bool startsWithNoCase(std::string_view text, std::string_view prefix)
    {
        if (text.size() < prefix.size())
            return false;
        for (std::size_t i = 0; i < prefix.size(); ++i) {
            char c = text[i];
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
            if (c != prefix[i])
                return false;
        }
        return true;
    }

} // namespace

std::optional<std::string> pathFromFileURL(std::string_view url)
{
    if (!startsWithNoCase(url, "file://"))
        return std::nullopt;
    std::string_view rest = url.substr(7);
    // npos is the largest value, so the minimum is the nearer of the two marks, or keeps
    // everything when neither occurs. Cutting before decoding keeps an escaped "%23" as part of
    // the path.
    rest = rest.substr(0, std::min(rest.find('?'), rest.find('#')));
    const std::size_t slash = rest.find('/');
    if (slash == std::string_view::npos)
        return std::nullopt;
    const std::string_view host = rest.substr(0, slash);
    if (!host.empty() && !(host.size() == 9 && startsWithNoCase(host, "localhost")))
        return std::nullopt;
    std::string path;
    for (std::size_t i = slash; i < rest.size(); ++i) {
        if (rest[i] != '%') {
            path += rest[i];
            continue;
        }
        // Both digits have to lie inside `rest`; a cut-off escape such as "%4" at the end gets -1
        // and is refused.
        const int high = i + 2 < rest.size() ? hexDigitValue(rest[i + 1]) : -1;
        const int low = i + 2 < rest.size() ? hexDigitValue(rest[i + 2]) : -1;
        if (high < 0 || low < 0 || (high == 0 && low == 0))
            return std::nullopt;
        path += static_cast<char>(high * 16 + low);
        i += 2;
    }
    // Standardizing runs on the decoded text, so dots and slashes written as escapes are resolved
    // like plain ones.
    return stringByStandardizingPath(path);
}

} // namespace plat
