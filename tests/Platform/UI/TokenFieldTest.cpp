// Token fields: the text made from the represented objects, its plain form, tokens made while
// typing, and tokens selected with the editor's selection.
#include "Platform/UI/TokenField.h"
#include "ControlTestSupport.h"
#include "TextEditingSupport.h"

#include <gtest/gtest.h>

using namespace plat;

namespace test {
namespace {

    // Answers display strings for numbers only, and says so.
    class NumberNames : public Object, public TokenFieldCellDelegate {
        PLAT_OBJECT(NumberNames, Object)
    public:
        static Ref<NumberNames> create() { return makeObject<NumberNames>(); }
        // Adds the display string selector to what Object already answers for; every other
        // selector keeps the inherited answer.
        bool respondsToSelector(Selector selector) const override
        {
            return selector == displayStringSelector() || Object::respondsToSelector(selector);
        }
        // No value means that the delegate has no name for the object, not that the name is empty.
        // The number 7 becomes "#7".
        std::optional<std::string> tokenFieldCellDisplayStringForRepresentedObject(
            TokenFieldCell&, const Value& object) override
        {
            if (!object.isNumber())
                return std::nullopt;
            return "#" + std::to_string(object.integerValue());
        }

    protected:
        NumberNames() = default;
    };
    PLAT_DEFINE_CLASS(NumberNames)

    // An object whose description looks like a format.
    class Formatish : public Object {
        PLAT_OBJECT(Formatish, Object)
    public:
        static Ref<Formatish> create() { return makeObject<Formatish>(); }
        // The percent sequences must come out in the log unchanged. Used as a format string, this
        // text would make the logger read arguments that nobody passed.
        std::string description() const override { return "<clip %@ %d %s>"; }

    protected:
        Formatish() = default;
    };
    PLAT_DEFINE_CLASS(Formatish)

    class TokenFieldTest : public ControlTest { };

    // One array of objects is rendered under changing settings, without being set again until the
    // empty case. In the expected strings a token stands in brackets and plain text stands bare.
    TEST_F(TokenFieldTest, ObjectsBecomeTokensAndPlainTextJoinedByTheTokenizingCharacter)
    {
        Ref<TokenFieldCell> cell = TokenFieldCell::create();
        cell->setObjectValue(Value(Array { Value("Audio"), Value("Video"), Value("Titles") }));
        EXPECT_EQ(tokenPieces(cell->attributedStringValue()), "[Audio][Video][Titles]");
        EXPECT_EQ(cell->stringValue(), "Audio,Video,Titles") << "the last token needs no separator";
        std::vector<bool> separators;
        // The named copy keeps the runs alive for the whole loop. There is one run per token, and
        // every token but the last asks for a separator.
        const AttributedString tokens = cell->attributedStringValue();
        for (const AttributedString::Run& run : tokens.runs())
            separators.push_back(objectCast<TokenAttachment>(run.attributes.attachment)->needsSeparator());
        EXPECT_EQ(separators, (std::vector<bool> { true, true, false }));

        cell->setTokenStyle(TokenStyle::PlainText);
        EXPECT_EQ(tokenPieces(cell->attributedStringValue()), "Audio,Video,Titles");
        // Of several tokenizing characters the first one joins the pieces, so ";," gives
        // semicolons; an empty set joins them with nothing at all.
        cell->setTokenizingCharacters(";,");
        EXPECT_EQ(tokenPieces(cell->attributedStringValue()), "Audio;Video;Titles");
        EXPECT_EQ(cell->_defaultTokenizingCharacter(), ";");
        cell->setTokenizingCharacters("");
        EXPECT_EQ(tokenPieces(cell->attributedStringValue()), "AudioVideoTitles");

        // An empty array still yields a string, of length 0, whereas the underlying builder
        // returns nothing when it has no objects.
        cell->setObjectValue(Value(Array {}));
        EXPECT_EQ(cell->attributedStringValue().length(), 0u);
        EXPECT_FALSE(cell->_attributedStringForRepresentedObjects({})) << "no objects, no text";
    }

    TEST_F(TokenFieldTest, ObjectsWithoutAStringAreLeftOutWithALogLine)
    {
        Ref<TokenFieldCell> cell = TokenFieldCell::create();
        Ref<Formatish> odd = Formatish::create();
        // The expected lines are announced before the value is set, in the order of the objects
        // that fail.
        m_log.expect(cell->description()
            + ": Failed to query display string for a represented object <clip %@ %d %s>. Ignoring...");
        m_log.expect(cell->description() + ": Failed to query display string for a represented object 7. Ignoring...");
        cell->setObjectValue(Value(Array { Value("Audio"), Value(odd), Value(7) }));
        EXPECT_EQ(tokenPieces(cell->attributedStringValue()), "[Audio]");
        // The attributed string has been read by now as well, and the count is still two: each
        // object without a string is reported once, not again on reading.
        EXPECT_EQ(m_log.lines().size(), 2u);

        // A delegate that names numbers makes tokens of them.
        Ref<NumberNames> names = NumberNames::create();
        cell->setDelegate(names);
        // Starts the log afresh so that the second half stands alone. With the delegate in place 7
        // turns into a token, and only the odd object is still reported. "Audio" keeps its own
        // string although the delegate has no name for it.
        m_log.clear();
        m_log.expect(cell->description()
            + ": Failed to query display string for a represented object <clip %@ %d %s>. Ignoring...");
        cell->setObjectValue(Value(Array { Value("Audio"), Value(odd), Value(7) }));
        EXPECT_EQ(tokenPieces(cell->attributedStringValue()), "[Audio][#7]");
    }

    // In the editor each token takes up one unit of text, whatever the length of its title. That
    // is why the caret stands at 2 after two tokens, and why one Shift-Left selects the whole of
    // "Music".
    TEST_F(TokenFieldTest, TypingATokenizingCharacterMakesTokensAndTheEditorsSelectionSelectsThem)
    {
        Ref<TokenField> field = place(TokenField::create(makeRect(10, 10, 260, 22)));
        Ref<TokenFieldCell> cell = field->tokenFieldCell();
        ASSERT_TRUE(cell);
        field->setObjectValue(Value(Array { Value("Audio") }));
        field->selectText(nullptr);
        Ref<TextView> editor = field->currentEditor();
        ASSERT_TRUE(editor);
        // selectText() leaves everything selected, and typing would replace the "Audio" token. The
        // caret goes behind it first.
        editor->setSelectedRange({ 1, 0 });
        inject().typeText(*window, "Music,");
        run();
        EXPECT_EQ(tokenPieces(editor->attributedString()), "[Audio][Music]");
        EXPECT_EQ(editor->selectedRange(), (Range { 2, 0 }));

        // Selecting the second token selects its cell, and only it.
        inject().pressKey(*window, key(FunctionKey::LeftArrow), ModifierFlag::Function | ModifierFlag::Shift);
        run();
        std::vector<bool> selected;
        for (const AttributedString::Run& run : editor->attributedString().runs())
            selected.push_back(
                objectCast<TokenAttachmentCell>(run.attributes.attachment->attachmentCell())->isTokenSelected());
        EXPECT_EQ(selected, (std::vector<bool> { false, true }));

        // Right collapses the selection to its end, offset 2, so the typing that follows adds to
        // the tokens and does not replace "Music". Return then makes a token of the unfinished
        // text and drops the spaces around it.
        inject().pressKey(*window, key(FunctionKey::RightArrow), ModifierFlag::Function);
        inject().typeText(*window, " Effects ");
        inject().pressKey(*window, key(KeyCharacter::Return));
        run();
        EXPECT_EQ(field->objectValue(), Value(Array { Value("Audio"), Value("Music"), Value("Effects") }));
        EXPECT_EQ(field->stringValue(), "Audio,Music,Effects");
        // Return edits again with everything selected; ending the edit selects no token.
        EXPECT_EQ(field->currentEditor(), editor);
        // Giving up first responder ends the edit. The tokens are then read from the cell, not the
        // editor, to see that no selected state was carried back.
        window->makeFirstResponder(nullptr);
        const AttributedString after = cell->attributedStringValue();
        for (const AttributedString::Run& run : after.runs())
            EXPECT_FALSE(
                objectCast<TokenAttachmentCell>(run.attributes.attachment->attachmentCell())->isTokenSelected());
    }

    // Sizes are checked as relations to the font's own measurements, so the test holds for
    // whichever font the cell uses.
    TEST_F(TokenFieldTest, TokenCellsMeasureTheirTitle)
    {
        Ref<TokenAttachmentCell> cell = TokenAttachmentCell::createTextCell("Interview");
        const Size size = cell->cellSize();
        EXPECT_GT(size.width, cell->font()->sizeOfString("Interview").width);
        EXPECT_GE(size.height, cell->font()->lineHeight());
        EXPECT_LT(cell->cellBaselineOffset().y, 0) << "the capsule reaches below the baseline";
        // In bounds 60 wide the pull-down area must lie in the right half and not stick out.
        const Rect pullDown = cell->pullDownRectForBounds(makeRect(0, 0, 60, 15));
        EXPECT_GT(minX(pullDown), 30);
        EXPECT_LE(maxX(pullDown), 60);
        // Set before cloning, so the copy can show that the selected state travels with it; a new
        // cell alone would not prove that.
        cell->setTokenSelected(true);
        Ref<TokenAttachmentCell> copy = objectCast<TokenAttachmentCell>(cell->clone());
        ASSERT_TRUE(copy);
        EXPECT_TRUE(copy->isTokenSelected());
    }

} // namespace
} // namespace test
