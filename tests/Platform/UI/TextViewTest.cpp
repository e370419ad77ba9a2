/*
 * These tests drive a text view through injected keys and clicks or through direct command calls,
 * then check its text, selection, delegate log, undo records, pasteboard or pixels. The fixture
 * gives each of its tests a fresh window whose text view is already first responder, so keys reach
 * the view without further setup. Tests that inject events call handleEvents() before checking the
 * outcome. Ranges count UTF-16 code units, and a range of length 0 is a caret. The key binding
 * test at the end needs no window and queries the table directly.
 */
#include "Platform/UI/TextView.h"
#include "Platform/Foundation/Text.h"
#include "Platform/Graphics/BitmapImage.h"
#include "Platform/Graphics/Color.h"
#include "Platform/Graphics/Font.h"
#include "Platform/Graphics/LayoutManager.h"
#include "Platform/UI/KeyBindings.h"
#include "Platform/UI/Menu.h"
#include "Platform/UI/Pasteboard.h"
#include "Support/UITestFixture.h"
#include "TextEditingSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

using namespace plat;
using test::key;

namespace {

// Hears everything a text view tells its delegate, and answers as told.
class RecordingDelegate : public Object, public TextViewDelegate {
    PLAT_OBJECT(RecordingDelegate, Object)
public:
    static Ref<RecordingDelegate> create() { return makeObject<RecordingDelegate>(); }

    bool textShouldBeginEditing(TextView&) override
    {
        log.push_back("should begin");
        return allowBegin;
    }
    bool textShouldEndEditing(TextView&) override
    {
        log.push_back("should end");
        return allowEnd;
    }
    void textDidBeginEditing(const Notification&) override { log.push_back("did begin"); }
    void textDidChange(const Notification&) override { log.push_back("did change"); }
    // Logs the movement as a number, or -1 when the user info has none, so "did end 0" proves that
    // a movement was really sent. The hook runs after the log entry is in place, and only if set,
    // because calling an empty std::function throws.
    void textDidEndEditing(const Notification& notice) override
    {
        // count() comes first so that at() is not asked for a missing key.
        const Value* movement = notice.userInfo().count(std::string(TextMovementUserInfoKey))
            ? &notice.userInfo().at(std::string(TextMovementUserInfoKey))
            : nullptr;
        log.push_back("did end " + std::to_string(movement ? movement->integerValue() : -1));
        if (onEnd)
            onEnd();
    }
    // Writes the entry before answering, so a refused change is logged too. Location and length
    // are joined by a plus sign: inserting c at a caret after "ab" gives should change 2+0 "c".
    bool textViewShouldChangeTextInRange(TextView&, Range range, std::string_view replacement) override
    {
        log.push_back("should change " + std::to_string(range.location) + "+" + std::to_string(range.length) + " \""
            + std::string(replacement) + "\"");
        return allowChange;
    }
    // True means the delegate has dealt with the command and the view must not run it. Names
    // absent from handledCommands are logged but still carried out by the view.
    bool textViewDoCommandBySelector(TextView&, Selector command) override
    {
        log.push_back("command " + command.name());
        return handledCommands.count(command.name()) > 0;
    }

    std::vector<std::string> log;
    std::set<std::string> handledCommands;
    std::function<void()> onEnd;
    // With these defaults a new delegate permits everything; a test turns off just the answer it
    // is about.
    bool allowBegin { true };
    bool allowEnd { true };
    bool allowChange { true };

protected:
    RecordingDelegate() = default;
};

PLAT_DEFINE_CLASS(RecordingDelegate)

// A text view 200 by 60 at (0, 0) of the content view of a key window.
class TextViewTest : public test::UITest {
protected:
    // The base setup runs first because makeWindow() belongs to the fixture. If the view does not
    // become first responder, the fatal assertion makes the test framework skip the test body,
    // which would otherwise type into nothing.
    void SetUp() override
    {
        test::UITest::SetUp();
        window = makeWindow(makeRect(100, 100, 240, 120));
        // The frame's top edge is at 60 + 60 = 120, the top of the content view. windowPoint()
        // depends on this: view point (60, 7) becomes window point (60, 113). Moving or resizing
        // the view means changing that conversion as well as the pixel lookup in the drawing test.
        view = TextView::create(makeRect(0, 60, 200, 60));
        window->contentView()->addSubview(view);
        window->makeKeyAndOrderFront(nullptr);
        ASSERT_TRUE(window->makeFirstResponder(view));
    }
    void TearDown() override
    {
        // The window leaves the screen while it is still referenced, and both references are
        // dropped before the base fixture takes down what they were built on.
        window->orderOut(nullptr);
        view = nullptr;
        window = nullptr;
        test::UITest::TearDown();
    }

    // A point of the text view (flipped: y down from its top) in window coordinates.
    Point windowPoint(double x, double y) const { return { x, 120 - y }; }

    Ref<Window> window;
    Ref<TextView> view;
};

} // namespace

// Follows one caret through real key events: after "abc" it is at 3, Left takes it to 2, and
// Shift-Left stretches a selection back to 1. Delete then removes the b and leaves the caret at 1,
// where the later Return and Tab insert.
TEST_F(TextViewTest, TypedKeysEditThroughTheBindingTable)
{
    inject().typeText(*window, "abc");
    inject().pressKey(*window, key(FunctionKey::LeftArrow), ModifierFlag::Function | ModifierFlag::NumericPad);
    inject().pressKey(*window, key(FunctionKey::LeftArrow), ModifierFlag::Shift | ModifierFlag::Function);
    handleEvents();
    EXPECT_EQ(view->selectedRange(), (Range { 1, 1 })) << "Shift-Left selects the b";
    // KeyCharacter::Delete erases backward or removes the selection; it is a different key from
    // FunctionKey::Delete, which the binding table maps to deleteForward:.
    inject().pressKey(*window, key(KeyCharacter::Delete));
    handleEvents();
    EXPECT_EQ(view->string(), "ac");
    EXPECT_EQ(view->selectedRange(), (Range { 1, 0 }));
    // Read before the unbound keys below are pressed, so this says only that the editing keys
    // above did not beep.
    EXPECT_EQ(beepCount(), 0u);

    // Keys with Command or Control, and unbound control keys, type nothing.
    inject().pressKey(*window, "q", ModifierFlag::Command);
    // Control-G comes as control character 7 with a plain "g" beside it. Neither of the two may
    // end up in the text.
    inject().pressKey(*window, "\x07", ModifierFlag::Control, 0, "g");
    inject().pressKey(*window, key(FunctionKey::F5));
    handleEvents();
    EXPECT_EQ(view->string(), "ac");
    inject().pressKey(*window, key(KeyCharacter::Return));
    inject().pressKey(*window, key(KeyCharacter::Tab));
    handleEvents();
    EXPECT_EQ(view->string(), "a\n\tc") << "a plain text view inserts line breaks and tabs";
}

TEST_F(TextViewTest, TextThatCannotBeEditedLetsTabStepToTheNextKeyView)
{
    Ref<TextView> next = TextView::create(makeRect(0, 0, 200, 50));
    window->contentView()->addSubview(next);
    // The loop runs both ways, so Shift-Tab would have a view to go back to. That gives the last
    // check its meaning: the focus stays because the editable view consumes the key, not for want
    // of a target.
    view->setNextKeyView(next);
    next->setNextKeyView(view);
    view->setString("read only");
    view->setEditable(false);
    EXPECT_TRUE(view->isSelectable());
    inject().pressKey(*window, key(KeyCharacter::Tab));
    // Queued behind the Tab with no handling in between, so the x shows that the focus has already
    // moved by the time the second key is delivered.
    inject().typeText(*window, "x");
    handleEvents();
    EXPECT_EQ(window->firstResponder(), next);
    EXPECT_EQ(view->string(), "read only");
    EXPECT_EQ(next->string(), "x");
    inject().pressKey(*window, key(KeyCharacter::Tab), ModifierFlag::Shift);
    handleEvents();
    EXPECT_EQ(window->firstResponder(), next) << "an editable view takes Backtab as nothing";
    EXPECT_EQ(next->string(), "x");
}

TEST_F(TextViewTest, CommandsMoveSelectAndDelete)
{
    // A row holds a whole case: the text and selection to start from, the command, and what both
    // must be afterwards. The loop sets text and selection anew each time, so rows do not depend
    // on their order.
    struct Row {
        const char* name;
        const char* text;
        Range selection;
        const char* command;
        const char* expectedText;
        Range expected;
    };
    // Offsets are in UTF-16 units while moves and deletions go by whole characters. U+1D11E takes
    // two units, so moving right from 1 lands on 3; e with a combining accent also takes two, so
    // deleting backward from 3 leaves the caret at 1. Word moves stop at the near edge of the
    // word: right from 1 in "hello brave world" gives 5, the end of "hello", not 6. For the same
    // reason deleteWordForward: keeps the space before "world".
    static constexpr Row rows[] = {
        { "left collapses a selection to its start", "hello world", { 2, 3 }, "moveLeft:", "hello world", { 2, 0 } },
        { "right collapses it to its end", "hello world", { 2, 3 }, "moveRight:", "hello world", { 5, 0 } },
        { "left at the start stays", "hello", { 0, 0 }, "moveLeft:", "hello", { 0, 0 } },
        { "right over a surrogate pair", "a\U0001D11Eb", { 1, 0 }, "moveRight:", "a\U0001D11Eb", { 3, 0 } },
        { "word left", "hello brave world", { 9, 0 }, "moveWordLeft:", "hello brave world", { 6, 0 } },
        { "word right", "hello brave world", { 1, 0 }, "moveWordRight:", "hello brave world", { 5, 0 } },
        { "line start", "hello world", { 7, 0 }, "moveToBeginningOfLine:", "hello world", { 0, 0 } },
        { "line end", "hello\nworld", { 1, 0 }, "moveToEndOfLine:", "hello\nworld", { 5, 0 } },
        { "document end", "hello\nworld", { 1, 0 }, "moveToEndOfDocument:", "hello\nworld", { 11, 0 } },
        { "extend right", "hello", { 1, 0 }, "moveRightAndModifySelection:", "hello", { 1, 1 } },
        { "extend to line end", "hello world", { 3, 0 }, "moveToEndOfLineAndModifySelection:", "hello world",
            { 3, 8 } },
        { "extend word left", "hello world", { 8, 0 }, "moveWordLeftAndModifySelection:", "hello world", { 6, 2 } },
        { "extend to document start", "hello\nworld", { 8, 0 },
            "moveToBeginningOfDocumentAndModifySelection:", "hello\nworld", { 0, 8 } },
        { "select all", "hello", { 2, 0 }, "selectAll:", "hello", { 0, 5 } },
        { "delete backward", "hello", { 5, 0 }, "deleteBackward:", "hell", { 4, 0 } },
        { "delete backward takes a whole cluster", "ae\u0301", { 3, 0 }, "deleteBackward:", "a", { 1, 0 } },
        { "delete backward removes the selection", "hello", { 1, 3 }, "deleteBackward:", "ho", { 1, 0 } },
        { "delete forward", "hello", { 0, 0 }, "deleteForward:", "ello", { 0, 0 } },
        { "delete word backward", "hello world", { 11, 0 }, "deleteWordBackward:", "hello ", { 6, 0 } },
        { "delete word forward", "hello world", { 0, 0 }, "deleteWordForward:", " world", { 0, 0 } },
        { "CR LF is deleted whole", "a\r\nb", { 3, 0 }, "deleteBackward:", "ab", { 1, 0 } },
    };
    for (const Row& row : rows) {
        // The checks below share their lines among the rows, so a failure names its row through
        // this trace.
        SCOPED_TRACE(row.name);
        view->setString(row.text);
        view->setSelectedRange(row.selection);
        view->doCommandBySelector(Selector(row.command));
        EXPECT_EQ(view->string(), row.expectedText);
        EXPECT_EQ(view->selectedRange(), row.expected);
    }
    // Deleting in empty text is the one case here that must beep. The count is first read after
    // the loop, so a total of 1 also means that no row beeped, not even the move left at the start
    // of the text.
    view->setString("");
    view->doCommandBySelector(Selector("deleteBackward:"));
    EXPECT_EQ(beepCount(), 1u) << "nothing to delete";
}

// A selection has a fixed end and a moving end, which the range alone does not show. Here 3 stays
// fixed while the moving end goes to 5, back to 2, and then to 6.
TEST_F(TextViewTest, ShiftMovesExtendFromTheFixedEnd)
{
    view->setString("abcdef");
    view->setSelectedRange({ 3, 0 });
    view->moveRightAndModifySelection(nullptr);
    view->moveRightAndModifySelection(nullptr);
    EXPECT_EQ(view->selectedRange(), (Range { 3, 2 }));
    // The moving end steps from 5 to 4, 3 and 2. At 3 the selection is empty for a moment, and the
    // next step turns it around to cover 2 to 3.
    view->moveLeftAndModifySelection(nullptr);
    view->moveLeftAndModifySelection(nullptr);
    view->moveLeftAndModifySelection(nullptr);
    EXPECT_EQ(view->selectedRange(), (Range { 2, 1 })) << "back across the fixed end";
    // The moving end jumps from 2 to 6, so the result covers 3 to 6. Treating the left edge as
    // fixed would wrongly give { 2, 4 }.
    view->moveToEndOfLineAndModifySelection(nullptr);
    EXPECT_EQ(view->selectedRange(), (Range { 3, 3 }));
}

// The lines start at offsets 0, 4 and 10, and the text ends at 12. From column 2 the caret goes 2,
// 6, 12, 6, 2 and finally 0. The column is remembered apart from the caret, so a stop at a line's
// edge does not change it.
TEST_F(TextViewTest, VerticalMovesKeepTheirColumn)
{
    view->setString("abc\ndefgh\nij");
    view->setSelectedRange({ 2, 0 });
    view->moveDown(nullptr);
    EXPECT_EQ(view->selectedRange(), (Range { 6, 0 }));
    view->moveDown(nullptr);
    EXPECT_EQ(view->selectedRange(), (Range { 12, 0 })) << "a short line: its end";
    view->moveUp(nullptr);
    EXPECT_EQ(view->selectedRange(), (Range { 6, 0 })) << "the column came along";
    view->moveUp(nullptr);
    view->moveUp(nullptr);
    EXPECT_EQ(view->selectedRange(), (Range { 0, 0 })) << "up from the first line: the start";
    // The caret is at 0, yet moving down reaches 6 and not 4: the jump to the start of the text
    // did not reset the remembered column. The fixed end of the new selection is 0.
    view->moveDownAndModifySelection(nullptr);
    EXPECT_EQ(view->selectedRange(), (Range { 0, 6 })) << "still in the column the moves began in";
    view->setSelectedRange({ 11, 0 });
    view->moveDown(nullptr);
    EXPECT_EQ(view->selectedRange(), (Range { 12, 0 })) << "down from the last line: the end";

    // Long lines wrap at the view's width, and moves go by wrapped lines.
    view->setString("one two three four five six seven eight nine ten eleven twelve");
    // Makes sure the text really wraps; on a single line the checks below could not tell the end
    // of a wrapped line from the end of the text.
    EXPECT_GT(view->layoutManager()->lineFragmentCount(), 1u);
    view->setSelectedRange({ 0, 0 });
    view->moveToEndOfLine(nullptr);
    // The expected offset comes from the layout manager because the wrap point depends on font
    // metrics. The check after it shows that the caret stopped at the wrap, short of the end of
    // the text.
    EXPECT_EQ(view->selectedRange().location, maxRange(view->layoutManager()->lineCaretRangeForCharacterIndex(0)));
    EXPECT_LT(view->selectedRange().location, view->length());
}

TEST_F(TextViewTest, TheDelegateDecidesAndHears)
{
    Ref<RecordingDelegate> delegate = RecordingDelegate::create();
    view->setDelegate(delegate);
    view->setString("ab");
    EXPECT_TRUE(delegate->log.empty()) << "changes in code ask nobody";

    // The first insertion opens an editing session. The delegate is asked about beginning, then
    // about the change, and only then told that editing began, so a refused change need not be
    // preceded by "did begin". The second insertion is in the same session and brings just its own
    // question and notice.
    view->insertText("c");
    view->insertText("d");
    EXPECT_EQ(delegate->log,
        (std::vector<std::string> { "should begin", "should change 2+0 \"c\"", "did begin", "did change",
            "should change 3+0 \"d\"", "did change" }));
    delegate->log.clear();
    delegate->allowChange = false;
    view->deleteBackward(nullptr);
    EXPECT_EQ(view->string(), "abcd") << "refused";

    // Commands go to the delegate first; one it handles never reaches the view.
    delegate->allowChange = true;
    // The handled newline leaves only its command entry, with no question about a text change. The
    // tab is offered in the same way, declined, and then becomes an ordinary edit at offset 4.
    delegate->handledCommands = { "insertNewline:" };
    delegate->log.clear();
    view->doCommandBySelector(Selector("insertNewline:"));
    view->doCommandBySelector(Selector("insertTab:"));
    EXPECT_EQ(view->string(), "abcd\t");
    EXPECT_EQ(delegate->log,
        (std::vector<std::string> {
            "command insertNewline:", "command insertTab:", "should change 4+0 \"\t\"", "did change" }));

    // Giving up first responder ends the session once, with the movement "other".
    delegate->log.clear();
    delegate->allowEnd = false;
    EXPECT_FALSE(window->makeFirstResponder(nullptr)) << "the delegate keeps it editing";
    EXPECT_EQ(window->firstResponder(), view);
    delegate->allowEnd = true;
    EXPECT_TRUE(window->makeFirstResponder(nullptr));
    // The refused attempt leaves the session open, so the second attempt asks again: two questions
    // but one ending.
    EXPECT_EQ(delegate->log, (std::vector<std::string> { "should end", "should end", "did end 0" }));
    EXPECT_FALSE(view->isEditing());

    // A delegate that refuses to begin keeps the text as it is.
    ASSERT_TRUE(window->makeFirstResponder(view));
    // The previous session is over, so the next insertion must ask to begin again. A refusal stops
    // everything there: no question about the change, no "did begin", and no new text.
    delegate->allowBegin = false;
    delegate->log.clear();
    view->insertText("x");
    EXPECT_EQ(view->string(), "abcd\t");
    EXPECT_EQ(delegate->log, (std::vector<std::string> { "should begin" }));
}

// Text set by setString() does not reach the hook, so just the insertion and the word deletion are
// recorded. The first record replaces "world" at { 6, 5 } with "there"; the second removes "there"
// again.
TEST_F(TextViewTest, TheUndoHookHearsEachEdit)
{
    std::vector<TextEdit> edits;
    // The lambda holds a reference to the local vector, so the view must not be edited once the
    // test body has returned.
    view->setUndoHook([&](TextView&, const TextEdit& edit) { edits.push_back(edit); });
    view->setString("hello world");
    view->setSelectedRange({ 6, 5 });
    view->insertText("there");
    view->deleteWordBackward(nullptr);
    ASSERT_EQ(edits.size(), 2u);
    EXPECT_EQ(edits[0].range, (Range { 6, 5 }));
    EXPECT_EQ(edits[0].replacedText, "world");
    EXPECT_EQ(edits[0].newText, "there");
    // Undoing is replacing the range with what stood there, newest first.
    for (auto it = edits.rbegin(); it != edits.rend(); ++it)
        view->replaceCharactersInRange(it->range, it->replacedText);
    // Newest first matters, as each range fits only the text its own edit left behind. The text is
    // "hello " at this point, so "there" goes back at offset 6, and then { 6, 5 } covers "there"
    // and turns back into "world".
    EXPECT_EQ(view->string(), "hello world");
}

TEST_F(TextViewTest, ClicksPlaceTheCaretAndSelect)
{
    view->setString("hello brave world");
    // "hello" ends at 2 + 33.62 points; "brave" runs from about 40 to 79.
    inject().click(*window, windowPoint(60, 7));
    handleEvents();
    EXPECT_EQ(view->selectedRange().length, 0u);
    // The caret's offset depends on glyph widths, so it is compared with the layout manager's
    // answer for the same point and kept for the Shift-click.
    const std::uint64_t caret = view->selectedRange().location;
    EXPECT_EQ(caret, view->layoutManager()->insertionIndexForPoint({ 60, 7 }));
    // The point at x 10 lies nearest to the boundary after the h, offset 1. The earlier caret
    // stays as the fixed end, so the selection runs backward from it to 1.
    inject().click(*window, windowPoint(10, 7), ModifierFlag::Shift);
    handleEvents();
    EXPECT_EQ(view->selectedRange(), (Range { 1, caret - 1 })) << "Shift-click extends from the caret";
    inject().click(*window, windowPoint(60, 7), 0, 2);
    handleEvents();
    EXPECT_EQ(view->selectedRange(), (Range { 6, 5 })) << "a double click selects the word";
    // The drag starts at the left edge of the text and ends to the right of its last glyph, so it
    // takes in all 17 units.
    inject().drag(*window, windowPoint(2, 7), windowPoint(150, 7));
    handleEvents();
    EXPECT_EQ(view->selectedRange(), (Range { 0, 17 })) << "dragging past the end selects to it";
}

// The steps build on each other through the text and the pasteboard: cutting leaves " world", and
// pasting the cut "hello" at its end, offset 6, gives " worldhello".
TEST_F(TextViewTest, CopyCutAndPasteGoThroughTheGeneralPasteboard)
{
    Ref<Pasteboard> pasteboard = Pasteboard::generalPasteboard();
    view->setString("hello world");
    view->setSelectedRange({ 6, 5 });
    view->copy(nullptr);
    EXPECT_EQ(pasteboard->stringForType(), "world");
    view->setSelectedRange({ 0, 5 });
    view->cut(nullptr);
    EXPECT_EQ(view->string(), " world");
    EXPECT_EQ(pasteboard->stringForType(), "hello");
    view->setSelectedRange({ 6, 0 });
    view->paste(nullptr);
    EXPECT_EQ(view->string(), " worldhello");

    // Menu items are enabled by what the view can do.
    auto item = [](const char* action) { return MenuItem::create("", Selector(action), ""); };
    view->setSelectedRange({ 0, 0 });
    EXPECT_FALSE(view->validateUserInterfaceItem(item("copy:")));
    EXPECT_TRUE(view->validateUserInterfaceItem(item("paste:")));
    // Now there is a selection but no permission to edit. Copy needs just the selection, while cut
    // and paste also need an editable view. Calling paste() directly must refuse too, not rely on
    // the menu item being disabled.
    view->setSelectedRange({ 0, 3 });
    view->setEditable(false);
    EXPECT_TRUE(view->validateUserInterfaceItem(item("copy:")));
    EXPECT_FALSE(view->validateUserInterfaceItem(item("cut:")));
    EXPECT_FALSE(view->validateUserInterfaceItem(item("paste:")));
    view->paste(nullptr);
    EXPECT_EQ(view->string(), " worldhello") << "not editable";
    // Emptied before the view becomes editable again, so an empty pasteboard is the one remaining
    // reason to disable paste.
    pasteboard->clearContents();
    view->setEditable(true);
    EXPECT_FALSE(view->validateUserInterfaceItem(item("paste:"))) << "nothing to paste";

    // Command-C, X and V reach the view through the binding table too.
    view->setSelectedRange({ 1, 5 });
    // The pasteboard was cleared above, so finding "world" there can come only from this key
    // press.
    inject().pressKey(*window, "c", ModifierFlag::Command);
    handleEvents();
    EXPECT_EQ(pasteboard->stringForType(), "world");
}

TEST_F(TextViewTest, DrawsTheSelectionAndTheCaret)
{
    view->setFont(Font::systemFontOfSize(20));
    // The selected characters are spaces, which draw no ink, so a sample in their middle shows the
    // selection colour and no part of a glyph.
    view->setString("a  b");
    view->setSelectedRange({ 1, 2 });
    // Pixels are read only after a snapshot of the state in question; the later caret checks take
    // a new one for the same reason.
    ASSERT_TRUE(window->snapshot((m_config / "selection.png").string()));
    const Ref<Bitmap>& backing = window->backingStore();
    ASSERT_TRUE(backing);
    const double scale = window->backingScaleFactor();
    // A point of the text view (y down from its top) to a pixel of the backing store, whose rows
    // start at the window's top edge (the title bar's).
    auto pixel = [&](double x, double y) {
        // The 22 points skip the title bar, and the scale turns points into pixels. At scale 2 the
        // view point (10, 5) becomes pixel (20, 54). This works without a further offset because
        // the view touches the top left corner of the content view.
        return backing->pixelAt(static_cast<std::size_t>(x * scale), static_cast<std::size_t>((22 + y) * scale));
    };
    // The two spaces after the "a" are selection only; the selection colour is light blue.
    Rect spaces = view->layoutManager()->boundingRectForGlyphRange({ 1, 2 });
    auto selected = pixel(midX(spaces), midY(spaces));
    // In a pixel, index 1 is red and index 3 is blue. The thresholds allow any light blue and do
    // not tie the test to an exact shade.
    EXPECT_GT(selected[3], 200);
    EXPECT_LT(selected[1], selected[3]) << "blue over red";
    // Sampled 20 points to the right of the b, clear of the selection and of all glyphs.
    auto after = pixel(maxX(view->layoutManager()->boundingRectForGlyphRange({ 3, 1 })) + 20, midY(spaces));
    EXPECT_EQ(after, (std::array<std::uint8_t, 4> { 255, 255, 255, 255 })) << "plain background";

    // A caret: one dark column where the text ends.
    view->setSelectedRange({ 4, 0 });
    ASSERT_TRUE(window->snapshot((m_config / "caret.png").string()));
    Rect caret = view->layoutManager()->insertionPointRectForCharacterIndex(4);
    // Rounding down and adding half a point aims at the middle of the caret's column, away from
    // its edges. The same spot is read again after the focus is gone, which is valid because
    // neither text nor layout has changed.
    auto mark = pixel(std::floor(caret.origin.x) + 0.5, midY(caret));
    EXPECT_LT(mark[1], 64);
    window->makeFirstResponder(nullptr);
    ASSERT_TRUE(window->snapshot((m_config / "no-caret.png").string()));
    EXPECT_GT(pixel(std::floor(caret.origin.x) + 0.5, midY(caret))[1], 200) << "no caret without the focus";
}

// Function, keypad and Caps Lock bits are dropped before the lookup, while Shift, Command and
// Control take part in it. Caps Lock with Shift-Right therefore finds the same command as
// Shift-Right alone.
TEST(KeyBindingTest, KeysMapToCommandsWhateverTheDeviceBits)
{
    const KeyBindingTable& table = KeyBindingTable::standard();
    struct Row {
        const char* name;
        char32_t key;
        ModifierFlags modifiers;
        const char* command;
    };
    static constexpr Row rows[] = {
        { "arrow with the function and keypad bits", FunctionKey::LeftArrow,
            ModifierFlag::Function | ModifierFlag::NumericPad, "moveLeft:" },
        { "caps lock does not count", FunctionKey::RightArrow, ModifierFlag::CapsLock | ModifierFlag::Shift,
            "moveRightAndModifySelection:" },
        { "Escape", KeyCharacter::Escape, 0, "cancelOperation:" },
        { "Command-period", U'.', ModifierFlag::Command, "cancelOperation:" },
        { "Shift-Tab", KeyCharacter::Tab, ModifierFlag::Shift, "insertBacktab:" },
        { "Enter", KeyCharacter::Enter, 0, "insertNewline:" },
        { "forward delete", FunctionKey::Delete, 0, "deleteForward:" },
        { "End", FunctionKey::End, 0, "moveToEndOfLine:" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The result is a pointer to a list, since a key may run several commands, and it is null
        // for an unbound key. The fatal check must come before the dereference; it ends the whole
        // test at the first missing binding.
        const std::vector<Selector>* commands = table.commandsForKey(row.key, row.modifiers);
        ASSERT_TRUE(commands);
        EXPECT_EQ(*commands, (std::vector<Selector> { Selector(row.command) }));
    }
    EXPECT_FALSE(table.commandsForKey(U'a', 0)) << "letters are text";
    // Control and Command do count, so this must not fall back to the plain arrow's moveLeft:.
    EXPECT_FALSE(table.commandsForKey(FunctionKey::LeftArrow, ModifierFlag::Control | ModifierFlag::Command));
}
