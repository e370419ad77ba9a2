/*
 * Drives the text view that a window lends to its controls as a shared field editor, and checks
 * where the text and the focus go when editing ends. EditingView borrows the editor in
 * beginEditing(), serves as its delegate, and gives it back in textDidEndEditing(), where it also
 * picks the next focus from the movement it is told. The fixture links three such views in a
 * closed key-view loop. Tests reach the editor through injected keys, direct calls of its actions
 * or changes of first responder, then read the view's text, log and attempts. After injecting keys
 * they run handleEvents() before checking.
 */
#include "Platform/Foundation/Text.h"
#include "Platform/Graphics/LayoutManager.h"
#include "Platform/UI/Pasteboard.h"
#include "Platform/UI/TextView.h"
#include "Support/UITestFixture.h"
#include "TextEditingSupport.h"

#include <gtest/gtest.h>

#include <set>

using namespace plat;
using test::key;

namespace {

// Stands in for a text control: edits its text in the window's field editor the way a cell
// does, and when editing ends takes the text, tears the editor down and steps the key-view loop
// by the movement.
class EditingView : public View, public TextViewDelegate {
    PLAT_OBJECT(EditingView, View)
public:
    static Ref<EditingView> create(const Rect& frame, std::string name)
    {
        return makeObject<EditingView>(frame, std::move(name));
    }
    bool acceptsFirstResponder() const override { return true; }
    bool canBecomeKeyView() const override { return true; }

    // Loads the shared editor with this view's text and gives it the focus. The selection is set
    // last and covers everything, so the first typed character replaces the old text: typing "new"
    // over "abc" leaves "new". textDidEndEditing() may call this again while the previous session
    // is still ending.
    Ref<TextView> beginEditing()
    {
        Ref<Window> w = window();
        Ref<TextView> editor = w->fieldEditor(true, self());
        editor->setString(text);
        editor->setFrame(insetRect(bounds(), 2, 2));
        editor->setDelegate(self());
        addSubview(editor);
        w->makeFirstResponder(editor);
        editor->setSelectedRange({ 0, editor->length() });
        return editor;
    }

    bool textShouldEndEditing(TextView&) override { return allowEnd; }
    // Each attempt notes how much of the log had come before it.
    void textViewWillAttemptResignFirstResponder(TextView&) override { attempts.push_back(log.size()); }
    // A "." typed while `dotMoves` is set ends editing as Tab does, as a segmented field steps on.
    bool textViewShouldChangeTextInRange(TextView& editor, Range, std::string_view replacement) override
    {
        // Returning true lets the change go ahead, which is the answer for everything but a lone
        // "." with dotMoves set.
        if (!dotMoves || replacement != ".")
            return true;
        // This runs the whole end of editing, textDidEndEditing() included, before it returns. By
        // then a new session may be open in the same editor, so the answer must be false or the
        // "." would land there.
        editor.insertTab(nullptr);
        return false;
    }
    // Takes the text out first, then detaches the editor, and last moves the focus. The editor
    // belongs to the window and is lent to the other fields too, so it must not keep this view as
    // delegate or superview.
    void textDidEndEditing(const Notification& notice) override
    {
        auto editor = objectCast<TextView>(notice.object());
        const auto movement
            = static_cast<TextMovement>(notice.userInfo().at(std::string(TextMovementUserInfoKey)).integerValue());
        log.push_back(m_name + " ended " + std::to_string(static_cast<int>(movement)));
        text = editor->string();
        editor->setDelegate(nullptr);
        editor->removeFromSuperview();
        if (restartOnEnd) {
            // Cleared before the restart so that the next end of editing is an ordinary one. The
            // early return skips the focus step below, which would take the focus from the session
            // just begun.
            restartOnEnd = false;
            beginEditing();
            return;
        }
        // Movements other than these three leave the focus as the window has it. That is how a
        // cancelled edit ends with the window itself as first responder.
        Ref<Window> w = window();
        if (movement == TextMovement::Tab)
            w->makeFirstResponder(nextValidKeyView());
        else if (movement == TextMovement::Backtab)
            w->makeFirstResponder(previousValidKeyView());
        else if (movement == TextMovement::Return)
            w->makeFirstResponder(selfAs<Responder>());
    }
    // Commands that come from key presses pass through here and are logged before anything acts on
    // them. Actions a test calls on the editor directly, such as insertTab(), leave no "command"
    // entry.
    bool textViewDoCommandBySelector(TextView& editor, Selector command) override
    {
        log.push_back(m_name + " command " + command.name());
        if (command == Selector("cancelOperation:") && handlesCancel) {
            // Put the text back and end editing for good, as a cell does on Escape.
            editor.setString(text);
            // Ending the edit calls textDidEndEditing(), which copies the editor's string into
            // `text`. The old string has to be back in the editor by now, or the typed text would
            // be kept.
            window()->endEditingFor(self());
            return true;
        }
        // False leaves the command to the editor's own handling, so an Escape that is not handled
        // here still ends editing, with the Cancel movement.
        return false;
    }

    std::string text { "abc" };
    std::vector<std::string> log;
    // One entry per attempt, holding log.size() at that moment. A 0 means that nothing, not even
    // the "ended" line, had been logged yet.
    std::vector<std::size_t> attempts;
    // The answer to the editor's question whether editing may end. Window::endEditingFor() ends it
    // even when this is false.
    bool allowEnd { true };
    bool handlesCancel {};
    // Good for one restart, since textDidEndEditing() resets it.
    bool restartOnEnd {};
    bool dotMoves {};

protected:
    EditingView(const Rect& frame, std::string name)
        : View(frame)
        , m_name(std::move(name))
    {
    }

private:
    std::string m_name;
};

PLAT_DEFINE_CLASS(EditingView)

// Three editing views in a key-view loop, first, second, third, in a key window.
class FieldEditorTest : public test::UITest {
protected:
    // Lays the fields side by side at x = 0, 100 and 200, which fills the window's width of 300.
    void SetUp() override
    {
        test::UITest::SetUp();
        window = makeWindow(makeRect(100, 100, 300, 40));
        for (int i = 0; i < 3; ++i) {
            fields.push_back(EditingView::create(makeRect(i * 100, 10, 100, 24), "field" + std::to_string(i)));
            window->contentView()->addSubview(fields.back());
        }
        // A second pass, because each link needs its target to exist. The remainder closes the
        // loop: field 2 leads back to field 0.
        for (int i = 0; i < 3; ++i)
            fields[i]->setNextKeyView(fields[(i + 1) % 3]);
        window->makeKeyAndOrderFront(nullptr);
    }
    void TearDown() override
    {
        window->orderOut(nullptr);
        fields.clear();
        window = nullptr;
        test::UITest::TearDown();
    }

    Ref<Window> window;
    std::vector<Ref<EditingView>> fields;
};

} // namespace

// Asking with false returns nothing until some call with true has made the editor. After that the
// same object comes back whichever field asks, while another window has its own.
TEST_F(FieldEditorTest, EachWindowHasOneFieldEditor)
{
    EXPECT_FALSE(window->fieldEditor(false, nullptr)) << "made only when asked to";
    Ref<TextView> editor = window->fieldEditor(true, fields[0]);
    ASSERT_TRUE(editor);
    EXPECT_TRUE(editor->isFieldEditor());
    EXPECT_EQ(window->fieldEditor(true, fields[1]), editor) << "one for every object of the window";
    Ref<Window> other = makeWindow();
    EXPECT_NE(other->fieldEditor(true, nullptr), editor);
}

// Edits the middle field, so that a step forward (field 2), a step back (field 0) and staying put
// (field 1) can be told apart.
TEST_F(FieldEditorTest, ReturnTabBacktabAndEscapeEndEditingWithTheirMovements)
{
    struct Row {
        const char* name;
        std::string key;
        ModifierFlags modifiers;
        TextMovement movement;
        int focused; // the field that has the focus afterwards; -1 the window
    };
    const Row rows[] = {
        { "Return", key(KeyCharacter::Return), 0, TextMovement::Return, 1 },
        { "Enter", key(KeyCharacter::Enter), 0, TextMovement::Return, 1 },
        { "Tab", key(KeyCharacter::Tab), 0, TextMovement::Tab, 2 },
        { "Shift-Tab", key(KeyCharacter::Tab), ModifierFlag::Shift, TextMovement::Backtab, 0 },
        { "back-tab", "\x19", ModifierFlag::Shift, TextMovement::Backtab, 0 },
        { "Escape", key(KeyCharacter::Escape), 0, TextMovement::Cancel, -1 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        fields[1]->log.clear();
        Ref<TextView> editor = fields[1]->beginEditing();
        ASSERT_EQ(window->firstResponder(), editor);
        inject().pressKey(*window, row.key, row.modifiers);
        handleEvents();
        // Looks at the last entry only, since the key's command may have been logged ahead of the
        // "ended" line.
        EXPECT_EQ(fields[1]->log.back(), "field1 ended " + std::to_string(static_cast<int>(row.movement)));
        EXPECT_EQ(fields[1]->text, "abc") << "nothing was inserted";
        EXPECT_FALSE(editor->superview());
        EXPECT_FALSE(editor->isEditing());
        Ref<Responder> expected = row.focused < 0 ? Ref<Responder>(window) : Ref<Responder>(fields[row.focused]);
        EXPECT_EQ(window->firstResponder(), expected);
        // Drops the focus so that each row starts from the same state, whichever field the
        // previous one ended on.
        window->makeFirstResponder(nullptr);
    }
    EXPECT_EQ(beepCount(), 0u);
}

// After "abc" the caret stands behind "c". Left puts it between "b" and "c", Shift-Left selects
// "b", and Delete removes it, leaving "ac". The 16 in the log is the Return movement.
TEST_F(FieldEditorTest, TypingLeftShiftLeftAndDeleteLeaveTheOuterLetters)
{
    fields[0]->text = "";
    fields[0]->beginEditing();
    inject().typeText(*window, "abc");
    inject().pressKey(*window, key(FunctionKey::LeftArrow), ModifierFlag::Function);
    inject().pressKey(*window, key(FunctionKey::LeftArrow), ModifierFlag::Function | ModifierFlag::Shift);
    inject().pressKey(*window, key(KeyCharacter::Delete));
    inject().pressKey(*window, key(KeyCharacter::Return));
    handleEvents();
    EXPECT_EQ(fields[0]->text, "ac");
    EXPECT_EQ(fields[0]->log.back(), "field0 ended 16");
}

// Typing "xyz" replaces the selected "abc" in the editor, while the field's own `text` still holds
// "abc". The delegate puts that back and ends editing through the window, so the movement logged
// is 0 and not Cancel.
TEST_F(FieldEditorTest, EscapeReachesTheDelegateAsCancelOperation)
{
    Ref<TextView> editor = fields[0]->beginEditing();
    inject().typeText(*window, "xyz");
    fields[0]->handlesCancel = true;
    inject().pressKey(*window, key(KeyCharacter::Escape));
    handleEvents();
    EXPECT_EQ(fields[0]->log, (std::vector<std::string> { "field0 command cancelOperation:", "field0 ended 0" }));
    EXPECT_EQ(fields[0]->text, "abc") << "the text from before editing came back";
    EXPECT_EQ(window->firstResponder(), window);
}

// With allowEnd false, both a Tab and a change of first responder are refused and the editor keeps
// the focus. endEditingFor() overrides the refusal, and a second call finds no edit to end, so the
// log stays at one entry.
TEST_F(FieldEditorTest, TheDelegateMayKeepItEditing)
{
    Ref<TextView> editor = fields[0]->beginEditing();
    fields[0]->allowEnd = false;
    editor->insertTab(nullptr);
    EXPECT_TRUE(fields[0]->log.empty()) << "refused: no notice";
    EXPECT_EQ(window->firstResponder(), editor);
    EXPECT_FALSE(window->makeFirstResponder(fields[2]));
    EXPECT_EQ(window->firstResponder(), editor);
    // Ending editing for the field's sake ends it all the same.
    window->endEditingFor(fields[0]);
    EXPECT_EQ(fields[0]->log, (std::vector<std::string> { "field0 ended 0" }));
    EXPECT_EQ(window->firstResponder(), window);
    window->endEditingFor(fields[0]);
    EXPECT_EQ(fields[0]->log.size(), 1u) << "once";
}

TEST_F(FieldEditorTest, TheDelegateHearsOfEachAttemptToTakeTheFocusAwayFirst)
{
    struct Case {
        const char* name;
        bool allowEnd;
        std::vector<std::string> log;
    };
    const Case cases[] = {
        { "the edit ends", true, { "field0 ended 0" } },
        { "the delegate keeps it editing", false, {} },
    };
    // Both cases expect a single attempt noted as 0. In the first the log gains its "ended" entry
    // only afterwards; in the second it stays empty.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Ref<TextView> editor = fields[0]->beginEditing();
        fields[0]->log.clear();
        fields[0]->attempts.clear();
        fields[0]->allowEnd = c.allowEnd;
        EXPECT_TRUE(window->makeFirstResponder(editor)) << "already first responder";
        EXPECT_TRUE(fields[0]->attempts.empty()) << "no attempt: nothing to tell";
        EXPECT_EQ(window->makeFirstResponder(fields[2]), c.allowEnd);
        EXPECT_EQ(fields[0]->attempts, (std::vector<std::size_t> { 0 })) << "told before the edit ends";
        EXPECT_EQ(fields[0]->log, c.log);
        fields[0]->allowEnd = true;
        // Ends the edit that the refusing case leaves open. After the other case there is nothing
        // left to end.
        window->endEditingFor(fields[0]);
    }
}

// Moving the focus by hand ends editing with movement 0, so the field does not step the focus
// itself and the requested view keeps it. The window still has its editor afterwards, without
// superview or delegate, ready for the next field.
TEST_F(FieldEditorTest, FocusMovingAwayEndsEditingOnce)
{
    fields[0]->beginEditing();
    inject().typeText(*window, "new");
    handleEvents();
    EXPECT_TRUE(window->makeFirstResponder(fields[2]));
    EXPECT_EQ(fields[0]->log, (std::vector<std::string> { "field0 ended 0" }));
    EXPECT_EQ(fields[0]->text, "new");
    Ref<TextView> editor = window->fieldEditor(false, nullptr);
    ASSERT_TRUE(editor);
    EXPECT_FALSE(editor->superview());
    EXPECT_FALSE(editor->delegate());
}

TEST_F(FieldEditorTest, EditingCanStartAgainWhileItEnds)
{
    fields[0]->restartOnEnd = true;
    Ref<TextView> editor = fields[0]->beginEditing();
    // The field starts the new session from inside this call. When it returns the editor is
    // focused and editing again, and the log holds just the Tab's 17.
    editor->insertTab(nullptr);
    EXPECT_EQ(fields[0]->log, (std::vector<std::string> { "field0 ended 17" }));
    EXPECT_EQ(window->firstResponder(), editor) << "the same editor, editing again";
    EXPECT_TRUE(editor->isEditing());
    EXPECT_EQ(editor->superview(), fields[0]);
    // restartOnEnd was used up by the first end, so this time editing ends for good.
    editor->insertNewline(nullptr);
    EXPECT_EQ(fields[0]->log.back(), "field0 ended 16");
}

// "1" and "2" go in, then the dot is refused and ends the session, which stores "12" in the field.
// The restart loads "12" and selects it, so "3" replaces it and "4" follows, giving "34". The
// field's text stays "12" because the second session has not ended.
TEST_F(FieldEditorTest, ARefusedChangeMayEndEditingFromInside)
{
    fields[0]->text = "";
    fields[0]->dotMoves = true;
    fields[0]->restartOnEnd = true;
    Ref<TextView> editor = fields[0]->beginEditing();
    inject().typeText(*window, "12.34");
    handleEvents();
    EXPECT_EQ(fields[0]->log, (std::vector<std::string> { "field0 ended 17" }));
    EXPECT_EQ(fields[0]->text, "12") << "the text up to the dot";
    EXPECT_EQ(editor->string(), "34") << "editing went on in a new session, which selected all first";
    EXPECT_TRUE(editor->isEditing());
}

TEST_F(FieldEditorTest, OneLineRefusesControlCharacters)
{
    Ref<TextView> editor = fields[0]->beginEditing();
    // Puts the caret behind "abc". Without this the insertion would replace the whole text, which
    // beginEditing() left selected.
    editor->setSelectedRange({ 3, 0 });
    // The pair \r\n becomes one space, not two. The bell, the escape and U+0085 vanish without
    // leaving a space.
    editor->insertText("\tone\ntwo\r\nthree\x07\x1b\u0085!");
    EXPECT_EQ(editor->string(), "abc one two three!") << "breaks and tabs become spaces; other controls go";
    editor->insertText("\x07\x01");
    EXPECT_EQ(editor->string(), "abc one two three!");
    EXPECT_EQ(beepCount(), 1u) << "text of control characters only is refused";

    Pasteboard::generalPasteboard()->declareTypes({ std::string(PasteboardType::String) }, nullptr);
    // Pasted text goes through the same cleaning, and U+2028, the line separator, counts as a
    // break.
    Pasteboard::generalPasteboard()->setString("x\ny\u2028z");
    editor->setSelectedRange({ 0, editor->length() });
    editor->paste(nullptr);
    EXPECT_EQ(editor->string(), "x y z");
    editor->setString("set\nin code");
    EXPECT_EQ(editor->string(), "set in code");
    EXPECT_EQ(editor->layoutManager()->lineFragmentCount(), 1u);
    // Control-G arrives carrying the bell character, and must leave the text as it was.
    inject().pressKey(*window, "\x07", ModifierFlag::Control, 0, "g");
    handleEvents();
    EXPECT_EQ(editor->string(), "set in code");
}

// Return removes the editor from the field and gives the focus to the field itself, which does not
// start editing again. That is why exactly one notice follows the first.
TEST_F(FieldEditorTest, TheEditorTellsWhereItIsPlaced)
{
    std::vector<std::string> notices;
    auto record = [&](const Notification& n) { notices.push_back(n.name()); };
    ObserverToken moved = NotificationCenter::defaultCenter()->addObserver(
        FieldEditorDidMoveToValidSuperviewNotification, nullptr, record);
    ObserverToken leaving = NotificationCenter::defaultCenter()->addObserver(
        FieldEditorWillMoveToNilSuperviewNotification, nullptr, record);
    Ref<TextView> editor = fields[0]->beginEditing();
    EXPECT_EQ(notices, (std::vector<std::string> { std::string(FieldEditorDidMoveToValidSuperviewNotification) }));
    editor->insertNewline(nullptr);
    EXPECT_EQ(notices.back(), FieldEditorWillMoveToNilSuperviewNotification);
    EXPECT_EQ(notices.size(), 2u);
}

TEST_F(FieldEditorTest, LongTextScrollsSideways)
{
    fields[0]->text = "a text much longer than the field that edits it";
    Ref<TextView> editor = fields[0]->beginEditing();
    // The editor is 96 wide, the field's 100 less 2 on each side. With the caret at the end, the
    // text can only be shown by giving its container a negative x origin.
    editor->setSelectedRange({ editor->length(), 0 });
    const Point origin = editor->textContainerOrigin();
    EXPECT_LT(origin.x, 0) << "scrolled to show the caret at the end";
    const Rect caret = editor->layoutManager()->insertionPointRectForCharacterIndex(editor->length());
    // The caret must lie wholly within the visible width with one unit to spare on the right, and
    // the next check keeps it from leaving on the left.
    EXPECT_LE(origin.x + maxX(caret) + 1, editor->bounds().size.width);
    EXPECT_GE(origin.x + caret.origin.x, 0);
    editor->moveToBeginningOfLine(nullptr);
    EXPECT_EQ(editor->textContainerOrigin().x, 0);
    EXPECT_EQ(editor->textContainerOrigin().y, 0) << "a field editor never scrolls up or down";
}
