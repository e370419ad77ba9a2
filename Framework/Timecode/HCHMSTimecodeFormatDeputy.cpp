/*
 * Shows and reads clock times as hours, minutes, seconds and optional decimals, and lets a field
 * editor select, step and retype each part. The time lives in the timecode object inside the value
 * that is passed in; the deputy itself holds only the number of decimals, the rollover flag and a
 * formatter for the decimals made on demand. Whole texts go through a sign, character and field
 * check before they change the current timecode, while single segments go through the formatter of
 * their tag. The number of decimals steers nearly everything: field count, rounding, ranges, and
 * how a run of digits is cut.
 */
#include "Framework/Timecode/HCHMSTimecodeFormatDeputy.h"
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

PLAT_DEFINE_CLASS(HCHMSTimecodeFormatDeputy)

namespace {

using namespace hcdeputy;

constexpr std::string_view IllegalCharacters = "Illegal characters.";
constexpr std::string_view Separators = ",.;:";
// These keys and the class name below are what archives contain, older prefix included. Both coder
// methods use them, so changing one makes existing archives unreadable for that setting.
constexpr std::string_view VersionKey = "NSQorHMSTimecodeFormatDeputyVersion";
constexpr std::string_view DecimalPlacesKey = "QHTFSecondsDecimalPlaces";
constexpr std::string_view RolloverKey = "QHTFHas24HourRollover";
constexpr std::string_view ArchivedClassName = "NSQorHMSTimecodeFormatDeputy";

// Answers null when the value holds no object or one without the HMS interface; callers test for
// that before they touch the clock.
HCHMSTimecode* hms(const plat::Value& value)
{
    return dynamic_cast<HCHMSTimecode*>(value.object().get());
}

// The seconds carry their fraction, so 12.345 is one number here although it is shown as two
// segments.
struct Clock {
    std::int64_t hours {}, minutes {};
    double seconds {};
};

Clock clockOf(const HCHMSTimecode& timecode)
{
    Clock c;
    timecode.getHMSHours(&c.hours, &c.minutes, &c.seconds);
    return c;
}

// Saturates at the largest signed 64-bit value. This matters for the decimals, which can be up to
// 340 digits long. The test comes before the multiplication because signed overflow would be
// undefined.
std::int64_t integerOfDigits(std::string_view digits)
{
    constexpr auto limit = std::numeric_limits<std::int64_t>::max();
    std::int64_t value = 0;
    for (char c : digits) {
        const int digit = c - '0';
        if (value > (limit - digit) / 10)
            return limit;
        value = value * 10 + digit;
    }
    return value;
}

// The field scanner simply stops at a foreign character, so "1:2x" would pass as 1 and 2 without
// this check. Decoding whole code points lets white space outside ASCII through, and the test for
// c < 128 comes before the cast to char so that a larger code point cannot be cut down to a
// separator.
bool onlyFieldCharacters(std::string_view text)
{
    const auto space = plat::CharacterSet::whitespaceAndNewlines();
    std::size_t offset = 0;
    while (offset < text.size()) {
        const char32_t c = plat::decodeUTF8(text, offset);
        const bool field
            = (c >= '0' && c <= '9') || (c < 128 && Separators.find(static_cast<char>(c)) != std::string_view::npos);
        if (!field && !space.contains(c))
            return false;
    }
    return true;
}

} // namespace

plat::Ref<HCHMSTimecodeFormatDeputy> HCHMSTimecodeFormatDeputy::create()
{
    auto deputy = plat::makeObject<HCHMSTimecodeFormatDeputy>();
    deputy->setSecondsDecimalPlaces(3);
    deputy->setHas24HourRollover(false);
    return deputy;
}

void HCHMSTimecodeFormatDeputy::setSecondsDecimalPlaces(std::int64_t places)
{
    // Every path that sets the decimals comes through here, archives and clones included, so the
    // rest of the class can rely on 0 to 340. A formatter handed out earlier is the same object
    // and changes with it.
    m_secondsDecimalPlaces = std::clamp<std::int64_t>(places, 0, maximumDecimalPlaces);
    if (m_secondsDecimalPlacesFormatter)
        privateConfigureSecondsDecimalPlacesFormatter();
}

// Needs an existing formatter. The decimals are edited as a whole number with leading zeros, hence
// equal minimum and maximum integer digits; zero gets its own text, "000" for 3 decimals.
void HCHMSTimecodeFormatDeputy::privateConfigureSecondsDecimalPlacesFormatter() const
{
    auto& f = *m_secondsDecimalPlacesFormatter;
    f.setMinimumIntegerDigits(m_secondsDecimalPlaces);
    f.setMaximumIntegerDigits(m_secondsDecimalPlaces);
    f.setAttributedStringForZero(std::string(static_cast<std::size_t>(m_secondsDecimalPlaces), '0'));
}

plat::Ref<HCTimecodeSegmentNumberFormatter> HCHMSTimecodeFormatDeputy::secondsDecimalPlacesFormatter() const
{
    if (m_secondsDecimalPlaces == 0)
        return nullptr;
    // Made late and kept, so repeated calls answer the same object; the method is const, which is
    // why the member is mutable.
    if (!m_secondsDecimalPlacesFormatter) {
        m_secondsDecimalPlacesFormatter = HCTimecodeSegmentNumberFormatter::create();
        m_secondsDecimalPlacesFormatter->setMaximumFractionDigits(0);
        m_secondsDecimalPlacesFormatter->setMinimum(0.0);
        privateConfigureSecondsDecimalPlacesFormatter();
    }
    return m_secondsDecimalPlacesFormatter;
}

std::int64_t HCHMSTimecodeFormatDeputy::privateDigitsInHoursForObjectValue(const plat::Value& value) const
{
    auto* timecode = hms(value);
    // A value without a clock counts as 0 hours and so gets the usual two digits.
    const std::int64_t hours = timecode ? clockOf(*timecode).hours : 0;
    if (hours < 100 || m_has24HourRollover)
        return 2;
    std::int64_t digits = 0;
    for (std::int64_t h = hours; h > 0; h /= 10)
        ++digits;
    return digits;
}

std::optional<std::string> HCHMSTimecodeFormatDeputy::defaultNilSymbol() const
{
    const std::string& dash = formatDeputyEmDash();
    std::string symbol = dash + ":" + dash + ":" + dash;
    if (m_secondsDecimalPlaces > 0)
        symbol += "." + dash;
    return symbol;
}

std::string HCHMSTimecodeFormatDeputy::stringForObjectValue(
    const plat::Value& value, const HCFormatDeputyFormatter* formatter) const
{
    auto* timecode = hms(value);
    if (!timecode)
        return {};
    Clock c = clockOf(*timecode);
    // Only the local copy is reduced, so 49 hours show as 01 while the timecode keeps its days.
    if (m_has24HourRollover)
        c.hours %= 24;
    // The minus sign needs the consent of the formatter; without a formatter a negative time is
    // shown unsigned.
    std::string text = formatter && formatter->allowsNegative() && isNegativeValue(value) ? "-" : "";
    const std::int64_t d = m_secondsDecimalPlaces;
    if (d == 0) {
        // Rounds half up first and carries afterwards, because 59.6 seconds become 60: 00:59:59.6
        // turns into 01:00:00 instead of 00:59:60.
        auto seconds = static_cast<std::int64_t>(std::trunc(c.seconds + 0.5));
        for (; seconds >= 60; seconds -= 60)
            ++c.minutes;
        for (; c.minutes >= 60; c.minutes -= 60)
            ++c.hours;
        return text + plat::format("%02ld:%02ld:%02ld", c.hours, c.minutes, seconds);
    }
    const double p = std::pow(10.0, static_cast<double>(d));
    // Tests whether formatting would round the seconds up to 60. With 3 decimals, 59.9996 gives
    // 60000 / 1000 = 60 and carries into the minutes; 59.9994 gives 59999 and stays.
    if (std::trunc(std::trunc(c.seconds * p + 0.5) / p) == 60) {
        c.seconds = 0;
        if (++c.minutes == 60) {
            c.minutes = 0;
            ++c.hours;
        }
    }
    // The width d + 3 covers two integer digits, the point and d decimals, so 5.25 with 3 decimals
    // is padded to "05.250". The point is the only one in the text, which lets the replacement
    // below swap in the locale's separator.
    text += plat::format(
        "%02ld:%02ld:%0*.*lf", c.hours, c.minutes, static_cast<int>(d + 3), static_cast<int>(d), c.seconds);
    return plat::replaceOccurrences(text, ".", formatDeputyDecimalSeparator());
}

bool HCHMSTimecodeFormatDeputy::privateScanHMSNumberString(
    std::string_view text, std::span<std::int64_t> fields, std::int64_t maximum, std::int64_t* count) const
{
    std::string digits = stringByTrimmingNondecimalsFromEnd(text).value_or(std::string());
    if (digits.empty())
        return false;
    // Pads short runs on the right so that they read as seconds first. With 3 decimals, "12"
    // becomes "12000", 12 seconds, and "123" becomes "12300", 12.300 seconds. At least one digit
    // then stands ahead of the decimals, so size() - d cannot wrap around.
    const auto d = static_cast<std::size_t>(m_secondsDecimalPlaces);
    if (digits.size() < 3)
        digits.append(d, '0');
    else if (digits.size() < d + 2)
        digits.append(d + 2 - digits.size(), '0');
    // An odd number of digits ahead of the decimals gets a leading zero, so that cutting pairs
    // from the left lines up: "123456" becomes "0123456", read as 01, 23 and 456.
    if ((digits.size() - d) % 2 == 1)
        digits.insert(0, 1, '0');
    const std::int64_t limit = std::min<std::int64_t>(maximum, static_cast<std::int64_t>(fields.size()));
    const auto integerDigits = static_cast<std::int64_t>(digits.size() - d);
    const std::int64_t needed = d > 0 ? (limit - 1) * 2 : limit * 2;
    // One field per pair plus one for the decimals, capped at the limit. In a longer run the
    // leading digits fill the fields and the surplus at the right is ignored.
    const std::int64_t found = integerDigits < needed ? integerDigits / 2 + (d > 0 ? 1 : 0) : limit;
    const std::int64_t pairs = found - 1;
    for (std::int64_t i = 0; i < pairs; ++i)
        fields[static_cast<std::size_t>(i)]
            = integerOfDigits(std::string_view(digits).substr(static_cast<std::size_t>(2 * i), 2));
    // The last field is the odd one out: d digits when decimals are shown, otherwise one more
    // pair.
    if (found > 0) {
        const auto start = static_cast<std::size_t>(2 * pairs);
        fields[static_cast<std::size_t>(found - 1)]
            = integerOfDigits(std::string_view(digits).substr(start, d > 0 ? d : 2));
    }
    if (count)
        *count = found;
    return found > 0;
}

bool HCHMSTimecodeFormatDeputy::getObjectValue(
    plat::Value* out, std::string_view text, const HCFormatDeputyFormatter* formatter, std::string* errorDescription)
{
    const plat::Value current = formatter ? formatter->currentTimecode() : plat::Value();
    auto* timecode = hms(current);
    // Both pointers refer to the object in `current`: one reaches the clock fields, the other the
    // sign.
    auto* sign = basic(current);
    if (!timecode || !sign)
        return false;
    auto illegal = [&] {
        if (errorDescription)
            *errorDescription = std::string(IllegalCharacters);
        return false;
    };
    // Empty text is accepted: it clears the sign and leaves the clock fields alone.
    if (text.empty()) {
        sign->setIsNegative(false);
        if (out)
            *out = current;
        return true;
    }
    std::string rest;
    std::int64_t direction = 0;
    // All checks that can fail come before the first change to the timecode, so rejected text
    // leaves it as it was.
    if (!trimSignFromString(text, &rest, &direction, nullptr) || !onlyFieldCharacters(rest))
        return illegal();
    std::array<std::int64_t, 4> scanned {};
    std::int64_t count = 0;
    const auto separators = plat::CharacterSet::fromString(Separators);
    if (!privateScanStringIntoFieldArray(rest, scanned, 4, &count, separators))
        return illegal();
    // A single field means that no separator was typed. The digits are then scanned again and cut
    // into pairs, which overwrites both the fields and the count.
    const bool digitRun = count == 1;
    if (digitRun && !privateScanHMSNumberString(rest, scanned, 4, &count))
        return illegal();
    count = std::min(count, privateMaximumCurrentFields());

    const std::int64_t d = m_secondsDecimalPlaces;
    // Fields are taken from the right, so a short entry lacks its leading fields. With no decimals
    // "5:30" sets minutes and seconds and leaves the hours empty.
    std::int64_t i = count - 1;
    std::optional<std::int64_t> hours, minutes, seconds;
    std::int64_t decimals = 0;
    if (d > 0 && i >= 0) {
        decimals = scanned[static_cast<std::size_t>(i--)];
        const auto last = rest.find_last_of(Separators);
        if (!digitRun && last != std::string::npos) {
            // The scanner gives a plain number, so the count of typed digits decides its scale.
            // With 3 decimals, ".5" has k = 1 and becomes 500, while ".23456" has k = 5 and is
            // rounded to 235. A digit run is skipped because it was already cut to d digits.
            const auto k = static_cast<std::int64_t>(plat::utf16Length(std::string_view(rest).substr(last + 1)));
            if (k != d)
                decimals = std::llround(static_cast<double>(decimals) * std::pow(10.0, static_cast<double>(d - k)));
        }
    }
    if (i >= 0)
        seconds = scanned[static_cast<std::size_t>(i--)];
    if (i >= 0)
        minutes = scanned[static_cast<std::size_t>(i--)];
    if (i >= 0)
        hours = scanned[static_cast<std::size_t>(i--)];

    // In a signed entry absent fields count as zero; in an unsigned one they keep their current
    // value.
    if (direction != 0) {
        const double amount = privateDoubleFromIntegerPartAndFractionalPart(seconds.value_or(0), decimals, d);
        if (direction > 0)
            timecode->addHMSHours(hours.value_or(0), minutes.value_or(0), amount);
        else
            timecode->subtractHMSHours(hours.value_or(0), minutes.value_or(0), amount);
    } else {
        sign->setIsNegative(false);
        if (hours) {
            const std::int64_t currentHours = clockOf(*timecode).hours;
            // With the rollover the days are hidden from the user, so typing an hour must not drop
            // them: at 49 hours, entering 3 sets 3 + 48 = 51, which is again shown as 03.
            const bool keepDays = m_has24HourRollover && currentHours >= 24;
            timecode->setHMSHours(*hours + (keepDays ? currentHours - currentHours % 24 : 0));
        }
        if (minutes)
            timecode->setHMSMinutes(*minutes);
        if (seconds)
            timecode->setHMSSeconds(static_cast<double>(*seconds)
                + static_cast<double>(decimals) * std::pow(10.0, -static_cast<double>(d)));
    }
    if (out)
        *out = current;
    return true;
}

std::int64_t HCHMSTimecodeFormatDeputy::segmentCountInObjectValue(const plat::Value&) const
{
    return privateMaximumCurrentFields();
}

plat::Range HCHMSTimecodeFormatDeputy::substringRangeForSegmentWithTag(std::int64_t tag, const plat::Value& value) const
{
    // Offsets follow from the digits of the hours and single-unit separators. Two digits put
    // minutes, seconds and decimals at 3, 6 and 9; for 123 hours they start at 4, 7 and 10.
    const auto hours = static_cast<std::uint64_t>(privateDigitsInHoursForObjectValue(value));
    plat::Range range;
    switch (tag) {
    case 0:
        range = { 0, hours };
        break;
    case 1:
        range = { hours + 1, 2 };
        break;
    case 2:
        range = { hours + 4, 2 };
        break;
    case 3:
        range = { hours + 7, static_cast<std::uint64_t>(m_secondsDecimalPlaces) };
        break;
    default:
        return { 0, 0 };
    }
    // The minus sign belongs to the hours segment, which grows by one, and it pushes the other
    // segments one place to the right.
    if (isNegativeValue(value)) {
        if (tag == 0)
            ++range.length;
        else
            ++range.location;
    }
    return range;
}

std::int64_t HCHMSTimecodeFormatDeputy::segmentFieldWidthForTag(std::int64_t tag, const plat::Value& value) const
{
    return static_cast<std::int64_t>(substringRangeForSegmentWithTag(tag, value).length);
}

std::int64_t HCHMSTimecodeFormatDeputy::defaultSelectedSegmentTagInObjectValue(const plat::Value&) const
{
    return 2;
}

void HCHMSTimecodeFormatDeputy::segmentWithTag(
    std::int64_t tag, bool* hasPaddingAtLeft, bool* atRight, const plat::Value&) const
{
    // Padding is reported on the sides where a ":" stands. The separator ahead of the decimals
    // counts for neither neighbour.
    const bool left = tag == 1 || tag == 2;
    const bool right = tag == 0 || tag == 1;
    if (hasPaddingAtLeft)
        *hasPaddingAtLeft = left;
    if (atRight)
        *atRight = right;
}

void HCHMSTimecodeFormatDeputy::getObjectValueIncrementingSegmentWithTag(
    plat::Value* out, std::int64_t tag, std::int64_t increment, const plat::Value& value) const
{
    if (!out || !hms(value))
        return;
    // Steps a copy, so `value` keeps the time from before the step; the correction across zero
    // below reads it again.
    plat::Value result = copyOf(value);
    auto* stepped = hms(result);
    const auto a = static_cast<double>(increment < 0 ? -increment : increment);
    std::int64_t hours = 0, minutes = 0;
    double seconds = 0;
    if (tag == 0)
        hours = static_cast<std::int64_t>(a);
    else if (tag == 1)
        minutes = static_cast<std::int64_t>(a);
    else if (tag == 2)
        seconds = a;
    else
        seconds = a / std::trunc(std::pow(10.0, static_cast<double>(m_secondsDecimalPlaces)));
    if (increment > 0)
        stepped->addHMSHours(hours, minutes, seconds);
    else
        stepped->subtractHMSHours(hours, minutes, seconds);

    const bool negative = isNegativeValue(result);
    if (negative == isNegativeValue(value)) {
        *out = std::move(result);
        return;
    }
    // Across zero the field counts on and the lower fields keep their digits.
    const Clock before = clockOf(*hms(value));
    const bool secondsNonZero
        = std::trunc(before.seconds * std::pow(10.0, static_cast<double>(m_secondsDecimalPlaces)) + 0.5) != 0;
    switch (tag) {
    case 0:
        stepped->setHMSHours(before.minutes != 0 || secondsNonZero ? 1 : (negative ? 1 : 0));
        stepped->setHMSMinutes(before.minutes);
        stepped->setHMSSeconds(before.seconds);
        break;
    case 1:
        stepped->setHMSMinutes(secondsNonZero ? 1 : (negative ? 1 : 0));
        stepped->setHMSSeconds(before.seconds);
        break;
    case 2: {
        const double fraction = before.seconds - std::trunc(before.seconds);
        stepped->setHMSSeconds(fraction == 0 ? (negative ? 1.0 : 0.0) : 1.0 + fraction);
        break;
    }
    default:
        break;
    }
    *out = std::move(result);
}

bool HCHMSTimecodeFormatDeputy::getObjectValueForString(
    plat::Value* out, std::string_view text, std::int64_t tag, const plat::Value& value, std::string* errorDescription)
{
    auto* timecode = hms(value);
    if (!timecode)
        return false;
    auto formatter = formatterForSegmentTag(tag, value);
    plat::Value number;
    if (!formatter || !formatter->getObjectValue(&number, text, errorDescription))
        return false;
    const Clock c = clockOf(*timecode);
    if (tag < 3) {
        const std::int64_t field = massagedFieldValue(number.integerValue(), tag, value);
        if (tag == 0)
            timecode->setHMSHours(field);
        else if (tag == 1)
            timecode->setHMSMinutes(field);
        else if (tag == 2)
            timecode->setHMSSeconds(static_cast<double>(field) + (c.seconds - std::trunc(c.seconds)));
    } else {
        const double unit = std::trunc(std::pow(10.0, static_cast<double>(m_secondsDecimalPlaces)));
        timecode->setHMSSeconds(std::trunc(c.seconds) + number.doubleValue() / unit);
    }
    if (out)
        *out = copyOf(value);
    return true;
}

plat::Ref<plat::Formatter> HCHMSTimecodeFormatDeputy::formatterForSegmentTag(std::int64_t tag, const plat::Value&)
{
    if (tag == 0)
        return sharedDeputyLeadingIntegerNumberFormatter();
    if (tag < 3)
        return sharedDeputyFollowingTwoDigitNumberFormatter();
    return secondsDecimalPlacesFormatter();
}

plat::Ref<plat::Object> HCHMSTimecodeFormatDeputy::clone() const
{
    auto deputy = create();
    deputy->setSecondsDecimalPlaces(m_secondsDecimalPlaces);
    deputy->setHas24HourRollover(m_has24HourRollover);
    return deputy;
}

void HCHMSTimecodeFormatDeputy::encodeWithCoder(plat::Coder& coder) const
{
    if (coder.allowsKeyedCoding()) {
        coder.encodeInteger(classVersion, VersionKey);
        coder.encodeInteger(m_secondsDecimalPlaces, DecimalPlacesKey);
        coder.encodeInteger(m_has24HourRollover ? 1 : 0, RolloverKey);
        return;
    }
    const auto places = static_cast<std::int32_t>(m_secondsDecimalPlaces);
    const std::int32_t rollover = m_has24HourRollover ? 1 : 0;
    coder.encodeValues("ii", &places, &rollover);
}

plat::Ref<HCHMSTimecodeFormatDeputy> HCHMSTimecodeFormatDeputy::createWithCoder(plat::Coder& coder)
{
    auto deputy = plat::makeObject<HCHMSTimecodeFormatDeputy>();
    // Archives are outside input: the decimals are kept in range like any set value.
    if (coder.allowsKeyedCoding()) {
        (void)coder.decodeIntegerForKey(VersionKey);
        deputy->setSecondsDecimalPlaces(coder.decodeIntegerForKey(DecimalPlacesKey));
        deputy->m_has24HourRollover = coder.decodeIntegerForKey(RolloverKey) != 0;
    } else {
        (void)coder.versionForClassName(ArchivedClassName);
        std::int32_t places = 0, rollover = 0;
        coder.decodeValues("ii", &places, &rollover);
        deputy->setSecondsDecimalPlaces(places);
        deputy->m_has24HourRollover = rollover != 0;
    }
    return deputy;
}
