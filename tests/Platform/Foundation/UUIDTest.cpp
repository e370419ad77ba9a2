/*
 * Checks parsing, random generation and comparison of UUID values through their public interface.
 * Text goes in through fromString(), which yields an empty optional on refusal, and comes back
 * through uuidString(), which writes upper case whatever the input used. The random test feeds
 * generated values through the same two calls, and the last test builds its operands by parsing,
 * so both rely on the parsing rules checked first.
 */
#include "Platform/Foundation/UUID.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <unordered_set>
#include <vector>

TEST(UUID, ParsingAcceptsTheCanonicalFormOnly)
{
    // One input and its outcome; canonical doubles as the accept flag, so a null there means that
    // parsing has to fail.
    struct Row {
        const char* name;
        const char* text;
        const char* canonical; // null: not a UUID
    };
    static constexpr Row rows[] = {
        { "upper case", "342F13CA-83D5-4C8D-9C32-BC1FA25805D8", "342F13CA-83D5-4C8D-9C32-BC1FA25805D8" },
        { "lower case", "342f13ca-83d5-4c8d-9c32-bc1fa25805d8", "342F13CA-83D5-4C8D-9C32-BC1FA25805D8" },
        { "mixed case", "342f13CA-83d5-4C8d-9c32-Bc1fA25805d8", "342F13CA-83D5-4C8D-9C32-BC1FA25805D8" },
        { "nil", "00000000-0000-0000-0000-000000000000", "00000000-0000-0000-0000-000000000000" },
        { "any version and variant", "FFFFFFFF-FFFF-FFFF-FFFF-FFFFFFFFFFFF", "FFFFFFFF-FFFF-FFFF-FFFF-FFFFFFFFFFFF" },
        { "empty", "", nullptr },
        { "no dashes", "342F13CA83D54C8D9C32BC1FA25805D8", nullptr },
        { "braces", "{342F13CA-83D5-4C8D-9C32-BC1FA25805D8}", nullptr },
        { "urn prefix", "urn:uuid:342F13CA-83D5-4C8D-9C32-BC1FA25805D8", nullptr },
        { "leading blank", " 342F13CA-83D5-4C8D-9C32-BC1FA25805D8", nullptr },
        { "trailing blank", "342F13CA-83D5-4C8D-9C32-BC1FA25805D8 ", nullptr },
        { "one digit short", "342F13CA-83D5-4C8D-9C32-BC1FA25805D", nullptr },
        { "one digit long", "342F13CA-83D5-4C8D-9C32-BC1FA25805D80", nullptr },
        { "dash moved", "342F13C-A83D5-4C8D-9C32-BC1FA25805D8", nullptr },
        { "dash replaced", "342F13CA_83D5-4C8D-9C32-BC1FA25805D8", nullptr },
        { "not hexadecimal", "342G13CA-83D5-4C8D-9C32-BC1FA25805D8", nullptr },
        { "sign inside a field", "+42F13CA-83D5-4C8D-9C32-BC1FA25805D8", nullptr },
        { "display name", "Default Layout", nullptr },
    };
    for (auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto uuid = plat::UUID::fromString(row.text);
        if (row.canonical) {
            ASSERT_TRUE(uuid);
            EXPECT_EQ(uuid->uuidString(), row.canonical);
        } else {
            // The streamed text is evaluated only when the expectation fails, which is when uuid
            // holds a value, so the dereference does not touch an empty optional.
            EXPECT_FALSE(uuid) << uuid->uuidString();
        }
    }
}

TEST(UUID, RandomOnesAreVersionFourDistinctAndRoundTrip)
{
    std::unordered_set<plat::UUID> seen;
    for (int i = 0; i < 1000; ++i) {
        auto uuid = plat::UUID::random();
        EXPECT_EQ(uuid.bytes()[6] >> 4, 4);
        // The variant is the top two bits, binary 10, so byte 8 lies between 0x80 and 0xBF.
        EXPECT_EQ(uuid.bytes()[8] >> 6, 2);
        EXPECT_EQ(plat::UUID::fromString(uuid.uuidString()), uuid);
        std::string text = uuid.uuidString();
        // Six bytes give twelve digits, and two dashes precede the seventh byte, so its high
        // digit, the version, is at index 14.
        EXPECT_EQ(text[14], '4');
        EXPECT_TRUE(seen.insert(uuid).second) << "repeated " << text;
    }
}

TEST(UUID, EqualityOrderingAndHash)
{
    auto a = *plat::UUID::fromString("00000000-0000-0000-0000-000000000001");
    auto b = *plat::UUID::fromString("00000000-0000-0000-0000-000000000002");
    // The first bytes are 0x80 and 0x7F. Compared as signed chars, 0x80 would be -128 and sort
    // first.
    auto high = *plat::UUID::fromString("80000000-0000-0000-0000-000000000000");
    auto low = *plat::UUID::fromString("7FFFFFFF-FFFF-FFFF-FFFF-FFFFFFFFFFFF");
    EXPECT_LT(a, b);
    EXPECT_LT(low, high) << "bytes compare unsigned";
    EXPECT_NE(a, b);
    auto again = *plat::UUID::fromString("00000000-0000-0000-0000-000000000001");
    EXPECT_EQ(a, again);
    EXPECT_EQ(a.hash(), again.hash());
    std::vector<plat::UUID> sorted { high, b, low, a };
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<plat::UUID> { a, b, low, high }));
    EXPECT_TRUE(plat::UUID().isNil());
    EXPECT_FALSE(a.isNil());
}
