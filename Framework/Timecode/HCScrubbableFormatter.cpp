/*
 * Gives the segment interface its neutral defaults and sorts selectors by comparing their names
 * with two tables. A lookup tries the required operations first, which every implementer answers,
 * then the companions, where the formatter's own answersCompanion decides. The defaults change
 * nothing: a formatter that overrides no companion answers no to each, has no second colour and
 * gives values back unstepped.
 */
#include "Framework/Timecode/HCScrubbableFormatter.h"

#include <array>
#include <string_view>

namespace {

constexpr auto requiredSelectors = std::to_array<std::string_view>({
    "segmentCountInObjectValue:",
    "segmentTagForIndex:inObjectValue:",
    "segmentIndexForTag:inObjectValue:",
    "segmentFieldWidthForTag:inObjectValue:",
    "defaultSelectedSegmentTagInObjectValue:",
    "segmentWithTag:hasPaddingAtLeft:atRight:inObjectValue:",
    "substringRangeForSegmentWithTag:inObjectValue:",
    "getObjectValue:incrementingSegmentWithTag:byIncrement:inObjectValue:",
    "getObjectValue:forString:forSegmentWithTag:inObjectValue:errorDescription:",
    "formatterForSegmentTag:inObjectValue:",
    "allowsSegmentEditing",
});
// Ties the table to the eleven pure virtual operations of the interface, so a lost or extra entry
// stops the build.
static_assert(requiredSelectors.size() == 11);

struct CompanionSelector {
    std::string_view name;
    HCScrubbableCompanion companion;
};

// Selector names need not match the C++ ones: "minimum" stands for scrubbableMinimum and
// "nilSymbol" for scrubbableNilSymbol. An enumerator without a row here is never found by name.
constexpr auto companionSelectors = std::to_array<CompanionSelector>({
    { "nilSymbol", HCScrubbableCompanion::NilSymbol },
    { "defaultNilSymbol", HCScrubbableCompanion::DefaultNilSymbol },
    { "defaultObjectPrototype", HCScrubbableCompanion::DefaultObjectPrototype },
    { "secondaryColorRange:", HCScrubbableCompanion::SecondaryColorRange },
    { "minimum", HCScrubbableCompanion::Minimum },
    { "maximum", HCScrubbableCompanion::Maximum },
    { "setCurrentTimecode:", HCScrubbableCompanion::SetCurrentTimecode },
    { "segmentFieldContainsDecimalSeparatorForTag:inObjectValue:",
        HCScrubbableCompanion::SegmentFieldContainsDecimalSeparator },
    { "getObjectValue:incrementingSegmentWithTag:byFloatIncrement:inObjectValue:",
        HCScrubbableCompanion::FloatIncrement },
    { "legalCharacterSet", HCScrubbableCompanion::LegalCharacterSet },
});

} // namespace

bool HCScrubbableFormatter::answersCompanion(HCScrubbableCompanion) const
{
    return false;
}

plat::Range HCScrubbableFormatter::secondaryColorRange(const plat::Value&) const
{
    return { plat::NotFound, 0 };
}

void HCScrubbableFormatter::setCurrentTimecode(const plat::Value&)
{
}

bool HCScrubbableFormatter::segmentFieldContainsDecimalSeparatorForTag(std::int64_t, const plat::Value&) const
{
    return false;
}

void HCScrubbableFormatter::getObjectValueIncrementingSegmentWithTagByFloatIncrement(
    plat::Value* out, std::int64_t, double, const plat::Value& value) const
{
    if (out)
        *out = value;
}

std::optional<HCScrubbableCompanion> HCScrubbableFormatter::companionForSelector(plat::Selector selector)
{
    if (!selector)
        return std::nullopt;
    for (const auto& entry : companionSelectors) {
        if (selector.name() == entry.name)
            return entry.companion;
    }
    return std::nullopt;
}

std::optional<bool> HCScrubbableFormatter::respondsToScrubbableSelector(plat::Selector selector) const
{
    if (!selector)
        return std::nullopt;
    for (auto name : requiredSelectors) {
        if (selector.name() == name)
            return true;
    }
    // A companion the formatter does not answer gives false, not none, so a caller that turns to
    // its base class on none does not ask it about this name.
    if (auto companion = companionForSelector(selector))
        return answersCompanion(*companion);
    return std::nullopt;
}
