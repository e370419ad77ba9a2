/*
 * Checks what a scrubbable formatter gets from its base class when it supplies little beyond the
 * required methods. OneSegment stubs a single segment and claims one companion. One test asks by
 * selector name which operations it answers; the other calls companions it does not override and
 * expects neutral results. Claiming and overriding are separate, so a claimed companion can still
 * give the base default.
 */
#include "Framework/Timecode/HCScrubbableFormatter.h"

#include <gtest/gtest.h>

namespace {

// The least implementer: one segment, answering only the minimum among the companions.
class OneSegment : public HCScrubbableFormatter {
public:
    std::int64_t segmentCountInObjectValue(const plat::Value&) const override { return 1; }
    std::int64_t segmentTagForIndex(std::int64_t, const plat::Value&) const override { return 0; }
    std::int64_t segmentIndexForTag(std::int64_t, const plat::Value&) const override { return 0; }
    std::int64_t segmentFieldWidthForTag(std::int64_t, const plat::Value&) const override { return 1; }
    std::int64_t defaultSelectedSegmentTagInObjectValue(const plat::Value&) const override { return 0; }
    void segmentWithTag(std::int64_t, bool*, bool*, const plat::Value&) const override { }
    plat::Range substringRangeForSegmentWithTag(std::int64_t, const plat::Value&) const override { return { 0, 1 }; }
    void getObjectValueIncrementingSegmentWithTag(
        plat::Value*, std::int64_t, std::int64_t, const plat::Value&) const override
    {
    }
    bool getObjectValueForString(
        plat::Value*, std::string_view, std::int64_t, const plat::Value&, std::string*) override
    {
        return false;
    }
    plat::Ref<plat::Formatter> formatterForSegmentTag(std::int64_t, const plat::Value&) override { return nullptr; }
    bool allowsSegmentEditing() const override { return true; }
    bool answersCompanion(HCScrubbableCompanion companion) const override
    {
        return companion == HCScrubbableCompanion::Minimum;
    }
};

TEST(ScrubbableFormatter, SelectorsAnswerTruthfully)
{
    OneSegment f;
    struct Row {
        const char* selector;
        // Three outcomes are told apart: true for an answered selector, false for a known
        // companion that is not answered, and no value for an unknown name. "segmentCount" falls
        // in the last group because the match is on the full name.
        std::optional<bool> answer;
    };
    static const Row rows[] = {
        { "segmentCountInObjectValue:", true },
        { "getObjectValue:forString:forSegmentWithTag:inObjectValue:errorDescription:", true },
        { "allowsSegmentEditing", true },
        { "minimum", true },
        { "maximum", false },
        { "secondaryColorRange:", false },
        { "getObjectValue:incrementingSegmentWithTag:byFloatIncrement:inObjectValue:", false },
        { "segmentCount", std::nullopt },
        { "", std::nullopt },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.selector);
        EXPECT_EQ(f.respondsToScrubbableSelector(plat::Selector(row.selector)), row.answer);
    }
}

TEST(ScrubbableFormatter, CompanionDefaultsAreNeutral)
{
    OneSegment f;
    EXPECT_EQ(f.secondaryColorRange(plat::Value(1)), (plat::Range { plat::NotFound, 0 }));
    EXPECT_FALSE(f.scrubbableNilSymbol());
    EXPECT_FALSE(f.defaultNilSymbol());
    EXPECT_TRUE(f.defaultObjectPrototype().isNull());
    // Minimum is claimed by answersCompanion, but its accessor is not overridden, so the null
    // default comes back.
    EXPECT_TRUE(f.scrubbableMinimum().isNull());
    EXPECT_FALSE(f.segmentFieldContainsDecimalSeparatorForTag(0, plat::Value(1.5)));
    EXPECT_FALSE(f.legalCharacterSet());
    plat::Value out;
    f.getObjectValueIncrementingSegmentWithTagByFloatIncrement(&out, 0, 0.5, plat::Value(1.5));
    EXPECT_EQ(out, plat::Value(1.5)) << "a formatter without fractional stepping leaves the value as it is";
    // The output pointer may be null; returning normally is all that is checked here.
    f.getObjectValueIncrementingSegmentWithTagByFloatIncrement(nullptr, 0, 0.5, plat::Value(1.5));
}

} // namespace
