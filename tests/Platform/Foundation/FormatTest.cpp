/*
 * Checks printf-style formatting with tables of rows, each pairing a finished text with the text
 * expected; check compares them and names the row that differs. The tables cover integers, reals,
 * characters and text, objects through %@, and formats that do not fit their arguments. Named and
 * Extent supply the two kinds of described argument, one derived from plat::Object and one a plain
 * struct. The last test replaces fixed expectations with snprintf and compares integer layouts
 * over many combinations.
 */
#include "Platform/Foundation/Format.h"
#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Value.h"

#include <gtest/gtest.h>

#include <charconv>
#include <clocale>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace {

class Named : public plat::Object {
    PLAT_OBJECT(Named, plat::Object)
public:
    static plat::Ref<Named> create(std::string name) { return plat::makeObject<Named>(std::move(name)); }
    // The %@ rows expect this text even when the argument is a plat::Ref<plat::Object>, so it has
    // to be reached through virtual dispatch.
    std::string description() const override { return "<Named " + m_name + ">"; }

protected:
    explicit Named(std::string name)
        : m_name(std::move(name))
    {
    }

private:
    std::string m_name;
};
PLAT_DEFINE_CLASS(Named)

struct Extent {
    int width;
    int height;
    // Extent has no base class; a description() member returning text is enough for %@ to accept
    // it by value.
    std::string description() const { return "{" + std::to_string(width) + ", " + std::to_string(height) + "}"; }
};

// A negative value in a 16-bit underlying type: %d has to widen it with its sign and print -2, not
// 65534.
enum class Tag : std::int16_t { Minus = -2 };

// Both texts are owned strings, so a row stays valid after the temporaries passed to format are
// gone. All format calls of a table run before its first comparison.
struct Row {
    const char* name;
    std::string actual;
    std::string expected;
};

void check(const std::vector<Row>& rows)
{
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.actual, row.expected);
    }
}

// Builds the expected %p text without printf: lower-case digits, no leading zeros, and "0x0" for
// null.
std::string hex(const void* p)
{
    char buffer[32];
    // to_chars writes no terminating zero, so the string is built from the end pointer it returns.
    // The buffer has ample room for the 16 digits of a 64-bit address.
    auto end = std::to_chars(buffer, buffer + sizeof buffer, reinterpret_cast<std::uintptr_t>(p), 16).ptr;
    return "0x" + std::string(buffer, end);
}

} // namespace

TEST(Format, IntegerConversionsKeepTheirWidths)
{
    // This is 4294967296 + 5 = 4294967301. Its low 32 bits are 5, so %d and %ld must print
    // different numbers for the same argument.
    const std::int64_t big = (std::int64_t(1) << 32) + 5;
    // The conversion, not the argument type, sets the width: 300 - 256 = 44 for %hhd and 70000 -
    // 65536 = 4464 for %hu. A sign uses up padding, so %02ld of -5 gains no zero. Rows that pad on
    // the right end in "|" to make the spaces visible.
    check({
        { "plain", plat::format("%d", 42), "42" },
        { "negative", plat::format("%i", -7), "-7" },
        { "%d is 32 bits", plat::format("%d", big), "5" },
        { "%ld is 64 bits", plat::format("%ld", big), "4294967301" },
        { "%u of -1", plat::format("%u", -1), "4294967295" },
        { "%lu of the largest", plat::format("%lu", std::numeric_limits<std::uint64_t>::max()),
            "18446744073709551615" },
        { "%lld of the smallest", plat::format("%lld", std::numeric_limits<std::int64_t>::min()),
            "-9223372036854775808" },
        { "%llu", plat::format("%llu", 12345678901234ull), "12345678901234" },
        { "%qd", plat::format("%qd", big), "4294967301" },
        { "%zu", plat::format("%zu", std::size_t(9)), "9" },
        { "%hhd wraps at 8 bits", plat::format("%hhd", 300), "44" },
        { "%hu wraps at 16 bits", plat::format("%hu", 70000), "4464" },
        { "%x", plat::format("%x", 255), "ff" },
        { "%X", plat::format("%X", 0xBEEF), "BEEF" },
        { "%#x", plat::format("%#x", 255), "0xff" },
        { "%o", plat::format("%o", 8), "10" },
        { "%lx of a negative", plat::format("%lx", -1L), "ffffffffffffffff" },
        { "%02u", plat::format("%02u", 7u), "07" },
        { "%02ld", plat::format("%02ld", 5L), "05" },
        { "%02ld keeps wider values", plat::format("%02ld", 123L), "123" },
        { "%02ld negative", plat::format("%02ld", -5L), "-5" },
        { "%03ld", plat::format("%03ld", 42L), "042" },
        { "%04ld%@", plat::format("%04ld%@", 12L, "+"), "0012+" },
        { "%5d", plat::format("%5d", 42), "   42" },
        { "%-5d", plat::format("%-5d|", 42), "42   |" },
        { "%+d", plat::format("%+d", 5), "+5" },
        { "%.3d", plat::format("%.3d", 7), "007" },
        { "%0*d", plat::format("%0*d", 3, 7), "007" },
        { "%0*d width 1", plat::format("%0*d", 1, 0), "0" },
        { "%*d", plat::format("%*d", 4, 7), "   7" },
        { "%*d negative width left-justifies", plat::format("%*d|", -4, 7), "7   |" },
        { "bool", plat::format("%d", true), "1" },
        { "enum", plat::format("%d", Tag::Minus), "-2" },
        { "char as a number", plat::format("%d", 'A'), "65" },
        { "integer value", plat::format("%ld", plat::Value(-3)), "-3" },
        { "bool value", plat::format("%d", plat::Value(true)), "1" },
        { "segment text", plat::format("segment with tag %d doesn't exist", -1), "segment with tag -1 doesn't exist" },
    });
}

TEST(Format, RealConversions)
{
    // 2.25 is exact in binary, so one decimal is a tie and goes to the even digit, 2.2. In the
    // "%0*.*lf" rows the first argument is the width and the second the precision: -1.5 with 7 and
    // 2 becomes "-001.50", with the zeros placed after the sign.
    check({
        { "%f", plat::format("%f", 1.5), "1.500000" },
        { "%.*f", plat::format("%.*f", 2, 3.14159), "3.14" },
        { "%.*f zero decimals", plat::format("%.*f", 0, 12.75), "13" },
        { "%0*.*f zero", plat::format("%0*.*f", 8, 6, 0.0), "0.000000" },
        { "%0*.*lf padded", plat::format("%0*.*lf", 10, 6, 0.0), "000.000000" },
        { "%0*.*lf negative", plat::format("%0*.*lf", 7, 2, -1.5), "-001.50" },
        { "%e", plat::format("%e", 12345.678), "1.234568e+04" },
        { "%E", plat::format("%.2E", 0.000123), "1.23E-04" },
        { "%g small", plat::format("%g", 0.0001), "0.0001" },
        { "%g large", plat::format("%g", 1e20), "1e+20" },
        { "%.0f of a whole", plat::format(" %.0f\n", 255.0), " 255\n" },
        { "float", plat::format("%.1f", 2.25f), "2.2" },
        { "real value", plat::format("%.2f", plat::Value(0.5)), "0.50" },
        { "infinity", plat::format("%f", std::numeric_limits<double>::infinity()), "inf" },
        { "long double", plat::format("%Lf", 1.0L), "1.000000" },
    });
}

TEST(Format, RealsIgnoreTheProcessLocale)
{
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    // Copied at once, because a later setlocale call may overwrite the text behind the returned
    // pointer.
    std::string saved = previous ? previous : "C";
    // The second locale is tried only if the first is not installed, and a failed setlocale
    // changes nothing, so skipping here leaves the process as it was.
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8") && !std::setlocale(LC_NUMERIC, "fr_FR.UTF-8"))
        GTEST_SKIP() << "no locale with a decimal comma is installed";
    std::string text = plat::format("%.2f", 1.5);
    // Restored before the comparison, so the rest of the process does not run with a decimal comma
    // whatever the outcome.
    std::setlocale(LC_NUMERIC, saved.c_str());
    EXPECT_EQ(text, "1.50");
}

TEST(Format, CharactersAndTexts)
{
    std::string owned = "owned";
    const char* nullText = nullptr;
    check({
        { "%c", plat::format("%c", 'A'), "A" },
        { "%c Latin-1", plat::format("%c", 0xE9), "\u00E9" },
        { "%lc code point", plat::format("%lc", 0x1F600), "\U0001F600" },
        { "%C em dash", plat::format("%C", char16_t(0x2014)), "\u2014" },
        { "%C of an int", plat::format("[%C]", 0x41), "[A]" },
        { "%C lone surrogate", plat::format("%C", 0xD800), "\uFFFD" },
        { "%s literal", plat::format("%s", "abc"), "abc" },
        { "%s string", plat::format("%s!", owned), "owned!" },
        { "%s null", plat::format("%s", nullText), "(null)" },
        { "%s precision counts units", plat::format("%.2s", "h\u00E9llo"), "h\u00E9" },
        { "%s precision keeps pairs whole", plat::format("%.1s", "\U0001F600x"), "" },
        { "%s width counts units", plat::format("%5s", "\u2014"), "    \u2014" },
        { "%-3s", plat::format("%-3s|", "ab"), "ab |" },
        { "%s method text", plat::format("-[%@ %s]", "HCPanel", "awakeFromNib"), "-[HCPanel awakeFromNib]" },
        { "%%", plat::format("100%%"), "100%" },
        { "no conversions", plat::format("plain"), "plain" },
    });
}

TEST(Format, ObjectsAndValues)
{
    auto named = Named::create("pane");
    plat::Ref<Named> none;
    plat::Ref<plat::Object> base = named;
    // raw does not own the object; it stays valid because named lives to the end of the test.
    const Named* raw = named.get();
    int local = 0;
    // A string value prints bare by itself but in quotes inside an array when it holds a space.
    // For %p a Ref gives the address of the object it refers to, not of the Ref, hence the
    // comparison with named.get().
    check({
        { "object", plat::format("%@", named), "<Named pane>" },
        { "object as its base", plat::format("%@", base), "<Named pane>" },
        { "raw object pointer", plat::format("%@", raw), "<Named pane>" },
        { "null object", plat::format("%@", none), "(null)" },
        { "null Object ref", plat::format("%@", plat::Ref<plat::Object>()), "(null)" },
        { "value type with a description", plat::format("%@", Extent { 3, 4 }), "{3, 4}" },
        { "string value unquoted", plat::format("%@", plat::Value("a b")), "a b" },
        { "number value", plat::format("%@", plat::Value(2.5)), "2.5" },
        { "array value", plat::format("%@", plat::Value(plat::Array { 1, "a b" })), "(1, \"a b\")" },
        { "null value", plat::format("%@", plat::Value()), "(null)" },
        { "object value", plat::format("%@", plat::Value(named)), "<Named pane>" },
        { "text", plat::format("%@ Preferences", std::string("Halcyon")), "Halcyon Preferences" },
        { "C text", plat::format("%@%@%@", "\u2014", ":", "\u2014"), "\u2014:\u2014" },
        { "number", plat::format("%@", 42), "42" },
        { "width", plat::format("%6@|", "ab"), "    ab|" },
        { "range reason", plat::format("%@: index (%d) beyond bounds (%d)", "sliderForSegment:", 5, 2),
            "sliderForSegment:: index (5) beyond bounds (2)" },
        { "%p", plat::format("%p", &local), hex(&local) },
        { "%p object", plat::format("%p", named), hex(named.get()) },
        { "%p null", plat::format("%p", nullptr), "0x0" },
        { "%p null object", plat::format("%p", none), "0x0" },
        { "%@ of nullptr", plat::format("%@", nullptr), "(null)" },
    });
}

TEST(Format, MismatchesAndMalformedFormatsAreHarmless)
{
    // A wrong kind of argument gives "(bad)", an absent one "(missing)", and an unknown or
    // incomplete conversion is copied as written without using up an argument, so "%k %d" with 3
    // gives "%k 3". A bad * width still consumes its value: "w" and 1 go to the first conversion
    // and 2 is left for the second.
    check({
        { "text for %d", plat::format("%d", "text"), "(bad)" },
        { "number for %s", plat::format("%s", 5), "(bad)" },
        { "integer for %f", plat::format("%f", 1), "(bad)" },
        { "real for %d", plat::format("%d", 1.5), "(bad)" },
        { "number for %p", plat::format("%p", 5), "(bad)" },
        { "object for %s", plat::format("%s", Named::create("x")), "(bad)" },
        { "string value for %d", plat::format("%d", plat::Value("5")), "(bad)" },
        { "text for the * width", plat::format("%*d|%d", "w", 1, 2), "(bad)|2" },
        { "missing", plat::format("%d and %d", 1), "1 and (missing)" },
        { "missing * width", plat::format("%*d"), "(missing)" },
        { "extra ignored", plat::format("%d", 1, 2), "1" },
        { "unknown conversion copied", plat::format("%k %d", 3), "%k 3" },
        { "%n never writes", plat::format("%n %d", 3), "%n 3" },
        { "lone percent at the end", plat::format("50%"), "50%" },
        { "incomplete at the end", plat::format("a%05"), "a%05" },
        { "flags without conversion", plat::format("%-+ #"), "%-+ #" },
        { "multibyte after percent", plat::format("%\u2014"), "%\u2014" },
    });
    EXPECT_EQ(plat::format("%20000d", 1).size(), 10000u) << "widths are capped";
    // A precision of 1073741824 is cut to 10000 decimals; with "1." in front that makes 10002
    // characters.
    EXPECT_EQ(plat::format("%.*f", 1 << 30, 1.0).size(), 10002u) << "precisions are capped";
    // The smallest 64-bit number has no positive counterpart in its type, so turning this negative
    // width into left-justification cannot be a simple negation. The result has to be the capped
    // width of 10000.
    EXPECT_EQ(plat::format("%*d", std::numeric_limits<std::int64_t>::min(), 1).size(), 10000u);
}

TEST(Format, ArgumentListsBuiltAtRunTime)
{
    std::vector<plat::Value> values { plat::Value("Beat"), plat::Value(4), plat::Value(0.25) };
    // Each Value becomes one argument, in order, so a list whose length and types are known only
    // at run time can be formatted.
    std::vector<plat::FormatArgument> arguments(values.begin(), values.end());
    EXPECT_EQ(plat::formatArguments("%@ %ld %.2f", arguments), "Beat 4 0.25");
}

TEST(Format, IntegerLayoutAgreesWithTheCLibrary)
{
    // The C library is the reference for flags, widths and precisions of integer conversions.
    static constexpr const char* specs[]
        = { "%d", "%5d", "%-5d|", "%05d", "%+d", "% d", "%+05d", "%-+6d|", "%.3d", "%.0d", "%8.3d", "%08.3d", "%u",
              "%07u", "%x", "%#x", "%#06x", "%X", "%#X", "%o", "%#o", "%#.3o", "%.0o", "%#.0o", "%#5o" };
    // Zero matters for "%.0d", which prints no digits for it, and for "%#x", which then omits the
    // prefix. The smallest int is written as a subtraction because 2147483648 does not fit in an
    // int.
    static constexpr int values[] = { 0, 1, -1, 42, -42, 255, 8, 2147483647, -2147483647 - 1 };
    for (const char* spec : specs) {
        for (int value : values) {
            char expected[64];
            std::snprintf(expected, sizeof expected, spec, value);
            // ASSERT stops at the first difference, and the message gives the specification and
            // the value needed to repeat it.
            ASSERT_EQ(plat::format(spec, value), expected) << spec << " of " << value;
        }
    }
    // The smallest value takes 20 characters with its sign, so it exactly fills %20lld and leaves
    // one space in the 21-wide form. In octal it has 22 digits plus the leading 0, well within the
    // buffer.
    for (const char* spec : { "%lld", "%20lld", "%-+21lld|", "%llx", "%#llo" }) {
        for (long long value : { 0LL, -9223372036854775807LL - 1, 9223372036854775807LL }) {
            char expected[64];
            std::snprintf(expected, sizeof expected, spec, value);
            ASSERT_EQ(plat::format(spec, value), expected) << spec << " of " << value;
        }
    }
}
