/*
 * Shows a value as one plain frame count and lets it be edited in groups of three digits. Tags
 * number the groups from the right, with tag 0 the last three digits, while indexes run from the
 * left, so both depend on how many digits the current count has. Reading and changing the count
 * goes through operations a subclass must supply; the sign is kept apart, in the value. Whole-text
 * and single-field entry change the value in place, and stepping changes a copy.
 */
#include "Framework/Timecode/HCOneDFramesTimecodeFormatDeputy.h"
#include "Framework/Timecode/Internal/HCDeputyValues.h"

#include "Framework/Timecode/HCFormatDeputyUtilities.h"
#include "Framework/Timecode/HCTimecodeProtocols.h"
#include "Framework/Timecode/HCTimecodeSegmentNumberFormatter.h"
#include "Platform/Foundation/AssertionHandler.h"
#include "Platform/Foundation/Scanner.h"

#include <cmath>
#include <limits>

PLAT_DEFINE_CLASS(HCOneDFramesTimecodeFormatDeputy)

namespace {

using namespace hcdeputy;

constexpr std::string_view SourceFile = "Framework/HCOneDFramesTimecodeFormatDeputy";
// 10^(3 × 6) is the largest group unit a 64-bit count holds.
constexpr std::int64_t HighestTag = 6;

// Answers 1000 to the power of the tag: 1, 1000, 1000000. Tag 7 would overflow 64 bits, so callers
// keep the tag within HighestTag.
std::uint64_t groupUnit(std::int64_t tag)
{
    std::uint64_t unit = 1;
    for (std::int64_t i = 0; i < tag; ++i)
        unit *= 1000;
    return unit;
}

// Reports which operation a subclass left out. The 0 that frames() answers afterwards matters only
// if the assertion handler returns.
void abstractOperation(const plat::Object* deputy, std::string_view name)
{
    plat::assertionFailureInMethod(name, deputy, SourceFile, __LINE__,
        "+[HCOneDFramesTimecodeFormatDeputy " + std::string(name) + "] must be implemented by subclass.");
}

} // namespace

std::uint64_t HCOneDFramesTimecodeFormatDeputy::frames(const plat::Value&) const
{
    abstractOperation(this, "framesInvocation");
    return 0;
}

void HCOneDFramesTimecodeFormatDeputy::setFramesOf(const plat::Value&, std::uint64_t) const
{
    abstractOperation(this, "setFramesInvocation");
}

void HCOneDFramesTimecodeFormatDeputy::addFramesTo(const plat::Value&, std::uint64_t) const
{
    abstractOperation(this, "addFramesInvocation");
}

void HCOneDFramesTimecodeFormatDeputy::subtractFramesFrom(const plat::Value&, std::uint64_t) const
{
    abstractOperation(this, "subtractFramesInvocation");
}

bool HCOneDFramesTimecodeFormatDeputy::isNegativeValue(const plat::Value& value) const
{
    auto* timecode = basic(value);
    return timecode && timecode->isNegative();
}

// A count of 0 still has one digit, so there is at least one group to select.
std::int64_t HCOneDFramesTimecodeFormatDeputy::privateDigitCountForValue(const plat::Value& value) const
{
    std::uint64_t count = frames(value);
    std::int64_t digits = 1;
    while (count >= 10) {
        count /= 10;
        ++digits;
    }
    return digits;
}

std::int64_t HCOneDFramesTimecodeFormatDeputy::groupCount(const plat::Value& value) const
{
    // Rounds up to whole groups: 7 digits give 9 / 3 = 3 groups, 6 digits give 8 / 3 = 2.
    return (privateDigitCountForValue(value) + 2) / 3;
}

std::string HCOneDFramesTimecodeFormatDeputy::stringForObjectValue(
    const plat::Value& value, const HCFormatDeputyFormatter* formatter) const
{
    if (!valueConformsToTimecodeProtocol(value, requiredProtocol()))
        return {};
    std::string text = formatter && formatter->allowsNegative() && isNegativeValue(value) ? "-" : "";
    // Counts of 2^63 and more print as the unsigned numbers they are.
    return text + std::to_string(frames(value));
}

// Without a sign the number replaces the count; with one it is added to or subtracted from the
// current count.
bool HCOneDFramesTimecodeFormatDeputy::getObjectValue(
    plat::Value* out, std::string_view text, const HCFormatDeputyFormatter* formatter, std::string* errorDescription)
{
    const plat::Value current = formatter ? formatter->currentTimecode() : plat::Value();
    if (!valueConformsToTimecodeProtocol(current, requiredProtocol()))
        return false;
    if (!text.empty()) {
        std::string rest;
        std::int64_t sign = 0;
        if (!trimSignFromString(text, &rest, &sign, errorDescription))
            return false;
        auto scanner = plat::Scanner::localizedScannerWithString(rest);
        std::string digits;
        // Text that is empty once the sign is removed leaves the value unchanged and still
        // succeeds; text that starts with something other than a digit fails.
        if (scanner.scanCharactersFromSet(plat::CharacterSet::fromString("0123456789"), &digits)) {
            const std::uint64_t count = unsignedLongLongValue(digits);
            if (sign > 0) {
                addFrames(count, current);
            } else if (sign < 0) {
                subtractFrames(count, current);
            } else {
                // The count is unsigned and says nothing about direction, so an absolute entry has
                // to clear the sign separately.
                if (auto* timecode = basic(current))
                    timecode->setIsNegative(false);
                setFrames(count, current);
            }
        } else if (!scanner.isAtEnd()) {
            if (errorDescription)
                *errorDescription = "Illegal characters.";
            return false;
        }
    }
    if (out)
        *out = current;
    return true;
}

std::optional<plat::CharacterSet> HCOneDFramesTimecodeFormatDeputy::legalCharacterSet() const
{
    return plat::CharacterSet::decimalDigits();
}

std::optional<std::string> HCOneDFramesTimecodeFormatDeputy::defaultNilSymbol() const
{
    return formatDeputyEmDash();
}

std::int64_t HCOneDFramesTimecodeFormatDeputy::segmentCountInObjectValue(const plat::Value& value) const
{
    return groupCount(value);
}

std::int64_t HCOneDFramesTimecodeFormatDeputy::segmentTagForIndex(std::int64_t index, const plat::Value& value) const
{
    // In 1234567 index 0 is tag 2 ("1"), index 1 is tag 1 ("234") and index 2 is tag 0 ("567").
    return groupCount(value) - 1 - index;
}

// Answers -1 for a group the count is too short to have. The other segment methods rely on that as
// their range check.
std::int64_t HCOneDFramesTimecodeFormatDeputy::segmentIndexForTag(std::int64_t tag, const plat::Value& value) const
{
    const std::int64_t count = groupCount(value);
    if (tag < 0 || tag >= count)
        return -1;
    return count - 1 - tag;
}

std::int64_t HCOneDFramesTimecodeFormatDeputy::segmentFieldWidthForTag(std::int64_t tag, const plat::Value& value) const
{
    const std::int64_t index = segmentIndexForTag(tag, value);
    if (index < 0)
        return 0;
    if (index > 0)
        return 3;
    // The first group takes what the full groups leave over: 7 digits leave 1, and 6 leave 0,
    // which means a full group of 3. The minus sign is counted as part of this group.
    const std::int64_t leading = privateDigitCountForValue(value) % 3;
    return (leading == 0 ? 3 : leading) + (isNegativeValue(value) ? 1 : 0);
}

std::int64_t HCOneDFramesTimecodeFormatDeputy::defaultSelectedSegmentTagInObjectValue(const plat::Value&) const
{
    return 0;
}

void HCOneDFramesTimecodeFormatDeputy::segmentWithTag(
    std::int64_t tag, bool* hasPaddingAtLeft, bool* atRight, const plat::Value&) const
{
    if (hasPaddingAtLeft)
        *hasPaddingAtLeft = false;
    if (atRight)
        *atRight = tag != 0;
}

// No separators are printed between groups, so positions follow from the first width alone. For
// -1234567 that width is 2 and the next groups start at 2 and 5.
plat::Range HCOneDFramesTimecodeFormatDeputy::substringRangeForSegmentWithTag(
    std::int64_t tag, const plat::Value& value) const
{
    const std::int64_t index = segmentIndexForTag(tag, value);
    if (index < 0)
        return { 0, 0 };
    const auto leading = static_cast<std::uint64_t>(segmentFieldWidthForTag(groupCount(value) - 1, value));
    if (index == 0)
        return { 0, leading };
    return { leading + 3 * static_cast<std::uint64_t>(index - 1), 3 };
}

void HCOneDFramesTimecodeFormatDeputy::getObjectValueIncrementingSegmentWithTag(
    plat::Value* out, std::int64_t tag, std::int64_t increment, const plat::Value& value) const
{
    if (!out || !valueConformsToTimecodeProtocol(value, requiredProtocol()))
        return;
    plat::Value result = copyOf(value);
    // A group beyond the largest unit cannot be stepped, so the caller gets an unchanged copy.
    if (tag < 0 || tag > HighestTag) {
        *out = std::move(result);
        return;
    }
    const std::uint64_t unit = groupUnit(tag);
    // Negating as unsigned keeps the lowest 64-bit increment defined.
    const std::uint64_t steps
        = increment < 0 ? 0 - static_cast<std::uint64_t>(increment) : static_cast<std::uint64_t>(increment);
    constexpr auto largest = std::numeric_limits<std::uint64_t>::max();
    // Caps the amount where the product would wrap: at unit 10^18 the limit is 18 steps, and 20
    // give the largest count.
    const std::uint64_t amount = steps > largest / unit ? largest : steps * unit;
    if (increment >= 0)
        addFrames(amount, result);
    else
        subtractFrames(amount, result);
    // Across zero the digits below the group keep their face value and the group counts on.
    const bool negative = isNegativeValue(result);
    // Plain arithmetic would alter the lower digits here. Stepping the thousands of 200 down once
    // gives -800, but the count is set to 1200, so the 200 stays as typed.
    if (negative != isNegativeValue(value)) {
        const double quotient = static_cast<double>(frames(value)) / static_cast<double>(unit);
        const double fraction = quotient - std::trunc(quotient);
        // Without a remainder the result is one group when the value turned negative and none when
        // it turned positive: 0 steps down to -1000, and -1000 steps up to 0.
        const double groups = (fraction < 1e-18 ? (negative ? 1.0 : 0.0) : 1.0) + fraction;
        setFrames(static_cast<std::uint64_t>(std::trunc(groups * static_cast<double>(unit))), result);
    }
    *out = std::move(result);
}

// Replaces one group and keeps the digits around it. Typing 89 into tag 1 of 1234567 joins
// 1000000, 89 * 1000 and 567 to 1089567.
bool HCOneDFramesTimecodeFormatDeputy::getObjectValueForString(
    plat::Value* out, std::string_view text, std::int64_t tag, const plat::Value& value, std::string* errorDescription)
{
    const std::int64_t index = segmentIndexForTag(tag, value);
    if (!valueConformsToTimecodeProtocol(value, requiredProtocol()) || index < 0)
        return false;
    auto formatter = formatterForSegmentTag(tag, value);
    plat::Value number;
    if (!formatter || !formatter->getObjectValue(&number, text, errorDescription))
        return false;
    const std::int64_t typed = massagedFieldValue(number.integerValue(), tag, value);
    const std::uint64_t count = frames(value);
    const std::uint64_t unit = groupUnit(tag);
    // The first group has nothing above it. The tag test also keeps unit * 1000 from overflowing
    // at the highest group.
    const std::uint64_t above = index != 0 && tag < HighestTag ? count - count % (unit * 1000) : 0;
    const std::uint64_t below = tag >= 1 ? count % unit : 0;
    constexpr auto largest = std::numeric_limits<std::uint64_t>::max();
    const auto group = static_cast<std::uint64_t>(typed);
    // Testing by division before multiplying avoids a wrapped product; a group too large for 64
    // bits gives the largest count. The subtraction cannot go below 0, because above and below are
    // parts of the same count.
    const std::uint64_t scaled = group > (largest - below - above) / unit ? largest : group * unit + below + above;
    setFrames(scaled, value);
    if (out)
        *out = copyOf(value);
    return true;
}

plat::Ref<plat::Formatter> HCOneDFramesTimecodeFormatDeputy::formatterForSegmentTag(
    std::int64_t tag, const plat::Value& value)
{
    // The same tag can change formatter as the count grows: tag 1 leads in 12345 but follows in
    // 1234567.
    if (segmentIndexForTag(tag, value) == 0)
        return sharedDeputyLeadingIntegerNumberFormatter();
    return sharedDeputyFollowingThreeDigitNumberFormatter();
}
