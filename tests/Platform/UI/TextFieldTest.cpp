// Text fields edited in the field editor: typing, the commands relayed to the cell and the
// delegate, how each way of ending moves on, the formatter's checks, and the cell's geometry,
// drawing and archive.
#include "Platform/UI/TextField.h"
#include "ControlTestSupport.h"
#include "Platform/Display/Headless/HeadlessDisplay.h"
#include "Platform/Foundation/Formatter.h"
#include "Platform/Foundation/Text.h"
#include "Platform/Graphics/BitmapImage.h"
#include "Platform/Graphics/Color.h"
#include "Platform/UI/Pasteboard.h"
#include "TextEditingSupport.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>

using namespace plat;

namespace test {
namespace {

    // A text field cell that records the commands relayed to it and handles the ones it is told to.
    class RecordingCell : public TextFieldCell {
        PLAT_OBJECT(RecordingCell, TextFieldCell)
    public:
        // Built in two steps: the protected constructor keeps callers from declaring one directly,
        // and initTextCell then sets the cell up with an empty string.
        static Ref<RecordingCell> create()
        {
            auto cell = makeObject<RecordingCell>();
            cell->initTextCell("");
            return cell;
        }
        // The name is recorded before the answer is worked out, so a command shows up in the list
        // whether or not it counts as handled. The base class is not called, which leaves the
        // answer entirely to the test.
        bool _controlView(View*, const Ref<View>&, Selector command) override
        {
            commands.push_back(command.name());
            return handled == command.name();
        }
        std::vector<std::string> commands;
        // Compared with the whole command name, colon included. While it is empty no named command
        // matches, so the cell turns them all down.
        std::string handled;

    protected:
        RecordingCell() = default;
    };
    PLAT_DEFINE_CLASS(RecordingCell)

    // Hears the control's delegate calls, in order; may keep the edit going.
    class RecordingDelegate : public Object, public ControlTextEditingDelegate {
        PLAT_OBJECT(RecordingDelegate, Object)
    public:
        static Ref<RecordingDelegate> create() { return makeObject<RecordingDelegate>(); }
        // Records the question before answering it, so a refused attempt leaves a "should end"
        // with no "ended" after it.
        bool controlTextShouldEndEditing(Control&, TextView&) override
        {
            heard.push_back("should end");
            return allowEnd;
        }
        void controlTextDidBeginEditing(const Notification&) override { heard.push_back("began"); }
        void controlTextDidChange(const Notification&) override { heard.push_back("changed"); }
        // The movement is written into the entry as its number, so one string comparison checks
        // both that the edit ended and what ended it.
        void controlTextDidEndEditing(const Notification& n) override
        {
            heard.push_back(
                "ended " + std::to_string(n.userInfo().at(std::string(TextMovementUserInfoKey)).integerValue()));
        }
        // Answering false leaves the command to its usual handling: the delegate listens in
        // without changing what Tab or an arrow does.
        bool controlTextViewDoCommandBySelector(Control&, TextView&, Selector command) override
        {
            heard.push_back(command.name());
            return false;
        }
        std::vector<std::string> heard;
        // True by default so that edits end normally; a test sets it to false just before the key
        // whose ending it wants refused, and back again to let the edit go.
        bool allowEnd { true };

    protected:
        RecordingDelegate() = default;
    };
    PLAT_DEFINE_CLASS(RecordingDelegate)

    // Digits only while typing; a whole text reads as a number. A text with "x" in it is offered
    // back in capitals, so the field shows the offer.
    class DigitFormatter : public Formatter {
        PLAT_OBJECT(DigitFormatter, Formatter)
    public:
        static Ref<DigitFormatter> create() { return makeObject<DigitFormatter>(); }
        // Goes through integerValue, so the text has no fraction, and a value that is not a number
        // becomes an empty string. The text may therefore hold less than the value, which the
        // untouched-edit test relies on.
        std::string stringForObjectValue(const Value& value) const override
        {
            return value.isNumber() ? std::to_string(value.integerValue()) : std::string();
        }
        // The digit check must come before std::stoll, which stops at the first character it
        // cannot use: "123X" would otherwise read as 123 and the edit would end. Empty text is
        // refused as well. Both out and error may be null, for a caller that only wants the
        // verdict.
        bool getObjectValue(Value* out, std::string_view text, std::string* error) override
        {
            if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos) {
                if (error)
                    *error = "not a number";
                return false;
            }
            if (out)
                *out = Value(std::stoll(std::string(text)));
            return true;
        }
        // Both kinds of refusal return false; what tells them apart is whether an offer was
        // written. "12a" is refused with none, while "123x" is refused with "123X" offered. Empty
        // text passes here although getObjectValue refuses it, so a field can be emptied on the
        // way to a new number.
        bool isPartialStringValid(std::string_view partial, std::string* offer, std::string*) override
        {
            if (partial.find('x') != std::string_view::npos) {
                std::string upper(partial);
                // The whole text is put in capitals, not just the "x". The cast to unsigned char
                // is needed because std::toupper is undefined for negative values, which a plain
                // char may hold for bytes beyond ASCII.
                for (char& c : upper)
                    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
                if (offer)
                    *offer = upper;
                return false;
            }
            // Capital X is let through so that an offered text passes this same check when typing
            // goes on after it.
            return partial.find_first_not_of("0123456789X") == std::string_view::npos;
        }
        // The formatter has no state of its own, so a new one is as good as a copy.
        Ref<Object> clone() const override { return create(); }

    protected:
        DigitFormatter() = default;
    };
    PLAT_DEFINE_CLASS(DigitFormatter)

    // Three fields in a key-view loop, sending the recorder's action.
    class TextFieldTest : public ControlTest {
    protected:
        // The base SetUp runs first because placing fields and setting their target use what the
        // fixture inherits. The fields are 90 wide and start at x = 10, 105 and 200, leaving gaps
        // of 5.
        void SetUp() override
        {
            ControlTest::SetUp();
            for (int i = 0; i < 3; ++i) {
                Ref<TextField> field = place(TextField::create(makeRect(10 + i * 95, 20, 90, 22)));
                field->setTarget(recorder);
                field->setAction(ActionRecorder::action());
                fields.push_back(field);
            }
            // A second loop, since a field can only be linked once the next one exists. The
            // remainder closes the ring: 0 to 1, 1 to 2, 2 to 0.
            for (int i = 0; i < 3; ++i)
                fields[i]->setNextKeyView(fields[(i + 1) % 3]);
        }
        // Drops the fixture's references to the fields before the base class takes down the rest,
        // the reverse of the order in SetUp.
        void TearDown() override
        {
            fields.clear();
            ControlTest::TearDown();
        }
        /// The field the window's field editor edits for; null when it edits none.
        Ref<Control> edited() const
        {
            // The edited control is found through the editor's delegate, as the first responder
            // during an edit is the editor and not the field. An ordinary text view with the focus
            // does not count.
            Ref<TextView> editor = objectCast<TextView>(window->firstResponder());
            return editor && editor->isFieldEditor() ? objectCast<Control>(editor->delegate()) : nullptr;
        }
        // The tests use the result without checking it, so they call this only once selectText or
        // a click has started an edit.
        Ref<TextView> editor() const { return window->fieldEditor(false, nullptr); }

        std::vector<Ref<TextField>> fields;
    };

    TEST_F(TextFieldTest, TypingLeftShiftLeftAndDeleteLeaveTheOuterLetters)
    {
        fields[0]->selectText(nullptr);
        ASSERT_EQ(edited(), fields[0]);
        // With | for the caret: "abc|", then Left gives "ab|c", Shift-Left selects the "b", and
        // Delete removes that selection, leaving "ac". Had Shift been ignored, Delete would have
        // taken the "a" and left "bc".
        inject().typeText(*window, "abc");
        inject().pressKey(*window, key(FunctionKey::LeftArrow), ModifierFlag::Function);
        inject().pressKey(*window, key(FunctionKey::LeftArrow), ModifierFlag::Function | ModifierFlag::Shift);
        inject().pressKey(*window, key(KeyCharacter::Delete));
        run();
        EXPECT_EQ(editor()->string(), "ac");
        EXPECT_EQ(fields[0]->stringValue(), "") << "taken only when the edit ends";
        inject().pressKey(*window, key(KeyCharacter::Return));
        run();
        EXPECT_EQ(fields[0]->stringValue(), "ac");
        EXPECT_EQ(recorder->received.size(), 1u) << "Return sends the action once";
        EXPECT_EQ(beepCount(), 0u);
    }

    TEST_F(TextFieldTest, TabBacktabAndReturnEndTheEditAndMoveOn)
    {
        // One way of ending the edit of fields[1], the middle field, so that a step forwards and a
        // step backwards land on different fields.
        struct Row {
            const char* name;
            std::string key;
            ModifierFlags modifiers;
            TextMovement movement;
            int next; // the field edited afterwards
            bool sends;
        };
        // From index 1, Tab goes to 2 and Backtab to 0. Return stays on 1, which is edited anew
        // with its text selected, and is the only row that sends the action.
        const Row rows[] = {
            { "Tab", key(KeyCharacter::Tab), 0, TextMovement::Tab, 2, false },
            { "Backtab", key(KeyCharacter::Tab), ModifierFlag::Shift, TextMovement::Backtab, 0, false },
            { "Return", key(KeyCharacter::Return), 0, TextMovement::Return, 1, true },
        };
        for (const Row& row : rows) {
            SCOPED_TRACE(row.name);
            // The recorder and the text are reset for each row, so an action or a "new" left by
            // the row before cannot satisfy the checks.
            recorder->received.clear();
            fields[1]->setStringValue("old");
            std::vector<std::int64_t> movements;
            // The observer writes to movements by reference, so movements is declared first and
            // outlives the token.
            ObserverToken token = NotificationCenter::defaultCenter()->addObserver(
                ControlTextDidEndEditingNotification, fields[1], [&](const Notification& n) {
                    movements.push_back(n.userInfo().at(std::string(TextMovementUserInfoKey)).integerValue());
                });
            fields[1]->selectText(nullptr);
            inject().typeText(*window, "new");
            inject().pressKey(*window, row.key, row.modifiers);
            run();
            // Comparing whole vectors also checks the count: a second end notification for the
            // same key would fail here.
            EXPECT_EQ(movements, (std::vector<std::int64_t> { static_cast<std::int64_t>(row.movement) }));
            EXPECT_EQ(fields[1]->stringValue(), "new");
            EXPECT_EQ(edited(), fields[row.next]);
            EXPECT_EQ(editor()->superview(), fields[row.next]);
            EXPECT_EQ(editor()->selectedRange(), (Range { 0, editor()->length() })) << "all of it selected";
            EXPECT_EQ(recorder->received.size(), row.sends ? 1u : 0u);
            // Leaves no field in editing before the next row sets fields[1] to "old". After Return
            // that same field is being edited again.
            window->makeFirstResponder(nullptr);
        }
    }

    TEST_F(TextFieldTest, TheKeyViewLoopPassesOverWhatCannotTakeTheFocus)
    {
        // field0 → label → disabled field2 → field1 → field0.
        Ref<TextField> label = place(TextField::create(makeRect(10, 60, 90, 17)));
        // Neither the label nor the disabled field can take the focus, so Tab from fields[0] has
        // to pass two views in a row to reach fields[1]. All four links are set, because SetUp's
        // ring runs in another order.
        label->setSelectable(false);
        fields[0]->setNextKeyView(label);
        label->setNextKeyView(fields[2]);
        fields[2]->setNextKeyView(fields[1]);
        fields[1]->setNextKeyView(fields[0]);
        fields[2]->setEnabled(false);
        fields[0]->selectText(nullptr);
        inject().pressKey(*window, key(KeyCharacter::Tab));
        run();
        EXPECT_EQ(edited(), fields[1]);
        inject().pressKey(*window, key(KeyCharacter::Tab), ModifierFlag::Shift);
        run();
        EXPECT_EQ(edited(), fields[0]) << "backwards, over the same views";
        // Called on the window directly, without a key press, and starting from the view given:
        // what precedes fields[0] in the ring is fields[1].
        window->selectKeyViewPrecedingView(fields[0]);
        EXPECT_EQ(edited(), fields[1]);
        window->selectKeyViewFollowingView(nullptr);
        EXPECT_EQ(edited(), fields[1]) << "no view, no step";
    }

    TEST_F(TextFieldTest, EscapeReachesTheCellAsCancelOperation)
    {
        // The new cell replaces the one the field was created with, so the test sets on it what
        // the edit needs: editable, bezeled and holding the text that Escape should bring back.
        Ref<RecordingCell> cell = RecordingCell::create();
        cell->setEditable(true);
        cell->setBezeled(true);
        cell->setStringValue("before");
        fields[0]->setCell(cell);
        fields[0]->selectText(nullptr);
        inject().typeText(*window, "typed");
        // Set before Escape is pressed. Typing "typed" relays no command, as the list compared
        // below holds just the one entry.
        cell->handled = "cancelOperation:";
        inject().pressKey(*window, key(KeyCharacter::Escape));
        run();
        EXPECT_EQ(cell->commands, (std::vector<std::string> { "cancelOperation:" }));
        EXPECT_EQ(edited(), fields[0]) << "the cell handled it: the edit goes on";

        // Not handled: the text from before the edit comes back and nothing is sent.
        cell->handled.clear();
        inject().pressKey(*window, key(KeyCharacter::Escape));
        run();
        // Two entries, one for each Escape: the cell was asked again and this time declined.
        EXPECT_EQ(cell->commands.size(), 2u);
        EXPECT_FALSE(edited());
        EXPECT_EQ(window->firstResponder(), window);
        EXPECT_EQ(fields[0]->stringValue(), "before");
        EXPECT_TRUE(recorder->received.empty());
    }

    TEST_F(TextFieldTest, TheDelegateHearsTheEditAndTheCommandsTheCellLeaves)
    {
        Ref<RecordingDelegate> delegate = RecordingDelegate::create();
        fields[0]->setDelegate(delegate);
        fields[0]->selectText(nullptr);
        inject().typeText(*window, "ab");
        inject().pressKey(*window, key(FunctionKey::LeftArrow), ModifierFlag::Function);
        run();
        // Changed only after run(), so the refusal meets the Tab that follows and not the keys
        // before it.
        delegate->allowEnd = false;
        inject().pressKey(*window, key(KeyCharacter::Tab));
        run();
        EXPECT_EQ(edited(), fields[0]) << "the delegate keeps it editing";
        delegate->allowEnd = true;
        inject().pressKey(*window, key(KeyCharacter::Tab));
        run();
        // Each letter gives one "changed", but "began" comes once. The first Tab stops at "should
        // end"; the second goes on to "ended 17", 17 being the number of the Tab movement. Tab is
        // asked about as a command before the question of ending comes up.
        EXPECT_EQ(delegate->heard,
            (std::vector<std::string> { "began", "changed", "changed", "moveLeft:", "insertTab:", "should end",
                "insertTab:", "should end", "ended 17" }));
        EXPECT_EQ(edited(), fields[1]);
    }

    TEST_F(TextFieldTest, TheFormattersChecksComeBeforeTextIsTaken)
    {
        fields[0]->setFormatter(DigitFormatter::create());
        fields[0]->setIntegerValue(5);
        // Selects the "5", so the first digit typed replaces it. Then "1" and "12" pass, "12a" is
        // refused with a beep, and "123" passes.
        fields[0]->selectText(nullptr);
        inject().typeText(*window, "12a3");
        run();
        EXPECT_EQ(editor()->string(), "123") << "the partial check refused the letter";
        EXPECT_EQ(beepCount(), 1u);
        inject().typeText(*window, "x");
        run();
        EXPECT_EQ(editor()->string(), "123X") << "the formatter's offer stands instead";
        EXPECT_EQ(beepCount(), 1u) << "an offer is no refusal to beep at";

        // "123X" is fine as a partial text but not as a whole one, so the two checks can be told
        // apart: getObjectValue fails, the field beeps and keeps its old 5.
        inject().pressKey(*window, key(KeyCharacter::Tab));
        run();
        EXPECT_EQ(edited(), fields[0]) << "a text the formatter cannot read keeps the edit going";
        EXPECT_EQ(beepCount(), 2u);
        EXPECT_EQ(fields[0]->integerValue(), 5);
        // Takes off the "X", leaving "123", which reads as a number, so the same Tab now ends the
        // edit.
        inject().pressKey(*window, key(KeyCharacter::Delete));
        inject().pressKey(*window, key(KeyCharacter::Tab));
        run();
        EXPECT_EQ(edited(), fields[1]);
        EXPECT_EQ(fields[0]->objectValue(), Value(std::int64_t(123)));
    }

    TEST_F(TextFieldTest, AnUntouchedEditLeavesTheValueAsItWas)
    {
        // The shown text says less than the value; only typing may replace it.
        fields[0]->setFormatter(DigitFormatter::create());
        // The formatter's text for this value has no fraction, so reading it back could never give
        // 2.75. Finding 2.75 after Tab shows that the text was not read back.
        fields[0]->setObjectValue(Value(2.75));
        fields[0]->selectText(nullptr);
        inject().pressKey(*window, key(KeyCharacter::Tab));
        run();
        EXPECT_EQ(edited(), fields[1]);
        EXPECT_EQ(fields[0]->objectValue(), Value(2.75));
    }

    TEST_F(TextFieldTest, OneLineRefusesControlCharactersOtherThanItsCommands)
    {
        fields[0]->selectText(nullptr);
        inject().typeText(*window, "a");
        // Control-G arrives as the control character 7, which must not end up in the text.
        inject().pressKey(*window, "\x07", ModifierFlag::Control, 0, "g");
        Pasteboard::generalPasteboard()->declareTypes({ std::string(PasteboardType::String) }, nullptr);
        // The pasted text holds a line break and a control character. The break becomes a space
        // and the control character is dropped, so "a" followed by the paste gives "ab c".
        Pasteboard::generalPasteboard()->setString("b\nc\x01");
        inject().pressKey(*window, "v", ModifierFlag::Command);
        inject().pressKey(*window, key(KeyCharacter::Return));
        run();
        EXPECT_EQ(fields[0]->stringValue(), "ab c");
    }

    TEST_F(TextFieldTest, AClickEditsWithTheCaretWhereItLanded)
    {
        fields[0]->setStringValue("abcdef");
        // The point is near the right edge of the 90-wide field, beyond the six letters, so the
        // caret goes after the last one: location 6, length 0. Tabbing in would have selected
        // everything, and the "g" typed next would have replaced it.
        inject().click(*window, fields[0]->convertPointToView({ 85, 11 }, nullptr));
        run();
        ASSERT_EQ(edited(), fields[0]);
        EXPECT_EQ(editor()->selectedRange(), (Range { 6, 0 }));
        inject().typeText(*window, "g");
        run();
        EXPECT_EQ(editor()->string(), "abcdefg");

        // A label takes no focus from a click.
        Ref<TextField> label = place(TextField::create(makeRect(10, 60, 90, 17)));
        // Turned into a label while fields[0] is still being edited, so the click can also show
        // that it does not end someone else's edit.
        label->setEditable(false);
        label->setSelectable(false);
        label->setBezeled(false);
        label->setStringValue("Label");
        inject().click(*window, label->convertPointToView({ 10, 8 }, nullptr));
        run();
        EXPECT_EQ(edited(), fields[0]);
        EXPECT_FALSE(label->acceptsFirstResponder());
    }

    TEST_F(TextFieldTest, AbortingDropsTheEditAndSettingAValueAbortsIt)
    {
        // The return value tells whether there was an edit to drop: false here, true once text has
        // been typed below.
        EXPECT_FALSE(fields[0]->abortEditing()) << "nothing to abort";
        fields[0]->setStringValue("kept");
        fields[0]->selectText(nullptr);
        inject().typeText(*window, "dropped");
        run();
        ASSERT_TRUE(fields[0]->currentEditor());
        EXPECT_TRUE(fields[0]->abortEditing());
        EXPECT_FALSE(fields[0]->currentEditor());
        EXPECT_EQ(fields[0]->stringValue(), "kept");
        EXPECT_EQ(window->firstResponder(), window);

        fields[0]->selectText(nullptr);
        inject().typeText(*window, "typed");
        run();
        // Copies the editor's text into the field without ending the edit, so the setStringValue
        // that follows meets both a stored "typed" and an open editor, and has to replace the one
        // and close the other.
        fields[0]->validateEditing();
        EXPECT_EQ(fields[0]->stringValue(), "typed") << "taken while the edit goes on";
        EXPECT_TRUE(fields[0]->currentEditor());
        fields[0]->setStringValue("set");
        EXPECT_FALSE(fields[0]->currentEditor());
        EXPECT_EQ(fields[0]->stringValue(), "set");
    }

    TEST_F(TextFieldTest, AFieldLeavingItsWindowKeepsWhatWasTyped)
    {
        fields[0]->setStringValue("old");
        fields[0]->selectText(nullptr);
        inject().typeText(*window, "typed");
        run();
        Ref<TextField> field = fields[0];
        // Unlike abortEditing, leaving the window takes the typed text: "typed" replaces "old" and
        // the focus falls back to the window.
        field->removeFromSuperview();
        EXPECT_FALSE(field->currentEditor());
        EXPECT_FALSE(field->cell()->_isCurrentlyEditing()) << "it draws its own text again";
        EXPECT_EQ(field->stringValue(), "typed");
        EXPECT_EQ(window->firstResponder(), window);
        // Putting the field back in the window does not resume the edit that ended when it left.
        place(field);
        EXPECT_FALSE(field->currentEditor());
    }

    TEST_F(TextFieldTest, TheEditorsTextStandsOnTheCellsPixels)
    {
        // In a window that is not key the editor draws neither caret nor ring, so editing changes
        // nothing a person could see.
        Ref<Window> other = makeWindow(makeRect(100, 400, 200, 60));
        // Brought to the front but not made key, which is what keeps caret and ring out of the
        // comparison.
        other->orderFront(nullptr);
        for (TextAlignment alignment : { TextAlignment::Left, TextAlignment::Natural }) {
            Ref<TextField> field = TextField::create(makeRect(10, 10, 150, 22));
            other->contentView()->addSubview(field);
            field->setStringValue("Interview take 3");
            field->setAlignment(alignment);
            const auto shown = allPixels(*other);
            field->selectText(nullptr);
            Ref<TextView> fieldEditor = other->fieldEditor(false, nullptr);
            // Without this check the test could pass by comparing two pictures of a field that was
            // never edited.
            ASSERT_TRUE(fieldEditor && fieldEditor->superview() == field);
            // selectText selects the whole text, and its highlight would differ from the field's
            // own drawing; an empty selection removes it.
            fieldEditor->setSelectedRange({ 0, 0 });
            const auto editing = allPixels(*other);
            EXPECT_LE(largestSampleDifference(shown, editing), 2) << "the largest difference of a sample";
            // Ends the edit before the field is removed, so the next alignment starts with a new
            // field and no editor in place.
            other->makeFirstResponder(nullptr);
            field->removeFromSuperview();
        }
        other->orderOut(nullptr);
    }

    TEST_F(TextFieldTest, TitleRectanglesFitOneLineOfTheFont)
    {
        Ref<TextFieldCell> cell = TextFieldCell::createTextCell("Reel 4");
        // Rounded up to a whole number, as the expected rectangles compare exactly and the
        // one-line rows use this height.
        const double line = std::ceil(cell->font()->lineHeight());
        struct Row {
            const char* name;
            std::function<void(TextFieldCell&)> set;
            Rect title;
        };
        // All for bounds of 100 by 24. A border takes 1 from each side (width 98), a square bezel
        // 2 (96), a rounded one 6 at the sides and 2 at the top (88). Centring puts the middle of
        // the line at 12, half the height, rounded to a whole position. Wrapping text gets the
        // full inner height, 24 - 4 = 20, instead of one line.
        const Row rows[] = {
            { "label", [](TextFieldCell&) {}, makeRect(0, 0, 100, line) },
            { "bordered", [](TextFieldCell& c) { c.setBordered(true); }, makeRect(1, 1, 98, line) },
            { "square bezel", [](TextFieldCell& c) { c.setBezeled(true); }, makeRect(2, 2, 96, line) },
            { "rounded bezel",
                [](TextFieldCell& c) {
                    c.setBezeled(true);
                    c.setBezelStyle(TextFieldBezelStyle::Rounded);
                },
                makeRect(6, 2, 88, line) },
            { "centred",
                [](TextFieldCell& c) {
                    c.setBezeled(true);
                    c._setVerticallyCentered(true);
                },
                makeRect(2, std::round(12 - line / 2), 96, line) },
            { "wrapping",
                [](TextFieldCell& c) {
                    c.setBezeled(true);
                    c.setLineBreakMode(LineBreakMode::ByWordWrapping);
                },
                makeRect(2, 2, 96, 20) },
        };
        for (const Row& row : rows) {
            SCOPED_TRACE(row.name);
            // A new cell for each row, so that the settings of one row do not carry over into the
            // next.
            Ref<TextFieldCell> probe = TextFieldCell::createTextCell("Reel 4");
            row.set(*probe);
            EXPECT_EQ(probe->titleRectForBounds(makeRect(0, 0, 100, 24)), row.title);
            const Size fit = probe->cellSize();
            // The size that fits leaves at least 4 beyond the width of the text, and this holds
            // for the plain label too.
            EXPECT_GE(fit.width, probe->font()->sizeOfString("Reel 4").width + 4);
        }
    }

    TEST_F(TextFieldTest, HitsOnTheTextAreEditableTextHitsAnywhereElseContent)
    {
        Ref<TextField> field = fields[0];
        // Asks the cell directly, with no click injected, so nothing starts an edit. The point is
        // given in the field's coordinates and converted for the event.
        auto hit = [&](Point point) {
            Ref<Event> event = Event::mouseEvent(EventType::LeftMouseDown, field->convertPointToView(point, nullptr), 0,
                0, window->windowNumber(), 0, 1, 1);
            return field->cell()->hitTestForEvent(event, field->bounds(), field.get());
        };
        // The field is empty, so the editable area is the place for the text and not the letters
        // themselves. Equality checks that both flags are set and no others.
        EXPECT_EQ(hit({ 20, 10 }), CellHitResult::ContentArea | CellHitResult::EditableTextArea);
        EXPECT_EQ(hit({ 1, 1 }), CellHitResult::ContentArea) << "the bezel";
        // x = 120 lies outside the field's width of 90, so not even the content flag is set.
        EXPECT_EQ(hit({ 120, 10 }), CellHitResult::None);
        // The same point as in the first check: once the text cannot be selected, only the content
        // flag remains.
        field->setSelectable(false);
        EXPECT_EQ(hit({ 20, 10 }), CellHitResult::ContentArea);
    }

} // namespace
} // namespace test
