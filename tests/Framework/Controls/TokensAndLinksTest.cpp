// The framework's token field and its tokens, and the hyperlink label.
#include "Framework/Controls/HCControlsClasses.h"
#include "Framework/Controls/HCHyperlinkLabel.h"
#include "Framework/Controls/HCTokenAttachmentCell.h"
#include "Framework/Controls/HCTokenField.h"
#include "Framework/Core/HCColor.h"
#include "Framework/Core/Halcyon.h"
#include "Platform/Foundation/Workspace.h"
#include "Platform/Graphics/Cursor.h"
#include "Platform/Graphics/Image.h"
#include "Platform/Graphics/LayoutManager.h"
#include "Platform/UI/TextEditingSupport.h"
#include "Support/UITestFixture.h"

#include <gtest/gtest.h>

#include <functional>

using namespace plat;

namespace {

// Answers a style per object ("plain:" strings are plain text) and the strings of numbers.
class Styles : public Object, public TokenFieldCellDelegate {
    PLAT_OBJECT(Styles, Object)
public:
    static Ref<Styles> create() { return makeObject<Styles>(); }
    // The delegate's operations are optional and are announced through this answer. The editing
    // string is announced only while answersEditing is set, so one delegate can show the cell's
    // behaviour with and without it. Other selectors go to Object.
    bool respondsToSelector(Selector selector) const override
    {
        return selector == styleSelector() || selector == displayStringSelector()
            || (answersEditing && selector == editingStringSelector()) || Object::respondsToSelector(selector);
    }
    TokenStyle tokenFieldCellStyleForRepresentedObject(TokenFieldCell&, const Value& object) override
    {
        // stringIf() gives null for a value that is not a string, so the pointer is tested first.
        // "plain:a" becomes plain text, while "b" and the number 3 become rounded tokens.
        const std::string* text = object.stringIf();
        return text && text->starts_with("plain:") ? TokenStyle::PlainText : TokenStyle::Rounded;
    }
    std::optional<std::string> tokenFieldCellEditingStringForRepresentedObject(
        TokenFieldCell&, const Value& object) override
    {
        // Prefixes "edit " so that a test can tell this answer from the display string: "plain:a"
        // becomes "edit plain:a".
        return object.stringIf() ? std::optional<std::string>("edit " + *object.stringIf()) : std::nullopt;
    }
    std::optional<std::string> tokenFieldCellDisplayStringForRepresentedObject(
        TokenFieldCell&, const Value& object) override
    {
        // Numbers have no string of their own, so 3 is shown as "#3". For strings the empty answer
        // leaves the cell to use the string itself.
        if (object.isNumber())
            return "#" + std::to_string(object.integerValue());
        return std::nullopt;
    }
    bool answersEditing {};

protected:
    Styles() = default;
};
PLAT_DEFINE_CLASS(Styles)

// Replaces every token's cell with one of a colour of its own.
class ColouredTokens : public HCTokenFieldCell {
    PLAT_OBJECT(ColouredTokens, HCTokenFieldCell)
public:
    static Ref<ColouredTokens> create()
    {
        auto cell = makeObject<ColouredTokens>();
        cell->initTextCell("");
        return cell;
    }
    // Only the string of the offered cell is carried over, with "!" added, so "Take" shows as
    // "Take!". The mark is visible in the field's text only if the field's cell really uses the
    // returned replacement.
    Ref<TokenAttachmentCell> setUpTokenAttachmentCell(const Ref<TokenAttachmentCell>& cell, const Value&) override
    {
        Ref<HCTokenAttachmentCell> replacement = HCTokenAttachmentCell::createTextCell(cell->stringValue() + "!");
        replacement->setTokenColor(Color::sRGB(1, 0, 1));
        return replacement;
    }

protected:
    ColouredTokens() = default;
};
PLAT_DEFINE_CLASS(ColouredTokens)

std::vector<Ref<HCTokenAttachmentCell>> tokenCells(const AttributedString& text)
{
    std::vector<Ref<HCTokenAttachmentCell>> cells;
    for (const AttributedString::Run& run : text.runs()) {
        // Runs without an attachment are plain text between tokens and have no cell to collect.
        if (run.attributes.attachment)
            cells.push_back(objectCast<HCTokenAttachmentCell>(run.attributes.attachment->attachmentCell()));
    }
    return cells;
}

// Gives each test a key window and swaps the workspace's opener for one that records URLs, so no
// test opens anything for real. The earlier opener is kept and put back in TearDown.
class TokensAndLinksTest : public test::UITest {
protected:
    void SetUp() override
    {
        test::UITest::SetUp();
        registerControlsClasses();
        window = makeWindow(makeRect(100, 100, 400, 120));
        window->makeKeyAndOrderFront(nullptr);
        previousOpener = Workspace::sharedWorkspace()->setOpener([this](const std::string& url) {
            opened.push_back(url);
            return true;
        });
    }
    void TearDown() override
    {
        // The recording opener captures this fixture, so it has to be replaced before the fixture
        // goes away; otherwise a later open would write to a destroyed vector.
        Workspace::sharedWorkspace()->setOpener(std::move(previousOpener));
        window->orderOut(nullptr);
        window = nullptr;
        test::UITest::TearDown();
    }
    /// A point of a view, in its window's base coordinates.
    static Point inWindow(const View& view, Point point) { return view.convertPointToView(point, nullptr); }

    Ref<Window> window;
    Workspace::Opener previousOpener;
    std::vector<std::string> opened;
};

// Token field ------------------------------------------------------------------------------------

TEST_F(TokensAndLinksTest, TheTokenFieldIsMadeOfTheFrameworksTokens)
{
    Ref<HCTokenField> field = HCTokenField::create(makeRect(10, 10, 300, 22));
    // Compares addresses: the field must name the framework's own class object as its cell class,
    // not merely an equivalent one.
    EXPECT_EQ(&HCTokenField::cellClass(), &HCTokenFieldCell::staticClass());
    Ref<HCTokenFieldCell> cell = objectCast<HCTokenFieldCell>(field->cell());
    ASSERT_TRUE(cell);
    EXPECT_EQ(field->appearance(), Halcyon::qorTokenAppearance());
    EXPECT_FALSE(field->isAutomaticTextCompletionEnabled());
    EXPECT_FALSE(field->touchBar());

    field->setObjectValue(Value(Array { Value("Audio"), Value("Video") }));
    EXPECT_EQ(test::tokenPieces(cell->attributedStringValue()), "[Audio][Video]");
    EXPECT_EQ(field->stringValue(), "Audio,Video") << "joined plain text";
    // The string is held in a local so that its runs stay alive for the whole loop.
    const AttributedString text = cell->attributedStringValue();
    for (const AttributedString::Run& run : text.runs()) {
        Ref<HCTokenAttachment> attachment = objectCast<HCTokenAttachment>(run.attributes.attachment);
        // Each run has to be a token. The comma seen in stringValue() is therefore not a run of
        // its own between the tokens; it appears only when the value is joined as plain text.
        ASSERT_TRUE(attachment);
        // The links are checked in both directions: the attachment reports to the field's cell,
        // and the token's cell below knows that same field cell.
        EXPECT_EQ(attachment->delegate(), cell);
        Ref<HCTokenAttachmentCell> token = objectCast<HCTokenAttachmentCell>(attachment->attachmentCell());
        ASSERT_TRUE(token);
        EXPECT_EQ(token->tokenFieldCell(), cell);
        EXPECT_EQ(token->font()->pointSize(), 9);
        EXPECT_TRUE(token->representedObject().isString());
    }
}

TEST_F(TokensAndLinksTest, StringsBecomeTokensAndObjectsWithoutAStringAreSkippedWithALogLine)
{
    Ref<HCTokenFieldCell> cell = HCTokenFieldCell::create();
    // The line is logged while the value is being set, so it has to be announced first. No
    // delegate is set here, which is why 12 has no display string; the tokens on either side of it
    // are still made.
    m_log.expect(cell->description() + ": Failed to query display string for a represented object 12. Ignoring...");
    cell->setObjectValue(Value(Array { Value("Audio"), Value(12), Value("Video") }));
    EXPECT_EQ(test::tokenPieces(cell->attributedStringValue()), "[Audio][Video]");
    EXPECT_EQ(m_log.lines().size(), 1u);
}

TEST_F(TokensAndLinksTest, PlainTextObjectsNextToEachOtherAreJoined)
{
    Ref<HCTokenFieldCell> cell = HCTokenFieldCell::create();
    Ref<Styles> styles = Styles::create();
    cell->setDelegate(styles);
    struct Row {
        const char* name;
        Array objects;
        std::string text;
        std::string plain;
    };
    // Brackets mark tokens. Two plain texts in a row merge into one text with a comma between
    // them. In the plain value a comma also follows a token that has something after it, giving
    // "b,plain:a", but plain text directly before a token gets none, giving "plain:ab".
    const Row rows[] = {
        { "first object plain", { Value("plain:a"), Value("b") }, "plain:a[b]", "plain:ab" },
        { "two plain in a row", { Value("plain:a"), Value("plain:b") }, "plain:a,plain:b", "plain:a,plain:b" },
        { "plain after a token", { Value("b"), Value("plain:a") }, "[b]plain:a", "b,plain:a" },
        { "numbers named by the delegate", { Value(3), Value("c") }, "[#3][c]", "#3,c" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        cell->setObjectValue(Value(row.objects));
        EXPECT_EQ(test::tokenPieces(cell->attributedStringValue()), row.text);
        EXPECT_EQ(cell->stringValue(), row.plain);
    }
    // With the editing-string operation, plain texts take its answer.
    styles->answersEditing = true;
    // The value is set again because the text is built at that moment, so the delegate is asked
    // afresh. The token for "b" keeps its display string; it does not become "edit b".
    cell->setObjectValue(Value(Array { Value("plain:a"), Value("b") }));
    EXPECT_EQ(test::tokenPieces(cell->attributedStringValue()), "edit plain:a[b]");
}

TEST_F(TokensAndLinksTest, OnlyTheLastTokenNeedsNoSeparator)
{
    Ref<HCTokenFieldCell> cell = HCTokenFieldCell::create();
    cell->setObjectValue(Value(Array { Value("a"), Value("b"), Value("c") }));
    std::vector<bool> separators;
    const AttributedString text = cell->attributedStringValue();
    // The cast is dereferenced without a check because all three strings become tokens when no
    // delegate asks for plain text.
    for (const AttributedString::Run& run : text.runs())
        separators.push_back(objectCast<TokenAttachment>(run.attributes.attachment)->needsSeparator());
    EXPECT_EQ(separators, (std::vector<bool> { true, true, false }));
}

TEST_F(TokensAndLinksTest, TokensFillAndEdgeByTheirState)
{
    Ref<HCTokenField> field = HCTokenField::create(makeRect(10, 10, 300, 22));
    window->contentView()->addSubview(field);
    field->setObjectValue(Value(Array { Value("Audio") }));
    // The field holds one token, and at(0) throws if none was made. The same cell serves the whole
    // test, so each row below sets all four properties and inherits nothing from the row before.
    Ref<HCTokenAttachmentCell> token = tokenCells(field->cell()->attributedStringValue()).at(0);
    struct Row {
        const char* name;
        bool selected;
        bool enabled;
        bool highlighted;
        bool coloured;
        // The colours are functions, so each is fetched when its row is checked, not when the
        // table is built.
        std::function<Ref<Color>()> fill;
        std::function<Ref<Color>()> edge;
    };
    const Ref<Color> own = Color::sRGB(1, 0, 1);
    // Selection wins over highlighting, and a disabled token has its own pair of colours whether
    // selected or not. A token's own colour replaces only the fill: the edge still follows the
    // state, so a coloured, selected token has the selected edge.
    const Row rows[] = {
        { "plain", false, true, false, false, HCColor::tokenBackground, HCColor::tokenEdge },
        { "disabled", false, false, false, false, HCColor::tokenBackgroundDisabled, HCColor::tokenEdgeDisabled },
        { "highlighted", false, true, true, false, HCColor::tokenBackgroundRollover, HCColor::tokenEdgeRollover },
        { "selected", true, true, true, false, HCColor::tokenSelected, HCColor::tokenSelected },
        { "selected, disabled", true, false, false, false, HCColor::tokenSelectedDisabled,
            HCColor::tokenSelectedDisabled },
        { "coloured, selected", true, true, false, true, [&] { return own; }, HCColor::tokenSelected },
        { "coloured, disabled", false, false, false, true, [&] { return own; }, HCColor::tokenEdgeDisabled },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        token->setTokenSelected(row.selected);
        token->setEnabled(row.enabled);
        token->setHighlighted(row.highlighted);
        token->setTokenColor(row.coloured ? own : nullptr);
        // The cell's foreground colour is the fill and its background colour is the edge, the
        // reverse of what the words may suggest.
        EXPECT_TRUE(token->tokenForegroundColor()->isEqual(*row.fill()));
        EXPECT_TRUE(token->tokenBackgroundColor()->isEqual(*row.edge()));
    }
    // In a window without active controls every edge is the inactive one.
    window->orderOut(nullptr);
    // This window is never ordered on screen, so it has no active controls. Adding the field to it
    // moves the field out of the first window, and the token's edge then ignores selection. The
    // token is still disabled and coloured from the last row, which makes no difference either.
    Ref<Window> behind = makeWindow();
    behind->contentView()->addSubview(field);
    EXPECT_FALSE(behind->_hasActiveControls());
    for (bool selected : { false, true }) {
        token->setTokenSelected(selected);
        EXPECT_TRUE(token->tokenBackgroundColor()->isEqual(*HCColor::tokenEdgeInactive()));
    }
    EXPECT_TRUE(HCTokenAttachmentCell::create()->tokenBackgroundColor()->isEqual(*HCColor::tokenEdgeInactive()))
        << "a token of no field";
}

TEST_F(TokensAndLinksTest, ATokenCellsRectanglesAndDragImage)
{
    Ref<HCTokenAttachmentCell> token = HCTokenAttachmentCell::createTextCell("Interview");
    // The drawing area is inset by 5 on each side and by 1 at the bottom, so 60 by 16 becomes 50
    // by 15. The title area has the same side insets but keeps the full height.
    EXPECT_EQ(token->drawingRectForBounds(makeRect(0, 0, 60, 16)), makeRect(5, 1, 50, 15));
    EXPECT_EQ(token->titleRectForBounds(makeRect(0, 0, 60, 16)), makeRect(5, 0, 50, 16));
    // Starting at 0.25 puts the rectangle off whole points, so that rounding has something to do.
    // Being equal to its own integral rectangle proves that the result lies on whole points.
    const Rect pullDown = token->pullDownRectForBounds(makeRect(0.25, 0, 60, 15));
    EXPECT_EQ(pullDown, integralRect(pullDown));
    // The qualified call skips the framework's override and gives the platform's unrounded
    // rectangle. If the union of the two equals the rounded one, the rounded one contains it.
    const Rect exact = token->TokenAttachmentCell::pullDownRectForBounds(makeRect(0.25, 0, 60, 15));
    EXPECT_EQ(unionRect(pullDown, exact), pullDown) << "rounded outward";
    EXPECT_NE(pullDown, exact);
    Ref<Image> image = token->dragImage();
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size().width, token->cellSize().width);
    // The image is as wide as the cell but 3 points taller.
    EXPECT_EQ(image->size().height, token->cellSize().height + 3);
    // A cell the field's cell offers instead is the one used.
    Ref<ColouredTokens> cell = ColouredTokens::create();
    cell->setObjectValue(Value(Array { Value("Take") }));
    EXPECT_EQ(test::tokenPieces(cell->attributedStringValue()), "[Take!]");
}

// Hyperlink label ----------------------------------------------------------------------------------

class HyperlinkLabelTest : public TokensAndLinksTest {
protected:
    void SetUp() override
    {
        TokensAndLinksTest::SetUp();
        label = HCHyperlinkLabel::create(makeRect(10, 20, 360, 20));
        window->contentView()->addSubview(label);
        // The finished text is "See the manual or this". Characters 4 to 13 carry the first link
        // and 18 to 21 the second, so the tests use 1 for unlinked text, 8 for the first link and
        // 19 for the second.
        AttributedString text("See ", {});
        TextAttributes linked;
        linked.link = "https://example.org/manual";
        text.append("the manual", linked);
        text.append(" or ", {});
        linked.link = "not a url";
        text.append("this", linked);
        label->setAttributedStringValue(text);
        // characters() measures the backing text view, so that view must hold the new text before
        // a test asks for a position.
        label->_syncTextView();
    }
    /// The middle of the characters' first rectangle, in the window's base coordinates.
    Point characters(Range range)
    {
        const Ref<TextView>& view = label->backingTextView();
        const Rect rect = view->layoutManager()->rectsForCharacterRange(range).at(0);
        // The backing view is never placed in a window and cannot convert to one itself. Its frame
        // origin is added to reach the label's coordinates, and the label does the rest.
        return inWindow(*label, { midX(rect) + view->frame().origin.x, midY(rect) + view->frame().origin.y });
    }
    void clickAt(Point point)
    {
        // The click is only injected here; handleEvents() delivers it, so callers can check the
        // result as soon as this returns.
        inject().click(*window, point);
        handleEvents();
    }
    Ref<HCHyperlinkLabel> label;
};

TEST_F(HyperlinkLabelTest, AClickOnALinkOpensExactlyItsURL)
{
    clickAt(characters({ 1, 1 }));
    EXPECT_TRUE(opened.empty()) << "the text before the first link";
    clickAt(characters({ 8, 1 }));
    EXPECT_EQ(opened, (std::vector<std::string> { "https://example.org/manual" }));
    const Rect used = label->backingTextView()->layoutManager()->usedRectForTextContainer();
    // A point 20 to the right of the laid-out text and halfway up the 20-point label: inside the
    // label, but on no character.
    clickAt(inWindow(*label, { maxX(used) + 20, 10 }));
    EXPECT_EQ(opened.size(), 1u) << "beside the text";
    m_log.expect("Workspace refuses to open \u201Cnot a url\u201D: not a URL");
    clickAt(characters({ 19, 1 }));
    EXPECT_EQ(opened.size(), 1u) << "a link value that is no URL opens nothing";
    EXPECT_EQ(m_log.lines().size(), 1u);
}

TEST_F(HyperlinkLabelTest, ThePointerIsAHandOverTheLinks)
{
    window->resetCursorRects();
    EXPECT_EQ(window->cursorAtPoint(characters({ 8, 1 })), Cursor::pointingHandCursor());
    // The hand depends on there being a link value, not on its being a valid URL: this link shows
    // it although clicking it opens nothing.
    EXPECT_EQ(window->cursorAtPoint(characters({ 19, 1 })), Cursor::pointingHandCursor());
    EXPECT_NE(window->cursorAtPoint(characters({ 1, 1 })), Cursor::pointingHandCursor());
}

TEST_F(HyperlinkLabelTest, EmptyTextLeavesTheBackingViewAsItWas)
{
    const Ref<TextView> view = label->backingTextView();
    const std::string before = view->string();
    const Rect frame = view->frame();
    label->setStringValue("");
    // The new size differs from the original 360 by 20, so a backing view that followed the label
    // would show it in its frame.
    label->setFrameSize({ 100, 30 });
    label->_syncTextView();
    EXPECT_EQ(view->string(), before);
    EXPECT_EQ(view->frame(), frame);
    EXPECT_FALSE(view->window()) << "never placed in a window";
}

} // namespace
