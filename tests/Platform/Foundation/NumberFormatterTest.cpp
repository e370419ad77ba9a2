/*
 * Checks a number formatter in both directions: numbers to text under digit, rounding, grouping
 * and symbol settings, and text back to typed values or a refusal with a message. Many tests walk
 * a table of rows and compare the complete result. The locale's decimal separator is shared state,
 * so tests whose expected text depends on it pin it with a guard that restores it. Later tests
 * feed formatted text back to the parser, copy formatters and subclasses, and send formatters
 * through keyed and sequential archives.
 */
#include "Platform/Foundation/NumberFormatter.h"
#include "Platform/Foundation/Archive.h"
#include "Platform/Foundation/Locale.h"
#include "Platform/Foundation/Registration.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace {

using plat::NumberFormatter;
using plat::Value;
using Mode = NumberFormatter::RoundingMode;

// Overrides the locale's decimal separator for one test and puts the previous one back.
class ScopedDecimalSeparator {
public:
    // The member initializer saves the current separator before the body overrides it. Restoring
    // in the destructor also covers a test left early by a failed ASSERT, which would otherwise
    // leak its separator into later tests.
    explicit ScopedDecimalSeparator(std::string separator)
        : m_previous(plat::Locale::decimalSeparator())
    {
        plat::Locale::setDecimalSeparatorForTesting(std::move(separator));
    }
    ~ScopedDecimalSeparator() { plat::Locale::setDecimalSeparatorForTesting(m_previous); }

private:
    std::string m_previous;
};

// Builds a formatter with fixed digit limits. The setters move the opposite limit whenever the two
// would cross, so pass minFrac no larger than maxFrac: 3 and 2 would end as 3 and 3, because the
// minimum is set last.
plat::Ref<NumberFormatter> formatter(std::int64_t minInt, std::int64_t minFrac, std::int64_t maxFrac)
{
    auto f = NumberFormatter::create();
    f->setMinimumIntegerDigits(minInt);
    f->setMaximumFractionDigits(maxFrac);
    f->setMinimumFractionDigits(minFrac);
    return f;
}

// Parses and reports the value, or the refusal with its error text.
struct Parsed {
    bool ok {};
    Value value;
    std::string error;
};

Parsed parse(NumberFormatter& f, std::string_view text)
{
    Parsed p;
    // Marker text that lets a test tell a value left alone by a refusal from a null stored by a
    // successful parse of empty text.
    p.value = Value("untouched");
    p.ok = f.getObjectValue(&p.value, text, &p.error);
    return p;
}

TEST(NumberFormatter, NewFormatterShowsRoundedIntegers)
{
    ScopedDecimalSeparator dot(".");
    auto f = NumberFormatter::create();
    EXPECT_EQ(f->numberStyle(), NumberFormatter::Style::None);
    EXPECT_EQ(f->stringFromNumber(12), "12");
    EXPECT_EQ(f->stringFromNumber(2.5), "2");
    EXPECT_EQ(f->stringFromNumber(3.5), "4");
    EXPECT_EQ(f->stringFromNumber(1234567), "1234567");
    EXPECT_EQ(f->nilSymbol(), "");
    EXPECT_FALSE(f->zeroSymbol());
    EXPECT_EQ(f->format(), "0");
}

TEST(NumberFormatter, FormatsWithDigitSettings)
{
    ScopedDecimalSeparator dot(".");
    struct Row {
        const char* name;
        std::int64_t minInt, minFrac, maxFrac;
        double value;
        const char* text;
    };
    // With no required integer digit 0.5 loses its leading zero, yet 0.0 still gives "0" so that
    // the text is not empty. Zeros past the minimum fraction are trimmed: 1.5e-10 with up to 12
    // digits shows 11. Rounding can lengthen the integer part, as 999.5 becomes "1000", and the
    // sign depends on the rounded digits, so -0.001 at two digits is "0.00". 1e20 is beyond 64-bit
    // integers and still prints in full.
    static constexpr Row rows[] = {
        // Digit-by-digit scrubbing: six fixed fraction digits.
        { "six fraction digits", 1, 6, 6, 12.5, "12.500000" },
        { "six fraction digits, negative", 1, 6, 6, -12.5, "-12.500000" },
        { "zero padded to all digits", 2, 3, 3, 0.0, "00.000" },
        { "whole-number scrubbing, two decimals", 0, 2, 2, -12.5, "-12.50" },
        { "whole-number scrubbing, no decimals", 0, 0, 0, 0.0, "0" },
        { "no integer digit required", 0, 0, 2, 0.5, ".5" },
        { "no integer digit, zero", 0, 0, 2, 0.0, "0" },
        { "optional fraction digits trimmed", 1, 1, 4, 2.5, "2.5" },
        { "optional fraction digits kept", 1, 1, 4, 2.125, "2.125" },
        { "minimum fraction padded", 1, 3, 4, 2.0, "2.000" },
        { "rounding carries into the integer", 1, 2, 2, 9.9999, "10.00" },
        { "rounding carries into a new digit", 1, 0, 0, 999.5, "1000" },
        // Minus signs only where a digit shows.
        { "negative rounded to zero", 1, 2, 2, -0.001, "0.00" },
        { "negative zero", 1, 0, 0, -0.0, "0" },
        { "tiny negative with six digits", 1, 6, 6, -1e-7, "0.000000" },
        // Size limits.
        { "large double", 1, 0, 0, 1e20, "100000000000000000000" },
        { "small double", 1, 0, 12, 1.5e-10, "0.00000000015" },
        { "integer padded", 4, 0, 0, 7.0, "0007" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(formatter(row.minInt, row.minFrac, row.maxFrac)->stringFromNumber(row.value), row.text);
    }
}

TEST(NumberFormatter, FormatsIntegersExactly)
{
    auto f = NumberFormatter::create();
    // The magnitude of the smallest signed value does not fit its own type, so it cannot simply be
    // negated. The two maxima would not survive a trip through double: 9223372036854775807 would
    // become 9223372036854775808.
    EXPECT_EQ(f->stringFromNumber(std::numeric_limits<std::int64_t>::min()), "-9223372036854775808");
    EXPECT_EQ(f->stringFromNumber(std::numeric_limits<std::int64_t>::max()), "9223372036854775807");
    EXPECT_EQ(f->stringFromNumber(std::numeric_limits<std::uint64_t>::max()), "18446744073709551615");
    EXPECT_EQ(f->stringFromNumber(true), "1");
    EXPECT_EQ(f->stringFromNumber(1000), "1000");
}

TEST(NumberFormatter, MaximumIntegerDigitsKeepTheLowestDigits)
{
    auto f = NumberFormatter::create();
    f->setMaximumIntegerDigits(2);
    EXPECT_EQ(f->stringFromNumber(123), "23");
    EXPECT_EQ(f->stringFromNumber(5), "5");
    f->setMinimumIntegerDigits(3); // raises the maximum
    EXPECT_EQ(f->maximumIntegerDigits(), 3);
    EXPECT_EQ(f->stringFromNumber(5), "005");
}

TEST(NumberFormatter, MinimumAndMaximumDigitsStayOrdered)
{
    auto f = NumberFormatter::create();
    // The limit set last wins and drags the other along: a minimum of 6 raises the maximum to 6,
    // then a maximum of 2 lowers the minimum to 2. Requests outside the permitted range are
    // clamped, not refused, so -4 becomes 0.
    f->setMinimumFractionDigits(6);
    EXPECT_EQ(f->maximumFractionDigits(), 6);
    f->setMaximumFractionDigits(2);
    EXPECT_EQ(f->minimumFractionDigits(), 2);
    f->setMaximumIntegerDigits(0);
    EXPECT_EQ(f->minimumIntegerDigits(), 0);
    f->setMinimumFractionDigits(-4);
    EXPECT_EQ(f->minimumFractionDigits(), 0);
    f->setMaximumFractionDigits(1'000'000);
    EXPECT_EQ(f->maximumFractionDigits(), NumberFormatter::maximumDigitCount);
}

TEST(NumberFormatter, RoundingModes)
{
    ScopedDecimalSeparator dot(".");
    struct Row {
        const char* name;
        Mode mode;
        std::int64_t fraction;
        double value;
        const char* text;
    };
    // Up and Down work on the magnitude, away from and towards zero, so -2.1 goes up to -3;
    // Ceiling and Floor follow the number line, so -2.9 has a ceiling of -2. Half-even keeps 1.005
    // at 1.00 because the kept 0 is even, while 0.995 ends in an odd 9 and carries to 1.00.
    // Directed modes react to a non-zero remainder wherever it starts: 0.0004 with Ceiling gives
    // 0.01 although the first dropped digit is 0.
    static constexpr Row rows[] = {
        // Ties.
        { "half-even tie down", Mode::HalfEven, 0, 2.5, "2" },
        { "half-even tie up", Mode::HalfEven, 0, 3.5, "4" },
        { "half-even above tie", Mode::HalfEven, 0, 2.51, "3" },
        { "half-even tie at zero", Mode::HalfEven, 0, 0.5, "0" },
        { "half-even negative tie", Mode::HalfEven, 0, -2.5, "-2" },
        { "half-up tie", Mode::HalfUp, 0, 2.5, "3" },
        { "half-up negative tie", Mode::HalfUp, 0, -2.5, "-3" },
        { "half-down tie", Mode::HalfDown, 0, 2.5, "2" },
        { "half-down above tie", Mode::HalfDown, 0, 2.51, "3" },
        // Decimal digits decide, not the binary value: 1.005 is stored just below 1.005.
        { "half-up on shortest digits", Mode::HalfUp, 2, 1.005, "1.01" },
        { "half-even on shortest digits", Mode::HalfEven, 2, 1.005, "1.00" },
        { "half-even odd last digit", Mode::HalfEven, 2, 0.995, "1.00" },
        // Directed modes.
        { "ceiling positive", Mode::Ceiling, 0, 2.1, "3" },
        { "ceiling negative", Mode::Ceiling, 0, -2.9, "-2" },
        { "floor positive", Mode::Floor, 0, 2.9, "2" },
        { "floor negative", Mode::Floor, 0, -2.1, "-3" },
        { "up", Mode::Up, 0, -2.1, "-3" },
        { "down", Mode::Down, 0, -2.9, "-2" },
        // Everything dropped.
        { "ceiling below the last digit", Mode::Ceiling, 2, 0.0004, "0.01" },
        { "ceiling at the first dropped digit", Mode::Ceiling, 2, 0.004, "0.01" },
        { "half-up below the last digit", Mode::HalfUp, 2, 0.004, "0.00" },
        { "half-up tie at the first dropped digit", Mode::HalfUp, 2, 0.005, "0.01" },
        { "floor negative below the last digit", Mode::Floor, 2, -0.0004, "-0.01" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto f = formatter(1, row.fraction, row.fraction);
        // Confirms the default in each row before the mode is changed, since other tests rely on
        // half-even without setting it.
        EXPECT_EQ(f->roundingMode(), Mode::HalfEven);
        f->setRoundingMode(row.mode);
        EXPECT_EQ(f->stringFromNumber(row.value), row.text);
    }
}

TEST(NumberFormatter, SymbolsForZeroNilAndSpecialValues)
{
    ScopedDecimalSeparator dot(".");
    auto f = formatter(1, 2, 2);
    EXPECT_EQ(f->stringForObjectValue(Value()), "");
    EXPECT_EQ(f->stringFromNumber(std::nan("")), "NaN");
    EXPECT_EQ(f->stringFromNumber(std::numeric_limits<double>::infinity()), "\u221E");
    EXPECT_EQ(f->stringFromNumber(-std::numeric_limits<double>::infinity()), "-\u221E");
    // Values that are no numbers.
    EXPECT_EQ(f->stringForObjectValue(Value("12")), "");
    EXPECT_EQ(f->stringForObjectValue(Value(plat::Array { Value(1) })), "");

    // Zero is looked up in order: the zero symbol, then the attributed string, then plain digits.
    // Negative zero and false count as zero too. Clearing both settings with nullopt brings the
    // digits back.
    f->setAttributedStringForZero("0.00 (none)");
    EXPECT_EQ(f->stringFromNumber(0), "0.00 (none)");
    f->setZeroSymbol("zero"); // wins over the attributed string
    EXPECT_EQ(f->stringFromNumber(0), "zero");
    EXPECT_EQ(f->stringFromNumber(-0.0), "zero");
    EXPECT_EQ(f->stringFromNumber(false), "zero");
    // Only an exact zero: a number rounded to zero shows its digits.
    EXPECT_EQ(f->stringFromNumber(0.001), "0.00");
    f->setZeroSymbol(std::nullopt);
    f->setAttributedStringForZero(std::nullopt);
    EXPECT_EQ(f->stringFromNumber(0), "0.00");

    f->setNilSymbol("\u2014");
    EXPECT_EQ(f->stringForObjectValue(Value()), "\u2014");
    f->setNotANumberSymbol("--");
    EXPECT_EQ(f->stringFromNumber(std::nan("")), "--");
}

TEST(NumberFormatter, ParsesNumbers)
{
    ScopedDecimalSeparator dot(".");
    struct Row {
        const char* name;
        const char* text;
        Value::Type type;
        double value;
    };
    // The type follows the value and not the way it is written: "2.000" and "12." have no fraction
    // left and become Integer. Whole numbers take Integer while they fit signed 64 bits, then
    // Unsigned up to 18446744073709551615, then Real.
    static const Row rows[] = {
        { "integer", "12", Value::Type::Integer, 12 },
        { "white space around", " \t12 ", Value::Type::Integer, 12 },
        { "plus sign", "+3", Value::Type::Integer, 3 },
        { "minus sign", "-45", Value::Type::Integer, -45 },
        { "leading zeros", "045", Value::Type::Integer, 45 },
        { "fraction", "1.50", Value::Type::Real, 1.5 },
        { "negative fraction", "-0.5", Value::Type::Real, -0.5 },
        { "zero fraction reads as integer", "2.000", Value::Type::Integer, 2 },
        { "trailing separator", "12.", Value::Type::Integer, 12 },
        { "leading separator", ".25", Value::Type::Real, 0.25 },
        { "beyond signed 64 bits", "18446744073709551615", Value::Type::Unsigned, 18446744073709551615.0 },
        { "beyond 64 bits", "99999999999999999999", Value::Type::Real, 1e20 },
    };
    auto f = NumberFormatter::create();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Parsed p = parse(*f, row.text);
        ASSERT_TRUE(p.ok) << p.error;
        EXPECT_EQ(p.value.type(), row.type);
        EXPECT_EQ(p.value.doubleValue(), row.value);
    }
    // The number is 1e-401, below the smallest double, and is read as 0.0 rather than refused; a
    // number too large for a double is an error instead.
    Parsed tiny = parse(*f, "0." + std::string(400, '0') + "1");
    EXPECT_TRUE(tiny.ok);
    EXPECT_EQ(tiny.value, Value(0.0));
    // The digits alone exceed the signed maximum by one, so the sign has to count when the range
    // is checked.
    Parsed smallest = parse(*f, "-9223372036854775808");
    EXPECT_EQ(smallest.value, Value(std::numeric_limits<std::int64_t>::min()));
    EXPECT_TRUE(smallest.value.isInteger());
}

TEST(NumberFormatter, RefusesGarbageAndLeavesTheValueUntouched)
{
    ScopedDecimalSeparator dot(".");
    struct Row {
        const char* name;
        const char* text;
        const char* error;
    };
    // One bad character refuses the whole text: "12a" does not read as 12. With a dot as separator
    // and grouping off, a comma is just another foreign character. The message repeats the text
    // between curly quotation marks.
    static constexpr Row rows[] = {
        { "letter after digits", "12a", "\u201C12a\u201D is not a valid number." },
        { "two separators", "1.2.3", "\u201C1.2.3\u201D is not a valid number." },
        { "two signs", "--1", "\u201C--1\u201D is not a valid number." },
        { "exponent", "1e5", "\u201C1e5\u201D is not a valid number." },
        { "separator alone", ".", "\u201C.\u201D is not a valid number." },
        { "sign alone", "-", "\u201C-\u201D is not a valid number." },
        { "space inside", "1 2", "\u201C1 2\u201D is not a valid number." },
        { "grouping while off", "1,234", "\u201C1,234\u201D is not a valid number." },
        { "comma while the separator is a dot", "1,5", "\u201C1,5\u201D is not a valid number." },
    };
    auto f = NumberFormatter::create();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Parsed p = parse(*f, row.text);
        EXPECT_FALSE(p.ok);
        EXPECT_EQ(p.value, Value("untouched"));
        EXPECT_EQ(p.error, row.error);
    }
    // A 1 followed by 400 zeros is above the largest double, about 1.8e308. The text is well
    // formed, so it gets the range message and not the one for garbage.
    std::string huge = "1" + std::string(400, '0');
    Parsed p = parse(*f, huge);
    EXPECT_FALSE(p.ok);
    EXPECT_EQ(p.error, "\u201C" + huge + "\u201D is out of range.");
    // Out-arguments may be absent.
    EXPECT_FALSE(f->getObjectValue(nullptr, "x", nullptr));
    EXPECT_TRUE(f->getObjectValue(nullptr, "1", nullptr));
    EXPECT_TRUE(f->numberFromString("x").isNull());
    EXPECT_EQ(f->numberFromString("7"), Value(7));
}

TEST(NumberFormatter, EmptyTextAndSymbolsRead)
{
    auto f = NumberFormatter::create();
    // Empty text is a success holding null, not an error, and white space alone counts as empty.
    // Callers must expect null even when ok is true.
    Parsed empty = parse(*f, "");
    EXPECT_TRUE(empty.ok);
    EXPECT_TRUE(empty.value.isNull());
    EXPECT_TRUE(parse(*f, "   ").value.isNull());

    f->setNilSymbol("\u2014");
    f->setZeroSymbol("zero");
    // Symbols are recognised with white space around them, as " zero " shows. The nil symbol
    // yields null, the zero symbol an integer 0, and the default NaN symbol a NaN, which needs
    // isnan because it equals nothing.
    Parsed nil = parse(*f, "\u2014");
    EXPECT_TRUE(nil.ok);
    EXPECT_TRUE(nil.value.isNull());
    EXPECT_EQ(parse(*f, "zero").value, Value(0));
    EXPECT_EQ(parse(*f, " zero ").value, Value(0));
    Parsed nan = parse(*f, "NaN");
    EXPECT_TRUE(nan.ok);
    EXPECT_TRUE(std::isnan(nan.value.doubleValue()));

    f->setZeroSymbol(std::nullopt);
    f->setAttributedStringForZero("000");
    EXPECT_EQ(parse(*f, "000").value, Value(0));
}

TEST(NumberFormatter, BoundsRefuseOutsideValues)
{
    ScopedDecimalSeparator dot(".");
    struct Row {
        const char* name;
        std::optional<double> minimum, maximum;
        const char* text;
        bool ok;
        const char* error;
    };
    // Both limits are inclusive, and an absent one is not checked. The typed value is compared
    // unrounded: 100.01 is above 100 even though a new formatter shows no fraction digits. The
    // bound 9223372036854775806.0 is not representable and becomes 9223372036854775808, so the
    // largest signed integer lies below it. Comparisons with NaN are false, and empty text has no
    // value to compare.
    static const Row rows[] = {
        { "above the maximum", std::nullopt, 100.0, "500", false, "\u201C500\u201D is greater than the maximum, 100." },
        { "at the maximum", std::nullopt, 100.0, "100", true, "" },
        { "fraction above the maximum", std::nullopt, 100.0, "100.01", false,
            "\u201C100.01\u201D is greater than the maximum, 100." },
        // Segment formatters of following fields: minimum 0, so no minus sign.
        { "below a minimum of 0", 0.0, std::nullopt, "-1", false, "\u201C-1\u201D is less than the minimum, 0." },
        { "at a minimum of 0", 0.0, std::nullopt, "0", true, "" },
        // Beats and divisions start at 1.
        { "below a minimum of 1", 1.0, 99.0, "0", false, "\u201C0\u201D is less than the minimum, 1." },
        { "inside", 1.0, 99.0, "42", true, "" },
        { "large integer against a large bound", std::nullopt, 9223372036854775806.0, "9223372036854775807", true, "" },
        { "NaN bound refuses nothing", std::nan(""), std::nan(""), "-5", true, "" },
        { "no value passes", 1.0, 2.0, "", true, "" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto f = NumberFormatter::create();
        f->setMinimum(row.minimum);
        f->setMaximum(row.maximum);
        Parsed p = parse(*f, row.text);
        EXPECT_EQ(p.ok, row.ok);
        EXPECT_EQ(p.error, row.error);
        if (!row.ok) {
            EXPECT_EQ(p.value, Value("untouched"));
        }
    }
}

TEST(NumberFormatter, ZeroSymbolStillHonoursTheMinimum)
{
    auto f = NumberFormatter::create();
    f->setZeroSymbol("none");
    f->setMinimum(1.0);
    // The symbol stands for 0 and that value is checked against the bounds, so it is refused for
    // being below 1; the message quotes the symbol and not the 0.
    Parsed p = parse(*f, "none");
    EXPECT_FALSE(p.ok);
    EXPECT_EQ(p.error, "\u201Cnone\u201D is less than the minimum, 1.");
}

TEST(NumberFormatter, AllowsFloats)
{
    ScopedDecimalSeparator dot(".");
    auto f = NumberFormatter::create();
    EXPECT_TRUE(f->allowsFloats());
    // The check looks at the value and not at the text: "2.0" is whole and passes, while "1.5"
    // gets a message of its own.
    f->setAllowsFloats(false);
    Parsed p = parse(*f, "1.5");
    EXPECT_FALSE(p.ok);
    EXPECT_EQ(p.error, "\u201C1.5\u201D is not a whole number.");
    EXPECT_EQ(parse(*f, "2.0").value, Value(2));
}

TEST(NumberFormatter, CommaDecimalSeparatorFromTheLocale)
{
    ScopedDecimalSeparator comma(",");
    auto f = formatter(2, 3, 3);
    EXPECT_EQ(f->decimalSeparator(), ",");
    EXPECT_EQ(f->stringFromNumber(0.0), "00,000");
    EXPECT_EQ(f->stringFromNumber(-12.5), "-12,500");
    EXPECT_EQ(parse(*f, "1,25").value, Value(1.25));
    EXPECT_FALSE(parse(*f, "1.25").ok);

    f->setUsesGroupingSeparator(true);
    // The grouping separator follows the decimal one when none is set: a decimal comma pairs with
    // a grouping dot, so the two stay distinct.
    EXPECT_EQ(f->groupingSeparator(), ".");
    EXPECT_EQ(f->stringFromNumber(1234567.5), "1.234.567,500");
    EXPECT_EQ(parse(*f, "1.234,5").value, Value(1234.5));

    // An explicit separator wins over the locale's; empty restores it.
    f->setDecimalSeparator(".");
    EXPECT_EQ(f->stringFromNumber(1.5), "01.500");
    f->setDecimalSeparator("");
    EXPECT_EQ(f->stringFromNumber(1.5), "01,500");
}

TEST(NumberFormatter, GroupingSeparators)
{
    ScopedDecimalSeparator dot(".");
    auto f = NumberFormatter::create();
    f->setNumberStyle(NumberFormatter::Style::Decimal);
    EXPECT_TRUE(f->usesGroupingSeparator());
    // Three fraction digits leave a tie after .891, whose last digit is odd, so half-even goes up
    // to .892. Grouping counts digits without the sign, so -123 below gets no separator.
    EXPECT_EQ(f->stringFromNumber(1234567.8915), "1,234,567.892");
    EXPECT_EQ(f->stringFromNumber(-123), "-123");
    EXPECT_EQ(f->stringFromNumber(-1234), "-1,234");
    EXPECT_EQ(f->format(), "#,##0.###");

    struct Row {
        const char* text;
        bool ok;
        double value;
    };
    // When reading, separators are optional but must stand between digits of the integer part:
    // doubled, leading, trailing or after the decimal point they are refused.
    static constexpr Row rows[] = {
        { "1,234", true, 1234 },
        { "1234", true, 1234 },
        { "1,234,567.5", true, 1234567.5 },
        { "1,,234", false, 0 },
        { ",123", false, 0 },
        { "123,", false, 0 },
        { "1.234,5", false, 0 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        Parsed p = parse(*f, row.text);
        EXPECT_EQ(p.ok, row.ok);
        if (row.ok) {
            EXPECT_EQ(p.value.doubleValue(), row.value);
        }
    }

    // Groups are counted from the right, so 12345 in twos is 1'23'45; a size of 0 gives no
    // separators at all.
    f->setGroupingSize(2);
    f->setGroupingSeparator("'");
    EXPECT_EQ(f->stringFromNumber(12345), "1'23'45");
    f->setGroupingSize(0);
    EXPECT_EQ(f->stringFromNumber(12345), "12345");
    f->setNumberStyle(NumberFormatter::Style::None);
    EXPECT_FALSE(f->usesGroupingSeparator());
    EXPECT_EQ(f->stringFromNumber(1234.5), "1234");
}

TEST(NumberFormatter, FormatPatterns)
{
    ScopedDecimalSeparator comma(",");
    struct Row {
        const char* pattern;
        std::int64_t minInt, minFrac, maxFrac;
        bool grouped;
        std::int64_t groupingSize;
    };
    // In a pattern, 0 is a required digit and # an optional one, and the digits between the comma
    // and the point give the group size: "#,####" means groups of four with no required digit.
    // Without a comma grouping is off and the size stays at 3. The syntax itself is not localized:
    // a dot marks the fraction here although the locale uses a comma.
    static constexpr Row rows[] = {
        { "0.00", 1, 2, 2, false, 3 },
        { "#,##0.00", 1, 2, 2, true, 3 },
        { "#,####", 0, 0, 0, true, 4 },
        { "00", 2, 0, 0, false, 3 },
        { "#.0##", 0, 1, 3, false, 3 },
        { "#.00", 0, 2, 2, false, 3 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.pattern);
        auto f = NumberFormatter::create();
        ASSERT_TRUE(f->setFormat(row.pattern));
        EXPECT_EQ(f->minimumIntegerDigits(), row.minInt);
        EXPECT_EQ(f->minimumFractionDigits(), row.minFrac);
        EXPECT_EQ(f->maximumFractionDigits(), row.maxFrac);
        EXPECT_EQ(f->maximumIntegerDigits(), NumberFormatter::maximumDigitCount);
        EXPECT_EQ(f->usesGroupingSeparator(), row.grouped);
        EXPECT_EQ(f->groupingSize(), row.groupingSize);
        EXPECT_EQ(f->format(), row.pattern);
    }

    auto f = NumberFormatter::create();
    ASSERT_TRUE(f->setFormat(".00"));
    EXPECT_EQ(f->format(), "#.00");
    EXPECT_EQ(f->stringFromNumber(0.5), ".50"); // unlocalized: the literal "."

    f = formatter(3, 1, 1);
    // Refused are patterns with no digit, an optional integer digit after a required one, a
    // required fraction digit after an optional one, a comma without digits on both sides, and
    // foreign characters such as a semicolon, a currency sign or a space. A refusal must leave the
    // earlier settings as they were.
    for (const char* bad : { "", ".", "0#", ",##0", "#,", "#,,#", "0.0#0", "0.00;-0.00", "$0", "0.00 " }) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(f->setFormat(bad));
        EXPECT_EQ(f->format(), "000.0");
    }
}

TEST(NumberFormatter, UnlocalizedFormatKeepsItsSeparators)
{
    // The scrubber's "0.00": literal separators until the format is localized.
    ScopedDecimalSeparator comma(",");
    auto f = NumberFormatter::create();
    ASSERT_TRUE(f->setFormat("#,##0.00"));
    EXPECT_FALSE(f->localizesFormat());
    EXPECT_EQ(f->stringFromNumber(1234.5), "1,234.50");
    EXPECT_EQ(parse(*f, "1,234.5").value, Value(1234.5));
    f->setLocalizesFormat(true);
    EXPECT_EQ(f->stringFromNumber(1234.5), "1.234,50");
    EXPECT_EQ(parse(*f, "1.234,5").value, Value(1234.5));
    // A style forgets the format, so the locale's separators apply again.
    f->setLocalizesFormat(false);
    // Localization is switched off just before this, so the comma that comes back can only be due
    // to the style dropping the format.
    f->setNumberStyle(NumberFormatter::Style::Decimal);
    EXPECT_EQ(f->decimalSeparator(), ",");
}

TEST(NumberFormatter, FormattedTextReadsBackToTheShownValue)
{
    ScopedDecimalSeparator dot(".");
    // Up to 15 significant digits, which a double always reads back.
    std::mt19937_64 rng(20240511);
    // Draws the exponent, so sizes from 1e-12 to 1e8 are about equally likely. Many small ones
    // round to zero, which exercises the dropped minus sign.
    std::uniform_real_distribution<double> magnitude(-12.0, 8.0);
    for (std::int64_t digits : { 0, 2, 6 }) {
        auto f = formatter(1, digits, digits);
        for (int i = 0; i < 500; ++i) {
            double v = std::pow(10.0, magnitude(rng)) * (rng() % 2 ? -1 : 1);
            std::string text = f->stringFromNumber(v);
            Parsed p = parse(*f, text);
            ASSERT_TRUE(p.ok) << text;
            ASSERT_EQ(f->stringForObjectValue(p.value), text) << v;
            // Rounding may move a value by half a unit of the last digit, 0.005 for two digits.
            // The factor 1 + 1e-9 and the term with 4e-16, about two double epsilons of v, allow
            // for floating-point error.
            double tolerance = 0.5 * std::pow(10.0, -double(digits)) * (1 + 1e-9) + std::fabs(v) * 4e-16;
            ASSERT_LE(std::fabs(p.value.doubleValue() - v), tolerance) << text;
        }
    }
    // Only the lower end is given; the upper one defaults to the type's maximum, so the whole
    // signed 64-bit range is drawn. Integers must come back exactly, with no tolerance.
    std::uniform_int_distribution<std::int64_t> integers(std::numeric_limits<std::int64_t>::min());
    auto f = NumberFormatter::create();
    for (int i = 0; i < 500; ++i) {
        std::int64_t v = integers(rng);
        ASSERT_EQ(f->numberFromString(f->stringFromNumber(v)), Value(v));
    }
}

// Leaves clone as inherited, so that copying it triggers the assertion checked in
// SubclassesCopyAsTheirOwnClass.
class PlainSubclass : public NumberFormatter {
    PLAT_OBJECT(PlainSubclass, NumberFormatter)
public:
    static plat::Ref<PlainSubclass> create() { return plat::makeObject<PlainSubclass>(); }

protected:
    PlainSubclass() = default;
};
PLAT_DEFINE_CLASS(PlainSubclass)

class CountingSubclass : public NumberFormatter {
    PLAT_OBJECT(CountingSubclass, NumberFormatter)
public:
    static plat::Ref<CountingSubclass> create() { return plat::makeObject<CountingSubclass>(); }
    plat::Ref<plat::Object> clone() const override { return plat::makeObject<CountingSubclass>(*this); }
    void setMinimum(std::optional<double> minimum) override
    {
        ++changes;
        NumberFormatter::setMinimum(minimum);
    }
    int changes {};

protected:
    CountingSubclass() = default;
    // A member the subclass adds has to be listed here: without the last initializer, changes
    // would start at 0 in the copy, and without NumberFormatter(other) the base would get default
    // settings.
    CountingSubclass(const CountingSubclass& other)
        : NumberFormatter(other)
        , changes(other.changes)
    {
    }
};
PLAT_DEFINE_CLASS(CountingSubclass)

TEST(NumberFormatter, CopyKeepsEverySetting)
{
    ScopedDecimalSeparator dot(".");
    auto f = NumberFormatter::create();
    // The style comes first because it rewrites grouping and fraction digits; set later, it would
    // undo some of the lines below.
    f->setNumberStyle(NumberFormatter::Style::Decimal);
    f->setMinimumIntegerDigits(2);
    f->setMaximumFractionDigits(4);
    f->setMinimumFractionDigits(1);
    f->setRoundingMode(Mode::Up);
    f->setGroupingSize(2);
    f->setGroupingSeparator("_");
    f->setDecimalSeparator(";");
    f->setMinimum(-10.0);
    f->setMaximum(1e6);
    f->setAllowsFloats(false);
    f->setZeroSymbol("zero");
    f->setAttributedStringForZero("0");
    f->setNilSymbol("\u2014");
    f->setNotANumberSymbol("?");
    f->setLocalizesFormat(true);

    auto copy = plat::objectCast<NumberFormatter>(f->clone());
    ASSERT_TRUE(copy);
    EXPECT_TRUE(copy->isMemberOf(NumberFormatter::staticClass()));
    EXPECT_NE(copy.get(), f.get());
    EXPECT_EQ(copy->numberStyle(), NumberFormatter::Style::Decimal);
    EXPECT_EQ(copy->minimumIntegerDigits(), 2);
    EXPECT_EQ(copy->minimumFractionDigits(), 1);
    EXPECT_EQ(copy->maximumFractionDigits(), 4);
    EXPECT_EQ(copy->roundingMode(), Mode::Up);
    EXPECT_TRUE(copy->usesGroupingSeparator());
    EXPECT_EQ(copy->groupingSize(), 2);
    EXPECT_EQ(copy->groupingSeparator(), "_");
    EXPECT_EQ(copy->decimalSeparator(), ";");
    EXPECT_EQ(copy->minimum(), -10.0);
    EXPECT_EQ(copy->maximum(), 1e6);
    EXPECT_FALSE(copy->allowsFloats());
    EXPECT_EQ(copy->zeroSymbol(), "zero");
    EXPECT_EQ(copy->attributedStringForZero(), "0");
    EXPECT_EQ(copy->nilSymbol(), "\u2014");
    EXPECT_EQ(copy->notANumberSymbol(), "?");
    EXPECT_TRUE(copy->localizesFormat());
    EXPECT_EQ(copy->stringFromNumber(12345.01), f->stringFromNumber(12345.01));

    // Independent afterwards.
    copy->setMaximum(std::nullopt);
    EXPECT_EQ(f->maximum(), 1e6);
}

TEST(NumberFormatter, SubclassesCopyAsTheirOwnClass)
{
    auto f = CountingSubclass::create();
    f->setMinimum(0.0);
    f->setMaximumFractionDigits(3);
    auto copy = plat::objectCast<CountingSubclass>(f->clone());
    ASSERT_TRUE(copy);
    EXPECT_TRUE(copy->isMemberOf(CountingSubclass::staticClass()));
    // The original had one call to setMinimum, so 1 shows both that the counter was copied and
    // that copying did not go through the counted setter.
    EXPECT_EQ(copy->changes, 1);
    EXPECT_EQ(copy->minimum(), 0.0);
    EXPECT_EQ(copy->maximumFractionDigits(), 3);

    // A subclass that forgot its copy is a programming error, not a silent plain copy.
    test::ScopedAssertionRecorder recorder;
    auto plain = PlainSubclass::create();
    (void)plain->clone();
    // The recorder collects the failure, so the test goes on; ASSERT stops here if the list is
    // empty, before element 0 is read.
    ASSERT_EQ(recorder.failures().size(), 1u);
    EXPECT_EQ(recorder.failures()[0].description, "-[PlainSubclass copy] must be overridden to copy a PlainSubclass");
}

TEST(Formatter, DefaultsOfTheBase)
{
    auto f = NumberFormatter::create();
    f->setNilSymbol("none");
    EXPECT_EQ(f->editingStringForObjectValue(Value()), "none");
    EXPECT_EQ(f->editingStringForObjectValue(Value(3)), "3");
    std::string replacement = "kept", error = "kept";
    EXPECT_TRUE(f->isPartialStringValid("anything at all", &replacement, &error));
    EXPECT_EQ(replacement, "kept");
    EXPECT_EQ(error, "kept");
    EXPECT_TRUE(f->isKindOf<plat::Formatter>());
}

} // namespace

TEST(NumberFormatterArchive, KeyedAndSequentialKeepEverySetting)
{
    plat::registerFoundationClasses();
    auto formatter = plat::NumberFormatter::create();
    formatter->setMinimumFractionDigits(2);
    formatter->setMaximumFractionDigits(3);
    formatter->setMinimum(-5.0);
    formatter->setMaximum(100.0);
    formatter->setZeroSymbol(std::string("zero"));
    formatter->setNilSymbol("\u2014");
    formatter->setRoundingMode(plat::NumberFormatter::RoundingMode::Floor);
    for (bool keyed : { true, false }) {
        SCOPED_TRACE(keyed ? "keyed" : "sequential");
        auto data = keyed ? plat::KeyedArchiver::archivedData(plat::Value(formatter))
                          : plat::Archiver::archivedData(plat::Value(formatter));
        ASSERT_TRUE(data);
        auto value = keyed ? plat::KeyedUnarchiver::unarchivedObjectOfClass(plat::NumberFormatter::staticClass(), *data)
                           : plat::Unarchiver::unarchivedObject(*data);
        auto decoded = plat::objectCast<plat::NumberFormatter>(value.object());
        ASSERT_TRUE(decoded);
        // Compares with the original and not with fixed text, so the locale's separator does not
        // matter. 0.0 shows the zero symbol, 1.23456 tells Floor at three digits (1.234) from
        // half-even (1.235), and 12.5 needs the minimum of two fraction digits.
        for (double number : { 0.0, 1.23456, -7.0, 12.5 })
            EXPECT_EQ(decoded->stringForObjectValue(number), formatter->stringForObjectValue(number));
        EXPECT_EQ(decoded->maximum(), 100.0);
        EXPECT_EQ(decoded->nilSymbol(), "\u2014");
        EXPECT_EQ(decoded->roundingMode(), plat::NumberFormatter::RoundingMode::Floor);
    }
}

TEST(NumberFormatterArchive, DamagedSettingsKeepTheDefaults)
{
    plat::registerFoundationClasses();
    auto archiver = plat::KeyedArchiver::create();
    // Writes the settings dictionary by hand with text for a number, a negative count, an unknown
    // mode and a number for text. Decoding must still give a usable formatter, with each bad entry
    // handled on its own.
    archiver->encodeObject(plat::Value(plat::Dictionary { { "minimumFractionDigits", "many" },
                               { "maximumIntegerDigits", -40 }, { "roundingMode", 99 }, { "nilSymbol", 3 } }),
        "NumberFormatterSettings");
    auto unarchiver = plat::KeyedUnarchiver::create(*archiver->encodedData());
    ASSERT_TRUE(unarchiver);
    auto decoded = plat::NumberFormatter::createWithCoder(*unarchiver);
    auto fresh = plat::NumberFormatter::create();
    EXPECT_EQ(decoded->minimumFractionDigits(), fresh->minimumFractionDigits());
    // The minimum wins in this case, unlike in setMaximumIntegerDigits, where a maximum of 0 pulls
    // the minimum down to 0.
    EXPECT_EQ(decoded->maximumIntegerDigits(), fresh->minimumIntegerDigits()) << "clamped to the minimum";
    EXPECT_EQ(decoded->roundingMode(), fresh->roundingMode());
    EXPECT_EQ(decoded->nilSymbol(), fresh->nilSymbol());
}
