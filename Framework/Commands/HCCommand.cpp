/*
 * Builds a command from one dictionary entry and answers what it sends, how it is shown and which
 * groups hold it. Each value read from the dictionary first passes a check of its kind, so the
 * initialiser works with either a usable value or a default. Which action and tag are answered
 * depends on the event the command holds at that moment. Names, shortcuts and groups are fetched
 * on request from the bundle or the registry, while the drag image is kept by the command and the
 * icon sheet is shared by the whole process.
 */
#include "Framework/Commands/HCCommand.h"

#include "Framework/Commands/HCCommandGroup.h"
#include "Framework/Commands/HCCommandSet.h"
#include "Framework/Commands/HCCommandsController.h"
#include "Framework/Commands/Internal/HCCommandValues.h"
#include "Framework/Controls/HCTokenAttachmentCell.h"
#include "Framework/ImageUtils/HCPSDImageRef.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/Format.h"
#include "Platform/Graphics/Color.h"
#include "Platform/Graphics/Image.h"

#include <algorithm>
#include <limits>

PLAT_DEFINE_CLASS(HCCommand)

namespace {

using hccommands::booleanLike;
using hccommands::checkedNumber;
using hccommands::signedNumber;

constexpr std::string_view CommandNamesTable = "NSQorCommandNames";
constexpr std::string_view CommandDescriptionsTable = "NSQorCommandDescriptions";

// Integer is a signed number and Unsigned may use the full 64 bits; Strings is an array whose
// elements are all strings.
enum class Kind { Selector, Integer, Boolean, Unsigned, Strings };

struct CommandProperty {
    std::string_view key;
    Kind kind;
};

// Drives the check in _illTypedKeyOfDictionary. The initialiser names the kinds again for itself,
// so a new key or a changed kind has to be entered in both places.
constexpr CommandProperty commandProperties[] = {
    { HCCommandDownSelectorKey, Kind::Selector },
    { HCCommandDownTagKey, Kind::Integer },
    { HCCommandDownRepeatsKey, Kind::Boolean },
    { HCCommandUpSelectorKey, Kind::Selector },
    { HCCommandUpTagKey, Kind::Integer },
    { HCCommandIconIndexKey, Kind::Unsigned },
    { HCCommandGroupIdentifiersKey, Kind::Strings },
};

// Numbers and booleans are tested with the same converters that later read them, so a value that
// passes here can be converted and dereferenced without another check. An empty array passes as
// Strings, because all_of holds for an empty range.
bool isOfKind(const plat::Value& value, Kind kind)
{
    switch (kind) {
    case Kind::Selector:
        return value.isString();
    case Kind::Integer:
        return signedNumber(value).has_value();
    case Kind::Boolean:
        return booleanLike(value).has_value();
    case Kind::Unsigned:
        return checkedNumber(value, std::numeric_limits<std::uint64_t>::max()).has_value();
    case Kind::Strings: {
        const plat::Array* array = value.arrayIf();
        return array && std::all_of(array->begin(), array->end(), [](const plat::Value& v) { return v.isString(); });
    }
    }
    return false;
}

// The value of a key when it is of the key's kind; absent and ill-typed values alike are none.
const plat::Value* sound(const plat::Dictionary& dictionary, std::string_view key, Kind kind)
{
    auto found = dictionary.find(key);
    return found != dictionary.end() && isOfKind(found->second, kind) ? &found->second : nullptr;
}

plat::Selector selectorFor(const plat::Dictionary& dictionary, std::string_view key)
{
    const plat::Value* value = sound(dictionary, key, Kind::Selector);
    return value ? plat::Selector(*value->stringIf()) : plat::Selector();
}

// A missing tag, an ill-typed tag and a stored 0 all come back as 0.
std::int64_t tagFor(const plat::Dictionary& dictionary, std::string_view key)
{
    const plat::Value* value = sound(dictionary, key, Kind::Integer);
    return value ? *signedNumber(*value) : 0;
}

// The bundle is held weakly; once it is gone the key itself serves as the text.
std::string tableText(const plat::Weak<plat::Bundle>& weakBundle, const std::string& key, std::string_view table)
{
    plat::Ref<plat::Bundle> bundle = weakBundle.lock();
    return bundle ? bundle->localizedStringForKey(key, "", table) : key;
}

plat::Ref<HCPSDImageRef>& keptIconSheet()
{
    static plat::Ref<HCPSDImageRef> s_sheet;
    return s_sheet;
}

// Tells "not looked up yet" from "looked up and not found", which an empty sheet reference alone
// cannot do.
bool& iconSheetLookedUp()
{
    static bool s_lookedUp = false;
    return s_lookedUp;
}

} // namespace

namespace hccommands {

// Both values have to be reset together: with the flag left set, appIcons would keep answering
// none without looking again.
void forgetIconSheet()
{
    keptIconSheet() = nullptr;
    iconSheetLookedUp() = false;
}

} // namespace hccommands

plat::Ref<HCCommand> HCCommand::create(std::string identifier, const plat::Dictionary& dictionary)
{
    plat::Ref<HCCommand> command = create();
    command->initWithCommandIdentifier(std::move(identifier), dictionary);
    return command;
}

void HCCommand::initWithCommandIdentifier(std::string identifier, const plat::Dictionary& dictionary)
{
    _initWithCommandIdentifier(std::move(identifier), dictionary, plat::Bundle::mainBundle());
}

// Sets each dictionary-backed field even when its key is absent, so initialising twice leaves
// nothing of the first dictionary. The name and description overrides, the represented object and
// the kept drag image are left as they are.
void HCCommand::_initWithCommandIdentifier(
    std::string identifier, const plat::Dictionary& dictionary, const plat::Ref<plat::Bundle>& bundle)
{
    m_identifier = std::move(identifier);
    m_bundle = bundle;
    m_downSelector = selectorFor(dictionary, HCCommandDownSelectorKey);
    m_upSelector = selectorFor(dictionary, HCCommandUpSelectorKey);
    m_downTag = tagFor(dictionary, HCCommandDownTagKey);
    m_upTag = tagFor(dictionary, HCCommandUpTagKey);
    const plat::Value* repeats = sound(dictionary, HCCommandDownRepeatsKey, Kind::Boolean);
    // A command repeats unless its dictionary says otherwise.
    m_downRepeats = repeats ? *booleanLike(*repeats) : true;
    const plat::Value* icon = sound(dictionary, HCCommandIconIndexKey, Kind::Unsigned);
    m_iconIndex = icon ? *checkedNumber(*icon, std::numeric_limits<std::uint64_t>::max()) : 0;
    m_groupIdentifiers.clear();
    if (const plat::Value* groups = sound(dictionary, HCCommandGroupIdentifiersKey, Kind::Strings)) {
        for (const plat::Value& group : *groups->arrayIf())
            m_groupIdentifiers.push_back(*group.stringIf());
    }
    m_currentEvent.reset();
    m_repeatCount = 0;
    m_wantAppKitHandleKeyEquivalent = false;
}

std::optional<std::string> HCCommand::_illTypedKeyOfDictionary(const plat::Dictionary& dictionary)
{
    // Goes by the order of the table, not of the dictionary: if both downTag and iconIndex are
    // ill-typed, downTag is reported. Keys outside the table are ignored.
    for (const CommandProperty& entry : commandProperties) {
        auto found = dictionary.find(entry.key);
        if (found != dictionary.end() && !isOfKind(found->second, entry.kind))
            return std::string(entry.key);
    }
    return std::nullopt;
}

void HCCommand::setRepresentedObject(plat::Ref<plat::Object> object)
{
    if (object == m_representedObject)
        return;
    // The old object's entry is dropped before the new one is made. The registry matches objects
    // by equality, so in the other order an equal new object would lose the entry just made for
    // it. Without a registry the object is simply held.
    plat::Ref<HCCommandsController> registry = gCommandsController;
    if (registry && m_representedObject)
        registry->_cacheCommand(nullptr, m_representedObject);
    m_representedObject = std::move(object);
    if (registry && m_representedObject)
        registry->_cacheCommand(selfAs<HCCommand>(), m_representedObject);
}

bool HCCommand::isDispatchingKeyUp() const
{
    // The event is held weakly, so a command whose event is gone, or that has none, answers its
    // key-down pair.
    plat::Ref<const plat::Event> event = m_currentEvent.lock();
    return event && event->type() == plat::EventType::KeyUp;
}

plat::Selector HCCommand::action() const
{
    return isDispatchingKeyUp() ? m_upSelector : m_downSelector;
}

std::int64_t HCCommand::tag() const
{
    return isDispatchingKeyUp() ? m_upTag : m_downTag;
}

std::string HCCommand::name() const
{
    return m_name ? *m_name : tableText(m_bundle, m_identifier, CommandNamesTable);
}

std::string HCCommand::detailedDescription() const
{
    return m_description ? *m_description : tableText(m_bundle, m_identifier, CommandDescriptionsTable);
}

plat::Ref<plat::Color> HCCommand::detailedDescriptionTextColor() const
{
    return plat::Color::systemColorNamed("textColor");
}

plat::Ref<HCPSDImageRef> HCCommand::appIcons()
{
    if (!iconSheetLookedUp()) {
        // Set before the search, so that a missing or invalid sheet is remembered too and later
        // calls do not go back to the disk.
        iconSheetLookedUp() = true;
        plat::Ref<plat::Bundle> bundle = plat::Bundle::mainBundle();
        std::string path = bundle ? bundle->pathForResource("NSQorCommandIcons", "psd") : std::string();
        if (!path.empty() && HCPSDImageRef::isValidPSDResourceAtPath(path))
            keptIconSheet() = HCPSDImageRef::createWithPath(path);
    }
    return keptIconSheet();
}

plat::Ref<plat::Image> HCCommand::icon() const
{
    // Index 3 asks for slice 2. Index 0 must stop here because subtracting 1 would wrap around.
    // The upper bound guards the cast: 4294967297 less 1 would be cut down to slice 0 and show a
    // wrong icon.
    if (m_iconIndex == 0 || m_iconIndex > std::numeric_limits<std::uint32_t>::max())
        return nullptr;
    plat::Ref<HCPSDImageRef> sheet = iconSheet();
    return sheet ? sheet->createImageFromSlice(static_cast<std::uint32_t>(m_iconIndex - 1), 0) : nullptr;
}

std::vector<std::string> HCCommand::keyEquivalents() const
{
    // With no registry or no active set there are no shortcuts to show, and the list is empty.
    plat::Ref<HCCommandsController> registry = gCommandsController;
    plat::Ref<HCCommandSet> active = registry ? registry->_activeCommandSet() : nullptr;
    return active ? active->keyEquivalentsForCommandIdentifier(m_identifier, false) : std::vector<std::string>();
}

std::vector<plat::Ref<HCCommandGroup>> HCCommand::_groups() const
{
    std::vector<plat::Ref<HCCommandGroup>> groups;
    plat::Ref<HCCommandsController> registry = gCommandsController;
    if (!registry)
        return groups;
    // App groups come first, so _dragImage prefers the colour of an app group to that of a menu
    // group. Membership goes by object identity: a clone with the same identifier is not found in
    // the groups of its original.
    for (const auto* list : { &registry->_appGroups(), &registry->_menuGroups() }) {
        for (const plat::Ref<HCCommandGroup>& group : *list) {
            const auto& commands = group->commands();
            if (std::any_of(commands.begin(), commands.end(), [&](const auto& c) { return c.get() == this; }))
                groups.push_back(group);
        }
    }
    return groups;
}

std::vector<std::string> HCCommand::_groupNames() const
{
    std::vector<std::string> names;
    for (const plat::Ref<HCCommandGroup>& group : _groups())
        names.push_back(group->name());
    return names;
}

plat::Ref<plat::Image> HCCommand::_dragImage()
{
    // Name and colour are read just once, when the image is made; a later change of either does
    // not alter the kept image.
    if (m_dragImage)
        return m_dragImage;
    std::vector<plat::Ref<HCCommandGroup>> groups = _groups();
    plat::Ref<HCTokenAttachmentCell> token = HCTokenAttachmentCell::createTextCell(name());
    token->setTokenColor(groups.empty() ? nullptr : groups.front()->color());
    m_dragImage = token->dragImage();
    return m_dragImage;
}

// Goes through a dictionary so that the copy is set up by the normal initialiser. Each value
// written here must suit the kind the initialiser expects, or the copy silently gets the default.
// The copy uses the main bundle, whichever bundle this command was given.
plat::Ref<plat::Object> HCCommand::clone() const
{
    plat::Dictionary dictionary;
    if (m_downSelector)
        dictionary[std::string(HCCommandDownSelectorKey)] = m_downSelector.name();
    if (m_upSelector)
        dictionary[std::string(HCCommandUpSelectorKey)] = m_upSelector.name();
    dictionary[std::string(HCCommandDownTagKey)] = m_downTag;
    dictionary[std::string(HCCommandUpTagKey)] = m_upTag;
    dictionary[std::string(HCCommandDownRepeatsKey)] = m_downRepeats;
    dictionary[std::string(HCCommandIconIndexKey)] = m_iconIndex;
    plat::Ref<HCCommand> copy = HCCommand::create(m_identifier, dictionary);
    // Copied as optionals, so a command without an override gives a copy that still looks its
    // texts up.
    copy->m_name = m_name;
    copy->m_description = m_description;
    return copy;
}

std::string HCCommand::description() const
{
    return plat::format("%@ %@", Super::description(), m_identifier);
}
