/*
 * Checks how a utility formatter is built from an ordinary timecode formatter, which settings it
 * takes over, how it reads signed text, and that it keeps its class through cloning and archiving.
 * Each test sets up a source formatter, passes it to the factory and then questions the result.
 * The source has to be configured before that call, since the tests read the settings back from
 * the new object.
 */
#include "FormatterTestSupport.h"
#include "Framework/Timecode/HCExtendedTimecode.h"
#include "Framework/Timecode/HCFormatterClasses.h"
#include "Framework/Timecode/HCSMPTETimecodeFormatDeputy.h"
#include "Framework/Timecode/HCTimecodeClasses.h"
#include "Framework/Timecode/HCUtilityTimecodeFormatter.h"
#include "Framework/Timecode/TimecodeTestSupport.h"
#include "Platform/Foundation/Archive.h"

#include <gtest/gtest.h>

namespace {

using plat::Value;

class UtilityTimecodeFormatterTest : public tctest::TimecodeTest {
protected:
    // A fixture member, so the "." formatter locale is in force for the whole body of each test.
    test::ScopedFormatterLocale m_dot { "." };
};

TEST_F(UtilityTimecodeFormatterTest, TakesFormatNegativesAndDeputiesAndNeverRollsOver)
{
    auto source = HCTimecodeFormatter::create();
    source->setTimecodeFormat(HCTimecodeFormatHMS);
    source->setAllowsNegative(true);
    source->setHMSSecondsDecimalPlaces(1);
    source->setNilSymbol(std::string("none"));
    auto utility = HCUtilityTimecodeFormatter::createWithFormatter(*source);
    EXPECT_EQ(utility->timecodeFormat(), HCTimecodeFormatHMS);
    EXPECT_TRUE(utility->allowsNegative());
    EXPECT_EQ(utility->HMSSecondsDecimalPlaces(), 1);
    // The deputies are compared by identity: sharing them would let a change made through one
    // formatter show up in the other.
    EXPECT_NE(utility->deputyForFormat(1), source->deputyForFormat(1)) << "copies of the deputies";
    // The source's nil symbol "none" is not carried over, unlike the format, the sign setting and
    // the decimal places.
    EXPECT_FALSE(utility->nilSymbol());
    EXPECT_FALSE(utility->SMPTEHas24HourRollover());
    // Both setters are called with true and both getters must still answer false, so rollover
    // cannot be switched on afterwards.
    utility->setSMPTEHas24HourRollover(true);
    utility->setHMSHas24HourRollover(true);
    EXPECT_FALSE(utility->SMPTEHas24HourRollover());
    EXPECT_FALSE(utility->HMSHas24HourRollover());
    EXPECT_TRUE(plat::objectCast<HCUtilityTimecodeFormatter>(utility->clone()));
}

TEST_F(UtilityTimecodeFormatterTest, AnyRunOfSigns)
{
    struct Row {
        const char* text;
        bool negatives;
        const char* expected;
    };
    // Signs are not multiplied out: "--5" is minus five frames, not plus five, and one minus
    // anywhere in the run is enough. With negatives disallowed, a negative entry still parses
    // successfully but gives zero, which is why the loop asserts success for every row.
    static constexpr Row rows[] = {
        { "--5", true, "-00:00:00;05" },
        { "+-5", true, "-00:00:00;05" },
        { "++5", true, "00:00:00;05" },
        { "--5", false, "00:00:00;00" },
        { "+-5", false, "00:00:00;00" },
        { "5", true, "00:00:00;05" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        auto source = HCTimecodeFormatter::create();
        source->setAllowsNegative(row.negatives);
        auto utility = HCUtilityTimecodeFormatter::createWithFormatter(*source);
        Value out;
        ASSERT_TRUE(utility->getObjectValue(&out, row.text, nullptr));
        EXPECT_EQ(tctest::smpte(*out.objectAs<HCVideoTimecode>()), row.expected);
    }
}

TEST_F(UtilityTimecodeFormatterTest, ArchivesAsItsOwnClass)
{
    registerTimecodeClasses();
    registerTimecodeFormatterClasses();
    auto utility = HCUtilityTimecodeFormatter::createWithFormatter(*HCTimecodeFormatter::create());
    auto data = plat::KeyedArchiver::archivedData(Value(utility));
    ASSERT_TRUE(data);
    // Asking for the subclass and casting to it makes the test fail if the archive gives back a
    // plain formatter.
    auto read = plat::KeyedUnarchiver::unarchivedObjectOfClass(HCUtilityTimecodeFormatter::staticClass(), *data);
    EXPECT_TRUE(read.objectAs<HCUtilityTimecodeFormatter>());
}

} // namespace
