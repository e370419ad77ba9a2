// Pop-up buttons: items and selection, what the button shows, the open menu's place for pop-ups
// and pull-downs, and what a choice sends.
#include "Platform/UI/PopUpButton.h"
#include "ControlTestSupport.h"
#include "Platform/Foundation/Archive.h"
#include "Platform/Foundation/Coder.h"
#include "Platform/Foundation/KeyValueObserving.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/Timer.h"
#include "Platform/UI/Menu.h"
#include "Platform/UI/MenuView.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

using namespace plat;

namespace test {
namespace {

    // Writes a pop-up cell's archive as another writer might: the button cell's part, then what
    // `extra` adds.
    class PopUpCellWriter : public ButtonCell {
        PLAT_OBJECT(PopUpCellWriter, ButtonCell)
    public:
        // `extra` must hold something callable: encodeWithCoder calls it as it is, and an empty
        // std::function throws.
        static Ref<PopUpCellWriter> create(std::function<void(Coder&)> extra)
        {
            auto writer = makeObject<PopUpCellWriter>();
            writer->initTextCell("");
            writer->m_extra = std::move(extra);
            return writer;
        }
        // The button cell's part is written as usual; `extra` then adds pop-up keys or none, so
        // each test decides exactly which of them the reader finds.
        void encodeWithCoder(Coder& coder) const override
        {
            ButtonCell::encodeWithCoder(coder);
            m_extra(coder);
        }

    protected:
        PopUpCellWriter() = default;

    private:
        std::function<void(Coder&)> m_extra;
    };
    PLAT_DEFINE_CLASS(PopUpCellWriter)

    class PopUpButtonTest : public ControlTest {
    protected:
        // The button comes back placed in the window, with Red selected as the first item added
        // (or serving as the title item of a pull-down) and its action going to `recorder`.
        Ref<PopUpButton> popUp(bool pullsDown = false)
        {
            Ref<PopUpButton> button = PopUpButton::create(makeRect(40, 60, 140, 26), pullsDown);
            button->addItemsWithTitles({ "Red", "Green", "Blue" });
            button->setTarget(recorder);
            button->setAction(ActionRecorder::action());
            return place(button);
        }
        // Once the menu is open: notes the titles it shows and where, then chooses `title` (or
        // presses Escape for none).
        void whenOpen(std::optional<std::string> title)
        {
            // Has to be armed before the click that opens the menu, because the test gets no turn
            // of its own while the menu tracks the mouse. The timer fires once, so each opening
            // needs a new call. `title` is copied into the closure, as this method has returned by
            // the time it runs.
            m_look = Timer::create(0.2, Repeats::No, [this, title](Timer&) {
                for (const Ref<Window>& w : Window::allWindows()) {
                    // Windows that are no menus, such as the one holding the button, give null
                    // here and are passed over.
                    Ref<MenuWindow> open = objectCast<MenuWindow>(w);
                    if (!open || !open->isVisible())
                        continue;
                    const Ref<MenuView>& view = open->menuView();
                    // Starts the list anew for this opening. Hidden items are left out, which is
                    // how the missing title item of an open pull-down becomes visible to a test.
                    shown.clear();
                    for (const Ref<MenuItem>& item : view->menu()->items()) {
                        if (!item->isHidden())
                            shown.push_back(item->title());
                    }
                    menuFrame = open->frame();
                    // Notes the marked row before the choice below can move the mark. If no item
                    // is marked, selectedRowOnScreen keeps the value it had.
                    for (std::size_t i = 0; i < view->menu()->numberOfItems(); ++i) {
                        if (view->menu()->itemAtIndex(i)->state() == ControlStateValue::On)
                            selectedRowOnScreen = open->convertRectToScreen(
                                view->convertRectToView(view->rectOfItemAtIndex(i), nullptr));
                    }
                    if (!title) {
                        inject().pressKey("\x1b");
                        return;
                    }
                    // `title` must name an item of the open menu, since the item found is
                    // dereferenced directly.
                    const std::size_t index = view->menu()->indexOfItem(*view->menu()->itemWithTitle(*title));
                    const Rect row = view->rectOfItemAtIndex(index);
                    // Goes from the view to its window (a null view) and from there to the screen,
                    // the space in which menuFrame is also measured.
                    rowOnScreen = open->convertRectToScreen(view->convertRectToView(row, nullptr));
                    inject().clickAtScreenPoint({ midX(*rowOnScreen), midY(*rowOnScreen) });
                }
            });
            // Added for the event tracking mode alone, the one the loop runs in while a menu is
            // open; a timer in the default mode would not fire until the menu had closed.
            RunLoop::main().addTimer(m_look, { EventTrackingRunLoopMode });
        }
        // Puts a view of the test's window into screen coordinates, so that it can be compared
        // with the menu's rows and frame.
        Rect onScreen(const View& view) const
        {
            return window->convertRectToScreen(view.convertRectToView(view.bounds(), nullptr));
        }

        // Written by the timer while the menu is open and read once run() has returned. The values
        // stay until another opening overwrites them.
        std::vector<std::string> shown;
        Rect menuFrame;
        // Stays empty until a title is chosen from an open menu, so it also tells whether the menu
        // opened at all.
        std::optional<Rect> rowOnScreen;
        std::optional<Rect> selectedRowOnScreen;
        Ref<Timer> m_look;
    };

    TEST_F(PopUpButtonTest, SelectionFollowsIndexTitleAndTagAndShowsInTheTitle)
    {
        Ref<PopUpButton> button = popUp();
        Ref<PopUpButtonCell> cell = button->popUpButtonCell();
        ASSERT_TRUE(cell);
        EXPECT_EQ(button->indexOfSelectedItem(), 0) << "the first item added is selected";
        EXPECT_EQ(button->title(), "Red");
        button->itemAtIndex(2)->setTag(7);
        EXPECT_TRUE(button->selectItemWithTag(7));
        EXPECT_EQ(button->titleOfSelectedItem(), "Blue");
        EXPECT_EQ(button->title(), "Blue");
        EXPECT_EQ(button->itemAtIndex(2)->state(), ControlStateValue::On);
        EXPECT_EQ(button->itemAtIndex(0)->state(), ControlStateValue::Off);
        EXPECT_EQ(button->objectValue(), Value(std::int64_t { 2 })) << "the value is the index";
        // A tag that no item has fails and leaves the selection alone, whereas index -1 further
        // down clears it on purpose.
        EXPECT_FALSE(button->selectItemWithTag(99));
        EXPECT_EQ(button->indexOfSelectedItem(), 2);
        // The value works in both directions: setting 1 selects the item at index 1, Green.
        button->setObjectValue(Value(1));
        EXPECT_EQ(button->titleOfSelectedItem(), "Green");
        button->selectItemAtIndex(-1);
        EXPECT_EQ(button->indexOfSelectedItem(), -1);
        EXPECT_EQ(button->title(), "");
        button->selectItemAtIndex(1);
        // The item is retitled through the menu, without the button being told, and the button
        // must follow.
        button->menu()->itemAtIndex(1)->setTitle("Lime");
        EXPECT_EQ(button->title(), "Lime") << "a retitled item retitles the button";
        // Red and Blue are left. The selection does not slide to Blue, although Blue now has the
        // index that was selected.
        button->menu()->removeItemAtIndex(1);
        EXPECT_EQ(button->indexOfSelectedItem(), -1) << "the selected item left the menu";
        // No item is called Cyan, so setting the title appends one and selects it: Red, Blue
        // becomes Red, Blue, Cyan.
        cell->setTitle("Cyan");
        EXPECT_EQ(button->itemTitles(), (std::vector<std::string> { "Red", "Blue", "Cyan" }));
        EXPECT_EQ(button->titleOfSelectedItem(), "Cyan");
        // Red is already at the front. The old item goes and a new one is appended, so Red, Blue,
        // Cyan becomes Blue, Cyan, Red and not a list of four.
        cell->addItemWithTitle("Red");
        EXPECT_EQ(button->itemTitles(), (std::vector<std::string> { "Blue", "Cyan", "Red" })) << "titles are unique";
    }

    TEST_F(PopUpButtonTest, ThePopUpOpensWithTheSelectedItemOverTheButton)
    {
        Ref<PopUpButton> button = popUp();
        // Green is the middle item, so a menu that lined up its first or last row with the button
        // would fail the check of the row's place below.
        button->selectItemAtIndex(1);
        whenOpen("Blue");
        inject().click(*window, centreOf(*button));
        run();
        const Rect buttonOnScreen = onScreen(*button);
        ASSERT_TRUE(rowOnScreen);
        EXPECT_EQ(shown, (std::vector<std::string> { "Red", "Green", "Blue" }));
        EXPECT_GE(menuFrame.size.width, buttonOnScreen.size.width) << "at least as wide as the button";
        ASSERT_TRUE(selectedRowOnScreen);
        // The timer noted this row before it chose Blue, so it is Green's: the menu is placed by
        // the selection it opens with, not by the one it ends with.
        EXPECT_EQ(midY(*selectedRowOnScreen), midY(buttonOnScreen)) << "the selected row centred on the button";
        // The menu's left edge lies left of the button by the mark column's width less 8, because
        // a row's title begins after the column for its mark.
        EXPECT_EQ(minX(menuFrame), minX(buttonOnScreen) - (MenuView::MarkColumnWidth - 8))
            << "its title over the button's";
        EXPECT_EQ(button->titleOfSelectedItem(), "Blue");
        ASSERT_EQ(recorder->received.size(), 1u);
        EXPECT_EQ(recorder->received.front().sender, button) << "the button's action, sent by the button";
    }

    TEST_F(PopUpButtonTest, APullDownShowsItsTitleItemAndOpensTheRestBelow)
    {
        Ref<PopUpButton> button = popUp(true);
        EXPECT_EQ(button->title(), "Red") << "the first item is the title";
        whenOpen("Blue");
        inject().click(*window, centreOf(*button));
        run();
        EXPECT_EQ(shown, (std::vector<std::string> { "Green", "Blue" })) << "without the title item";
        // Screen y grows upwards, so the menu's top edge (maxY) meeting the button's bottom edge
        // (minY) puts the menu directly underneath.
        EXPECT_EQ(maxY(menuFrame), minY(onScreen(*button))) << "below the button";
        EXPECT_FALSE(button->itemAtIndex(0)->isHidden()) << "shown again afterwards";
        EXPECT_EQ(button->title(), "Red") << "a pull-down keeps its title";
        // The index counts the title item even though it was hidden: Blue was the second row
        // shown, but is item 2 of Red, Green, Blue.
        EXPECT_EQ(button->indexOfSelectedItem(), 2);
        EXPECT_EQ(recorder->received.size(), 1u);
    }

    TEST_F(PopUpButtonTest, AnItemsOwnActionGoesInsteadOfTheButtons)
    {
        Ref<PopUpButton> button = popUp();
        // A second recorder tells the two actions apart: `recorder` stands for the button's and
        // `other` for the item's.
        Ref<ActionRecorder> other = ActionRecorder::create();
        button->itemAtIndex(2)->setTarget(other);
        button->itemAtIndex(2)->setAction(ActionRecorder::action());
        whenOpen("Blue");
        inject().click(*window, centreOf(*button));
        run();
        EXPECT_EQ(button->titleOfSelectedItem(), "Blue") << "selected before the action goes";
        EXPECT_TRUE(recorder->received.empty());
        ASSERT_EQ(other->received.size(), 1u);
        // The sender is the item here; in the tests where the button's action goes out, it is the
        // button.
        EXPECT_EQ(other->received.front().sender, button->itemAtIndex(2));
    }

    TEST_F(PopUpButtonTest, ItemsWithoutAnActionChooseForTheButtonAndStayAsTheirOwnerMadeThem)
    {
        // A menu made elsewhere (a host's, shown by the button): one item has a target but no
        // action, one neither, one both.
        Ref<PopUpButton> button = popUp();
        Ref<ActionRecorder> host = ActionRecorder::create();
        Ref<Menu> menu = Menu::create("Host");
        Ref<MenuItem> targeted = MenuItem::create("Targeted");
        targeted->setTarget(host);
        Ref<MenuItem> bare = MenuItem::create("Bare");
        Ref<MenuItem> own = MenuItem::create("Own", ActionRecorder::action());
        own->setTarget(host);
        for (const Ref<MenuItem>& item : { targeted, bare, own })
            menu->addItem(item);
        button->setMenu(menu);
        // Both passes use the same menu, so the second also shows that the first left the items
        // usable. Own is not chosen; it is there to show that an item with its own action is left
        // as it was.
        for (const char* title : { "Targeted", "Bare" }) {
            SCOPED_TRACE(title);
            // The recorder gathers actions from one opening to the next, and each pass expects
            // exactly one.
            recorder->received.clear();
            whenOpen(title);
            inject().click(*window, centreOf(*button));
            run();
            EXPECT_EQ(button->titleOfSelectedItem(), title) << "the choice is taken";
            ASSERT_EQ(recorder->received.size(), 1u) << "and the button's action sent";
            EXPECT_EQ(recorder->received.front().sender, button);
            EXPECT_TRUE(host->received.empty());
            // A target without an action does not count as an action of the item's own, so the
            // button sends its action for both items. However the choice reaches the button, all
            // three items must come out with the targets and actions they went in with.
            EXPECT_FALSE(targeted->action());
            EXPECT_EQ(targeted->target(), host);
            EXPECT_FALSE(bare->action());
            EXPECT_FALSE(bare->target());
            EXPECT_EQ(own->action(), ActionRecorder::action());
            EXPECT_EQ(own->target(), host);
        }
    }

    TEST_F(PopUpButtonTest, ACancelledMenuChangesNothing)
    {
        Ref<PopUpButton> button = popUp();
        // Without a title the timer presses Escape: the menu opens and its three titles are noted,
        // but nothing is chosen.
        whenOpen(std::nullopt);
        inject().click(*window, centreOf(*button));
        run();
        EXPECT_EQ(shown.size(), 3u);
        EXPECT_EQ(button->indexOfSelectedItem(), 0);
        EXPECT_TRUE(recorder->received.empty());
        button->setEnabled(false);
        shown.clear();
        inject().click(*window, centreOf(*button));
        run();
        EXPECT_TRUE(shown.empty()) << "a disabled button opens nothing";
    }

    TEST_F(PopUpButtonTest, TheTitleLeavesRoomForTheArrows)
    {
        Ref<PopUpButton> button = popUp();
        Ref<PopUpButtonCell> cell = button->popUpButtonCell();
        const Rect arrows = cell->arrowRectForBounds(button->bounds());
        const Rect title = cell->titleRectForBounds(button->bounds());
        EXPECT_EQ(arrows.size.width, 16);
        // The title may touch the arrows' left edge but not pass it, or long titles would run
        // under them.
        EXPECT_LE(maxX(title), minX(arrows));
        // The arrows' width follows the control size: 16 at the size the button starts with, 12 at
        // mini.
        cell->setControlSize(ControlSize::Mini);
        EXPECT_EQ(cell->arrowRectForBounds(button->bounds()).size.width, 12);
        cell->setArrowPosition(PopUpArrowPosition::NoArrow);
        EXPECT_EQ(cell->arrowRectForBounds(button->bounds()), Rect {});
        // With no arrow there is nothing to leave room for, so the title gets the plain button
        // cell's rect. Naming ButtonCell in the call gets that version even if the pop-up cell
        // overrides it.
        EXPECT_EQ(cell->titleRectForBounds(button->bounds()), cell->ButtonCell::titleRectForBounds(button->bounds()));
        // Draws once in the mini size without arrows; nothing is compared, it is enough that the
        // drawing runs through.
        window->display();
    }

    TEST_F(PopUpButtonTest, ACopyHasAMenuOfItsOwn)
    {
        Ref<PopUpButton> button = popUp();
        button->selectItemAtIndex(2);
        Ref<PopUpButtonCell> copy = objectCast<PopUpButtonCell>(button->cell()->clone());
        ASSERT_TRUE(copy);
        // The selection mark sits on the items themselves, so with a shared menu a selection in
        // the copy would show in the button too.
        EXPECT_NE(copy->menu(), button->menu());
        EXPECT_EQ(copy->itemTitles(), button->itemTitles());
        EXPECT_EQ(copy->indexOfSelectedItem(), 2);
        copy->selectItemAtIndex(0);
        EXPECT_EQ(button->indexOfSelectedItem(), 2);
    }

    TEST_F(PopUpButtonTest, ObserversOfTheSelectedItemHearEverySelection)
    {
        Ref<PopUpButton> button = popUp();
        std::vector<Value> heard;
        KeyValueObservationToken token = button->observe("selectedItem", KeyValueObservingOptions::New,
            [&](const std::string&, const KeyValueChange& change) { heard.push_back(change.newValue); });
        button->selectItemAtIndex(1);
        EXPECT_TRUE(button->selectItemWithTag(0));
        EXPECT_FALSE(button->selectItemWithTag(99)) << "no item, no notice";
        whenOpen("Blue");
        inject().click(*window, centreOf(*button));
        run();
        // One notice each for index 1, tag 0 and the choice of Blue; the failed search for tag 99
        // added none.
        ASSERT_EQ(heard.size(), 3u);
        EXPECT_EQ(heard[0].objectAs<MenuItem>(), button->itemAtIndex(1));
        EXPECT_EQ(heard[2].objectAs<MenuItem>(), button->itemAtIndex(2)) << "a choice in the open menu";
        // Replacing the menu drops the selection along with the old items, and observers hear that
        // as a change to null.
        button->setMenu(Menu::create());
        ASSERT_EQ(heard.size(), 4u);
        EXPECT_TRUE(heard[3].isNull()) << "a new menu has nothing selected";
    }

    TEST_F(PopUpButtonTest, ArchivesKeepTheMenuTheSelectionAndTheSettings)
    {
        Ref<PopUpButton> button = popUp();
        Ref<PopUpButtonCell> cell = button->popUpButtonCell();
        button->selectItemAtIndex(2);
        // These three differ from what a cell takes when its archive says nothing (centred arrow,
        // MaxY edge, state altered), so a setting lost on the way would show. Selecting the last
        // item does the same for the index.
        cell->setArrowPosition(PopUpArrowPosition::ArrowAtBottom);
        cell->setPreferredEdge(RectEdge::MinX);
        cell->setAltersStateOfSelectedItem(false);

        // Archives the whole button, so the cell comes back as part of it; the sequential archive
        // further down holds the cell alone.
        std::optional<Data> keyed = KeyedArchiver::archivedData(Value(Ref<Object>(button)));
        ASSERT_TRUE(keyed);
        Error error;
        Ref<PopUpButton> decoded = KeyedUnarchiver::unarchivedObject(*keyed, &error).objectAs<PopUpButton>();
        ASSERT_TRUE(decoded) << error.localizedDescription();
        Ref<PopUpButtonCell> back = decoded->popUpButtonCell();
        ASSERT_TRUE(back) << "the cell comes back as a pop-up cell";
        EXPECT_EQ(decoded->itemTitles(), button->itemTitles());
        EXPECT_EQ(decoded->titleOfSelectedItem(), "Blue");
        EXPECT_EQ(back->arrowPosition(), PopUpArrowPosition::ArrowAtBottom);
        EXPECT_EQ(back->preferredEdge(), RectEdge::MinX);
        EXPECT_FALSE(back->altersStateOfSelectedItem());
        EXPECT_TRUE(back->usesItemFromMenu());
        EXPECT_FALSE(back->pullsDown());

        // The sequential form keeps the settings; menus live in keyed archives only.
        cell->setPullsDown(true);
        std::optional<Data> sequential = Archiver::archivedData(Value(Ref<Object>(cell)));
        ASSERT_TRUE(sequential);
        Ref<PopUpButtonCell> read = Unarchiver::unarchivedObject(*sequential).objectAs<PopUpButtonCell>();
        ASSERT_TRUE(read);
        EXPECT_TRUE(read->pullsDown());
        EXPECT_EQ(read->arrowPosition(), PopUpArrowPosition::ArrowAtBottom);
        EXPECT_EQ(read->preferredEdge(), RectEdge::MinX);
        // The items are not in this form, yet the cell has to come back with an empty menu and not
        // with none.
        EXPECT_EQ(read->numberOfItems(), 0u);
        ASSERT_TRUE(read->menu());
    }

    TEST_F(PopUpButtonTest, ArchivedSettingsOutOfRangeGiveTheDefaults)
    {
        struct Row {
            const char* name;
            std::function<void(Coder&)> write;
        };
        const Row rows[] = {
            { "nothing of the pop-up", [](Coder&) {} },
            { "values out of range",
                [](Coder& coder) {
                    // Index 7 has no item to point at, since no menu is written with it; 9 and -2
                    // name no arrow position and no edge. Each must give way to its default and
                    // not be turned into an enum value as it stands.
                    coder.encodeInt64(7, "PopUpSelectedIndex");
                    coder.encodeInt32(9, "PopUpArrowPosition");
                    coder.encodeInt32(-2, "PopUpPreferredEdge");
                } },
        };
        // Archives the writer under the pop-up cell's name, so that the unarchiver builds a real
        // PopUpButtonCell from these contents. The last case below relies on it as well.
        PopUpCellWriter::staticClass().setArchivedName("PopUpButtonCell");
        for (const Row& row : rows) {
            SCOPED_TRACE(row.name);
            std::optional<Data> data
                = KeyedArchiver::archivedData(Value(Ref<Object>(PopUpCellWriter::create(row.write))));
            ASSERT_TRUE(data);
            Error error;
            Ref<PopUpButtonCell> read = KeyedUnarchiver::unarchivedObject(*data, &error).objectAs<PopUpButtonCell>();
            // Bad or absent settings do not fail the decoding; both rows give a usable cell with
            // an empty menu.
            ASSERT_TRUE(read) << error.localizedDescription();
            ASSERT_TRUE(read->menu());
            EXPECT_EQ(read->numberOfItems(), 0u);
            EXPECT_EQ(read->indexOfSelectedItem(), -1);
            EXPECT_EQ(read->arrowPosition(), PopUpArrowPosition::ArrowAtCenter);
            EXPECT_EQ(read->preferredEdge(), RectEdge::MaxY);
            EXPECT_TRUE(read->usesItemFromMenu());
            EXPECT_TRUE(read->altersStateOfSelectedItem());
        }
        // A menu that is no menu is refused with an error.
        std::optional<Data> foreign = KeyedArchiver::archivedData(Value(Ref<Object>(PopUpCellWriter::create(
            [](Coder& coder) { coder.encodeObject(Value(std::string("Red")), "PopUpMenu"); }))));
        // A wrong type under the menu's key is treated more strictly than a number out of range:
        // no default stands in for it, and the whole decoding gives no object.
        ASSERT_TRUE(foreign);
        Error error;
        EXPECT_FALSE(KeyedUnarchiver::unarchivedObject(*foreign, &error).object());
        EXPECT_NE(error.code(), 0);
    }

} // namespace
} // namespace test
