#pragma once

#include "Platform/Foundation/Event.h"
#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Value.h"
#include "Platform/UI/Menu.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plat {
class Bundle;
class Color;
class Image;
} // namespace plat
class HCCommandGroup;
class HCPSDImageRef;

// Keys of a command dictionary in the host's "NSQorCommands" list.
inline constexpr std::string_view HCCommandDownSelectorKey = "downSelector";
inline constexpr std::string_view HCCommandDownTagKey = "downTag";
inline constexpr std::string_view HCCommandDownRepeatsKey = "downRepeats";
inline constexpr std::string_view HCCommandUpSelectorKey = "upSelector";
inline constexpr std::string_view HCCommandUpTagKey = "upTag";
inline constexpr std::string_view HCCommandIconIndexKey = "iconIndex";
inline constexpr std::string_view HCCommandGroupIdentifiersKey = "groupIdentifiers";

/// One thing the host can do from the keyboard: the action sent when its key goes down (and
/// optionally another when it is released), with their tags, found by a unique identifier that
/// command sets and the host's string tables use. While the registry dispatches a key event to
/// it, the command holds the event, so `action` and `tag` answer the pair for that event; a target
/// validates a command as it validates a menu item. Owned by the command registry.
class HCCommand : public plat::Object, public plat::ValidatedUserInterfaceItem {
    PLAT_OBJECT(HCCommand, plat::Object)
public:
    /// A command still to be initialised: the registry makes commands of its command class this
    /// way and then calls `initWithCommandIdentifier`.
    static plat::Ref<HCCommand> create() { return plat::makeObject<HCCommand>(); }
    /// A command read from one entry of the host's list, with the host's main bundle.
    static plat::Ref<HCCommand> create(std::string identifier, const plat::Dictionary& dictionary = {});

    /// `_initWithCommandIdentifier` with the host's main bundle.
    void initWithCommandIdentifier(std::string identifier, const plat::Dictionary& dictionary);
    /// Reads the dictionary's keys (a key whose value is of the wrong kind counts as absent);
    /// clears the current event, the repeat count and the platform flag.
    virtual void _initWithCommandIdentifier(
        std::string identifier, const plat::Dictionary& dictionary, const plat::Ref<plat::Bundle>& bundle);
    /// The first key of a host command dictionary whose value is not of the kind the key needs;
    /// none when the dictionary is sound.
    static std::optional<std::string> _illTypedKeyOfDictionary(const plat::Dictionary& dictionary);

    const std::string& identifier() const { return m_identifier; }
    const std::vector<std::string>& groupIdentifiers() const { return m_groupIdentifiers; }
    plat::Selector downSelector() const { return m_downSelector; }
    std::int64_t downTag() const { return m_downTag; }
    /// Whether auto-repeated key-downs run the command again.
    bool downRepeats() const { return m_downRepeats; }
    plat::Selector upSelector() const { return m_upSelector; }
    std::int64_t upTag() const { return m_upTag; }
    /// 0: no icon; n: slice n - 1 of the host's icon sheet.
    std::uint64_t iconIndex() const { return m_iconIndex; }
    /// Auto-repeats counted since the last key-up.
    std::uint64_t repeatCount() const { return m_repeatCount; }
    const plat::Ref<plat::Object>& representedObject() const { return m_representedObject; }
    /// Holds the object and has the registry find this command by it (objects match by equality);
    /// the registry forgets the previous object. The same object again changes nothing.
    void setRepresentedObject(plat::Ref<plat::Object> object);

    /// The key-up action while a key-up event is being dispatched, else the key-down action.
    plat::Selector action() const override;
    /// The tag of the pair `action` answers.
    std::int64_t tag() const override;

    /// The override, else the identifier's text in the bundle's "NSQorCommandNames" table (the
    /// identifier when the table has none); looked up on every call.
    std::string name() const;
    /// The same from "NSQorCommandDescriptions".
    std::string detailedDescription() const;
    void _setName(std::string name) { m_name = std::move(name); }
    void _setDetailedDescription(std::string description) { m_description = std::move(description); }
    plat::Ref<plat::Color> detailedDescriptionTextColor() const;

    /// None for icon index 0; else the icon sheet's slice of layer 0 (documents yield no slices,
    /// so none either way for now).
    plat::Ref<plat::Image> icon() const;
    /// The host's icon sheet, the main bundle's "NSQorCommandIcons.psd" when it is a valid
    /// document; looked up once for the process.
    static plat::Ref<HCPSDImageRef> appIcons();

    /// The display texts of the command's shortcuts in the active set. Observers of
    /// "keyEquivalents" hear when a set adds or removes one of them.
    std::vector<std::string> keyEquivalents() const;
    /// The registry's app groups and then menu groups that hold the command (invisible groups are
    /// not searched), and their names.
    std::vector<plat::Ref<HCCommandGroup>> _groups() const;
    std::vector<std::string> _groupNames() const;
    /// The token image dragged in the editor: the drag image of a token cell with the name, in the
    /// colour of the first of `_groups`; made on first request and kept.
    plat::Ref<plat::Image> _dragImage();

    /// The event being dispatched (not owned); none outside dispatch.
    plat::Ref<const plat::Event> _currentEvent() const { return m_currentEvent.lock(); }
    void _setCurrentEvent(const plat::Ref<const plat::Event>& event) { m_currentEvent = event; }
    void _incrementRepeatCount() { ++m_repeatCount; }
    void _resetRepeatCount() { m_repeatCount = 0; }
    /// Whether the key-up action may run: its key-down action ran last.
    bool _canPerformKeyUp() const { return m_upEnabled; }
    void _setCanPerformKeyUp(bool enabled) { m_upEnabled = enabled; }
    /// When set, the command's key events are left to the menus.
    bool wantAppKit_handleKeyEquivalent() const { return m_wantAppKitHandleKeyEquivalent; }
    void setWantAppKit_handleKeyEquivalent(bool want) { m_wantAppKitHandleKeyEquivalent = want; }

    /// A new `HCCommand` (never a subclass) with the identifier, both actions and tags, the
    /// repeat flag, icon index and the name and description overrides; no groups, no represented
    /// object, no event, repeat count 0.
    plat::Ref<plat::Object> clone() const override;
    std::string description() const override;

protected:
    HCCommand() = default;

    /// The sheet `icon` cuts from; subclasses may supply another one.
    virtual plat::Ref<HCPSDImageRef> iconSheet() const { return appIcons(); }

private:
    bool isDispatchingKeyUp() const;

    std::string m_identifier;
    plat::Weak<plat::Bundle> m_bundle;
    plat::Selector m_downSelector;
    std::int64_t m_downTag {};
    bool m_downRepeats { true };
    plat::Selector m_upSelector;
    std::int64_t m_upTag {};
    std::uint64_t m_iconIndex {};
    std::vector<std::string> m_groupIdentifiers;
    plat::Weak<const plat::Event> m_currentEvent;
    std::uint64_t m_repeatCount {};
    bool m_upEnabled {};
    bool m_wantAppKitHandleKeyEquivalent {};
    std::optional<std::string> m_name;
    std::optional<std::string> m_description;
    plat::Ref<plat::Object> m_representedObject;
    plat::Ref<plat::Image> m_dragImage;
};
