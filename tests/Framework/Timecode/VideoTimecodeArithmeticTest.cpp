/*
 * Checks that adding to, subtracting from, comparing, hashing, copying and describing
 * HCVideoTimecode values give the expected SMPTE labels, ticks or seconds. Most tests build a
 * value, change it in place and compare the result with a literal or with a second value that got
 * there another way. A value holds either media time ticks or plain seconds, and both forms appear
 * because rounding and tolerance differ between them. Misuse does not stop a test: it shows up in
 * the assertions and the log that the fixture collects, so the tests read those after the call.
 */
#include "TimecodeTestSupport.h"

#include <limits>
#include <random>

using plat::MediaTime;
using tctest::atFrame;
using tctest::smpte;
using tctest::TimecodeTest;

namespace {

class VideoTimecodeArithmetic : public TimecodeTest { };

// Builds a value from a label. It starts at zero with the best time rate of the mode, so the scale
// suits the frame length, and then writes all fields in one go. A label that drop-frame counting
// skips is moved to the first one that exists.
plat::Ref<HCVideoTimecode> at(
    HCSMPTETimecodeMode mode, std::int64_t h, std::int64_t m, std::int64_t s, std::int64_t f, double fraction = 0.0)
{
    auto tc = HCVideoTimecode::createWithTimecodeNumberValue(0, HCTimecodeBestTimeRate, mode);
    tc->privateSetSMPTEHours(h, m, s, f, fraction);
    return tc;
}

// A plain object that is no timecode.
class NotATimecode : public plat::Object {
    PLAT_OBJECT(NotATimecode, plat::Object)
public:
    static plat::Ref<NotATimecode> create() { return plat::makeObject<NotATimecode>(); }
    std::string description() const override { return "<not a timecode>"; }

protected:
    NotATimecode() = default;
};
PLAT_DEFINE_CLASS(NotATimecode)

} // namespace

TEST_F(VideoTimecodeArithmetic, SMPTEStepsAcrossMinuteBoundaries)
{
    struct Row {
        const char* name;
        HCSMPTETimecodeMode mode;
        std::int64_t h, m, s, f;
        // Chooses the call. The amounts that follow stay nonnegative in both directions, because a
        // negative delta is reported as an error.
        bool subtract;
        std::int64_t dh, dm, ds, df, dsf, dqf;
        const char* expected;
    };
    // Columns are mode, start h/m/s/f, direction, then the deltas down to subframes and quarter
    // frames. For "ten frames across", four steps lead from ;25 to ;29, the fifth lands on
    // 00:01:00;02 because labels 0 and 1 are skipped there, and five more reach ;07. At 59.94 four
    // labels are skipped, so the same crossing lands on ;04. Below zero the sign stands before the
    // magnitude: 10 s less 60 s reads as minus 50 s.
    static constexpr Row rows[] = {
        { "29.97 into a short minute", 6, 0, 0, 59, 29, false, 0, 0, 0, 1, 0, 0, "00:01:00;02" },
        { "29.97 back out of it", 6, 0, 1, 0, 2, true, 0, 0, 0, 1, 0, 0, "00:00:59;29" },
        { "29.97 into minute 10", 6, 0, 9, 59, 29, false, 0, 0, 0, 1, 0, 0, "00:10:00;00" },
        { "29.97 back out of minute 10", 6, 0, 10, 0, 0, true, 0, 0, 0, 1, 0, 0, "00:09:59;29" },
        { "29.97 ten frames across", 6, 0, 0, 59, 25, false, 0, 0, 0, 10, 0, 0, "00:01:00;07" },
        { "29.97 ten frames back across", 6, 0, 1, 0, 7, true, 0, 0, 0, 10, 0, 0, "00:00:59;25" },
        { "29.97 into an hour", 6, 0, 59, 59, 29, false, 0, 0, 0, 1, 0, 0, "01:00:00;00" },
        { "29.97 one minute onto a dropped label", 6, 0, 0, 0, 0, false, 0, 1, 0, 0, 0, 0, "00:01:00;02" },
        { "29.97 ten minutes", 6, 0, 0, 0, 0, false, 0, 10, 0, 0, 0, 0, "00:10:00;00" },
        { "29.97 an hour", 6, 1, 2, 3, 4, false, 1, 0, 0, 0, 0, 0, "02:02:03;04" },
        { "59.94 into a short minute", 11, 0, 0, 59, 59, false, 0, 0, 0, 1, 0, 0, "00:01:00;04" },
        { "59.94 back", 11, 0, 1, 0, 4, true, 0, 0, 0, 1, 0, 0, "00:00:59;59" },
        { "59.94 into minute 20", 11, 0, 19, 59, 59, false, 0, 0, 0, 1, 0, 0, "00:20:00;00" },
        { "90 frames normalise to 3 seconds", 6, 0, 0, 10, 0, false, 0, 0, 0, 90, 0, 0, "00:00:13;00" },
        { "plain counting", 7, 0, 0, 59, 29, false, 0, 0, 0, 1, 0, 0, "00:01:00:00" },
        { "plain counting back across", 3, 0, 1, 0, 0, true, 0, 0, 0, 1, 0, 0, "00:00:59:24" },
        { "quarter frames add", 3, 0, 0, 0, 24, false, 0, 0, 0, 0, 0, 4, "00:00:01:00" },
        { "below zero, plain", 2, 0, 0, 10, 0, true, 0, 1, 0, 0, 0, 0, "-00:00:50:00" },
        { "below zero, drop frame", 6, 0, 0, 10, 0, true, 0, 1, 0, 0, 0, 0, "-00:00:50;00" },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto tc = at(row.mode, row.h, row.m, row.s, row.f);
        if (row.subtract)
            tc->subtractSMPTEHours(row.dh, row.dm, row.ds, row.df, row.dsf, row.dqf);
        else
            tc->addSMPTEHours(row.dh, row.dm, row.ds, row.df, row.dsf, row.dqf);
        EXPECT_EQ(smpte(*tc), row.expected);
    }
    // Carrying, borrowing and crossing zero are normal use, so no row may leave an assertion
    // behind.
    EXPECT_TRUE(assertions.failures().empty());
}

TEST_F(VideoTimecodeArithmetic, SingleFrameStepsAgreeWithFrameCounting)
{
    // Stepping the fields by one frame must land where counting frames does, through every minute
    // and ten-minute boundary of the first twelve minutes of both drop-frame rates.
    for (HCSMPTETimecodeMode mode : { HCSMPTETimecodeMode_2997Drop, HCSMPTETimecodeMode_5994Drop }) {
        SCOPED_TRACE(mode);
        // This reference is set to an absolute frame number before each comparison, so an error in
        // one step of the other value cannot carry over into it.
        auto counted = atFrame(mode, 0);
        for (std::int64_t minute = 1; minute <= 12; ++minute) {
            auto stepped = atFrame(mode, 0);
            // Label 0 of most minutes does not exist in drop-frame counting and is written as the
            // first existing one. Reading the frame count back therefore gives the first frame of
            // the minute: 1800 for minute 1 at 29.97, 17982 for minute 10.
            stepped->privateSetSMPTEHours(0, minute, 0, 0, 0.0);
            const std::uint64_t boundary = stepped->videoFrames();
            // Seventy frames are more than a second at both rates, so the window holds ordinary
            // second changes as well as the minute change. The smallest boundary is 1800, so the
            // unsigned subtraction cannot wrap.
            const std::uint64_t first = boundary - 70;
            stepped->setVideoFrames(first);
            for (std::uint64_t frame = first + 1; frame <= boundary + 70; ++frame) {
                stepped->addSMPTEHours(0, 0, 0, 1, 0, 0);
                counted->setVideoFrames(frame);
                ASSERT_EQ(smpte(*stepped), smpte(*counted)) << "up to frame " << frame;
            }
            // The test compares before it decrements, so the body runs from boundary + 69 down to
            // first itself. The upward loop left the stepped value at boundary + 70, one frame
            // above where this one begins.
            for (std::uint64_t frame = boundary + 70; frame-- > first;) {
                stepped->subtractSMPTEHours(0, 0, 0, 1, 0, 0);
                counted->setVideoFrames(frame);
                ASSERT_EQ(smpte(*stepped), smpte(*counted)) << "down to frame " << frame;
            }
        }
    }
}

// A whole-second step that lands on a skipped label shows the next existing one but remembers the
// label it aimed for. From 00:00:59;00 one second aims at 00:01:00;00 and reads ;02; the next
// second starts from the remembered 00 and reads 00:01:01;00. Without the memory, repeated second
// steps would drift by two or four labels at such a minute.
TEST_F(VideoTimecodeArithmetic, SecondStepsKeepTheFrameLabel)
{
    struct Row {
        HCSMPTETimecodeMode mode;
        const char* first;
        const char* second;
    };
    static constexpr Row rows[] = {
        { HCSMPTETimecodeMode_2997Drop, "00:01:00;02", "00:01:01;00" },
        { HCSMPTETimecodeMode_5994Drop, "00:01:00;04", "00:01:01;00" },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.mode);
        auto tc = at(row.mode, 0, 0, 59, 0);
        tc->addSMPTEHours(0, 0, 1, 0, 0, 0);
        EXPECT_EQ(smpte(*tc), row.first);
        tc->addSMPTEHours(0, 0, 1, 0, 0, 0);
        EXPECT_EQ(smpte(*tc), row.second);
    }
    // A frame step or a field setter forgets the label.
    auto tc = at(HCSMPTETimecodeMode_2997Drop, 0, 0, 59, 0);
    tc->addSMPTEHours(0, 0, 1, 0, 0, 0);
    // The hour is already 0, so the time does not move. The write still discards the remembered
    // 00, and the next second starts from the visible ;02.
    tc->setSMPTEHours(0);
    tc->addSMPTEHours(0, 0, 1, 0, 0, 0);
    EXPECT_EQ(smpte(*tc), "00:01:01;02");
    // The memory travels with a copy.
    auto held = at(HCSMPTETimecodeMode_2997Drop, 0, 0, 59, 0);
    held->addSMPTEHours(0, 0, 1, 0, 0, 0);
    // The clone is taken while the label is held, between the two second steps, so its own next
    // step shows whether the memory came along.
    auto copy = std::static_pointer_cast<HCVideoTimecode>(held->clone());
    copy->addSMPTEHours(0, 0, 1, 0, 0, 0);
    EXPECT_EQ(smpte(*copy), "00:01:01;00");
}

// Taking less than a frame from a label of zeros has to borrow through frames, seconds and
// minutes. A frame has 80 subframes, so 5 taken from 00:10:00;00 leave 75 in the frame before. A
// quarter frame is 20 subframes, which leaves 60 and, from one hour, also borrows from the hour.
TEST_F(VideoTimecodeArithmetic, BorrowPassesThroughZeroFields)
{
    auto tc = at(HCSMPTETimecodeMode_2997Drop, 0, 10, 0, 0);
    tc->subtractSMPTEHours(0, 0, 0, 0, 5, 0);
    EXPECT_EQ(smpte(*tc, true), "00:09:59;29.75");
    auto hour = at(HCSMPTETimecodeMode_25, 1, 0, 0, 0);
    hour->subtractSMPTEHours(0, 0, 0, 0, 0, 1);
    EXPECT_EQ(smpte(*hour, true), "00:59:59:24.60");
}

TEST_F(VideoTimecodeArithmetic, SubtractingItselfGivesAPositiveZero)
{
    for (HCSMPTETimecodeMode mode : { HCSMPTETimecodeMode_25, HCSMPTETimecodeMode_2997Drop }) {
        SCOPED_TRACE(mode);
        auto tc = at(mode, 1, 2, 3, 4);
        tc->subtractSMPTEHours(1, 2, 3, 4, 0, 0);
        // The frame count is a magnitude without a sign, so a leftover minus on zero would be seen
        // only by the separate check of isNegative().
        EXPECT_EQ(tc->videoFrames(), 0u);
        EXPECT_FALSE(tc->isNegative());
        auto negative = at(mode, 0, 0, 3, 4);
        negative->setIsNegative(true);
        negative->addSMPTEHours(0, 0, 3, 4, 0, 0);
        EXPECT_EQ(negative->videoFrames(), 0u);
        EXPECT_FALSE(negative->isNegative());
    }
}

// Sums that pass zero must change sign and keep the right magnitude, in SMPTE steps, frames and
// seconds. Minute 0 skips no labels, so 00:00:02;00 is 60 frames, and taking 90 away leaves minus
// 30, or one second below zero.
TEST_F(VideoTimecodeArithmetic, AdditionsCrossZero)
{
    auto tc = at(HCSMPTETimecodeMode_2997Drop, 0, 0, 1, 0);
    tc->setIsNegative(true);
    tc->addSMPTEHours(0, 0, 3, 0, 0, 0);
    EXPECT_EQ(smpte(*tc), "00:00:02;00");
    tc->subtractVideoFrames(90);
    EXPECT_EQ(smpte(*tc), "-00:00:01;00");

    auto media = HCVideoTimecode::createWithTime(MediaTime::zero(), HCSMPTETimecodeMode_24);
    media->subtractSeconds(1.0);
    EXPECT_EQ(media->seconds(), -1.0);
    media->addSeconds(2.5); // whole ticks of scale 1
    EXPECT_EQ(media->seconds(), 2.0);
    // The 2 s become 1200 ticks at scale 600. Now a quarter second can be held: 2.25 s is 1350
    // ticks, which leaves -150.
    media->setTimeRate(600);
    media->subtractSeconds(2.25);
    EXPECT_EQ(media->timeValue(), MediaTime::make(-150, 600));

    auto seconds = HCVideoTimecode::createWithTimecodeNumberValue(0.5, HCTimecodeUseSeconds, HCSMPTETimecodeMode_24);
    seconds->subtractSeconds(2.0);
    EXPECT_EQ(seconds->seconds(), -1.5);
    // At 24 frames per second 48 frames are 2 s, which brings -1.5 back to 0.5. The value goes
    // through the frame rate, hence the comparison with a floating-point tolerance.
    seconds->addVideoFrames(48);
    EXPECT_DOUBLE_EQ(seconds->seconds(), 0.5);
}

TEST_F(VideoTimecodeArithmetic, NegativeAmountsAreReported)
{
    auto tc = HCVideoTimecode::createWithTime(MediaTime::zero(), HCSMPTETimecodeMode_24);
    tc->addSeconds(-1.0);
    // NaN fails every ordered comparison, so it must be caught by the same check as a negative
    // amount.
    tc->subtractSeconds(std::numeric_limits<double>::quiet_NaN());
    tc->addSMPTEHours(0, -1, 0, 0, 0, 0);
    EXPECT_EQ(failureTexts(),
        (std::vector<std::string> { "-[HCVideoTimecode addSeconds:] requires nonnegative delta.",
            "-[HCVideoTimecode subtractSeconds:] requires nonnegative delta.",
            "-[HCVideoTimecode addSMPTEHours::::::] expects nonnegative deltas" }));
}

TEST_F(VideoTimecodeArithmetic, NonNumericValuesStayUnchanged)
{
    // The largest 64-bit count at scale 1 leaves no room for another second, so the next addition
    // overflows to positive infinity. From then on, arithmetic logs an error and leaves the value
    // alone.
    auto tc = HCVideoTimecode::createWithTime(
        MediaTime::make(std::numeric_limits<std::int64_t>::max(), 1), HCSMPTETimecodeMode_24);
    tc->addSeconds(5.0);
    ASSERT_TRUE(tc->timeValue().isPositiveInfinity());
    tc->addSeconds(5.0);
    expectLogged("ERROR: Can't add time with non-numeric time. Timecode unchanged");
    tc->addSMPTEHours(0, 0, 1, 0, 0, 0);
    expectLogged("ERROR: Can't add SMPTE info with non-numeric time. Timecode unchanged");
    tc->subtractSMPTEHours(0, 0, 1, 0, 0, 0);
    expectLogged("ERROR: Can't subtract SMPTE info with non-numeric time. Timecode unchanged");
    EXPECT_TRUE(tc->timeValue().isPositiveInfinity());
}

// The half-millisecond tolerance applies when a media time meets a value in seconds: 1.0004 counts
// as equal to 1 s and 1.0006 does not. Two values in seconds are compared exactly, so 1.0 sorts
// before 1.0004. Anything that cannot be ordered answers 0 and logs an error, so a result of 0
// alone does not prove equality.
TEST_F(VideoTimecodeArithmetic, Compare)
{
    auto second = HCVideoTimecode::createWithTime(MediaTime::make(1, 1), HCSMPTETimecodeMode_24);
    auto sameAtOtherScale = HCVideoTimecode::createWithTime(MediaTime::make(1920, 1920), HCSMPTETimecodeMode_24);
    auto seconds = [](double s) {
        return HCVideoTimecode::createWithTimecodeNumberValue(s, HCTimecodeUseSeconds, HCSMPTETimecodeMode_24);
    };
    struct Row {
        const char* name;
        plat::Ref<HCVideoTimecode> a, b;
        std::int64_t order;
    };
    const Row rows[] = {
        { "media times by value", second, sameAtOtherScale, 0 },
        { "media against seconds within half a millisecond", second, seconds(1.0004), 0 },
        { "media against seconds beyond", second, seconds(1.0006), -1 },
        { "seconds against media", seconds(1.0006), second, 1 },
        { "two seconds values exactly", seconds(1.0), seconds(1.0004), -1 },
        { "two equal seconds values", seconds(2.5), seconds(2.5), 0 },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.a->compare(row.b), row.order);
    }

    auto other = NotATimecode::create();
    EXPECT_EQ(second->compare(other), 0);
    expectLogged(
        "ERROR: can't compare timecode " + second->description() + " to <not a timecode>. Returning NSOrderedSame.");
    EXPECT_EQ(second->compare(static_cast<const plat::Object*>(nullptr)), 0);
    expectLogged("ERROR: can't compare timecode " + second->description() + " to (null). Returning NSOrderedSame.");

    auto infinite = HCVideoTimecode::createWithTime(
        MediaTime::make(std::numeric_limits<std::int64_t>::max(), 1), HCSMPTETimecodeMode_24);
    infinite->addSeconds(1.0);
    EXPECT_EQ(second->compare(infinite), 0);
    expectLogged("ERROR: compare: called with non-numeric time on at least one operand, returning NSOrderedSame");
}

// Equality needs the same class, frame rate, mode and storage form, and then the same time. That
// makes 48/48 equal to 1920/1920, while one second held as plain seconds differs from one second
// held as ticks.
TEST_F(VideoTimecodeArithmetic, EqualityAndHash)
{
    auto a = HCVideoTimecode::createWithTime(MediaTime::make(48, 48), HCSMPTETimecodeMode_24);
    auto b = HCVideoTimecode::createWithTime(MediaTime::make(1920, 1920), HCSMPTETimecodeMode_24);
    auto pal = HCVideoTimecode::createWithTime(MediaTime::make(1, 1), HCSMPTETimecodeMode_25);
    auto inSeconds = HCVideoTimecode::createWithTimecodeNumberValue(1.0, HCTimecodeUseSeconds, HCSMPTETimecodeMode_24);
    EXPECT_TRUE(a->isEqual(*b));
    EXPECT_TRUE(a->isEqual(*a));
    EXPECT_FALSE(a->isEqual(*pal));
    EXPECT_FALSE(a->isEqual(*inSeconds));
    EXPECT_FALSE(a->isEqual(*NotATimecode::create()));
    // Asking about equality with an object of another class is a plain no and logs nothing, unlike
    // compare().
    EXPECT_TRUE(log.lines().empty());

    auto custom23 = HCVideoTimecode::createWithTime(MediaTime::make(1, 1), MediaTime::make(1, 23));
    auto custom29 = HCVideoTimecode::createWithTime(MediaTime::make(1, 1), MediaTime::make(1, 29));
    EXPECT_FALSE(custom23->isEqual(*custom29)); // same mode, other frame rate

    struct Row {
        const char* name;
        plat::Ref<HCVideoTimecode> value;
        std::size_t hash;
    };
    // Ticks hash by ten-thousandths of a second, so 3/2 gives 15000; plain seconds hash by their
    // truncated whole part, so -2.75 gives -2. Negative results wrap into the unsigned range,
    // hence the double casts. 1.5e19 is above 2^63 but below 2^64 and has to survive unclipped.
    const Row rows[] = {
        { "media time in ten-thousandths", HCVideoTimecode::createWithTime(MediaTime::make(3, 2), 2), 15000 },
        { "seconds truncated", HCVideoTimecode::createWithTimecodeNumberValue(1.5, 0, 2), 1 },
        { "negative media time", HCVideoTimecode::createWithTime(MediaTime::make(-3, 2), 2),
            static_cast<std::size_t>(static_cast<std::uint64_t>(std::int64_t(-14999))) },
        { "negative seconds", HCVideoTimecode::createWithTimecodeNumberValue(-2.75, 0, 2),
            static_cast<std::size_t>(static_cast<std::uint64_t>(std::int64_t(-2))) },
        { "beyond 63 bits", HCVideoTimecode::createWithTimecodeNumberValue(1.5e19, 0, 2), 15000000000000000000ull },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.value->hash(), row.hash);
    }
    // These two are equal at different scales, so their hashes must match for hashed containers to
    // work.
    EXPECT_EQ(a->hash(), b->hash());
}

// The receiver takes over the time but keeps its own scale, mode and storage form. At scale 600,
// 1.5 s becomes 900 ticks and 1/3 s becomes 200; a receiver in seconds turns -5/4 into -1.25.
TEST_F(VideoTimecodeArithmetic, TakeConvertedValue)
{
    auto receiver = HCVideoTimecode::createWithTime(MediaTime::make(0, 600), HCSMPTETimecodeMode_25);
    receiver->takeConvertedValueFromTimecode(*HCVideoTimecode::createWithTimecodeNumberValue(1.5, 0, 2));
    EXPECT_EQ(receiver->timeValue(), MediaTime::make(900, 600));
    receiver->takeConvertedValueFromTimecode(*HCVideoTimecode::createWithTime(MediaTime::make(1, 3), 2));
    EXPECT_EQ(receiver->timeValue(), MediaTime::make(200, 600));
    EXPECT_EQ(receiver->timecodeMode(), HCSMPTETimecodeMode_25);
    auto inSeconds = HCVideoTimecode::createWithTimecodeNumberValue(0.0, 0, 3);
    inSeconds->takeConvertedValueFromTimecode(*HCVideoTimecode::createWithTime(MediaTime::make(-5, 4), 2));
    EXPECT_EQ(inSeconds->seconds(), -1.25);
}

TEST_F(VideoTimecodeArithmetic, CopiesAreIndependentValuesOfTheSameClass)
{
    auto original = HCVideoTimecode::createWithTime(MediaTime::make(3, 2), MediaTime::make(1, 23));
    auto copy = plat::objectCast<HCVideoTimecode>(original->clone());
    ASSERT_TRUE(copy);
    EXPECT_TRUE(copy->isMemberOf(HCVideoTimecode::staticClass()));
    EXPECT_TRUE(copy->isEqual(*original));
    // The clone needs its own custom record. With a shared one, setting 50 on the copy would also
    // change the original's 23.
    EXPECT_NE(&copy->customVideoModeInfo(), &original->customVideoModeInfo());
    EXPECT_EQ(copy->customVideoModeInfo().frameRate(), 23.0);
    copy->setCustomVideoFrameRate(50.0);
    EXPECT_EQ(original->customVideoModeInfo().frameRate(), 23.0);
    MediaTime before = original->timeValue();
    copy->addSeconds(1.0);
    EXPECT_EQ(original->timeValue(), before);
}

// The record a value hands out stays its own: copying the value and changing it later leave the
// reference as good as before.
TEST_F(VideoTimecodeArithmetic, TheCustomRecordHandedOutStaysTheValuesOwn)
{
    auto value = HCVideoTimecode::createWithTime(MediaTime::make(3, 2), MediaTime::make(1, 23));
    // The reference is taken before the clone and the rate change. The new rate must be written
    // into this same record; putting a new record in its place would leave the reference stale.
    const _HCCustomVideoModeInfo& record = value->customVideoModeInfo();
    auto copy = value->clone();
    value->setCustomVideoFrameRate(50.0);
    EXPECT_EQ(record.frameRate(), 50.0);
    copy.reset();
    EXPECT_EQ(record.frameRate(), 50.0);
    EXPECT_EQ(&record, &value->customVideoModeInfo());
}

TEST_F(VideoTimecodeArithmetic, Description)
{
    auto media = HCVideoTimecode::createWithTime(MediaTime::make(48, 48), HCSMPTETimecodeMode_24);
    // The qualified call fetches the base class text alone, so the test need not know what
    // identifies the object. The time appears as stored, 48/48, without being reduced.
    EXPECT_EQ(media->description(),
        media->plat::Object::description()
            + "\ntime: {48/48 = 1.000}\ntimecode mode: HCSMPTETimecodeMode_24\nframe rate: 24.000000 frames per "
              "second");
    auto seconds = HCVideoTimecode::createWithTimecodeNumberValue(2.5, 0, HCSMPTETimecodeMode_2997Drop);
    EXPECT_EQ(seconds->description(),
        seconds->plat::Object::description()
            + "\ntime: 2.500000 seconds\ntimecode mode: HCSMPTETimecodeMode_2997Drop\nframe rate: 29.970030 frames per "
              "second");
    // Mode 23 has no name and no rate of its own. The description still succeeds, with (null) and
    // a rate of 30, while the rate lookup reports an assertion.
    auto unknown = HCVideoTimecode::createWithTime(MediaTime::zero(), 23);
    EXPECT_NE(unknown->description().find("\ntimecode mode: (null)\nframe rate: 30.000000"), std::string::npos);
    EXPECT_TRUE(failed("-[HCVideoTimecode videoFrameRate] unknown timecode mode"));
}

TEST_F(VideoTimecodeArithmetic, RandomStepsAreUndoneBySubtraction)
{
    // Adding then subtracting the same whole-second amount returns to the start in every mode.
    std::mt19937_64 random(20240611);
    static constexpr HCSMPTETimecodeMode modes[] = { 1, 2, 3, 5, 6, 7, 10, 11, 15 };
    for (int i = 0; i < 300; ++i) {
        HCSMPTETimecodeMode mode = modes[random() % std::size(modes)];
        auto tc = atFrame(mode, random() % 500000);
        // Both calls below change the value in place, so the start is kept as a clone.
        auto start = std::static_pointer_cast<HCVideoTimecode>(tc->clone());
        std::int64_t h = static_cast<std::int64_t>(random() % 3), m = static_cast<std::int64_t>(random() % 60),
                     s = static_cast<std::int64_t>(random() % 60);
        // Adding first keeps the value from going below zero. In drop-frame modes the sum may land
        // on a skipped label; coming back to the exact start then depends on the remembered label.
        tc->addSMPTEHours(h, m, s, 0, 0, 0);
        tc->subtractSMPTEHours(h, m, s, 0, 0, 0);
        ASSERT_EQ(smpte(*tc), smpte(*start)) << "mode " << mode << " step " << h << ":" << m << ":" << s;
    }
}
