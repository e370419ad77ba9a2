#pragma once

#include "Framework/Commands/HCCommand.h"
#include "Framework/Commands/HCCommandSet.h"
#include "Framework/Commands/HCCommandsClasses.h"
#include "Framework/Commands/HCCommandsController.h"
#include "Framework/Commands/HCKeyMap.h"
#include "Framework/Commands/Internal/HCCommandEditorLink.h"
#include "Framework/Core/Internal/HCCoreState.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/Class.h"
#include "Platform/Foundation/Format.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/PropertyList.h"
#include "Platform/Foundation/StandardPaths.h"
#include "Platform/UI/Keyboard.h"
#include "Platform/UI/Menu.h"
#include "Platform/UI/SavePanel.h"
#include "Support/UITestFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace commandstest {

namespace Flag = plat::ModifierFlag;

/// A shortcut of a command-set file.
struct Shortcut {
    std::string command;
    std::u16string character;
    plat::ModifierFlags mask {};
};

/// The file of a command set as the editor writes it: each command's shortcuts with masks
/// normalised by their characters, a second shortcut of a command making an array.
inline plat::Dictionary commandSetFile(const std::vector<Shortcut>& shortcuts)
{
    plat::Dictionary root;
    for (const Shortcut& shortcut : shortcuts) {
        const plat::ModifierFlags mask = _updateModifiersForCharacter(shortcut.character.at(0), shortcut.mask);
        plat::Dictionary mapping {
            { "character", plat::fromUTF16(shortcut.character) },
            { "modifierMask", plat::Value(static_cast<std::uint64_t>(mask)) },
        };
        plat::Value& slot = root[shortcut.command];
        if (slot.isNull())
            slot = mapping;
        else if (plat::Array* list = slot.arrayIf())
            list->push_back(mapping);
        else
            slot = plat::Array { slot, mapping };
    }
    return root;
}

/// The shortcuts of the host's "Standard" set.
inline std::vector<Shortcut> standardShortcuts()
{
    return {
        { "Save", u"s", Flag::Command },
        { "Open", u"o", Flag::Command },
        { "Mark", u"m", Flag::Command | Flag::Shift },
        { "Nudge", u"\uF703", 0 },
        { "Jog", u"j", 0 },
        { "Release", u"r", 0 },
        { "Refused", u"x", Flag::Command },
        { "Import", u"i", Flag::Command | Flag::Option },
        { "Play", u"\uF708", 0 },
        { "ShowCaptions", u"c", Flag::Control },
    };
}

/// The host's command list: identifier to its dictionary.
inline plat::Dictionary standardCommands()
{
    auto command = [](const char* down, plat::Dictionary more = {}) {
        plat::Dictionary dictionary = std::move(more);
        if (down)
            dictionary["downSelector"] = down;
        return plat::Value(dictionary);
    };
    return {
        { "Save", command("save:", { { "groupIdentifiers", plat::Array { "File" } } }) },
        { "Open", command("openDocument:") },
        { "Mark", command("mark:", { { "downTag", 7 } }) },
        { "Nudge", command("nudge:", { { "upSelector", "endNudge:" }, { "upTag", 2 } }) },
        { "Jog", command("jog:", { { "downRepeats", false } }) },
        { "Release", command(nullptr, { { "upSelector", "released:" } }) },
        { "Refused", command("refused:") },
        { "Import", command("importCommandSet:") },
        { "Play", command("play:") },
        { "ShowCaptions", command("showCaptions:") },
    };
}

inline plat::Dictionary standardGroups()
{
    return {
        { "File", plat::Dictionary { { "color index", 0 }, { "commands", plat::Array { "Open", "Save" } } } },
        { "Transport", plat::Dictionary { { "color index", 4 }, { "commands", plat::Array { "Nudge", "Jog" } } } },
        { "Hidden", plat::Dictionary { { "visible", false }, { "commands", plat::Array { "Refused" } } } },
    };
}

/// A host bundle written into a temporary folder: its information dictionary, its command and
/// group lists, name tables and command sets (one file per localization).
class HostBundle {
public:
    explicit HostBundle(std::filesystem::path folder)
        : m_folder(std::move(folder))
    {
        m_info = {
            { "CFBundleIdentifier", "org.halcyon.test-host" },
            { "CFBundleExecutable", "TestHost" },
            { "CFBundleDevelopmentRegion", "en" },
            { "HCDefaultCommandSet", "Standard" },
        };
        m_commands = standardCommands();
        m_groups = standardGroups();
        m_sets["Standard"]["en"] = commandSetFile(standardShortcuts());
        m_names = { { "Save", "Save Project" }, { "File", "File Commands" }, { "Transport", "Transport" } };
    }

    plat::Dictionary& info() { return m_info; }
    /// None: no command list at all.
    std::optional<plat::Dictionary>& commands() { return m_commands; }
    std::optional<plat::Dictionary>& groups() { return m_groups; }
    /// Set name → localization ("" for the resources folder) → file contents.
    std::map<std::string, std::map<std::string, plat::Dictionary>>& sets() { return m_sets; }
    std::map<std::string, std::string>& names() { return m_names; }

    plat::Ref<plat::Bundle> write() const
    {
        std::filesystem::create_directories(m_folder / "en.lproj");
        writePlist(m_folder / "Info.plist", m_info);
        if (m_commands)
            writePlist(m_folder / "NSQorCommands.plist", *m_commands);
        if (m_groups)
            writePlist(m_folder / "NSQorCommandGroups.plist", *m_groups);
        std::string strings;
        for (const auto& [key, text] : m_names)
            strings += "\"" + key + "\" = \"" + text + "\";\n";
        writeText(m_folder / "en.lproj" / "NSQorCommandNames.strings", strings);
        for (const auto& [name, files] : m_sets) {
            for (const auto& [localization, contents] : files) {
                std::filesystem::path folder = localization.empty() ? m_folder : m_folder / (localization + ".lproj");
                std::filesystem::create_directories(folder);
                writePlist(folder / (name + ".commandset"), contents, plat::PropertyList::Format::Binary);
            }
        }
        return plat::Bundle::bundleWithPath(m_folder.string());
    }

    static void writePlist(const std::filesystem::path& path, const plat::Dictionary& contents,
        plat::PropertyList::Format format = plat::PropertyList::Format::XML)
    {
        ASSERT_TRUE(plat::PropertyList::writeFile(path.string(), plat::Value(contents), format)) << path;
    }
    static void writeText(const std::filesystem::path& path, const std::string& text)
    {
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }

private:
    std::filesystem::path m_folder;
    plat::Dictionary m_info;
    std::optional<plat::Dictionary> m_commands;
    std::optional<plat::Dictionary> m_groups;
    std::map<std::string, std::map<std::string, plat::Dictionary>> m_sets;
    std::map<std::string, std::string> m_names;
};

/// A responder that answers the host's actions, records each one it is sent and validates as told.
class ActionTarget : public plat::Responder {
    PLAT_OBJECT(ActionTarget, plat::Responder)
public:
    static plat::Ref<ActionTarget> create() { return plat::makeObject<ActionTarget>(); }
    /// The actions the host's commands send.
    static const std::vector<std::string>& actionNames();

    struct Call {
        std::string action;
        plat::Ref<plat::Object> sender;
        /// The sender's tag at the time, when it had one.
        std::int64_t tag {};
    };
    std::vector<Call> calls;
    /// Actions this target refuses in validation.
    std::vector<std::string> refused { "refused:" };
    std::vector<std::string> actions() const;

    bool validateUserInterfaceItem(const plat::Ref<plat::Object>& item) override;

protected:
    ActionTarget();
};

/// A host's own menu delegate: it implements the update, open and close calls and records them.
class RecordingMenuDelegate : public plat::Object, public plat::MenuDelegate {
    PLAT_OBJECT(RecordingMenuDelegate, plat::Object)
public:
    static plat::Ref<RecordingMenuDelegate> create() { return plat::makeObject<RecordingMenuDelegate>(); }
    std::vector<std::string> calls;

    void menuNeedsUpdate(plat::Menu& menu) override { calls.push_back("needsUpdate " + menu.title()); }
    void menuWillOpen(plat::Menu& menu) override { calls.push_back("willOpen " + menu.title()); }
    void menuDidClose(plat::Menu& menu) override { calls.push_back("didClose " + menu.title()); }
    bool implementsMenuDelegateCall(plat::MenuDelegateCall call) const override
    {
        return call == plat::MenuDelegateCall::NeedsUpdate || call == plat::MenuDelegateCall::WillOpen
            || call == plat::MenuDelegateCall::DidClose;
    }
    bool respondsToSelector(plat::Selector selector) const override
    {
        if (std::optional<bool> answer = respondsToMenuDelegateSelector(selector))
            return *answer;
        return Super::respondsToSelector(selector);
    }

protected:
    RecordingMenuDelegate() = default;
};

/// The host's main menu: the application menu, File (with a delegate of its own), Transport, a
/// menu without a title and the Windows menu (with a delegate the registry replaces).
struct MainMenu {
    plat::Ref<plat::Menu> main, application, file, transport, untitled, windows;
    plat::Ref<plat::MenuItem> quit, open, save, mark, play, nudge, jog, hiddenSave;
    plat::Ref<RecordingMenuDelegate> fileDelegate, windowsDelegate;
};
/// Builds it and makes it the application's main menu.
MainMenu installMainMenu(plat::Application& application);

/// A UI test with a host bundle written to a temporary folder as the main bundle, the user's
/// Application Support in another, the "us" keyboard and the headless file chooser; the command
/// system's state is forgotten before and after.
class CommandsTest : public test::UITest {
protected:
    void SetUp() override;
    void TearDown() override;

    /// Writes the host and makes it the main bundle.
    plat::Ref<plat::Bundle> installHost();
    /// The host installed, the classes registered and the shared controller made.
    plat::Ref<HCCommandsController> makeRegistry();
    plat::Ref<HCCommand> command(const std::string& identifier) const;

    /// The user folder of the sets.
    std::filesystem::path userFolder() const { return m_support.path() / "TestHost" / "Command Sets"; }
    /// Writes a user set file; answers its path.
    std::string writeUserSet(const std::string& name, const std::vector<Shortcut>& shortcuts) const;

    static plat::Ref<plat::Event> key(plat::EventType type, std::uint16_t keyCode, plat::ModifierFlags flags = 0,
        plat::KeyRepeat repeat = plat::KeyRepeat::No);
    static plat::Ref<plat::Event> keyDown(
        std::uint16_t keyCode, plat::ModifierFlags flags = 0, plat::KeyRepeat repeat = plat::KeyRepeat::No)
    {
        return key(plat::EventType::KeyDown, keyCode, flags, repeat);
    }
    static plat::Ref<plat::Event> keyUp(std::uint16_t keyCode, plat::ModifierFlags flags = 0)
    {
        return key(plat::EventType::KeyUp, keyCode, flags);
    }

    plat::HeadlessFilePanelPresenter& panels() { return *m_panels; }
    /// Notifications of a name, in order, with their objects.
    std::vector<std::pair<std::string, plat::Ref<plat::Object>>> notices;

    test::TempDir m_hostFolder;
    test::TempDir m_support;
    HostBundle host { m_hostFolder.path() };
    plat::Ref<HCCommandsController> registry;
    plat::Ref<ActionTarget> target;

private:
    plat::Ref<plat::Bundle> m_previousMainBundle;
    std::shared_ptr<plat::HeadlessFilePanelPresenter> m_panels;
    std::vector<plat::ObserverToken> m_observers;
};

} // namespace commandstest
