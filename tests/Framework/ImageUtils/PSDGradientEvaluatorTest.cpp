/*
 * Checks how gradients are prepared and evaluated. A list of colour stops and an optional list of
 * opacity stops go into an evaluator, which sorts them, adds missing ends and tidies the
 * midpoints; colours are then read at locations between 0 and 1. Stops can be double, with one
 * value leading in and another leading out, and double stops close to the ends are moved to suit
 * the drawing distance. Reported problems do not stop the code, so tests record assertions and
 * expected log lines and then check that the result is still usable.
 */
#include "Framework/ImageUtils/HCImageUtilsClasses.h"
#include "Framework/ImageUtils/HCPSDGradientEvaluator.h"

#include "Platform/Foundation/Archive.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using Stops = HCPSDGradientStopList;

constexpr _qorPSDGradientColor kRed { 1, 0, 0, 1 };
constexpr _qorPSDGradientColor kBlue { 0, 0, 1, 1 };
constexpr _qorPSDGradientColor kGreen { 0, 1, 0, 1 };

// Returns the base type so that single and double stops can share one list. The opacity helper
// does the same.
plat::Ref<HCPSDGradientStop> colour(double at, _qorPSDGradientColor c = kRed)
{
    return HCPSDGradientColorStop::createWithLocation(at, c);
}

plat::Ref<HCPSDGradientStop> opacity(double at, double value)
{
    return HCPSDGradientOpacityStop::createWithLocation(at, value);
}

std::vector<double> locations(const Stops& stops)
{
    std::vector<double> out;
    for (const auto& s : stops)
        out.push_back(s->location());
    return out;
}

// The archive tests create one before they start, so that the stop and evaluator classes are
// registered when an archive is decoded.
struct Registered {
    Registered() { registerImageUtilsClasses(); }
};

} // namespace

TEST(PSDGradientStop, LocationsSnapAndAreChecked)
{
    struct Row {
        const char* name;
        double given;
        double stored;
        bool reported;
    };
    // The first two values lie within 0.00001 of an end and snap to it; 0.9999 is 0.0001 away and
    // stays. Values outside the range are reported but stored as given, so later code can still
    // meet them.
    static constexpr Row rows[] = {
        { "just above 0 snaps", 0.000009, 0, false },
        { "just below 1 snaps", 0.999995, 1, false },
        { "further from 1 stays", 0.9999, 0.9999, false },
        { "above 1 is reported", 1.5, 1.5, true },
        { "below 0 is reported", -0.2, -0.2, true },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A new recorder for each row keeps the count at 0 or 1 without carrying over earlier
        // failures.
        test::ScopedAssertionRecorder recorder;
        auto stop = HCPSDGradientStop::createWithLocation(row.given);
        EXPECT_EQ(stop->location(), row.stored);
        ASSERT_EQ(recorder.failures().size(), row.reported ? 1u : 0u);
        if (row.reported) {
            EXPECT_EQ(recorder.failures()[0].description,
                "Location for HCPSDGradientStop must be in the closed unit interval.");
            EXPECT_EQ(recorder.failures()[0].file, "Framework/ImageUtils/HCPSDGradientEvaluator");
            EXPECT_EQ(recorder.failures()[0].line, 44);
        }
    }
    test::ScopedAssertionRecorder recorder;
    // Not-a-number is unequal to itself, so it needs isnan. It is stored unchanged and reported
    // once.
    EXPECT_TRUE(std::isnan(HCPSDGradientStop::createWithLocation(NAN)->location()));
    EXPECT_EQ(recorder.failures().size(), 1u) << "not a number";
}

TEST(PSDGradientStop, KindsCopiesAndDescriptions)
{
    auto twice = HCPSDGradientDoubleColorStop::createWithLocation(0.25, kRed, kBlue);
    EXPECT_TRUE(twice->isColorStop());
    EXPECT_TRUE(twice->isDoubleStop());
    EXPECT_FALSE(twice->isOpacityStop());
    // clone returns a general object, so the cast also proves that the copy kept its exact class
    // and did not fall back to a single stop.
    auto copy = plat::objectCast<HCPSDGradientDoubleColorStop>(twice->clone());
    ASSERT_TRUE(copy);
    EXPECT_NE(copy, twice);
    EXPECT_EQ(copy->leadInColor(), kRed);
    EXPECT_EQ(copy->leadOutColor(), kBlue);
    auto fade = HCPSDGradientDoubleOpacityStop::createWithLocation(0.5, 0.25, 0.75);
    auto fadeCopy = plat::objectCast<HCPSDGradientDoubleOpacityStop>(fade->clone());
    ASSERT_TRUE(fadeCopy);
    EXPECT_EQ(fadeCopy->leadInOpacity(), 0.25);
    EXPECT_EQ(fadeCopy->leadOutOpacity(), 0.75);

    std::string text = HCPSDGradientColorStop::createWithLocation(0.5, { 1, 0.5, 0, 1 })->description();
    // Components are printed as given and again scaled to 255 with rounding: 0.5 x 255 = 127.5
    // becomes 128. Only a part of the text is searched for, which leaves whatever comes before it
    // open.
    EXPECT_NE(text.find(" - location: 0.500000 color: (1.000000, 0.500000, 0.000000, 1.000000) - (255, 128, 0)"),
        std::string::npos)
        << text;
    EXPECT_NE(twice->description().find(" lead-out color: (0.000000, 0.000000, 1.000000, 1.000000) - (0, 0, 255)"),
        std::string::npos);
    EXPECT_NE(fade->description().find(" - location: 0.500000 opacity: 0.250000 lead-out opacity: 0.750000"),
        std::string::npos)
        << fade->description();
}

TEST(PSDGradientEvaluator, OrderingAddsEndsAndCleansMidpoints)
{
    auto evaluator = HCPSDGradientEvaluator::createWithColorStops(
        { colour(0.7, kBlue), colour(0.3) }, {}, { opacity(0.5, 1) }, {}, 0, 0);
    // The stops were given as 0.7, 0.3. They come back sorted, with ends added at 0 and 1 because
    // none was given there.
    EXPECT_EQ(locations(evaluator->colorStops()), (std::vector<double> { 0, 0.3, 0.7, 1 }));
    EXPECT_EQ(plat::objectCast<HCPSDGradientColorStop>(evaluator->colorStops()[0])->gradientColor(), kRed)
        << "the added start copies its neighbour";
    EXPECT_EQ(evaluator->colorMidpointLocations(), std::vector<double> {});
    EXPECT_FALSE(evaluator->hasEdgePixel()) << "two stops were given";

    struct Row {
        const char* name;
        std::vector<double> given;
        std::vector<double> cleaned;
    };
    // A midpoint must lie strictly between 0 and 1, otherwise it becomes 0.5. Since a missing
    // midpoint also counts as 0.5, halves at the tail can go, but those in front must stay to keep
    // later ones in position: 0.5, 1.2, 0.3 becomes 0.5, 0.5, 0.3.
    const Row rows[] = {
        { "out of range becomes 0.5", { 0.5, 1.2, 0.3 }, { 0.5, 0.5, 0.3 } },
        { "trailing halves are trimmed", { 0.3, 0.5, 0.5 }, { 0.3 } },
        { "zero and not-a-number", { 0, NAN, 0.4 }, { 0.5, 0.5, 0.4 } },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(HCPSDGradientEvaluator::_cleanedUpMidpointLocationsFromLocations(row.given), row.cleaned);
    }
}

TEST(PSDGradientEvaluator, EdgeStopsAndDistances)
{
    test::LogCapture log;
    auto evaluator = HCPSDGradientEvaluator::createWithColorStops(
        { HCPSDGradientDoubleColorStop::createWithLocation(0.01, kRed, kBlue), colour(0.5, kGreen),
            HCPSDGradientDoubleColorStop::createWithLocation(0.99, kBlue, kRed) },
        {}, {}, {}, 0, 0);
    EXPECT_EQ(locations(evaluator->colorStops()), (std::vector<double> { 0, 0.01, 0.5, 0.99, 1 }));
    // Double stops near both ends give the value 3, while the lists without such stops have no
    // edge pixel to adjust.
    EXPECT_EQ(evaluator->colorEdgePixel(), 3u);
    // An edge stop is placed one unit of the distance from its end: 1 / 200 = 0.005 and 1 - 0.005
    // = 0.995.
    evaluator->customizeForDistance(200);
    EXPECT_DOUBLE_EQ(evaluator->colorStops()[1]->location(), 0.005);
    EXPECT_DOUBLE_EQ(evaluator->colorStops()[3]->location(), 0.995);
    // One quarter would be too far in, so the offset stops at 0.15. The offset is worked out anew
    // from the distance, so the earlier call leaves no trace.
    evaluator->customizeForDistance(4);
    EXPECT_DOUBLE_EQ(evaluator->colorStops()[1]->location(), 0.15);
    EXPECT_DOUBLE_EQ(evaluator->colorStops()[3]->location(), 0.85);

    // An expected line is announced before the call that logs it. The first warning is for a zero
    // distance, the second for an evaluator without edge stops; neither case changes anything.
    log.expect("WARNING: -[HCPSDGradientEvaluator customizeForDistance:] sent to evaluator with zero distance. The "
               "message is a no-op.");
    evaluator->customizeForDistance(0);
    log.expect("WARNING: -[HCPSDGradientEvaluator customizeForDistance:] sent to evaluator that has no edge pixels. "
               "The message is a no-op.");
    HCPSDGradientEvaluator::createWithColorStops({ colour(0.5) }, {}, {}, {}, 0, 0)->customizeForDistance(10);
}

TEST(PSDGradientEvaluator, Interpolation)
{
    auto linear = HCPSDGradientEvaluator::createWithColorStops({ colour(0, kRed), colour(1, kBlue) }, {}, {}, {}, 0, 0);
    // With smoothing at 0 the result is linear on both sides of the midpoint. At midpoint 0.5,
    // location 0.3 gives 3 of 10; at midpoint 0.25, location 0.25 is exactly half way and gives 5.
    EXPECT_DOUBLE_EQ(linear->_smoothedInterpolationOfLocation(0.3, 0, 10, 0.5), 3);
    EXPECT_DOUBLE_EQ(linear->_smoothedInterpolationOfLocation(0.25, 0, 10, 0.25), 5) << "the midpoint maps to half";
    _qorPSDGradientColor c = linear->_smoothedGradientColorAtLocation(0.25);
    // No midpoints were given, so 0.5 applies and a quarter of the way leaves 0.75 red and 0.25
    // blue.
    EXPECT_DOUBLE_EQ(c.red, 0.75);
    EXPECT_DOUBLE_EQ(c.blue, 0.25);
    EXPECT_DOUBLE_EQ(c.alpha, 1);

    auto clear
        = HCPSDGradientEvaluator::createWithColorStops({ colour(0, { 1, 1, 1, 0 }) }, {}, { opacity(0, 1) }, {}, 0, 0);
    c = clear->_smoothedGradientColorAtLocation(0.5);
    EXPECT_EQ(c, (_qorPSDGradientColor { 0, 0, 0, 0 })) << "transparent over a fill of coefficient 0";
    // The only stop is fully transparent, so the opaque fill shows through unchanged. With the
    // fill of 0 above, the same stop gives nothing, not white.
    auto filled = HCPSDGradientEvaluator::createWithColorStops(
        { colour(0, { 1, 1, 1, 0 }) }, {}, { opacity(0, 1) }, {}, 0, { 0.2, 0.4, 0.6, 1 }, false);
    c = filled->_smoothedGradientColorAtLocation(0.5);
    EXPECT_NEAR(c.red, 0.2, 1e-12);
    EXPECT_NEAR(c.blue, 0.6, 1e-12);
    EXPECT_EQ(c.alpha, 1);
}

TEST(PSDGradientEvaluator, ThinListsEvaluateSafely)
{
    test::ScopedAssertionRecorder recorder;
    // An empty list is reported, but an evaluator is still returned, and it has to answer with a
    // transparent colour.
    auto empty = HCPSDGradientEvaluator::createWithColorStops({}, {}, {}, {}, 0.5, 0);
    ASSERT_EQ(recorder.failures().size(), 1u);
    EXPECT_EQ(recorder.failures()[0].description,
        "HCPSDGradientEvaluator requires at least one color stop for initialization");
    EXPECT_EQ(recorder.failures()[0].line, 646);
    EXPECT_EQ(empty->_smoothedGradientColorAtLocation(0.5).alpha, 0);
    test::LogCapture log;
    log.expect("WARNING: -[HCPSDGradientEvaluator customizeForDistance:] sent to evaluator that has no edge pixels. "
               "The message is a no-op.");
    empty->customizeForDistance(3);
    auto single = HCPSDGradientEvaluator::createWithColorStops({ colour(0, kGreen) }, {}, {}, {}, 0, 0);
    // Emptying the list later is another way to have no stops. The location 2 lies outside the
    // range as well, and the answer is again transparent.
    single->setColorStops({}, {});
    EXPECT_EQ(single->_smoothedGradientColorAtLocation(2).alpha, 0);
}

TEST(PSDGradientEvaluator, ArchivesRoundTripInBothForms)
{
    Registered registered;
    // Ends are added at 0 and 1, so the double stop given second sits at index 2 of the prepared
    // list, where it is checked below.
    auto evaluator = HCPSDGradientEvaluator::createWithColorStops(
        { colour(0.2, kRed), HCPSDGradientDoubleColorStop::createWithLocation(0.5, kGreen, kBlue), colour(0.8, kBlue) },
        { 0.3, 0.6 }, { opacity(0, 1), HCPSDGradientDoubleOpacityStop::createWithLocation(0.5, 0.4, 0.6) }, {}, 0.7,
        { 0.1, 0.2, 0.3, 0.4 }, true);
    // The keyed and the sequential archive are separate encodings, so both must carry the same
    // fields.
    for (bool keyed : { true, false }) {
        SCOPED_TRACE(keyed ? "keyed" : "sequential");
        plat::Error error;
        auto data = keyed ? plat::KeyedArchiver::archivedData(plat::Value(plat::Ref<plat::Object>(evaluator)), &error)
                          : plat::Archiver::archivedData(plat::Value(plat::Ref<plat::Object>(evaluator)), &error);
        ASSERT_TRUE(data) << error.localizedDescription();
        plat::Value decoded = keyed ? plat::KeyedUnarchiver::unarchivedObject(*data, &error)
                                    : plat::Unarchiver::unarchivedObject(*data, &error);
        auto copy = decoded.objectAs<HCPSDGradientEvaluator>();
        ASSERT_TRUE(copy) << error.localizedDescription();
        // The original is dithered and the decoded copy is not, so a caller who needs dithering
        // has to set it again after decoding.
        EXPECT_FALSE(copy->isDithered()) << "dithering is not archived";
        EXPECT_EQ(locations(copy->colorStops()), locations(evaluator->colorStops()));
        EXPECT_EQ(copy->colorMidpointLocations(), evaluator->colorMidpointLocations());
        EXPECT_EQ(copy->fillColor(), evaluator->fillColor());
        EXPECT_EQ(copy->smoothingCoefficient(), 0.7);
        auto twice = plat::objectCast<HCPSDGradientDoubleColorStop>(copy->colorStops()[2]);
        ASSERT_TRUE(twice);
        EXPECT_EQ(twice->leadOutColor(), kBlue);
        // The locations include the double stop itself at 0.5 and a point just behind it, where
        // the colour jumps. The colours must match exactly, so no precision may be lost in the
        // archive.
        for (double t : { 0.0, 0.33, 0.5, 0.51, 0.9 })
            EXPECT_EQ(copy->_smoothedGradientColorAtLocation(t), evaluator->_smoothedGradientColorAtLocation(t));
    }
    auto copied = plat::objectCast<HCPSDGradientEvaluator>(evaluator->clone());
    // Cloning keeps dithering, unlike archiving, and duplicates the stops, so changing one
    // evaluator's stops cannot affect the other.
    EXPECT_TRUE(copied->isDithered());
    EXPECT_NE(copied->colorStops()[1], evaluator->colorStops()[1]) << "copies hold copied stops";
}

TEST(PSDGradientEvaluator, DecodingRefusesStopsOfTheWrongKind)
{
    Registered registered;
    auto evaluator = HCPSDGradientEvaluator::createWithColorStops({ colour(0) }, {}, { opacity(0, 1) }, {}, 0, 0);
    auto data = plat::KeyedArchiver::archivedData(plat::Value(plat::Ref<plat::Object>(evaluator)));
    ASSERT_TRUE(data);
    // Colour stops read back as opacity stops: the colour list then holds the wrong kind.
    auto unarchiver = plat::KeyedUnarchiver::create(*data);
    ASSERT_TRUE(unarchiver);
    // The archived name of the colour stop class is mapped to the opacity stop class, so decoding
    // builds valid objects of the wrong kind. The evaluator has to check the kind of its stops and
    // refuse the whole object, leaving the unarchiver marked as failed.
    unarchiver->setClass(&HCPSDGradientOpacityStop::staticClass(), "HCPSDGradientColorStop");
    plat::Value decoded = unarchiver->decodeObjectForKey("root");
    EXPECT_FALSE(decoded.objectAs<HCPSDGradientEvaluator>());
    EXPECT_TRUE(unarchiver->failed());
}

TEST(PSDGradient, HoldsItsParts)
{
    auto evaluator = HCPSDGradientEvaluator::createWithColorStops({ colour(0) }, {}, {}, {}, 0, 0);
    auto gradient = HCPSDGradient::createWithEvaluator(evaluator, -90, 0x4C6E7220);
    // The gradient shares the evaluator it was given and does not copy it. The angle is stored as
    // it came, so -90 is not turned into 270, and the style number is kept unchanged.
    EXPECT_EQ(gradient->evaluator(), evaluator);
    EXPECT_EQ(gradient->drawingAngle(), -90);
    EXPECT_EQ(gradient->gradientStyle(), 0x4C6E7220u);
}
