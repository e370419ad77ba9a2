/*
 * Asks whether to delete the host's preferences and, after confirmation, removes its defaults
 * domain, two support folders and its cache folder. HCApplicationCheckNukePreferences is the gate
 * by modifier keys and hands on to HCApplicationNukePreferences, which can also be called
 * directly. Names read from the bundle pass isPlainFolderName before they become path components
 * for removeBelow, which does the folder deletions. The removals are independent: a skipped or
 * failed one does not stop the next.
 */
#include "Framework/Controls/HCApplicationMain.h"

#include "Framework/Controls/Internal/HCInfoDictionary.h"
#include "Framework/Core/HCBundle.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/Event.h"
#include "Platform/Foundation/FileManager.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/Path.h"
#include "Platform/Foundation/StandardPaths.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/UI/Alert.h"

#include <filesystem>
#include <system_error>

using namespace plat;

namespace {

constexpr ModifierFlags ResetModifiers = ModifierFlag::Option | ModifierFlag::Command;
constexpr ModifierFlags ConsideredModifiers
    = ModifierFlag::Shift | ModifierFlag::Control | ModifierFlag::Option | ModifierFlag::Command;
// Masking leaves just the four considered keys for the comparison. Option and Command give
// 0x180000 and match; adding Shift and Control gives 0x1E0000 and does not, while a flag outside
// the mask changes nothing.
static_assert(ConsideredModifiers == 0x1E0000 && ResetModifiers == 0x180000);

struct AlertText {
    std::string_view key;
    std::string_view fallback;
};
constexpr AlertText PromptText { "HCAppNukePrefsDialogPrompt", "Do you want to delete the preferences?" };
constexpr AlertText MessageText { "HCAppNukePrefsDialogMessage",
    "Deleting the preferences will reset all application settings to their defaults." };
constexpr AlertText DeleteText { "HCAppNukePrefsDialogDeleteButton", "Delete Preferences" };
constexpr AlertText CancelText { "HCAppNukePrefsDialogCancelButton", "Continue" };

// The host's texts are shown as they are, never used as formats.
std::string alertText(std::optional<std::string_view> tableName, const AlertText& text)
{
    // A given table belongs to the host: with no main bundle the fallback text is used, and the
    // framework's table is not tried.
    if (tableName) {
        Ref<Bundle> main = Bundle::mainBundle();
        return main ? main->localizedStringForKey(text.key, text.fallback, *tableName) : std::string(text.fallback);
    }
    Ref<Bundle> framework = HCBundle();
    return framework ? framework->localizedStringForKey(text.key, text.fallback, "HCLocalizable")
                     : std::string(text.fallback);
}

std::string iconURL(const Bundle& main)
{
    const std::string iconFile = HCInfoDictionaryString(main, "CFBundleIconFile");
    if (iconFile.empty())
        return {};
    // "App.png" is looked up as name "App" with type "png", and a bare "App" gets the type "icns".
    // An icon the bundle cannot find gives an empty URL.
    std::string type = pathExtension(iconFile);
    const std::string name = type.empty() ? iconFile : stringByDeletingPathExtension(iconFile);
    if (type.empty())
        type = "icns";
    const std::string path = main.pathForResource(name, type);
    return path.empty() ? std::string() : fileURLWithPath(path);
}

// A name from the bundle's information dictionary may name one folder, nothing more.
bool isPlainFolderName(const std::string& name)
{
    // A slash or ".." could lead to another folder, "." or an empty name would mean the base
    // itself, and a NUL would cut the name short in C path calls.
    return !name.empty() && name.find('/') == std::string::npos && name.find('\0') == std::string::npos && name != "."
        && name != "..";
}

bool isLink(const std::string& path)
{
    // symlink_status looks at the link itself, not its target. A failed lookup counts as no link.
    std::error_code error;
    return std::filesystem::is_symlink(std::filesystem::symlink_status(path, error));
}

bool existsWithoutFollowing(const std::string& path)
{
    // A link whose target is gone still counts as existing here, so removeBelow goes on to remove
    // it.
    std::error_code error;
    return std::filesystem::exists(std::filesystem::symlink_status(path, error));
}

// Removes `base/relative...` when it exists. The base folder itself is never removed, and no
// link on the way is followed: a link at the end is removed as a link.
void removeBelow(const std::string& base, const std::vector<std::string>& components)
{
    if (base.empty() || components.empty())
        return;
    std::string path = base;
    for (std::size_t i = 0; i < components.size(); ++i) {
        path = stringByAppendingPathComponent(path, components[i]);
        // For { "Editor", "Layouts" } the link test runs on base/Editor but not on
        // base/Editor/Layouts. An intermediate link could lead the removal into a folder
        // elsewhere, so it ends the work on this path.
        if (i + 1 < components.size() && isLink(path)) {
            log("WARNING: HCApplicationNukePreferences does not follow the link \"" + path + "\"");
            return;
        }
    }
    if (!existsWithoutFollowing(path))
        return;
    Error error;
    if (!FileManager::defaultManager()->removeItemAtPath(path, &error))
        log("WARNING: HCApplicationNukePreferences could not remove \"" + path + "\": " + error.localizedDescription());
}

void skipped(std::string_view what, std::string_view key, const std::string& value)
{
    log("WARNING: HCApplicationNukePreferences skips " + std::string(what) + ": the " + std::string(key) + " \"" + value
        + "\" is not a single folder name");
}

} // namespace

bool HCApplicationCheckNukePreferences(std::optional<std::string_view> tableName, bool gatherDiagnostics)
{
    if ((Event::currentModifierFlags() & ConsideredModifiers) != ResetModifiers)
        return false;
    return HCApplicationNukePreferences(tableName, gatherDiagnostics);
}

bool HCApplicationNukePreferences(std::optional<std::string_view> tableName, bool gatherDiagnostics)
{
    Ref<Bundle> main = Bundle::mainBundle();
    SystemAlert alert;
    alert.timeout = 120;
    alert.level = SystemAlertLevel::Note;
    alert.iconURL = main ? iconURL(*main) : std::string();
    alert.playsSound = false;
    alert.header = alertText(tableName, PromptText);
    alert.message = alertText(tableName, MessageText);
    alert.defaultButton = alertText(tableName, DeleteText);
    alert.alternateButton = alertText(tableName, CancelText);
    if (alert.show() != SystemAlertResponse::Default)
        return false;

    // Gathered and waited for before the removals, while the preferences are still in place. The
    // result is ignored, so a missing script or a wait that runs out does not stop the deletion.
    if (gatherDiagnostics)
        HCApplicationGatherDiagnostics(false, true, false);

    const std::string identifier = main ? main->bundleIdentifier() : std::string();
    const std::string executable = main ? HCInfoDictionaryString(*main, "CFBundleExecutable") : std::string();
    const bool identifierUsable = isPlainFolderName(identifier);
    // Without a usable identifier nothing is removed by it: an empty one would name the whole Caches folder.
    if (identifier.empty())
        log("WARNING: HCApplicationNukePreferences skips the defaults and the caches: the main bundle has no "
            "identifier");
    else if (!identifierUsable)
        skipped("the defaults and the caches", "bundle identifier", identifier);
    if (identifierUsable) {
        Error error;
        if (!UserDefaults::standardUserDefaults()->removePersistentDomainForName(identifier, &error))
            log("WARNING: HCApplicationNukePreferences could not remove the defaults of \"" + identifier
                + "\": " + error.localizedDescription());
    }

    // An unusable executable name is logged, while an empty one is passed over silently. Two named
    // subfolders are removed; the executable's own folder and its other contents stay.
    if (!executable.empty() && !isPlainFolderName(executable)) {
        skipped("the layouts and workspaces", "executable name", executable);
    } else if (!executable.empty()) {
        const std::string support
            = stringByExpandingTildeInPath(StandardPaths::path(StandardPaths::Folder::ApplicationSupport));
        removeBelow(support, { executable, "Layouts" });
        removeBelow(support, { executable, "Workspaces" });
    }

    // The identifier is the sole component here, so its folder is itself the target and the
    // intermediate link test does not apply.
    if (identifierUsable)
        removeBelow(stringByExpandingTildeInPath(StandardPaths::path(StandardPaths::Folder::Caches)), { identifier });
    return true;
}
