/*
 * Sends synthetic key events to the registry and checks which actions reach the target, how often
 * a menu title flashes, and whether the event counts as handled. SetUp installs the main menu,
 * makes the registry over it and scans it; press() then hands the event straight to the registry.
 * Key-downs and key-ups share state: a key-up action that is paired with a key-down action runs
 * only while that key-down is pending. The last test enters from outside instead, through the
 * application's hook and a window's key-up.
 */
#include "CommandsTestSupport.h"

#include "Platform/UI/View.h"
#include "Platform/UI/Window.h"

#include <gtest/gtest.h>

using namespace commandstest;
namespace KeyCode = plat::KeyCode;
using plat::Ref;

namespace {

// The registry made over the host's main menu and scanned, as the application does at the end
// of launching.
class HCKeyEquivalentDispatchTest : public CommandsTest {
protected:
    void SetUp() override
    {
        // The order matters: the menus must be installed before the scan can match commands to
        // items. A failed ASSERT_TRUE leaves SetUp before the registry is used, and the test body
        // does not run.
        CommandsTest::SetUp();
        menus = installMainMenu(*app);
        ASSERT_TRUE(makeRegistry());
        registry->_scanMainMenus();
    }
    // True means the registry consumed the event; false leaves it to the caller. Key-downs and
    // key-ups both go through here.
    bool press(const Ref<plat::Event>& event) { return registry->_handleKeyEquivalent(*event); }

    MainMenu menus;
};

} // namespace

TEST_F(HCKeyEquivalentDispatchTest, CommandSWithCapsLockRunsAndFlashesTheMenuTitleOnce)
{
    // Caps Lock is left out of the comparison, so Command with Caps Lock still finds the command
    // stored under Command-S.
    EXPECT_TRUE(press(keyDown(KeyCode::S, Flag::Command | Flag::CapsLock)));
    // Asserted rather than expected, because the next lines index the first call.
    ASSERT_EQ(target->calls.size(), 1u);
    EXPECT_EQ(target->calls[0].action, "save:");
    EXPECT_EQ(target->calls[0].sender, command("Save")) << "the command is the sender";
    EXPECT_EQ(menus.file->titleFlashCount(), 1u);
    EXPECT_EQ(menus.save->action(), plat::Selector("save:")) << "the item's action is back after the flash";
    EXPECT_EQ(command("Save")->_currentEvent(), nullptr) << "the event is held only while dispatching";
    EXPECT_EQ(registry->menuItemForCommand(command("Save")), menus.save);
}

TEST_F(HCKeyEquivalentDispatchTest, KeysAreDispatchedBeforeAnyMenuWasShown)
{
    // The registry loads the active set when it is made; no menu has been updated yet.
    EXPECT_TRUE(menus.fileDelegate->calls.empty());
    EXPECT_TRUE(press(keyDown(KeyCode::O, Flag::Command)));
    EXPECT_EQ(target->actions(), (std::vector<std::string> { "openDocument:" }));
}

TEST_F(HCKeyEquivalentDispatchTest, KeysWithoutACommandOrWithoutOneCharacterAreLeftAlone)
{
    struct Row {
        const char* name;
        Ref<plat::Event> event;
    };
    // Each row fails to match for its own reason: Save needs Command, an extra Control makes a
    // different key, Shift alone yields no character, and a mouse event is no key at all.
    const Row rows[] = {
        { "no command on the key", keyDown(KeyCode::S) },
        { "other modifiers", keyDown(KeyCode::S, Flag::Command | Flag::Control) },
        { "a modifier key gives no character", keyDown(KeyCode::Shift, Flag::Shift) },
        { "not a key event",
            plat::Event::mouseEvent(plat::EventType::LeftMouseDown, {}, Flag::Command, 0, 0, 0, 1, 1) },
    };
    // Only the Shift row produces this message. The other rows are turned down silently, and the
    // expectation has to be in place before the loop runs.
    m_log.expect("Key code 56 gives no text on the keyboard layout \"us\"; the key is not handled");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_FALSE(press(row.event));
    }
    EXPECT_TRUE(target->calls.empty());
}

// An auto-repeat of a command that does not repeat still counts as handled, so the key does not
// travel on to other responders. One press and two repeats give one jog: but three flashes, and
// the repeat count stays 0 because no repeat was performed.
TEST_F(HCKeyEquivalentDispatchTest, ANonRepeatingCommandFlashesOnAutoRepeatAndConsumesIt)
{
    EXPECT_TRUE(press(keyDown(KeyCode::J)));
    EXPECT_TRUE(press(keyDown(KeyCode::J, 0, plat::KeyRepeat::Yes)));
    EXPECT_TRUE(press(keyDown(KeyCode::J, 0, plat::KeyRepeat::Yes)));
    EXPECT_EQ(target->actions(), (std::vector<std::string> { "jog:" }));
    EXPECT_EQ(menus.transport->titleFlashCount(), 3u);
    EXPECT_EQ(command("Jog")->repeatCount(), 0u);
}

TEST_F(HCKeyEquivalentDispatchTest, ARepeatingCommandActsOncePerRepeatAndItsUpActionOnceAfterItsDown)
{
    Ref<HCCommand> nudge = command("Nudge");
    EXPECT_FALSE(press(keyUp(KeyCode::RightArrow))) << "no key-up before its key-down";
    EXPECT_TRUE(press(keyDown(KeyCode::RightArrow)));
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(press(keyDown(KeyCode::RightArrow, 0, plat::KeyRepeat::Yes)));
    // The first press is not counted as a repeat: one key-down plus three repeats make four nudge:
    // calls and a count of 3. The key-up then sets the count back to 0.
    EXPECT_EQ(nudge->repeatCount(), 3u);
    EXPECT_TRUE(press(keyUp(KeyCode::RightArrow)));
    EXPECT_EQ(nudge->repeatCount(), 0u);
    // The first key-up used up the pending key-down, so a second one finds nothing to finish and
    // is not taken.
    EXPECT_FALSE(press(keyUp(KeyCode::RightArrow))) << "at most once per key-down";
    EXPECT_EQ(target->actions(), (std::vector<std::string> { "nudge:", "nudge:", "nudge:", "nudge:", "endNudge:" }));
    EXPECT_EQ(target->calls.back().tag, 2) << "the key-up pair's tag";
    EXPECT_EQ(target->calls.front().tag, 0);
}

// With no key-down action there is nothing to pair with, so each key-up runs the command without a
// key-down having been taken first. This differs from Nudge, whose key-up is refused in that case.
TEST_F(HCKeyEquivalentDispatchTest, AnUpOnlyCommandIgnoresKeyDownsAndRunsOnEveryKeyUp)
{
    EXPECT_FALSE(press(keyDown(KeyCode::R)));
    EXPECT_TRUE(press(keyUp(KeyCode::R)));
    EXPECT_TRUE(press(keyUp(KeyCode::R)));
    EXPECT_EQ(target->actions(), (std::vector<std::string> { "released:", "released:" }));
}

TEST_F(HCKeyEquivalentDispatchTest, ARefusedValidationAnswersNoWithoutAFlash)
{
    EXPECT_FALSE(press(keyDown(KeyCode::X, Flag::Command)));
    EXPECT_TRUE(target->calls.empty());
    // From here the target refuses save:, so Command-S, which otherwise runs Save, is reported as
    // unhandled. Validation comes before the flash, which is why the File title's count stays 0.
    target->refused = { "save:" };
    EXPECT_FALSE(press(keyDown(KeyCode::S, Flag::Command)));
    EXPECT_TRUE(target->calls.empty());
    EXPECT_EQ(menus.file->titleFlashCount(), 0u);
}

TEST_F(HCKeyEquivalentDispatchTest, ACommandLeftToTheMenusIsNotTaken)
{
    // The flag is set for one command. Its key is still bound, but the registry answers false so
    // that the menus can handle the event themselves.
    registry->setWantAppKit_handleKeyEquivalent(true, command("Save"));
    EXPECT_FALSE(press(keyDown(KeyCode::S, Flag::Command)));
    EXPECT_TRUE(target->calls.empty());
}

TEST_F(HCKeyEquivalentDispatchTest, FunctionKeysAndActionsOnlyTheRegistryAnswers)
{
    EXPECT_TRUE(press(keyDown(KeyCode::F5)));
    EXPECT_EQ(target->actions(), (std::vector<std::string> { "play:" }));
    // Command-Option-I imports: nobody in the chain answers it, the registry does and asks for files.
    EXPECT_TRUE(press(keyDown(KeyCode::I, Flag::Command | Flag::Option)));
    // The size is asserted before the first panel is indexed. The panel is the visible proof that
    // the registry ran the import itself.
    ASSERT_EQ(panels().presentedPanels().size(), 1u);
    EXPECT_EQ(panels().presentedPanels()[0].kind, plat::FilePanelRequest::Kind::Open);
    EXPECT_EQ(registry->targetForCommand(command("Import")), registry);
}

TEST_F(HCKeyEquivalentDispatchTest, ACommandPerformedDirectlyLeavesNoKeyUpPending)
{
    Ref<HCCommand> nudge = command("Nudge");
    EXPECT_TRUE(press(keyDown(KeyCode::RightArrow)));
    // Performing the command directly replaces the pending key-down, so the later release of the
    // arrow key must not send endNudge:.
    EXPECT_TRUE(registry->performCommand(nudge));
    EXPECT_FALSE(press(keyUp(KeyCode::RightArrow))) << "the direct perform ran last";
    Ref<ActionTarget> other = ActionTarget::create();
    // An explicit target gets the action in place of the one the registry would look up.
    EXPECT_TRUE(registry->performCommand(command("Open"), other));
    EXPECT_EQ(other->actions(), (std::vector<std::string> { "openDocument:" }));
    EXPECT_FALSE(registry->performCommand(command("Open"), registry)) << "a target must answer the action";
    EXPECT_FALSE(registry->performCommand(command("Release"))) << "no key-down action to perform";
}

TEST_F(HCKeyEquivalentDispatchTest, WithoutAnActiveSetNothingIsFound)
{
    // SetUp has already made a registry with an active set, so the state is reset and the menu and
    // registry are built again, this time with no Standard set in the host's description or its
    // folder.
    hccore::resetStateForTesting();
    host.sets().clear();
    std::filesystem::remove(m_hostFolder.path() / "en.lproj" / "Standard.commandset");
    menus = installMainMenu(*app);
    ASSERT_TRUE(makeRegistry());
    EXPECT_EQ(registry->_activeCommandSet(), nullptr);
    // With no active set, both dispatch and lookup by character must answer "not found" instead of
    // reaching through a null set.
    EXPECT_FALSE(press(keyDown(KeyCode::S, Flag::Command)));
    EXPECT_EQ(registry->commandWithCharacter(u's', Flag::Command), nullptr);
}

TEST_F(HCKeyEquivalentDispatchTest, TheApplicationSeamAndWindowKeyUpsReachTheRegistry)
{
    EXPECT_TRUE(HCServices::handleKeyEquivalentWithCommands(*keyDown(KeyCode::O, Flag::Command)));
    EXPECT_EQ(target->actions(), (std::vector<std::string> { "openDocument:" }));

    // A window's key-up: taken by the registry, or passed on through the window's chain.
    Ref<plat::Window> window = makeWindow();
    Ref<ActionTarget> chainEnd = ActionTarget::create();
    // The extra responder gives events the registry does not take somewhere to go after the
    // window.
    window->setNextResponder(chainEnd);
    EXPECT_TRUE(press(keyDown(KeyCode::RightArrow)));
    ::keyUp(*window, keyUp(KeyCode::RightArrow));
    EXPECT_EQ(target->calls.back().action, "endNudge:");
    ::keyUp(*window, keyUp(KeyCode::K));
    // The qualified ::keyUp delivers to a window, while the inner keyUp builds the event. The last
    // recorded call is still the earlier endNudge:, so K ran no command on the target.
    EXPECT_EQ(target->calls.back().action, "endNudge:") << "a key without a command goes to the chain";
}
