// The module layout dictionary of the module base: writing a subtree, reading it back with its
// reuse policies, geometry and content kept until the view loads, and sublayouts.

#include "Framework/Tessera/HCModuleLayout.h"
#include "Framework/Tessera/HCModuleLayoutManaging.h"
#include "Framework/Tessera/HCModuleRegistry.h"
#include "Framework/Tessera/HCViewModule.h"
#include "Framework/Tessera/Internal/HCLayoutValues.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/Class.h"
#include "Platform/Foundation/Format.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/UI/View.h"

#include <algorithm>
#include <array>
#include <limits>

using plat::Ref;

namespace {

// The keys the base reads and writes, and those a container module adds to its own dictionary.
// Any other key of a dictionary read is kept and written back, so a host's keys survive.
constexpr auto frameworkModuleKeys = std::to_array<std::string_view>({ HCClassNameKey, HCTagKey, HCIdentifierKey,
    HCReusePolicyKey, HCGeometryKey, HCContentKey, HCSublayoutKey, HCSubmoduleArrayKey, "containersLayout",
    "savedSublayout", "layerBackedContainer", "canRearrangeLayout", "showWindowFooter" });

// How many dictionaries deep the reading is now; the outermost `applyLayoutDictionary` is at 1.
// Bounds the recursion whatever the dictionaries or sublayouts name. Main thread only.
int& readDepth()
{
    // One counter serves every module, so the depth counts nested reads across the whole tree and
    // not those of a single module.
    static int s_depth = 0;
    return s_depth;
}

// Raises the depth for as long as it lives. The destructor lowers it on each way out, an early
// return or an exception included. Copying is deleted because a copy would lower the count without
// having raised it.
class ReadLevel {
public:
    ReadLevel() { ++readDepth(); }
    ~ReadLevel() { --readDepth(); }
    ReadLevel(const ReadLevel&) = delete;
    ReadLevel& operator=(const ReadLevel&) = delete;
};

// An identifier as messages show it: a text as it is, another value in its description form.
std::string identifierText(const plat::Value& identifier)
{
    return identifier.isString() ? *identifier.stringIf() : identifier.description();
}

// The module's class and identifier, as complaints about its dictionary name it.
std::string moduleName(const HCViewModule& module)
{
    // Gives the class alone when there is no identifier, otherwise the class followed by the
    // identifier in quotes, as in: SomeModule "browser".
    const plat::Value& identifier = module.identifier();
    if (identifier.isNull())
        return module.className();
    return plat::format("%@ \"%@\"", module.className(), identifierText(identifier));
}

// Names the kind of the value found and not the value itself, so a large dictionary in the wrong
// place does not fill the log.
void logIgnored(const HCViewModule& reader, std::string_view where, std::string_view expected, const plat::Value& found)
{
    plat::log(plat::format("WARNING: layout of %@: ignored %@: expected %@, found %@.", moduleName(reader), where,
        expected, plat::Value::typeName(found.type())));
}

std::string quoted(std::string_view key)
{
    return plat::format("\"%@\"", key);
}

// Typed readers of one module dictionary: an absent value answers none silently, a value of the
// wrong kind answers none and is logged.
class DictionaryReader {
public:
    // Keeps references to the module and the dictionary and a view of the suffix text, so all
    // three must outlive the reader. The suffix follows the quoted key in messages, for example:
    // "key" of its geometry.
    DictionaryReader(const HCViewModule& reader, const plat::Dictionary& dictionary, std::string_view of = {})
        : m_reader(reader)
        , m_dictionary(dictionary)
        , m_of(of)
    {
    }

    // The pointer leads into the dictionary itself and holds only while that entry stays in place.
    // Null means the key is absent; a key that is present with a null value still answers a
    // pointer.
    const plat::Value* find(std::string_view key) const
    {
        auto found = m_dictionary.find(key);
        return found == m_dictionary.end() ? nullptr : &found->second;
    }

    const plat::Dictionary* dictionary(std::string_view key) const
    {
        const plat::Value* value = typed(key, &plat::Value::isDictionary, "dictionary");
        return value ? value->dictionaryIf() : nullptr;
    }

    const plat::Array* array(std::string_view key) const
    {
        const plat::Value* value = typed(key, &plat::Value::isArray, "array");
        return value ? value->arrayIf() : nullptr;
    }

    const std::string* string(std::string_view key, std::string_view expected) const
    {
        const plat::Value* value = typed(key, &plat::Value::isString, expected);
        return value ? value->stringIf() : nullptr;
    }

    // An unsigned value beyond the signed range is capped instead of wrapping to a negative
    // number: 9223372036854775808 reads as 9223372036854775807. A tag capped this way then fails
    // the 32-bit check, and a capped reuse policy matches no known policy.
    std::optional<std::int64_t> integer(std::string_view key) const
    {
        const plat::Value* value = typed(key, &plat::Value::isInteger, "integer");
        if (!value)
            return std::nullopt;
        if (value->type() == plat::Value::Type::Unsigned)
            return static_cast<std::int64_t>(
                std::min<std::uint64_t>(value->unsignedValue(), std::numeric_limits<std::int64_t>::max()));
        return value->integerValue();
    }

    void ignored(std::string_view key, std::string_view expected, const plat::Value& found) const
    {
        logIgnored(m_reader, quoted(key) + std::string(m_of), expected, found);
    }

private:
    // Null stands for both an absent key and a wrong kind, but only the second has been logged. A
    // caller that must tell them apart asks find() again, as createSubmoduleFromDictionary does
    // for the class name.
    const plat::Value* typed(std::string_view key, bool (plat::Value::*is)() const, std::string_view expected) const
    {
        const plat::Value* value = find(key);
        if (value && !(value->*is)()) {
            ignored(key, expected, *value);
            return nullptr;
        }
        return value;
    }

    const HCViewModule& m_reader;
    const plat::Dictionary& m_dictionary;
    std::string_view m_of;
};

std::string describe(const plat::Dictionary& dictionary)
{
    return plat::Value(dictionary).description();
}

// The module is the sender of the notice and the layout travels in the user info, so an observer
// can filter by module and still learn which layout is meant.
void postSubLayoutNotice(std::string_view name, const Ref<HCViewModule>& module, const Ref<HCModuleLayout>& layout)
{
    plat::NotificationCenter::defaultCenter()->post(
        name, module, plat::Dictionary { { std::string(HCModuleSubLayoutKey), plat::Value(layout) } });
}

} // namespace

// Writing ------------------------------------------------------------------------------------------

plat::Dictionary HCViewModule::layoutDictionary() const
{
    // Starts from the unknown keys kept by the last read, then sets the framework's keys over
    // them, so a key known to the framework takes its value from the module's present state.
    plat::Dictionary dictionary = m_keptLayoutKeys;
    dictionary[std::string(HCClassNameKey)] = className();
    // Tag 0, a null identifier, the HCCreateModule policy and empty geometry or content get no
    // key. When read back, an absent policy means HCCreateModule again, while an absent tag or
    // identifier leaves the module's current one untouched.
    if (m_tag != 0)
        dictionary[std::string(HCTagKey)] = static_cast<std::int64_t>(m_tag);
    if (!m_identifier.isNull())
        dictionary[std::string(HCIdentifierKey)] = m_identifier;
    if (m_flags.reusePolicy != HCCreateModule)
        dictionary[std::string(HCReusePolicyKey)] = static_cast<std::int64_t>(m_flags.reusePolicy);
    if (std::optional<plat::Dictionary> geometry = geometryLayoutDictionary(); geometry && !geometry->empty())
        dictionary[std::string(HCGeometryKey)] = std::move(*geometry);
    if (std::optional<plat::Dictionary> content = contentLayoutDictionary(); content && !content->empty())
        dictionary[std::string(HCContentKey)] = std::move(*content);
    // With a sublayout only its name is written and not the children, since reading the name
    // configures them from that sublayout again. Submodules are written out in full only when
    // there is none.
    if (m_subLayout) {
        // The relative path it was found under finds it again, in a subfolder too.
        const std::string& name = m_subLayout->sublayoutName();
        dictionary[std::string(HCSublayoutKey)] = name.empty() ? m_subLayout->displayName()->stringValue() : name;
    } else {
        dictionary[std::string(HCSubmoduleArrayKey)] = submoduleLayoutArray();
    }
    return dictionary;
}

// Until the view loads there is no frame to ask for, so the geometry read earlier is handed back
// unchanged. Saving a tree whose views were not loaded therefore loses none of it.
std::optional<plat::Dictionary> HCViewModule::geometryLayoutDictionary() const
{
    if (!isNibLoaded())
        return m_pendingGeometry;
    plat::Dictionary geometry;
    if (m_view && saveViewFrameInGeometryDictionary())
        geometry[std::string(HCWindowFrameKey)] = plat::stringFromRect(m_view->frame());
    return geometry;
}

// Works like the geometry: content still waiting for the view is passed through. Once loaded, the
// base has no content of its own, and the caller drops the empty dictionary.
std::optional<plat::Dictionary> HCViewModule::contentLayoutDictionary() const
{
    if (!isNibLoaded())
        return m_pendingContent;
    return plat::Dictionary {};
}

// Recurses through layoutDictionary, so one call on a root writes the whole subtree. The array
// keeps the order of the submodules, which configureSubmodules restores when it reads the array.
plat::Array HCViewModule::submoduleLayoutArray() const
{
    plat::Array dictionaries;
    for (const Ref<HCViewModule>& submodule : m_submodules) {
        plat::Dictionary dictionary = submodule->layoutDictionary();
        if (!dictionary.empty())
            dictionaries.emplace_back(std::move(dictionary));
    }
    return dictionaries;
}

// Reading ------------------------------------------------------------------------------------------

void HCViewModule::applyLayoutDictionary(const plat::Dictionary& given)
{
    // Holds the module for the whole read, because the hooks and the changes to the tree below
    // could drop the last other reference to it.
    Ref<HCViewModule> keep = selfAs<HCViewModule>();
    // A null answer abandons the read before anything has changed. Otherwise everything below uses
    // the dictionary answered here, which need not be the one given.
    const plat::Dictionary* validated = validateLayoutDictionary(given);
    if (!validated)
        return;
    const plat::Dictionary& dictionary = *validated;
    // Counts this read while the children are configured. A child's own applyLayoutDictionary runs
    // inside it, so the outermost module reads at 1, its children at 2 and theirs at 3.
    ReadLevel level;
    // Cleared first, so that a second read does not write back unknown keys that only the earlier
    // dictionary had.
    m_keptLayoutKeys.clear();
    for (const auto& [key, value] : dictionary) {
        if (std::find(frameworkModuleKeys.begin(), frameworkModuleKeys.end(), key) == frameworkModuleKeys.end())
            m_keptLayoutKeys.emplace(key, value);
    }
    preLayout(dictionary);

    DictionaryReader read(*this, dictionary);
    if (std::optional<std::int64_t> tag = read.integer(HCTagKey)) {
        // Checked before the cast, which would otherwise change the number: 2147483648 is one past
        // the largest tag, so it is logged and the module keeps its present tag.
        if (*tag >= std::numeric_limits<std::int32_t>::min() && *tag <= std::numeric_limits<std::int32_t>::max())
            setTag(static_cast<std::int32_t>(*tag));
        else
            read.ignored(HCTagKey, "32-bit integer", *read.find(HCTagKey));
    }
    // Taken without a check of its kind, as an identifier may be something other than text.
    // Without the key, the module keeps the identifier it has.
    if (const plat::Value* identifier = read.find(HCIdentifierKey))
        setIdentifier(*identifier);
    // Called even when there is no geometry: null clears what was waiting from an earlier read, or
    // makes a loaded view take the size of its superview.
    takeGeometryLayoutFromDictionary(read.dictionary(HCGeometryKey));

    bool fromSublayout = false;
    // A sublayout that is found takes precedence, and the submodule array of the same dictionary
    // is then not read at all. The array serves as the fallback when the name finds nothing.
    if (const std::string* name = read.string(HCSublayoutKey, "sublayout name")) {
        if (Ref<HCModuleLayout> sublayout = subLayoutWithName(*name)) {
            applySubLayout(sublayout);
            fromSublayout = true;
        } else {
            plat::log(plat::format("WARNING: layout of %@: sublayout \"%@\" not found; its \"%@\" are read instead.",
                moduleName(*this), *name, HCSubmoduleArrayKey));
        }
    }
    if (!fromSublayout) {
        // Children named here replace any a sublayout brought before, so the module no longer
        // writes that sublayout's name back.
        m_subLayout = nullptr;
        configureSubmodules(read.array(HCSubmoduleArrayKey));
    }

    // Read after the children, so that content which refers to submodules finds them in place.
    const plat::Dictionary* content = read.dictionary(HCContentKey);
    // Missing content is stored as an empty dictionary and not as none, so applyPendingLayout
    // still calls takeContentLayoutFromDictionary once the view loads.
    if (!isNibLoaded())
        m_pendingContent = content ? *content : plat::Dictionary {};
    else
        takeContentLayoutFromDictionary(content);
    postLayout(dictionary);
}

// Before the view loads this only replaces what is waiting; missing geometry then leaves nothing
// to apply. After that it acts on the view at once.
void HCViewModule::takeGeometryLayoutFromDictionary(const plat::Dictionary* geometry)
{
    if (!isNibLoaded()) {
        m_pendingGeometry = geometry ? std::optional<plat::Dictionary>(*geometry) : std::nullopt;
        return;
    }
    if (!m_view)
        return;
    std::optional<plat::Rect> frame;
    if (geometry && saveViewFrameInGeometryDictionary()) {
        DictionaryReader read(*this, *geometry, " of its geometry");
        if (const std::string* text = read.string(HCWindowFrameKey, "rectangle text")) {
            // Text that gives no finite rectangle is logged and treated like a missing frame, so
            // the view falls through to the size of its superview.
            frame = hctessera::finiteRectFromString(*text);
            if (!frame)
                read.ignored(HCWindowFrameKey, "rectangle text", *read.find(HCWindowFrameKey));
        }
    }
    // Without a usable frame only the size is copied from the superview and the origin stays. A
    // view that has no superview is left as it is.
    if (frame)
        m_view->setFrame(*frame);
    else if (Ref<plat::View> superview = m_view->superview())
        m_view->setFrameSize(superview->frame().size);
}

// Needs isNibLoaded() to be true already, since takeGeometryLayoutFromDictionary would otherwise
// just store the geometry again. Each dictionary is taken out of its field before it is applied,
// so it is applied once, even if a hook leads back here.
void HCViewModule::applyPendingLayout()
{
    if (std::optional<plat::Dictionary> geometry = std::exchange(m_pendingGeometry, std::nullopt))
        takeGeometryLayoutFromDictionary(&*geometry);
    if (std::optional<plat::Dictionary> content = std::exchange(m_pendingContent, std::nullopt))
        takeContentLayoutFromDictionary(&*content);
}

// Makes the submodules match the array in members and order: entries are created or reused, placed
// in turn and read, and children the array did not name are removed at the end. Null leaves the
// present children alone, while an empty array removes them all.
void HCViewModule::configureSubmodules(const plat::Array* dictionaries)
{
    if (!dictionaries)
        return;
    // A module read at the deepest level still takes its own tag, geometry and content, but its
    // submodule array is skipped and the children it has stay.
    if (readDepth() >= HCModuleLayout::MaximumModuleDepth) {
        plat::log(plat::format("WARNING: layout of %@: submodules nested deeper than %d levels are ignored.",
            moduleName(*this), HCModuleLayout::MaximumModuleDepth));
        return;
    }
    Ref<HCViewModule> me = selfAs<HCViewModule>();
    // A copy, because the submodule list changes during the loop. It also holds the old children
    // alive until it is settled whether they are reused.
    std::vector<Ref<HCViewModule>> leftovers = m_submodules;
    // The place for the next child, counted apart from the entries, since a skipped entry takes no
    // place. With a good entry, a bad one and another good one, the children land at 0 and 1.
    std::size_t index = 0;
    for (std::size_t i = 0; i < dictionaries->size(); ++i) {
        const std::string where = plat::format("\"%@.%lu\"", HCSubmoduleArrayKey, i);
        const plat::Dictionary* dictionary = (*dictionaries)[i].dictionaryIf();
        if (!dictionary) {
            logIgnored(*this, where, "module dictionary", (*dictionaries)[i]);
            continue;
        }
        Ref<HCViewModule> module = createSubmoduleFromDictionary(*dictionary);
        if (!module)
            continue;
        // A child that the array reuses is struck off here, so the sweep at the end does not
        // remove it.
        std::erase(leftovers, module);
        insertSubmodule(module, index);
        if (module->supermodule() != me) {
            // An ancestor of this module, or a subtree too deep for the tree: it stays where it is
            // and does not read a dictionary meant for a child.
            plat::log(plat::format("WARNING: layout of %@: ignored %@: %@ cannot become its submodule.",
                moduleName(*this), where, moduleName(*module)));
            continue;
        }
        // Read only after insertion, so the child already has its supermodule while its own
        // dictionary is applied.
        module->applyLayoutDictionary(*dictionary);
        // A child that left while reading (a window module left without children does) keeps
        // the index where it was.
        if (module->supermodule() == me)
            index = static_cast<std::size_t>(
                        std::find(m_submodules.begin(), m_submodules.end(), module) - m_submodules.begin())
                + 1;
    }
    // Removal waits until every entry has been read, so an old child may first be reused further
    // down the tree. Such a child has another supermodule by now and is passed over.
    for (const Ref<HCViewModule>& leftover : leftovers) {
        if (leftover->supermodule() == me)
            leftover->removeFromSupermodule();
    }
}

// Answers a shared, reused or new module for one entry, or null when the entry must be left out.
// The module is neither inserted nor given its dictionary here; configureSubmodules does both.
Ref<HCViewModule> HCViewModule::createSubmoduleFromDictionary(const plat::Dictionary& dictionary)
{
    // Every complaint is logged and leaves the child out: the data comes from a file.
    DictionaryReader read(*this, dictionary, " of a submodule");
    const std::string* className = read.string(HCClassNameKey, "class name");
    if (!className) {
        // A class name of the wrong kind was logged by the reader already, so only a missing key
        // is reported here.
        if (!read.find(HCClassNameKey)) {
            plat::log(plat::format(
                "Cannot create submodule from dictionary. The \"%@\" key is missing from the dictionary: %@",
                HCClassNameKey, describe(dictionary)));
        }
        return nullptr;
    }
    const plat::Class* cls = plat::ClassRegistry::classNamed(*className);
    if (!cls) {
        plat::log(plat::format(
            "Cannot create submodule from dictionary. Module class \"%@\" does not exist. The dictionary is: %@",
            *className, describe(dictionary)));
        return nullptr;
    }
    // The registry knows classes of all kinds and the name comes from data, so anything that is
    // not a module class, or cannot be instantiated, is turned away before an instance is made.
    if (!cls->isSubclassOf(staticClass()) || !cls->canCreate()) {
        plat::log(plat::format(
            "Cannot create submodule from dictionary. Class \"%@\" is not a module class. The dictionary is: %@",
            *className, describe(dictionary)));
        return nullptr;
    }

    const plat::Value* found = read.find(HCIdentifierKey);
    const plat::Value identifier = found ? *found : plat::Value();
    // The identifier of the class's shared instance decides before any reuse policy is looked at:
    // the one instance is answered and no registration is done here.
    if (!identifier.isNull() && identifier == plat::Value(sharedInstanceIdentifier(*cls)))
        return sharedInstance(*cls);

    // A missing policy, or one of the wrong kind, counts as HCCreateModule.
    std::int64_t policy = read.integer(HCReusePolicyKey).value_or(HCCreateModule);
    const Ref<HCModuleRegistry> registry = HCModuleRegistry::sharedInstance();
    const Ref<HCModuleLayoutManaging> manager = HCModuleLayoutManaging::current();
    Ref<plat::Object> document;
    Ref<HCViewModule> candidate;
    if ((policy == HCReuseExistingModuleInDocument || policy == HCReuseRegisteredModule) && identifier.isNull()) {
        // Nothing can be reused without an identifier: the module is made anew and kept nowhere.
        plat::log(plat::format("Error in module configuration. Identifier must be non-nil when the reuse policy is "
                               "%@: %@",
            policy == HCReuseRegisteredModule ? "HCReuseRegisteredModule" : "HCReuseExistingModuleInDocument",
            describe(dictionary)));
        policy = HCCreateModule;
    } else if (policy == HCReuseExistingModuleInDocument) {
        // This policy has no meaning without a document to search in, so the child is left out.
        // HCReuseRegisteredModule differs: it searches whatever the context, and without a manager
        // a new module is merely not registered.
        document = manager ? manager->layoutDocument() : nullptr;
        if (!document) {
            plat::log(plat::format("Cannot create submodule \"%@\" from dictionary. Reuse policy is "
                                   "HCReuseExistingModuleInDocument but document is nil.",
                identifierText(identifier)));
            return nullptr;
        }
        candidate = registry->moduleWithIdentifier(identifier, document);
    } else if (policy == HCReuseRegisteredModule) {
        candidate = registry->moduleInAnyContextWithIdentifier(identifier);
    } else if (policy != HCCreateModule) {
        plat::log(plat::format("Cannot instantiate module \"%@\" from dictionary. Dictionary specified an unexpected "
                               "reuse policy %d.",
            *className, policy));
        // Set back here so that the two-bit mask below cannot turn an unknown policy into a known
        // one: 9 & 3 would be 1.
        policy = HCCreateModule;
    }

    if (candidate) {
        // Compares for the exact class, so a subclass of the expected one is logged too. The
        // message does not stop the reuse: the registered module is answered either way.
        if (&candidate->objectClass() != cls) {
            plat::log(plat::format("Error in module configuration. Module with identifier \"%@\" exists but has class "
                                   "%@. Expected class %@.",
                identifierText(identifier), candidate->className(), cls->name()));
        }
        return candidate;
    }
    Ref<HCViewModule> module = plat::objectCast<HCViewModule>(cls->createInstance());
    if (!module)
        return nullptr;
    // Set before registration, because the registry is searched by identifier.
    if (!identifier.isNull())
        module->setIdentifier(identifier);
    // Remembered so that layoutDictionary writes the same policy back. Policies that were set back
    // to HCCreateModule above are remembered as that.
    module->m_flags.reusePolicy = static_cast<unsigned>(policy) & 3u;
    if (policy == HCReuseExistingModuleInDocument)
        registry->registerModule(module, document);
    else if (policy == HCReuseRegisteredModule && manager)
        registry->registerModule(module, manager->moduleRegistryContext());
    return module;
}

// Sublayouts ---------------------------------------------------------------------------------------

Ref<HCModuleLayout> HCViewModule::subLayoutWithName(std::string_view name) const
{
    // The manager can replace the extension under which layouts are looked for; without a manager
    // the framework's own is used.
    const Ref<HCModuleLayoutManaging> manager = HCModuleLayoutManaging::current();
    const std::string extension = manager ? manager->customLayoutExtension() : std::string(HCLayoutExtension);
    // The order decides which layout wins when several bundles hold one of that name: the main
    // bundle first, then the bundle of the module's class, then those of its superclasses. The
    // base class itself ends the walk and adds no bundle.
    std::vector<Ref<plat::Bundle>> bundles { plat::Bundle::mainBundle(), plat::Bundle::bundleForClass(objectClass()) };
    for (const plat::Class* cls = objectClass().superclass();
         cls && cls != &staticClass() && cls->isSubclassOf(staticClass()); cls = cls->superclass())
        bundles.push_back(plat::Bundle::bundleForClass(*cls));
    // Several classes often share a bundle, so each is searched once. The plain pointers stay
    // valid because the list above holds the references.
    std::vector<const plat::Bundle*> searched;
    for (const Ref<plat::Bundle>& bundle : bundles) {
        if (!bundle || std::find(searched.begin(), searched.end(), bundle.get()) != searched.end())
            continue;
        searched.push_back(bundle.get());
        if (Ref<HCModuleLayout> layout = HCModuleLayout::sublayoutInBundle(*bundle, name, extension))
            return layout;
    }
    return nullptr;
}

// Replaces the children by those of the layout, between a notice before and a notice after. A null
// or empty layout changes nothing: the earlier sublayout and the children stay, and no notice is
// posted.
void HCViewModule::applySubLayout(const Ref<HCModuleLayout>& layout)
{
    if (!layout)
        return;
    const plat::Array dictionaries = layout->layoutArray();
    if (dictionaries.empty())
        return;
    Ref<HCViewModule> me = selfAs<HCViewModule>();
    // Set before the first notice, so an observer that asks the module already sees the new
    // sublayout.
    m_subLayout = layout;
    Ref<plat::View> container = isNibLoaded() ? _sublayoutContainerView() : nullptr;
    plat::Size noted {};
    // The container takes the size of the layout while the children are configured, and its own
    // size comes back afterwards. With a container of 800 by 600 and a layout of 400 by 300, the
    // children are placed at 400 by 300 and the container then grows to 800 by 600.
    if (container) {
        noted = container->frame().size;
        container->setFrameSize(layout->bounds().size);
    }
    postSubLayoutNotice(HCModuleSubLayoutWillChangeNotification, me, layout);
    configureSubmodules(&dictionaries);
    // A container that had no size at all keeps the size of the layout. One side different from
    // zero is enough for the noted size to be restored.
    if (container && (noted.width != 0 || noted.height != 0))
        container->setFrameSize(noted);
    postSubLayoutNotice(HCModuleSubLayoutDidChangeNotification, me, layout);
}
