/*
 * Exercises how edits to attributed text keep its attributes in step with its characters.
 * Positions and lengths count UTF-16 units, and attributes are held in runs that split where a
 * change begins or ends and join where neighbours are equal. The tests build short red and bold
 * texts, edit them, and compare the string, the runs and the attributes at chosen indexes.
 */
#include "Platform/Graphics/AttributedString.h"
#include "Platform/Graphics/Color.h"
#include "Platform/Graphics/Font.h"
#include "Platform/Graphics/TextAttachment.h"

#include <gtest/gtest.h>

using namespace plat;

namespace {

const TextAttributes& red()
{
    static const TextAttributes s_red { Font::systemFontOfSize(13), Color::sRGB(1, 0, 0) };
    return s_red;
}

const TextAttributes& bold()
{
    static const TextAttributes s_bold { Font::boldSystemFontOfSize(13) };
    return s_bold;
}

// "red" in red, then "bold" in bold.
AttributedString twoRuns()
{
    // Red covers units 0 to 2 and bold units 3 to 6, so in the table below 3 is the border and 7
    // the end.
    AttributedString text("red", red());
    text.append("bold", bold());
    return text;
}

} // namespace

TEST(AttributedStringEditTest, ReplacedTextTakesTheAttributesAroundIt)
{
    struct Row {
        const char* name;
        Range range;
        const char* expected;
        // An index into the edited text, where the X has landed.
        std::uint64_t probe;
        bool isRed;
    };
    // Ranges are cut to the seven units first: { 5, 99 } becomes { 5, 2 } and drops "ld", while {
    // 99, 2 } becomes an insertion at 7.
    static constexpr Row rows[] = {
        { "replacing takes the first replaced character's", { 2, 3 }, "reXld", 2, true },
        { "inserting takes the character before", { 3, 0 }, "redXbold", 3, true },
        { "inserting at the start takes the first character's", { 0, 0 }, "Xredbold", 0, true },
        { "inserting at the end takes the last character's", { 7, 0 }, "redboldX", 7, false },
        { "a range past the end is cut to the text", { 5, 99 }, "redboX", 5, false },
        { "a location past the end appends", { 99, 2 }, "redboldX", 7, false },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        AttributedString text = twoRuns();
        text.replaceCharacters(row.range, "X");
        EXPECT_EQ(text.string(), row.expected);
        EXPECT_EQ(text.attributesAtIndex(row.probe) == red(), row.isRed);
    }

    AttributedString empty;
    // Empty text has no neighbour to copy from, so the new characters get default attributes.
    empty.replaceCharacters({ 0, 0 }, "plain");
    EXPECT_EQ(empty.attributesAtIndex(0), TextAttributes {});

    // An attachment takes up one unit, so index 1 is just behind it. The inserted text copies the
    // colour from there but not the attachment.
    AttributedString token = AttributedString::withAttachment(TextAttachment::create(), red());
    token.replaceCharacters({ 1, 0 }, "after");
    EXPECT_TRUE(token.attributesAtIndex(0).attachment);
    EXPECT_FALSE(token.attributesAtIndex(1).attachment) << "text never inherits an attachment";
    EXPECT_TRUE(token.attributesAtIndex(1).color->isEqual(*red().color));
}

TEST(AttributedStringEditTest, AttributeChangesSplitAndJoinRuns)
{
    AttributedString text("Hello world", red());
    // The callback edits the attributes already present, so whatever it leaves alone survives.
    // Units 6 to 10 are "world".
    text.modifyAttributes({ 6, 5 }, [](TextAttributes& a) { a.font = Font::boldSystemFontOfSize(13); });
    ASSERT_EQ(text.runs().size(), 2u);
    EXPECT_EQ(text.runs()[1].location, 6u);
    EXPECT_TRUE(text.runs()[1].attributes.color->isEqual(*red().color)) << "only the font changes";
    Range run;
    // The out parameter receives the whole run around index 8, not just that unit.
    text.attributesAtIndex(8, &run);
    EXPECT_EQ(run, (Range { 6, 5 }));

    text.modifyAttributes({ 0, 99 }, [](TextAttributes& a) { a.font = Font::boldSystemFontOfSize(13); });
    EXPECT_EQ(text.runs().size(), 1u) << "equal neighbours join";
    // Unlike modifyAttributes, this replaces the whole set, so the red is lost. Cutting units 2
    // and 3 out of the single run leaves three: 0 to 1, 2 to 3 and 4 to 10.
    text.setAttributes(bold(), { 2, 2 });
    EXPECT_EQ(text.runs().size(), 3u);
    EXPECT_EQ(text.attributesAtIndex(2), bold());
    EXPECT_FALSE(text.attributesAtIndex(2).color);

    // Two adjacent attachments stay two runs.
    AttributedString tokens = AttributedString::withAttachment(TextAttachment::create());
    tokens.append(AttributedString::withAttachment(TextAttachment::create()));
    EXPECT_EQ(tokens.runs().size(), 2u);
    EXPECT_EQ(tokens.length(), 2u);
}

TEST(AttributedStringEditTest, SubstringsAndDeletionsCountUnits)
{
    // The clef lies beyond U+FFFF and takes two units, so a is 0, the clef 1 and 2, b 3, c 4 and d
    // 5.
    AttributedString text("a\U0001D11Eb", red());
    text.append("cd", bold());
    EXPECT_EQ(text.length(), 6u);
    AttributedString middle = text.attributedSubstring({ 1, 4 });
    EXPECT_EQ(middle.string(), "\U0001D11Ebc");
    EXPECT_EQ(middle.runs().size(), 2u);
    // Cutting through a surrogate pair keeps the unit count: each half reads as U+FFFD.
    AttributedString half = text.attributedSubstring({ 0, 2 });
    EXPECT_EQ(half.string(), "a\uFFFD");
    EXPECT_EQ(half.length(), 2u);
    text.deleteCharacters({ 1, 2 });
    EXPECT_EQ(text.string(), "abcd");
    // Unit 2 is the border between red "ab" and bold "cd".
    text.insert(AttributedString("XY", red()), 2);
    EXPECT_EQ(text.string(), "abXYcd");
    EXPECT_EQ(text.runs().size(), 2u) << "the insertion joins the red run before it";
}

TEST(AttributedStringEditTest, LinksSpanRunsOfOtherAttributes)
{
    TextAttributes link = red();
    link.link = "https://example.org/";
    AttributedString text("see ", red());
    text.append("the ", link);
    link.font = Font::boldSystemFontOfSize(13);
    text.append("docs", link);
    text.append(" here", red());
    Range range;
    // The link covers "the " at 4 to 7 and "docs" at 8 to 11. Asking at 9 must therefore look back
    // across the font change to find the start.
    EXPECT_EQ(text.linkAtIndex(9, &range), "https://example.org/");
    EXPECT_EQ(range, (Range { 4, 8 })) << "both runs of the link";
    EXPECT_EQ(text.linkAtIndex(2, &range), "");
    // Without a link the range is reset, so the values of the earlier call do not linger.
    EXPECT_EQ(range, (Range { NotFound, 0 }));
    EXPECT_EQ(text.linkAtIndex(99, &range), "");
}
