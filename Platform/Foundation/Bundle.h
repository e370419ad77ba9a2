#pragma once

#include "Platform/Foundation/Forward.h"
#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Value.h"

#include <string>
#include <string_view>
#include <vector>

namespace plat {

/// A bundle: a folder with an `Info.plist`, its resources (in `Resources/` when that folder
/// exists, else the folder itself) and `<language>.lproj/` folders of localised resources.
class Bundle : public Object {
    PLAT_OBJECT(Bundle, Object)
public:
    /// The bundle at `path`, one object per folder; null when the folder does not exist.
    static Ref<Bundle> bundleWithPath(const std::string& path);
    /// The host's bundle; hosts set it at start-up, tools and tests as they need.
    static Ref<Bundle> mainBundle();
    static void setMainBundle(Ref<Bundle> bundle);
    /// The framework's own bundle (the Resources folder), found from the HALCYON_RESOURCES setting,
    /// the install prefix, or the source tree the framework was built from.
    static Ref<Bundle> frameworkBundle();
    /// The bundle a class belongs to: by its bundle identifier, else the main bundle.
    static Ref<Bundle> bundleForClass(const Class& cls);
    /// A bundle already made whose identifier matches; null when none.
    static Ref<Bundle> bundleWithIdentifier(std::string_view identifier);

    const std::string& bundlePath() const { return m_path; }
    /// CFBundleIdentifier; empty when the information dictionary has none.
    std::string bundleIdentifier() const;
    const Dictionary& infoDictionary() const { return m_info; }
    /// The information dictionary's value, localised by InfoPlist.strings when present; null when absent.
    Value objectForInfoDictionaryKey(std::string_view key) const;

protected:
    explicit Bundle(std::string path);

private:
    std::string m_path;
    Dictionary m_info;
};

} // namespace plat
