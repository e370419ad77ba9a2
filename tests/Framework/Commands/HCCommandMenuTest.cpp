/*
 * Checks what the command registry does to the host's main menus: it becomes or wraps their
 * delegates, writes the active set's shortcuts into their items, makes command groups from them
 * and installs a submenu for choosing sets. The tests prepare sets, user files or extra items
 * first and then call launch(), which makes the registry and scans the menus. After that, update()
 * on a menu drives its delegate, and the items are read back. The menus built in SetUp() are
 * shared by a test's steps, so a reading depends on the update() or switch before it.
 */
#include "CommandsTestSupport.h"

#include "Framework/Commands/HCCommandGroup.h"
#include "Framework/Commands/HCLocalizedCommandSet.h"
#include "Framework/Commands/HCMenuDelegateDispatcher.h"

#include <gtest/gtest.h>

using namespace commandstest;
using plat::Ref;

namespace {

// The menus exist after SetUp(), but the registry does not until launch(), so a test can still add
// what the first scan has to see.
class HCCommandMenuTest : public CommandsTest {
protected:
    void SetUp() override
    {
        CommandsTest::SetUp();
        menus = installMainMenu(*app);
    }
    // The assert keeps the scan from being called on a registry that could not be made.
    void launch()
    {
        ASSERT_TRUE(makeRegistry());
        registry->_scanMainMenus();
    }
    // The scan puts the submenu's item at index 3 of the application menu, so this is meant for
    // use after launch(). It gives null when no item is there.
    Ref<plat::Menu> commandSetSubmenu() const
    {
        Ref<plat::MenuItem> item = menus.application->itemAtIndex(3);
        return item ? item->submenu() : nullptr;
    }
    // Flattens a menu so that one comparison covers order, separators and check marks: a separator
    // becomes "-", and an item "Standard" with state 1 becomes "Standard *".
    static std::vector<std::string> titles(const plat::Menu& menu)
    {
        std::vector<std::string> list;
        for (const Ref<plat::MenuItem>& item : menu.items())
            list.push_back(item->isSeparatorItem() ? "-" : item->title() + (item->state() == 1 ? " *" : ""));
        return list;
    }

    MainMenu menus;
};

} // namespace

TEST_F(HCCommandMenuTest, TheRegistryStandsInFrontOfTheMenusDelegates)
{
    launch();
    EXPECT_EQ(menus.application->delegate(), registry);
    EXPECT_EQ(menus.transport->delegate(), registry) << "a menu without a delegate gets the registry";
    EXPECT_EQ(menus.windows->delegate(), registry) << "the Windows menu's delegate is replaced";
    EXPECT_EQ(menus.untitled->delegate(), nullptr) << "a menu without a title is skipped";
    // The File menu came with a delegate of the host's own, so it gets the dispatcher instead,
    // which keeps that delegate to pass calls on to.
    EXPECT_EQ(menus.file->delegate(), registry->menuDispatcher());
    EXPECT_EQ(registry->menuDispatcher()->delegateForMenu(*menus.file), menus.fileDelegate);

    // The host's delegate hears every call it implements, and the items still get their keys.
    menus.save->setKeyEquivalent("");
    // Save's key was just emptied, so the "s" read below can only have been written during this
    // update.
    menus.file->update();
    EXPECT_EQ(menus.fileDelegate->calls, (std::vector<std::string> { "needsUpdate File" }));
    EXPECT_EQ(menus.save->keyEquivalent(), "s");
    EXPECT_EQ(menus.file->numberOfItems(), 3u) << "the item count it does not answer stays unanswered";
    Ref<plat::MenuDelegate> dispatcher = registry->menuDispatcher();
    // The calls go straight to the dispatcher, since no menu is really opened here. Opening and
    // closing reach the host's delegate and are recorded; the highlight, confinement and key
    // equivalent calls leave no entry, and the last two come back as nullopt, meaning no answer.
    dispatcher->menuWillOpen(*menus.file);
    dispatcher->menuDidClose(*menus.file);
    dispatcher->menuWillHighlightItem(*menus.file, menus.save.get());
    EXPECT_EQ(dispatcher->confinementRectForMenu(*menus.file, nullptr), std::nullopt);
    EXPECT_EQ(
        dispatcher->menuHasKeyEquivalent(*menus.file, *keyDown(plat::KeyCode::S), nullptr, nullptr), std::nullopt);
    EXPECT_EQ(
        menus.fileDelegate->calls, (std::vector<std::string> { "needsUpdate File", "willOpen File", "didClose File" }));

    // Only the calls a delegate implements are answered for it.
    EXPECT_TRUE(menus.fileDelegate->respondsToSelector(plat::Selector("menuNeedsUpdate:")));
    EXPECT_FALSE(menus.fileDelegate->respondsToSelector(plat::Selector("numberOfItemsInMenu:")));
    EXPECT_TRUE(registry->respondsToSelector(plat::Selector("menuNeedsUpdate:")));
    EXPECT_FALSE(registry->respondsToSelector(plat::Selector("menuWillOpen:")));
    // The dispatcher claims this selector even though it has just given no answer to it for the
    // File menu.
    EXPECT_TRUE(registry->menuDispatcher()->respondsToSelector(plat::Selector("confinementRectForMenu:onScreen:")));

    Ref<plat::Menu> editorMenu = plat::Menu::create("Sets");
    registry->setMenuDelegateForCommandEditor(editorMenu);
    EXPECT_EQ(editorMenu->delegate(), registry);
    // The File menu already has the dispatcher as its delegate, so the table must keep its one
    // entry, the host's delegate, and not gain another.
    registry->setMenuDelegateForCommandEditor(menus.file);
    EXPECT_EQ(registry->menuDispatcher()->delegateTable().size(), 1u) << "nothing when the dispatcher already is";
}

TEST_F(HCCommandMenuTest, MenuItemsShowTheActiveSetsShortcuts)
{
    launch();
    struct Row {
        const char* name;
        Ref<plat::MenuItem> item;
        const char* key;
        plat::ModifierFlags mask;
    };
    // Masks are compared whole: the 0 for play proves that no modifier bit at all is left, and
    // NumericPad for nudge that no other bit stands beside it.
    const Row rows[] = {
        { "command", menus.save, "s", Flag::Command },
        { "command and shift, by action and tag", menus.mark, "m", Flag::Command | Flag::Shift },
        { "a function key keeps its character and drops the function bit", menus.play, "\uF708", 0 },
        { "an arrow keeps the keypad bit", menus.nudge, "\uF703", Flag::NumericPad },
        { "no modifier", menus.jog, "j", 0 },
        { "an item without a command keeps its key", menus.quit, "q", Flag::Command },
    };
    // Overwriting the keys proves that the File rows are filled by the update and not left over
    // from the menu's setup. The quit item is not touched here, because its row expects "q" to
    // survive.
    for (const Ref<plat::MenuItem>& item : menus.file->items())
        item->setKeyEquivalent("?");
    menus.transport->update();
    menus.file->update();
    menus.application->update();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.item->keyEquivalent(), row.key);
        EXPECT_EQ(row.item->keyEquivalentModifierMask(), row.mask);
    }
}

TEST_F(HCCommandMenuTest, AfterASwitchACommandWithoutAShortcutShowsNone)
{
    // Sparse has a shortcut for Open and none for Save. After the switch Save must therefore lose
    // its "s" and its mask, not keep what the set before had given it.
    host.sets()["Sparse"]["en"] = commandSetFile({ { "Open", u"p", Flag::Command } });
    launch();
    registry->_changeCommandSets(registry->_commandSetWithName("Sparse"));
    menus.file->update();
    EXPECT_EQ(menus.save->keyEquivalent(), "");
    EXPECT_EQ(menus.save->keyEquivalentModifierMask(), 0u);
    EXPECT_EQ(menus.open->keyEquivalent(), "p");
}

TEST_F(HCCommandMenuTest, TheAlternateQuitItemIsLeftAlone)
{
    // The item carries a command-like action and a key of its own, so an unchanged key and mask
    // after the update show that the registry passes it over. The application is told about it
    // before launch(), so that the first scan already knows it.
    Ref<plat::MenuItem> alternate = plat::MenuItem::create("Quit Now", plat::Selector("save:"), "q");
    alternate->setKeyEquivalentModifierMask(Flag::Command | Flag::Option);
    menus.application->addItem(alternate);
    app->setAlternateQuitMenuItem(alternate);
    launch();
    menus.application->update();
    EXPECT_EQ(alternate->keyEquivalent(), "q");
    EXPECT_EQ(alternate->keyEquivalentModifierMask(), Flag::Command | Flag::Option);
}

TEST_F(HCCommandMenuTest, TheScanMakesOneGroupPerMenuAndASecondScanAddsNothing)
{
    launch();
    // Menus without commands (the untitled one, the Windows menu) make no group.
    const std::vector<std::string> groups { "TestHost Menu", "File Menu", "Transport Menu" };
    EXPECT_EQ(registry->_menuGroupIdentifiers(), groups);
    EXPECT_EQ(
        registry->commandsWithGroupIdentifier("File Menu"), (std::vector<std::string> { "Open", "Save", "Mark" }));
    EXPECT_EQ(registry->commandsWithGroupIdentifier("TestHost Menu"), (std::vector<std::string> { "Import" }))
        << "the import item of the command-set submenu is the Import command's";
    // Counted after the first scan, so the submenu's item is already included and a second one
    // would show as a difference.
    const std::size_t items = menus.application->numberOfItems();
    registry->_scanMainMenus();
    EXPECT_EQ(registry->_menuGroupIdentifiers(), groups);
    EXPECT_EQ(
        registry->commandsWithGroupIdentifier("File Menu"), (std::vector<std::string> { "Open", "Save", "Mark" }));
    EXPECT_EQ(menus.application->numberOfItems(), items) << "the submenu is installed once";
    EXPECT_EQ(NUM_STATIC_COMMAND_ITEMS, 4u);
    // Two groups exist besides those made from menus: 2 + 3 = 5, still so after two scans.
    EXPECT_EQ(registry->groupIdentifiers().size(), 2u + groups.size());
}

TEST_F(HCCommandMenuTest, TheCommandSetSubmenuListsHostAndUserSets)
{
    // Gives Standard a second localization beside its English one, while Compact below gets a
    // single one; this decides which of them has a submenu.
    host.sets()["Standard"]["fr"] = commandSetFile({ { "Save", u"e", Flag::Command } });
    host.sets()["Compact"]["en"] = commandSetFile({});
    writeUserSet("mine", {});
    writeUserSet("Alpha", {});
    // The language list is fixed so that English being the current localization does not hang on
    // the machine's own setting.
    test::ScopedEnv language("LANGUAGE", "en:fr");
    launch();
    Ref<plat::Menu> submenu = commandSetSubmenu();
    ASSERT_TRUE(submenu);
    EXPECT_EQ(submenu->title(), "Keyboard Shortcuts");
    EXPECT_EQ(menus.application->itemAtIndex(3)->title(), "Keyboard Shortcuts");
    EXPECT_EQ(submenu->delegate(), registry);
    submenu->update();
    // Host sets and user sets stand in blocks under their own headings. Alpha comes before mine
    // although it was written later, so the order is not that of writing.
    EXPECT_EQ(titles(*submenu),
        (std::vector<std::string> { "Customize…", "Import…", "Export…", "-", "Application Sets", "Compact",
            "Standard *", "-", "My Sets", "Alpha", "mine" }));
    Ref<plat::MenuItem> standard = submenu->itemWithTitle("Standard");
    ASSERT_TRUE(standard && standard->submenu()) << "two localizations give a submenu";
    EXPECT_EQ(titles(*standard->submenu()), (std::vector<std::string> { "English *", "French" }));
    EXPECT_FALSE(submenu->itemWithTitle("Compact")->hasSubmenu());

    // Choosing French switches the active set's file at once; it stays the active set.
    Ref<plat::MenuItem> french = standard->submenu()->itemAtIndex(1);
    // Drops the notices of the launch, so that the empty list below speaks for the localization
    // change alone.
    notices.clear();
    app->sendAction(french->action(), french->target(), french);
    auto localized = plat::objectCast<HCLocalizedCommandSet>(registry->_activeCommandSet());
    ASSERT_TRUE(localized);
    EXPECT_EQ(localized->currentLocalization(), "fr");
    EXPECT_TRUE(notices.empty()) << "observers are not told";
    // Command-E is the shortcut the French file gives to Save, so finding it shows that the lookup
    // already uses that file.
    EXPECT_EQ(registry->commandWithCharacter(u'e', Flag::Command), command("Save")) << "the new file is in use";

    // A user set item switches.
    submenu->update();
    Ref<plat::MenuItem> alpha = submenu->itemWithTitle("Alpha");
    app->sendAction(alpha->action(), alpha->target(), alpha);
    EXPECT_EQ(registry->_activeCommandSet()->name(), "Alpha");
    submenu->update();
    EXPECT_EQ(submenu->itemWithTitle("Alpha")->state(), 1);
}

TEST_F(HCCommandMenuTest, ExportIsOnlyForUserSets)
{
    const std::string mine = writeUserSet("Mine", {});
    launch();
    Ref<plat::Menu> submenu = commandSetSubmenu();
    // The enabled states are read after an update, before and after the switch: Export goes from
    // off to on, while Customize and Import are on even with the host set active.
    submenu->update();
    Ref<plat::MenuItem> exportItem = submenu->itemAtIndex(2);
    EXPECT_EQ(exportItem->action(), plat::Selector("exportCurrentCommandSet:"));
    EXPECT_FALSE(exportItem->isEnabled()) << "a host set is active";
    EXPECT_TRUE(submenu->itemAtIndex(0)->isEnabled());
    EXPECT_TRUE(submenu->itemAtIndex(1)->isEnabled());
    registry->_changeCommandSets(registry->_commandSetWithName("Mine"));
    submenu->update();
    EXPECT_TRUE(submenu->itemAtIndex(2)->isEnabled());
}

TEST_F(HCCommandMenuTest, CustomizeOpensTheEditorWhenItIsNotShown)
{
    int shown = 0;
    // Only showWindow is filled in. Without isLoaded and window the link reports no editor on
    // screen, so the action has to open one, and exactly once.
    HCCommandEditorLink link;
    link.showWindow = [&](const Ref<plat::Object>&) { ++shown; };
    HCCommandEditorLink::setCurrent(link);
    launch();
    Ref<plat::MenuItem> customize = commandSetSubmenu()->itemAtIndex(0);
    app->sendAction(customize->action(), customize->target(), customize);
    EXPECT_EQ(shown, 1);
}
