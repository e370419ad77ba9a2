/*
 * Checks a pop-up menu while it tracks the mouse and keys: what it sends and in which order, how
 * it is cancelled, where it opens and how it draws. popUp runs a nested event loop and returns
 * once the menu has closed, so input is injected before the call, or from a timer added in the
 * event tracking mode. Actions, delegate calls and a notification observer write to one journal,
 * whose order the tests compare. Places are screen coordinates counting upwards, worked out from
 * the window's corner and the menu's row heights.
 */
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/Timer.h"
#include "Platform/Graphics/BitmapImage.h"
#include "Platform/Graphics/Color.h"
#include "Platform/UI/Menu.h"
#include "Platform/UI/MenuView.h"
#include "Support/UITestFixture.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace plat;

namespace {

// One journal for everything a tracking run does, in order.
std::vector<std::string>& journal()
{
    // A static, because the actions are declared once for the class and cannot hold on to one
    // test's fixture. SetUp clears it, as do the tests that compare it once per row.
    static std::vector<std::string> s_journal;
    return s_journal;
}

// The target of the menus' actions: each action notes its name and the sender's title.
class Target : public Object {
    PLAT_OBJECT(Target, Object)
public:
    static Ref<Target> create() { return makeObject<Target>(); }
    // Registers the actions on the class, once however often SetUp calls it.
    static void declareActions()
    {
        staticClass().initializeOnce([] {
            for (const char* name : { "open:", "close:", "recent:", "tool:" }) {
                // The lambda keeps the pointer itself, which stays valid because it points to a
                // string literal.
                staticClass().addAction(Selector(name), [name](Object&, const Ref<Object>& sender) -> Ref<Object> {
                    auto item = objectCast<MenuItem>(sender);
                    journal().push_back(std::string("action ") + name + " from " + (item ? item->title() : "?"));
                    return nullptr;
                });
            }
        });
    }

protected:
    Target() = default;
};
PLAT_DEFINE_CLASS(Target)

// Notes each delegate call with the menu's title.
class Delegate : public Object, public MenuDelegate {
    PLAT_OBJECT(Delegate, Object)
public:
    static Ref<Delegate> create() { return makeObject<Delegate>(); }
    void menuNeedsUpdate(Menu& menu) override { journal().push_back("needs update " + menu.title()); }
    void menuWillOpen(Menu& menu) override { journal().push_back("will open " + menu.title()); }
    void menuDidClose(Menu& menu) override { journal().push_back("did close " + menu.title()); }
    // Highlights go into a list of their own, so the order expected of the journal does not depend
    // on how the mouse or keys moved.
    void menuWillHighlightItem(Menu& menu, MenuItem* item) override
    {
        highlights.push_back(menu.title() + ": " + (item ? item->title() : "none"));
    }
    std::optional<Rect> confinementRectForMenu(Menu&, const Screen*) override { return confinement; }
    std::vector<std::string> highlights;
    std::optional<Rect> confinement;

protected:
    Delegate() = default;
};
PLAT_DEFINE_CLASS(Delegate)

class MenuTrackingTest : public test::UITest {
protected:
    void SetUp() override
    {
        test::UITest::SetUp();
        Target::declareActions();
        journal().clear();
        target = Target::create();
        delegate = Delegate::create();
        // File: Open ⌘O, Close (disabled), ---, Open Recent ▸ (One, Two), Tools (hidden)
        file = Menu::create("File");
        // Tests reach items by index, counting hidden ones and separators: 0 Open, 1 Close, 2 the
        // separator, 3 Open Recent, 4 Tools.
        file->setDelegate(delegate);
        file->addItem(item("Open", "open:", "o"));
        auto close = item("Close", "close:", "w");
        close->setEnabled(false);
        // With automatic enabling off, Close keeps its disabled state when the menu updates.
        file->setAutoenablesItems(false);
        file->addItem(close);
        file->addItem(MenuItem::separatorItem());
        recent = Menu::create("Open Recent");
        recent->setDelegate(delegate);
        recent->setAutoenablesItems(false);
        recent->addItem(item("One", "recent:"));
        recent->addItem(item("Two", "recent:"));
        auto recentItem = MenuItem::create("Open Recent");
        recentItem->setSubmenu(recent);
        file->addItem(recentItem);
        auto tools = item("Tools", "tool:");
        tools->setHidden(true);
        file->addItem(tools);

        window = makeWindow(makeRect(100, 400, 300, 200));
        window->makeKeyAndOrderFront(nullptr);
        // Notes the moment before an action goes out, so the journal shows that the menu has
        // closed by then and that the action follows.
        notices = NotificationCenter::defaultCenter()->addObserver(
            MenuWillSendActionNotification, nullptr, [](const Notification& n) {
                auto item = objectCast<MenuItem>(n.userInfo().at(std::string(MenuItemKey)).object());
                journal().push_back("will send " + (item ? item->title() : "?"));
            });
    }
    void TearDown() override
    {
        // The window goes first, while what the base fixture set up still stands.
        window->orderOut(nullptr);
        window = nullptr;
        // The provider is shared by the menus, so one set by a test must not colour those of the
        // next.
        MenuPalette::setProvider(nullptr);
        test::UITest::TearDown();
    }

    Ref<MenuItem> item(const std::string& title, const char* action, const std::string& key = {})
    {
        Ref<MenuItem> made = MenuItem::create(title, Selector(action), key);
        made->setTarget(target);
        return made;
    }

    // The menu opens with its top-left at the view point (20, 150) of the window: screen (120, 550).
    static constexpr Point TopLeft { 120, 550 };
    // True when an item was chosen, false when the menu was cancelled. It does not come back
    // before the menu closes, so a test must arrange for input that closes it.
    bool popUp() { return file->popUpMenuPositioningItem(nullptr, { 20, 150 }, window->contentView()); }

    // The middle of a row of a menu whose top-left is at `topLeft`, counting visible rows.
    static Point rowPoint(const Menu& menu, std::size_t index, Point topLeft = TopLeft)
    {
        // Starts below the top padding and adds the rows above. For row 3 that is the padding, two
        // item rows and a separator.
        double y = MenuView::VerticalPadding;
        for (std::size_t i = 0; i < index; ++i) {
            const Ref<MenuItem>& it = menu.items()[i];
            // A hidden item has an index but takes no height.
            if (!it->isHidden())
                y += it->isSeparatorItem() ? MenuView::SeparatorHeight : MenuView::ItemHeight;
        }
        // Screen y counts upwards, so the way down the menu is subtracted, and half a row more
        // reaches the middle.
        return { topLeft.x + 40, topLeft.y - y - MenuView::ItemHeight / 2 };
    }

    Ref<Target> target;
    Ref<Delegate> delegate;
    Ref<Menu> file;
    Ref<Menu> recent;
    Ref<Window> window;
    ObserverToken notices;
};

} // namespace

TEST_F(MenuTrackingTest, AClickOnAnItemClosesTheMenuThenSendsItsAction)
{
    // Queued before the menu exists and read once popUp's loop runs, so the point has to be worked
    // out beforehand.
    inject().clickAtScreenPoint(rowPoint(*file, 0));
    EXPECT_TRUE(popUp());
    EXPECT_EQ(journal(),
        (std::vector<std::string> {
            "needs update File", "will open File", "did close File", "will send Open", "action open: from Open" }));
    EXPECT_FALSE(file->isTracking());
    EXPECT_EQ(delegate->highlights, (std::vector<std::string> { "File: Open" }));
}

TEST_F(MenuTrackingTest, TheMenuWindowIsABorderlessPopUpThatNeverTakesTheKeyboard)
{
    std::vector<std::string> seen;
    // Looked at from inside the loop, once the menu is up.
    Ref<Timer> look = Timer::create(0.5, Repeats::No, [&](Timer&) {
        // The list runs from front to back, so the menu window comes first in the result, and the
        // owner window is still the key one.
        for (const Ref<Window>& w : app->orderedWindows()) {
            seen.push_back(w->className() + " level " + std::to_string(w->level()) + " style "
                + std::to_string(w->styleMask()) + (w->isKeyWindow() ? " key" : ""));
        }
        // Escape ends the tracking; without it popUp would go on waiting after the timer has
        // fired.
        inject().pressKey("\x1B");
    });
    // popUp's loop runs in the event tracking mode, so a timer added for another mode alone would
    // not fire while the menu is open.
    RunLoop::main().addTimer(look, { EventTrackingRunLoopMode });
    EXPECT_FALSE(popUp());
    EXPECT_EQ(seen, (std::vector<std::string> { "MenuWindow level 101 style 0", "Window level 0 style 11 key" }));
    EXPECT_EQ(app->orderedWindows().size(), 1u) << "the menu window is gone";
}

TEST_F(MenuTrackingTest, WaysToCancelSendNothing)
{
    struct Row {
        const char* name;
        std::function<void(test::UITest&, plat::EventInjector&)> script;
    };
    const Row rows[] = {
        { "Escape", [](auto&, auto& in) { in.pressKey("\x1B"); } },
        { "Escape after moving down",
            [](auto&, auto& in) {
                in.pressKey("\uF701");
                in.pressKey("\x1B");
            } },
        { "a click outside the menu",
            [](auto&, auto& in) {
                // Outside the menu and also outside the window, which ends at (400, 600).
                in.clickAtScreenPoint({ 700, 100 });
            } },
        { "a click on the owner window",
            [](auto&, auto& in) {
                // Inside the owner window but left of the menu, which starts at x 120.
                in.clickAtScreenPoint({ 110, 410 });
            } },
        { "the application deactivates", [](auto&, auto& in) { in.deactivateApplication(); } },
        { "Return with nothing highlighted", [](auto&, auto& in) { in.pressKey("\r"); } },
        { "a press-drag-release that ends outside",
            [](auto&, auto& in) {
                // The press is 5 points inside the menu's top left corner, so the gesture begins
                // in the menu. Where it is released decides, and outside nothing is chosen.
                in.mouseDownAtScreenPoint({ 125, 545 });
                in.dragMouseToScreenPoint({ 160, 535 });
                in.dragMouseToScreenPoint({ 700, 100 });
                in.mouseUpAtScreenPoint({ 700, 100 });
            } },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        journal().clear();
        // One of the rows deactivates the application, so each row first makes it active again.
        app->activateIgnoringOtherApps(true);
        row.script(*this, inject());
        EXPECT_FALSE(popUp());
        EXPECT_EQ(journal(), (std::vector<std::string> { "needs update File", "will open File", "did close File" }));
        // Takes up events a row may have left in the queue, which could otherwise reach the next
        // row's menu.
        handleEvents();
    }
}

TEST_F(MenuTrackingTest, KeysMoveOverWhatCanBeChosenAndReturnChooses)
{
    // Down: Open; Down: Open Recent (Close is disabled, the separator and Tools are skipped).
    inject().pressKey("\uF701");
    inject().pressKey("\uF701");
    // Nothing below Open Recent can be chosen, so this third Down changes nothing: the highlight
    // does not wrap round, and the list gets no entry for it.
    inject().pressKey("\uF701");
    inject().pressKey("\uF700");
    inject().pressKey("\r");
    EXPECT_TRUE(popUp());
    EXPECT_EQ(delegate->highlights, (std::vector<std::string> { "File: Open", "File: Open Recent", "File: Open" }));
    EXPECT_EQ(journal().back(), "action open: from Open");
}

TEST_F(MenuTrackingTest, SubmenusOpenOnHoverAndByKeys)
{
    struct Row {
        const char* name;
        bool byKeys;
    };
    for (const Row row : { Row { "hover", false }, Row { "keys", true } }) {
        SCOPED_TRACE(row.name);
        journal().clear();
        if (row.byKeys) {
            inject().pressKey("\uF701");
            inject().pressKey("\uF701");
            inject().pressKey("\uF703"); // into Open Recent, on One
            inject().pressKey("\uF701"); // Two
            inject().pressKey("\r");
        } else {
            // Moving onto the item is enough to open its submenu; no click is needed.
            inject().moveMouseToScreenPoint(rowPoint(*file, 3));
            // The submenu's first row sits level with its item in the parent.
            const Point submenuTopLeft { TopLeft.x + 120 - 2, rowPoint(*file, 3).y + MenuView::ItemHeight / 2 + 5 };
            // rowPoint gives a row's middle, so half an ItemHeight more is its upper edge, and the
            // submenu's top is 5 points above that. Its left side is at 120 + 120 - 2 = 238.
            inject().moveMouseToScreenPoint(rowPoint(*recent, 1, submenuTopLeft));
            inject().clickAtScreenPoint(rowPoint(*recent, 1, submenuTopLeft));
        }
        EXPECT_TRUE(popUp());
        // The journal is the same for mouse and keys. The submenu closes before its parent, and
        // the action goes out after both are closed.
        EXPECT_EQ(journal(),
            (std::vector<std::string> { "needs update File", "will open File", "needs update Open Recent",
                "will open Open Recent", "did close Open Recent", "did close File", "will send Two",
                "action recent: from Two" }));
    }
}

TEST_F(MenuTrackingTest, ReleasingTheOpeningClickKeepsTheMenuOpenAndDisabledItemsAreNotChosen)
{
    inject().mouseUpAtScreenPoint({ 700, 100 }); // the release of the click that opened the menu
    inject().clickAtScreenPoint(rowPoint(*file, 1)); // Close is disabled
    inject().clickAtScreenPoint(rowPoint(*file, 2)); // the separator
    inject().mouseDownAtScreenPoint(rowPoint(*file, 3)); // pressing Open Recent opens it, releasing does nothing
    inject().mouseUpAtScreenPoint(rowPoint(*file, 3));
    // A press, drag and release on one row chooses it, even after the step before has opened a
    // submenu.
    inject().mouseDownAtScreenPoint(rowPoint(*file, 0));
    inject().dragMouseToScreenPoint(rowPoint(*file, 0));
    inject().mouseUpAtScreenPoint(rowPoint(*file, 0));
    // True shows that none of the earlier clicks cancelled the menu, since popUp would then have
    // returned false.
    EXPECT_TRUE(popUp());
    EXPECT_EQ(journal().back(), "action open: from Open");
}

TEST_F(MenuTrackingTest, ItemsShownOrHiddenWhileOpenResizeTheMenu)
{
    // Shows Tools while Option is held, as an observer of the loop's turns does.
    Ref<RunLoopObserver> observer = RunLoopObserver::create(Repeats::Yes, 0, [this](RunLoopObserver&) {
        // Item 4 is Tools. It follows the Option key on the loop's turns, and the menu has to
        // notice the change by itself.
        file->itemAtIndex(4)->setHidden(!(Event::currentModifierFlags() & ModifierFlag::Option));
    });
    RunLoop::main().addObserver(observer, { EventTrackingRunLoopMode });
    std::vector<double> heights;
    auto measure = [&] {
        for (const Ref<Window>& w : app->orderedWindows()) {
            // Leaves out the owner window. No submenu is open, so each call adds one height.
            if (w->level() == WindowLevel::PopUpMenu)
                heights.push_back(w->frame().size.height);
        }
    };
    int step = 0;
    Ref<Timer> timer = Timer::create(0.5, Repeats::Yes, [&](Timer& t) {
        // Measures before changing the keys, so a height belongs to the step before: first without
        // Option, then with it held, then after its release.
        measure();
        switch (step++) {
        case 0:
            inject().flagsChanged(ModifierFlag::Option);
            break;
        case 1:
            inject().flagsChanged(0);
            break;
        default:
            inject().pressKey("\x1B");
            // The timer repeats and refers to this test's local variables, so it must be stopped
            // before they go.
            t.invalidate();
        }
    });
    RunLoop::main().addTimer(timer, { EventTrackingRunLoopMode });
    EXPECT_FALSE(popUp());
    // The observer repeats and holds a pointer to this fixture, so it must not stay in the main
    // loop after the test.
    observer->invalidate();
    // Padding above and below, the three rows Open, Close and Open Recent, and the separator.
    // Tools adds one ItemHeight while shown.
    const double base = 2 * MenuView::VerticalPadding + 3 * MenuView::ItemHeight + MenuView::SeparatorHeight;
    EXPECT_EQ(heights, (std::vector<double> { base, base + MenuView::ItemHeight, base }));
}

TEST_F(MenuTrackingTest, TheMenuStaysOnTheScreen)
{
    struct Row {
        const char* name;
        Point viewPoint;
        std::optional<Rect> confinement;
        /// The top-left expected for a menu of that size.
        std::function<Point(Size)> expectedTopLeft;
    };
    // The window's content starts at screen (100, 400); the screen's visible frame is 1440 × 875.
    const Row rows[] = {
        { "room enough", { 20, 150 }, std::nullopt,
            [](Size) {
                return Point { 120, 550 };
            } },
        { "past the right edge", { 1400, 150 }, std::nullopt,
            [](Size s) {
                // View x 1400 is screen x 1500, past the edge at 1440, so the menu moves left
                // until its right side touches the edge.
                return Point { 1440 - s.width, 550 };
            } },
        { "below the bottom", { 20, -390 }, std::nullopt,
            [](Size s) {
                // View y -390 is screen y 10, too low for the menu, which is raised until its
                // bottom is at 0 and its top at its own height.
                return Point { 120, s.height };
            } },
        { "inside the delegate's rectangle", { 20, 150 }, makeRect(0, 0, 200, 500),
            [](Size s) {
                // Both limits act: the top comes down from 550 to 500, and the menu moves left
                // until its right side is at 200.
                return Point { 200 - s.width, 500 };
            } },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        delegate->confinement = row.confinement;
        // Starts empty for each row, so the check after the menu closes notices a timer that did
        // not fire.
        std::optional<Rect> frame;
        Ref<Timer> look = Timer::create(0.5, Repeats::No, [&](Timer&) {
            frame = app->orderedWindows().front()->frame();
            inject().pressKey("\x1B");
        });
        RunLoop::main().addTimer(look, { EventTrackingRunLoopMode });
        file->popUpMenuPositioningItem(nullptr, row.viewPoint, window->contentView());
        ASSERT_TRUE(frame);
        // A frame's origin is its lower left corner, so the top left one is the origin's x with
        // the frame's largest y.
        EXPECT_EQ(
            stringFromPoint({ frame->origin.x, maxY(*frame) }), stringFromPoint(row.expectedTopLeft(frame->size)));
    }
}

TEST_F(MenuTrackingTest, APositioningItemSitsAtTheLocation)
{
    std::optional<Rect> frame;
    Ref<Timer> look = Timer::create(0.5, Repeats::No, [&](Timer&) {
        frame = app->orderedWindows().front()->frame();
        // Cancels through the menu itself instead of a key, and the call returns false just the
        // same.
        file->cancelTracking();
    });
    RunLoop::main().addTimer(look, { EventTrackingRunLoopMode });
    EXPECT_FALSE(file->popUpMenuPositioningItem(file->itemAtIndex(3), { 20, 150 }, window->contentView()));
    ASSERT_TRUE(frame);
    // Open Recent's row starts 2 rows and a separator below the menu's top padding.
    const double rowTop = MenuView::VerticalPadding + 2 * MenuView::ItemHeight + MenuView::SeparatorHeight;
    // The item's upper edge is put at y 550, so the menu's own top lies higher by the padding and
    // the rows before it.
    EXPECT_EQ(maxY(*frame), 550 + rowTop);
    EXPECT_EQ(journal().back(), "did close File") << "cancelled from a timer";
}

TEST_F(MenuTrackingTest, TheHighlightDrawsInThePalette)
{
    MenuPalette::setProvider([] {
        MenuPalette palette;
        palette.background = Color::sRGB(0, 0, 0);
        palette.highlight = Color::sRGB(0, 1, 0);
        return palette;
    });
    std::string highlighted;
    std::string plain;
    Ref<Timer> look = Timer::create(0.5, Repeats::No, [&](Timer&) {
        // Reads the composed screen, not the menu window's own store, so the places are screen
        // points.
        Ref<BitmapImage> screen = m_server->screenComposite(0)->makeImage();
        auto at = [&](Point p) {
            // Image rows count from the top of the 900 high screen, so y is mirrored.
            Ref<Color> c = screen->colorAtX(static_cast<std::size_t>(p.x), static_cast<std::size_t>(900 - p.y));
            return std::to_string(std::lround(c->components()[0] * 255)) + " "
                + std::to_string(std::lround(c->components()[1] * 255)) + " "
                + std::to_string(std::lround(c->components()[2] * 255));
        };
        // Far right in the rows, where no text is drawn.
        // Past the key equivalents, inside the highlight's inset.
        const double x = TopLeft.x + app->orderedWindows().front()->frame().size.width - 6;
        highlighted = at({ x, rowPoint(*file, 0).y });
        plain = at({ x, rowPoint(*file, 1).y });
        inject().pressKey("\x1B");
    });
    RunLoop::main().addTimer(look, { EventTrackingRunLoopMode });
    // Queued before the menu opens and handled before the timer fires, so Open is highlighted when
    // the pixels are read and Close, the next row, is not.
    inject().pressKey("\uF701");
    EXPECT_FALSE(popUp());
    EXPECT_EQ(highlighted, "0 255 0");
    EXPECT_EQ(plain, "0 0 0");
}

// Symbols come in the order Control, Option, Command, with Shift before Command, then the key in
// upper case. A capital letter implies Shift: O with Command alone shows both symbols. Return and
// the arrow get symbols of their own, and an empty key gives empty text despite its mask.
TEST(MenuKeyEquivalentText, ModifiersThenTheKey)
{
    struct Row {
        const char* key;
        ModifierFlags mask;
        const char* expected;
    };
    const Row rows[] = {
        { "o", ModifierFlag::Command, "\u2318O" },
        { "O", ModifierFlag::Command, "\u21E7\u2318O" },
        { "s", ModifierFlag::Command | ModifierFlag::Option | ModifierFlag::Control, "\u2303\u2325\u2318S" },
        { "\r", ModifierFlag::Command, "\u2318\u21A9" },
        { "\uF700", ModifierFlag::Option, "\u2325\u2191" },
        { "1", 0, "1" },
        { "", ModifierFlag::Command, "" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.key);
        Ref<MenuItem> item = MenuItem::create("x", {}, row.key);
        // Set outright, since an item starts with Command and the row for 1 needs no modifier.
        item->setKeyEquivalentModifierMask(row.mask);
        EXPECT_EQ(keyEquivalentDisplayText(*item), row.expected);
    }
}
