#pragma once

#include "Platform/Foundation/Forward.h"
#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Value.h"

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace plat {

/// A bundle: a folder with an `Info.plist`, its resources (in `Resources/` when that folder
/// exists, else the folder itself) and `<language>.lproj/` folders of localised resources.
/// Bundles are made once per canonical folder path and live for the whole process; the registry
/// and each bundle's string-table cache are safe to use from any thread.
///
/// Resource lookups never leave the resources folder: names, types, folders and localizations
/// holding NUL or a "." or ".." component, absolute ones, a type or localization with a "/", and
/// paths whose resolved form (symbolic links followed) lies outside the resources folder all
/// answer "not found".
class Bundle : public Object {
    PLAT_OBJECT(Bundle, Object)
public:
    /// CFBundleIdentifier of the framework's own bundle.
    static constexpr std::string_view FrameworkIdentifier = "org.halcyon.Halcyon";

    /// The bundle at `path`, one object per folder; null when the folder does not exist.
    static Ref<Bundle> bundleWithPath(const std::string& path);
    /// The host's bundle; hosts set it at start-up, tools and tests as they need. Until set (or
    /// after setting null) it is the folder of the running executable.
    static Ref<Bundle> mainBundle();
    static void setMainBundle(Ref<Bundle> bundle);
    /// The framework's own bundle (the Resources folder): the first folder that exists of the
    /// HALCYON_RESOURCES setting, the install prefix's and the source tree's; null when none does.
    /// Found once and kept; `setFrameworkBundle` replaces it (null: find it again on next use).
    static Ref<Bundle> frameworkBundle();
    static void setFrameworkBundle(Ref<Bundle> bundle);
    /// The bundle a class belongs to: the bundle made with the class's bundle identifier, the
    /// framework bundle for `FrameworkIdentifier`, else the main bundle.
    static Ref<Bundle> bundleForClass(const Class& cls);
    /// A bundle already made (or the main or framework bundle) whose identifier matches; null when none.
    static Ref<Bundle> bundleWithIdentifier(std::string_view identifier);

    /// The canonical folder path (symbolic links resolved).
    const std::string& bundlePath() const { return m_path; }
    /// `bundlePath()/Resources` when that folder exists, else `bundlePath()`.
    const std::string& resourcePath() const { return m_resourcePath; }
    /// CFBundleIdentifier; empty when the information dictionary has none.
    std::string bundleIdentifier() const;
    /// Empty when Info.plist is missing or unreadable (an unreadable one is logged).
    const Dictionary& infoDictionary() const { return m_info; }
    /// The information dictionary's value, localised by InfoPlist.strings when present; null when absent.
    Value objectForInfoDictionaryKey(std::string_view key) const;

    /// Resource paths; the empty string when not found. `name` may carry its extension when `type`
    /// is empty, and may hold subfolders ("Icons/Play"); `type` may start with a dot. Folders are
    /// found like files. Search order: the resources folder, then the `.lproj` folders of the
    /// preferred localizations, the development localization and "Base". The path answered is
    /// inside `bundlePath()`, not resolved further.
    std::string pathForResource(std::string_view name, std::string_view type) const;
    /// The same inside `directory` (relative to the resources folder and to each `.lproj` folder).
    std::string pathForResource(std::string_view name, std::string_view type, std::string_view directory) const;
    /// Only in `<localization>.lproj/<directory>/`.
    std::string pathForResource(
        std::string_view name, std::string_view type, std::string_view directory, std::string_view localization) const;
    /// The "file://" URL of `pathForResource(name, type, directory)`; empty when not found.
    std::string URLForResource(std::string_view name, std::string_view type, std::string_view directory = {}) const;
    /// Every entry ending in ".type" (every entry for an empty type) directly inside `directory`,
    /// searched in the order of `pathForResource`; a name found once hides later ones of the same
    /// name. Sorted by name within each folder.
    std::vector<std::string> pathsForResourcesOfType(std::string_view type, std::string_view directory = {}) const;

    /// The names of the `.lproj` folders of the resources folder ("en", "de_DE", "Base"), sorted;
    /// read when the bundle is made.
    const std::vector<std::string>& localizations() const { return m_localizations; }
    /// The bundle's localizations in the order of the user's preferred languages: for each language,
    /// the exact match, its language alone ("de" for "de_DE"), other regions of that language, and
    /// an English language name ("German"). The development localization when none matches.
    std::vector<std::string> preferredLocalizations() const;
    /// CFBundleDevelopmentRegion; "en" when absent.
    std::string developmentLocalization() const;

    /// The text for `key` in the string table `table` ("Localizable" when empty), searched in the
    /// preferred localizations, the development localization, "Base", then an unlocalised table.
    /// A key found nowhere gives `value`, or the key itself when `value` is empty. A missing or
    /// unreadable table counts as empty (an unreadable one is logged once).
    std::string localizedStringForKey(std::string_view key, std::string_view value, std::string_view table = {}) const;
    /// The same in one localization's table only.
    std::string localizedStringForKey(
        std::string_view key, std::string_view value, std::string_view table, std::string_view localization) const;

    /// Bundles carry no loadable code here: loading is recorded and always succeeds.
    bool load();
    bool isLoaded() const { return m_loaded.load(); }

protected:
    explicit Bundle(std::string path);

private:
    using Table = std::map<std::string, std::string, std::less<>>;

    std::vector<std::string> searchLocalizations() const;
    std::vector<std::string> searchFolders(
        std::string_view directory, const std::vector<std::string>& localizations) const;
    std::string existingResource(const std::string& folder, std::string_view fileName) const;
    const Table& stringTable(std::string_view table, std::string_view localization) const;
    enum class Unlocalized { Skip, Search };
    const std::string* findString(std::string_view key, std::string_view table,
        const std::vector<std::string>& localizations, Unlocalized unlocalized) const;

    std::string m_path;
    std::string m_resourcePath;
    // Resource paths must resolve inside this one.
    std::string m_resolvedResourcePath;
    Dictionary m_info;
    std::vector<std::string> m_localizations;
    std::atomic<bool> m_loaded {};
    std::uint64_t m_madeOrder = 0; // among the bundles made by bundleWithPath
    mutable std::mutex m_tablesMutex;
    mutable std::map<std::pair<std::string, std::string>, std::unique_ptr<const Table>> m_tables;
};

} // namespace plat
