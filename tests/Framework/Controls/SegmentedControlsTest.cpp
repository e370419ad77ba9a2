// The framework's segmented controls and pane caps: segment options kept in step with the
// segments, pop-up segment menus and their selection bookkeeping, menu delays, the tint index,
// the bordered switch and revealed appearance, archives of every version, and the pane-cap classes.
#include "ControlsTestSupport.h"
#include "Framework/Controls/HCColorControlsSegmentedCell.h"
#include "Framework/Controls/HCPaneCapSegmentedCell.h"
#include "Framework/Controls/HCPaneCapView.h"
#include "Framework/Controls/HCPathControl.h"
#include "Framework/Controls/HCSegmentedCell.h"
#include "Framework/Controls/HCSegmentedControl.h"
#include "Framework/Core/Halcyon.h"
#include "Platform/Foundation/Archive.h"
#include "Platform/Foundation/Exception.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/Timer.h"
#include "Platform/UI/Menu.h"
#include "Platform/UI/Window.h"

#include <gtest/gtest.h>

using namespace plat;

namespace {

// Notes each action with the sender and, for menu items, the menu's item states at that moment.
class Chooser : public Object {
    PLAT_OBJECT(Chooser, Object)
public:
    // Builds the recording target. The action is registered on the class itself, inside
    // initializeOnce, because each test's set-up calls create again and the registration belongs
    // to the class rather than to one object.
    static Ref<Chooser> create()
    {
        staticClass().initializeOnce([] {
            staticClass().addAction(Selector("choose:"), [](Object& self, const Ref<Object>& sender) -> Ref<Object> {
                auto& chooser = static_cast<Chooser&>(self);
                std::string note = sender ? sender->className() : "nil";
                // A menu item gives its title, a colon and the state of each item in its menu, so
                // choosing the third of three items notes "Timecode: 0 0 1". Other senders leave
                // just their class name, and a null sender leaves "nil". The states are read while
                // the action runs, which lets a test see whether the check mark moved before the
                // action was sent.
                if (Ref<MenuItem> item = objectCast<MenuItem>(sender)) {
                    note = item->title() + ":";
                    // The item's menu is dereferenced without a check, so an item that sends
                    // "choose:" here must belong to a menu.
                    for (const Ref<MenuItem>& i : item->menu()->items())
                        note += " " + std::to_string(i->state());
                }
                chooser.notes.push_back(note);
                return nullptr;
            });
        });
        return makeObject<Chooser>();
    }
    // Notes pile up in the order the actions arrive. A test that checks a second action clears the
    // list first.
    std::vector<std::string> notes;

protected:
    Chooser() = default;
};
PLAT_DEFINE_CLASS(Chooser)

Ref<Menu> menuOf(std::initializer_list<const char*> titles, std::int64_t on = -1)
{
    Ref<Menu> menu = Menu::create("Options");
    std::int64_t i = 0;
    for (const char* title : titles) {
        Ref<MenuItem> item = MenuItem::create(title);
        // The counter is compared before it is raised, so "on" is a zero-based index: 2 turns on
        // the third title. The default of -1 never matches, since counting starts at 0, and leaves
        // the menu with no item turned on.
        if (i++ == on)
            item->setState(ControlStateValue::On);
        menu->addItem(item);
    }
    return menu;
}

// Reads the states in menu order, so a whole check-mark pattern can be compared at once: { 0, 0, 1
// } means that just the third item is on.
std::vector<std::int64_t> states(const Menu& menu)
{
    std::vector<std::int64_t> out;
    for (const Ref<MenuItem>& item : menu.items())
        out.push_back(item->state());
    return out;
}

// Archives an object and reads it back, with the keyed pair of classes or the sequential pair. The
// same flag picks both halves, because the two forms are not interchangeable. A failed archive
// returns null with the reason left in the error, so callers check the result and print the error.
Ref<Object> roundTrip(const Ref<Object>& object, bool keyed, Error* error)
{
    const std::optional<Data> data
        = keyed ? KeyedArchiver::archivedData(Value(object), error) : Archiver::archivedData(Value(object), error);
    if (!data)
        return nullptr;
    return (keyed ? KeyedUnarchiver::unarchivedObject(*data, error) : Unarchiver::unarchivedObject(*data, error))
        .object();
}

// Gives each test a fresh key window and chooser on top of the shared controls set-up. The window
// matters because display flags, menu tracking and mouse presses are tested through a control that
// sits in it.
class SegmentedControlsTest : public controlstest::ControlsTest {
protected:
    void SetUp() override
    {
        ControlsTest::SetUp();
        window = makeWindow(makeRect(100, 100, 400, 200));
        window->makeKeyAndOrderFront(nullptr);
        chooser = Chooser::create();
    }
    void TearDown() override
    {
        // The older-system switch is static, so it outlives any one cell. Resetting it here keeps
        // a test that turned it on, even one that stopped early, from changing the drawing results
        // of the tests after it.
        HCSegmentedCell::_setOlderSystemForTesting(false);
        // The window is taken off screen and released before the base class tears down, the
        // reverse of the order in SetUp.
        window->orderOut(nullptr);
        window = nullptr;
        ControlsTest::TearDown();
    }
    // A control of three 80-point segments in the window, sending "choose:" to the chooser.
    Ref<HCSegmentedControl> control()
    {
        // The frame is 240 points wide, exactly three segments of 80, so the segments fill it.
        // Tests that press on a segment take its rectangle from these bounds.
        Ref<HCSegmentedControl> made = HCSegmentedControl::create(makeRect(10, 10, 240, 24));
        made->setSegmentCount(3);
        for (std::int64_t i = 0; i < 3; ++i)
            made->setWidth(80, i);
        made->setTarget(chooser);
        made->setAction(Selector("choose:"));
        window->contentView()->addSubview(made);
        return made;
    }
    Ref<HCSegmentedCell> cellOf(const HCSegmentedControl& c) const { return c.hcCell(); }

    Ref<Window> window;
    Ref<Chooser> chooser;
};

} // namespace

TEST_F(SegmentedControlsTest, TheOptionListKeepsInStepWithTheSegments)
{
    Ref<HCSegmentedCell> cell = HCSegmentedCell::create();
    EXPECT_TRUE(cell->segmentOptions().empty());
    EXPECT_TRUE(cell->isBordered());
    cell->setSegmentCount(3);
    // Growing the count adds one empty dictionary for each new segment, so the list can be indexed
    // by segment even before a menu has been set.
    EXPECT_EQ(cell->segmentOptions(), (std::vector<Dictionary>(3)));
    cell->setMenu(menuOf({ "A" }), 0, true, false);
    cell->setSegmentCount(1);
    ASSERT_EQ(cell->segmentOptions().size(), 1u);
    EXPECT_TRUE(cell->segmentOptions()[0].count(std::string(HCSegmentItemOptions_isPopUpMenuKey)))
        << "the first keeps its options";
    // A negative count is treated as zero, for the segments and the option list alike, so the two
    // cannot drift apart on bad input.
    cell->setSegmentCount(-4);
    EXPECT_TRUE(cell->segmentOptions().empty());
    EXPECT_EQ(cell->segmentCount(), 0);

    Ref<HCSegmentedCell> text = HCSegmentedCell::createTextCell("Label");
    EXPECT_TRUE(text->isBordered());
    EXPECT_TRUE(text->segmentOptions().empty());
}

TEST_F(SegmentedControlsTest, TheTintIndexKeepsItsLowFourBits)
{
    struct Row {
        std::uint64_t set;
        std::uint64_t stored;
    };
    // The stored value is the given one modulo 16. For example 16 wraps to 0, 17 to 1, and 0x1F3
    // keeps just its last hex digit, 3. With all bits set the result is 15, the largest index.
    const Row rows[] = { { 0, 0 }, { 11, 11 }, { 15, 15 }, { 16, 0 }, { 17, 1 }, { 0x1F3, 3 }, { ~0ull, 15 } };
    Ref<HCSegmentedControl> c = control();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.set);
        c->setTintIndex(row.set);
        EXPECT_EQ(c->tintIndex(), row.stored);
        EXPECT_EQ(cellOf(*c)->tintIndex(), row.stored);
    }
    // Displaying clears the redraw request left by the loop, which ended with index 15. Then 15 +
    // 16 is 31, which masks to 15 again, so the comparison must use the masked value for the flag
    // to stay clear. Without this display the check that follows could not tell an old request
    // from a new one.
    window->displayIfNeeded();
    c->setTintIndex(15 + 16);
    EXPECT_FALSE(c->needsDisplay()) << "the same index after masking changes nothing";
    c->setTintIndex(2);
    EXPECT_TRUE(c->needsDisplay());
}

TEST_F(SegmentedControlsTest, APopUpMenuSelectsItsItemThatIsOnOrElseItsFirst)
{
    Ref<HCSegmentedControl> c = control();
    Ref<Menu> withThird = menuOf({ "Frames", "Seconds", "Timecode" }, 2);
    c->setMenu(withThird, 1, true, false);
    EXPECT_EQ(states(*withThird), (std::vector<std::int64_t> { 0, 0, 1 }));
    EXPECT_EQ(c->indexOfSelectedMenuItemInMenuForSegmentAtIndex(1), 2);
    EXPECT_EQ(c->selectedMenuItemInMenuForSegmentAtIndex(1)->title(), "Timecode");
    EXPECT_TRUE(c->showsMenuIndicatorForSegment(1));
    EXPECT_EQ(c->menuForSegment(1), withThird);

    // With no item turned on, setting a pop-up menu turns on its first item and records index 0.
    // The menu object passed in is changed directly, which is why its states can be read here
    // without asking the control.
    Ref<Menu> noneOn = menuOf({ "Frames", "Seconds" });
    c->setMenu(noneOn, 2, true, true);
    EXPECT_EQ(states(*noneOn), (std::vector<std::int64_t> { 1, 0 }));
    EXPECT_EQ(c->indexOfSelectedMenuItemInMenuForSegmentAtIndex(2), 0);

    // An empty menu has no first item to fall back on, so the selected index is -1 and the
    // selected item is null.
    Ref<Menu> empty = Menu::create("Empty");
    c->setMenu(empty, 0, true, false);
    EXPECT_EQ(c->indexOfSelectedMenuItemInMenuForSegmentAtIndex(0), -1);
    EXPECT_FALSE(c->selectedMenuItemInMenuForSegmentAtIndex(0));

    // Items without target and action are wired to the cell's item action; others keep theirs.
    Ref<Menu> wired = menuOf({ "Plain" });
    wired->addItem(MenuItem::create("Other", Selector("choose:")));
    c->setMenu(wired, 0, true, false);
    EXPECT_EQ(wired->itemAtIndex(0)->action(), Selector("_paneCapPopUpMenuItemAction:"));
    EXPECT_EQ(wired->itemAtIndex(0)->target(), cellOf(*c));
    EXPECT_EQ(wired->itemAtIndex(1)->action(), Selector("choose:"));
    EXPECT_FALSE(wired->itemAtIndex(1)->target()) << "an item with an action keeps it and gets no target";

    // The item action is sent through the cell's control, so a cell that has none leaves the
    // item's action empty.
    Ref<HCSegmentedCell> loose = HCSegmentedCell::create();
    loose->setSegmentCount(1);
    Ref<Menu> unwired = menuOf({ "Plain" });
    loose->setMenu(unwired, 0, true, false);
    EXPECT_FALSE(unwired->itemAtIndex(0)->action()) << "a cell without a control wires nothing";
}

TEST_F(SegmentedControlsTest, APlainPressAndHoldMenuNotesOnlyTheDelay)
{
    Ref<HCSegmentedControl> c = control();
    Ref<Menu> popUp = menuOf({ "A", "B", "C" }, 1);
    c->setMenu(popUp, 2, true, false);
    // This is a copy taken before the second call, so it still holds the pop-up's options when the
    // cell's own list changes.
    const Dictionary before = cellOf(*c)->segmentOptions()[2];
    Ref<Menu> plain = menuOf({ "X" });
    c->setMenu(plain, 2);
    Dictionary after = cellOf(*c)->segmentOptions()[2];
    EXPECT_TRUE(after.at(std::string(HCSegmentItemOptions_useMenuDelayKey)).boolValue());
    // The pop-up was set without a delay, so its entry was false. Putting false back into the
    // later dictionary undoes the one expected change, and the comparison then covers every other
    // entry, including the pop-up flag and the selected index.
    after[std::string(HCSegmentItemOptions_useMenuDelayKey)] = Value(false);
    EXPECT_EQ(after, before) << "only the delay entry changed";
    EXPECT_EQ(c->menuForSegment(2), plain) << "the segment shows the new menu";
    EXPECT_FALSE(plain->itemAtIndex(0)->action()) << "the plain menu is not wired";
    EXPECT_EQ(cellOf(*c)->_menuDelayTimeForSegment(2), cellOf(*c)->_segmentedMenuDelayTime());
}

TEST_F(SegmentedControlsTest, ChoosingAnItemMovesTheCheckMarkBeforeItsActionGoesOut)
{
    Ref<HCSegmentedControl> c = control();
    Ref<Menu> menu = Menu::create("Display");
    for (const char* title : { "Frames", "Seconds", "Timecode" }) {
        Ref<MenuItem> item = MenuItem::create(title, Selector("choose:"));
        // These items bring their own target and action, so the cell does not rewire them. The
        // check mark must therefore be moved in answer to the menu's notice that an action is
        // about to be sent, not by the cell's item action.
        item->setTarget(chooser);
        menu->addItem(item);
    }
    menu->itemAtIndex(0)->setState(ControlStateValue::On);
    c->setMenu(menu, 0, true, false);
    menu->performActionForItemAtIndex(2);
    EXPECT_EQ(chooser->notes, (std::vector<std::string> { "Timecode: 0 0 1" }));
    EXPECT_EQ(c->indexOfSelectedMenuItemInMenuForSegmentAtIndex(0), 2);

    // A wired item sends the control's own action; the host reads the choice then.
    Ref<Menu> wired = menuOf({ "In", "Out" });
    c->setMenu(wired, 1, true, false);
    chooser->notes.clear();
    // The choice takes two steps: the item sends its action to the cell, and the cell sends the
    // control's "choose:" to the chooser. The noted sender is therefore the control and not the
    // menu item, and the selection must already be 1 by then.
    wired->performActionForItemAtIndex(1);
    EXPECT_EQ(chooser->notes, (std::vector<std::string> { "HCSegmentedControl" }));
    EXPECT_EQ(c->selectedMenuItemInMenuForSegmentAtIndex(1)->title(), "Out");
    EXPECT_EQ(states(*wired), (std::vector<std::int64_t> { 0, 1 }));
}

TEST_F(SegmentedControlsTest, InsertingAndRemovingItemsKeepsTheSelectionOnItsItem)
{
    struct Row {
        const char* name;
        std::int64_t selected;
        std::function<void(Menu&)> change;
        std::int64_t expected;
    };
    // The recorded index has to follow the item, not the position. With item 2 selected, an
    // insertion at 1 or at 2 pushes it to 3, while one at 3 leaves a selection of 1 alone. With 3
    // selected, removing item 0 gives 2. Removing the selected item leaves -1 rather than handing
    // the selection to a neighbour.
    const Row rows[] = {
        { "insert at 1 before the selected 2", 2, [](Menu& m) { m.insertItem(MenuItem::create("New"), 1); }, 3 },
        { "insert at the selected index", 2, [](Menu& m) { m.insertItem(MenuItem::create("New"), 2); }, 3 },
        { "insert after the selection", 1, [](Menu& m) { m.insertItem(MenuItem::create("New"), 3); }, 1 },
        { "remove the selected item", 2, [](Menu& m) { m.removeItemAtIndex(2); }, -1 },
        { "remove one before the selection", 3, [](Menu& m) { m.removeItemAtIndex(0); }, 2 },
        { "remove one after the selection", 1, [](Menu& m) { m.removeItemAtIndex(3); }, 1 },
        { "add at the end with nothing selected", -1, [](Menu& m) { m.addItem(MenuItem::create("New")); }, -1 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Ref<HCSegmentedControl> c = control();
        Ref<Menu> menu = menuOf({ "A", "B", "C", "D" });
        c->setMenu(menu, 1, true, false);
        // Clearing goes through a null item, because selecting by a negative index does nothing
        // and would leave the first item selected from set-up.
        if (row.selected < 0)
            c->selectMenuItem(nullptr, 1);
        else
            c->selectMenuItemAtIndex(row.selected, 1);
        // The change is made on the menu alone, without telling the control. The cell learns of it
        // from the notifications the menu posts for added and removed items.
        row.change(*menu);
        EXPECT_EQ(c->indexOfSelectedMenuItemInMenuForSegmentAtIndex(1), row.expected);
        c->removeFromSuperview();
    }
    // An added item without an action is wired to the cell, as those at set-up were.
    Ref<HCSegmentedControl> c = control();
    Ref<Menu> menu = menuOf({ "A" });
    c->setMenu(menu, 0, true, false);
    menu->addItem(MenuItem::create("Later"));
    EXPECT_EQ(menu->itemAtIndex(1)->action(), Selector("_paneCapPopUpMenuItemAction:"));
    EXPECT_EQ(menu->itemAtIndex(1)->target(), cellOf(*c));
}

TEST_F(SegmentedControlsTest, SelectingByIndexOrItemOutsideWhatExistsDoesNothing)
{
    Ref<HCSegmentedControl> c = control();
    Ref<Menu> menu = menuOf({ "A", "B" });
    c->setMenu(menu, 0, true, false);
    // This gives segment 1 a menu that is not a pop-up, while segment 2 stays without one. The
    // rows below can then tell the two cases apart from an index that is out of range.
    c->setMenu(menuOf({ "X" }), 1, false, false);
    struct Row {
        const char* name;
        std::function<void()> call;
    };
    const Row rows[] = {
        { "an item index past the menu", [&] { c->selectMenuItemAtIndex(2, 0); } },
        { "a negative item index", [&] { c->selectMenuItemAtIndex(-1, 0); } },
        { "a segment past the options", [&] { c->selectMenuItemAtIndex(0, 3); } },
        { "a negative segment", [&] { c->selectMenuItem(menu->itemAtIndex(1), -1); } },
        { "a segment that is no pop-up", [&] { c->selectMenuItemAtIndex(0, 1); } },
        { "a segment without a menu", [&] { c->selectMenuItemAtIndex(0, 2); } },
    };
    // Each row starts and ends with the first item selected, so the rows do not depend on each
    // other. Both the recorded index and the check marks are compared, since a refused call must
    // leave the two in agreement.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        row.call();
        EXPECT_EQ(c->indexOfSelectedMenuItemInMenuForSegmentAtIndex(0), 0);
        EXPECT_EQ(states(*menu), (std::vector<std::int64_t> { 1, 0 }));
    }
    EXPECT_EQ(c->indexOfSelectedMenuItemInMenuForSegmentAtIndex(1), -1) << "no pop-up";
    EXPECT_EQ(c->indexOfSelectedMenuItemInMenuForSegmentAtIndex(7), -1);
    EXPECT_FALSE(c->selectedMenuItemInMenuForSegmentAtIndex(-2));

    // An item of another menu counts as none: nothing of this menu is marked on.
    c->selectMenuItem(MenuItem::create("Stranger"), 0);
    EXPECT_EQ(c->indexOfSelectedMenuItemInMenuForSegmentAtIndex(0), -1);
    EXPECT_EQ(states(*menu), (std::vector<std::int64_t> { 0, 0 }));

    // Notices that carry no sound index, or come from a menu no segment shows, change nothing.
    c->selectMenuItemAtIndex(1, 0);
    const Ref<NotificationCenter>& centre = NotificationCenter::defaultCenter();
    // The four notices carry a string instead of an index, an index of 99 in a menu of two, no
    // index at all, and a number where a menu item belongs. The selection was first moved to 1, so
    // a handler that fell back to index 0 or cleared the selection would show.
    centre->post(MenuDidAddItemNotification, menu, { { std::string(MenuItemIndexKey), Value("zero") } });
    centre->post(MenuDidAddItemNotification, menu, { { std::string(MenuItemIndexKey), Value(99) } });
    centre->post(MenuDidRemoveItemNotification, menu, {});
    centre->post(MenuWillSendActionNotification, menu, { { std::string(MenuItemKey), Value(7) } });
    EXPECT_EQ(c->indexOfSelectedMenuItemInMenuForSegmentAtIndex(0), 1);
}

TEST_F(SegmentedControlsTest, TheMenuDelayFollowsTheSegmentsOptions)
{
    Ref<HCSegmentedControl> c = control();
    Ref<HCSegmentedCell> cell = cellOf(*c);
    c->setMenu(menuOf({ "A" }), 0, true, false);
    c->setMenu(menuOf({ "B" }), 1, true, true);
    // A menu given the platform's way, as from an interface file, has no options.
    cell->plat::SegmentedCell::setMenu(menuOf({ "C" }), 2);
    // A delay needs its entry in the segment's options. Segment 0 was set without one, segment 1
    // with one, and segment 2 has an empty dictionary because its menu bypassed the framework's
    // own setter. The lookup also accepts -1 and answers 0, but an index equal to the segment
    // count throws.
    EXPECT_EQ(cell->_menuDelayTimeForSegment(0), 0);
    EXPECT_EQ(cell->_menuDelayTimeForSegment(1), cell->_segmentedMenuDelayTime());
    EXPECT_GT(cell->_segmentedMenuDelayTime(), 0);
    EXPECT_EQ(cell->_menuDelayTimeForSegment(2), 0);
    EXPECT_EQ(cell->_menuDelayTimeForSegment(-1), 0);
    EXPECT_THROW((void)cell->_menuDelayTimeForSegment(3), Exception);
    EXPECT_THROW(c->setMenu(menuOf({ "D" }), 3, true, false), Exception);

    // A press on the segment without a delay opens its menu at once.
    double openedAfter = -1;
    const double pressed = Clock::current().monotonic();
    // The observer listens to the third segment's menu alone and records how long after the press
    // it opened. The variable starts at -1, so a menu that never opens fails the final check
    // instead of passing as an immediate opening.
    ObserverToken token = NotificationCenter::defaultCenter()->addObserver(MenuWillOpenNotification,
        c->menuForSegment(2), [&](const Notification&) { openedAfter = Clock::current().monotonic() - pressed; });
    // An open menu runs its own event loop until it is dismissed, so the Escape key has to come
    // from within that loop. The timer is added in the event tracking mode for this reason; in the
    // default mode alone it would not fire while the menu is being tracked.
    Ref<Timer> escape = Timer::create(1, Repeats::No, [&](Timer&) { inject().pressKey("\x1B"); });
    RunLoop::main().addTimer(escape, { EventTrackingRunLoopMode });
    // The press goes to the middle of the segment. Its rectangle is in the control's coordinates,
    // and converting to a null view turns the point into the window coordinates that the injected
    // event needs.
    const Rect segment = cell->rectForSegment(2, c->bounds());
    inject().mouseDown(*window, c->convertPointToView({ midX(segment), midY(segment) }, nullptr));
    handleEvents();
    EXPECT_NEAR(openedAfter, 0, 1e-9);
}

TEST_F(SegmentedControlsTest, TheBorderedSwitchGivesTheRevealedAppearanceAndTakesItAway)
{
    Ref<HCSegmentedControl> c = control();
    EXPECT_TRUE(c->isBordered());
    EXPECT_FALSE(c->appearance());
    c->setBordered(false);
    Ref<Appearance> revealed = c->appearance();
    ASSERT_TRUE(revealed);
    EXPECT_TRUE(revealed->isKindOf<HCAppearance>());
    EXPECT_EQ(revealed->name(), "ZYXRevealed");
    EXPECT_FALSE(c->isBordered());
    EXPECT_FALSE(c->cell()->isBordered());
    // The appearance is compared by reference, so a repeated call must leave the same object in
    // place rather than make another of the same name. Turning the border back on removes the
    // appearance altogether.
    c->setBordered(false);
    EXPECT_EQ(c->appearance(), revealed) << "a repeated call changes nothing";
    c->setBordered(true);
    EXPECT_FALSE(c->appearance());
    EXPECT_TRUE(c->cell()->isBordered());
    EXPECT_EQ(c->displayWidthForSegment(0), 0.0);
    EXPECT_EQ(c->displayWidthForSegment(99), 0.0);
}

TEST_F(SegmentedControlsTest, ABorderlessControlOnAnOlderSystemDrawsEverySegmentNormally)
{
    Ref<HCSegmentedControl> c = control();
    c->setSelectedSegment(1);
    struct Row {
        const char* name;
        bool bordered;
        bool older;
        BackgroundStyle selected;
    };
    // The selected segment loses its emphasis just when both conditions hold: no border and an
    // older system. Each condition alone leaves it emphasized. Segment 0 is not selected and stays
    // normal in each row.
    const Row rows[] = {
        { "bordered", true, false, BackgroundStyle::Emphasized },
        { "bordered, older system", true, true, BackgroundStyle::Emphasized },
        { "borderless", false, false, BackgroundStyle::Emphasized },
        { "borderless, older system", false, true, BackgroundStyle::Normal },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        c->setBordered(row.bordered);
        HCSegmentedCell::_setOlderSystemForTesting(row.older);
        EXPECT_EQ(cellOf(*c)->interiorBackgroundStyleForSegment(1), row.selected);
        EXPECT_EQ(cellOf(*c)->interiorBackgroundStyleForSegment(0), BackgroundStyle::Normal);
    }
}

TEST_F(SegmentedControlsTest, TheItemActionNeedsAControlToSendThrough)
{
    // The recorder collects the assertion failure so that the test can inspect it. The cell was
    // made without a control, so the action reports exactly one failure, and its text and file
    // name are part of what is checked.
    test::ScopedAssertionRecorder recorder;
    Ref<HCSegmentedCell> cell = HCSegmentedCell::create();
    cell->_paneCapPopUpMenuItemAction(nullptr);
    ASSERT_EQ(recorder.failures().size(), 1u);
    EXPECT_EQ(recorder.failures()[0].description, "This can't happen! Problem with NSQorPaneCapSegmentedCell action");
    EXPECT_EQ(recorder.failures()[0].file, "Framework/HCSegmentedCell");
}

namespace {

// A plain platform cell archived under the framework cell's name, with or without a version of
// the framework's own: what older archives hold.
class OlderSegmentedCell : public SegmentedCell {
    PLAT_OBJECT(OlderSegmentedCell, SegmentedCell)
public:
    // A missing version leaves the version key out of the archive altogether, which is a different
    // case from writing zero. The options are a plain value instead of a list of dictionaries, so
    // that rows can supply malformed data.
    static Ref<OlderSegmentedCell> create(std::optional<int> version, std::int32_t tint, Value options)
    {
        auto cell = makeObject<OlderSegmentedCell>();
        cell->initSegmentedCell();
        cell->m_version = version;
        cell->m_tint = tint;
        cell->m_options = std::move(options);
        return cell;
    }
    void encodeWithCoder(Coder& coder) const override
    {
        // The platform's part is written first, then the framework's keys beside it. The tint is
        // written even without a version, so the unversioned row can show that a reader ignores
        // it: 9 goes in and 0 comes out. Null options write no key, as opposed to an empty list.
        SegmentedCell::encodeWithCoder(coder);
        if (m_version)
            coder.encodeInt32(*m_version, "NSQorSegmentedCellVersion");
        coder.encodeInt32(m_tint, "NSQorSegmentedCellTintIndex");
        if (!m_options.isNull())
            coder.encodeObject(m_options, "HCSegmentItemOptionsKey");
    }

protected:
    OlderSegmentedCell() = default;

private:
    std::optional<int> m_version;
    std::int32_t m_tint {};
    Value m_options;
};
PLAT_DEFINE_CLASS(OlderSegmentedCell)

Ref<HCSegmentedCell> decodeOlder(const Ref<OlderSegmentedCell>& cell)
{
    // The class borrows the framework cell's archived name while it is being written, so the
    // unarchiver builds an HCSegmentedCell from the data. The name is put back before the result
    // is tested, so that a failed archive does not leave it behind for later tests.
    OlderSegmentedCell::staticClass().setArchivedName(std::string(HCSegmentedCell::ArchivedClassName));
    const std::optional<Data> data = KeyedArchiver::archivedData(Value(Ref<Object>(cell)));
    OlderSegmentedCell::staticClass().setArchivedName({});
    if (!data)
        return nullptr;
    return KeyedUnarchiver::unarchivedObject(*data).objectAs<HCSegmentedCell>();
}

} // namespace

TEST_F(SegmentedControlsTest, KeyedArchivesOfEveryVersionRead)
{
    struct Row {
        const char* name;
        std::optional<int> version;
        std::int32_t tint;
        Value options;
        bool bordered;
        std::uint64_t expectedTint;
        std::vector<Dictionary> expectedOptions;
    };
    const Dictionary delay { { std::string(HCSegmentItemOptions_useMenuDelayKey), Value(true) } };
    // Each archived cell has two segments, so the options read back must have two entries: a
    // shorter list gets an empty dictionary added and a longer one loses its tail. The tint is
    // masked on reading too: 0x25 gives 5. Within an entry, a value of the wrong kind or under an
    // unknown key is dropped while the valid ones beside it stay.
    const Row rows[] = {
        { "unversioned: bordered, no tint, empty options", std::nullopt, 9, Value(), false, 0,
            std::vector<Dictionary>(2) },
        { "version 1: the tint's low bits, made bordered", 1, 0x25, Value(), false, 5, std::vector<Dictionary>(2) },
        { "version 3 keeps the platform's border", 3, 4, Value(Array { Value(delay), Value(Dictionary {}) }), false, 4,
            { delay, {} } },
        { "too short a list is padded", 3, 0, Value(Array { Value(delay) }), true, 0, { delay, {} } },
        { "too long a list is trimmed", 3, 0, Value(Array { Value(Dictionary {}), Value(delay), Value(delay) }), true,
            0, { {}, delay } },
        { "entries and values of other kinds give defaults", 3, 0,
            Value(Array { Value("options"),
                Value(Dictionary { { std::string(HCSegmentItemOptions_isPopUpMenuKey), Value("yes") },
                    { std::string(HCSegmentItemOptions_selectedMenuItemIndexKey), Value(2) },
                    { "stranger", Value(Array {}) } }) }),
            true, 0, { {}, { { std::string(HCSegmentItemOptions_selectedMenuItemIndexKey), Value(2) } } } },
        { "a list that is no list", 3, 0, Value("list"), true, 0, std::vector<Dictionary>(2) },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Ref<OlderSegmentedCell> older = OlderSegmentedCell::create(row.version, row.tint, row.options);
        older->setSegmentCount(2);
        older->setBordered(row.bordered);
        Ref<HCSegmentedCell> back = decodeOlder(older);
        ASSERT_TRUE(back);
        // Below version 3, with a missing version counted as 0, the cell comes back bordered
        // whatever was archived. From version 3 on, the archived border is kept. The rows below
        // version 3 are archived borderless, so the forced border is visible.
        EXPECT_EQ(back->isBordered(), row.version.value_or(0) < 3 || row.bordered);
        EXPECT_EQ(back->tintIndex(), row.expectedTint);
        EXPECT_EQ(back->segmentOptions(), row.expectedOptions);
    }
}

TEST_F(SegmentedControlsTest, ArchivesRoundTripInBothForms)
{
    for (bool keyed : { true, false }) {
        SCOPED_TRACE(keyed ? "keyed" : "sequential");
        Ref<HCSegmentedCell> cell = HCSegmentedCell::create();
        cell->setSegmentCount(2);
        // The border is turned off because a new cell has one. Were it left on, a reader that
        // ignored the archived value could not be told from one that kept it.
        cell->setBordered(false);
        cell->setTintIndex(7);
        cell->setLabel("Zoom", 1);
        Error error;
        Ref<HCSegmentedCell> back = objectCast<HCSegmentedCell>(roundTrip(cell, keyed, &error));
        ASSERT_TRUE(back) << error.localizedDescription();
        EXPECT_EQ(back->tintIndex(), 7u);
        EXPECT_FALSE(back->isBordered()) << "version 3 keeps the platform's border";
        EXPECT_EQ(back->labelForSegment(1), "Zoom");
        EXPECT_EQ(back->segmentOptions().size(), 2u);
    }
    // A sequential archive whose class version is older carries no tint and is made bordered.
    Ref<HCSegmentedCell> cell = HCSegmentedCell::create();
    cell->setSegmentCount(1);
    cell->setBordered(false);
    cell->setTintIndex(7);
    // A sequential archive takes the version from the class, not from a key, so an older archive
    // is made by lowering the class version while writing. It is restored before the first
    // assertion, because a failure there would leave later archives marked with version 0.
    HCSegmentedCell::staticClass().setVersion(0);
    Error error;
    const std::optional<Data> data = Archiver::archivedData(Value(Ref<Object>(cell)), &error);
    HCSegmentedCell::staticClass().setVersion(HCSegmentedCell::ClassVersion);
    ASSERT_TRUE(data) << error.localizedDescription();
    Ref<HCSegmentedCell> back = Unarchiver::unarchivedObject(*data, &error).objectAs<HCSegmentedCell>();
    ASSERT_TRUE(back) << error.localizedDescription();
    EXPECT_EQ(back->tintIndex(), 0u);
    EXPECT_TRUE(back->isBordered());
}

TEST_F(SegmentedControlsTest, ACopyHasItsOwnOptionList)
{
    Ref<HCSegmentedControl> c = control();
    c->setMenu(menuOf({ "A", "B" }), 0, true, false);
    c->setTintIndex(5);
    Ref<HCSegmentedCell> copy = objectCast<HCSegmentedCell>(cellOf(*c)->clone());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->segmentOptions(), cellOf(*c)->segmentOptions());
    EXPECT_EQ(copy->tintIndex(), 5u);
    // Shrinking the copy trims its list to one entry. The original still has three, so the list
    // itself is separate even though the entries were equal just before.
    copy->setSegmentCount(1);
    EXPECT_EQ(cellOf(*c)->segmentOptions().size(), 3u);
}

TEST_F(SegmentedControlsTest, ThePaneCapClassesCarryTheirAttributes)
{
    Ref<HCPaneCapSegmentedControl> control = HCPaneCapSegmentedControl::create(makeRect(0, 0, 100, 22));
    Ref<HCPaneCapSegmentedCell> cell = objectCast<HCPaneCapSegmentedCell>(control->cell());
    ASSERT_TRUE(cell) << "the pane-cap control's cell class";
    EXPECT_TRUE(cell->_useEdgeMetricsForMenuIndicator());
    EXPECT_FALSE(HCSegmentedCell::create()->_useEdgeMetricsForMenuIndicator());
    EXPECT_EQ(cell->paneCapStyle(), 0);
    cell->setPaneCapStyle(2);
    // A negative tint comes back from the copy as -1, so this attribute is not masked to four bits
    // as the cell's tint index is.
    cell->setPaneCapTint(-1);
    cell->setMenuIndicatorAlignment(1);
    Ref<HCPaneCapSegmentedCell> copy = objectCast<HCPaneCapSegmentedCell>(cell->clone());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->paneCapStyle(), 2);
    EXPECT_EQ(copy->paneCapTint(), -1);
    EXPECT_EQ(copy->menuIndicatorAlignment(), 1);

    Ref<HCPaneCapView> view = HCPaneCapView::create(makeRect(0, 0, 200, 20));
    EXPECT_EQ(view->controlSize(), ControlSize::Regular);
    view->setControlSize(ControlSize::Small);
    view->setPaneCapStyle(3);
    view->setPaneCapTint(4);
    view->setIsTimelineStyle(true);
    EXPECT_EQ(view->controlSize(), ControlSize::Small);
    EXPECT_EQ(view->paneCapStyle(), 3);
    EXPECT_EQ(view->paneCapTint(), 4);
    EXPECT_TRUE(view->isTimelineStyle());
    // None of the four setters above asks for a redraw, so code that changes these attributes on a
    // visible view has to request one itself.
    EXPECT_FALSE(view->needsDisplay()) << "no redisplay";
}

TEST_F(SegmentedControlsTest, EveryClassMadeByNameIsOfItsOwnClass)
{
    for (const char* name :
        { "HCSegmentedCell", "HCSegmentedControl", "HCPaneCapSegmentedCell", "HCPaneCapSegmentedControl",
            "HCPaneCapView", "HCColorControlsSegmentedCell", "HCColorControlsPaneCapSegmentedCell", "HCPathControl",
            "HCPathCell", "HCPathComponentCell", "HCPaneCapPathControl", "HCPaneCapPathCell",
            "HCPaneCapPathComponentCell", "HCPaneCapLabelCell", "NSQorSegmentedCell" }) {
        SCOPED_TRACE(name);
        const Class* cls = ClassRegistry::classNamed(name);
        ASSERT_TRUE(cls);
        Ref<Object> made = cls->createInstance();
        ASSERT_TRUE(made);
        // This tests for the exact class, where a kind-of test would also accept a subclass. A
        // class that inherited its parent's factory would make an object of the parent and fail
        // here. The same test after the keyed round trip shows that the archived name leads back
        // to the same class.
        EXPECT_TRUE(made->isMemberOf(*cls));
        Error error;
        Ref<Object> back = roundTrip(made, true, &error);
        ASSERT_TRUE(back) << error.localizedDescription();
        EXPECT_TRUE(back->isMemberOf(*cls));
    }
}
