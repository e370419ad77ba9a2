/*
 * Checks that a WarnOnce writes its first message to stderr, drops later ones, shares no state
 * with another instance and leaves the log untouched.
 */
#include "Platform/Foundation/Log.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

using namespace plat;

TEST(WarnOnce, TracesTheFirstWarningOnlyAndNeverThroughTheLog)
{
    test::LogCapture log;
    WarnOnce first;
    WarnOnce second;
    // Capturing starts before the first warning and ends after the last, so the text shows order
    // and omissions.
    testing::internal::CaptureStderr();
    const bool firstWarned = first.warn("WARN ONCE: one");
    const bool repeated = first.warn("WARN ONCE: one again");
    const bool otherWarned = second.warn("WARN ONCE: two");
    const std::string traced = testing::internal::GetCapturedStderr();

    EXPECT_TRUE(firstWarned);
    EXPECT_FALSE(repeated);
    EXPECT_TRUE(otherWarned) << "each helper keeps its own flag";
    EXPECT_TRUE(first.hasWarned());
    EXPECT_EQ(traced, "WARN ONCE: one\nWARN ONCE: two\n");
    EXPECT_TRUE(log.lines().empty()) << "warnings go to the trace channel, not the captured log";
}
