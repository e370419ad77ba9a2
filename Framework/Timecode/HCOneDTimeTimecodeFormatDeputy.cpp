/*
 * Shows a time value as seconds with a fixed number of decimals and edits it in groups of three
 * digits. The digit and group counts are worked out afresh from the value's magnitude on each
 * call, and the tags, widths, text ranges and step sizes all follow from them. Whole-text entry
 * goes through getObjectValue and changes the formatter's current timecode, while single groups
 * are stepped or retyped by tag. Stepping works on a copy, but retyping changes the value it is
 * given. The decimal count is the one piece of state, and it is what gets cloned and archived.
 */
#include "Framework/Timecode/HCOneDTimeTimecodeFormatDeputy.h"
#include "Framework/Timecode/Internal/HCDeputyValues.h"

#include "Framework/Timecode/HCFormatDeputyUtilities.h"
#include "Framework/Timecode/HCTimecodeProtocols.h"
#include "Framework/Timecode/HCTimecodeSegmentNumberFormatter.h"
#include "Platform/Foundation/Coder.h"
#include "Platform/Foundation/Format.h"
#include "Platform/Foundation/Scanner.h"
#include "Platform/Foundation/Text.h"

#include <cmath>
#include <limits>

PLAT_DEFINE_CLASS(HCOneDTimeTimecodeFormatDeputy)

namespace {

using namespace hcdeputy;

// These strings are written into archives and looked up again on reading. Respelling one would
// make existing archives lose their decimal count, which then reads as 0.
constexpr std::string_view VersionKey = "NSQorOneDTimeTimecodeFormatDeputyVersion";
constexpr std::string_view DecimalPlacesKey = "QTTFSecondsDecimalPlaces";
constexpr std::string_view ArchivedClassName = "NSQorOneDTimeTimecodeFormatDeputy";
// Groups whose unit a double cannot hold are never stepped.
constexpr std::int64_t LargestGroupTag = 102;

// Gives null for an empty value or an object of another kind, so callers test the result before
// use. The pointer is borrowed from the value, which must stay alive meanwhile.
HCOneDimensionalTimeTimecode* timed(const plat::Value& value)
{
    return dynamic_cast<HCOneDimensionalTimeTimecode*>(value.object().get());
}

// Writes through to the object the value holds, so the const on the reference does not protect it.
// The sign travels with the number: magnitude 1.5 and negative true stores -1.5.
void setSignedSeconds(const plat::Value& value, double magnitude, bool negative)
{
    if (auto* timecode = timed(value))
        timecode->setSeconds(negative ? -magnitude : magnitude);
}

} // namespace

plat::Ref<HCOneDTimeTimecodeFormatDeputy> HCOneDTimeTimecodeFormatDeputy::create()
{
    auto deputy = plat::makeObject<HCOneDTimeTimecodeFormatDeputy>();
    deputy->m_secondsDecimalPlaces = 6;
    return deputy;
}

void HCOneDTimeTimecodeFormatDeputy::setSecondsDecimalPlaces(std::int64_t places)
{
    m_secondsDecimalPlaces = std::max<std::int64_t>(places, 0);
}

// A value without seconds counts as 0, so the layout methods give it one whole-number group
// instead of failing.
double HCOneDTimeTimecodeFormatDeputy::magnitude(const plat::Value& value) const
{
    auto* timecode = timed(value);
    return timecode ? std::fabs(timecode->seconds()) : 0.0;
}

bool HCOneDTimeTimecodeFormatDeputy::isNegativeValue(const plat::Value& value) const
{
    auto* timecode = dynamic_cast<HCBasicTimecode*>(value.object().get());
    return timecode && timecode->isNegative();
}

std::int64_t HCOneDTimeTimecodeFormatDeputy::privateIntegerDigitCountInObjectValue(const plat::Value& value) const
{
    // Infinity would keep the loop below running forever, since dividing it by 10 leaves it
    // infinite, so non-finite values take the early exit with one digit. For 1234.5 the loop sees
    // 1234, 123, 12 and 1 and answers 4.
    double whole = std::floor(magnitude(value));
    if (!std::isfinite(whole) || whole < 1)
        return 1;
    std::int64_t digits = 0;
    while (whole >= 1) {
        whole = std::floor(whole / 10);
        ++digits;
    }
    return digits;
}

std::int64_t HCOneDTimeTimecodeFormatDeputy::privateIntegerSegmentCountInObjectValue(const plat::Value& value) const
{
    // Adding 2 before the division rounds up: 3 digits make 1 group, 4 digits make 2.
    return (privateIntegerDigitCountInObjectValue(value) + 2) / 3;
}

std::int64_t HCOneDTimeTimecodeFormatDeputy::privateFractionalSegmentCount() const
{
    return (m_secondsDecimalPlaces + 2) / 3;
}

std::int64_t HCOneDTimeTimecodeFormatDeputy::privateTagOfLowestOrderSegmentInObjectValue(const plat::Value&) const
{
    return -privateFractionalSegmentCount();
}

double HCOneDTimeTimecodeFormatDeputy::privateScaleFactorForSegmentTag(std::int64_t tag, const plat::Value& value) const
{
    const std::int64_t shortDigits = m_secondsDecimalPlaces % 3;
    // A short last group steps in its own last digit, not in 10^(3 tag). With 4 decimals the
    // lowest tag is -2 and one digit is left over, so the exponent is -6 + 3 - 1 = -4 and a step
    // is worth 0.0001 seconds.
    if (tag < 0 && tag == privateTagOfLowestOrderSegmentInObjectValue(value) && shortDigits != 0)
        return std::pow(10.0, static_cast<double>(3 * tag + 3 - shortDigits));
    return std::pow(10.0, static_cast<double>(3 * tag));
}

double HCOneDTimeTimecodeFormatDeputy::privateScaleOfSegmentWithTag(std::int64_t tag, const plat::Value& value) const
{
    const std::int64_t shortDigits = m_secondsDecimalPlaces % 3;
    if (tag < 0 && tag == privateTagOfLowestOrderSegmentInObjectValue(value) && shortDigits != 0)
        return std::pow(10.0, static_cast<double>(shortDigits));
    return 1000.0;
}

std::string HCOneDTimeTimecodeFormatDeputy::stringForObjectValue(
    const plat::Value& value, const HCFormatDeputyFormatter* formatter) const
{
    if (!valueConformsToTimecodeProtocol(value, requiredProtocol()))
        return {};
    std::string text = formatter && formatter->allowsNegative() && isNegativeValue(value) ? "-" : "";
    const double seconds = magnitude(value);
    if (m_secondsDecimalPlaces == 0) {
        // Halves round away from zero here, so 2.5 seconds shows as 3. The comparison that follows
        // caps huge values, because converting a double beyond the 64-bit range to an integer is
        // undefined.
        const double rounded = std::trunc(seconds + 0.5);
        const auto whole = rounded >= 18446744073709551615.0 ? std::numeric_limits<std::uint64_t>::max()
                                                             : static_cast<std::uint64_t>(rounded);
        return text + plat::format("%llu", static_cast<unsigned long long>(whole));
    }
    // The cap keeps the narrowing to int in range however large the stored decimal count is.
    std::string number
        = plat::format("%.*f", static_cast<int>(std::min<std::int64_t>(m_secondsDecimalPlaces, 10000)), seconds);
    return text + plat::replaceOccurrences(number, ".", formatDeputyDecimalSeparator());
}

bool HCOneDTimeTimecodeFormatDeputy::getObjectValue(
    plat::Value* out, std::string_view text, const HCFormatDeputyFormatter* formatter, std::string* errorDescription)
{
    const plat::Value current = formatter ? formatter->currentTimecode() : plat::Value();
    auto* timecode = timed(current);
    if (!timecode)
        return false;
    if (!text.empty()) {
        std::string rest;
        std::int64_t sign = 0;
        if (!trimSignFromString(text, &rest, &sign, errorDescription))
            return false;
        const std::string& separator = formatDeputyDecimalSeparator();
        // The order of the two replacements matters: real "." characters must be put out of the
        // way before the separator becomes ".". With "," as separator, "1,5" turns into "1.5",
        // while "1.5" turns into "1~5" and scans as 1.
        if (separator != ".")
            rest = plat::replaceOccurrences(plat::replaceOccurrences(rest, ".", "~"), separator, ".");
        plat::Scanner scanner(rest);
        double seconds = 0;
        if (scanner.scanDouble(&seconds)) {
            // A second sign ("+-1") came with the number: it turns the direction round.
            if (sign != 0 && seconds < 0) {
                // For "+-1" the sign is 1 and the number -1, so it ends as a subtraction of 1. The
                // amount passed on is then non-negative.
                sign = -sign;
                seconds = -seconds;
            }
            if (sign > 0) {
                timecode->addSeconds(seconds);
            } else if (sign < 0) {
                timecode->subtractSeconds(seconds);
            } else {
                // A bare number replaces the old value, sign included, so the negative flag is
                // cleared before the seconds are stored.
                if (auto* basic = dynamic_cast<HCBasicTimecode*>(current.object().get()))
                    basic->setIsNegative(false);
                timecode->setSeconds(seconds);
            }
        } else if (!scanner.isAtEnd()) {
            if (errorDescription)
                *errorDescription = "Illegal characters.";
            return false;
        }
    }
    // The timecode has been changed by now, so a null out still leaves the edit in place.
    if (out)
        *out = current;
    return true;
}

std::optional<plat::CharacterSet> HCOneDTimeTimecodeFormatDeputy::legalCharacterSet() const
{
    return plat::CharacterSet::fromString(formatDeputyDecimalSeparator() + "0123456789");
}

std::optional<std::string> HCOneDTimeTimecodeFormatDeputy::defaultNilSymbol() const
{
    if (m_secondsDecimalPlaces > 0)
        return formatDeputyEmDash() + "." + formatDeputyEmDash();
    return formatDeputyEmDash();
}

std::int64_t HCOneDTimeTimecodeFormatDeputy::segmentCountInObjectValue(const plat::Value& value) const
{
    return privateIntegerSegmentCountInObjectValue(value) + privateFractionalSegmentCount();
}

std::int64_t HCOneDTimeTimecodeFormatDeputy::segmentTagForIndex(std::int64_t index, const plat::Value& value) const
{
    // Tags fall as indexes rise. For 1234.5 with 6 decimals there are 2 whole groups, so indexes 0
    // to 3 give tags 1, 0, -1 and -2. There is no range check here or in the inverse below;
    // callers that need one compare the index with the segment count.
    return privateIntegerSegmentCountInObjectValue(value) - 1 - index;
}

std::int64_t HCOneDTimeTimecodeFormatDeputy::segmentIndexForTag(std::int64_t tag, const plat::Value& value) const
{
    return privateIntegerSegmentCountInObjectValue(value) - 1 - tag;
}

std::int64_t HCOneDTimeTimecodeFormatDeputy::segmentFieldWidthForTag(std::int64_t tag, const plat::Value& value) const
{
    const std::int64_t index = segmentIndexForTag(tag, value);
    if (index < 0 || index >= segmentCountInObjectValue(value))
        return 0;
    if (index == 0) {
        // A remainder of 0 means the leading group is full, so 6 digits give width 3 and 4 digits
        // give width 1. A negative value gets one more place for its "-".
        const std::int64_t leading = privateIntegerDigitCountInObjectValue(value) % 3;
        return (leading == 0 ? 3 : leading) + (isNegativeValue(value) ? 1 : 0);
    }
    // With no decimals the lowest tag is 0, the units group, and the remainder of 0 rightly gives
    // it width 3.
    if (tag == privateTagOfLowestOrderSegmentInObjectValue(value)) {
        const std::int64_t last = m_secondsDecimalPlaces % 3;
        return last == 0 ? 3 : last;
    }
    return 3;
}

std::int64_t HCOneDTimeTimecodeFormatDeputy::defaultSelectedSegmentTagInObjectValue(const plat::Value&) const
{
    return 0;
}

void HCOneDTimeTimecodeFormatDeputy::segmentWithTag(
    std::int64_t tag, bool* hasPaddingAtLeft, bool* atRight, const plat::Value&) const
{
    if (hasPaddingAtLeft)
        *hasPaddingAtLeft = false;
    if (atRight)
        *atRight = tag > 0;
}

plat::Range HCOneDTimeTimecodeFormatDeputy::substringRangeForSegmentWithTag(
    std::int64_t tag, const plat::Value& value) const
{
    const std::int64_t index = segmentIndexForTag(tag, value);
    const auto width = static_cast<std::uint64_t>(segmentFieldWidthForTag(tag, value));
    if (width == 0)
        return { 0, 0 };
    if (index == 0)
        return { 0, width };
    const auto leading = static_cast<std::uint64_t>(
        segmentFieldWidthForTag(privateIntegerSegmentCountInObjectValue(value) - 1, value));
    // Groups between the leading one and the target are three wide, and the separator counts once
    // the tag is past the point. In "1234.500000" tag -1 has index 2, so it starts at 1 + 3 + 1 =
    // 5. Positions are in UTF-16 units.
    std::uint64_t location = leading + 3 * static_cast<std::uint64_t>(index - 1);
    if (tag < 0)
        location += plat::utf16Length(formatDeputyDecimalSeparator());
    return { location, width };
}

void HCOneDTimeTimecodeFormatDeputy::getObjectValueIncrementingSegmentWithTag(
    plat::Value* out, std::int64_t tag, std::int64_t increment, const plat::Value& value) const
{
    if (!out || !timed(value))
        return;
    plat::Value result = copyOf(value);
    // Tag 102 is worth 10^306 seconds, close to the largest double, and tag 103 would overflow.
    // Out-of-range tags answer an unchanged copy.
    if (tag > LargestGroupTag || tag < -LargestGroupTag) {
        *out = std::move(result);
        return;
    }
    const double unit = privateScaleFactorForSegmentTag(tag, value);
    // The increment is made a double before its sign is dropped, because negating the smallest
    // 64-bit integer would overflow. The direction is chosen by the branch below.
    const double amount = std::fabs(static_cast<double>(increment)) * unit;
    if (increment >= 0)
        timed(result)->addSeconds(amount);
    else
        timed(result)->subtractSeconds(amount);
    // Across zero the digits below the group keep their face value and the group counts on.
    const bool negative = isNegativeValue(result);
    // The lowest group is left out because it has no digits beneath it to preserve.
    if (negative != isNegativeValue(value) && tag != privateTagOfLowestOrderSegmentInObjectValue(value)) {
        const double quotient = magnitude(value) / unit;
        const double fraction = quotient - std::trunc(quotient);
        // With 0.5 seconds, stepping the units down once gives -0.5 by plain subtraction; the
        // fraction 0.5 plus one group makes it -1.5. When nothing lies below the group, going
        // negative counts one group and going positive none, so 0 steps to -1 and -1 steps to 0.
        const double groups = (fraction < 1e-18 ? (negative ? 1.0 : 0.0) : 1.0) + fraction;
        setSignedSeconds(result, groups * unit, negative);
    }
    *out = std::move(result);
}

bool HCOneDTimeTimecodeFormatDeputy::getObjectValueForString(
    plat::Value* out, std::string_view text, std::int64_t tag, const plat::Value& value, std::string* errorDescription)
{
    const std::int64_t index = segmentIndexForTag(tag, value);
    // Values without seconds and tags outside the layout are refused before anything is changed.
    if (!timed(value) || index < 0 || index >= segmentCountInObjectValue(value))
        return false;
    auto formatter = formatterForSegmentTag(tag, value);
    plat::Value number;
    if (!formatter || !formatter->getObjectValue(&number, text, errorDescription) || !number.isNumber())
        return false;
    const auto typed = static_cast<double>(massagedFieldValue(number.integerValue(), tag, value));
    const double unit = privateScaleFactorForSegmentTag(tag, value);
    const double group = privateScaleOfSegmentWithTag(tag, value);
    const double quotient = magnitude(value) / unit;
    const double whole = std::trunc(quotient);
    // Adds up the part below the group, the typed digits and the part above it. Typing 7 into tag
    // 0 of 1234.5 gives 0.5 + 7 + 1000 = 1007.5.
    const double seconds = (quotient - whole) * unit + typed * unit + group * unit * std::trunc(whole / group);
    // The sign is read only now, after the typed number has been applied, so that a sign typed
    // into the field counts.
    setSignedSeconds(value, seconds, isNegativeValue(value));
    if (out)
        *out = copyOf(value);
    return true;
}

plat::Ref<plat::Formatter> HCOneDTimeTimecodeFormatDeputy::formatterForSegmentTag(
    std::int64_t tag, const plat::Value& value)
{
    // The leading group is tested first, since with no decimals and a value below 1000 it is also
    // the lowest group.
    if (segmentIndexForTag(tag, value) == 0)
        return sharedDeputyLeadingIntegerNumberFormatter();
    if (tag == privateTagOfLowestOrderSegmentInObjectValue(value)) {
        switch (m_secondsDecimalPlaces % 3) {
        case 1:
            return sharedDeputyOneDigitNumberFormatter();
        case 2:
            return sharedDeputyFollowingTwoDigitNumberFormatter();
        default:
            return sharedDeputyFollowingThreeDigitNumberFormatter();
        }
    }
    return sharedDeputyFollowingThreeDigitNumberFormatter();
}

plat::Ref<plat::Object> HCOneDTimeTimecodeFormatDeputy::clone() const
{
    auto deputy = create();
    deputy->m_secondsDecimalPlaces = m_secondsDecimalPlaces;
    return deputy;
}

void HCOneDTimeTimecodeFormatDeputy::encodeWithCoder(plat::Coder& coder) const
{
    if (coder.allowsKeyedCoding()) {
        coder.encodeInteger(classVersion, VersionKey);
        coder.encodeInteger(m_secondsDecimalPlaces, DecimalPlacesKey);
        return;
    }
    // The unkeyed form holds one 32-bit integer, so larger counts are capped to fit.
    // createWithCoder must read the same type in the same place.
    const auto places = static_cast<std::int32_t>(
        std::min<std::int64_t>(m_secondsDecimalPlaces, std::numeric_limits<std::int32_t>::max()));
    coder.encodeValues("i", &places);
}

plat::Ref<HCOneDTimeTimecodeFormatDeputy> HCOneDTimeTimecodeFormatDeputy::createWithCoder(plat::Coder& coder)
{
    auto deputy = plat::makeObject<HCOneDTimeTimecodeFormatDeputy>();
    if (coder.allowsKeyedCoding()) {
        (void)coder.decodeIntegerForKey(VersionKey);
        // Going through the setter turns a negative archived count into 0, which the group
        // arithmetic relies on.
        deputy->setSecondsDecimalPlaces(coder.decodeIntegerForKey(DecimalPlacesKey));
    } else {
        (void)coder.versionForClassName(ArchivedClassName);
        std::int32_t places = 0;
        coder.decodeValues("i", &places);
        deputy->setSecondsDecimalPlaces(places);
    }
    return deputy;
}
