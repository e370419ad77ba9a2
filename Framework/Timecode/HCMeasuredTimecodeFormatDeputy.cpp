/*
 * Turns musical positions into text and back, and edits them one field at a time. The settings
 * pick the layout, either bars, beats, divisions and ticks or bars and beats with decimals, and
 * tags, indexes, widths and ranges are worked out from them at each call. Printing and measuring
 * both read the value through measureOf and join fields with privateSeparatorString, so ranges
 * match the text only while the two sides follow the same widths. Typed text is applied to the
 * value object itself, whereas stepping works on a copy. The deputy stores no position of its own.
 */
#include "Framework/Timecode/HCMeasuredTimecodeFormatDeputy.h"
#include "Framework/Timecode/Internal/HCDeputyValues.h"

#include "Framework/Timecode/HCFormatDeputyUtilities.h"
#include "Framework/Timecode/HCTimecodeProtocols.h"
#include "Framework/Timecode/HCTimecodeSegmentNumberFormatter.h"
#include "Platform/Foundation/Coder.h"
#include "Platform/Foundation/Format.h"
#include "Platform/Foundation/Text.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

PLAT_DEFINE_CLASS(HCMeasuredTimecodeFormatDeputy)

namespace {

using namespace hcdeputy;

// Typed fields are split at these characters, and the last of them in the text also marks where
// the beat decimals begin.
constexpr std::string_view Separators = ",.;";
// Writing and reading share these key strings, so a changed key no longer finds the setting in
// archives already written.
constexpr std::string_view VersionKey = "NSQorMeasuredTimecodeFormatDeputyVersion";
constexpr std::string_view SeparatorKey = "QMTFSeparator";
constexpr std::string_view DivisionsAndTicksKey = "QMTFDisplaysDivisionsAndTicks";
constexpr std::string_view DivisionsDroppedKey = "QMTFIsDivisionsFieldDropped";
constexpr std::string_view DecimalPlacesKey = "QMTFBeatsDecimalPlaces";
constexpr std::string_view ArchivedClassName = "NSQorMeasuredTimecodeFormatDeputy";

// Null when the value holds no object or one of another kind; callers test for that. The pointer
// owns nothing, so it must not outlive the value.
HCMeasuredTimecode* measured(const plat::Value& value)
{
    return dynamic_cast<HCMeasuredTimecode*>(value.object().get());
}

// Counts decimal digits without the sign: 0 gives 1 and -120 gives 3.
std::int64_t digitCount(std::int64_t number)
{
    std::int64_t digits = 1;
    // Negating in unsigned arithmetic keeps the lowest 64-bit number defined, which has no
    // positive counterpart in the signed type.
    for (std::uint64_t n = number < 0 ? 0 - static_cast<std::uint64_t>(number) : static_cast<std::uint64_t>(number);
         n >= 10; n /= 10)
        ++digits;
    return digits;
}

// One reading of a value. Just the members of the requested layout are filled; the others stay 0
// and mean nothing.
struct Measure {
    std::int64_t bars {}, beats {}, divisions {}, ticks {};
    double decimalBeats {};
};

// The flag decides which getBars overload runs, so it has to be the same layout setting the caller
// then uses to read the result.
Measure measureOf(const HCMeasuredTimecode& timecode, bool divisionsAndTicks)
{
    Measure m;
    if (divisionsAndTicks)
        timecode.getBars(&m.bars, &m.beats, &m.divisions, &m.ticks);
    else
        timecode.getBars(&m.bars, &m.decimalBeats);
    return m;
}

} // namespace

plat::Ref<HCMeasuredTimecodeFormatDeputy> HCMeasuredTimecodeFormatDeputy::create()
{
    auto deputy = plat::makeObject<HCMeasuredTimecodeFormatDeputy>();
    deputy->m_separator = 1;
    deputy->m_displaysDivisionsAndTicks = true;
    deputy->m_isDivisionsFieldDropped = false;
    deputy->setBeatsDecimalPlaces(3);
    return deputy;
}

void HCMeasuredTimecodeFormatDeputy::setBeatsDecimalPlaces(std::int64_t places)
{
    // The clamp comes first because the number later becomes a string length, a printf precision
    // and a digit count, none of which may be negative.
    m_beatsDecimalPlaces = std::clamp<std::int64_t>(places, 0, maximumDecimalPlaces);
    // Before first use there is nothing to update; beatsDecimalPlacesFormatter configures the
    // formatter when it makes it.
    if (m_beatsDecimalPlacesFormatter)
        privateConfigureBeatsDecimalPlacesFormatter();
}

// The decimals are edited as a whole number of fixed width, hence integer digits instead of
// fraction digits: with 3 places, .050 is the field "050".
void HCMeasuredTimecodeFormatDeputy::privateConfigureBeatsDecimalPlacesFormatter() const
{
    auto& f = *m_beatsDecimalPlacesFormatter;
    f.setMinimumIntegerDigits(m_beatsDecimalPlaces);
    f.setMaximumIntegerDigits(m_beatsDecimalPlaces);
    // Zero gets its own text so that it fills the field as well, "000" with 3 places.
    f.setAttributedStringForZero(std::string(static_cast<std::size_t>(m_beatsDecimalPlaces), '0'));
}

// Made lazily inside a const method, which is why the member is mutable. The same object is handed
// out on later calls, so a change of places reaches holders of it too.
plat::Ref<HCTimecodeSegmentNumberFormatter> HCMeasuredTimecodeFormatDeputy::beatsDecimalPlacesFormatter() const
{
    if (m_beatsDecimalPlaces == 0)
        return nullptr;
    if (!m_beatsDecimalPlacesFormatter) {
        m_beatsDecimalPlacesFormatter = HCTimecodeSegmentNumberFormatter::create();
        m_beatsDecimalPlacesFormatter->setMaximumFractionDigits(0);
        m_beatsDecimalPlacesFormatter->setMinimum(0.0);
        privateConfigureBeatsDecimalPlacesFormatter();
    }
    return m_beatsDecimalPlacesFormatter;
}

// Text, nil symbol and substring ranges all take the separator from here; a hard-coded copy
// elsewhere would shift the ranges against the text.
std::string HCMeasuredTimecodeFormatDeputy::privateSeparatorString() const
{
    if (m_separator != 0)
        return " ";
    return m_displaysDivisionsAndTicks ? ". " : ".";
}

// This number serves both as the segment count and as the limit on how many typed numbers are
// used.
std::int64_t HCMeasuredTimecodeFormatDeputy::privateMaximumCurrentFields() const
{
    if (m_displaysDivisionsAndTicks)
        return m_isDivisionsFieldDropped ? 3 : 4;
    return m_beatsDecimalPlaces > 0 ? 3 : 2;
}

// Shows one dash per displayed field, as many as privateMaximumCurrentFields answers, so the
// symbol changes with the settings.
std::optional<std::string> HCMeasuredTimecodeFormatDeputy::defaultNilSymbol() const
{
    const std::string& e = formatDeputyEmDash();
    const std::string s = privateSeparatorString();
    std::string symbol = e;
    if (m_displaysDivisionsAndTicks) {
        symbol += s + " " + e + s + " ";
        symbol += m_isDivisionsFieldDropped ? s + " " + e : s + " " + e + s + " " + e;
    } else {
        symbol += s + " " + e;
        // Beats and decimals are joined by a plain point, not by the field separator.
        if (m_beatsDecimalPlaces > 0)
            symbol += "." + e;
    }
    return symbol;
}

std::string HCMeasuredTimecodeFormatDeputy::stringForObjectValue(
    const plat::Value& value, const HCFormatDeputyFormatter* formatter) const
{
    auto* timecode = measured(value);
    if (!timecode)
        return {};
    const Measure m = measureOf(*timecode, m_displaysDivisionsAndTicks);
    const std::string s = privateSeparatorString();
    // The minus needs a formatter that allows negatives and a bar above 0. A bar number below 0
    // already prints its own sign, and a second one would be added without this test.
    std::string text = formatter && formatter->allowsNegative() && isNegativeValue(value) && m.bars > 0 ? "-" : "";
    // Zero padding gives the field its fixed width, then the zeros become digit spaces: bar 1 is
    // formatted as "0001" and shown as three spaces and a 1.
    text += stringWithDigitSpacesForLeadingZeroes(
        plat::format(m_displaysDivisionsAndTicks ? "%04ld%@" : "%ld%@", m.bars, s));
    if (m_displaysDivisionsAndTicks) {
        text += stringWithDigitSpacesForLeadingZeroes(plat::format("%02ld%@", m.beats, s));
        std::int64_t ticks = m.ticks;
        int tickDigits = 3;
        if (m_isDivisionsFieldDropped) {
            text += MDivisionsPlaceHolder();
            // Without a divisions field the ticks count from the start of the beat. Divisions
            // start at 1, hence the subtraction: division 3, tick 10 at 240 ticks per division
            // gives 2 * 240 + 10 = 490.
            ticks = (m.divisions - 1) * timecode->ticksPerDivision() + m.ticks;
            // Up to 1000 ticks per beat the highest tick is 999, so three digits are enough; a
            // finer resolution needs four.
            tickDigits = timecode->ticksPerBeat() > 1000 ? 4 : 3;
        } else {
            text += stringWithDigitSpacesForLeadingZeroes(plat::format("%02ld%@", m.divisions, s));
        }
        text += stringWithDigitSpacesForLeadingZeroes(plat::format("%0*ld", tickDigits, ticks));
    } else if (m_beatsDecimalPlaces > 0) {
        // Formatting writes a dot, which is then replaced by the decimal separator of the locale.
        text += stringWithLocalizedDecimalSeparatorForDot(
            plat::format("%.*f", static_cast<int>(m_beatsDecimalPlaces), m.decimalBeats));
    } else {
        // Without decimals the beat is rounded to the nearest whole number, so 3.6 shows as 4.
        text += plat::format("%ld", static_cast<std::int64_t>(std::trunc(m.decimalBeats + 0.5)));
    }
    return text;
}

// Writes into the formatter's current timecode and answers that same value. The failing exits come
// before the first change, so rejected text leaves the position as it was.
bool HCMeasuredTimecodeFormatDeputy::getObjectValue(
    plat::Value* out, std::string_view text, const HCFormatDeputyFormatter* formatter, std::string* errorDescription)
{
    const plat::Value current = formatter ? formatter->currentTimecode() : plat::Value();
    auto* timecode = measured(current);
    auto* sign = basic(current);
    if (!timecode || !sign)
        return false;
    // Empty text counts as a valid entry that changes nothing.
    if (text.empty()) {
        if (out)
            *out = current;
        return true;
    }
    std::string rest;
    std::int64_t direction = 0;
    if (!trimSignFromString(text, &rest, &direction, errorDescription))
        return false;
    std::array<std::int64_t, 4> scanned {};
    std::int64_t count = 0;
    if (!privateScanStringIntoFieldArray(rest, scanned, 4, &count, plat::CharacterSet::fromString(Separators)))
        return false;
    // Numbers beyond the displayed fields are dropped: the layout with decimals ignores a fourth
    // one.
    count = std::min(count, privateMaximumCurrentFields());
    // An untyped field is told apart from a typed 0, because an absolute entry keeps the current
    // bar when none was typed.
    auto field = [&](std::int64_t index) -> std::optional<std::int64_t> {
        if (index < count)
            return scanned[static_cast<std::size_t>(index)];
        return std::nullopt;
    };
    const auto bars = field(0);
    const auto beats = field(1);
    const std::int64_t d = m_beatsDecimalPlaces;

    if (m_displaysDivisionsAndTicks) {
        std::optional<std::int64_t> divisions, ticks;
        if (m_isDivisionsFieldDropped) {
            if (auto t = field(2)) {
                // A resolution below 1 is taken as 1 so that the division and remainder below stay
                // defined.
                const std::int64_t perDivision = std::max<std::int64_t>(timecode->ticksPerDivision(), 1);
                // Splits ticks of the beat back into division and tick. At 240 per division, 490
                // becomes division 2 + 1 = 3 and tick 10. A signed entry is an amount, not a
                // position, so it gets 2 divisions without the 1.
                divisions = *t / perDivision + (direction != 0 ? 0 : 1);
                ticks = *t % perDivision;
            }
        } else {
            divisions = field(2);
            ticks = field(3);
        }
        if (direction != 0) {
            // For a relative entry missing fields mean 0, since a default of 1 would move the
            // value by a beat or division nobody typed.
            if (direction > 0)
                timecode->addBars(bars.value_or(0), beats.value_or(0), divisions.value_or(0), ticks.value_or(0));
            else
                timecode->subtractBars(bars.value_or(0), beats.value_or(0), divisions.value_or(0), ticks.value_or(0));
        } else {
            // An unsigned entry is a position, so a negative sign left on the value is cleared.
            sign->setIsNegative(false);
            if (bars)
                timecode->setBars(*bars);
            // Beats and divisions count from 1, so a missing or typed 0 becomes 1; ticks count
            // from 0 and need no such step.
            timecode->setIntegerBeats(beats.value_or(0) == 0 ? 1 : *beats);
            timecode->setDivisions(divisions.value_or(0) == 0 ? 1 : *divisions);
            timecode->setTicks(ticks.value_or(0));
        }
    } else {
        std::int64_t decimals = 0;
        if (d > 0) {
            if (auto typed = field(2)) {
                // The scanned number has lost its leading zeros, so the decimals' scale has to
                // come from the length of the typed text.
                decimals = *typed;
                const auto last = rest.find_last_of(Separators);
                if (last != std::string::npos) {
                    const auto k
                        = static_cast<std::int64_t>(plat::utf16Length(std::string_view(rest).substr(last + 1)));
                    // Rescales to the set number of places. With 3 places, "5" gives 5 * 100 =
                    // 500, "05" gives 5 * 10 = 50, and "12345" is rounded from 123.45 to 123.
                    if (k != d)
                        decimals
                            = std::llround(static_cast<double>(decimals) * std::pow(10.0, static_cast<double>(d - k)));
                }
            }
        }
        if (direction != 0) {
            // Beats default to 0 here and to 1 in the absolute branch below, for the same reason
            // as with divisions and ticks.
            const double amount = privateDoubleFromIntegerPartAndFractionalPart(beats.value_or(0), decimals, d);
            if (direction > 0)
                timecode->addBars(bars.value_or(0), amount);
            else
                timecode->subtractBars(bars.value_or(0), amount);
        } else {
            sign->setIsNegative(false);
            if (bars)
                timecode->setBars(*bars);
            const std::int64_t whole = beats.value_or(0) == 0 ? 1 : *beats;
            // Beat 3 with decimals 500 at 3 places becomes 3 + 500 / 1000 = 3.5.
            timecode->setDoubleBeats(
                static_cast<double>(whole) + static_cast<double>(decimals) * std::pow(10.0, -static_cast<double>(d)));
        }
    }
    if (out)
        *out = current;
    return true;
}

std::int64_t HCMeasuredTimecodeFormatDeputy::segmentCountInObjectValue(const plat::Value&) const
{
    return privateMaximumCurrentFields();
}

// The first two positions are alike in both layouts. The third is tag 3 when divisions are dropped
// and tag 4 with beat decimals, so an index must not be used as a tag. The index is not checked
// against the segment count.
std::int64_t HCMeasuredTimecodeFormatDeputy::segmentTagForIndex(std::int64_t index, const plat::Value&) const
{
    if (index < 2)
        return index;
    if (dropsDivisions())
        return 3;
    if (!m_displaysDivisionsAndTicks && m_beatsDecimalPlaces > 0)
        return 4;
    return index;
}

// Reverses segmentTagForIndex for displayed fields and answers -1 for a tag the current layout
// does not show.
std::int64_t HCMeasuredTimecodeFormatDeputy::segmentIndexForTag(std::int64_t tag, const plat::Value&) const
{
    if (tag == 0 || tag == 1)
        return tag;
    if (m_displaysDivisionsAndTicks) {
        if (tag == 2)
            return m_isDivisionsFieldDropped ? -1 : 2;
        if (tag == 3)
            return m_isDivisionsFieldDropped ? 2 : 3;
        return -1;
    }
    return tag == 4 && m_beatsDecimalPlaces > 0 ? 2 : -1;
}

// Widths are measured from the current value, so they have to be asked for again after each edit.
// A value of another kind gives 0.
std::int64_t HCMeasuredTimecodeFormatDeputy::segmentFieldWidthForTag(std::int64_t tag, const plat::Value& value) const
{
    auto* timecode = measured(value);
    if (!timecode)
        return 0;
    const Measure m = measureOf(*timecode, m_displaysDivisionsAndTicks);
    // The added minus belongs to the bar field and follows the same bar-above-0 condition as the
    // printed text.
    const std::int64_t sign = m.bars > 0 && isNegativeValue(value) ? 1 : 0;
    if (m_displaysDivisionsAndTicks) {
        switch (tag) {
        case 0:
            // The padding is a minimum, not a limit: bar 7 is 4 wide and bar 12345 is 5 wide.
            return (m.bars <= 0 ? 4 : std::max<std::int64_t>(digitCount(m.bars), 4)) + sign;
        case 1:
            return std::max<std::int64_t>(digitCount(m.beats), 2);
        case 2:
            return m_isDivisionsFieldDropped ? 0 : std::max<std::int64_t>(digitCount(m.divisions), 2);
        case 3:
            if (m_isDivisionsFieldDropped) {
                // The width has to come from the combined tick number that is printed, not from
                // the ticks within the division.
                const std::int64_t ticks = (m.divisions - 1) * timecode->ticksPerDivision() + m.ticks;
                return std::max<std::int64_t>(digitCount(ticks), timecode->ticksPerBeat() > 1000 ? 4 : 3);
            }
            return std::max<std::int64_t>(digitCount(m.ticks), 3);
        case 4:
            return m_beatsDecimalPlaces;
        default:
            return 0;
        }
    }
    switch (tag) {
    case 0:
        // A bar number below 0 is as wide as it prints, its own minus sign included.
        return digitCount(m.bars) + (m.bars < 0 ? 1 : 0) + sign;
    case 1:
        // Only the whole part belongs to this field; the point and the decimals are counted apart.
        // Below 1 a single digit is shown.
        return m.decimalBeats >= 1 ? digitCount(static_cast<std::int64_t>(std::trunc(m.decimalBeats))) : 1;
    case 4:
        return m_beatsDecimalPlaces;
    default:
        return 0;
    }
}

std::int64_t HCMeasuredTimecodeFormatDeputy::defaultSelectedSegmentTagInObjectValue(const plat::Value&) const
{
    return 1;
}

void HCMeasuredTimecodeFormatDeputy::segmentWithTag(
    std::int64_t tag, bool* hasPaddingAtLeft, bool* atRight, const plat::Value&) const
{
    // Either pointer may be null, and the flag behind it is then skipped.
    if (m_separator != 0) {
        if (hasPaddingAtLeft)
            *hasPaddingAtLeft = false;
        if (atRight)
            *atRight = false;
        return;
    }
    if (!m_displaysDivisionsAndTicks) {
        if (hasPaddingAtLeft)
            *hasPaddingAtLeft = tag == 1;
        if (atRight)
            *atRight = tag == 0;
        return;
    }
    // The left flag of this layout is the consumer's to keep.
    if (atRight)
        *atRight = tag >= 0 && tag <= 2;
}

// Adds up the widths and separators to the left of the field, in UTF-16 units. For widths 4, 2, 2,
// 3 and a one-unit separator, beats start at 5, divisions at 8 and ticks at 4 + 2 + 2 + 3 = 11.
plat::Range HCMeasuredTimecodeFormatDeputy::substringRangeForSegmentWithTag(
    std::int64_t tag, const plat::Value& value) const
{
    const auto s = plat::utf16Length(privateSeparatorString());
    auto w = [&](std::int64_t t) { return static_cast<std::uint64_t>(segmentFieldWidthForTag(t, value)); };
    const std::uint64_t length = w(tag);
    switch (tag) {
    case 0:
        return { 0, length };
    case 1:
        return { w(0) + s, length };
    case 2:
        return { w(0) + w(1) + 2 * s, length };
    case 3:
        // The extra 1 covers the place holder printed where the divisions would be.
        if (m_isDivisionsFieldDropped)
            return { w(0) + w(1) + 2 * s + 1, length };
        return { w(0) + w(1) + w(2) + 3 * s, length };
    case 4:
        // The last 1 is the decimal point: in "12 3.500" the decimals start at 2 + 1 + 1 + 1 = 5.
        return { w(0) + s + w(1) + 1, length };
    default:
        return { 0, 0 };
    }
}

// The value passed in is left alone. A missing output or a value of another kind ends the call
// with nothing written, while a tag foreign to the layout yields an unchanged copy.
void HCMeasuredTimecodeFormatDeputy::getObjectValueIncrementingSegmentWithTag(
    plat::Value* out, std::int64_t tag, std::int64_t increment, const plat::Value& value) const
{
    if (!out || !measured(value))
        return;
    plat::Value result = copyOf(value);
    auto* stepped = measured(result);
    const std::int64_t a = increment < 0 ? -increment : increment;
    const bool add = increment > 0;
    if (m_displaysDivisionsAndTicks) {
        if (tag >= 0 && tag <= 3) {
            std::array<std::int64_t, 4> amounts {};
            // Tags 0 to 3 match the argument order of addBars and subtractBars, so the tag can
            // serve as the index.
            amounts[static_cast<std::size_t>(tag)] = a;
            if (add)
                stepped->addBars(amounts[0], amounts[1], amounts[2], amounts[3]);
            else
                stepped->subtractBars(amounts[0], amounts[1], amounts[2], amounts[3]);
        }
    } else if (tag == 0 || tag == 1 || tag == 4) {
        const std::int64_t bars = tag == 0 ? a : 0;
        double beats = tag == 1 ? static_cast<double>(a) : 0.0;
        // One step is one unit of the last decimal: 2 steps at 3 places move by 0.002 beats.
        if (tag == 4)
            beats = static_cast<double>(a) / std::pow(10.0, static_cast<double>(m_beatsDecimalPlaces));
        if (add)
            stepped->addBars(bars, beats);
        else
            stepped->subtractBars(bars, beats);
    }
    *out = std::move(result);
}

// A tag without a formatter fails before the value is touched, which includes tag 4 when no
// decimals are set.
bool HCMeasuredTimecodeFormatDeputy::getObjectValueForString(
    plat::Value* out, std::string_view text, std::int64_t tag, const plat::Value& value, std::string* errorDescription)
{
    auto* timecode = measured(value);
    if (!timecode)
        return false;
    auto formatter = formatterForSegmentTag(tag, value);
    if (!formatter)
        return false;
    plat::Value number;
    std::int64_t typed = 0;
    if (formatter->getObjectValue(&number, text, errorDescription)) {
        // The formatter for beats and divisions has a minimum of 1, so a 0 is turned down there
        // and then accepted here as 1.
        typed = number.integerValue();
    } else if ((tag == 1 || tag == 2) && plat::integerValueOfString(text) == 0) {
        typed = 1;
    } else {
        return false;
    }
    const std::int64_t field = massagedFieldValue(typed, tag, value);
    if (m_displaysDivisionsAndTicks) {
        switch (tag) {
        case 0:
            timecode->setBars(field);
            break;
        case 1:
            timecode->setIntegerBeats(field);
            break;
        case 2:
            timecode->setDivisions(field);
            break;
        case 3:
            if (m_isDivisionsFieldDropped) {
                // Undoes the combined tick number as getObjectValue does: 490 at 240 per division
                // gives 2 whole divisions, thus division 3, and 490 - 480 = 10 ticks.
                const auto perDivision = static_cast<double>(std::max<std::int64_t>(timecode->ticksPerDivision(), 1));
                const double whole = std::trunc(static_cast<double>(field) / perDivision);
                timecode->setDivisions(static_cast<std::int64_t>(whole) + 1);
                timecode->setTicks(field - std::llround(whole * perDivision));
            } else {
                timecode->setTicks(field);
            }
            break;
        default:
            break;
        }
    } else {
        std::int64_t wholeBars = 0;
        double beats = 0;
        // Beats and decimals share one number, so the part not being edited is read first and put
        // back. From 3.25, typing 5 into the beats gives 5.25; typing 500 into 3 decimals gives
        // 3.5.
        timecode->getBars(&wholeBars, &beats);
        if (tag == 0)
            timecode->setBars(field);
        else if (tag == 1)
            timecode->setDoubleBeats(static_cast<double>(field) + (beats - std::trunc(beats)));
        else if (tag == 4)
            timecode->setDoubleBeats(std::trunc(beats)
                + static_cast<double>(field) / std::pow(10.0, static_cast<double>(m_beatsDecimalPlaces)));
    }
    if (out)
        *out = copyOf(value);
    return true;
}

// The limits depend on the field, and for ticks on the value's resolution as well. Unknown tags
// get null, which getObjectValueForString treats as failure.
plat::Ref<plat::Formatter> HCMeasuredTimecodeFormatDeputy::formatterForSegmentTag(
    std::int64_t tag, const plat::Value& value)
{
    switch (tag) {
    case 0:
        return sharedDeputyLeadingIntegerNumberFormatter();
    case 1:
    case 2:
        return sharedDeputyTwoDigitMinimumOneNumberFormatter();
    case 3: {
        auto* timecode = measured(value);
        // With divisions dropped the field spans a whole beat, otherwise a single division. No
        // measured value counts as 0 and gets the three-digit formatter.
        const std::int64_t ticks
            = !timecode ? 0 : (m_isDivisionsFieldDropped ? timecode->ticksPerBeat() : timecode->ticksPerDivision());
        return ticks > 1000 ? sharedDeputyFollowingFourDigitNumberFormatter()
                            : sharedDeputyFollowingThreeDigitNumberFormatter();
    }
    case 4:
        return beatsDecimalPlacesFormatter();
    default:
        return nullptr;
    }
}

// The decimals formatter is not carried over: the copy makes its own, so changing the places of
// one deputy does not reconfigure the other's fields.
plat::Ref<plat::Object> HCMeasuredTimecodeFormatDeputy::clone() const
{
    auto deputy = create();
    deputy->m_separator = m_separator;
    deputy->m_displaysDivisionsAndTicks = m_displaysDivisionsAndTicks;
    deputy->m_isDivisionsFieldDropped = m_isDivisionsFieldDropped;
    deputy->setBeatsDecimalPlaces(m_beatsDecimalPlaces);
    return deputy;
}

void HCMeasuredTimecodeFormatDeputy::encodeWithCoder(plat::Coder& coder) const
{
    if (coder.allowsKeyedCoding()) {
        coder.encodeInteger(classVersion, VersionKey);
        coder.encodeInteger(m_separator, SeparatorKey);
        coder.encodeBool(m_displaysDivisionsAndTicks, DivisionsAndTicksKey);
        coder.encodeBool(m_isDivisionsFieldDropped, DivisionsDroppedKey);
        coder.encodeInteger(m_beatsDecimalPlaces, DecimalPlacesKey);
        return;
    }
    // The unkeyed form stores 32-bit integers. Clamping, unlike a plain narrowing cast, never
    // turns a nonzero separator into 0, which would change its meaning.
    const auto separator = static_cast<std::int32_t>(std::clamp<std::int64_t>(
        m_separator, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
    const std::int32_t divisionsAndTicks = m_displaysDivisionsAndTicks ? 1 : 0;
    const std::int32_t dropped = m_isDivisionsFieldDropped ? 1 : 0;
    const auto places = static_cast<std::int32_t>(m_beatsDecimalPlaces);
    // These values carry no names, so their order and types must stay the same as in
    // createWithCoder.
    coder.encodeValues("iiii", &separator, &divisionsAndTicks, &dropped, &places);
}

plat::Ref<HCMeasuredTimecodeFormatDeputy> HCMeasuredTimecodeFormatDeputy::createWithCoder(plat::Coder& coder)
{
    auto deputy = plat::makeObject<HCMeasuredTimecodeFormatDeputy>();
    // Archives are outside input: the decimals are kept in range like any set value.
    if (coder.allowsKeyedCoding()) {
        (void)coder.decodeIntegerForKey(VersionKey);
        // The object begins with zeroed settings, not with the defaults that create() sets.
        deputy->m_separator = coder.decodeIntegerForKey(SeparatorKey);
        deputy->m_displaysDivisionsAndTicks = coder.decodeBoolForKey(DivisionsAndTicksKey);
        deputy->m_isDivisionsFieldDropped = coder.decodeBoolForKey(DivisionsDroppedKey);
        deputy->setBeatsDecimalPlaces(coder.decodeIntegerForKey(DecimalPlacesKey));
    } else {
        (void)coder.versionForClassName(ArchivedClassName);
        // Read into 32-bit variables to match the "iiii" layout, then widened or turned into
        // flags.
        std::int32_t values[4] {};
        coder.decodeValues("iiii", &values[0], &values[1], &values[2], &values[3]);
        deputy->m_separator = values[0];
        deputy->m_displaysDivisionsAndTicks = values[1] != 0;
        deputy->m_isDivisionsFieldDropped = values[2] != 0;
        deputy->setBeatsDecimalPlaces(values[3]);
    }
    return deputy;
}
