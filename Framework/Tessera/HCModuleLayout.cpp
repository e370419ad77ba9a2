/*
 * Holds a module layout as a property-list dictionary plus a handful of state members, and moves
 * it between files, caches and copies. The members are authoritative for the state keys: adopting
 * a dictionary reads them out, and each call of dictionary() writes them back in. The dictionary
 * itself may be loaded late, from the path the current layout manager gives, so code that edits it
 * calls dictionary() first. Values from files pass through type checks that log and skip what does
 * not fit. Writing goes through dictionary() too, then backs up an older file before replacing it.
 */
#include "Framework/Tessera/HCModuleLayout.h"

#include "Framework/Core/HCClass.h"
#include "Framework/Tessera/HCModuleLayoutError.h"
#include "Framework/Tessera/HCModuleLayoutManaging.h"
#include "Framework/Tessera/Internal/HCLayoutValues.h"
#include "Platform/Foundation/AssertionHandler.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/FileIO.h"
#include "Platform/Foundation/FileManager.h"
#include "Platform/Foundation/Format.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/Path.h"
#include "Platform/Foundation/PropertyList.h"
#include "Platform/UI/Screen.h"

#include <cerrno>
#include <string>
#include <utility>
#include <vector>

HC_DEFINE_CLASS(HCModuleLayout)

namespace {

using hctessera::finiteRectFromString;

constexpr std::string_view sourcePath = "Framework/Tessera/HCModuleLayout";

// Every complaint about file data names the layout and the place of the value in its file.
void logIgnored(std::string_view layout, std::string_view keyPath, std::string_view expected, const plat::Value& found)
{
    plat::log(plat::format("WARNING: module layout \"%@\": ignored \"%@\": expected %@, found %@.", layout, keyPath,
        expected, plat::Value::typeName(found.type())));
}

// The answered pointer refers into the dictionary, so it is good only while that entry stays in
// place.
const plat::Value* entry(const plat::Dictionary& dictionary, std::string_view key)
{
    auto found = dictionary.find(key);
    return found == dictionary.end() ? nullptr : &found->second;
}

std::string keyPath(std::string_view prefix, std::string_view key)
{
    // Prefix "Layouts" and key "0" give "Layouts.0"; an empty prefix gives the key alone, without
    // a leading dot.
    return prefix.empty() ? std::string(key) : std::string(prefix) + "." + std::string(key);
}

// Readers of one value in a module dictionary; absent values answer none silently, values of the
// wrong kind answer none and are logged.
class ModuleReader {
public:
    explicit ModuleReader(std::string_view layout)
        : m_layout(layout)
    {
    }

    const plat::Dictionary* dictionary(const plat::Dictionary& in, std::string_view key, std::string_view at) const
    {
        const plat::Value* value = typedEntry(in, key, at, &plat::Value::isDictionary, "dictionary");
        return value ? value->dictionaryIf() : nullptr;
    }

    const plat::Array* array(const plat::Dictionary& in, std::string_view key, std::string_view at) const
    {
        const plat::Value* value = typedEntry(in, key, at, &plat::Value::isArray, "array");
        return value ? value->arrayIf() : nullptr;
    }

    const plat::Dictionary* module(const plat::Value& element, std::string_view at) const
    {
        // A wrong element is logged here, so callers just skip a null answer and go on with the
        // next module.
        if (!element.isDictionary())
            logIgnored(m_layout, at, "module dictionary", element);
        return element.dictionaryIf();
    }

    /// A window module: its "Content" names a window class.
    bool isWindow(const plat::Dictionary& module, std::string_view at) const
    {
        const plat::Dictionary* content = dictionary(module, HCContentKey, at);
        if (!content)
            return false;
        const plat::Value* windowClass = entry(*content, HCWindowClassKey);
        if (windowClass && !windowClass->isString())
            logIgnored(m_layout, keyPath(keyPath(at, HCContentKey), HCWindowClassKey), "class name", *windowClass);
        // A class name of the wrong type has been logged above and makes the module count as no
        // window, so its frame and screen are not looked at.
        return windowClass && windowClass->isString();
    }

    std::optional<plat::Rect> windowFrame(const plat::Dictionary& module, std::string_view at) const
    {
        const plat::Dictionary* geometry = dictionary(module, HCGeometryKey, at);
        const plat::Value* frame = geometry ? entry(*geometry, HCWindowFrameKey) : nullptr;
        if (!frame)
            return std::nullopt;
        // A value that is not text and text that does not parse both end as no rectangle, so one
        // message below covers both.
        std::optional<plat::Rect> rect = frame->isString() ? finiteRectFromString(*frame->stringIf()) : std::nullopt;
        if (!rect)
            logIgnored(m_layout, keyPath(keyPath(at, HCGeometryKey), HCWindowFrameKey), "rectangle text", *frame);
        return rect;
    }

    std::optional<std::int64_t> windowScreen(const plat::Dictionary& module, std::string_view at) const
    {
        const plat::Dictionary* geometry = dictionary(module, HCGeometryKey, at);
        const plat::Value* screen = geometry ? entry(*geometry, HCWindowScreenKey) : nullptr;
        if (!screen)
            return std::nullopt;
        // Refusing negative indexes here is what lets screenArrangementIsAcceptable cast the
        // answer to an unsigned number.
        if (!screen->isInteger() || screen->integerValue() < 0) {
            logIgnored(m_layout, keyPath(keyPath(at, HCGeometryKey), HCWindowScreenKey), "screen index", *screen);
            return std::nullopt;
        }
        return screen->integerValue();
    }

    // The union of the window frames in `modules` and their submodules, last module first.
    plat::Rect bounds(const plat::Array& modules, std::string_view at, int depth)
    {
        // The caller starts at depth 1, so arrays at depth 64 are still read and those at 65 add
        // an empty rectangle. The limit also bounds the recursion, whose depth is otherwise set by
        // the data.
        if (depth > HCModuleLayout::MaximumModuleDepth) {
            if (!m_depthLogged) {
                plat::log(
                    plat::format("WARNING: module layout \"%@\": modules nested deeper than %d levels are ignored.",
                        m_layout, HCModuleLayout::MaximumModuleDepth));
            }
            // Set once per reader, so a tree with many branches that are too deep logs a single
            // warning.
            m_depthLogged = true;
            return {};
        }
        plat::Rect bounds {};
        for (std::size_t i = modules.size(); i-- > 0;) {
            const std::string here = keyPath(at, std::to_string(i));
            const plat::Dictionary* module = this->module(modules[i], here);
            if (!module)
                continue;
            if (isWindow(*module, here)) {
                if (std::optional<plat::Rect> frame = windowFrame(*module, here))
                    bounds = plat::unionRect(bounds, *frame);
            }
            // Submodules are visited whether or not this module is a window, since a window can
            // sit below a module that is none.
            if (const plat::Array* submodules = array(*module, HCSubmoduleArrayKey, here))
                bounds
                    = plat::unionRect(bounds, this->bounds(*submodules, keyPath(here, HCSubmoduleArrayKey), depth + 1));
        }
        return bounds;
    }

private:
    const plat::Value* typedEntry(const plat::Dictionary& in, std::string_view key, std::string_view at,
        bool (plat::Value::*isOfType)() const, std::string_view expected) const
    {
        const plat::Value* value = entry(in, key);
        // An absent entry leaves here as null without a message; only a present value that fails
        // the type test reaches the log.
        if (!value || (value->*isOfType)())
            return value;
        logIgnored(m_layout, keyPath(at, key), expected, *value);
        return nullptr;
    }

    // Only a view of the name is kept, so the text passed in must outlive the reader.
    std::string_view m_layout;
    bool m_depthLogged {};
};

// Answers none both for a value that is not text and for text that is no UUID; the callers log the
// two cases alike.
std::optional<plat::UUID> uuidFromValue(const plat::Value& value)
{
    const std::string* text = value.stringIf();
    return text ? plat::UUID::fromString(*text) : std::nullopt;
}

// The root dictionary of a layout file, within the size bound.
std::optional<plat::Dictionary> readLayoutFile(const std::string& path, plat::Error* error)
{
    std::optional<plat::Data> bytes = plat::readFileContents(path, HCModuleLayout::MaximumFileBytes, error);
    if (!bytes)
        return std::nullopt;
    std::optional<plat::Value> root = plat::PropertyList::read(*bytes, nullptr, error);
    if (!root)
        return std::nullopt;
    // The dictionary is moved out of the root value, which is dropped right after, so a large
    // layout is not copied.
    if (plat::Dictionary* dictionary = root->dictionaryIf())
        return std::move(*dictionary);
    // Reading succeeded at this point, so no callee has filled in the error; a root of another
    // type has to be reported here.
    plat::setError(error,
        plat::Error::make(std::string(plat::ErrorDomain::PropertyList), plat::PropertyList::Corrupt,
            plat::format(
                "The layout file %@ holds %@ where a dictionary belongs.", path, plat::Value::typeName(root->type()))));
    return std::nullopt;
}

// Tells a layout that has no file yet, which simply starts empty, from one whose file exists but
// failed to load and must be protected from overwriting.
bool isMissingFile(const plat::Error& error)
{
    return error.domain() == plat::ErrorDomain::Posix && error.code() == ENOENT;
}

// Copies the layout file at `path` to "<path>.bak" when it is of an older layout version than
// the one about to replace it: that is the file a host of the older version can still read.
// Files without a usable "App Version" count as version 0, as readers without an updater take
// them. Anything there that is no readable layout is not kept.
[[nodiscard]] bool backUpOlderVersion(const std::string& path, std::uint64_t writtenVersion, plat::Error* error)
{
    // Failures are deliberately not passed to the caller: with no file, or one that is no layout,
    // there is nothing to keep and the write may go ahead.
    std::optional<plat::Data> old = plat::readFileContents(path, HCModuleLayout::MaximumFileBytes);
    std::optional<plat::Value> root = old ? plat::PropertyList::read(*old) : std::nullopt;
    if (!root || !root->isDictionary())
        return true;
    const plat::Value* version = root->find(HCLayoutAppVersionKey);
    const std::uint64_t oldVersion = version ? HCModuleLayoutUpdater::layoutVersionFromValue(*version).value_or(0) : 0;
    // With version 3 on disk and 5 about to be written, the file is copied. On the next write the
    // disk holds 5, so the test is true and the backup of version 3 stays. When the written
    // version is 0, no backup is ever made.
    if (oldVersion >= writtenVersion)
        return true;
    // Writes the bytes as they were read rather than the parsed form, so the backup matches the
    // old file exactly.
    return plat::writeFileAtomically(path + ".bak", *old, error);
}

} // namespace

// The random identifier is provisional: readStateFromDictionary replaces it when the dictionary
// has one, and clone copies over it.
HCModuleLayout::HCModuleLayout(plat::Ref<HCModuleLayoutDisplayName> displayName)
    : m_displayName(std::move(displayName))
    , m_identifier(plat::UUID::random())
{
}

plat::Ref<HCModuleLayout> HCModuleLayout::create(const HCModuleLayoutDisplayName& displayName)
{
    // The name is cloned so that the layout does not share the caller's object.
    return plat::makeObject<HCModuleLayout>(std::static_pointer_cast<HCModuleLayoutDisplayName>(displayName.clone()));
}

// Runs in a fixed order: name from the path, root from the file, migration, then adoption. State
// is therefore read from the migrated dictionary, and a failure at any step returns null before
// the manager hears of the layout.
plat::Ref<HCModuleLayout> HCModuleLayout::createWithContentsOfFile(
    const std::string& path, bool deferLoading, const plat::Ref<HCModuleLayoutUpdater>& updater, plat::Error* error)
{
    PLAT_ASSERT_PARAMETER(!path.empty(), "initWithContentsOfFile:deferLoading:updater:error:", nullptr, sourcePath);
    // A path ending in "Editing.moduleLayout" gives the name "Editing".
    plat::Ref<HCModuleLayoutDisplayName> name
        = HCModuleLayoutDisplayName::create(plat::stringByDeletingPathExtension(plat::lastPathComponent(path)));
    if (!name) {
        plat::setError(error,
            HCModuleLayoutErrorWithKeys(
                HCModuleLayoutErrorUnknown, "HCModuleLayoutUnknownError", "HCModuleLayoutUnknownError"));
        return nullptr;
    }
    std::optional<plat::Dictionary> root = readLayoutFile(path, error);
    if (!root)
        return nullptr;
    auto layout = plat::makeObject<HCModuleLayout>(std::move(name));
    if (updater) {
        // The updater changes the root in place. On failure it has the error pointer to explain
        // itself, and the half-built layout is dropped.
        switch (updater->update(*root, error)) {
        case HCModuleLayoutUpdateResultFailed:
            return nullptr;
        case HCModuleLayoutUpdateResultUpdated:
            layout->m_flags.wasUpdatedOnInit = 1;
            break;
        case HCModuleLayoutUpdateResultUnchanged:
            break;
        }
    }
    // Both branches adopt the dictionary and read its state; only setDictionary also tells the
    // manager about a change.
    if (deferLoading)
        layout->adoptDictionary(std::move(*root));
    else
        layout->setDictionary(std::move(*root));
    layout->m_flags.wasInitFromFile = 1;
    return layout;
}

plat::Ref<HCModuleLayout> HCModuleLayout::createWithCache(const plat::Dictionary& cache)
{
    const plat::Value* name = entry(cache, HCLayoutDisplayNameKey);
    plat::Ref<HCModuleLayoutDisplayName> displayName
        = name && name->isString() ? HCModuleLayoutDisplayName::create(*name->stringIf()) : nullptr;
    // Without a usable name there is no layout. Only a name of the wrong type is logged; an absent
    // one or text that gives no display name fails silently.
    if (!displayName) {
        if (name && !name->isString()) {
            plat::log(plat::format("WARNING: module layout cache: ignored \"%@\": expected layout name, found %@.",
                HCLayoutDisplayNameKey, plat::Value::typeName(name->type())));
        }
        return nullptr;
    }
    auto layout = plat::makeObject<HCModuleLayout>(std::move(displayName));
    // Reads the state only and leaves m_dictionary unset, so the module dictionaries are not
    // loaded until dictionary() needs them.
    layout->readStateFromDictionary(cache);
    // This flag is what allows loadDictionary to ask the manager for a path; without it the layout
    // would count as new and stay empty.
    layout->m_flags.wasInitFromCache = 1;
    return layout;
}

plat::Dictionary HCModuleLayout::cache() const
{
    plat::Dictionary cache;
    writeStateToDictionary(cache);
    return cache;
}

plat::Ref<HCModuleLayout> HCModuleLayout::sublayoutInBundle(
    const plat::Bundle& bundle, std::string_view name, std::string_view customLayoutExtension)
{
    const std::string folder = bundle.pathForResource("Sublayouts", "");
    if (folder.empty())
        return nullptr;
    plat::Ref<plat::FileManager> files = plat::FileManager::defaultManager();
    std::optional<std::vector<std::string>> entries = files->subpathsOfDirectoryAtPath(folder);
    if (!entries)
        return nullptr;
    for (const std::string& relative : *entries) {
        // Names can reach us with accents stored as separate characters, so the comparison uses
        // the precomposed form.
        const std::string normalised = plat::precomposedString(relative);
        const std::string extension = plat::pathExtension(normalised);
        // The test for an empty extension keeps files without one out even when the custom
        // extension is empty.
        if (extension.empty() || (extension != HCLayoutExtension && extension != customLayoutExtension))
            continue;
        // Subfolders are part of the match: "Editing/Timeline.moduleLayout" is found by the name
        // "Editing/Timeline", not by "Timeline".
        const std::string found = plat::stringByDeletingPathExtension(normalised);
        if (found != name)
            continue;
        // The path is built from the name as the directory listed it, not from the normalised one,
        // so it refers to the entry that is really there.
        const std::string path = plat::stringByAppendingPathComponent(folder, relative);
        bool isFolder = false;
        // A folder may carry a layout extension as well; it is passed over and the search goes on.
        if (!files->fileExistsAtPath(path, &isFolder) || isFolder)
            continue;
        plat::Error error;
        // Loading is not deferred, so a successful read is reported to the manager. The sublayout
        // name is set only afterwards, so it is still empty during that report.
        plat::Ref<HCModuleLayout> layout = createWithContentsOfFile(path, false, nullptr, &error);
        if (!layout) {
            plat::log(
                plat::format("WARNING: sublayout \"%@\" could not be read: %@", found, error.localizedDescription()));
            // The first matching file decides: if it cannot be read, later matches are not tried.
            return nullptr;
        }
        layout->m_sublayoutName = found;
        return layout;
    }
    return nullptr;
}

plat::Ref<plat::Object> HCModuleLayout::clone() const
{
    auto copy
        = plat::makeObject<HCModuleLayout>(std::static_pointer_cast<HCModuleLayoutDisplayName>(m_displayName->clone()));
    copy->m_identifier = m_identifier;
    copy->m_appLayoutVersion = m_appLayoutVersion;
    copy->m_flags = m_flags;
    copy->m_sourceName = m_sourceName;
    copy->m_bounds = m_bounds;
    copy->m_sublayoutName = m_sublayoutName;
    // This method is const, so a dictionary that is not loaded yet is read for the copy alone and
    // the original stays unloaded.
    plat::Dictionary dictionary = m_dictionary ? *m_dictionary : loadDictionary().dictionary;
    // The setters change only the members, so the dictionary may hold outdated state keys until
    // they are written again here.
    writeStateToDictionary(dictionary);
    copy->m_dictionary = std::move(dictionary);
    return copy;
}

HCModuleLayout::Loaded HCModuleLayout::loadDictionary() const
{
    // A layout made by create has no file behind it, so the manager is not asked.
    if (!m_flags.wasInitFromFile && !m_flags.wasInitFromCache)
        return {};
    plat::Ref<HCModuleLayoutManaging> manager = HCModuleLayoutManaging::current();
    const std::string path = manager ? manager->pathForLayout(*this) : std::string();
    if (path.empty())
        return {};
    Loaded loaded;
    std::optional<plat::Dictionary> root = readLayoutFile(path, &loaded.error);
    if (root) {
        loaded.dictionary = std::move(*root);
        // Clears the error, so that a successful load leaves none behind for writeToFile to
        // answer.
        loaded.error = {};
    } else if (!isMissingFile(loaded.error)) {
        plat::log(plat::format("WARNING: module layout \"%@\": its file could not be read: %@",
            m_displayName->stringValue(), loaded.error.localizedDescription()));
        // Standardised because writeToFile compares it with a standardised path; two spellings of
        // one path would otherwise not match.
        loaded.unreadablePath = plat::stringByStandardizingPath(path);
    }
    return loaded;
}

// Loads on first use and refreshes the state keys on every call. The reference is to the member
// itself, so a later setDictionary or setLayoutArray changes what it shows.
const plat::Dictionary& HCModuleLayout::dictionary()
{
    if (!m_dictionary) {
        Loaded loaded = loadDictionary();
        // Stored even when the load failed and gave an empty dictionary, so the file is tried only
        // once and the failure is remembered beside it.
        m_dictionary = std::move(loaded.dictionary);
        m_unreadablePath = std::move(loaded.unreadablePath);
        m_unreadableError = std::move(loaded.error);
    }
    // The members overwrite what the file said, so for a layout made from a cache the cached state
    // wins over the state keys in its file.
    writeStateToDictionary(*m_dictionary);
    return *m_dictionary;
}

void HCModuleLayout::adoptDictionary(plat::Dictionary dictionary)
{
    m_dictionary = std::move(dictionary);
    // Has to follow the move above, because it reads the stored dictionary and not the emptied
    // argument.
    readStateFromDictionary(*m_dictionary);
    const std::string& name = m_displayName->stringValue();
    // Wrong types are reported once, on adoption. The value stays in the dictionary, while
    // layoutArray treats it as absent without logging again.
    if (const plat::Value* modules = entry(*m_dictionary, HCLayoutArrayKey); modules && !modules->isArray())
        logIgnored(name, HCLayoutArrayKey, "array of module dictionaries", *modules);
    if (const plat::Value* information = entry(*m_dictionary, HCLayoutAdditionalInformationsDictionaryKey);
        information && !information->isDictionary())
        logIgnored(name, HCLayoutAdditionalInformationsDictionaryKey, "dictionary", *information);
}

void HCModuleLayout::setDictionary(plat::Dictionary dictionary)
{
    adoptDictionary(std::move(dictionary));
    reportChange();
}

const plat::Array& HCModuleLayout::layoutArray()
{
    // A static empty array gives the returned reference something lasting to refer to when there
    // are no modules.
    static const plat::Array s_none;
    const plat::Value* modules = entry(dictionary(), HCLayoutArrayKey);
    return modules && modules->isArray() ? *modules->arrayIf() : s_none;
}

void HCModuleLayout::setLayoutArray(plat::Array layoutArray)
{
    (void)dictionary();
    // Computed before the array is moved into the dictionary on the next line, which leaves the
    // argument unusable. The dictionary was loaded first, so its other keys are kept.
    m_bounds = ModuleReader(m_displayName->stringValue()).bounds(layoutArray, HCLayoutArrayKey, 1);
    (*m_dictionary)[std::string(HCLayoutArrayKey)] = std::move(layoutArray);
    reportChange();
}

std::optional<plat::Dictionary> HCModuleLayout::additionalLayoutInformationDictionary()
{
    const plat::Value* information = entry(dictionary(), HCLayoutAdditionalInformationsDictionaryKey);
    if (!information || !information->isDictionary())
        return std::nullopt;
    return *information->dictionaryIf();
}

void HCModuleLayout::setAdditionalLayoutInformationDictionary(std::optional<plat::Dictionary> information)
{
    (void)dictionary();
    // The entry is changed directly in the loaded dictionary; the call above guarantees that there
    // is one.
    if (information)
        (*m_dictionary)[std::string(HCLayoutAdditionalInformationsDictionaryKey)] = std::move(*information);
    else
        m_dictionary->erase(std::string(HCLayoutAdditionalInformationsDictionaryKey));
}

void HCModuleLayout::setDisplayName(const HCModuleLayoutDisplayName& displayName)
{
    // An equal name ends here, so the manager is not told of a rename that changes nothing.
    if (m_displayName->isEqual(displayName))
        return;
    // The new name is in place before the manager is called, so it sees the layout under the new
    // name and gets the old one as the argument.
    plat::Ref<HCModuleLayoutDisplayName> original
        = std::exchange(m_displayName, std::static_pointer_cast<HCModuleLayoutDisplayName>(displayName.clone()));
    if (plat::Ref<HCModuleLayoutManaging> manager = HCModuleLayoutManaging::current())
        manager->moduleLayoutDidChangeName(*this, *original);
}

// Looks only at the modules of the top-level array, not at their submodules. Windows without a
// usable screen index do not count against the arrangement.
bool HCModuleLayout::screenArrangementIsAcceptable()
{
    const std::size_t screens = plat::Screen::screens().size();
    ModuleReader reader(m_displayName->stringValue());
    const plat::Array& modules = layoutArray();
    for (std::size_t i = 0; i < modules.size(); ++i) {
        const std::string here = keyPath(HCLayoutArrayKey, std::to_string(i));
        const plat::Dictionary* module = reader.module(modules[i], here);
        if (!module || !reader.isWindow(*module, here))
            continue;
        std::optional<std::int64_t> screen = reader.windowScreen(*module, here);
        // Indexes start at zero: with two screens attached, 0 and 1 pass and 2 is refused.
        if (screen && static_cast<std::uint64_t>(*screen) >= screens)
            return false;
    }
    return true;
}

// Apart from the identifier, a missing key resets its member to the default, so state from an
// earlier dictionary does not linger. The display name is not read, since the layout already has
// one from its file or cache.
void HCModuleLayout::readStateFromDictionary(const plat::Dictionary& dictionary)
{
    const std::string& name = m_displayName->stringValue();
    if (const plat::Value* source = entry(dictionary, HCLayoutSourceNameKey)) {
        m_sourceName = uuidFromValue(*source);
        if (!m_sourceName)
            logIgnored(name, HCLayoutSourceNameKey, "UUID text", *source);
    } else {
        m_sourceName.reset();
    }
    // Without an entry the present identifier stays. An entry that is no UUID gets a new random
    // one, so the layout always has an identifier.
    if (const plat::Value* identifier = entry(dictionary, HCLayoutIdentifierKey)) {
        std::optional<plat::UUID> read = uuidFromValue(*identifier);
        if (!read)
            logIgnored(name, HCLayoutIdentifierKey, "UUID text", *identifier);
        m_identifier = read.value_or(plat::UUID::random());
    }

    std::uint64_t category = 0;
    if (const plat::Value* value = entry(dictionary, HCLayoutCategoryKey)) {
        // Signed and unsigned integers are separate value types and both are accepted; anything
        // else leaves the category at 0.
        if (value->type() == plat::Value::Type::Unsigned)
            category = value->unsignedValue();
        else if (value->type() == plat::Value::Type::Integer)
            category = static_cast<std::uint64_t>(value->integerValue());
        else
            logIgnored(name, HCLayoutCategoryKey, "integer", *value);
    }
    // The field is two bits wide, so larger numbers wrap: 6 is stored as 2, and -1 as 3.
    m_flags.category = static_cast<std::uint16_t>(category & 3);

    bool autoLayout = false;
    if (const plat::Value* value = entry(dictionary, HCLayoutAutolayoutKey)) {
        // Integers are accepted beside booleans, so a flag stored as a number still counts.
        if (value->isBool() || value->isInteger())
            autoLayout = value->boolValue();
        else
            logIgnored(name, HCLayoutAutolayoutKey, "boolean", *value);
    }
    m_flags.autoLayout = autoLayout;

    // Cleared first, so an absent entry gives an empty rectangle rather than the previous bounds.
    m_bounds = {};
    if (const plat::Value* value = entry(dictionary, HCLayoutBoundsKey)) {
        std::optional<plat::Rect> bounds = value->isString() ? finiteRectFromString(*value->stringIf()) : std::nullopt;
        if (!bounds)
            logIgnored(name, HCLayoutBoundsKey, "rectangle text", *value);
        m_bounds = bounds.value_or(plat::Rect {});
    }

    m_appLayoutVersion = 0;
    if (const plat::Value* value = entry(dictionary, HCLayoutAppVersionKey)) {
        std::optional<std::uint64_t> version = HCModuleLayoutUpdater::layoutVersionFromValue(*value);
        if (!version)
            logIgnored(name, HCLayoutAppVersionKey, "layout version", *value);
        m_appLayoutVersion = version.value_or(0);
    }
}

// Adds or replaces the state keys only and leaves other entries alone, which is how unknown keys
// survive a round trip. Given an empty dictionary, it produces the cache form.
void HCModuleLayout::writeStateToDictionary(plat::Dictionary& dictionary) const
{
    if (m_sourceName)
        dictionary[std::string(HCLayoutSourceNameKey)] = m_sourceName->uuidString();
    dictionary[std::string(HCLayoutDisplayNameKey)] = m_displayName->stringValue();
    dictionary[std::string(HCLayoutIdentifierKey)] = m_identifier.uuidString();
    // Stored as an integer, and the flag below as a boolean, which are types
    // readStateFromDictionary accepts.
    dictionary[std::string(HCLayoutCategoryKey)] = static_cast<std::int64_t>(m_flags.category);
    dictionary[std::string(HCLayoutAutolayoutKey)] = static_cast<bool>(m_flags.autoLayout);
    dictionary[std::string(HCLayoutBoundsKey)] = plat::stringFromRect(m_bounds);
    // The version comes from the manager and not from m_appLayoutVersion, and is 0 when there is
    // no manager.
    plat::Ref<HCModuleLayoutManaging> manager = HCModuleLayoutManaging::current();
    dictionary[std::string(HCLayoutAppVersionKey)] = plat::Value(manager ? manager->compatibleAppLayoutVersion() : 0);
}

bool HCModuleLayout::writeToFile(const std::string& path, plat::Error* error)
{
    PLAT_ASSERT_PARAMETER(!path.empty(), "writeToFile:", this, sourcePath);
    // Must come before the test below: this call may be the one that loads the file and records it
    // as unreadable.
    const plat::Dictionary& root = dictionary();
    plat::Ref<plat::FileManager> files = plat::FileManager::defaultManager();
    plat::Error failure;
    // Refuses only the very file that failed to load, because its contents were never taken in and
    // would be lost. Writing the layout to another path is still allowed.
    if (!m_unreadablePath.empty() && plat::stringByStandardizingPath(path) == m_unreadablePath) {
        failure = m_unreadableError;
        plat::log(plat::format("error writing module layout to file: %@", failure.localizedDescription()));
        plat::setError(error, failure);
        return false;
    }
    const std::string folder = plat::stringByDeletingLastPathComponent(path);
    // A failure here is logged but does not stop the write; if the folder is really unusable, the
    // later file calls decide the result.
    if (!folder.empty() && !files->createDirectoryAtPath(folder, plat::IntermediateDirectories::Create, &failure)) {
        plat::log(
            plat::format("error building directory structure for module layout: %@", failure.localizedDescription()));
    }
    // The whole file is built in memory first, so a value that cannot be serialised fails before
    // anything on disk is touched.
    std::optional<plat::Data> bytes = plat::PropertyList::write(root, plat::PropertyList::Format::XML, &failure);
    if (!bytes) {
        plat::log(
            plat::format("error serializing module layout to a property list: %@", failure.localizedDescription()));
        plat::setError(error, failure);
        return false;
    }
    // The lookup with at() cannot miss, because dictionary() has just written this key.
    const std::uint64_t writtenVersion
        = HCModuleLayoutUpdater::layoutVersionFromValue(root.at(std::string(HCLayoutAppVersionKey))).value_or(0);
    // The backup has to precede the replacement below, which would otherwise remove the only copy
    // of the older version.
    if (!backUpOlderVersion(path, writtenVersion, &failure)) {
        plat::log(plat::format("error backing up module layout: %@", failure.localizedDescription()));
        plat::setError(error, failure);
        return false;
    }
    if (!files->createFileAtPath(path, *bytes, &failure)) {
        plat::log(plat::format("error writing module layout to file: %@", failure.localizedDescription()));
        plat::setError(error, failure);
        return false;
    }
    return true;
}

// Without a current manager the change goes unreported; nothing is queued for one set later.
void HCModuleLayout::reportChange()
{
    if (plat::Ref<HCModuleLayoutManaging> manager = HCModuleLayoutManaging::current())
        manager->moduleLayoutDidChange(*this);
}

std::string HCModuleLayout::description() const
{
    return plat::format("<%@:%p identifier='%@' displayName='%@' sourceName='%@'>", className(), this,
        m_identifier.uuidString(), m_displayName->stringValue(),
        m_sourceName ? m_sourceName->uuidString() : std::string("(null)"));
}
