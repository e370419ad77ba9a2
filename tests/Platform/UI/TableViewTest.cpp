// Tables: row geometry, data from the data source by selector, only the rows on screen made and
// drawn, selection by mouse and keyboard with its checks, rows coming and going, column resizing,
// cell editing through the field editor, and which clicks the rows' controls take.
#include "Platform/UI/TableView.h"
#include "ControlTestSupport.h"
#include "Platform/Foundation/Exception.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/Text.h"
#include "Platform/Graphics/Appearance.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/SplitView.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

using namespace plat;

namespace test {

// A data source and delegate over a list of names, answering only the calls it is told to.
class NameList : public Object, public TableViewDataSource, public TableViewDelegate {
    PLAT_OBJECT(NameList, Object)
public:
    // `answered` names the optional selectors a test wants switched on. The row count and the cell
    // values are added in any case, since a table without them would have nothing to show.
    static Ref<NameList> create(std::int64_t count, std::set<std::string> answered = {})
    {
        auto list = makeObject<NameList>();
        for (std::int64_t i = 0; i < count; ++i)
            list->names.push_back("Row " + std::to_string(i));
        list->answered = std::move(answered);
        list->answered.insert("numberOfRowsInTableView:");
        list->answered.insert("tableView:objectValueForTableColumn:row:");
        return list;
    }
    bool respondsToSelector(Selector selector) const override
    {
        // Implementing a method is not enough for the table to call it: its selector must be in
        // the set. A test can therefore switch calls on, or erase one later, on the same object.
        return answered.count(selector.name()) || Object::respondsToSelector(selector);
    }
    std::int64_t numberOfRowsInTableView(TableView&) override
    {
        // A set count takes the place of the number of names, which lets a test report a count
        // that no list could have.
        return count.value_or(static_cast<std::int64_t>(names.size()));
    }
    Value tableViewObjectValueForTableColumn(TableView&, TableColumn* column, std::int64_t row) override
    {
        ++valuesAsked;
        // Collects the rows the table asks for, so a test can compare them with the rows on
        // screen.
        asked.insert(row);
        if (column && column->identifier() == "length")
            return Value(static_cast<std::int64_t>(names[static_cast<std::size_t>(row)].size()));
        return Value(names[static_cast<std::size_t>(row)]);
    }
    void tableViewSetObjectValue(TableView&, const Value& value, TableColumn* column, std::int64_t row) override
    {
        // Each edit is recorded as "column row = value", as in "name 1 = Renamed". Just the name
        // column is written back, since the length is derived from the name.
        edits.push_back(
            (column ? column->identifier() : "?") + " " + std::to_string(row) + " = " + value.stringValue());
        if (column && column->identifier() == "name")
            names[static_cast<std::size_t>(row)] = value.stringValue();
    }
    double tableViewHeightOfRow(TableView&, std::int64_t row) override
    {
        // Rows past the end of the list get 17, so a test needs to list heights only as far as
        // they matter.
        return row < static_cast<std::int64_t>(heights.size()) ? heights[static_cast<std::size_t>(row)] : 17;
    }
    bool tableViewShouldSelectRow(TableView&, std::int64_t row) override { return !refused.count(row); }
    IndexSet tableViewSelectionIndexesForProposedSelection(TableView&, const IndexSet& proposed) override
    {
        // A set proposal replaces whatever the table suggests, including with rows that do not
        // exist.
        return proposal ? *proposal : proposed;
    }
    Ref<View> tableViewViewForTableColumn(TableView& tableView, TableColumn* column, std::int64_t) override
    {
        // Asks the table for a cell view it can reuse and makes one only when there is none. The
        // counter therefore shows how well reuse works, and the identifier set on a new view is
        // what lets it be found again later.
        Ref<View> view = tableView.makeViewWithIdentifier(column->identifier(), self());
        if (!view) {
            ++cellViewsMade;
            Ref<TableCellView> cellView = TableCellView::create(makeRect(0, 0, 10, 10));
            cellView->setIdentifier(column->identifier());
            // The button is the first subview of its cell, which the test of clicks in rows counts
            // on when it looks the button up.
            if (withButton)
                cellView->addSubview(Button::create(makeRect(0, 0, 30, 12)));
            view = cellView;
        }
        return view;
    }
    void tableViewDidAddRowView(TableView&, TableRowView&, std::int64_t row) override
    {
        // Row views are logged as "+row" when added and "-row" when removed, in the order the
        // table reports them.
        rowEvents.push_back("+" + std::to_string(row));
    }
    void tableViewDidRemoveRowView(TableView&, TableRowView&, std::int64_t row) override
    {
        rowEvents.push_back("-" + std::to_string(row));
    }
    void tableViewSelectionDidChange(const Notification&) override { ++selectionChanges; }
    bool tableViewShouldEditTableColumn(TableView&, TableColumn*, std::int64_t row) override
    {
        return !readOnly.count(row);
    }

    std::vector<std::string> names;
    // Overrides the number of names while set; resetting it brings the real number back.
    std::optional<std::int64_t> count;
    std::set<std::string> answered;
    std::vector<double> heights;
    // Rows that may not be selected. Rows that may not be edited are kept apart in readOnly.
    std::set<std::int64_t> refused;
    std::set<std::int64_t> readOnly;
    std::optional<IndexSet> proposal;
    std::vector<std::string> edits;
    std::vector<std::string> rowEvents;
    std::set<std::int64_t> asked;
    int valuesAsked {};
    int cellViewsMade {};
    int selectionChanges {};
    bool withButton {};

protected:
    NameList() = default;
};
PLAT_DEFINE_CLASS(NameList)

namespace {

    class TableViewTest : public ControlTest {
    protected:
        void SetUp() override
        {
            ControlTest::SetUp();
            window->setContentSize({ 400, 300 });
        }
        // A table of two columns in a scroll view 300 × 200 (the header takes 23 of it).
        Ref<TableView> table(Ref<NameList> source, bool viewBased = false)
        {
            // Switched on before the source becomes the delegate, so the table finds the answer as
            // soon as it asks.
            if (viewBased)
                source->answered.insert("tableView:viewForTableColumn:row:");
            // The fixture keeps its own reference, so a source created in the call itself outlives
            // the call whatever the table holds on to.
            list = source;
            scrollView = ScrollView::create(makeRect(10, 10, 300, 200));
            scrollView->setHasVerticalScroller(true);
            // 177 is the scroll view's 200 less the 23 of the header.
            Ref<TableView> view = TableView::create(makeRect(0, 0, 300, 177));
            Ref<TableColumn> name = TableColumn::create("name");
            name->setTitle("Name");
            name->setWidth(150);
            view->addTableColumn(name);
            Ref<TableColumn> length = TableColumn::create("length");
            length->setTitle("Length");
            length->setWidth(80);
            view->addTableColumn(length);
            // One object plays both parts: the delegate judges selection and editing, the data
            // source supplies values.
            view->setDelegate(source);
            view->setDataSource(source);
            scrollView->setDocumentView(view);
            place(scrollView);
            return view;
        }
        // The middle of a row in window coordinates. The default x of 40 falls in the name column,
        // which covers 0 to 153 with its spacing. The row should be on screen for a click there to
        // reach it.
        Point rowPoint(const TableView& view, std::int64_t row, double x = 40) const
        {
            const Rect rect = view.rectOfRow(row);
            return view.convertPointToView({ x, midY(rect) }, nullptr);
        }
        // Ranges are written with a dash and single rows by themselves, as in "(0-2, 7)"; an empty
        // selection gives "()".
        std::string selection(const TableView& view) const { return view.selectedRowIndexes().description(); }

        Ref<NameList> list;
        Ref<ScrollView> scrollView;
    };

    TEST_F(TableViewTest, RowsStackByTheirHeightsAndTheIntercellSpacing)
    {
        Ref<NameList> source = NameList::create(5, { "tableView:heightOfRow:" });
        // Four heights for five rows: the last row gets the source's 17. The NaN and the 0.5 are
        // answers the table must not use as they are.
        source->heights = { 20, std::nan(""), 0.5, 30 };
        Ref<TableView> view = table(source);
        // Heights 20, 17 (NaN), 17 (below 1), 30, 17, each with 2 of spacing.
        EXPECT_EQ(view->rectOfRow(0), makeRect(0, 0, view->bounds().size.width, 22));
        // Rows 0 to 2 take 22, 19 and 19 points, so row 3 starts at 60 and is 30 + 2 high. The
        // last row runs from 92 to 111.
        EXPECT_EQ(view->rectOfRow(3), makeRect(0, 60, view->bounds().size.width, 32));
        EXPECT_EQ(view->rectOfRow(5), Rect {});
        struct Row {
            const char* name;
            double y;
            std::int64_t row;
        };
        // A row owns its top edge but not its bottom one: 21.99 is still row 0 and 22 is row 1. At
        // 111 the rows are over, so the answer is -1, as it is for a place above them or NaN.
        const Row rows[] = {
            { "the top", 0, 0 },
            { "the last point of row 0", 21.99, 0 },
            { "the first of row 1", 22, 1 },
            { "the last row", 100, 4 },
            { "below the rows", 111, -1 },
            { "above", -1, -1 },
            { "NaN", std::nan(""), -1 },
        };
        for (const Row& row : rows) {
            SCOPED_TRACE(row.name);
            EXPECT_EQ(view->rowAtPoint({ 5, row.y }), row.row);
        }
        EXPECT_EQ(view->rowsInRect(makeRect(0, 21, 10, 40)), (Range { 0, 4 })) << "21 to 61 touches rows 0 to 3";
        // No row is touched, so the range is empty instead of being held at the last row.
        EXPECT_EQ(view->rowsInRect(makeRect(0, 200, 10, 40)), (Range { 0, 0 }));
        // Columns carry 3 points of spacing: the first takes 150 + 3, so the second starts at 153
        // and is 80 + 3 wide.
        EXPECT_EQ(view->rectOfColumn(1), makeRect(153, 0, 83, view->bounds().size.height));
        // The spacing is split evenly around the cell: 153 + 1.5 across and 22 + 1 down, leaving
        // the column's full 80 and the row's full 17.
        EXPECT_EQ(view->frameOfCellAtColumn(1, 1), makeRect(154.5, 23, 80, 17));
        // 152 is past the column's width of 150 but inside its spacing, which still belongs to it.
        // The second column ends at 236.
        EXPECT_EQ(view->columnAtPoint({ 152, 5 }), 0);
        EXPECT_EQ(view->columnAtPoint({ 153, 5 }), 1);
        EXPECT_EQ(view->columnAtPoint({ 235, 5 }), 1);
        EXPECT_EQ(view->columnAtPoint({ 236, 5 }), -1) << "past the columns";
        EXPECT_EQ(view->bounds().size.width, 285) << "as wide as the clip view";
        // The last column gets what the first one's 153 and its own spacing of 3 leave of the 285,
        // which is 129.
        view->sizeLastColumnToFit();
        EXPECT_EQ(view->tableColumns()[1]->width(), 285 - 153 - 3);
        // Widening the scroll view by 20 goes entirely to the last column, making it 149.
        scrollView->setFrameSize({ 320, 200 });
        EXPECT_EQ(view->tableColumns()[1]->width(), 285 - 153 - 3 + 20) << "the last column takes a change of room";
        // A NaN height is ignored and the 17 from before stays.
        view->setRowHeight(std::nan(""));
        EXPECT_EQ(view->rowHeight(), 17);
    }

    TEST_F(TableViewTest, WithoutAnAnsweringDataSourceThereAreNoRows)
    {
        Ref<NameList> source = NameList::create(4);
        Ref<TableView> view = table(source);
        EXPECT_EQ(view->numberOfRows(), 4);
        source->count = -7;
        view->reloadData();
        EXPECT_EQ(view->numberOfRows(), 0) << "a negative count is none";
        // With the override gone the source has four names again, so the zero that follows is due
        // to the missing selector alone.
        source->count.reset();
        source->answered.erase("numberOfRowsInTableView:");
        view->reloadData();
        EXPECT_EQ(view->numberOfRows(), 0);
        // Drawing has to cope with a table that has no rows at all.
        window->display();
    }

    TEST_F(TableViewTest, ACellBasedTableAsksForTheVisibleRowsOnly)
    {
        Ref<NameList> source = NameList::create(100000);
        Ref<TableView> view = table(source);
        // Rows are 19 points apart, 17 and 2 of spacing, so this brings row 50000 to the top.
        scrollView->contentView()->scrollToPoint({ 0, 50000 * 19 });
        // Forgets what was asked during set-up and scrolling, so that the set holds just the rows
        // the drawing asks for.
        source->asked.clear();
        window->display();
        ASSERT_FALSE(source->asked.empty());
        const Range visible = view->rowsInRect(view->visibleRect());
        // The 177 points on screen touch 10 rows when a row starts at the top edge and at most 11
        // when the edge cuts through one.
        EXPECT_LE(visible.length, 11u);
        for (std::int64_t row : source->asked)
            EXPECT_TRUE(locationInRange(static_cast<std::uint64_t>(row), visible)) << row;
        // Column 1 shows the length of "Row 3", which is 5. There is no column 2, so asking for it
        // gives null.
        const Ref<Cell> cell = view->preparedCellAtColumn(1, 3);
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->stringValue(), "5");
        EXPECT_EQ(view->preparedCellAtColumn(2, 3), nullptr);
    }

    TEST_F(TableViewTest, AViewBasedTableMakesRowViewsOnScreenAndReusesTheirCells)
    {
        Ref<NameList> source
            = NameList::create(1000, { "tableView:didAddRowView:forRow:", "tableView:didRemoveRowView:forRow:" });
        Ref<TableView> view = table(source, true);
        ASSERT_TRUE(view->isViewBased());
        const std::vector<Ref<TableRowView>> first = view->rowViews();
        const Range visible = view->rowsInRect(view->visibleRect());
        EXPECT_EQ(first.size(), visible.length);
        EXPECT_EQ(visible.location, 0u);
        // One cell view for each of the two columns in each visible row. The number is kept to
        // show later that scrolling makes no more.
        const int made = source->cellViewsMade;
        EXPECT_EQ(made, static_cast<int>(2 * visible.length));
        // The false asks for a view that is already there and does not have one made.
        Ref<TableCellView> cellView = objectCast<TableCellView>(view->viewAtColumn(0, 2, false));
        ASSERT_TRUE(cellView);
        EXPECT_EQ(cellView->objectValue(), Value("Row 2"));
        EXPECT_EQ(view->rowForView(*cellView), 2);
        EXPECT_EQ(view->columnForView(*cellView), 0);
        // The cell's frame is relative to its row view, while frameOfCellAtColumn answers in the
        // table's coordinates. Row 2 starts at 38, so that much is taken off.
        EXPECT_EQ(cellView->frame(), offsetRect(view->frameOfCellAtColumn(0, 2), 0, -minY(view->rectOfRow(2))));

        source->rowEvents.clear();
        // Puts row 500 at the top edge. As many rows show as before, so the cell views already
        // made are enough to fill them.
        scrollView->contentView()->scrollToPoint({ 0, 19 * 500 });
        const std::vector<Ref<TableRowView>> later = view->rowViews();
        EXPECT_EQ(later.size(), view->rowsInRect(view->visibleRect()).length);
        EXPECT_EQ(view->rowForView(*later.front()), 500);
        EXPECT_EQ(source->cellViewsMade, made) << "the cells of the rows that left are used again";
        // Row 0 is reported as removed before any new row is added, which is what frees its cell
        // views for reuse.
        EXPECT_EQ(source->rowEvents.front(), "-0");
        // The very view that showed row 2 now serves a row of the new range, so row 2 has none
        // until one is requested.
        EXPECT_GE(view->rowForView(*cellView), 500) << "handed out again for a row now on screen";
        EXPECT_FALSE(view->viewAtColumn(0, 2, false));
        // The true has a row view made for a row off screen. It is handed to the caller and does
        // not join the rows the table shows.
        Ref<TableRowView> offScreen = view->rowViewAtRow(2, true);
        ASSERT_TRUE(offScreen) << "made on request";
        EXPECT_EQ(view->rowViews().size(), later.size()) << "but not kept";
        window->display();
    }

    TEST_F(TableViewTest, ClicksSelectWithShiftAndCommand)
    {
        Ref<NameList> source = NameList::create(20, { "tableViewSelectionDidChange:" });
        Ref<TableView> view = table(source);
        view->setAllowsMultipleSelection(true);
        // The recorder counts the actions sent, separately from the selection notices that the
        // source counts.
        view->setTarget(recorder);
        view->setAction(ActionRecorder::action());
        struct Step {
            const char* name;
            std::int64_t row;
            ModifierFlags modifiers;
            const char* selection;
        };
        // Each step works on the selection the one before left. Row 2 is the anchor of the first
        // three, so the second Shift click replaces 2-5 with 0-2 instead of adding to it. Command
        // then switches single rows on and off.
        const Step steps[] = {
            { "a plain click", 2, 0, "(2)" },
            { "Shift extends from the anchor", 5, ModifierFlag::Shift, "(2-5)" },
            { "Shift again re-extends from the same anchor", 0, ModifierFlag::Shift, "(0-2)" },
            { "Command adds a row", 7, ModifierFlag::Command, "(0-2, 7)" },
            { "Command takes one away", 1, ModifierFlag::Command, "(0, 2, 7)" },
            { "a plain click starts again", 4, 0, "(4)" },
        };
        for (const Step& step : steps) {
            SCOPED_TRACE(step.name);
            inject().click(*window, rowPoint(*view, step.row), step.modifiers);
            run();
            EXPECT_EQ(selection(*view), step.selection);
        }
        // All six clicks changed the selection, and each brought one notice.
        EXPECT_EQ(source->selectionChanges, 6);
        EXPECT_EQ(recorder->received.size(), 6u) << "each click sends the action";
        EXPECT_EQ(view->clickedRow(), 4);
        EXPECT_EQ(view->selectedRow(), 4);

        // A plain press on row 3 starts a new selection there, and the drag then stretches it down
        // to row 6.
        const Point start = rowPoint(*view, 3);
        inject().mouseDown(*window, start);
        dragTo(rowPoint(*view, 5));
        dragTo(rowPoint(*view, 6));
        inject().mouseUp(*window, rowPoint(*view, 6));
        run();
        EXPECT_EQ(selection(*view), "(3-6)") << "dragging selects the rows passed over";

        // Rows 0 to 4 remain, so of the selected 3 to 6 the reload keeps 3 and 4.
        source->names.resize(5);
        view->reloadData();
        EXPECT_EQ(selection(*view), "(3-4)") << "rows that went away leave the selection";
        // Row 4 ends at 95, so this point is at 115: below the last row but still inside the
        // visible 177.
        inject().click(*window, view->convertPointToView({ 40, maxY(view->rectOfRow(4)) + 20 }, nullptr));
        run();
        EXPECT_EQ(selection(*view), "()") << "a click below the rows deselects";
        EXPECT_EQ(view->clickedRow(), -1);
    }

    TEST_F(TableViewTest, TheDelegateChoosesWhatMayBeSelectedAndAnswersAreChecked)
    {
        Ref<NameList> source
            = NameList::create(10, { "tableView:shouldSelectRow:", "tableView:selectionIndexesForProposedSelection:" });
        Ref<TableView> view = table(source);
        view->setAllowsMultipleSelection(true);
        source->refused = { 3 };
        // The first click selects row 1. The refused click on row 3 after it changes neither the
        // selection nor the anchor.
        inject().click(*window, rowPoint(*view, 1));
        inject().click(*window, rowPoint(*view, 3));
        run();
        EXPECT_EQ(selection(*view), "(1)") << "a refused row leaves the selection";
        // The range still starts from row 1, so it covers 1 to 5 with row 3 left out.
        inject().click(*window, rowPoint(*view, 5), ModifierFlag::Shift);
        run();
        EXPECT_EQ(selection(*view), "(1-2, 4-5)") << "a range without the refused row";
        view->moveUp(nullptr);
        EXPECT_EQ(selection(*view), "(4)") << "Up steps from the last row chosen";
        // From row 4 the next row up is the refused 3, so the search goes on to 2.
        view->moveUp(nullptr);
        EXPECT_EQ(selection(*view), "(2)") << "over the refused row";

        // Row 9 exists but 40 does not. The whole proposal is rejected, so not even the valid row
        // gets selected.
        source->proposal = IndexSet { 9, 40 };
        EXPECT_THROW(view->moveDown(nullptr), Exception) << "a row outside the table is a range error";
        EXPECT_EQ(selection(*view), "(2)");
        // 10 is the first index past the ten rows. Rows passed in by a caller are checked just
        // like the delegate's answer.
        EXPECT_THROW(view->selectRowIndexes(IndexSet { 10 }, false), Exception);
        try {
            view->selectRowIndexes(IndexSet { 12 }, true);
        } catch (const Exception& e) {
            // The exception is caught here to look inside it: its name marks a range error, and
            // its reason gives both the index and the number of rows.
            EXPECT_EQ(e.name(), ExceptionName::Range);
            EXPECT_NE(e.reason().find("index (12) beyond bounds (10)"), std::string::npos) << e.reason();
        }
    }

    TEST_F(TableViewTest, KeysMoveTheSelectionAndScroll)
    {
        Ref<NameList> source = NameList::create(100);
        Ref<TableView> view = table(source);
        view->setAllowsMultipleSelection(true);
        ASSERT_TRUE(window->makeFirstResponder(view));
        // Function keys travel as text, so the character is turned into UTF-8 first. Running the
        // events here means a check can follow each press directly.
        auto key = [&](char16_t character, ModifierFlags modifiers = 0) {
            std::string text;
            appendUTF8(text, character);
            inject().pressKey(*window, text, modifiers);
            run();
        };
        key(FunctionKey::DownArrow);
        EXPECT_EQ(selection(*view), "(0)") << "from nothing, the first row";
        key(FunctionKey::DownArrow);
        // Shift keeps row 1 as the anchor and moves the other end, down to 3 and then back up to
        // 2.
        key(FunctionKey::DownArrow, ModifierFlag::Shift);
        key(FunctionKey::DownArrow, ModifierFlag::Shift);
        EXPECT_EQ(selection(*view), "(1-3)");
        key(FunctionKey::UpArrow, ModifierFlag::Shift);
        EXPECT_EQ(selection(*view), "(1-2)");
        // Command with Down goes straight to the last row, dropping the range.
        key(FunctionKey::DownArrow, ModifierFlag::Command);
        EXPECT_EQ(selection(*view), "(99)");
        EXPECT_TRUE(containsPoint(view->visibleRect(), { 5, midY(view->rectOfRow(99)) })) << "scrolled to it";
        key(FunctionKey::Home);
        EXPECT_EQ(selection(*view), "(99)") << "Home only scrolls";
        EXPECT_EQ(scrollView->contentView()->bounds().origin.y, 0);
        // A page is the visible 177 less 10 points, so the last strip of the old page stays in
        // view at the top of the new one.
        key(FunctionKey::PageDown);
        EXPECT_EQ(scrollView->contentView()->bounds().origin.y, 177 - 10);
        key(u'a', ModifierFlag::Command);
        EXPECT_EQ(view->numberOfSelectedRows(), 100);
    }

    TEST_F(TableViewTest, TheSelectionFollowsRowsThatComeAndGo)
    {
        Ref<NameList> source = NameList::create(10, { "tableViewSelectionDidChange:" });
        Ref<TableView> view = table(source);
        view->setAllowsMultipleSelection(true);
        view->selectRowIndexes(IndexSet { 2, 5, 6 }, false);
        // The count is taken after the first selection, so the checks below see just the notices
        // caused by rows coming and going.
        const int changes = source->selectionChanges;
        // The data changes first and the table is told afterwards, so the two agree when the table
        // asks again.
        source->names.insert(source->names.begin() + 3, { "New A", "New B" });
        // The range starts at 3 and is 2 long, naming the new rows by their final places. Row 2
        // lies before them and stays, while 5 and 6 become 7 and 8.
        view->insertRowsAtIndexes(IndexSet(Range { 3, 2 }));
        EXPECT_EQ(selection(*view), "(2, 7-8)");
        EXPECT_EQ(source->selectionChanges, changes) << "the same rows, moved: no notice";
        // Row 7 is the selected one that began as 5. Once it is gone, the selected 8 moves up into
        // its place.
        source->names.erase(source->names.begin() + 7);
        view->removeRowsAtIndexes(IndexSet { 7 });
        EXPECT_EQ(selection(*view), "(2, 7)");
        EXPECT_EQ(source->selectionChanges, changes + 1) << "a selected row went away";
    }

    TEST_F(TableViewTest, DraggingAHeaderEdgeResizesAndADoubleClickFits)
    {
        Ref<NameList> source = NameList::create(5);
        Ref<TableView> view = table(source);
        // With automatic sizing off, a width changes only when the test or a drag changes it. The
        // width is then set again, in case the layout during set-up altered it.
        view->setColumnAutoresizingStyle(TableViewColumnAutoresizingStyle::None);
        Ref<TableColumn> name = view->tableColumns()[0];
        name->setWidth(150);
        Ref<TableHeaderView> header = view->headerView();
        ASSERT_TRUE(header->superview()) << "the scroll view shows the header";
        int resizes = 0;
        ObserverToken token = NotificationCenter::defaultCenter()->addObserver(
            TableViewColumnDidResizeNotification, view, [&](const Notification&) { ++resizes; });
        const double edge = maxX(header->headerRectOfColumn(0));
        // One point inside the column's right edge is still close enough to take the edge and not
        // the title.
        const Point press = header->convertPointToView({ edge - 1, 10 }, nullptr);
        inject().mouseDown(*window, press);
        dragTo({ press.x + 30, press.y });
        inject().mouseUp(*window, { press.x + 30, press.y });
        run();
        // The 30 points of the drag are added to the 150, with a single notice for the one move.
        EXPECT_EQ(name->width(), 180);
        EXPECT_EQ(resizes, 1);
        name->setMinWidth(60);
        inject().mouseDown(*window, header->convertPointToView({ maxX(header->headerRectOfColumn(0)), 10 }, nullptr));
        // Moving 500 points left would make the width negative; the column stops at its minimum of
        // 60.
        dragTo({ press.x - 500, press.y });
        inject().mouseUp(*window, { press.x - 500, press.y });
        run();
        EXPECT_EQ(name->width(), 60) << "no narrower than the minimum";

        // Lowered again so the fitted width can fall below 60 and is not just the old minimum.
        name->setMinWidth(10);
        // The last two arguments are no modifiers and a click count of 2.
        inject().click(
            *window, header->convertPointToView({ maxX(header->headerRectOfColumn(0)) - 1, 10 }, nullptr), 0, 2);
        run();
        EXPECT_GT(name->width(), 20) << "fitted to the widest title or cell";
        EXPECT_LT(name->width(), 60);
        EXPECT_EQ(view->sizeToFitWidthOfColumn(0), -1.0);
    }

    TEST_F(TableViewTest, ADoubleClickEditsTheCellAndReturnCommits)
    {
        Ref<NameList> source = NameList::create(
            5, { "tableView:setObjectValue:forTableColumn:row:", "tableView:shouldEditTableColumn:row:" });
        Ref<TableView> view = table(source);
        // A single click selects the row before the double click opens its cell for editing.
        inject().click(*window, rowPoint(*view, 1));
        inject().click(*window, rowPoint(*view, 1), 0, 2);
        run();
        ASSERT_EQ(view->editedRow(), 1);
        EXPECT_EQ(view->editedColumn(), 0);
        Ref<TextView> editor = objectCast<TextView>(view->currentEditor());
        ASSERT_TRUE(editor);
        EXPECT_EQ(editor->string(), "Row 1");
        // With all five characters selected, the typing that follows replaces the old text instead
        // of adding to it.
        EXPECT_EQ(editor->selectedRange(), (Range { 0, 5 })) << "the whole text selected";
        EXPECT_EQ(window->firstResponder(), editor);
        inject().typeText(*window, "Renamed");
        inject().pressKey(*window, "\r");
        run();
        // Return passes the text to the data source once, ends the edit, takes the editor out of
        // the table and gives the focus back to the table.
        EXPECT_EQ(source->edits, (std::vector<std::string> { "name 1 = Renamed" }));
        EXPECT_EQ(view->editedRow(), -1);
        EXPECT_FALSE(editor->superview());
        EXPECT_EQ(window->firstResponder(), view);

        // Starts the edit from code, without an event, and with the text selected.
        view->editColumn(0, 2, nullptr, true);
        inject().typeText(*window, "Dropped");
        // This is the Escape character. The typed text never reaches the data source, so the list
        // of edits keeps its length.
        inject().pressKey(*window, "\x1b");
        run();
        EXPECT_EQ(source->edits.size(), 1u) << "Escape drops the edit";
        EXPECT_EQ(source->names[2], "Row 2");

        view->editColumn(0, 3, nullptr, true);
        inject().pressKey(*window, "\t");
        run();
        EXPECT_EQ(view->editedColumn(), 1) << "Tab goes on to the next column";
        // Tab commits the cell it leaves even though the text was not changed.
        EXPECT_EQ(source->edits.back(), "name 3 = Row 3");
        // Ends the edit that Tab opened in the length column without committing it.
        view->abortEditing();
        source->readOnly = { 4 };
        view->editColumn(0, 4, nullptr, true);
        EXPECT_EQ(view->editedRow(), -1) << "the delegate refused";
        // A refused cell is quietly left alone, but row 5 does not exist in a table of five, and
        // that is a range error.
        EXPECT_THROW(view->editColumn(0, 5, nullptr, true), Exception);
    }

    TEST_F(TableViewTest, ADoubleClickSendsTheDoubleActionOnly)
    {
        Ref<TableView> view = table(NameList::create(5));
        view->setTarget(recorder);
        view->setAction(ActionRecorder::action());
        // The recorder does not answer this selector, so whatever it receives in this part must be
        // the plain action.
        view->setDoubleAction(Selector("notAnswered:"));
        inject().click(*window, rowPoint(*view, 1));
        run();
        ASSERT_EQ(recorder->received.size(), 1u) << "a click sends the action";
        // Only the second click of a pair is sent, with a click count of 2, so any action counted
        // here would be its doing.
        inject().mouseDown(*window, rowPoint(*view, 1), 0, 2);
        inject().mouseUp(*window, rowPoint(*view, 1));
        run();
        EXPECT_EQ(recorder->received.size(), 1u) << "the second click sends no action";
        EXPECT_EQ(view->clickedRow(), 1);

        // The two selectors change places: now the plain action goes unheard, and the new entry
        // has to come from the double action.
        view->setAction(Selector("notAnswered:"));
        view->setDoubleAction(ActionRecorder::action());
        inject().mouseDown(*window, rowPoint(*view, 2), 0, 2);
        inject().mouseUp(*window, rowPoint(*view, 2));
        run();
        ASSERT_EQ(recorder->received.size(), 2u);
        EXPECT_EQ(recorder->received.back().sender, view);
        EXPECT_EQ(view->editedRow(), -1) << "a double action edits nothing";
    }

    TEST_F(TableViewTest, LabelsInRowsLetTheTableChooseButButtonsTakeTheirClicks)
    {
        Ref<NameList> source = NameList::create(10);
        // Set before the table is built, since the cell views are made as its rows appear.
        source->withButton = true;
        Ref<TableView> view = table(source, true);
        Ref<TableCellView> cellView = objectCast<TableCellView>(view->viewAtColumn(0, 4, false));
        ASSERT_TRUE(cellView);
        // Placed from x = 40, clear of the button, which covers 0 to 30. The click at (5, 5)
        // within it therefore hits the label and not the button.
        Ref<Control> label = Control::create(makeRect(40, 0, 60, 14));
        label->setStringValue("label");
        cellView->addSubview(label);
        inject().click(*window, label->convertPointToView({ 5, 5 }, nullptr));
        run();
        EXPECT_EQ(selection(*view), "(4)") << "a label's click chooses its row";
        Ref<Button> button = objectCast<Button>(cellView->subviews().front());
        ASSERT_TRUE(button);
        button->setTarget(recorder);
        button->setAction(ActionRecorder::action());
        // Emptied after the label's click, so that a row chosen by the button's click would show.
        view->selectRowIndexes(IndexSet(), false);
        inject().click(*window, button->convertPointToView({ 5, 5 }, nullptr));
        run();
        EXPECT_EQ(recorder->received.size(), 1u) << "the button took the click";
        EXPECT_EQ(selection(*view), "()");
    }

    TEST_F(TableViewTest, ASourceListInASplitViewTakesItsAppearance)
    {
        Ref<NameList> source = NameList::create(3);
        Ref<TableView> view = table(source);
        EXPECT_EQ(view->_preferredAppearance(), nullptr);
        // The style alone is not enough: a source list asks for an appearance of its own only when
        // it also sits in a split view.
        view->setSelectionHighlightStyle(TableViewSelectionHighlightStyle::SourceList);
        EXPECT_EQ(view->_preferredAppearance(), nullptr) << "not in a split view";
        Ref<SplitView> split = SplitView::create(makeRect(0, 0, 400, 300));
        // The scroll view leaves the window first, and then the split view is placed with the
        // whole table inside it.
        scrollView->removeFromSuperview();
        split->addSubview(scrollView);
        place(split);
        ASSERT_TRUE(view->_preferredAppearance());
        EXPECT_EQ(view->effectiveAppearance()->name(), Appearance::NameVibrantLight);
        window->display();
    }

} // namespace
} // namespace test
