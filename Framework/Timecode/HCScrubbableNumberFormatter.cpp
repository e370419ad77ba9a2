/*
 * Formats and parses numbers for a scrubber in one of two types: each shown digit is a segment
 * tagged with its power of ten, or the whole number is a single segment with tag 0. The digit
 * operations format the value first, find the sign and digits in that text through layoutOf, and
 * work on the number read back from it, so tags, ranges and steps agree with what is shown.
 * Stepping and typing check their results against the bounds, or against nearly the whole 64-bit
 * range where none is set. Format changes are announced by notification.
 */
#include "Framework/Timecode/HCScrubbableNumberFormatter.h"

#include "Framework/Timecode/HCFormatDeputyUtilities.h"
#include "Framework/Timecode/Internal/HCFormatterCaches.h"
#include "Platform/Foundation/Coder.h"
#include "Platform/Foundation/Format.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/Scanner.h"
#include "Platform/Foundation/Text.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <vector>

PLAT_DEFINE_CLASS(HCScrubbableNumberFormatter)

namespace {

// The limits used where no bound is set, each one short of the end of the signed 64-bit range,
// which runs from -9223372036854775808 to 9223372036854775807.
constexpr std::int64_t DeFactoMinimumInteger = -9223372036854775807;
constexpr std::int64_t DeFactoMaximumInteger = 9223372036854775806;
// Steps that would take a value beyond ±2^63 are not taken.
constexpr long double SteppingLimit = 9223372036854775808.0L;
// Powers of ten beyond a double's range; no shown digit has such a tag.
constexpr std::int64_t LargestPowerOfTen = 308;
// The walks back inside the bounds after a step; beyond this many steps the bound is taken.
constexpr int MaximumWalkSteps = 10000;

// Widens to long double because a double holds integers exactly only up to 2^53; where the
// platform's long double is wider, large integers are compared with the bounds without being
// rounded first.
long double numberOf(const plat::Value& value)
{
    switch (value.type()) {
    case plat::Value::Type::Integer:
        return static_cast<long double>(value.integerValue());
    case plat::Value::Type::Unsigned:
        return static_cast<long double>(value.unsignedValue());
    default:
        return value.doubleValue();
    }
}

// Segment operations read any value as a number; none stays none.
plat::Value numeric(const plat::Value& value)
{
    if (value.isNull() || value.isNumber())
        return value;
    return plat::Value(value.doubleValue());
}

const plat::CharacterSet& asciiDigits()
{
    static const auto* s_digits = new plat::CharacterSet(plat::CharacterSet::fromString("0123456789"));
    return *s_digits;
}

// One set shared by all formatters and built on first use by legalCharacterSet. It keeps the
// decimal separator of that moment until resetScrubbableNumberFormatterLegalCharacters empties it.
std::optional<plat::CharacterSet>& cachedLegalCharacters()
{
    static auto* s_set = new std::optional<plat::CharacterSet>;
    return *s_set;
}

// Takes the text only if all of it is a number; empty text, a leftover character or a value out of
// range gives the fallback. std::from_chars ignores the locale, which is why layoutOf writes "."
// whatever the separator is.
double readAsciiNumber(const std::string& text, double fallback)
{
    double result = fallback;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), result);
    if (error != std::errc() || end != text.data() + text.size())
        return fallback;
    return result;
}

} // namespace

void resetScrubbableNumberFormatterLegalCharacters()
{
    cachedLegalCharacters().reset();
}

// Where the sign and the digits of a value's text stand, in UTF-16 units; digits are counted
// from the minus sign on.
struct HCScrubbableNumberFormatter::TextLayout {
    std::string text;
    std::optional<std::uint64_t> minus;
    // One location per digit, leading digit first, so the vector's index is the segment index.
    std::vector<std::uint64_t> digits;
    std::string digitCharacters;
    std::uint64_t digitsEnd {};
    // "-12.5" whatever the separators, for reading back.
    std::string ascii;
};

// Walks the text once, counting bytes for decoding and UTF-16 units for the ranges. "-1,234.5"
// with "." as separator gives minus 0, digits 1, 3, 4, 5 and 7, digitsEnd 8 and ascii "-1234.5";
// the grouping comma takes up a place but is left out of ascii.
HCScrubbableNumberFormatter::TextLayout HCScrubbableNumberFormatter::layoutOf(const plat::Value& value) const
{
    TextLayout layout;
    layout.text = stringForObjectValue(value);
    const std::string& text = layout.text;
    const std::string separator = decimalSeparator();
    const auto minusByte = text.find('-');
    std::uint64_t location = 0;
    std::size_t offset = 0;
    while (offset < text.size()) {
        const std::size_t start = offset;
        // Matched before decoding because a separator may be several bytes or characters long.
        if (!separator.empty() && std::string_view(text).substr(offset).starts_with(separator)) {
            offset += separator.size();
            location += plat::utf16Length(separator);
            layout.ascii += '.';
            continue;
        }
        const char32_t c = plat::decodeUTF8(text, offset);
        // Only the first minus counts as the sign, and digits standing before it are passed over.
        if (c == '-' && start == minusByte) {
            layout.minus = location;
            layout.ascii += '-';
        } else if (c >= '0' && c <= '9' && (minusByte == std::string::npos || start > minusByte)) {
            layout.digits.push_back(location);
            layout.digitCharacters += static_cast<char>(c);
            layout.ascii += static_cast<char>(c);
            layout.digitsEnd = location + 1;
        }
        // A character beyond U+FFFF is a surrogate pair in UTF-16 and takes two units.
        location += c > 0xFFFF ? 2 : 1;
    }
    return layout;
}

plat::Ref<HCScrubbableNumberFormatter> HCScrubbableNumberFormatter::create()
{
    auto formatter = plat::makeObject<HCScrubbableNumberFormatter>();
    formatter->prepareScrubbableNumberFormatterOfType(DigitScrubbingType);
    return formatter;
}

plat::Ref<HCScrubbableNumberFormatter> HCScrubbableNumberFormatter::createWholeNumberType()
{
    auto formatter = plat::makeObject<HCScrubbableNumberFormatter>();
    formatter->prepareScrubbableNumberFormatterOfType(WholeNumberScrubbingType);
    return formatter;
}

// Names each field, so a new member must be added here as well as to encodeWithCoder and
// createWithCoder, or clones and archives lose it.
HCScrubbableNumberFormatter::HCScrubbableNumberFormatter(const HCScrubbableNumberFormatter& other)
    : plat::NumberFormatter(other)
    , HCScrubbableFormatter(other)
    , m_scrubbingType(other.m_scrubbingType)
    , m_fractionDigitsForSingleDigitScrubbingType(other.m_fractionDigitsForSingleDigitScrubbingType)
    , m_fractionDigitsForWholeNumberScrubbingType(other.m_fractionDigitsForWholeNumberScrubbingType)
    , m_integerDigitsForSingleDigitScrubbingType(other.m_integerDigitsForSingleDigitScrubbingType)
    , m_integerDigitsForWholeNumberScrubbingType(other.m_integerDigitsForWholeNumberScrubbingType)
{
}

void HCScrubbableNumberFormatter::prepareScrubbableNumberFormatterOfType(std::int64_t type)
{
    // The platform formatter already has the plain (non-ICU) behaviour and no number style.
    m_fractionDigitsForSingleDigitScrubbingType = 6;
    m_integerDigitsForSingleDigitScrubbingType = 1;
    // Makes the stored type differ from the new one, since setScrubbingType returns early on an
    // equal type and would then not apply the digit counts.
    m_scrubbingType = -1;
    setScrubbingType(type);
}

void HCScrubbableNumberFormatter::postFormatChanged()
{
    // Formatters always live in a Ref; a copy being built has none yet and posts nothing.
    if (auto self = weak_from_this().lock())
        plat::NotificationCenter::defaultCenter()->post(HCScrubbableFormatterFormatChangedNotification, self);
}

// Applies the digit counts kept for the new type. One call can post several notifications, because
// the digit setters post on their own when their value changes.
void HCScrubbableNumberFormatter::setScrubbingType(std::int64_t type)
{
    if (type == m_scrubbingType)
        return;
    m_scrubbingType = type;
    const bool digits = isDigitType();
    const std::int64_t fraction
        = digits ? m_fractionDigitsForSingleDigitScrubbingType : m_fractionDigitsForWholeNumberScrubbingType;
    setMinimumFractionDigits(fraction);
    setMaximumFractionDigits(fraction);
    setMinimumIntegerDigits(
        digits ? m_integerDigitsForSingleDigitScrubbingType : m_integerDigitsForWholeNumberScrubbingType);
    postFormatChanged();
}

// Leaves the counts kept per scrubbing type alone, so the next change of type overwrites what is
// set here. The zero text is rebuilt before the post, so observers find it matching the new digit
// count.
void HCScrubbableNumberFormatter::setMinimumFractionDigits(std::int64_t digits)
{
    if (digits == minimumFractionDigits())
        return;
    Super::setMinimumFractionDigits(digits);
    prepareAttributedStringForZero();
    postFormatChanged();
}

void HCScrubbableNumberFormatter::setMinimumIntegerDigits(std::int64_t digits)
{
    if (digits == minimumIntegerDigits())
        return;
    Super::setMinimumIntegerDigits(digits);
    prepareAttributedStringForZero();
    postFormatChanged();
}

void HCScrubbableNumberFormatter::setMinimum(std::optional<double> bound)
{
    if (minimum() && bound && *minimum() == *bound)
        return;
    Super::setMinimum(bound);
    postFormatChanged();
}

void HCScrubbableNumberFormatter::setMaximum(std::optional<double> bound)
{
    if (maximum() && bound && *maximum() == *bound)
        return;
    Super::setMaximum(bound);
    postFormatChanged();
}

void HCScrubbableNumberFormatter::setZeroSymbol(std::optional<std::string> symbol)
{
    const bool none = !symbol;
    Super::setZeroSymbol(std::move(symbol));
    if (none)
        prepareAttributedStringForZero();
}

// Two integer digits, three fraction digits and "." as separator give "00.000". One integer zero
// is written even when the minimum is 0.
std::string HCScrubbableNumberFormatter::defaultStringForZero() const
{
    const std::int64_t integerDigits = std::max<std::int64_t>(minimumIntegerDigits(), 1);
    const std::int64_t fractionDigits = minimumFractionDigits();
    std::string text(static_cast<std::size_t>(integerDigits), '0');
    if (fractionDigits > 0) {
        text += decimalSeparator();
        text.append(static_cast<std::size_t>(fractionDigits), '0');
    }
    return text;
}

void HCScrubbableNumberFormatter::prepareAttributedStringForZero()
{
    setAttributedStringForZero(defaultStringForZero());
}

bool HCScrubbableNumberFormatter::hasCustomZeroSymbol() const
{
    return zeroSymbol() && *zeroSymbol() != defaultStringForZero();
}

// A zero shown by a custom symbol is not cut into digits: the segment methods ask here and treat
// the symbol as one segment with tag 0.
bool HCScrubbableNumberFormatter::isCustomZero(const plat::Value& value) const
{
    return !value.isNull() && numberOf(numeric(value)) == 0 && hasCustomZeroSymbol();
}

plat::Value HCScrubbableNumberFormatter::deFactoMinimum() const
{
    return minimum() ? plat::Value(*minimum()) : plat::Value(DeFactoMinimumInteger);
}

plat::Value HCScrubbableNumberFormatter::deFactoMaximum() const
{
    return maximum() ? plat::Value(*maximum()) : plat::Value(DeFactoMaximumInteger);
}

plat::Value HCScrubbableNumberFormatter::scrubbableMinimum() const
{
    return minimum() ? plat::Value(*minimum()) : plat::Value();
}

plat::Value HCScrubbableNumberFormatter::scrubbableMaximum() const
{
    return maximum() ? plat::Value(*maximum()) : plat::Value();
}

// Without a bound on that side, a number past the de facto limit shows the limit's text; with one
// set, the number goes to the platform formatter as it is.
std::string HCScrubbableNumberFormatter::stringForObjectValue(const plat::Value& value) const
{
    if (value.isNumber()) {
        const long double number = numberOf(value);
        if (!maximum() && number > static_cast<long double>(DeFactoMaximumInteger))
            return Super::stringForObjectValue(plat::Value(DeFactoMaximumInteger));
        if (!minimum() && number < static_cast<long double>(DeFactoMinimumInteger))
            return Super::stringForObjectValue(plat::Value(DeFactoMinimumInteger));
    }
    return Super::stringForObjectValue(value);
}

bool HCScrubbableNumberFormatter::getObjectValue(plat::Value* out, std::string_view text, std::string* errorDescription)
{
    if (nilSymbol().empty() && text.empty()) {
        if (out)
            *out = plat::Value(0ull);
        return true;
    }
    // The bounds clamp instead of refusing; they come off through the platform's setters, so
    // nothing is posted.
    const auto min = minimum();
    const auto max = maximum();
    Super::setMinimum(std::nullopt);
    Super::setMaximum(std::nullopt);
    plat::Value result;
    const bool parsed = Super::getObjectValue(&result, text, errorDescription);
    // Put back before the failure return, so a refused text does not leave the formatter without
    // bounds. The object itself is changed during the parse, so it must not be used from another
    // thread meanwhile.
    Super::setMinimum(min);
    Super::setMaximum(max);
    if (!parsed)
        return false;
    // With a maximum of 100 the text "250" gives 100. A result that is not a number is passed on
    // as it is.
    if (result.isNumber()) {
        if (max && numberOf(result) > *max)
            result = plat::Value(*max);
        else if (min && numberOf(result) < *min)
            result = plat::Value(*min);
    }
    if (out)
        *out = std::move(result);
    return true;
}

// Accepts text that is, or may still grow into, a number. With "." as separator and fractions
// allowed, "-", "." and "-.5" pass; in the whole-number type without fraction digits only a minus
// sign and digits do, so "." and ".5" are refused. A refusal gives no reason.
bool HCScrubbableNumberFormatter::isPartialStringValid(
    std::string_view partial, std::string*, std::string* errorDescription)
{
    if (errorDescription)
        errorDescription->clear();
    if (partial.empty())
        return true;
    std::size_t first = 0;
    if (plat::CharacterSet::whitespaceAndNewlines().contains(plat::decodeUTF8(partial, first)))
        return false;
    const bool digitsOnly = !isDigitType() && minimumFractionDigits() == 0;
    auto scanner = plat::Scanner::localizedScannerWithString(partial);
    scanner.scanString("-");
    const std::string separator = scanner.decimalSeparator();
    const std::uint64_t beforeSeparator = scanner.scanLocation();
    if (scanner.scanString(separator)) {
        if (plat::utf16Length(separator) > 1)
            return false;
        if (scanner.isAtEnd())
            return !digitsOnly;
        // The separator is read again with the number.
        scanner.setScanLocation(beforeSeparator);
    }
    if (!scanner.isAtEnd()) {
        if (digitsOnly)
            (void)scanner.scanCharactersFromSet(asciiDigits());
        else
            (void)scanner.scanDouble(nullptr);
    }
    return scanner.isAtEnd();
}

// Gives the number the text shows, not the one held. With six fraction digits 9.9999999 shows
// "10.000000": its leading digit has tag 1, while the held value would give tag 0 and put each
// segment one place off. Text without digits falls back to the held value.
double HCScrubbableNumberFormatter::sanitizedValue(const plat::Value& value) const
{
    const plat::Value number = numeric(value);
    const TextLayout layout = layoutOf(number);
    if (layout.digits.empty())
        return static_cast<double>(numberOf(number));
    return readAsciiNumber(layout.ascii, static_cast<double>(numberOf(number)));
}

// Finds the power of ten of the leftmost shown digit: 1234.5 gives 3, or 5 when at least six
// integer digits are shown. Small values end at the floor set by the integer digits: 0.005 gives 0
// with a minimum of one, and -1, the first place after the separator, with none.
std::int64_t HCScrubbableNumberFormatter::leadingSegmentTag(double value) const
{
    std::int64_t power = 0;
    const double magnitude = std::fabs(value);
    // log10 of 0 is minus infinity, which no integer can hold, so 0 and non-finite numbers keep
    // power 0.
    if (value != 0 && std::isfinite(magnitude)) {
        power = static_cast<std::int64_t>(std::trunc(std::log10(magnitude)));
        // log10 may land a hair off an exact power of ten.
        if (power >= 0 && magnitude < std::pow(10.0, static_cast<double>(power)))
            --power;
        else if (power >= 0 && magnitude >= std::pow(10.0, static_cast<double>(power + 1)))
            ++power;
    }
    return std::max(minimumIntegerDigits() - 1, power);
}

std::int64_t HCScrubbableNumberFormatter::segmentCountInObjectValue(const plat::Value& value) const
{
    if (!isDigitType())
        return 1;
    if (value.isNull())
        return nilSymbol().empty() ? 0 : 1;
    if (isCustomZero(value))
        return 1;
    // Zeros added by the format are segments too: 1.5 shown as "1.500000" has seven.
    return static_cast<std::int64_t>(layoutOf(numeric(value)).digits.size());
}

std::int64_t HCScrubbableNumberFormatter::segmentTagForIndex(std::int64_t index, const plat::Value& value) const
{
    if (!isDigitType() || value.isNull() || isCustomZero(value))
        return 0;
    return leadingSegmentTag(sanitizedValue(value)) - index;
}

// The inverse of segmentTagForIndex: a tag above the leading digit comes out negative, which
// getObjectValueForString takes as a missing segment. A tag below the last shown digit still gets
// an index, past the end.
std::int64_t HCScrubbableNumberFormatter::segmentIndexForTag(std::int64_t tag, const plat::Value& value) const
{
    if (!isDigitType() || value.isNull() || isCustomZero(value))
        return 0;
    return leadingSegmentTag(sanitizedValue(value)) - tag;
}

std::int64_t HCScrubbableNumberFormatter::segmentFieldWidthForTag(std::int64_t tag, const plat::Value& value) const
{
    if (value.isNull())
        return nilSymbol().empty()
            ? 0
            : std::max<std::int64_t>(static_cast<std::int64_t>(plat::utf16Length(nilSymbol())), 1);
    if (isCustomZero(value))
        return std::max<std::int64_t>(static_cast<std::int64_t>(plat::utf16Length(*zeroSymbol())), 1);
    if (!isDigitType()) {
        const auto length = static_cast<std::int64_t>(substringRangeForSegmentWithTag(tag, value).length);
        // One less than the range's length when fraction digits are shown: "12.50" has a range of
        // 5 and a width of 4, so the two cannot stand in for each other.
        return minimumFractionDigits() > 0 ? std::max<std::int64_t>(length - 1, 0) : length;
    }
    const double shown = sanitizedValue(value);
    const std::int64_t leading = leadingSegmentTag(shown);
    if (leading - tag < 0)
        return 0;
    return shown < 0 && tag == leading ? 2 : 1;
}

std::int64_t HCScrubbableNumberFormatter::defaultSelectedSegmentTagInObjectValue(const plat::Value&) const
{
    return 0;
}

void HCScrubbableNumberFormatter::segmentWithTag(
    std::int64_t, bool* hasPaddingAtLeft, bool* atRight, const plat::Value&) const
{
    if (hasPaddingAtLeft)
        *hasPaddingAtLeft = false;
    if (atRight)
        *atRight = false;
}

// For "-12.5" cut into digits, tag 1 gives {0, 2}, sign included, tag 0 gives {2, 1} and tag -1
// gives {4, 1}. In the whole-number type the range runs from the sign, or else the first digit, to
// digitsEnd, so separators in between count. A tag without a shown digit falls back to one unit at
// the start.
plat::Range HCScrubbableNumberFormatter::substringRangeForSegmentWithTag(
    std::int64_t tag, const plat::Value& value) const
{
    if (tag == HCScrubbableFormatterNoSegmentTag)
        return { 0, 0 };
    if (value.isNull())
        return { 0, plat::utf16Length(nilSymbol()) };
    if (isCustomZero(value))
        return { 0, plat::utf16Length(*zeroSymbol()) };
    const TextLayout layout = layoutOf(numeric(value));
    const std::uint64_t start = layout.minus ? *layout.minus : (layout.digits.empty() ? 0 : layout.digits.front());
    if (!isDigitType()) {
        if (layout.digits.empty())
            return { start, 0 };
        return { start, layout.digitsEnd - start };
    }
    const double shown = readAsciiNumber(layout.ascii, static_cast<double>(numberOf(numeric(value))));
    const std::int64_t leading = leadingSegmentTag(shown);
    if (shown < 0 && tag == leading)
        return { start, 2 };
    const std::int64_t index = leading - tag;
    if (index >= 0 && index < static_cast<std::int64_t>(layout.digits.size()))
        return { layout.digits[static_cast<std::size_t>(index)], 1 };
    return { start, 1 };
}

// Adds steps of 10^powerOfTen to a shown value. Tags of 0 and above add directly; fraction tags
// first scale the tagged digit up to the units place, so the step itself is an addition of whole
// numbers.
double HCScrubbableNumberFormatter::incrementValue(double value, std::int64_t increment, std::int64_t powerOfTen) const
{
    const double unit = std::round(std::pow(10.0, static_cast<double>(powerOfTen < 0 ? -powerOfTen : powerOfTen)));
    const auto k = static_cast<double>(increment);
    if (powerOfTen >= 0) {
        double result = k * unit + value;
        // Crossing zero keeps the face value of the digits below the tag: 12.5 down two tens
        // gives -2.5, not -7.5.
        if ((value > 0 && result < 0) || (value < 0 && result > 0)) {
            const double magnitude = std::trunc(std::fabs(result) / unit) * unit + std::fmod(std::fabs(value), unit);
            result = result < 0 ? -magnitude : magnitude;
        }
        return result;
    }
    // 1.25 stepped up once at tag -1 becomes 12.5: whole 12, fraction 0.5, then 13.5 / 10 = 1.35.
    const double scaled = value * unit;
    const double whole = std::trunc(scaled);
    const double places = static_cast<double>(std::max<std::int64_t>(maximumFractionDigits() + powerOfTen, 0));
    const double rounding = std::pow(10.0, places);
    // Rounds the digits below the tag to the places still shown, which removes noise left by the
    // multiplication. With six fraction digits and tag -1, five places remain.
    const double fraction = std::round(std::fabs(scaled - whole) * rounding) / rounding;
    const double stepped = k + whole;
    // The fraction takes the sign of the stepped whole, so the lower digits keep their face value
    // across zero: 0.25 down five tenths gives 2 - 5 = -3, then -3.5 / 10 = -0.35.
    return (stepped >= 0 ? stepped + fraction : stepped - fraction) / unit;
}

// Hands back the bound itself, not a double made from it: the de facto maximum would round up to
// 2^63.
plat::Value HCScrubbableNumberFormatter::clampToMinMax(double value) const
{
    const plat::Value max = deFactoMaximum();
    if (value > numberOf(max))
        return max;
    const plat::Value min = deFactoMinimum();
    if (value < numberOf(min))
        return min;
    return plat::Value(value);
}

void HCScrubbableNumberFormatter::getObjectValueIncrementingSegmentWithTag(
    plat::Value* out, std::int64_t tag, std::int64_t increment, const plat::Value& value) const
{
    if (!out)
        return;
    const plat::Value start = value.isNull() ? defaultObjectPrototype() : numeric(value);
    const long double target
        = numberOf(start) + static_cast<long double>(increment) * std::pow(10.0L, static_cast<long double>(tag));
    // The negated <= also refuses a target that is not a number. The tag check catches
    // HCScrubbableFormatterNoSegmentTag as well; in each case the starting value is given back
    // unstepped.
    if (tag > LargestPowerOfTen || tag < -LargestPowerOfTen || !(std::fabs(target) <= SteppingLimit)) {
        *out = start;
        return;
    }
    const double shown = sanitizedValue(start);
    if (!isDigitType()) {
        *out = clampToMinMax(shown + static_cast<double>(increment));
        return;
    }
    // With a maximum of 10, 7 stepped up at tag 1 gives 17, and one step back gives 7: the digits
    // below the tag stay as they were instead of turning into the bound's.
    double stepped = incrementValue(shown, increment, tag);
    const long double max = numberOf(deFactoMaximum());
    const long double min = numberOf(deFactoMinimum());
    // Back inside one unit of the tag at a time. A step that no longer moves the value (the
    // unit below its precision) or a walk too long for a scrubber ends at the bound itself.
    for (int steps = 0; stepped > max; ++steps) {
        const double next = incrementValue(stepped, -1, tag);
        if (next == stepped || steps == MaximumWalkSteps) {
            *out = deFactoMaximum();
            return;
        }
        stepped = next;
    }
    for (int steps = 0; stepped < min; ++steps) {
        const double next = incrementValue(stepped, 1, tag);
        if (next == stepped || steps == MaximumWalkSteps) {
            *out = deFactoMinimum();
            return;
        }
        stepped = next;
    }
    *out = plat::Value(stepped);
}

// Takes text for one segment. In the whole-number type that is the entire value, read and clamped
// by getObjectValue; in the digit type it is a single digit, with a minus sign allowed on the
// leading segment only.
bool HCScrubbableNumberFormatter::getObjectValueForString(
    plat::Value* out, std::string_view text, std::int64_t tag, const plat::Value& value, std::string* errorDescription)
{
    const plat::Value start = value.isNull() ? defaultObjectPrototype() : numeric(value);
    if (segmentIndexForTag(tag, start) < 0) {
        if (errorDescription)
            *errorDescription = plat::format("segment with tag %d doesn't exist", static_cast<std::int32_t>(tag));
        return false;
    }
    plat::Value result;
    if (!isDigitType()) {
        if (!getObjectValue(&result, text, errorDescription))
            return false;
    } else {
        const TextLayout layout = layoutOf(start);
        const double shown = readAsciiNumber(layout.ascii, static_cast<double>(numberOf(start)));
        const std::int64_t leading = leadingSegmentTag(shown);
        auto scanner = plat::Scanner::localizedScannerWithString(text);
        const bool minusTyped = tag == leading && scanner.scanString("-");
        std::string digits;
        if (!scanner.scanCharactersFromSet(asciiDigits(), &digits))
            return false;
        if (digits.size() > 1) {
            if (errorDescription)
                *errorDescription = "Too many digits in string";
            return false;
        }
        if (!scanner.isAtEnd())
            return false;
        const double typed = digits[0] - '0';
        // Typing 7 at tag 0 of "-12.5": the leading tag is 1, so index 1 is replaced, "12.5"
        // becomes "17.5", and the sign is put back to give -17.5.
        const std::int64_t index = leading - tag;
        double magnitude = 0;
        if (index < static_cast<std::int64_t>(layout.digits.size())) {
            // Replace the shown digit and read the text back, so no binary noise creeps in.
            std::string ascii = layout.ascii;
            if (!ascii.empty() && ascii.front() == '-')
                ascii.erase(0, 1);
            std::size_t seen = 0;
            for (char& c : ascii) {
                if (c >= '0' && c <= '9' && static_cast<std::int64_t>(seen++) == index) {
                    c = digits[0];
                    break;
                }
            }
            magnitude = readAsciiNumber(ascii, std::fabs(shown));
        } else {
            // Below the shown digits, where the digit is 0.
            magnitude = std::fabs(shown) + typed * std::pow(10.0, static_cast<double>(tag));
        }
        // The leading segment carries the sign; the others keep it.
        const bool negative = tag == leading ? minusTyped : shown < 0;
        // Typing 3 without a minus over the leading digit of -12.5 therefore gives 32.5.
        result = plat::Value(negative ? -magnitude : magnitude);
    }
    // A digit that would take the value past a bound is refused, not clamped, and without a
    // reason: with a maximum of 50, typing 7 over the 1 of 12 fails.
    if (result.isNumber() && numberOf(clampToMinMax(static_cast<double>(numberOf(result)))) != numberOf(result))
        return false;
    if (out)
        *out = std::move(result);
    return true;
}

// The one segment of the whole-number type is the entire text, so this formatter itself checks and
// reads it.
plat::Ref<plat::Formatter> HCScrubbableNumberFormatter::formatterForSegmentTag(std::int64_t, const plat::Value&)
{
    if (isDigitType())
        return nullptr;
    return selfAs<HCScrubbableNumberFormatter>();
}

bool HCScrubbableNumberFormatter::answersCompanion(HCScrubbableCompanion companion) const
{
    // Lists each enumerator and has no default, so the compiler can warn when a companion is
    // added. Consumers send an operation overridden in this class only if its case answers true.
    switch (companion) {
    case HCScrubbableCompanion::NilSymbol:
    case HCScrubbableCompanion::DefaultObjectPrototype:
    case HCScrubbableCompanion::Minimum:
    case HCScrubbableCompanion::Maximum:
    case HCScrubbableCompanion::SegmentFieldContainsDecimalSeparator:
    case HCScrubbableCompanion::FloatIncrement:
    case HCScrubbableCompanion::LegalCharacterSet:
        return true;
    case HCScrubbableCompanion::DefaultNilSymbol:
    case HCScrubbableCompanion::SecondaryColorRange:
    case HCScrubbableCompanion::SetCurrentTimecode:
        return false;
    }
    return false;
}

bool HCScrubbableNumberFormatter::respondsToSelector(plat::Selector selector) const
{
    // The interface's false is final: a companion refused by answersCompanion is not looked up in
    // the platform formatter.
    if (auto answer = respondsToScrubbableSelector(selector))
        return *answer;
    return Super::respondsToSelector(selector);
}

// True in just the case where the float increment below changes the value, so the two conditions
// must stay opposites of each other.
bool HCScrubbableNumberFormatter::segmentFieldContainsDecimalSeparatorForTag(std::int64_t, const plat::Value&) const
{
    return !isDigitType() && minimumFractionDigits() != 0;
}

// Adds to the held number, not the shown one, so digits beyond the shown places survive the step.
void HCScrubbableNumberFormatter::getObjectValueIncrementingSegmentWithTagByFloatIncrement(
    plat::Value* out, std::int64_t, double increment, const plat::Value& value) const
{
    if (!out)
        return;
    const plat::Value start = value.isNull() ? defaultObjectPrototype() : numeric(value);
    if (isDigitType() || minimumFractionDigits() == 0) {
        *out = start;
        return;
    }
    *out = clampToMinMax(static_cast<double>(numberOf(start)) + increment);
}

std::optional<plat::CharacterSet> HCScrubbableNumberFormatter::legalCharacterSet() const
{
    // Whole numbers without a fraction name no set, so any character may start typing and
    // isPartialStringValid does the refusing.
    if (!isDigitType() && minimumFractionDigits() == 0)
        return std::nullopt;
    auto& set = cachedLegalCharacters();
    if (!set)
        set = plat::CharacterSet::fromString(formatDeputyDecimalSeparator() + "-0123456789");
    return set;
}

plat::Ref<plat::Object> HCScrubbableNumberFormatter::clone() const
{
    return plat::makeObject<HCScrubbableNumberFormatter>(*this);
}

namespace {

// Existing keyed archives are read by these exact spellings, so changing one loses that setting.
constexpr std::string_view VersionKey = "QSCNFVersion";
constexpr std::string_view ScrubbingTypeKey = "QSCNFScrubbingType";
constexpr std::string_view FractionDigitsForSingleDigitKey = "QSCNFFractionDigitsForSingleDigitScrubbingType";
constexpr std::string_view FractionDigitsForWholeNumberKey = "QSCNFFractionDigitsForWholeNumberScrubbingType";
constexpr std::string_view IntegerDigitsForSingleDigitKey = "QSCNFIntegerDigitsForSingleDigitScrubbingType";
constexpr std::string_view IntegerDigitsForWholeNumberKey = "QSCNFIntegerDigitsForWholeNumberScrubbingType";
constexpr std::string_view ArchivedClassName = "NSQorScrubbableNumberFormatter";

// The unkeyed record stores 32-bit integers; larger settings are pinned to the nearest end instead
// of wrapping.
std::int32_t narrow(std::int64_t value)
{
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(
        value, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

} // namespace

void HCScrubbableNumberFormatter::encodeWithCoder(plat::Coder& coder) const
{
    Super::encodeWithCoder(coder);
    if (coder.allowsKeyedCoding()) {
        coder.encodeInteger(classVersion, VersionKey);
        coder.encodeInteger(m_scrubbingType, ScrubbingTypeKey);
        coder.encodeInteger(m_fractionDigitsForSingleDigitScrubbingType, FractionDigitsForSingleDigitKey);
        coder.encodeInteger(m_fractionDigitsForWholeNumberScrubbingType, FractionDigitsForWholeNumberKey);
        coder.encodeInteger(m_integerDigitsForSingleDigitScrubbingType, IntegerDigitsForSingleDigitKey);
        coder.encodeInteger(m_integerDigitsForWholeNumberScrubbingType, IntegerDigitsForWholeNumberKey);
        return;
    }
    // An unkeyed record has no names, so the order must match the assignments in createWithCoder:
    // type, then fraction digits, then integer digits, each with the digit type before the
    // whole-number type.
    const std::int32_t values[] = { narrow(m_scrubbingType), narrow(m_fractionDigitsForSingleDigitScrubbingType),
        narrow(m_fractionDigitsForWholeNumberScrubbingType), narrow(m_integerDigitsForSingleDigitScrubbingType),
        narrow(m_integerDigitsForWholeNumberScrubbingType) };
    coder.encodeValues("iiiii", &values[0], &values[1], &values[2], &values[3], &values[4]);
}

// Writes the fields directly, not through setScrubbingType, which would put the per-type counts
// over the digit settings in force and post a change.
plat::Ref<HCScrubbableNumberFormatter> HCScrubbableNumberFormatter::createWithCoder(plat::Coder& coder)
{
    auto formatter = plat::makeObject<HCScrubbableNumberFormatter>();
    formatter->decodeSettings(coder);
    if (coder.allowsKeyedCoding()) {
        (void)coder.decodeIntegerForKey(VersionKey);
        formatter->m_scrubbingType = coder.decodeIntegerForKey(ScrubbingTypeKey);
        formatter->m_fractionDigitsForSingleDigitScrubbingType
            = coder.decodeIntegerForKey(FractionDigitsForSingleDigitKey);
        formatter->m_fractionDigitsForWholeNumberScrubbingType
            = coder.decodeIntegerForKey(FractionDigitsForWholeNumberKey);
        formatter->m_integerDigitsForSingleDigitScrubbingType
            = coder.decodeIntegerForKey(IntegerDigitsForSingleDigitKey);
        formatter->m_integerDigitsForWholeNumberScrubbingType
            = coder.decodeIntegerForKey(IntegerDigitsForWholeNumberKey);
    } else {
        // Every version so far wrote the same record.
        (void)coder.versionForClassName(ArchivedClassName);
        std::int32_t values[5] {};
        coder.decodeValues("iiiii", &values[0], &values[1], &values[2], &values[3], &values[4]);
        formatter->m_scrubbingType = values[0];
        formatter->m_fractionDigitsForSingleDigitScrubbingType = values[1];
        formatter->m_fractionDigitsForWholeNumberScrubbingType = values[2];
        formatter->m_integerDigitsForSingleDigitScrubbingType = values[3];
        formatter->m_integerDigitsForWholeNumberScrubbingType = values[4];
    }
    // Depends on the digit counts and the separator, so it comes after the decoding.
    formatter->prepareAttributedStringForZero();
    return formatter;
}
