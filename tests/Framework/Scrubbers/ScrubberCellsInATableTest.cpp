// Scrubber cells shown by a table: the segmented cell takes the table-cell style there and the
// bezel style back in a scrubber, the table's edited cell gets no rollover capsule, and the number
// scrubber cell loses its bezel and buttons.
#include "ScrubbersTestSupport.h"

#include "Framework/Controls/HCButtonCell.h"
#include "Framework/Core/HCColor.h"
#include "Framework/Scrubbers/HCScrubber.h"
#include "Framework/Scrubbers/HCScrubberCell.h"
#include "Framework/Scrubbers/HCSegmentedScrubber.h"
#include "Framework/Scrubbers/Internal/HCScrubberTableSupport.h"
#include "Platform/Graphics/BitmapImage.h"
#include "Platform/Graphics/GraphicsContext.h"
#include "Platform/UI/TableView.h"
#include "Platform/UI/TextView.h"
#include "Platform/UI/Window.h"

#include <gtest/gtest.h>

using namespace plat;
using namespace scrubberstest;

namespace {

// Rows of a timecode and a number.
class ScrubberRows : public Object, public TableViewDataSource {
    // The data source behind both columns. It holds no state: each value is worked out from the
    // row asked for, so the same cell reads the same after any reload.
    PLAT_OBJECT(ScrubberRows, Object)
public:
    static Ref<ScrubberRows> create() { return makeObject<ScrubberRows>(); }
    bool respondsToSelector(Selector selector) const override
    {
        // The two data source methods are announced by selector name. A method added here later
        // has to be named in this list too, or asking this object about it gives whatever Object
        // answers.
        return selector.name() == "numberOfRowsInTableView:"
            || selector.name() == "tableView:objectValueForTableColumn:row:" || Object::respondsToSelector(selector);
    }
    // Three rows let the tests edit row 1 and still have a row below it to compare with.
    std::int64_t numberOfRowsInTableView(TableView&) override { return 3; }
    Value tableViewObjectValueForTableColumn(TableView&, TableColumn* column, std::int64_t row) override
    {
        // The number column gives 0, 1.5 and 3. The other column, and a null one, gives 01:02:03
        // with the row as its frames, so row 1 reads 01:02:03;01, the text the editing test
        // expects.
        if (column && column->identifier() == "number")
            return Value(1.5 * static_cast<double>(row));
        return Value(timecode(1, 2, 3, row));
    }

protected:
    ScrubberRows() = default;
};
PLAT_DEFINE_CLASS(ScrubberRows)

// A view that takes a formatter, as some editors do; it keeps the last one it was given.
class FormattedEditor : public View {
    PLAT_OBJECT(FormattedEditor, View)
public:
    static Ref<FormattedEditor> create()
    {
        // The action belongs to the class, not to one editor, so it is added once however many
        // editors are made, and before the first of them exists. The cast inside holds because the
        // action is added to this class alone.
        staticClass().initializeOnce([] {
            staticClass().addAction(Selector("setFormatter:"), [](Object& self, const Ref<Object>& formatter) {
                static_cast<FormattedEditor&>(self).formatter = formatter;
                return Ref<Object>();
            });
        });
        return makeObject<FormattedEditor>(Rect {});
    }
    // Empty until setFormatter: is sent. As the test compares it with the segmented cell's own
    // formatter, a copy of that formatter would not pass.
    Ref<Object> formatter;

protected:
    using View::View;
};
PLAT_DEFINE_CLASS(FormattedEditor)

// A key window holding a table whose "timecode" column shows a segmented scrubber cell and whose
// "number" column a number scrubber cell.
class ScrubberCellsInATableTest : public ScrubberTest {
protected:
    // The columns, their cells and the data source are all in place before the window comes to the
    // front and its events run. By the time a test body starts, the table has drawn once and both
    // cells have taken it as their control view.
    void SetUp() override
    {
        ScrubberTest::SetUp();
        window = makeWindow(makeRect(100, 100, 400, 200));
        rows = ScrubberRows::create();
        table = TableView::create(makeRect(10, 10, 380, 120));
        segmented = HCSegmentedScrubberCell::create();
        segmented->setFormatterType(HCSegmentedScrubberCell::TimecodeFormatterType);
        number = HCScrubberCell::create();
        // The order of this list fixes the column indexes the tests use: 0 for the timecode, 1 for
        // the number. The fixture keeps the same cells it hands to the columns, so a test can see
        // what drawing did to them.
        for (auto [identifier, cell] : { std::pair<const char*, Ref<Cell>> { "timecode", segmented },
                 std::pair<const char*, Ref<Cell>> { "number", number } }) {
            Ref<TableColumn> column = TableColumn::create(identifier);
            column->setWidth(160);
            column->setDataCell(cell);
            table->addTableColumn(column);
        }
        table->setDataSource(rows);
        window->contentView()->addSubview(table);
        app->activateIgnoringOtherApps(true);
        window->makeKeyAndOrderFront(nullptr);
        handleEvents();
    }
    void TearDown() override
    {
        // A failed ASSERT can leave a test with an edit still open, so it is ended here while the
        // table and its window are still there.
        table->abortEditing();
        table.reset();
        window->orderOut(nullptr);
        window.reset();
        ScrubberTest::TearDown();
    }
    // The points the segmented cell's rollover capsule covers when drawn for the cell at `row`.
    std::size_t capsulePoints(std::int64_t row)
    {
        // The frame is in the table's coordinates. The bitmap has the size of the table's bounds,
        // so that frame can be drawn into it without moving it.
        const Rect frame = table->frameOfCellAtColumn(0, row);
        Ref<Bitmap> bitmap = Bitmap::create(static_cast<std::size_t>(table->bounds().size.width),
            static_cast<std::size_t>(table->bounds().size.height));
        // The cell draws into whichever context is current, so the bitmap's context is pushed for
        // this one call and popped straight after. Without the pop, later drawing would land in
        // this bitmap.
        GraphicsContext::push(GraphicsContext::create(bitmap));
        segmented->drawTableRolloverBackgroundInFrame(frame);
        GraphicsContext::pop();
        std::size_t covered = 0;
        // Nothing else is drawn into the bitmap, so a point whose fourth component is not zero was
        // touched by the capsule. The comparison adds 1 for such a point and 0 for the rest.
        for (std::size_t y = 0; y < bitmap->height(); ++y)
            for (std::size_t x = 0; x < bitmap->width(); ++x)
                covered += bitmap->pixelAt(x, y)[3] != 0;
        return covered;
    }

    Ref<Window> window;
    Ref<ScrubberRows> rows;
    Ref<TableView> table;
    Ref<HCSegmentedScrubberCell> segmented;
    Ref<HCScrubberCell> number;
};

} // namespace

TEST_F(ScrubberCellsInATableTest, TheSegmentedCellTakesTheTableStyleAndTheBezelStyleBack)
{
    // A cell no table has drawn starts with the bezel style, so what follows shows a change made
    // by the table and not the cell's initial state.
    ASSERT_TRUE(HCSegmentedScrubberCell::create()->isBezelStyle());
    // The window drew the table once.
    EXPECT_EQ(segmented->controlView(), table);
    EXPECT_TRUE(segmented->isTableCellStyle());
    EXPECT_FALSE(segmented->isBezeled());
    // Joined with "or", so one leftover button is enough to fail; further down the two are joined
    // with "and", so both have to come back.
    EXPECT_FALSE(segmented->incrementButtonCell() || segmented->decrementButtonCell());
    EXPECT_TRUE(segmented->tableScrubbingPillColor());

    Ref<HCSegmentedScrubber> scrubber = HCSegmentedScrubber::create(makeRect(0, 0, 160, 24));
    // Giving the cell another control view is enough to switch its style. Nothing is drawn between
    // this call and the checks.
    segmented->setControlView(scrubber);
    EXPECT_TRUE(segmented->isBezelStyle()) << "back in a scrubber";
    EXPECT_TRUE(segmented->isBezeled());
    EXPECT_TRUE(segmented->incrementButtonCell() && segmented->decrementButtonCell());

    // With no control view and the display style, the cell has neither the table nor the
    // table-cell style. What the checks find afterwards can only come from the drawing call.
    segmented->setControlView(nullptr);
    segmented->setStyle(HCSegmentedScrubberCell::DisplayStyle);
    segmented->drawWithFrame(table->frameOfCellAtColumn(0, 0), table.get());
    EXPECT_TRUE(segmented->isTableCellStyle()) << "at its first drawing in a table";
    EXPECT_EQ(segmented->controlView(), table);
}

TEST_F(ScrubberCellsInATableTest, TheTablesEditedCellGetsNoRolloverCapsule)
{
    // Asked with the same frame that counts as edited once the edit has begun, so a matching frame
    // alone is not enough.
    EXPECT_FALSE(tableEditsCellWithFrame(table.get(), table->frameOfCellAtColumn(0, 1))) << "no edit yet";
    table->tableColumns()[0]->setEditable(true);
    table->editColumn(0, 1, nullptr, true);
    // Without a running edit of row 1 the cases expecting false would pass for the wrong reason,
    // so the test stops here.
    ASSERT_EQ(table->editedRow(), 1);
    ASSERT_TRUE(objectCast<HCSegmentedScrubberCell>(table->editedCell()));

    struct Case {
        const char* name;
        const View* view;
        std::int64_t column;
        std::int64_t row;
        bool edited;
    };
    Ref<View> plain = View::create();
    // The first case has the view and the frame of the edit, and each of the others differs from
    // it in one thing. The last two still pass the edited cell's own frame, taken from the table,
    // so they can fail to match on the view alone.
    const Case cases[] = {
        { "the edited cell", table.get(), 0, 1, true },
        { "the row below", table.get(), 0, 2, false },
        { "the next column", table.get(), 1, 1, false },
        { "a view that is no table", plain.get(), 0, 1, false },
        { "no view", nullptr, 0, 1, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(tableEditsCellWithFrame(c.view, table->frameOfCellAtColumn(c.column, c.row)), c.edited);
    }

    // The pill of a cell showing its scrubbing state stays off the edited cell only.
    table->preparedCellAtColumn(0, 2);
    // State 1 makes the cell show its pill, which the next line confirms. If it showed none,
    // finding no points at row 1 would prove nothing.
    segmented->setState(1);
    ASSERT_TRUE(segmented->showingScrubbingPill());
    // Both rows are drawn by the same cell in the same state. Row 2 showing a capsule means that
    // its absence at row 1 is due to the edit there.
    EXPECT_GT(capsulePoints(2), 0u);
    EXPECT_EQ(capsulePoints(1), 0u);
}

TEST_F(ScrubberCellsInATableTest, TheNumberCellLosesItsBezelAndButtonsInATable)
{
    // An untouched cell has the bezel and both buttons, which makes their absence from the
    // fixture's cell the table's doing.
    Ref<HCScrubberCell> fresh = HCScrubberCell::create();
    ASSERT_TRUE(fresh->isBezeled());
    ASSERT_TRUE(fresh->incrementButtonCell() && fresh->decrementButtonCell());
    // The window drew the table once.
    EXPECT_EQ(number->controlView(), table);
    EXPECT_FALSE(number->isBezeled());
    EXPECT_FALSE(number->incrementButtonCell() || number->decrementButtonCell());

    Ref<HCScrubber> scrubber = HCScrubber::create(makeRect(0, 0, 80, 22));
    // Leaving the table undoes half of what it did: the buttons return and the bezel does not. The
    // segmented cell gets both back, so code moving cells between views can't treat the two kinds
    // alike.
    number->setControlView(scrubber);
    EXPECT_TRUE(number->incrementButtonCell() && number->decrementButtonCell()) << "new buttons out of the table";
    EXPECT_FALSE(number->isBezeled()) << "but still no bezel";
}

TEST_F(ScrubberCellsInATableTest, TheTableEditsTheWholeValueInTheSelectedTextColour)
{
    table->tableColumns()[0]->setEditable(true);
    const Rect cellFrame = table->frameOfCellAtColumn(0, 1);
    // Converting to a null view gives window coordinates, which is what the mouse event is built
    // with.
    const Point inWindow = table->convertPointToView({ midX(cellFrame), midY(cellFrame) }, nullptr);
    struct Case {
        const char* name;
        bool select;
        bool withEvent;
    };
    // The table selects the text, or edits with the click, which leaves a caret: either way the
    // scrubber cell's text is all selected.
    const Case cases[] = { { "selecting", true, false }, { "editing with the click", false, true } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Ref<Event> click = c.withEvent
            ? Event::mouseEvent(EventType::LeftMouseDown, inWindow, 0, 0, window->windowNumber(), 0, 1, 1)
            : nullptr;
        table->editColumn(0, 1, click, c.select);
        auto edited = objectCast<HCSegmentedScrubberCell>(table->editedCell());
        // Both this cell and the editor below are dereferenced, so a missing one ends the test
        // instead of crashing it.
        ASSERT_TRUE(edited);
        Ref<TextView> editor = window->fieldEditor(false, nullptr);
        ASSERT_TRUE(editor);
        EXPECT_EQ(editor->string(), "01:02:03;01");
        // The range runs from 0 over the editor's full length, 11 characters for 01:02:03;01. A
        // caret would be an empty range and fail.
        EXPECT_EQ(editor->selectedRange(), (Range { 0, editor->length() }));
        EXPECT_EQ(editor->textColor(), HCColor::selectedTextColor()) << "set up in the selected-text colour";
        // The flag is down again although the editor still has the colour: the colour is applied
        // once during the set-up and does not depend on the flag afterwards.
        EXPECT_FALSE(edited->needsSelectedTextColorForEditing()) << "only while it is set up";
        // The cell remembers the text as it stood when the edit began.
        EXPECT_EQ(edited->_previousString(), std::optional<std::string>("01:02:03;01"));
        // Ends the edit without committing it, so the second case starts from a table that edits
        // nothing.
        table->abortEditing();
    }
}

TEST_F(ScrubberCellsInATableTest, ADoubleClickTrackedByTheCellStartsTheTablesEdit)
{
    table->tableColumns()[0]->setEditable(true);
    const Rect cellFrame = table->frameOfCellAtColumn(0, 2);
    const Point inTable { midX(cellFrame), midY(cellFrame) };
    const Point inWindow = table->convertPointToView(inTable, nullptr);
    struct Case {
        const char* name;
        std::int64_t clicks;
        std::int64_t editedRow;
    };
    // The table reports -1 for the row and the column while it edits nothing. One click has to
    // leave both at -1; two clicks have to give row 2 and column 0.
    const Case cases[] = { { "one click", 1, -1 }, { "a double click", 2, 2 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Ref<Event> press
            = Event::mouseEvent(EventType::LeftMouseDown, inWindow, 0, 0, window->windowNumber(), 0, c.clicks, 1);
        // The cell's tracking is called directly, not through the table's own mouse handling, so
        // an edit that starts here was started by the cell.
        segmented->trackMouse(press, cellFrame, table.get(), false);
        EXPECT_EQ(table->editedRow(), c.editedRow);
        EXPECT_EQ(table->editedColumn(), c.editedRow < 0 ? -1 : 0);
        table->abortEditing();
    }
}

TEST_F(ScrubberCellsInATableTest, AnEditorThatTakesAFormatterGetsTheCells)
{
    Ref<FormattedEditor> editor = FormattedEditor::create();
    // The editor passed in is the one handed back, whether or not it takes a formatter.
    EXPECT_EQ(segmented->setUpFieldEditorAttributes(editor), editor);
    EXPECT_EQ(editor->formatter, segmented->formatter());
    // A field editor takes none and is set up as ever.
    Ref<TextView> fieldEditor = window->fieldEditor(true, nullptr);
    EXPECT_EQ(segmented->setUpFieldEditorAttributes(fieldEditor), fieldEditor);
}
