/*
 * Checks the Value variant type and the text helpers beside it: copying, moving, equality,
 * conversions and description. Conversions do not fail but settle on a neutral result such as 0,
 * empty text or null, whereas the pair and quad parsers answer with an empty optional. Equality
 * works across number kinds, so the tests look at type() where the kind itself matters. The last
 * test changes the process locale and restores it before asserting.
 */
#include "Platform/Foundation/Value.h"
#include "Platform/Foundation/Object.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <string>

TEST(Value, DeepCopiesAndEquality)
{
    plat::Dictionary inner { { "n", 1 } };
    plat::Value a(plat::Dictionary { { "inner", inner }, { "list", plat::Array { "x", 2.5, true } } });
    plat::Value b = a;
    // The change is made two dictionaries deep, so a copy sharing any container along that path
    // would show 2 in a as well.
    b.dictionaryIf()->at("inner").dictionaryIf()->at("n") = 2;
    EXPECT_EQ(a["inner"]["n"].integerValue(), 1) << "copying a value copies its containers";
    EXPECT_NE(a, b);
    EXPECT_EQ(plat::Value(1), plat::Value(1.0));
    EXPECT_EQ(plat::Value(true), plat::Value(1));
    EXPECT_NE(plat::Value("1"), plat::Value(1));
    // Unsigned is kept for numbers beyond the signed range; 5ull fits a signed 64-bit integer and
    // is stored as Integer.
    EXPECT_EQ(plat::Value(std::numeric_limits<std::uint64_t>::max()).type(), plat::Value::Type::Unsigned);
    EXPECT_EQ(plat::Value(5ull).type(), plat::Value::Type::Integer);
    EXPECT_TRUE(plat::Value(static_cast<const char*>(nullptr)).isNull()) << "as from getenv of an unset name";
}

// Moving keeps plain value semantics whatever the two sides hold: the target takes the
// source's contents, the object it held is let go, and the source keeps nothing of it.
TEST(Value, MovesBetweenObjectsAndOtherKinds)
{
    auto first = plat::makeObject<plat::Object>();
    auto second = plat::makeObject<plat::Object>();
    const std::weak_ptr<plat::Object> watch = first;
    plat::Value target(first);
    // Leaves target as the only owner, so the weak pointer expires exactly when the move
    // assignment lets the old object go.
    first.reset();
    plat::Value source(second);
    target = std::move(source);
    EXPECT_EQ(target.objectIf(), second.get());
    EXPECT_TRUE(watch.expired()) << "the object moved over is released";
    // The two owners are second and target. A count of 3 would mean that the moved-from source
    // still held the object.
    EXPECT_EQ(second.use_count(), 2);
    plat::Value text("text");
    target = std::move(text);
    EXPECT_EQ(target, plat::Value("text"));
    EXPECT_EQ(second.use_count(), 1);
    plat::Value object(second);
    target = std::move(object);
    EXPECT_EQ(target.objectIf(), second.get());
    target = plat::Value();
    EXPECT_TRUE(target.isNull());
    EXPECT_TRUE(plat::Value(plat::Ref<plat::Object>()).isNull());
}

TEST(Value, NeutralReadings)
{
    plat::Value text("  -42abc");
    EXPECT_EQ(text.integerValue(), -42);
    EXPECT_EQ(plat::Value().integerValue(), 0);
    EXPECT_EQ(plat::Value(plat::Array {}).stringValue(), "");
    EXPECT_TRUE(plat::Value(3)["missing"].isNull());
    EXPECT_TRUE(plat::Value(plat::Array { 1 })[5].isNull());
    EXPECT_EQ(plat::Value(-1.75).integerValue(), -1);
    EXPECT_EQ(plat::Value(1e300).integerValue(), std::numeric_limits<std::int64_t>::max());
    // Reduced to 32 bits the number wraps instead of saturating: 4294967297 is 2^32 + 1, which
    // leaves 1.
    EXPECT_EQ(plat::Value(4294967297.9).unsigned32Value(), 1u);
}

TEST(Value, StringReadingRules)
{
    struct Row {
        const char* name;
        const char* text;
        std::int64_t integer;
        bool boolean;
        double real;
    };
    // The three readings stop at different places: "2.5e2z" is 2 as an integer, which ends at the
    // point, but 250 as a real, which takes the exponent. For truth, leading zeros do not decide,
    // so "007" is true and "000" is false. The most negative integer has a magnitude one above the
    // largest positive one, so it must not pass through a positive signed value.
    static constexpr Row rows[] = {
        { "empty", "", 0, false, 0 },
        { "blanks then digits", " \t 12x", 12, true, 12 },
        { "sign", "-7", -7, true, -7 },
        { "plus sign", "+3", 3, true, 3 },
        { "leading zeros then digit", "007", 7, true, 7 },
        { "only zeros", "000", 0, false, 0 },
        { "yes word", "yes", 0, true, 0 },
        { "upper Y", "Y", 0, true, 0 },
        { "true word", "true", 0, true, 0 },
        { "no word", "no", 0, false, 0 },
        { "false word", "false", 0, false, 0 },
        { "minus one", "-1", -1, true, -1 },
        { "decimal", "2.5e2z", 2, true, 250 },
        { "saturates", "99999999999999999999", std::numeric_limits<std::int64_t>::max(), true, 1e20 },
        { "most negative", "-9223372036854775808", std::numeric_limits<std::int64_t>::min(), true,
            -9223372036854775808.0 },
    };
    for (auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(plat::integerValueOfString(row.text), row.integer);
        EXPECT_EQ(plat::boolValueOfString(row.text), row.boolean);
        EXPECT_DOUBLE_EQ(plat::doubleValueOfString(row.text), row.real);
    }
}

TEST(Value, GeometryTexts)
{
    EXPECT_EQ(plat::stringFromPair(640, 480.5), "{640, 480.5}");
    auto pair = plat::pairFromString(" {12, -3.5}");
    ASSERT_TRUE(pair);
    EXPECT_EQ(pair->first, 12);
    EXPECT_EQ(pair->second, -3.5);
    EXPECT_EQ(plat::stringFromQuad(1, 2, 3, 4), "{{1, 2}, {3, 4}}");
    auto quad = plat::quadFromString("{{1, 2}, {3, 4}}");
    ASSERT_TRUE(quad);
    EXPECT_EQ((*quad)[3], 4);
    // The list covers missing braces, too few or too many numbers, non-numbers, and braces that
    // are unclosed or closed twice.
    for (const char* bad : { "", "12, 3", "{1}", "{1, 2, 3}", "{a, b}", "{1, 2", "{1, 2}}" }) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(plat::pairFromString(bad));
    }
}

TEST(Value, Description)
{
    plat::Value v(plat::Dictionary { { "a b", plat::Array { 1, "x" } }, { "d", plat::Data { 1, 0xab } } });
    // The key with a blank is quoted while plain words are not, and data bytes are printed as two
    // hex digits each.
    EXPECT_EQ(v.description(), "{\"a b\" = (1, x); d = <01ab>; }");
}

TEST(Value, IntegersAndRealsCompareExactly)
{
    // A real has 53 bits of precision, so 2^53 + 1 would round to 2^53 if converted, and the two
    // would wrongly compare equal.
    constexpr std::int64_t twoTo53 = std::int64_t(1) << 53;
    constexpr std::uint64_t uintMax = std::numeric_limits<std::uint64_t>::max();
    constexpr std::int64_t intMax = std::numeric_limits<std::int64_t>::max();
    struct Row {
        const char* name;
        plat::Value a, b;
        bool equal;
    };
    // The largest 64-bit integers round up to 2^63 and 2^64 as reals, so comparing after
    // conversion would call them equal. Just below 2^64 reals are 2048 apart, so the maximum minus
    // 2047, which is 2^64 - 2048, is held exactly.
    const Row rows[] = {
        { "integer beyond the real's precision", plat::Value(twoTo53 + 1), plat::Value(double(twoTo53)), false },
        { "integer that the real holds exactly", plat::Value(twoTo53), plat::Value(double(twoTo53)), true },
        { "largest integer against 2^63", plat::Value(intMax), plat::Value(9223372036854775808.0), false },
        { "largest unsigned against 2^64", plat::Value(uintMax), plat::Value(18446744073709551616.0), false },
        { "unsigned that the real holds exactly", plat::Value(uintMax - 2047), plat::Value(double(uintMax - 2047)),
            true },
        { "integer against a fraction", plat::Value(2), plat::Value(2.5), false },
        { "bool against a real", plat::Value(true), plat::Value(1.0), true },
        { "negative zero", plat::Value(0), plat::Value(-0.0), true },
    };
    for (auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.a == row.b, row.equal);
        EXPECT_EQ(row.b == row.a, row.equal);
        if (row.equal) {
            // Equal values must hash alike to work as keys in hashed containers, even when one is
            // an integer and the other a real, or zero is negative.
            EXPECT_EQ(row.a.hash(), row.b.hash());
        }
    }
}

TEST(Value, TextReadingIgnoresTheProcessLocale)
{
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    // The string returned by setlocale() may be overwritten by the next call, so it is copied
    // before the locale changes.
    std::string saved = previous ? previous : "C";
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8") && !std::setlocale(LC_NUMERIC, "fr_FR.UTF-8"))
        GTEST_SKIP() << "no locale with a decimal comma is installed";
    auto pair = plat::pairFromString("{1.5, 2}");
    auto quad = plat::quadFromString("{{0.5, 1}, {2, 3.25}}");
    double huge = plat::doubleValueOfString("1.5e999");
    double tiny = plat::doubleValueOfString("2.5e-400");
    // The locale goes back before any ASSERT, which returns from the test on failure and would
    // otherwise leave the decimal comma active for later tests.
    std::setlocale(LC_NUMERIC, saved.c_str());
    ASSERT_TRUE(pair);
    EXPECT_EQ(pair->first, 1.5);
    ASSERT_TRUE(quad);
    EXPECT_EQ((*quad)[3], 3.25);
    EXPECT_TRUE(std::isinf(huge));
    EXPECT_EQ(tiny, 0.0);
}
