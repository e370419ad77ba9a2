/*
 * Lays out short strings in a font of known metrics and compares positions, line ranges and hit
 * tests with numbers worked out beforehand. TextSystem ties a storage, a manager and a container
 * together; tests then change the text, the container or the styles and question the manager,
 * which has to answer from a fresh layout. Indexes count UTF-16 units, and expected x values
 * include the container's padding. RecordingCell takes the place of an attachment's content and
 * notes the frames it is asked to draw in.
 */
#include "Platform/Graphics/LayoutManager.h"
#include "Platform/Graphics/BitmapImage.h"
#include "Platform/Graphics/Font.h"
#include "Platform/Graphics/GraphicsContext.h"
#include "Platform/Graphics/TextAttachment.h"
#include "Platform/Graphics/TextContainer.h"
#include "Platform/Graphics/TextStorage.h"

#include <gtest/gtest.h>

#include <limits>

using namespace plat;

namespace {

// DejaVu Sans at 13 points, unhinted at 72 dpi: every advance is a whole number of 1/1024 points,
// so positions compare exactly.
constexpr double LineHeight = 15.1328125;
// Both constants are whole units of 1/1024, 15496 and 12357, which a double holds exactly; that is
// why many checks below can use EXPECT_EQ.
constexpr double Ascender = 12.0673828125;

TextAttributes styled(ParagraphStyle style)
{
    return { Font::systemFontOfSize(13), nullptr, UnderlineStyle::None, 0, std::move(style) };
}

// A storage, its manager and a container of the given width (padding 2).
struct TextSystem {
    // The manager joins the storage first and gets its container last. The container isn't kept
    // here; tests reach it through the manager's textContainer().
    explicit TextSystem(AttributedString text, double width = 200)
    {
        storage = TextStorage::create(std::move(text));
        manager = LayoutManager::create();
        storage->addLayoutManager(manager);
        manager->setTextContainer(TextContainer::create({ width, 1000 }));
    }
    Ref<TextStorage> storage;
    Ref<LayoutManager> manager;
};

// Collects the glyph ranges of the line fragments in order; the true returned from the callback
// keeps the enumeration going.
std::vector<Range> fragmentRanges(const LayoutManager& manager)
{
    std::vector<Range> ranges;
    manager.enumerateLineFragmentsForGlyphRange(
        { 0, manager.numberOfGlyphs() }, [&](const Rect&, const Rect&, Range g) {
            ranges.push_back(g);
            return true;
        });
    return ranges;
}

} // namespace

TEST(LayoutManagerTest, GlyphGeometryFollowsThePinnedMetrics)
{
    TextSystem text(AttributedString("Hello, world", { Font::systemFontOfSize(13) }));
    const LayoutManager& lm = *text.manager;
    struct Row {
        const char* name;
        std::uint64_t glyph;
        double x;
        double width;
    };
    // Positions add up from the padding of 2. The last glyph starts at 70.76171875 and is
    // 8.251953125 wide, so the line ends at 79.013671875, where the insertion point after the text
    // is expected below.
    static constexpr Row rows[] = {
        { "first glyph after the padding", 0, 2, 9.775390625 },
        { "the comma", 5, 34.9521484375, 4.1328125 },
        { "the w", 7, 43.2177734375, 10.6328125 },
        { "the last glyph", 11, 70.76171875, 8.251953125 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(lm.boundingRectForGlyphRange({ row.glyph, 1 }), (Rect { { row.x, 0 }, { row.width, LineHeight } }));
        EXPECT_EQ(lm.locationForGlyphAtIndex(row.glyph), (Point { row.x, Ascender })) << "left edge on the baseline";
    }
    EXPECT_EQ(lm.boundingRectForGlyphRange({ 0, 12 }), (Rect { { 2, 0 }, { 77.013671875, LineHeight } }));
    EXPECT_EQ(lm.insertionPointRectForCharacterIndex(12), (Rect { { 79.013671875, 0 }, { 0, LineHeight } }));
    Range effective;
    EXPECT_EQ(lm.lineFragmentRectForGlyphAtIndex(3, &effective), (Rect { { 0, 0 }, { 200, LineHeight } }));
    EXPECT_EQ(effective, (Range { 0, 12 }));
    // Padding 2, text 77.013671875 and padding 2 again make 81.013671875.
    EXPECT_EQ(lm.lineFragmentUsedRectForGlyphAtIndex(3), (Rect { { 0, 0 }, { 81.013671875, LineHeight } }))
        << "the padding at both ends counts";
    EXPECT_EQ(lm.lineFragmentCount(), 1u);
    EXPECT_EQ(lm.extraLineFragmentRect(), Rect {});
}

TEST(LayoutManagerTest, PointsFindTheNearestCharacter)
{
    TextSystem text(AttributedString("Hello, world", { Font::systemFontOfSize(13) }));
    struct Row {
        const char* name;
        double x;
        std::uint64_t index;
        double fraction;
        std::uint64_t insertion;
    };
    // The fraction tells how far into the glyph the point lies. The H starts at 2 and is
    // 9.775390625 wide, so x 5 gives 3 / 9.775 = 0.3069 and x 10 gives 0.8184; past the half, the
    // insertion index moves behind the character. Points beside the line are pinned to 0 or 1.
    static constexpr Row rows[] = {
        { "left of the line", -5, 0, 0, 0 },
        { "on the padding", 1, 0, 0, 0 },
        { "early in the H", 5, 0, 0.3069, 0 },
        { "late in the H", 10, 0, 0.8184, 1 },
        { "in the d", 78, 11, 0.8772, 12 },
        { "right of the line", 150, 11, 1, 12 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // An impossible start value, so a call that leaves the fraction unset fails.
        double fraction = -1;
        EXPECT_EQ(text.manager->characterIndexForPoint({ row.x, 5 }, &fraction), row.index);
        EXPECT_NEAR(fraction, row.fraction, 1e-4);
        EXPECT_EQ(text.manager->insertionIndexForPoint({ row.x, 5 }), row.insertion);
    }
    // x 40 lies in the space, which runs from the comma's end at 39.0849609375 to the w at
    // 43.2177734375.
    EXPECT_EQ(text.manager->characterIndexForPoint({ 40, -20 }), 6u) << "above the text: the first line";
    EXPECT_EQ(text.manager->characterIndexForPoint({ 40, 500 }), 6u) << "below the text: the last line";
}

TEST(LayoutManagerTest, LinesWrapAtWordsAndTileTheContainer)
{
    TextSystem text(AttributedString("one two three four five six seven", { Font::systemFontOfSize(13) }), 80);
    // The space at a wrap stays with the line before it, so "one two " takes 8 glyphs and the next
    // line starts at 8.
    EXPECT_EQ(fragmentRanges(*text.manager), (std::vector<Range> { { 0, 8 }, { 8, 11 }, { 19, 9 }, { 28, 5 } }));
    for (std::uint64_t glyph : { 0u, 10u, 20u, 30u }) {
        Rect fragment = text.manager->lineFragmentRectForGlyphAtIndex(glyph);
        // Integer division turns the sample glyphs 0, 10, 20 and 30 into the line numbers 0 to 3.
        EXPECT_EQ(fragment.origin.y, (glyph / 10) * LineHeight);
        EXPECT_EQ(fragment.size, (Size { 80, LineHeight }));
    }
    // "ree four" runs from the first line's "th|ree" to the end of the second line's "four".
    std::vector<Rect> rects = text.manager->rectsForCharacterRange({ 10, 10 });
    // Characters 10 to 18 lie in the fragment { 8, 11 } and character 19 in the one after it,
    // hence two rectangles, the first of them one line down.
    ASSERT_EQ(rects.size(), 2u);
    EXPECT_EQ(rects[0].origin.y, LineHeight);
    EXPECT_EQ(text.manager->boundingRectForGlyphRange({ 6, 4 }).size.height, 2 * LineHeight) << "two lines tall";
    // The fragment holds 8 characters, yet the caret range stops at 7, because index 8 is where
    // the next line begins. The hit test at the right edge gives 7 for the same reason.
    EXPECT_EQ(text.manager->lineCaretRangeForCharacterIndex(2), (Range { 0, 7 })) << "before the space it wraps at";
    EXPECT_EQ(text.manager->insertionIndexForPoint({ 79, 5 }), 7u);

    text.manager->textContainer()->setSize({ 1000, 1000 });
    EXPECT_EQ(text.manager->lineFragmentCount(), 1u) << "a wider container lays the text out again";
}

TEST(LayoutManagerTest, LineBreaksMakeParagraphsAndTheExtraFragment)
{
    struct Row {
        const char* name;
        const char* text;
        std::size_t fragments;
        bool extra;
    };
    // A final break opens no counted fragment: "a\nb\n" has two, and the caret's place after the
    // last break is the extra one. Empty text has the extra one alone.
    static constexpr Row rows[] = {
        { "empty text", "", 0, true },
        { "one line", "a", 1, false },
        { "final line feed", "a\nb\n", 2, true },
        { "empty paragraph between", "a\n\nb", 3, false },
        { "CR LF is one break", "a\r\nb", 2, false },
        { "paragraph separator", "a\u2029b", 2, false },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TextSystem text(AttributedString(row.text, { Font::systemFontOfSize(13) }), 80);
        EXPECT_EQ(text.manager->lineFragmentCount(), row.fragments);
        EXPECT_EQ(
            isEmpty(text.manager->extraLineFragmentRect()) && text.manager->extraLineFragmentRect().size.height == 0,
            !row.extra);
    }
    TextSystem text(AttributedString("a\nb\n", { Font::systemFontOfSize(13) }), 80);
    EXPECT_EQ(text.manager->extraLineFragmentRect(), (Rect { { 0, 2 * LineHeight }, { 80, LineHeight } }));
    // Index 4 is the end of the text, on the third line; index 2 is the b that starts the second.
    // Both carets stand at the padding.
    EXPECT_EQ(text.manager->insertionPointRectForCharacterIndex(4).origin, (Point { 2, 2 * LineHeight }));
    EXPECT_EQ(text.manager->insertionPointRectForCharacterIndex(2).origin, (Point { 2, LineHeight }));
    EXPECT_EQ(text.manager->characterIndexForPoint({ 10, 100 }), 4u) << "below a final line break: the end";
    EXPECT_EQ(text.manager->nextInsertionIndex(1), 2u);
    TextSystem crlf(AttributedString("a\r\nb", { Font::systemFontOfSize(13) }));
    EXPECT_EQ(crlf.manager->nextInsertionIndex(1), 3u) << "never between CR and LF";
    EXPECT_EQ(crlf.manager->previousInsertionIndex(3), 1u);
}

TEST(LayoutManagerTest, ParagraphStylesPlaceTheLines)
{
    // Lays the string out afresh in a container 80 wide and returns where its first glyph starts;
    // the text system lives for this one call.
    auto firstGlyphX = [](ParagraphStyle style, const char* string = "abc") {
        TextSystem text(AttributedString(string, styled(std::move(style))), 80);
        return text.manager->locationForGlyphAtIndex(0).x;
    };
    // "abc" is 23.3662109375 wide; the lines run from 2 to 78.
    ParagraphStyle style;
    EXPECT_EQ(firstGlyphX(style), 2);
    style.alignment = TextAlignment::Right;
    EXPECT_EQ(firstGlyphX(style), 78 - 23.3662109375);
    style.alignment = TextAlignment::Center;
    // The free space, 76 - 23.3662109375, is 53897 units of 1/1024, an odd number, so its half
    // falls between two units.
    EXPECT_NEAR(firstGlyphX(style), 2 + (76 - 23.3662109375) / 2, 1.0 / 1024) << "pango keeps whole units";
    style.lineBreakMode = LineBreakMode::ByClipping;
    EXPECT_NEAR(firstGlyphX(style), 2 + (76 - 23.3662109375) / 2, 1.0 / 1024) << "unwrapped lines align alike";
    style = {};
    style.firstLineHeadIndent = 10;
    EXPECT_EQ(firstGlyphX(style), 12);
    style.firstLineHeadIndent = std::numeric_limits<double>::quiet_NaN();
    style.tailIndent = std::numeric_limits<double>::infinity();
    style.tabStops = { { TextTabType::Left, std::numeric_limits<double>::quiet_NaN() } };
    EXPECT_EQ(firstGlyphX(style, "a\tb"), 2) << "distances that are no numbers count as zero";
    // Four Hebrew letters with no alignment set end at 78, the right edge; glyph indexes still
    // follow the order of the characters.
    TextSystem hebrew(AttributedString("\u05e9\u05dc\u05d5\u05dd", styled({})), 80);
    EXPECT_EQ(maxX(hebrew.manager->boundingRectForGlyphRange({ 0, 4 })), 78) << "natural alignment of right to left";
    EXPECT_GT(hebrew.manager->locationForGlyphAtIndex(0).x, hebrew.manager->locationForGlyphAtIndex(3).x)
        << "the first character stands rightmost";

    // Spacing: after the first paragraph, before the second, in the fragments but not the used text.
    style = {};
    style.paragraphSpacing = 4;
    style.paragraphSpacingBefore = 3;
    // The line feed takes index 3, so glyph 4 is the x of the second paragraph. Its fragment
    // starts at LineHeight + 4 and is 3 + 4 taller than a bare line; the used text starts 3
    // further down, at LineHeight + 7. The first paragraph gets no space before it.
    TextSystem spaced(AttributedString("abc\nxyz", styled(style)), 80);
    EXPECT_EQ(spaced.manager->lineFragmentRectForGlyphAtIndex(0).size.height, LineHeight + 4);
    EXPECT_EQ(
        spaced.manager->lineFragmentRectForGlyphAtIndex(4), (Rect { { 0, LineHeight + 4 }, { 80, LineHeight + 7 } }));
    EXPECT_EQ(spaced.manager->lineFragmentUsedRectForGlyphAtIndex(4).origin.y, LineHeight + 7);
    EXPECT_EQ(spaced.manager->locationForGlyphAtIndex(4).y, 3 + Ascender) << "baseline from the fragment's top";

    // Tab stops: a left stop at 50 and a right stop at 90, from the start of the line's text.
    style = {};
    style.tabStops = { { TextTabType::Left, 50 }, { TextTabType::Right, 90 } };
    TextSystem tabs(AttributedString("a\tb\tcc", styled(style)), 120);
    // Stops count from the padding: 2 + 50 for the left edge of b, 2 + 90 for the right edge of
    // cc.
    EXPECT_EQ(tabs.manager->boundingRectForGlyphRange({ 2, 1 }).origin.x, 52);
    EXPECT_EQ(maxX(tabs.manager->boundingRectForGlyphRange({ 4, 2 })), 92);
    TextSystem defaultTabs(AttributedString("a\tb\t\tc", styled({})), 200);
    EXPECT_EQ(defaultTabs.manager->boundingRectForGlyphRange({ 2, 1 }).origin.x, 2 + 28) << "every 28 points";
    // The b stands at 28, and the two tabs after it go on to 56 and then 84.
    EXPECT_EQ(defaultTabs.manager->boundingRectForGlyphRange({ 5, 1 }).origin.x, 2 + 84);

    style = {};
    style.lineBreakMode = LineBreakMode::ByTruncatingTail;
    TextSystem truncated(AttributedString("a long line that will not fit in the box", styled(style)), 100);
    EXPECT_EQ(truncated.manager->lineFragmentCount(), 1u) << "one line, ending in an ellipsis";
}

TEST(LayoutManagerTest, ClustersAndWords)
{
    // In UTF-16 the e and its mark are 0 and 1, the x is 2, the surrogate pair 3 and 4, the b 5.
    TextSystem clusters(AttributedString("e\u0301x\U0001D11Eb", { Font::systemFontOfSize(13) }));
    Range actual;
    clusters.manager->glyphRangeForCharacterRange({ 1, 1 }, &actual);
    EXPECT_EQ(actual, (Range { 0, 2 })) << "a mark belongs to its letter";
    EXPECT_EQ(clusters.manager->nextInsertionIndex(0), 2u);
    EXPECT_EQ(clusters.manager->nextInsertionIndex(3), 5u) << "a surrogate pair is one step";
    EXPECT_EQ(clusters.manager->previousInsertionIndex(5), 3u);
    EXPECT_EQ(
        clusters.manager->boundingRectForGlyphRange({ 3, 1 }), clusters.manager->boundingRectForGlyphRange({ 3, 2 }));

    TextSystem words(AttributedString("hello,  brave new-world", { Font::systemFontOfSize(13) }));
    struct Row {
        std::uint64_t index;
        Range word;
    };
    // Characters between words form runs of their own: the comma and two spaces are { 5, 3 }, the
    // hyphen { 17, 1 }. An index past the end, 99, gives the last word.
    static constexpr Row rows[] = { { 0, { 0, 5 } }, { 2, { 0, 5 } }, { 5, { 5, 3 } }, { 7, { 5, 3 } }, { 9, { 8, 5 } },
        { 17, { 17, 1 } }, { 18, { 18, 5 } }, { 99, { 18, 5 } } };
    for (const Row& row : rows)
        EXPECT_EQ(words.manager->wordRangeAtIndex(row.index), row.word) << row.index;
    // From the run at 5 the search goes on to the end of "brave", 8 + 5 = 13. Going back from a
    // word's own start leads to the word before it.
    EXPECT_EQ(words.manager->nextWordEnd(5), 13u);
    EXPECT_EQ(words.manager->nextWordEnd(18), 23u);
    EXPECT_EQ(words.manager->previousWordStart(8), 0u);
    EXPECT_EQ(words.manager->previousWordStart(14), 8u);
}

TEST(LayoutManagerTest, EditsLayTheTextOutAgain)
{
    TextSystem text(AttributedString("abc", { Font::systemFontOfSize(13) }));
    text.storage->replaceCharacters({ 3, 0 }, "\ndef");
    EXPECT_EQ(text.manager->numberOfGlyphs(), 7u);
    EXPECT_EQ(text.manager->lineFragmentCount(), 2u);

    // Editing calls nest: the inner endEditing leaves one beginEditing open, so the layout waits
    // for the outer one and then covers both changes, giving "xy".
    text.storage->beginEditing();
    text.storage->replaceCharacters({ 0, 7 }, "x");
    text.storage->beginEditing();
    text.storage->replaceCharacters({ 1, 0 }, "y");
    text.storage->endEditing();
    EXPECT_EQ(text.manager->numberOfGlyphs(), 7u) << "still the old layout while editing";
    text.storage->endEditing();
    EXPECT_EQ(text.manager->numberOfGlyphs(), 2u);
    EXPECT_EQ(text.manager->lineFragmentCount(), 1u);

    text.manager->textContainer()->setLineFragmentPadding(10);
    EXPECT_EQ(text.manager->locationForGlyphAtIndex(0).x, 10);

    // A manager moved to another storage lays that one out.
    Ref<TextStorage> other = TextStorage::create(AttributedString("other text"));
    // Adding the manager to another storage also takes it away from the first, so the two never
    // share it.
    other->addLayoutManager(text.manager);
    EXPECT_TRUE(text.storage->layoutManagers().empty());
    EXPECT_EQ(text.manager->numberOfGlyphs(), 10u);

    // An empty text still has a line, as tall as the default attributes' font.
    other->setAttributedString({});
    text.manager->setDefaultAttributes({ Font::systemFontOfSize(26) });
    EXPECT_NEAR(text.manager->extraLineFragmentRect().size.height, 2 * LineHeight, 0.01);
    EXPECT_EQ(text.manager->insertionIndexForPoint({ 50, 50 }), 0u);
}

namespace {

// Records where the text system asks it to draw.
class RecordingCell : public Object, public TextAttachmentCell {
    PLAT_OBJECT(RecordingCell, Object)
public:
    static Ref<RecordingCell> create() { return makeObject<RecordingCell>(); }
    Size cellSize() const override { return { 20, 10 }; }
    // Puts the cell's bottom 2 below the baseline and leaves 8 of its 10 above. Both fit within
    // the font's own line, so the baseline stays at Ascender.
    Point cellBaselineOffset() const override { return { 0, -2 }; }
    void drawWithFrame(const Rect& frame, Object* view) override
    {
        frames.push_back(frame);
        views.push_back(view);
    }
    std::vector<Rect> frames;
    std::vector<Object*> views;

protected:
    RecordingCell() = default;
};

PLAT_DEFINE_CLASS(RecordingCell)

} // namespace

TEST(LayoutManagerTest, AttachmentsTakeTheirCellsRoomAndDrawThroughThem)
{
    Ref<RecordingCell> cell = RecordingCell::create();
    AttributedString string("a", { Font::systemFontOfSize(13) });
    string.append(AttributedString::withAttachment(TextAttachment::create(cell), { Font::systemFontOfSize(13) }));
    string.append("b", { Font::systemFontOfSize(13) });
    TextSystem text(string);
    Rect box = text.manager->boundingRectForGlyphRange({ 1, 1 });
    EXPECT_EQ(box.origin.x, 2 + 7.966796875) << "after the a";
    EXPECT_EQ(box.size.width, 20);
    EXPECT_EQ(text.manager->boundingRectForGlyphRange({ 2, 1 }).origin.x, maxX(box));

    struct Row {
        const char* name;
        CoordinateOrigin origin;
    };
    for (Row row :
        { Row { "flipped", CoordinateOrigin::TopLeft }, Row { "unflipped", CoordinateOrigin::BottomLeft } }) {
        SCOPED_TRACE(row.name);
        cell->frames.clear();
        GraphicsContext::push(GraphicsContext::create(Bitmap::create(100, 40), row.origin));
        const bool flipped = row.origin == CoordinateOrigin::TopLeft;
        // Both origins name the same place: 5 from the top of a bitmap 40 high is y 5 pointing
        // down and y 35 pointing up. The cell doubles as the view, since the parameter takes any
        // Object.
        text.manager->drawGlyphsForGlyphRange({ 0, 3 }, { 5, flipped ? 5.0 : 35.0 }, cell.get());
        GraphicsContext::pop();
        // Checked after the pop, since a failed ASSERT leaves the test and would otherwise leave
        // the context current.
        ASSERT_EQ(cell->frames.size(), 1u);
        EXPECT_EQ(cell->views[0], cell.get()) << "the control view is passed on";
        // 10 tall with its bottom 2 below the baseline, in the space it was drawn in.
        const double baseline = Ascender;
        // A frame's origin is its top edge when flipped, 5 + 12.07 + 2 - 10 = 9.07, and its bottom
        // edge when not, 35 - 12.07 - 2 = 20.93.
        Rect expected = flipped ? Rect { { 5 + box.origin.x, 5 + baseline + 2 - 10 }, { 20, 10 } }
                                : Rect { { 5 + box.origin.x, 35 - baseline - 2 }, { 20, 10 } };
        // Drawing places glyphs to cairo's fixed-point grid, so allow a hundredth of a point.
        EXPECT_NEAR(cell->frames[0].origin.x, expected.origin.x, 0.01);
        EXPECT_NEAR(cell->frames[0].origin.y, expected.origin.y, 0.01);
        EXPECT_NEAR(cell->frames[0].size.height, 10, 0.01);
    }
}

TEST(LayoutManagerTest, CharacterRangesGiveTheirGlyphExtents)
{
    TextSystem text(AttributedString("01:02:03", styled({})));
    const Rect whole = text.manager->boundingRectForCharacterRange({ 0, 8 });
    const Rect middle = text.manager->boundingRectForCharacterRange({ 3, 2 });
    // A character range has to give the same rectangle as the glyph range it converts to; here
    // that is the "02" in the middle.
    EXPECT_EQ(middle, text.manager->boundingRectForGlyphRange(text.manager->glyphRangeForCharacterRange({ 3, 2 })));
    EXPECT_GT(middle.origin.x, whole.origin.x);
    EXPECT_LT(middle.size.width, whole.size.width);
    EXPECT_DOUBLE_EQ(middle.size.height, LineHeight);
}

TEST(LayoutManagerTest, LineOriginsFollowTheAlignment)
{
    Ref<Font> font = Font::systemFontOfSize(13);
    const Point left = LayoutManager::lineOriginForFont(font, TextAlignment::Left, 100);
    // Right is the width less the padding, 100 - 2; centre is half the width, 50 here and 20 for a
    // width of 40.
    const Point right = LayoutManager::lineOriginForFont(font, TextAlignment::Right, 100);
    const Point centre = LayoutManager::lineOriginForFont(font, TextAlignment::Center, 100);
    EXPECT_DOUBLE_EQ(left.x, 2) << "the line-fragment padding";
    EXPECT_DOUBLE_EQ(left.y, Ascender);
    EXPECT_DOUBLE_EQ(right.x, 98);
    EXPECT_DOUBLE_EQ(centre.x, 50);
    EXPECT_DOUBLE_EQ(right.y, left.y);
    EXPECT_DOUBLE_EQ(LayoutManager::lineOriginForFont(font, TextAlignment::Center, 40).x, 20);

    // The count belongs to the class and not to one manager, so the test looks for growth instead
    // of an exact number.
    const std::uint64_t passes = LayoutManager::layoutPassCount();
    LayoutManager::lineOriginForFont(font, TextAlignment::Left, 100);
    EXPECT_GT(LayoutManager::layoutPassCount(), passes) << "every call lays a line out";
}
