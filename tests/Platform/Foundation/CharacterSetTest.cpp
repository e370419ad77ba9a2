/*
 * Checks which code points a CharacterSet holds, whether it comes from a named category, from
 * UTF-8 text or from a location and length. Membership is probed with sample members and near
 * misses rather than by walking all of Unicode. The later tests combine sets by union and
 * inversion and compare the results by content, so two sets built by different routes must come
 * out equal. No state passes from one test to the next.
 */
#include "Platform/Foundation/CharacterSet.h"

#include <gtest/gtest.h>

#include <vector>

using plat::CharacterSet;

TEST(CharacterSet, NamedSets)
{
    struct Row {
        const char* name;
        CharacterSet set;
        std::vector<char32_t> members;
        std::vector<char32_t> others;
    };
    // The second list of each row holds characters that are easy to let in by mistake. For the
    // decimal digits, '/' and ':' are the neighbours of '0' and '9', and U+00B2, a superscript
    // two, is a number but not a decimal digit, though the alphanumerics do take it. Letters
    // include the combining mark U+0301, and punctuation leaves out symbols such as '+' and '$'.
    const Row rows[] = {
        { "decimal digits", CharacterSet::decimalDigits(), { '0', '9', 0x0663, 0x0967, 0xFF10, 0x1D7CE },
            { 'a', '/', ':', 0x00B2, 0x2155 } },
        { "white space", CharacterSet::whitespace(), { ' ', '\t', 0x00A0, 0x2003, 0x3000 },
            { '\n', '\r', 0x2028, 'x', 0x200B } },
        { "newlines", CharacterSet::newlines(), { '\n', '\r', 0x000B, 0x0085, 0x2028, 0x2029 }, { ' ', '\t' } },
        { "white space and newlines", CharacterSet::whitespaceAndNewlines(), { ' ', '\t', '\n', 0x00A0, 0x2029 },
            { 'x', '0' } },
        { "letters", CharacterSet::letters(), { 'a', 'Z', 0x00E9, 0x0416, 0x03C9, 0x0301, 0x4E00, 0x1D400 },
            { '1', '-', ' ', 0x2014, 0x1F600 } },
        { "alphanumerics", CharacterSet::alphanumerics(), { 'a', '1', 0x00B2, 0x0663, 0x00E9 }, { '-', ' ', '_' } },
        { "punctuation", CharacterSet::punctuation(), { '-', '!', '.', ',', ':', '_', 0x2014, 0x00BF },
            { '+', '$', 'a', ' ', '<' } },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        for (char32_t c : row.members)
            EXPECT_TRUE(row.set.contains(c)) << std::hex << "U+" << std::uint32_t(c);
        for (char32_t c : row.others)
            EXPECT_FALSE(row.set.contains(c)) << std::hex << "U+" << std::uint32_t(c);
    }
}

TEST(CharacterSet, FromTextAndRanges)
{
    auto legal = CharacterSet::fromString(",.;:0123456789");
    EXPECT_TRUE(legal.contains(';'));
    EXPECT_TRUE(legal.contains('7'));
    EXPECT_FALSE(legal.contains('+'));
    EXPECT_FALSE(legal.contains('/'));

    // U+1F600 lies above 0xFFFF and is the pair D83D DE00 in UTF-16, so the text must be read as
    // whole code points for the first half to be absent.
    auto wide = CharacterSet::fromString("\u2014\U0001F600");
    EXPECT_TRUE(wide.containsUnit(0x2014));
    EXPECT_TRUE(wide.contains(0x1F600));
    EXPECT_FALSE(wide.containsUnit(0xD83D)) << "a pair's half is not the character";
    EXPECT_TRUE(CharacterSet::fromString("a\xFF").contains(0xFFFD)) << "ill-formed input contributes U+FFFD";
    EXPECT_TRUE(CharacterSet::fromString("").isEmpty());

    // A range is a first code point and a length, so 'A' with 26 covers 65 to 90, and '@' (64) and
    // '[' (91) fall just outside.
    auto capitals = CharacterSet::fromRange({ 'A', 26 });
    EXPECT_TRUE(capitals.contains('A'));
    EXPECT_TRUE(capitals.contains('Z'));
    EXPECT_FALSE(capitals.contains('@'));
    EXPECT_FALSE(capitals.contains('['));
    EXPECT_TRUE(CharacterSet::fromRange({ 'A', 0 }).isEmpty());
    EXPECT_TRUE(CharacterSet::fromRange({ 0x110000, 5 }).isEmpty());
    // The length is cut at the last code point, U+10FFFF, which leaves two members here. A plain
    // sum of start and length must not decide the end.
    auto top = CharacterSet::fromRange({ 0x10FFFE, plat::NotFound });
    EXPECT_TRUE(top.contains(0x10FFFF));
    EXPECT_FALSE(top.contains(0x10FFFD));
}

TEST(CharacterSet, UnionInversionAndEquality)
{
    EXPECT_EQ(
        CharacterSet::fromString("ab").unionWith(CharacterSet::fromString("bc")), CharacterSet::fromString("cba"));
    EXPECT_EQ(CharacterSet::fromRange({ 'a', 3 }), CharacterSet::fromString("abc"));
    EXPECT_NE(CharacterSet::fromString("ab"), CharacterSet::fromString("abc"));

    auto legal = CharacterSet::decimalDigits().unionWith(CharacterSet::fromString("-"));
    EXPECT_TRUE(legal.contains('-'));
    EXPECT_TRUE(legal.contains('3'));
    EXPECT_TRUE(CharacterSet::decimalDigits().contains('3')) << "a union leaves its operands alone";
    EXPECT_FALSE(CharacterSet::decimalDigits().contains('-'));

    // Inversion covers the whole range from 0 to U+10FFFF, and inverting twice gives back an equal
    // set.
    auto nonDigits = CharacterSet::decimalDigits().inverted();
    EXPECT_TRUE(nonDigits.contains('a'));
    EXPECT_TRUE(nonDigits.contains(0));
    EXPECT_TRUE(nonDigits.contains(0x10FFFF));
    EXPECT_FALSE(nonDigits.contains('5'));
    EXPECT_FALSE(nonDigits.contains(0x0663));
    EXPECT_EQ(nonDigits.inverted(), CharacterSet::decimalDigits());

    auto everything = CharacterSet().inverted();
    EXPECT_TRUE(everything.contains(0));
    EXPECT_TRUE(everything.contains(0x10FFFF));
    EXPECT_TRUE(everything.inverted().isEmpty());

    CharacterSet copy = legal;
    EXPECT_EQ(copy, legal);
}
