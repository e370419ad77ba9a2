// The framework's lists: context menus and column widths from the table's and outline's
// delegates, the pop-up cell's offsets in tables, the table pop-up's row selection and its cell
// view, and the image-and-text cell's layout.
#include "ControlsTestSupport.h"
#include "Framework/Controls/HCImageAndTextCell.h"
#include "Framework/Controls/HCPopUpButton.h"
#include "Framework/Controls/HCTableView.h"
#include "Framework/Core/Halcyon.h"
#include "Platform/Foundation/Event.h"
#include "Platform/UI/Menu.h"
#include "Platform/UI/ScrollView.h"
#include "Platform/UI/TextView.h"
#include "Platform/UI/Window.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

using namespace plat;

namespace {

// A table's and an outline's data source and delegate, answering only what it is told to.
class Lists : public Object,
              public TableViewDataSource,
              public TableViewDelegate,
              public HCTableViewDelegate,
              public OutlineViewDataSource,
              public HCOutlineViewDelegate {
    PLAT_OBJECT(Lists, Object)
public:
    // The caller names the optional selectors this delegate should claim. The four data source
    // selectors are added whatever the caller passes, so even create({}) yields a list that fills
    // with rows.
    static Ref<Lists> create(std::set<std::string> answered)
    {
        auto lists = makeObject<Lists>();
        lists->answered = std::move(answered);
        for (const char* selector : { "numberOfRowsInTableView:", "tableView:objectValueForTableColumn:row:",
                 "outlineView:numberOfChildrenOfItem:", "outlineView:child:ofItem:" })
            lists->answered.insert(selector);
        // The items are there for their identity: the outline hands one back as the item of a row,
        // and outlineViewMenuForColumnItem finds the row number by comparing it with these three.
        // Their Menu type plays no part.
        for (int i = 0; i < 3; ++i)
            lists->items.push_back(Menu::create("item"));
        return lists;
    }
    bool respondsToSelector(Selector selector) const override
    {
        // Overriding a method in C++ is not enough to have it used. It counts as implemented once
        // its selector is in the set, which lets one class play both a silent delegate and an
        // answering one.
        return answered.count(selector.name()) || Object::respondsToSelector(selector);
    }
    // Keep this equal to the number of items made in create(): the outline counts the items
    // instead, and the tests expect three rows of both.
    std::int64_t numberOfRowsInTableView(TableView&) override { return 3; }
    Value tableViewObjectValueForTableColumn(TableView&, TableColumn*, std::int64_t row) override
    {
        return Value("Row " + std::to_string(row));
    }
    Ref<View> tableViewViewForTableColumn(TableView&, TableColumn*, std::int64_t) override
    {
        // Builds a fresh cell view at each call. The button goes in twice, as a subview and as the
        // pop-up button, and a test later gets it back through popupButton().
        Ref<HCPopUpButtonTableCellView> cellView = HCPopUpButtonTableCellView::create(makeRect(0, 0, 100, 17));
        Ref<HCTablePopUpButton> button = HCTablePopUpButton::create(makeRect(0, 0, 100, 17));
        button->addItemsWithTitles({ "One", "Two" });
        button->setEnabled(false); // its menu stays shut: the selection is what the tests look at
        cellView->addSubview(button);
        cellView->setPopupButton(button);
        return cellView;
    }
    Ref<Menu> tableViewMenuForColumnRow(HCTableView&, TableColumn* column, std::int64_t row) override
    {
        // Logs the question as column identifier and row, such as "name 1". A click beside the
        // columns comes with a null column and is logged as "none 1".
        asked.push_back((column ? column->identifier() : "none") + " " + std::to_string(row));
        return menu;
    }
    // The column index is part of the width, so column 0 gives 40 and column 1 would give 41. The
    // outline's answer is 77, so a mix-up of the two delegates would show.
    double tableViewSizeToFitWidthOfColumn(HCTableView&, std::int64_t column) override { return 40.0 + column; }
    std::int64_t outlineViewNumberOfChildrenOfItem(OutlineView&, const Ref<Object>& item) override
    {
        // A null item stands for the root, which has the three items as children. Any other item
        // has none, so the outline is a flat list of three rows.
        return item ? 0 : static_cast<std::int64_t>(items.size());
    }
    Ref<Object> outlineViewChildOfItem(OutlineView&, std::int64_t index, const Ref<Object>&) override
    {
        // The parent is ignored because the root alone reports children. The index is not checked,
        // so it must stay below the count given above.
        return items[static_cast<std::size_t>(index)];
    }
    Ref<Menu> outlineViewMenuForColumnItem(HCOutlineView&, TableColumn* column, const Ref<Object>& item) override
    {
        // Stays "none" when the item is null or not among the items, which is how a click below
        // the last row is logged.
        std::string row = "none";
        for (std::size_t i = 0; i < items.size(); ++i) {
            if (items[i] == item)
                row = std::to_string(i);
        }
        asked.push_back((column ? column->identifier() : "none") + " " + row);
        return menu;
    }
    double outlineViewSizeToFitWidthOfColumn(HCOutlineView&, std::int64_t) override { return 77.0; }

    // Read afresh at each respondsToSelector call, so a test can withdraw a selector from a
    // delegate already in use by erasing it here.
    std::set<std::string> answered;
    std::vector<Ref<Object>> items;
    // The menu questions in the order they came. Comparing the whole vector also shows that no
    // further question was asked.
    std::vector<std::string> asked;
    Ref<Menu> menu = Menu::create("Context");

protected:
    Lists() = default;
};
PLAT_DEFINE_CLASS(Lists)

class ListsTest : public controlstest::WindowedControlsTest {
protected:
    // A table (or outline) of one column 120 wide, in a scroll view, three rows of 17.
    template <class T> Ref<T> list(const Ref<Lists>& lists)
    {
        // The view is 177 high while three rows of 17 take 51 plus any spacing, which leaves y 150
        // free as a point below the rows.
        Ref<ScrollView> scrollView = ScrollView::create(makeRect(0, 0, 300, 200));
        Ref<T> view = T::create(makeRect(0, 0, 300, 177));
        Ref<HCTableColumn> column = HCTableColumn::create("name");
        column->setWidth(120);
        view->addTableColumn(column);
        // Delegate and data source are both in place before reloadData, which is when the rows are
        // read.
        view->setDelegate(lists);
        view->setDataSource(lists);
        scrollView->setDocumentView(view);
        window->contentView()->addSubview(scrollView);
        view->reloadData();
        return view;
    }
    Ref<Event> click(const View& view, Point point, EventType type = EventType::RightMouseDown)
    {
        // The point is given in the view's own coordinates, while an event carries window
        // coordinates, hence the conversion to a null view. The view must already be in the
        // window. The event is only built here; the caller passes it to the method under test.
        const Point base = view.convertPointToView(point, nullptr);
        return Event::mouseEvent(type, base, 0, 0, window->windowNumber(), 0, 1, 1.0f);
    }
};

TEST_F(ListsTest, TheTablesDelegateGivesTheMenuOfTheCellUnderTheClick)
{
    Ref<Lists> lists = Lists::create({ "tableView:menuForColumn:row:" });
    Ref<HCTableView> table = list<HCTableView>(lists);
    // The middle of the row keeps the click away from the row's edges. Of the x values used below,
    // 20 lies inside the 120 wide column and 250 beyond it.
    const double y = midY(table->rectOfRow(1));
    EXPECT_EQ(table->menuForEvent(click(*table, { 20, y })), lists->menu);
    EXPECT_EQ(table->menuForEvent(click(*table, { 250, y })), lists->menu) << "beside the columns";
    EXPECT_EQ(table->menuForEvent(click(*table, { 20, 150 })), nullptr) << "below the rows: no menu";
    EXPECT_EQ(lists->asked, (std::vector<std::string> { "name 1", "none 1" })) << "nothing asked below the rows";

    // The delegate stays the same object and is not set again, so the table has to notice that the
    // selector is gone when the next click comes.
    lists->answered.erase("tableView:menuForColumn:row:");
    Ref<Menu> own = Menu::create("Own");
    table->setMenu(own);
    EXPECT_EQ(table->menuForEvent(click(*table, { 20, y })), own) << "without the delegate's menus, the platform's";
}

TEST_F(ListsTest, TheOutlinesDelegateIsAskedAlsoBelowTheRows)
{
    Ref<Lists> lists = Lists::create({ "outlineView:menuForColumn:item:" });
    Ref<HCOutlineView> outline = list<HCOutlineView>(lists);
    // An assertion that stops the test, because the next line needs row 2 to exist.
    ASSERT_EQ(outline->numberOfRows(), 3);
    EXPECT_EQ(outline->menuForEvent(click(*outline, { 30, midY(outline->rectOfRow(2)) })), lists->menu);
    // Unlike the table, the outline passes the question on with a null item. The column is still
    // worked out from x: 30 gives "name none", 250 gives "none none".
    EXPECT_EQ(outline->menuForEvent(click(*outline, { 30, 150 })), lists->menu);
    EXPECT_EQ(outline->menuForEvent(click(*outline, { 250, 150 })), lists->menu);
    EXPECT_EQ(lists->asked, (std::vector<std::string> { "name 2", "name none", "none none" }));
}

TEST_F(ListsTest, ColumnsFitTheDelegatesWidthOrAskForTheStandardOne)
{
    Ref<Lists> quiet = Lists::create({});
    // -1 is the result when the delegate does not claim the selector; no width of its own is made
    // up here.
    EXPECT_EQ(list<HCTableView>(quiet)->sizeToFitWidthOfColumn(0), -1.0);
    EXPECT_EQ(list<HCOutlineView>(quiet)->sizeToFitWidthOfColumn(0), -1.0);
    Ref<Lists> sizing = Lists::create({ "tableView:sizeToFitWidthOfColumn:", "outlineView:sizeToFitWidthOfColumn:" });
    EXPECT_EQ(list<HCTableView>(sizing)->sizeToFitWidthOfColumn(0), 40.0);
    EXPECT_EQ(list<HCOutlineView>(sizing)->sizeToFitWidthOfColumn(0), 77.0);
}

TEST_F(ListsTest, TablesTrackNoMouseMovementAndTakeTheMainAppearance)
{
    Ref<HCTableView> table = HCTableView::create(makeRect(0, 0, 100, 100));
    // Asks for tracking on purpose: the getter must still say false, so the table has to disregard
    // the request.
    table->setMouseTrackingEnabled(true);
    EXPECT_FALSE(table->isMouseTrackingEnabled());
    EXPECT_EQ(table->_preferredAppearance(), Halcyon::mainAppearance());
    EXPECT_EQ(HCTableHeaderView::create()->_preferredAppearance(), Halcyon::mainAppearance());
    EXPECT_EQ(HCTableColumn::create("x")->className(), "HCTableColumn");
    EXPECT_EQ(HCTableHeaderCell::createTextCell("T")->stringValue(), "T");
}

TEST_F(ListsTest, PopUpCellsMoveByTheTablesRowHeight)
{
    // Both offsets are in points: drawingUp is taken from the y of the drawing rectangle,
    // titleDown is added to the y of the title afterwards. At row height 20 the title is laid out
    // in bounds moved up by 2 and then lowered by 3.
    struct Row {
        double rowHeight;
        double drawingUp;
        double titleDown;
    };
    // The offsets belong to particular heights and not to a range: 17 and 20 have them, while 18
    // between them has none.
    const Row rows[] = {
        { 16, 0, 0 },
        { 17, 1, 3 },
        { 18, 0, 0 },
        { 20, 2, 3 },
        { 22.5, 2, 4 },
        { 26, 3, 7 },
        { 27, 0, 0 },
    };
    const Rect bounds = makeRect(0, 0, 120, 22);
    // The platform's own cell is the reference, so the expectations are differences from it and
    // hold whatever its absolute layout is.
    Ref<PopUpButtonCell> plain = PopUpButtonCell::create();
    const Rect plainDrawing = plain->drawingRectForBounds(bounds);
    const Rect plainTitle = plain->titleRectForBounds(bounds);
    Ref<HCTableView> table = HCTableView::create(makeRect(0, 0, 200, 100));
    for (const Row& row : rows) {
        SCOPED_TRACE(row.rowHeight);
        Ref<HCPopUpButtonCell> cell = HCPopUpButtonCell::create();
        cell->setControlView(table);
        // The height changes after the cell got its control view, so the cell has to read it from
        // the table when a rectangle is asked for.
        table->setRowHeight(row.rowHeight);
        EXPECT_EQ(cell->drawingRectForBounds(bounds).origin.y, plainDrawing.origin.y - row.drawingUp);
        // The platform lays the title out in the drawing rectangle, so it moves with that first.
        const Rect movedBounds = offsetRect(bounds, 0, -row.drawingUp);
        EXPECT_EQ(
            cell->titleRectForBounds(bounds).origin.y, plain->titleRectForBounds(movedBounds).origin.y + row.titleDown);
        EXPECT_EQ(cell->titleRectForBounds(bounds).origin.x, plainTitle.origin.x);
    }
    Ref<HCPopUpButtonCell> outside = HCPopUpButtonCell::create();
    EXPECT_EQ(outside->titleRectForBounds(bounds), plainTitle) << "no offsets outside a table";
}

TEST_F(ListsTest, RightAlignedPopUpTitlesKeepClearOfTheArrows)
{
    const Rect bounds = makeRect(0, 0, 120, 16);
    struct Row {
        ControlSize size;
        double spacing;
    };
    for (const Row row :
        { Row { ControlSize::Regular, 5 }, Row { ControlSize::Small, 4 }, Row { ControlSize::Mini, 3 } }) {
        SCOPED_TRACE(static_cast<int>(row.size));
        EXPECT_EQ(HCPopUpButtonCell::_customArrowSpacingForControlSize(row.size), row.spacing);
        Ref<PopUpButtonCell> plain = PopUpButtonCell::create();
        Ref<HCPopUpButtonCell> cell = HCPopUpButtonCell::create();
        // The cast gives both entries the same type for the list. They refer to the two cells
        // above, so size and alignment are set on those cells themselves.
        for (const Ref<PopUpButtonCell>& c : { plain, Ref<PopUpButtonCell>(cell) }) {
            c->setControlSize(row.size);
            c->setAlignment(TextAlignment::Right);
        }
        // Moving left by the spacing keeps the title off the arrows: a Regular cell's title starts
        // 5 before the platform's, a Mini one's 3.
        EXPECT_EQ(cell->titleRectForBounds(bounds).origin.x, plain->titleRectForBounds(bounds).origin.x - row.spacing);
    }
    // A size outside the three above falls back to 5, the same as Regular.
    EXPECT_EQ(HCPopUpButtonCell::_customArrowSpacingForControlSize(static_cast<ControlSize>(7)), 5.0);
    Ref<HCPopUpButton> button = HCPopUpButton::create(makeRect(0, 0, 100, 22));
    EXPECT_TRUE(objectCast<HCPopUpButtonCell>(button->cell()));
    EXPECT_TRUE(objectCast<HCPopUpButtonCell>(HCTablePopUpButton::create(makeRect(0, 0, 100, 22))->cell()));
}

TEST_F(ListsTest, ATablePopUpSelectsItsRowBeforeItOpens)
{
    Ref<Lists> lists = Lists::create({ "tableView:viewForTableColumn:row:" });
    Ref<HCTableView> table = list<HCTableView>(lists);
    // Needed for the second half, where rows 0 and 1 are selected together.
    table->setAllowsMultipleSelection(true);
    table->tile();
    // Gives null when the row has no cell view or one of another class, so the assertion below can
    // stop the test before the button is used.
    auto buttonAt = [&](std::int64_t row) {
        Ref<HCPopUpButtonTableCellView> cellView
            = objectCast<HCPopUpButtonTableCellView>(table->viewAtColumn(0, row, false));
        return cellView ? cellView->popupButton() : nullptr;
    };
    ASSERT_TRUE(buttonAt(2));
    Ref<HCTablePopUpButton> third = buttonAt(2);
    third->mouseDown(click(*third, { 5, 5 }, EventType::LeftMouseDown));
    EXPECT_EQ(table->selectedRowIndexes(), IndexSet(2)) << "an unselected row becomes the selection";
    EXPECT_EQ(window->firstResponder(), table);
    EXPECT_TRUE(table->rowViewAtRow(2, false)->isSelected());

    // The false replaces the selection instead of extending it, so row 2 from the first half drops
    // out.
    table->selectRowIndexes(IndexSet { 0, 1 }, false);
    // Row 0 is one of the two selected rows. If the button selected its row regardless, the result
    // would be row 0 alone.
    Ref<HCTablePopUpButton> first = buttonAt(0);
    first->mouseDown(click(*first, { 5, 5 }, EventType::LeftMouseDown));
    EXPECT_EQ(table->selectedRowIndexes(), (IndexSet { 0, 1 })) << "a selected row keeps a multiple selection";
}

TEST_F(ListsTest, APopUpCellViewCentresItsButtonAndForgetsTheRowsObjects)
{
    Ref<HCPopUpButtonTableCellView> cellView = HCPopUpButtonTableCellView::create(makeRect(0, 0, 100, 20));
    Ref<HCTablePopUpButton> button = HCTablePopUpButton::create(makeRect(0, 0, 80, 17));
    cellView->addSubview(button);
    cellView->setPopupButton(button);
    // Constraints place the button from now on, so its autoresizing mask must not add competing
    // ones.
    EXPECT_FALSE(button->translatesAutoresizingMaskIntoConstraints());
    // Stops the test on a wrong count, since the loop below reads indexes 0 to 2.
    ASSERT_EQ(cellView->centringConstraints().size(), 3u);
    struct Expected {
        LayoutAttribute attribute;
        double constant;
    };
    // The order matters, as the loop compares by index. Leading and trailing at 0 make the button
    // as wide as the cell view; the vertical centre is off by 1.
    const Expected expected[]
        = { { LayoutAttribute::CenterY, -1.0 }, { LayoutAttribute::Leading, 0 }, { LayoutAttribute::Trailing, 0 } };
    for (std::size_t i = 0; i < 3; ++i) {
        const Ref<LayoutConstraint>& c = cellView->centringConstraints()[i];
        EXPECT_EQ(c->firstItem(), button);
        EXPECT_EQ(c->firstAttribute(), expected[i].attribute);
        EXPECT_EQ(c->secondItem(), cellView);
        EXPECT_EQ(c->secondAttribute(), expected[i].attribute);
        EXPECT_EQ(c->constant(), expected[i].constant);
        // The constraints are held by the cell view, which is why looking at
        // cellView->constraints() further down can show that they were removed.
        EXPECT_EQ(c->holder(), cellView);
    }
    // A copy of the references, so the comparison after setting the same button tells kept
    // constraints from newly made ones.
    const std::vector<Ref<LayoutConstraint>> old = cellView->centringConstraints();
    cellView->setPopupButton(button);
    EXPECT_EQ(cellView->centringConstraints(), old) << "the same button keeps its constraints";
    cellView->setPopupButton(nullptr);
    EXPECT_TRUE(cellView->centringConstraints().empty());
    EXPECT_TRUE(cellView->constraints().empty()) << "the old ones left the cell view";

    cellView->setPopupButton(button);
    button->addItemsWithTitles({ "A", "B" });
    // Counts the menu items that carry an object: 2 after fill(), 0 once they have been cleared.
    auto represented = [&] {
        int count = 0;
        for (const Ref<MenuItem>& item : button->menu()->items())
            count += item->representedObject() ? 1 : 0;
        return count;
    };
    auto fill = [&] {
        for (const Ref<MenuItem>& item : button->menu()->items())
            item->setRepresentedObject(Menu::create("row"));
    };
    fill();
    cellView->setObjectValue(Value("kept"));
    EXPECT_EQ(represented(), 2) << "a value keeps them";
    cellView->setObjectValue(Value());
    EXPECT_EQ(represented(), 0) << "no value clears them";
    // The items were just emptied, so they are filled again; otherwise the count after
    // prepareForReuse would be 0 without it doing anything.
    fill();
    cellView->prepareForReuse();
    EXPECT_EQ(represented(), 0) << "reuse clears them";
}

TEST_F(ListsTest, ImageAndTextCellsPlaceTheImageBeforeTheText)
{
    Ref<HCImageAndTextCell> cell = HCImageAndTextCell::createTextCell("Clips");
    cell->setImage(Image::create({ 16, 16 }));
    const Rect frame = makeRect(10, 30, 200, 20);
    Rect text;
    Rect image;
    // With no view the margin is 4: the text starts at 10 + 16 + 4 = 30 and keeps 200 - 20 = 180
    // of the width. The image rectangle takes the image's width but the frame's height.
    cell->_textRect(&text, &image, frame, nullptr);
    EXPECT_EQ(image, makeRect(10, 32, 16, 20)) << "2 below the top: ceil of half the 4 to spare";
    EXPECT_EQ(text, makeRect(30, 30, 180, 20)) << "4 after the image";
    Ref<HCTableView> sourceList = HCTableView::create(makeRect(0, 0, 200, 100));
    sourceList->setSelectionHighlightStyle(TableViewSelectionHighlightStyle::SourceList);
    // The image rectangle may be null when just the text's is wanted. The source list margin gives
    // 10 + 16 + 3 = 29.
    cell->_textRect(&text, nullptr, frame, sourceList.get());
    EXPECT_EQ(minX(text), 29) << "3 after it in a source list";
    EXPECT_EQ(cell->_imageRightMarginInView(HCTableView::create(makeRect(0, 0, 10, 10)).get()), 4.0);

    Ref<HCTextFieldCell> plain = HCTextFieldCell::createTextCell("Clips");
    // The plain text cell with the same title supplies the text's width, so what remains is the
    // image's 16 and the margin's 4.
    EXPECT_EQ(cell->cellSize().width, plain->cellSize().width + 16 + 4);
    Ref<HCImageAndTextCell> copy = objectCast<HCImageAndTextCell>(cell->clone());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->image(), cell->image()) << "a copy shares the image";

    Ref<HCImageAndTextCell> bare = HCImageAndTextCell::createTextCell("Clips");
    EXPECT_EQ(bare->cellSize().width, plain->cellSize().width + 4) << "the margin stays without an image";
    EXPECT_EQ(bare->_imageRectForCellRect(frame, nullptr), Rect {});
}

TEST_F(ListsTest, ImageAndTextCellsEditInTheTextAndHitTheImage)
{
    Ref<Control> host = Control::create(makeRect(0, 0, 240, 40));
    window->contentView()->addSubview(host);
    Ref<HCImageAndTextCell> cell = HCImageAndTextCell::createTextCell("Clips");
    cell->setEditable(true);
    cell->setImage(Image::create({ 16, 16 }));
    const Rect frame = makeRect(10, 10, 200, 20);
    Ref<TextView> editor = window->fieldEditor(true, host);
    // The range 0 to 5 covers all of "Clips". The editor must end up inside the host, at the
    // text's rectangle, which starts at 10 + 16 + 4 = 30.
    cell->selectWithFrame(frame, host.get(), editor, host, 0, 5);
    ASSERT_EQ(editor->superview(), host);
    EXPECT_GE(minX(editor->frame()), 30) << "the text's rectangle";
    // The same editor serves the second cell, so the first one gives it up before that cell
    // starts.
    cell->endEditing(editor);

    Ref<HCImageAndTextCell> bare = HCImageAndTextCell::createTextCell("Clips");
    bare->setEditable(true);
    bare->selectWithFrame(frame, host.get(), editor, host, 0, 5);
    EXPECT_LT(minX(editor->frame()), 30) << "no image: the whole frame";
    bare->endEditing(editor);

    // Host views are flipped, so the image's hit rectangle starts an image's height higher.
    EXPECT_EQ(cell->hitTestForEvent(click(*host, { 12, 10 }, EventType::LeftMouseDown), frame, host.get()),
        CellHitResult::ContentArea);
    // The image spans x 10 to 26 and the margin reaches to 30, so 28 is past the image and still
    // counts as a hit on it.
    EXPECT_EQ(cell->hitTestForEvent(click(*host, { 28, 10 }, EventType::LeftMouseDown), frame, host.get()),
        CellHitResult::ContentArea)
        << "the margin counts";
    // At x 100 the click is well inside the text, so it must not be taken for the image. Which
    // other result comes back is left open.
    EXPECT_NE(cell->hitTestForEvent(click(*host, { 100, 20 }, EventType::LeftMouseDown), frame, host.get()),
        CellHitResult::ContentArea);
}

} // namespace
