#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace plat {

// Path helpers on UTF-8 texts. They work on the text alone and never touch the file system,
// except that tilde expansion looks up home folders. "/" separates components; trailing slashes
// are ignored ("/tmp/" names "tmp"), "/" alone is the root, and a leading dot starts a hidden
// name rather than an extension (".profile" has none).

/// "/tmp/scratch.tiff" → "scratch.tiff"; "/tmp/" → "tmp"; "/" → "/"; "" → "".
std::string lastPathComponent(std::string_view path);

/// The text after the last dot of the last component, without the dot: "a/b.tar.gz" → "gz".
/// Empty when the component has no dot or only a leading one (".profile"), and for "/" and "".
std::string pathExtension(std::string_view path);

/// The path without its extension and the dot before it: "/tmp/a.tiff" → "/tmp/a",
/// "a.bundle/" → "a", "a..tiff" → "a."; hidden names (".profile"), "/" and "" are kept.
std::string stringByDeletingPathExtension(std::string_view path);

/// The path without its last component: "/tmp/a.tiff" → "/tmp", "/tmp/" → "/", "/" → "/",
/// "a.tiff" → "", "" → "".
std::string stringByDeletingLastPathComponent(std::string_view path);

/// Joins with one slash: "/tmp" + "a" → "/tmp/a", "/" + "a" → "/a", "" + "a" → "a". Runs of
/// slashes in the result become one and a trailing slash is dropped ("/tmp/" + "" → "/tmp").
std::string stringByAppendingPathComponent(std::string_view path, std::string_view component);

/// "/tmp/a.old" + "tiff" → "/tmp/a.old.tiff"; "/tmp/" + "tiff" → "/tmp.tiff". An empty extension
/// answers the path without trailing slashes. Nullopt when there is no name to extend ("" or "/")
/// or the extension holds a slash, so an extension can never point the path somewhere else.
std::optional<std::string> stringByAppendingPathExtension(std::string_view path, std::string_view extension);

/// "~" and "~/x" take the user's home folder ($HOME, else the password database), "~name/x" that
/// user's home folder; trailing slashes are dropped from an expanded path. A path that does not
/// start with a tilde, or names an unknown user, comes back unchanged.
std::string stringByExpandingTildeInPath(std::string_view path);

/// Expands a tilde, then removes "." components, runs of slashes and trailing slashes, and
/// resolves ".." against the component before it, by text alone (symbolic links are not
/// consulted). ".." at the root stays at the root; leading ".." of a relative path are kept.
/// "" → "", a relative path that reduces to nothing → ".".
std::string stringByStandardizingPath(std::string_view path);

/// A "file://" URL for a path: relative paths are taken from the current folder, the path is
/// standardized, and every byte outside the unreserved set, "/" and the sub-delimiters is
/// percent-encoded ("/tmp/a b#1" → "file:///tmp/a%20b%231").
std::string fileURLWithPath(std::string_view path);
/// The path of a "file:" URL (scheme in any case, host empty or "localhost"), percent-decoded and
/// standardized, without query or fragment; nullopt for other URLs, a bad or NUL escape, and a path
/// that is not absolute.
std::optional<std::string> pathFromFileURL(std::string_view url);

} // namespace plat
