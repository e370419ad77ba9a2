/*
 * Pins down how the number formatter cuts a shown number into segments and changes it through
 * them. The digit type has one segment per digit, tagged by power of ten; the whole-number type
 * treats the full text as one segment. Tests set digits, bounds and symbols, then follow a value
 * through formatting, layout, stepping, typing, copying and archiving. Layout always refers to the
 * text currently shown, so digit settings come before the layout checks. The fixture fixes the
 * decimal separator, on which the expected texts and ranges depend.
 */
#include "FormatterTestSupport.h"
#include "Framework/Timecode/HCFormatterClasses.h"
#include "Framework/Timecode/HCScrubbableNumberFormatter.h"
#include "Platform/Foundation/Archive.h"
#include "Platform/Foundation/NotificationCenter.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using F = HCScrubbableNumberFormatter;
using plat::Value;

constexpr plat::Range range(std::uint64_t location, std::uint64_t length)
{
    return { location, length };
}

// Counts the format-change notifications of one formatter.
class ChangeCounter {
public:
    // The callback holds this pointer, so a counter must stay where it was built while it
    // observes. Passing the formatter as the sender keeps changes of other instances, such as
    // clones, out of the count.
    explicit ChangeCounter(const plat::Ref<F>& formatter)
        : m_token(plat::NotificationCenter::defaultCenter()->addObserver(
            HCScrubbableFormatterFormatChangedNotification, formatter, [this](const plat::Notification& n) {
                ++count;
                EXPECT_TRUE(n.userInfo().empty());
            }))
    {
    }
    // Declared ahead of m_token on purpose: members are initialised in order, so the count is
    // ready before the observer is registered.
    int count {};

private:
    plat::ObserverToken m_token;
};

// Steps the segment with the given tag by k and returns the result. The output starts as a text,
// so a call that wrote nothing would show up as "untouched" instead of passing for a number.
Value step(const F& f, std::int64_t tag, std::int64_t k, const Value& value)
{
    Value out("untouched");
    f.getObjectValueIncrementingSegmentWithTag(&out, tag, k, value);
    return out;
}

class ScrubbableNumberFormatterTest : public ::testing::Test {
protected:
    // Without a fixed separator, texts such as "12.500000" and the ranges taken from them would
    // vary with the locale in force.
    test::ScopedFormatterLocale m_dot { "." };
};

TEST_F(ScrubbableNumberFormatterTest, InitialisersSetTheTypeAndItsDigits)
{
    auto digits = F::create();
    EXPECT_EQ(digits->scrubbingType(), F::DigitScrubbingType);
    EXPECT_EQ(digits->minimumFractionDigits(), 6);
    EXPECT_EQ(digits->maximumFractionDigits(), 6);
    EXPECT_EQ(digits->minimumIntegerDigits(), 1);
    EXPECT_EQ(digits->numberStyle(), plat::NumberFormatter::Style::None);
    // Each type has its own stored pair of digit counts, and both pairs exist whatever the current
    // type is. Switching the type later loads the matching pair into the live minimum and maximum
    // settings.
    EXPECT_EQ(digits->fractionDigitsForSingleDigitScrubbingType(), 6);
    EXPECT_EQ(digits->integerDigitsForSingleDigitScrubbingType(), 1);
    EXPECT_EQ(digits->fractionDigitsForWholeNumberScrubbingType(), 0);
    EXPECT_EQ(digits->integerDigitsForWholeNumberScrubbingType(), 0);

    auto whole = F::createWholeNumberType();
    EXPECT_EQ(whole->scrubbingType(), F::WholeNumberScrubbingType);
    EXPECT_EQ(whole->minimumFractionDigits(), 0);
    EXPECT_EQ(whole->maximumFractionDigits(), 0);
    EXPECT_EQ(whole->minimumIntegerDigits(), 0);
    // With no integer and no fraction digits required, zero could come out as an empty text, which
    // would leave nothing to scrub.
    EXPECT_EQ(whole->stringForObjectValue(Value(0)), "0") << "zero keeps one digit";

    EXPECT_EQ(whole->defaultObjectPrototype(), Value(0.0));
    EXPECT_TRUE(whole->defaultObjectPrototype().isReal());
    // With no bound set, the limits are one step inside the signed 64-bit range at both ends:
    // -(2^63 - 1) and 2^63 - 2. A set bound replaces the limit on its side.
    EXPECT_EQ(whole->deFactoMinimum(), Value(-9223372036854775807LL));
    EXPECT_EQ(whole->deFactoMaximum(), Value(9223372036854775806LL));
    whole->setMaximum(100.0);
    EXPECT_EQ(whole->deFactoMaximum(), Value(100.0));
}

TEST_F(ScrubbableNumberFormatterTest, ChangesThatMoveSegmentsNotify)
{
    auto f = F::create();
    ChangeCounter changes(f);

    // Loading the whole-number digits takes fractions from 6 to 0 and integers from 1 to 0, and
    // each change posts for itself, so one call gives three notifications.
    f->setScrubbingType(F::WholeNumberScrubbingType);
    EXPECT_EQ(changes.count, 3) << "fraction digits, integer digits, then the type";
    EXPECT_EQ(f->minimumFractionDigits(), 0);
    EXPECT_EQ(f->maximumFractionDigits(), 0);
    f->setScrubbingType(F::WholeNumberScrubbingType);
    EXPECT_EQ(changes.count, 3) << "no change, no notification";

    changes.count = 0;
    f->setMinimumFractionDigits(2);
    f->setMinimumFractionDigits(2);
    f->setMinimumIntegerDigits(3);
    // Three calls but two notifications: repeating the value 2 is no change.
    EXPECT_EQ(changes.count, 2);
    EXPECT_EQ(f->stringForObjectValue(Value(0)), "000.00");

    changes.count = 0;
    f->setMaximum(10.0);
    f->setMaximum(10.0);
    f->setMinimum(std::nullopt);
    f->setMinimum(std::nullopt);
    f->setMinimum(-1.0);
    // The first maximum counts once and its repeat is skipped. Clearing the minimum counts both
    // times although none was set, because two missing bounds are not treated as equal. The new
    // minimum makes four.
    EXPECT_EQ(changes.count, 4) << "only an existing, equal bound is left alone";

    changes.count = 0;
    (void)f->clone();
    f->setZeroSymbol(std::string("nothing"));
    // Neither cloning nor a new zero symbol posts anything for this formatter, even though the
    // symbol changes how zero is laid out.
    EXPECT_EQ(changes.count, 0);
}

TEST_F(ScrubbableNumberFormatterTest, ZeroIsShownWithAllItsDigits)
{
    auto f = F::create();
    EXPECT_EQ(f->stringForObjectValue(Value(0)), "0.000000");
    f->setMinimumIntegerDigits(2);
    f->setMinimumFractionDigits(3);
    // Zero is padded from the minimum digit counts: two integer digits, the separator and three
    // fraction digits give "00.000".
    EXPECT_EQ(f->stringForObjectValue(Value(0.0)), "00.000");

    f->setZeroSymbol(std::string("zero"));
    EXPECT_EQ(f->stringForObjectValue(Value(0)), "zero");
    // A custom zero symbol turns zero into a single segment that spans the whole symbol, even in
    // the digit type. Tag 0 is then returned even for index 3, which lies past the end.
    EXPECT_EQ(f->segmentCountInObjectValue(Value(0)), 1);
    EXPECT_EQ(f->segmentFieldWidthForTag(0, Value(0)), 4);
    EXPECT_EQ(f->substringRangeForSegmentWithTag(0, Value(0)), range(0, 4));
    EXPECT_EQ(f->segmentTagForIndex(3, Value(0)), 0);
    f->setZeroSymbol(std::nullopt);
    EXPECT_EQ(f->stringForObjectValue(Value(0)), "00.000");

    // A zero symbol equal to the zero text is no custom symbol: zero keeps its digit segments.
    f->setZeroSymbol(std::string("00.000"));
    // Two integer and three fraction digits make five segments; the separator is not one of them.
    EXPECT_EQ(f->segmentCountInObjectValue(Value(0)), 5);
}

// Stands outside the fixture so that the comma is the one separator in force, with no dot set up
// around it.
TEST(ScrubbableNumberFormatterLocale, ZeroTextTakesTheDecimalSeparator)
{
    test::ScopedFormatterLocale comma(",");
    auto f = F::create();
    f->setMinimumIntegerDigits(2);
    f->setMinimumFractionDigits(3);
    EXPECT_EQ(f->stringForObjectValue(Value(0)), "00,000");
    EXPECT_EQ(f->stringForObjectValue(Value(12.5)), "12,500");
    // The separator takes up a character without being a segment: in "12,500" the tenths digit is
    // at location 3, after "1", "2" and the comma.
    EXPECT_EQ(f->substringRangeForSegmentWithTag(-1, Value(12.5)), range(3, 1));
    auto legal = f->legalCharacterSet();
    ASSERT_TRUE(legal);
    EXPECT_TRUE(legal->contains(U','));
    EXPECT_FALSE(legal->contains(U'.'));
    std::string error;
    EXPECT_TRUE(f->isPartialStringValid("-1,5", nullptr, &error));
    // Typed text has to use the locale's separator too, so a dot is refused here rather than read
    // as an alternative.
    EXPECT_FALSE(f->isPartialStringValid("1.5", nullptr, &error));
}

TEST_F(ScrubbableNumberFormatterTest, ValuesBeyondTheDeFactoBoundsShowAtThem)
{
    auto f = F::createWholeNumberType();
    EXPECT_EQ(f->stringForObjectValue(Value(1e30)), "9223372036854775806");
    EXPECT_EQ(f->stringForObjectValue(Value(-1e30)), "-9223372036854775807");
    EXPECT_EQ(f->stringForObjectValue(Value(18446744073709551615ull)), "9223372036854775806");
    f->setMaximum(100.0);
    // Setting any maximum ends the limiting at the top: 1e30 is written out in full although it is
    // far above 100. Formatting does not clamp to a set bound; stepping and reading text do.
    EXPECT_EQ(f->stringForObjectValue(Value(1e30)), "1000000000000000000000000000000") << "a set bound shows the value";
    EXPECT_EQ(f->stringForObjectValue(Value()), "");
}

TEST_F(ScrubbableNumberFormatterTest, DigitLayout)
{
    auto f = F::create();
    const Value positive(12.5), negative(-12.5);
    ASSERT_EQ(f->stringForObjectValue(positive), "12.500000");
    EXPECT_EQ(f->segmentCountInObjectValue(positive), 8);
    std::vector<std::int64_t> tags;
    for (std::int64_t i = 0; i < 8; ++i)
        tags.push_back(f->segmentTagForIndex(i, positive));
    // A tag is the power of ten of its digit: 1 for tens, 0 for units, -1 for tenths. Tags fall
    // from left to right while indexes rise, so index = leading tag - tag; for tag -2 that is 1 -
    // (-2) = 3.
    EXPECT_EQ(tags, (std::vector<std::int64_t> { 1, 0, -1, -2, -3, -4, -5, -6 }));
    EXPECT_EQ(f->segmentIndexForTag(-2, positive), 3);
    // Index 3 becomes location 4 because the separator at location 2 has to be skipped.
    EXPECT_EQ(f->substringRangeForSegmentWithTag(-2, positive), range(4, 1)) << "the fifth character";
    EXPECT_EQ(f->segmentIndexForTag(2, positive), -1) << "hundreds are not shown";
    EXPECT_EQ(f->segmentFieldWidthForTag(2, positive), 0);
    EXPECT_EQ(f->segmentFieldWidthForTag(1, positive), 1);
    EXPECT_EQ(f->defaultSelectedSegmentTagInObjectValue(positive), 0);

    ASSERT_EQ(f->stringForObjectValue(negative), "-12.500000");
    EXPECT_EQ(f->segmentCountInObjectValue(negative), 8);
    // The sign adds no segment but widens the leading one to "-1", which moves every later digit
    // one place to the right. The count therefore stays at 8 while the text grows to ten
    // characters.
    EXPECT_EQ(f->segmentFieldWidthForTag(1, negative), 2) << "the sign belongs to the leading digit";
    EXPECT_EQ(f->substringRangeForSegmentWithTag(1, negative), range(0, 2));
    EXPECT_EQ(f->substringRangeForSegmentWithTag(0, negative), range(2, 1));
    EXPECT_EQ(f->substringRangeForSegmentWithTag(-7, negative), range(0, 1)) << "beyond the digits: at the sign";
    // The tag for no segment gives an empty range, unlike tag -7 above, which still gives one
    // character.
    EXPECT_EQ(f->substringRangeForSegmentWithTag(HCScrubbableFormatterNoSegmentTag, negative), range(0, 0));

    // The leading tag follows the minimum integer digits for small values.
    f->setMinimumIntegerDigits(3);
    // 5 is shown as "005.000000", so the leading tag is 2 and there are 3 + 6 = 9 segments. The
    // layout counts padded zeros like any other digit.
    EXPECT_EQ(f->segmentTagForIndex(0, Value(5)), 2);
    EXPECT_EQ(f->segmentCountInObjectValue(Value(5)), 9);
    f->setMinimumIntegerDigits(0);
    EXPECT_EQ(f->stringForObjectValue(Value(0.05)), ".050000");
    EXPECT_EQ(f->segmentTagForIndex(0, Value(0.05)), -1);
    // In ".050000" no integer digit is shown, so the leading tag is -1 and the separator sits at
    // location 0. The hundredths digit 5 is then at location 2.
    EXPECT_EQ(f->substringRangeForSegmentWithTag(-2, Value(0.05)), range(2, 1));

    // Exact powers of ten start a new leading digit.
    f->setMinimumIntegerDigits(1);
    EXPECT_EQ(f->segmentTagForIndex(0, Value(1000)), 3);
    // The leading tag has to come from the rounded value. Six fraction digits turn 999.9999999
    // into 1000.000000, and a tag taken from the raw value would be 2, one place off for every
    // digit.
    EXPECT_EQ(f->segmentTagForIndex(0, Value(999.9999999)), 3) << "the shown value is 1000";

    // Both flags start as true, so the checks prove that the call writes false rather than leaving
    // them alone. Either pointer may also be null.
    bool left = true, right = true;
    f->segmentWithTag(0, &left, &right, positive);
    EXPECT_FALSE(left);
    EXPECT_FALSE(right);
    f->segmentWithTag(0, nullptr, nullptr, positive);
}

TEST_F(ScrubbableNumberFormatterTest, NoValueUsesTheNilSymbol)
{
    for (auto f : { F::create(), F::createWholeNumberType() }) {
        SCOPED_TRACE(f->scrubbingType());
        // With neither a value nor a nil symbol the digit type has no segments, while the
        // whole-number type keeps its one segment with width 0.
        EXPECT_EQ(f->segmentCountInObjectValue(Value()), f->scrubbingType() == 0 ? 0 : 1);
        EXPECT_EQ(f->segmentFieldWidthForTag(0, Value()), 0);
        EXPECT_EQ(f->substringRangeForSegmentWithTag(0, Value()), range(0, 0));
        f->setNilSymbol("\u2014\u2014");
        EXPECT_EQ(f->segmentCountInObjectValue(Value()), 1);
        // Width and range count characters, not bytes: the symbol is two dashes, each of which
        // takes three bytes in UTF-8.
        EXPECT_EQ(f->segmentFieldWidthForTag(0, Value()), 2);
        EXPECT_EQ(f->substringRangeForSegmentWithTag(0, Value()), range(0, 2));
        EXPECT_EQ(f->segmentTagForIndex(0, Value()), 0);
        EXPECT_EQ(f->segmentIndexForTag(5, Value()), 0);
        // The prototype is 0.0, so one step up from no value gives 1.0 in both types.
        EXPECT_EQ(step(*f, 0, 1, Value()), Value(1.0)) << "steps from the prototype";
    }
}

TEST_F(ScrubbableNumberFormatterTest, WholeNumberLayout)
{
    auto f = F::createWholeNumberType();
    f->setMinimumIntegerDigits(1);
    f->setMaximumFractionDigits(2);
    f->setMinimumFractionDigits(2);
    const Value v(-12.5);
    ASSERT_EQ(f->stringForObjectValue(v), "-12.50");
    EXPECT_EQ(f->segmentCountInObjectValue(v), 1);
    EXPECT_EQ(f->segmentTagForIndex(0, v), 0);
    EXPECT_EQ(f->segmentIndexForTag(0, v), 0);
    EXPECT_EQ(f->substringRangeForSegmentWithTag(0, v), range(0, 6));
    // "-12.50" has six characters, and the range covers all of them. The field width leaves out
    // the separator but counts the sign, giving 5, so the two lengths must not be used for each
    // other.
    EXPECT_EQ(f->segmentFieldWidthForTag(0, v), 5) << "the separator is not counted";
    EXPECT_TRUE(f->segmentFieldContainsDecimalSeparatorForTag(0, v));
    // The whole-number type edits its one segment with itself, so the same instance is expected
    // back. The digit type gives no formatter for a segment, as checked further down.
    EXPECT_EQ(f->formatterForSegmentTag(0, v).get(), f.get());
    EXPECT_FALSE(f->allowsSegmentEditing());

    f->setMinimumFractionDigits(0);
    f->setMaximumFractionDigits(0);
    EXPECT_EQ(f->segmentFieldWidthForTag(0, Value(42)), 2);
    EXPECT_FALSE(f->segmentFieldContainsDecimalSeparatorForTag(0, Value(42)));
    EXPECT_FALSE(f->legalCharacterSet()) << "any character may start typing a whole number";

    auto digits = F::create();
    EXPECT_FALSE(digits->formatterForSegmentTag(0, v));
    EXPECT_FALSE(digits->segmentFieldContainsDecimalSeparatorForTag(0, v));
    ASSERT_TRUE(digits->legalCharacterSet());
    // The set holds the separator of the locale, the minus sign and the ten digits.
    EXPECT_EQ(*digits->legalCharacterSet(), plat::CharacterSet::fromString(".-0123456789"));
}

// A step adds increment * 10^tag, so 9.5 at tag 0 gives 10.5 with an ordinary carry. When the
// result changes sign, the digits below the stepped place keep their face value instead. 12.5 less
// two tens would be -7.5 by plain arithmetic, but -2.5 is expected, so that the "2.5" on screen
// does not change.
TEST_F(ScrubbableNumberFormatterTest, DigitStepping)
{
    auto f = F::create();
    struct Row {
        const char* name;
        double value;
        std::int64_t tag;
        std::int64_t increment;
        double expected;
    };
    static constexpr Row rows[] = {
        { "tens up", 12.5, 1, 1, 22.5 },
        { "units carry", 9.5, 0, 1, 10.5 },
        { "crossing zero keeps the lower digits", 12.5, 1, -2, -2.5 },
        { "crossing zero upwards", -12.5, 1, 2, 2.5 },
        { "tenths up", 1.25, -1, 1, 1.35 },
        { "tenths across zero", 0.05, -1, -1, -0.15 },
        { "negative tenths", -1.25, -1, 1, -1.15 },
        { "hundreds from a small value", 5, 2, 1, 105 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Value result = step(*f, row.tag, row.increment, Value(row.value));
        ASSERT_TRUE(result.isReal());
        // Tenths such as 1.35 have no exact binary form, so the results are compared with a
        // tolerance.
        EXPECT_NEAR(result.doubleValue(), row.expected, 1e-9);
    }
}

TEST_F(ScrubbableNumberFormatterTest, SteppingStaysInsideTheBounds)
{
    auto f = F::create();
    f->setMaximum(100.0);
    EXPECT_EQ(step(*f, 1, 1, Value(95)), Value(95.0)) << "105 is above, one tens is taken back";
    EXPECT_EQ(step(*f, 0, 3, Value(99)), Value(100.0));
    f->setMinimum(-5.0);
    // Plain arithmetic would give 3 - 10 = -7, below the minimum of -5. Keeping the 3 across zero
    // gives -3, which is inside.
    EXPECT_EQ(step(*f, 1, -1, Value(3)), Value(-3.0)) << "across zero the units keep their face value";
    EXPECT_NEAR(step(*f, -1, -2, Value(-4.9)).doubleValue(), -5.0, 1e-9) << "-5.1 is below, one tenth is given back";

    // A value far outside the bounds does not walk back one unit at a time for ever.
    EXPECT_EQ(step(*f, 0, 1, Value(1e15)), Value(100.0));

    // Steps that would pass ±2^63 are not taken.
    auto open = F::createWholeNumberType();
    EXPECT_EQ(step(*open, 0, 1, Value(9.3e18)), Value(9.3e18));
    // 10^19 is more than 2^63, so the value comes back unchanged. The size of the tag matters even
    // in the whole-number type, which otherwise ignores it: tag 5 below adds 1, not 100000.
    EXPECT_EQ(step(*open, 19, 1, Value(1)), Value(1));
    EXPECT_EQ(step(*open, 2147483647, 1, Value(1)), Value(1));
    EXPECT_EQ(step(*open, -2147483647, 1, Value(1)), Value(1));
    EXPECT_EQ(step(*open, 5, 1, Value(1)), Value(2.0)) << "the tag plays no part in the whole-number type";
    open->setMaximum(10.0);
    // 1 + 20 = 21 is above the maximum and comes down to 10.
    EXPECT_EQ(step(*open, 0, 20, Value(1)), Value(10.0));
    f->getObjectValueIncrementingSegmentWithTag(nullptr, 0, 1, Value(1));
}

TEST_F(ScrubbableNumberFormatterTest, FractionalStepping)
{
    auto f = F::createWholeNumberType();
    Value out;
    f->getObjectValueIncrementingSegmentWithTagByFloatIncrement(&out, 0, 0.25, Value(1.5));
    // Fraction digits decide whether a fractional step is possible, since a change of 0.25 could
    // not be shown without them.
    EXPECT_EQ(out, Value(1.5)) << "no fraction digits: the value itself";
    f->setMinimumFractionDigits(2);
    f->getObjectValueIncrementingSegmentWithTagByFloatIncrement(&out, 0, 0.25, Value(1.5));
    EXPECT_EQ(out, Value(1.75));
    f->setMaximum(1.6);
    f->getObjectValueIncrementingSegmentWithTagByFloatIncrement(&out, 0, 0.25, Value(1.5));
    // 1.5 + 0.25 = 1.75 is above the maximum, and the result is the bound itself.
    EXPECT_EQ(out, Value(1.6));
    f->getObjectValueIncrementingSegmentWithTagByFloatIncrement(&out, 0, 0.25, Value());
    EXPECT_EQ(out, Value(0.25));

    auto digits = F::create();
    digits->getObjectValueIncrementingSegmentWithTagByFloatIncrement(&out, 0, 0.25, Value(1.5));
    // The digit type has six fraction digits but still ignores fractional increments; its steps go
    // by tag.
    EXPECT_EQ(out, Value(1.5));
}

// Reading a full text brings a number outside the bounds to the nearest one instead of refusing
// it, so 500 becomes 100 and -7 becomes -3. Text that is no number fails and leaves the output
// alone.
TEST_F(ScrubbableNumberFormatterTest, WholeTextClampsToTheBounds)
{
    auto f = F::create();
    f->setMaximum(100.0);
    f->setMinimum(-3.0);
    struct Row {
        const char* text;
        bool ok;
        Value expected;
    };
    const Row rows[] = {
        { "500", true, Value(100.0) },
        { "-7", true, Value(-3.0) },
        { "42.5", true, Value(42.5) },
        { "", true, Value(0) },
        { "abc", false, Value("untouched") },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        Value out("untouched");
        EXPECT_EQ(f->getObjectValue(&out, row.text, nullptr), row.ok);
        EXPECT_EQ(out, row.expected);
    }
    // The last row fails to parse, so this also covers the bounds after a failed read.
    EXPECT_EQ(f->maximum(), 100.0) << "the bounds are put back";
    EXPECT_EQ(f->minimum(), -3.0);

    f->setNilSymbol("none");
    Value out(1);
    EXPECT_TRUE(f->getObjectValue(&out, "", nullptr));
    EXPECT_TRUE(out.isNull()) << "with a nil symbol the empty text is no value";
    EXPECT_TRUE(f->getObjectValue(&out, "none", nullptr));
    EXPECT_TRUE(out.isNull());
}

TEST_F(ScrubbableNumberFormatterTest, PartialText)
{
    auto digits = F::create();
    auto whole = F::createWholeNumberType();
    auto wholeWithFractions = F::createWholeNumberType();
    // Required fraction digits are what let the whole-number type accept a separator; compare the
    // last two columns for "12.".
    wholeWithFractions->setMinimumFractionDigits(2);
    struct Row {
        const char* text;
        bool digitType;
        bool wholeNumber;
        bool wholeWithFractions;
    };
    static constexpr Row rows[] = {
        { "", true, true, true },
        { "-", true, true, true },
        { "12", true, true, true },
        { "-12.5", true, false, true },
        { ".", true, false, true },
        { "-.", true, false, true },
        { ".5", true, false, true },
        { "12.", true, false, true },
        { " 12", false, false, false },
        { "12a", false, false, false },
        // The number is read as a double, which takes a sign of its own.
        { "--1", true, false, true },
        { "1-", false, false, false },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        // An old message is put in before each row, so the empty text afterwards proves that it is
        // cleared for valid and invalid input alike. The other two calls pass null for the
        // message.
        std::string error = "old";
        EXPECT_EQ(digits->isPartialStringValid(row.text, nullptr, &error), row.digitType);
        EXPECT_EQ(error, "") << "cleared first";
        EXPECT_EQ(whole->isPartialStringValid(row.text, nullptr, nullptr), row.wholeNumber);
        EXPECT_EQ(wholeWithFractions->isPartialStringValid(row.text, nullptr, nullptr), row.wholeWithFractions);
    }
}

// One typed digit replaces the digit at its tag and the rest stay: 123 with "5" at tag 1 becomes
// 153. The sign belongs to the leading segment, so text typed there replaces it too: "-4" gives
// -423, and a bare "4" turns -123 into 423. In other segments a sign is refused and the old one is
// kept.
TEST_F(ScrubbableNumberFormatterTest, TypingIntoOneSegment)
{
    auto f = F::create();
    f->setMaximumFractionDigits(0);
    f->setMinimumFractionDigits(0);
    struct Row {
        const char* name;
        double value;
        const char* text;
        std::int64_t tag;
        bool ok;
        double expected;
        // Some failures carry no message, so callers have to go by the returned bool and not by an
        // empty error.
        const char* error;
    };
    static constexpr Row rows[] = {
        { "tens", 123, "5", 1, true, 153, "" },
        { "units", 123, "9", 0, true, 129, "" },
        { "leading digit", 123, "0", 2, true, 23, "" },
        { "too many digits", 123, "56", 1, false, 0, "Too many digits in string" },
        { "no digit", 123, "x", 1, false, 0, "" },
        { "sign outside the leading segment", 123, "-5", 1, false, 0, "" },
        { "sign in the leading segment", 123, "-4", 2, true, -423, "" },
        { "digit alone in the leading segment of a negative value", -123, "4", 2, true, 423, "" },
        { "other segments keep the sign", -123, "7", 0, true, -127, "" },
        { "tag not shown", 123, "1", 3, false, 0, "segment with tag 3 doesn't exist" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Value out("untouched");
        std::string error;
        EXPECT_EQ(f->getObjectValueForString(&out, row.text, row.tag, Value(row.value), &error), row.ok);
        EXPECT_EQ(error, row.error);
        if (row.ok)
            EXPECT_EQ(out, Value(row.expected));
        else
            EXPECT_EQ(out, Value("untouched"));
    }

    // Fraction digits are replaced exactly.
    auto fractions = F::create();
    Value out;
    ASSERT_TRUE(fractions->getObjectValueForString(&out, "7", -2, Value(1.35), nullptr));
    // Compared exactly, unlike the stepping results: the outcome has to equal the double written
    // as 1.37, with no rounding left over from 1.35.
    EXPECT_EQ(out, Value(1.37));

    // A result beyond a bound fails without a text.
    f->setMaximum(200.0);
    std::string error;
    // The new value would be 323, above 200. Typing into one digit fails in that case, while the
    // whole-number type below clamps 75 to 50.
    EXPECT_FALSE(f->getObjectValueForString(&out, "3", 2, Value(123), &error));
    EXPECT_EQ(error, "");

    // The whole-number type reads the whole text, clamped.
    auto whole = F::createWholeNumberType();
    whole->setMaximum(50.0);
    ASSERT_TRUE(whole->getObjectValueForString(&out, "75", 0, Value(3), nullptr));
    EXPECT_EQ(out, Value(50.0));
    EXPECT_FALSE(whole->getObjectValueForString(&out, "x", 0, Value(3), &error));
    EXPECT_FALSE(error.empty());
}

TEST_F(ScrubbableNumberFormatterTest, CompanionsAreAnsweredTruthfully)
{
    auto f = F::create();
    plat::Ref<plat::Formatter> asFormatter = f;
    // Callers may hold the object as a plain formatter and have to reach the scrubbing interface
    // from there, which works through a cast at run time.
    auto* scrubbable = dynamic_cast<HCScrubbableFormatter*>(asFormatter.get());
    ASSERT_EQ(scrubbable, f.get());
    struct Row {
        const char* selector;
        // Unknown names and unsupported companions both give false here; this query has no third
        // outcome.
        bool answers;
    };
    static constexpr Row rows[] = {
        { "segmentCountInObjectValue:", true },
        { "nilSymbol", true },
        { "defaultObjectPrototype", true },
        { "minimum", true },
        { "segmentFieldContainsDecimalSeparatorForTag:inObjectValue:", true },
        { "getObjectValue:incrementingSegmentWithTag:byFloatIncrement:inObjectValue:", true },
        { "legalCharacterSet", true },
        { "defaultNilSymbol", false },
        { "secondaryColorRange:", false },
        { "setCurrentTimecode:", false },
        { "noSuchOperation:", false },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.selector);
        EXPECT_EQ(f->respondsToSelector(plat::Selector(row.selector)), row.answers);
    }
    // "minimum" is answered even when no bound is set, so a null value, not a missing answer,
    // tells the caller that there is none.
    EXPECT_TRUE(f->scrubbableMinimum().isNull());
    f->setMinimum(-2.0);
    EXPECT_EQ(f->scrubbableMinimum(), Value(-2.0));
    // The nil symbol is present but empty by default, which is not the same as having no value.
    EXPECT_EQ(f->scrubbableNilSymbol(), "");
}

TEST_F(ScrubbableNumberFormatterTest, CopyKeepsTheTypeAndDigitFields)
{
    auto f = F::createWholeNumberType();
    f->setMinimumFractionDigits(2);
    f->setMaximum(9.0);
    auto copy = plat::objectCast<F>(f->clone());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->scrubbingType(), F::WholeNumberScrubbingType);
    EXPECT_EQ(copy->minimumFractionDigits(), 2);
    EXPECT_EQ(copy->maximum(), 9.0);
    EXPECT_EQ(copy->fractionDigitsForSingleDigitScrubbingType(), 6);
    // Switching the copy loads its stored single-digit counts, which proves that the unused pair
    // was copied as well. The source keeps its type, so the two share no state.
    copy->setScrubbingType(F::DigitScrubbingType);
    EXPECT_EQ(copy->minimumFractionDigits(), 6);
    EXPECT_EQ(f->scrubbingType(), F::WholeNumberScrubbingType);
}

TEST_F(ScrubbableNumberFormatterTest, ArchivesKeyedAndSequential)
{
    registerTimecodeFormatterClasses();
    auto f = F::createWholeNumberType();
    f->setMinimumFractionDigits(2);
    f->setMinimumIntegerDigits(2);
    f->setMaximum(500.0);
    // The two archive forms are written and read by different coders, so each is taken through a
    // full round trip and held to the same expectations.
    for (bool keyed : { true, false }) {
        SCOPED_TRACE(keyed ? "keyed" : "sequential");
        auto data = keyed ? plat::KeyedArchiver::archivedData(Value(f)) : plat::Archiver::archivedData(Value(f));
        ASSERT_TRUE(data);
        // The keyed form is read with secure decoding.
        const Value decodedValue = keyed ? plat::KeyedUnarchiver::unarchivedObjectOfClass(F::staticClass(), *data)
                                         : plat::Unarchiver::unarchivedObject(*data);
        auto decoded = plat::objectCast<F>(decodedValue.object());
        ASSERT_TRUE(decoded);
        EXPECT_EQ(decoded->scrubbingType(), F::WholeNumberScrubbingType);
        // The whole-number pair holds 0 fraction digits, but 2 was set afterwards. Decoding must
        // restore the type without loading its pair again, or this setting would be lost.
        EXPECT_EQ(decoded->minimumFractionDigits(), 2) << "the archived platform settings stay in force";
        EXPECT_EQ(decoded->minimumIntegerDigits(), 2);
        EXPECT_EQ(decoded->maximum(), 500.0);
        EXPECT_EQ(decoded->fractionDigitsForSingleDigitScrubbingType(), 6);
        EXPECT_EQ(decoded->integerDigitsForSingleDigitScrubbingType(), 1);
        EXPECT_EQ(decoded->stringForObjectValue(Value(0)), "00.00");
        EXPECT_EQ(decoded->stringForObjectValue(Value(3.5)), "03.50");
    }
}

TEST_F(ScrubbableNumberFormatterTest, ArchiveKeysAndOlderRecords)
{
    registerTimecodeFormatterClasses();
    // This name and the keys below are part of the stored format. Changing one would cut the link
    // to existing archives, and the second half of the test shows that values whose keys are
    // absent decode as 0.
    EXPECT_EQ(F::staticClass().archivedName(), "NSQorScrubbableNumberFormatter");

    auto archiver = plat::KeyedArchiver::create();
    F::create()->encodeWithCoder(*archiver);
    const plat::Value archive = archiver->archiveValue();
    const std::string text = archive.description();
    for (const char* key : { "QSCNFVersion", "QSCNFScrubbingType", "QSCNFFractionDigitsForSingleDigitScrubbingType",
             "QSCNFFractionDigitsForWholeNumberScrubbingType", "QSCNFIntegerDigitsForSingleDigitScrubbingType",
             "QSCNFIntegerDigitsForWholeNumberScrubbingType" }) {
        SCOPED_TRACE(key);
        EXPECT_NE(text.find(key), std::string::npos);
    }

    // A keyed archive without the formatter's keys decodes as a plain formatter of type 0 with
    // no digit fields, keeping the platform settings it holds.
    auto bare = plat::KeyedArchiver::create();
    plat::NumberFormatter::create()->encodeWithCoder(*bare);
    auto unarchiver = plat::KeyedUnarchiver::create(*bare->encodedData());
    ASSERT_TRUE(unarchiver);
    auto decoded = F::createWithCoder(*unarchiver);
    EXPECT_EQ(decoded->scrubbingType(), 0);
    EXPECT_EQ(decoded->fractionDigitsForSingleDigitScrubbingType(), 0);
    EXPECT_EQ(decoded->minimumFractionDigits(), 0);
    EXPECT_EQ(decoded->stringForObjectValue(Value(0)), "0");
}

} // namespace
