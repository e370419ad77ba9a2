/*
 * Finds resources and localised strings in a folder laid out as a bundle. Bundles are shared
 * through a registry keyed by resolved path, so two spellings of one folder give the same object;
 * the main and framework bundles are looked up on first use and remembered there. Construction
 * reads `Info.plist` and the names of the `.lproj` folders, while string tables are loaded when
 * first asked for and then cached. Names are checked as text before they are joined to a path, and
 * the resolved path must then lie inside the resource folder. Registry and tables have separate
 * mutexes.
 */
#include "Platform/Foundation/Bundle.h"

#include "Platform/Foundation/Locale.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/Path.h"
#include "Platform/Foundation/PropertyList.h"
#include "Platform/Foundation/StringsTable.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <sys/stat.h>

#ifndef HALCYON_INSTALL_RESOURCES_DIR
#define HALCYON_INSTALL_RESOURCES_DIR ""
#endif
#ifndef HALCYON_BUILD_RESOURCES_DIR
#define HALCYON_BUILD_RESOURCES_DIR ""
#endif

namespace plat {

PLAT_DEFINE_CLASS(Bundle)

namespace {

    constexpr std::string_view lprojSuffix = ".lproj";
    constexpr std::string_view defaultTable = "Localizable";
    constexpr std::string_view infoPlistTable = "InfoPlist";

    // The mutex guards all the other fields. It is not recursive, so code that holds it must not
    // call `bundleWithPath`, `mainBundle` or `frameworkBundle`. Entries of `byPath` are not
    // removed here, so a bundle once made lives on.
    struct Registry {
        std::mutex mutex;
        std::map<std::string, Ref<Bundle>> byPath;
        std::uint64_t made = 0; // bundles made so far
        Ref<Bundle> main;
        Ref<Bundle> framework;
    };

    Registry& registry()
    {
        static Registry s_registry;
        return s_registry;
    }

    // The resolved path, or empty when it does not exist.
    std::string resolvedPath(const std::string& path)
    {
        char buffer[PATH_MAX];
        if (!::realpath(path.c_str(), buffer))
            return {};
        return buffer;
    }

    bool isDirectory(const std::string& path)
    {
        struct stat info { };
        return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
    }

    bool isInside(std::string_view path, std::string_view folder)
    {
        // The character after the prefix must be a slash, or "/a/bc" would count as inside "/a/b".
        // The folder itself is not inside itself, and an empty path is inside nothing, which lets
        // callers pass a failed resolution straight in.
        return path.size() > folder.size() && path.starts_with(folder)
            && (folder.ends_with('/') || path[folder.size()] == '/');
    }

    enum class Subfolders { Refuse, Allow };

    // A relative path that cannot climb out of the folder it is joined to, nor name that folder: no
    // NUL, not absolute, no "." or ".." component. Whether it stays inside after symbolic links is
    // checked on the resolved path.
    bool isConfinedRelative(std::string_view path, Subfolders subfolders)
    {
        if (path.find('\0') != std::string_view::npos || path.starts_with('/'))
            return false;
        if (subfolders == Subfolders::Refuse && path.find('/') != std::string_view::npos)
            return false;
        // An empty path passes, as do doubled or trailing slashes; callers that need a name test
        // for emptiness themselves.
        while (!path.empty()) {
            auto slash = path.find('/');
            auto component = path.substr(0, slash);
            if (component == "." || component == "..")
                return false;
            path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
        }
        return true;
    }

    bool isLocalizationName(std::string_view name)
    {
        return !name.empty() && isConfinedRelative(name, Subfolders::Refuse);
    }

    // "de-DE" and "de_de" compare equal to "de_DE".
    std::string normalizedLocalization(std::string_view identifier)
    {
        std::string text(identifier);
        for (char& c : text)
            c = c == '-' ? '_' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return text;
    }

    // "de_at" gives "de", and text without an underscore is returned whole. The result points into
    // the argument, which must outlive it.
    std::string_view languageOf(std::string_view normalized)
    {
        return normalized.substr(0, normalized.find('_'));
    }

    std::string joined(std::string_view folder, std::string_view relative)
    {
        std::string path(folder);
        if (!relative.empty()) {
            path += '/';
            path += relative;
        }
        return path;
    }

    std::string fileNameOf(std::string_view name, std::string_view type)
    {
        std::string fileName(name);
        // Accepts the type with or without its dot: "icon" with "png" or ".png" gives "icon.png".
        if (type.starts_with('.'))
            type.remove_prefix(1);
        if (!type.empty()) {
            fileName += '.';
            fileName += type;
        }
        return fileName;
    }

    std::string executableFolder()
    {
        std::error_code ec;
        auto executable = std::filesystem::read_symlink("/proc/self/exe", ec);
        // The empty answer makes `bundleWithPath` return null, so there is no main bundle until
        // one is set or a later attempt succeeds.
        if (ec)
            return {};
        return executable.parent_path().string();
    }

} // namespace

// `bundleWithPath` passes a path already resolved, which is why it can serve directly as the
// resolved resource path. Without a usable Resources folder the bundle folder itself holds the
// resources.
Bundle::Bundle(std::string path)
    : m_path(std::move(path))
    , m_resourcePath(m_path)
    , m_resolvedResourcePath(m_path)
{
    // A Resources folder that resolves outside the bundle is not the bundle's.
    std::string resources = m_path + "/Resources";
    std::string resolvedResources = resolvedPath(resources);
    if (isDirectory(resources) && isInside(resolvedResources, m_path)) {
        // Two spellings are kept: paths handed out are built on the first, and containment is
        // checked against the second, which differs when Resources is a symbolic link.
        m_resourcePath = resources;
        m_resolvedResourcePath = resolvedResources;
    }

    std::string infoPath = m_path + "/Info.plist";
    struct stat info { };
    // `lstat` does not follow links, so a dangling link still reaches the reader and its failure
    // is logged, while a bundle with no such file stays silent.
    if (::lstat(infoPath.c_str(), &info) == 0) {
        Error error;
        auto plist = PropertyList::readFile(infoPath, nullptr, &error);
        if (!plist)
            log("Bundle: " + error.localizedDescription()); // the reader's text names the file
        else if (auto* dictionary = plist->dictionaryIf())
            m_info = std::move(*dictionary);
        else
            log("Bundle: \u201C" + infoPath + "\u201D is not a dictionary");
    }

    std::error_code ec;
    for (std::filesystem::directory_iterator it(m_resourcePath, ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        std::error_code typeError;
        // "de.lproj" is recorded as "de". The length test leaves out a folder called just
        // ".lproj", which would give an empty name.
        if (name.size() > lprojSuffix.size() && name.ends_with(lprojSuffix) && it->is_directory(typeError))
            m_localizations.push_back(name.substr(0, name.size() - lprojSuffix.size()));
    }
    // Directory order is unspecified; sorting makes the choice among equally good localisations
    // the same on every run.
    std::sort(m_localizations.begin(), m_localizations.end());
}

Ref<Bundle> Bundle::bundleWithPath(const std::string& path)
{
    if (path.empty() || path.find('\0') != std::string::npos)
        return nullptr;
    std::string canonical = resolvedPath(path);
    if (canonical.empty() || !isDirectory(canonical))
        return nullptr;
    auto& shared = registry();
    std::lock_guard lock(shared.mutex);
    // Creates a null entry for a new path, filled in below. The lock is held through construction
    // so that two threads cannot make two bundles for one folder; the constructor must therefore
    // stay clear of the registry.
    auto& bundle = shared.byPath[canonical];
    if (!bundle) {
        bundle = makeObject<Bundle>(canonical);
        bundle->m_madeOrder = ++shared.made;
    }
    return bundle;
}

Ref<Bundle> Bundle::mainBundle()
{
    auto& shared = registry();
    {
        std::lock_guard lock(shared.mutex);
        if (shared.main)
            return shared.main;
    }
    // Called with the lock released, since `bundleWithPath` takes the same mutex.
    auto bundle = bundleWithPath(executableFolder());
    std::lock_guard lock(shared.mutex);
    // Another thread may have set the main bundle in the meantime; the one already stored wins and
    // this result is dropped.
    if (!shared.main)
        shared.main = std::move(bundle);
    return shared.main;
}

void Bundle::setMainBundle(Ref<Bundle> bundle)
{
    auto& shared = registry();
    std::lock_guard lock(shared.mutex);
    // Setting null makes the next `mainBundle` call search from the executable's folder again.
    shared.main = std::move(bundle);
}

Ref<Bundle> Bundle::frameworkBundle()
{
    auto& shared = registry();
    {
        std::lock_guard lock(shared.mutex);
        if (shared.framework)
            return shared.framework;
    }
    const char* setting = std::getenv("HALCYON_RESOURCES");
    Ref<Bundle> bundle;
    // The environment setting is tried first, then the install folder, then the build folder.
    // Empty candidates and those that are no directory are passed over, and if none serves, the
    // next call tries again.
    for (const char* candidate :
        { setting ? setting : "", HALCYON_INSTALL_RESOURCES_DIR, HALCYON_BUILD_RESOURCES_DIR }) {
        if (*candidate && (bundle = bundleWithPath(candidate)))
            break;
    }
    std::lock_guard lock(shared.mutex);
    if (!shared.framework)
        shared.framework = std::move(bundle);
    return shared.framework;
}

void Bundle::setFrameworkBundle(Ref<Bundle> bundle)
{
    auto& shared = registry();
    std::lock_guard lock(shared.mutex);
    shared.framework = std::move(bundle);
}

Ref<Bundle> Bundle::bundleForClass(const Class& cls)
{
    if (auto bundle = bundleWithIdentifier(cls.bundleIdentifier()))
        return bundle;
    return mainBundle();
}

Ref<Bundle> Bundle::bundleWithIdentifier(std::string_view identifier)
{
    if (identifier.empty())
        return nullptr;
    // The framework and main bundles are asked before the lock is taken, because both lookups lock
    // it themselves. They also take precedence over other bundles with the same identifier,
    // whenever those were made.
    if (identifier == FrameworkIdentifier) {
        if (auto framework = frameworkBundle(); framework && framework->bundleIdentifier() == identifier)
            return framework;
    }
    if (auto main = mainBundle(); main && main->bundleIdentifier() == identifier)
        return main;
    // Of several bundles with one identifier, the first made wins, whatever their paths.
    auto& shared = registry();
    std::lock_guard lock(shared.mutex);
    Ref<Bundle> found;
    for (auto& [path, bundle] : shared.byPath) {
        // The map is ordered by path, so the first match met need not be the oldest; the creation
        // number decides.
        if (bundle->bundleIdentifier() == identifier && (!found || bundle->m_madeOrder < found->m_madeOrder))
            found = bundle;
    }
    return found;
}

std::string Bundle::bundleIdentifier() const
{
    auto it = m_info.find("CFBundleIdentifier");
    if (it == m_info.end())
        return {};
    const std::string* text = it->second.stringIf();
    return text ? *text : std::string();
}

Value Bundle::objectForInfoDictionaryKey(std::string_view key) const
{
    // A translation in the `InfoPlist` table wins over the dictionary's own entry. The table lying
    // directly in the resource folder is not consulted.
    if (const std::string* text = findString(key, infoPlistTable, searchLocalizations(), Unlocalized::Skip))
        return Value(*text);
    auto it = m_info.find(key);
    return it == m_info.end() ? Value() : it->second;
}

std::string Bundle::developmentLocalization() const
{
    auto it = m_info.find("CFBundleDevelopmentRegion");
    const std::string* text = it == m_info.end() ? nullptr : it->second.stringIf();
    return text && !text->empty() ? *text : std::string("en");
}

// For each preferred language, takes the exact match first, then the bare language, then its other
// regions, then the older English name. With "de-DE" preferred and folders "de", "de_AT" and
// "de_DE", the result is "de_DE", "de", "de_AT". Duplicates are skipped, so the broader passes add
// only what the narrower ones missed, and the bundle's own spelling is returned. "Base" is left
// out here; `searchLocalizations` appends it.
std::vector<std::string> Bundle::preferredLocalizations() const
{
    std::vector<std::string> normalized;
    normalized.reserve(m_localizations.size());
    for (auto& localization : m_localizations)
        normalized.push_back(normalizedLocalization(localization));

    std::vector<std::string> ordered;
    auto take = [&](std::size_t index) {
        if (m_localizations[index] != "Base"
            && std::find(ordered.begin(), ordered.end(), m_localizations[index]) == ordered.end())
            ordered.push_back(m_localizations[index]);
    };
    for (auto& preferred : Locale::preferredLanguages()) {
        std::string wanted = normalizedLocalization(preferred);
        std::string_view language = languageOf(wanted);
        if (language.empty())
            continue;
        for (std::size_t i = 0; i < normalized.size(); ++i) {
            if (normalized[i] == wanted)
                take(i);
        }
        for (std::size_t i = 0; i < normalized.size(); ++i) {
            if (normalized[i] == language)
                take(i);
        }
        for (std::size_t i = 0; i < normalized.size(); ++i) {
            if (languageOf(normalized[i]) == language)
                take(i);
        }
        // Older bundles name their folders in English ("German.lproj").
        std::string languageName = Locale::displayNameForLocalization(language);
        // Compared with the folder's original spelling, not the lowercased one, since the display
        // name carries capitals. A name equal to the language code adds nothing to the passes
        // above.
        for (std::size_t i = 0; i < normalized.size(); ++i) {
            if (languageName != language && m_localizations[i] == languageName)
                take(i);
        }
    }
    if (ordered.empty())
        ordered.push_back(developmentLocalization());
    return ordered;
}

std::vector<std::string> Bundle::searchLocalizations() const
{
    auto localizations = preferredLocalizations();
    // The fallbacks go last, so they supply only what no preferred localisation has.
    for (std::string extra : { developmentLocalization(), std::string("Base") }) {
        if (std::find(localizations.begin(), localizations.end(), extra) == localizations.end())
            localizations.push_back(std::move(extra));
    }
    return localizations;
}

std::vector<std::string> Bundle::searchFolders(
    std::string_view directory, const std::vector<std::string>& localizations) const
{
    // The unlocalised folder comes first, so a resource there hides localised ones of the same
    // name; `pathsForResourcesOfType` also relies on it being index 0. For directory "images" and
    // localisation "de" the list is "images", then "de.lproj/images", both under the resource
    // path.
    std::vector<std::string> folders { joined(m_resourcePath, directory) };
    for (auto& localization : localizations) {
        if (isLocalizationName(localization))
            folders.push_back(joined(m_resourcePath + "/" + localization + std::string(lprojSuffix), directory));
    }
    return folders;
}

// Returns the path as spelled, though the check uses the resolved one. A link that leads out of
// the resource folder gives the same empty answer as a missing file, because `resolvedPath` is
// then empty and counts as outside.
std::string Bundle::existingResource(const std::string& folder, std::string_view fileName) const
{
    std::string path = std::filesystem::path(joined(folder, fileName)).lexically_normal().string();
    std::string resolved = resolvedPath(path);
    if (!isInside(resolved, m_resolvedResourcePath))
        return {};
    return path;
}

std::string Bundle::pathForResource(std::string_view name, std::string_view type) const
{
    return pathForResource(name, type, {});
}

std::string Bundle::pathForResource(std::string_view name, std::string_view type, std::string_view directory) const
{
    // The directory and type may be empty but the name may not. Only the type must be free of
    // slashes, so a name such as "images/icon" is accepted.
    if (name.empty() || !isConfinedRelative(name, Subfolders::Allow) || !isConfinedRelative(type, Subfolders::Refuse)
        || !isConfinedRelative(directory, Subfolders::Allow))
        return {};
    std::string fileName = fileNameOf(name, type);
    for (auto& folder : searchFolders(directory, searchLocalizations())) {
        if (auto path = existingResource(folder, fileName); !path.empty())
            return path;
    }
    return {};
}

// Looks in that one localisation only, with no fallback to the unlocalised folder or to other
// languages.
std::string Bundle::pathForResource(
    std::string_view name, std::string_view type, std::string_view directory, std::string_view localization) const
{
    if (name.empty() || !isConfinedRelative(name, Subfolders::Allow) || !isConfinedRelative(type, Subfolders::Refuse)
        || !isConfinedRelative(directory, Subfolders::Allow) || !isLocalizationName(localization))
        return {};
    std::string folder = joined(m_resourcePath + "/" + std::string(localization) + std::string(lprojSuffix), directory);
    return existingResource(folder, fileNameOf(name, type));
}

std::string Bundle::URLForResource(std::string_view name, std::string_view type, std::string_view directory) const
{
    std::string path = pathForResource(name, type, directory);
    // Keeps "not found" as an empty string instead of making a URL from an empty path.
    return path.empty() ? std::string() : fileURLWithPath(path);
}

std::vector<std::string> Bundle::pathsForResourcesOfType(std::string_view type, std::string_view directory) const
{
    if (!isConfinedRelative(type, Subfolders::Refuse) || !isConfinedRelative(directory, Subfolders::Allow))
        return {};
    if (type.starts_with('.'))
        type.remove_prefix(1);
    std::string suffix = type.empty() ? std::string() : "." + std::string(type);

    std::vector<std::string> paths;
    std::set<std::string, std::less<>> seen;
    auto folders = searchFolders(directory, searchLocalizations());
    for (std::size_t index = 0; index < folders.size(); ++index) {
        std::vector<std::string> names;
        std::error_code ec;
        // A folder that does not exist sets `ec`, and the loop is skipped.
        for (std::filesystem::directory_iterator it(folders[index], ec), end; !ec && it != end; it.increment(ec)) {
            std::string name = it->path().filename().string();
            // Something must stand before the suffix: for type "png" a file called ".png" is
            // passed over. With no type the suffix is empty and every name qualifies.
            if (name.size() <= suffix.size() || !name.ends_with(suffix))
                continue;
            // The localisation folders are the bundle's structure, not resources of the folder.
            if (index == 0 && directory.empty() && suffix.empty() && name.ends_with(lprojSuffix))
                continue;
            names.push_back(std::move(name));
        }
        std::sort(names.begin(), names.end());
        for (auto& name : names) {
            // An earlier folder hides later ones, in the same order `pathForResource` searches, so
            // both methods agree on which file a name means.
            if (seen.contains(name))
                continue;
            if (auto path = existingResource(folders[index], name); !path.empty()) {
                // Recorded only once the path is accepted, so a link refused in one folder does
                // not hide a good file of that name in a later one.
                seen.insert(name);
                paths.push_back(std::move(path));
            }
        }
    }
    return paths;
}

// An empty localisation means the table directly in the resource folder. The lock is held while
// loading, so each table is read once. A missing or unreadable file is cached as an empty table,
// which keeps a failure from being logged at every lookup. Tables sit behind their own pointers,
// so the returned reference stays valid as the cache grows.
const Bundle::Table& Bundle::stringTable(std::string_view table, std::string_view localization) const
{
    std::lock_guard lock(m_tablesMutex);
    auto key = std::make_pair(std::string(table), std::string(localization));
    if (auto it = m_tables.find(key); it != m_tables.end())
        return *it->second;

    auto loaded = std::make_unique<Table>();
    std::string folder = localization.empty()
        ? m_resourcePath
        : m_resourcePath + "/" + std::string(localization) + std::string(lprojSuffix);
    if (std::string path = existingResource(folder, std::string(table) + ".strings"); !path.empty()) {
        Error error;
        if (auto map = StringsTable::load(path, &error))
            *loaded = std::move(*map);
        else
            log("Bundle: " + error.localizedDescription());
    }
    return *m_tables.emplace(std::move(key), std::move(loaded)).first->second;
}

const std::string* Bundle::findString(std::string_view key, std::string_view table,
    const std::vector<std::string>& localizations, Unlocalized unlocalized) const
{
    // The table name becomes a file name, so it meets the same rules as a localisation: not empty,
    // no slash, no "." or "..".
    if (!isLocalizationName(table))
        return nullptr;
    for (auto& localization : localizations) {
        if (!isLocalizationName(localization))
            continue;
        const Table& strings = stringTable(table, localization);
        if (auto it = strings.find(key); it != strings.end())
            return &it->second;
    }
    // Strings are searched in the opposite order to files: the unlocalised table is the last
    // resort. The pointer returned refers into the cached table.
    if (unlocalized == Unlocalized::Search) {
        const Table& strings = stringTable(table, {});
        if (auto it = strings.find(key); it != strings.end())
            return &it->second;
    }
    return nullptr;
}

std::string Bundle::localizedStringForKey(std::string_view key, std::string_view value, std::string_view table) const
{
    if (const std::string* text
        = findString(key, table.empty() ? defaultTable : table, searchLocalizations(), Unlocalized::Search))
        return *text;
    // An empty fallback value yields the key itself, so a missing translation shows up as its key.
    return std::string(value.empty() ? key : value);
}

std::string Bundle::localizedStringForKey(
    std::string_view key, std::string_view value, std::string_view table, std::string_view localization) const
{
    if (const std::string* text
        = findString(key, table.empty() ? defaultTable : table, { std::string(localization) }, Unlocalized::Skip))
        return *text;
    return std::string(value.empty() ? key : value);
}

bool Bundle::load()
{
    // Only records the call; the resource and string lookups here do not depend on it.
    m_loaded = true;
    return true;
}

} // namespace plat
