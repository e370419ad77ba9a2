/*
 * Finds which of the main bundle's localizations have a file with this set's name and extension,
 * and points the base class's path at one of them. create() runs the search once; the map it fills
 * is what setCurrentLocalization, localizations and _hasCommandSetAtPath consult afterwards.
 */
#include "Framework/Commands/HCLocalizedCommandSet.h"

#include "Framework/Commands/HCCommandLanguages.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/Locale.h"

#include <algorithm>
#include <filesystem>

PLAT_DEFINE_CLASS(HCLocalizedCommandSet)

plat::Ref<HCLocalizedCommandSet> HCLocalizedCommandSet::create(std::string path)
{
    auto set = plat::makeObject<HCLocalizedCommandSet>(std::move(path));
    set->findLocalizations();
    return set;
}

void HCLocalizedCommandSet::findLocalizations()
{
    auto bundle = plat::Bundle::mainBundle();
    if (!bundle)
        return;
    std::filesystem::path file(path());
    std::string name = file.stem().string();
    std::string extension = file.extension().string();
    std::string given = path();
    for (const std::string& localization : bundle->localizations()) {
        std::string found = bundle->pathForResource(name, extension, "", localization);
        // Leaving out localizations without a file lets setCurrentLocalization refuse them by a
        // plain map lookup.
        if (found.empty())
            continue;
        m_localizationPaths[localization] = found;
        // The match is on the exact path text. If no found path equals the given one, the current
        // localization stays unset and the given path stays in use.
        if (found == given)
            setCurrentLocalization(localization);
    }
}

bool HCLocalizedCommandSet::_hasCommandSetAtPath(std::string_view path) const
{
    return std::any_of(m_localizationPaths.begin(), m_localizationPaths.end(),
        [&](const auto& entry) { return entry.second == path; });
}

void HCLocalizedCommandSet::setCurrentLocalization(std::string_view localization)
{
    if (m_currentLocalization == localization)
        return;
    auto found = m_localizationPaths.find(localization);
    if (found == m_localizationPaths.end())
        return;
    m_currentLocalization = std::string(localization);
    // The path changes together with the unload, so content read from the old file is not kept
    // under the new path.
    unload();
    setPathQuietly(found->second);
}

std::vector<std::string> HCLocalizedCommandSet::localizations() const
{
    std::vector<std::string> ordered;
    auto take = [&](const std::string& localization) {
        // Two preferred languages can lead to one name: "fr" followed by "French" gives "French"
        // once, at the earlier position.
        if (std::find(ordered.begin(), ordered.end(), localization) == ordered.end())
            ordered.push_back(localization);
    };
    for (const std::string& language : plat::Locale::preferredLanguages()) {
        if (m_localizationPaths.contains(language)) {
            take(language);
        } else if (auto name = _languageForAbbreviation(language); name && m_localizationPaths.contains(*name)) {
            take(*name);
        }
    }
    return ordered;
}
