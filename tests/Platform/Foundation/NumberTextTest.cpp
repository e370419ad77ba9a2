/*
 * Checks that number formatting gives the same text as printf in the C locale even while the
 * process runs under a locale with a decimal comma. The printf references are collected first,
 * then the locale is switched, and the formatters are compared with them index by index. A second
 * table pins formatReal to literal texts.
 */
#include "Platform/Foundation/NumberText.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <limits>

namespace {

std::string printed(const char* conversion, double value)
{
    // The longest text here is 1e300 under %f: 301 digits, a point and six decimals, 308
    // characters and the terminator.
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, conversion, value);
    return buffer;
}

TEST(NumberText, PrintsAsTheCLocaleWhateverTheProcessLocale)
{
    constexpr double inf = std::numeric_limits<double>::infinity();
    static constexpr double values[]
        = { 0, -0.0, 0.5, -1.25, 12.5, 0.1, 1.0 / 3, 2.5e-7, 123456789.125, 1e300, inf, -inf };
    // What the C locale prints is the reference, taken before the switch.
    std::vector<std::string> fixed, fixed2, general, general12;
    for (double v : values) {
        fixed.push_back(printed("%f", v));
        fixed2.push_back(printed("%.2f", v));
        general.push_back(printed("%g", v));
        general12.push_back(printed("%.12g", v));
    }

    test::ScopedCommaLocale comma;
    if (!comma.active())
        GTEST_SKIP() << "de_DE.UTF-8 is not installed (scripts/bootstrap generates it)";
    // Proves that printf itself now writes a comma. Without this, the comparisons below would also
    // pass for formatters that follow the process locale.
    ASSERT_EQ(printed("%g", 0.5), "0,5") << "the locale writes a decimal comma";
    for (std::size_t i = 0; i < std::size(values); ++i) {
        SCOPED_TRACE(fixed[i]);
        EXPECT_EQ(plat::formatFixed(values[i]), fixed[i]);
        EXPECT_EQ(plat::formatFixed(values[i], 2), fixed2[i]);
        EXPECT_EQ(plat::formatGeneral(values[i]), general[i]);
        EXPECT_EQ(plat::formatGeneral(values[i], 12), general12[i]);
    }
    struct Row {
        double value;
        const char* text;
    };
    static constexpr Row shortest[] = { { 0.5, "0.5" }, { 0.1, "0.1" }, { 12, "12" }, { -0.0, "-0" },
        { 1e14, "100000000000000" }, { 1e100, "1e+100" }, { 1.0 / 3, "0.3333333333333333" }, { inf, "inf" },
        { std::numeric_limits<double>::quiet_NaN(), "nan" } };
    for (const Row& row : shortest)
        EXPECT_EQ(plat::formatReal(row.value), row.text);
}

} // namespace
