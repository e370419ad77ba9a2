/*
 * Converts feet-and-frames values to text and back, and lets a single field of that text be
 * stepped or retyped. The separator setting and the quarter-frames flag decide the layout, the
 * characters read as separators and the number of fields. Whole-text entry goes through sign
 * trimming, a split at the separators and, for a run of digits, a cut from the right; the fields
 * then either replace those of the current timecode or are added to or subtracted from it. Typed
 * entry edits the timecode object it was given, while stepping works on a copy.
 */
#include "Framework/Timecode/HCFFTimecodeFormatDeputy.h"
#include "Framework/Timecode/Internal/HCDeputyValues.h"

#include "Framework/Timecode/HCFormatDeputyUtilities.h"
#include "Framework/Timecode/HCTimecodeProtocols.h"
#include "Framework/Timecode/HCTimecodeSegmentNumberFormatter.h"
#include "Platform/Foundation/AssertionHandler.h"
#include "Platform/Foundation/Coder.h"
#include "Platform/Foundation/Format.h"
#include "Platform/Foundation/Scanner.h"

#include <algorithm>
#include <array>
#include <limits>
#include <vector>

PLAT_DEFINE_CLASS(HCFFTimecodeFormatDeputy)

namespace {

using namespace hcdeputy;

constexpr std::string_view SourceFile = "Framework/HCFFTimecodeFormatDeputy";
constexpr std::string_view IllegalCharacters = "Illegal characters.";
// The archive keys and the archived class name are part of the stored format and differ from the
// C++ class name; renaming them would stop existing archives from being read.
constexpr std::string_view VersionKey = "NSQorFFTimecodeFormatDeputyVersion";
constexpr std::string_view SeparatorKey = "QFTFSeparator";
constexpr std::string_view QuarterFramesKey = "QFTFDisplaysQuarterFrames";
constexpr std::string_view ArchivedClassName = "NSQorFFTimecodeFormatDeputy";

// Null when the value holds no feet-frames timecode, so callers test the result before using it.
HCFeetFramesTimecode* film(const plat::Value& value)
{
    return dynamic_cast<HCFeetFramesTimecode*>(value.object().get());
}

struct FeetFrames {
    std::int64_t feet {}, frames {}, quarterFrames {};
};

FeetFrames fieldsOf(const HCFeetFramesTimecode& timecode)
{
    FeetFrames f;
    timecode.getFFFeet(&f.feet, &f.frames, &f.quarterFrames);
    return f;
}

// Expects digits only and gives 0 for an empty view. The test runs before the multiplication, so a
// run too long for 64 bits stops at the largest int64 instead of overflowing.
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

} // namespace

plat::Ref<HCFFTimecodeFormatDeputy> HCFFTimecodeFormatDeputy::create()
{
    auto deputy = plat::makeObject<HCFFTimecodeFormatDeputy>();
    deputy->m_separator = 1;
    return deputy;
}

// Input is looser than output: comma, period and semicolon are read as separators in either style,
// but "+" only when it is also the one displayed.
std::string HCFFTimecodeFormatDeputy::privateSeparators() const
{
    if (m_separator == 1)
        return m_displaysQuarterFrames ? ",.;+/" : ",.;:+";
    return m_displaysQuarterFrames ? ",.;/" : ",.;";
}

std::optional<plat::CharacterSet> HCFFTimecodeFormatDeputy::legalCharacterSet() const
{
    std::string characters = m_separator == 1 ? "0123456789,.;+" : "0123456789,.;";
    if (m_displaysQuarterFrames)
        characters += "/";
    return plat::CharacterSet::fromString(characters);
}

std::optional<std::string> HCFFTimecodeFormatDeputy::defaultNilSymbol() const
{
    const std::string& dash = formatDeputyEmDash();
    std::string symbol = dash + privateSeparatorString() + dash;
    if (m_displaysQuarterFrames)
        symbol += "/" + dash;
    return symbol;
}

std::int64_t HCFFTimecodeFormatDeputy::feetDigits(const plat::Value& value) const
{
    auto* timecode = film(value);
    const std::int64_t feet = timecode ? fieldsOf(*timecode).feet : 0;
    std::int64_t digits = 0;
    for (std::int64_t f = feet; f > 0; f /= 10)
        ++digits;
    // Four is the minimum because the text pads feet with %04ld; 12345 feet take five digits, and
    // the segment ranges shift with them.
    return std::max<std::int64_t>(digits, 4);
}

std::string HCFFTimecodeFormatDeputy::stringForObjectValue(
    const plat::Value& value, const HCFormatDeputyFormatter* formatter) const
{
    auto* timecode = film(value);
    if (!timecode)
        return {};
    const FeetFrames f = fieldsOf(*timecode);
    // The minus sign needs a formatter that allows negatives; without a formatter the text shows
    // the bare magnitude.
    std::string text = formatter && formatter->allowsNegative() && isNegativeValue(value) ? "-" : "";
    text += plat::format("%04ld%@", f.feet, privateSeparatorString());
    std::string frames = m_displaysQuarterFrames ? plat::format("%02ld/%ld", f.frames, f.quarterFrames)
                                                 : plat::format("%02ld", f.frames);
    if (m_separator == 0)
        frames = stringWithDigitSpacesForLeadingZeroes(frames);
    return text + frames;
}

std::string HCFFTimecodeFormatDeputy::privateNumberStringWithNormalizedSeparatorCount(std::string_view text) const
{
    const auto separators = plat::CharacterSet::fromString(privateSeparators());
    plat::Scanner scanner(text);
    std::uint64_t count = 0;
    // Alternates between counting a run of separators and skipping to the next one, and stops if
    // neither moves. Adjacent separators count one by one.
    while (!scanner.isAtEnd()) {
        std::string run;
        if (scanner.scanCharactersFromSet(separators, &run))
            count += plat::utf16Length(run);
        else if (!scanner.scanUpToCharactersFromSet(separators))
            break;
    }
    std::string result(text);
    // A text without separators stays as it is, so getObjectValue can still recognise it as a
    // plain digit run.
    if (count == 1)
        result += ".";
    return result;
}

bool HCFFTimecodeFormatDeputy::privateScanFFNumberString(std::string_view text, std::span<std::int64_t> fields,
    std::int64_t maximum, std::int64_t* count, std::optional<std::int64_t> quarterFrames) const
{
    if (maximum < 1 || maximum > 3) {
        plat::assertionFailureInMethod("privateScanFFNumberString:intoFieldArray:length:indexAtEnd:", this, SourceFile,
            __LINE__,
            "-[HCFFTimecodeFormatDeputy privateScanFFNumberString:intoFieldArray:length:indexAtEnd:] unexpected value "
            "for fieldLen");
        return false;
    }
    std::string digits = stringByTrimmingNondecimalsFromEnd(text).value_or(std::string());
    if (digits.empty())
        return false;
    const bool withQuarters = quarterFrames.has_value();
    // The cut below takes exactly one digit for the quarter frames, so the value appended here has
    // to be a single digit.
    if (withQuarters)
        digits += std::to_string(*quarterFrames);
    const std::size_t length = digits.size();
    // The length, including an appended quarter digit, tells how many fields were typed. Without
    // quarters, "05" is frames only and "105" is 1 foot, 5 frames. With quarter 2 appended, "1205"
    // becomes "12052" and gives three fields.
    std::int64_t found = 1;
    if (length == 2)
        found = withQuarters ? 2 : 1;
    else if (length == 3)
        found = 2;
    else if (length >= 4)
        found = withQuarters ? 3 : 2;
    // Keeps the writes inside the caller's span; if fields must go, the leftmost ones are dropped.
    found = std::min({ found, maximum, static_cast<std::int64_t>(fields.size()) });
    // Padding to four feet digits, two frame digits and perhaps a quarter digit guarantees that
    // the cuts from the right never run past the start.
    const std::size_t padded = withQuarters ? 7 : 6;
    if (digits.size() < padded)
        digits.insert(0, padded - digits.size(), '0');
    // From the right: quarter frames, two frame digits, the feet.
    std::vector<std::int64_t> parts;
    std::string_view rest(digits);
    if (withQuarters) {
        parts.push_back(integerOfDigits(rest.substr(rest.size() - 1)));
        rest.remove_suffix(1);
    }
    parts.push_back(integerOfDigits(rest.substr(rest.size() - 2)));
    rest.remove_suffix(2);
    parts.push_back(integerOfDigits(rest));
    // The parts were collected from right to left, so they are stored reversed: 2, 5, 12 becomes
    // 12, 5, 2.
    for (std::int64_t i = 0; i < found; ++i)
        fields[static_cast<std::size_t>(found - 1 - i)] = parts[static_cast<std::size_t>(i)];
    if (count)
        *count = found;
    return true;
}

// Returns false without an error text when there is no formatter or its current value is not a
// suitable timecode; text that can't be read reports illegal characters.
bool HCFFTimecodeFormatDeputy::getObjectValue(
    plat::Value* out, std::string_view text, const HCFormatDeputyFormatter* formatter, std::string* errorDescription)
{
    const plat::Value current = formatter ? formatter->currentTimecode() : plat::Value();
    auto* timecode = film(current);
    auto* sign = basic(current);
    if (!timecode || !sign)
        return false;
    auto illegal = [&] {
        if (errorDescription)
            *errorDescription = std::string(IllegalCharacters);
        return false;
    };
    // Empty text is accepted: it clears the sign and leaves the fields alone.
    if (text.empty()) {
        sign->setIsNegative(false);
        if (out)
            *out = current;
        return true;
    }
    std::string rest;
    std::int64_t direction = 0;
    if (!trimSignFromString(text, &rest, &direction, nullptr))
        return illegal();
    if (m_displaysQuarterFrames)
        rest = privateNumberStringWithNormalizedSeparatorCount(rest);
    std::array<std::int64_t, 3> scanned {};
    std::int64_t count = 0;
    if (!privateScanStringIntoFieldArray(rest, scanned, 3, &count, plat::CharacterSet::fromString(privateSeparators())))
        return illegal();
    // Two fields with quarter frames shown are taken as a digit run and its quarter, so 1205 and 2
    // become 12, 5 and 2.
    if (m_displaysQuarterFrames && count == 2) {
        const std::int64_t quarters = scanned[1];
        if (!privateScanFFNumberString(std::to_string(scanned[0]), scanned, 3, &count, quarters))
            return illegal();
    } else if (count == 1) {
        std::optional<std::int64_t> quarters;
        // A relative entry must not bring in the current quarter: "+5" becomes "50", that is 5
        // frames and 0 quarters to add. An absolute "5" on a value with 3 quarters becomes "53"
        // and keeps them.
        if (m_displaysQuarterFrames)
            quarters = direction != 0 ? 0 : fieldsOf(*timecode).quarterFrames;
        if (!privateScanFFNumberString(rest, scanned, 3, &count, quarters))
            return illegal();
    }
    count = std::min(count, privateMaximumCurrentFields());

    // Fields are handed out from the right, so a short entry fills the smallest units first. A
    // missing field stays empty, which leaves it unchanged in an absolute entry and counts as 0 in
    // a relative one.
    std::int64_t i = count - 1;
    std::optional<std::int64_t> feet, frames, quarterFrames;
    if (m_displaysQuarterFrames && i >= 0)
        quarterFrames = scanned[static_cast<std::size_t>(i--)];
    if (i >= 0)
        frames = scanned[static_cast<std::size_t>(i--)];
    if (i >= 0)
        feet = scanned[static_cast<std::size_t>(i--)];

    if (direction != 0) {
        if (direction > 0)
            timecode->addFeet(feet.value_or(0), frames.value_or(0), quarterFrames.value_or(0));
        else
            timecode->subtractFeet(feet.value_or(0), frames.value_or(0), quarterFrames.value_or(0));
    } else {
        // A text without a sign is absolute and positive, even if the current value was negative.
        // Feet are set before frames so that frames running past a foot can still carry into the
        // feet.
        sign->setIsNegative(false);
        if (feet)
            timecode->setFFFeet(*feet);
        if (frames)
            timecode->setFFFrames(*frames);
        if (quarterFrames)
            timecode->setFFQuarterFrames(*quarterFrames);
    }
    if (out)
        *out = current;
    return true;
}

std::int64_t HCFFTimecodeFormatDeputy::segmentCountInObjectValue(const plat::Value&) const
{
    return privateMaximumCurrentFields();
}

std::int64_t HCFFTimecodeFormatDeputy::segmentTagForIndex(std::int64_t index, const plat::Value&) const
{
    return index;
}

std::int64_t HCFFTimecodeFormatDeputy::segmentIndexForTag(std::int64_t tag, const plat::Value&) const
{
    // Tags equal indexes, and a negative tag passes through unchanged. Tag 2 has an index only
    // while quarter frames are shown.
    if (tag <= 1)
        return tag;
    if (tag == 2)
        return m_displaysQuarterFrames ? 2 : -1;
    return -1;
}

std::int64_t HCFFTimecodeFormatDeputy::segmentFieldWidthForTag(std::int64_t tag, const plat::Value& value) const
{
    switch (tag) {
    case 0:
        // The minus sign belongs to the feet segment, so −12 feet is five characters wide.
        return feetDigits(value) + (isNegativeValue(value) ? 1 : 0);
    case 1:
        return 2;
    case 2:
        return 1;
    default:
        return 0;
    }
}

std::int64_t HCFFTimecodeFormatDeputy::defaultSelectedSegmentTagInObjectValue(const plat::Value&) const
{
    return 1;
}

void HCFFTimecodeFormatDeputy::segmentWithTag(
    std::int64_t tag, bool* hasPaddingAtLeft, bool* atRight, const plat::Value&) const
{
    if (tag < 0 || tag > 2)
        return;
    // Reports whether a separator stands on either side of the segment; unknown tags leave both
    // flags untouched.
    if (hasPaddingAtLeft)
        *hasPaddingAtLeft = tag != 0;
    if (atRight)
        *atRight = tag == 0 || (tag == 1 && m_displaysQuarterFrames);
}

// Offsets follow from the feet width plus one character per separator. In "0012+05/2" the frames
// start at 5 and the quarter at 8; a minus sign moves both by one.
plat::Range HCFFTimecodeFormatDeputy::substringRangeForSegmentWithTag(std::int64_t tag, const plat::Value& value) const
{
    const auto feet = static_cast<std::uint64_t>(segmentFieldWidthForTag(0, value));
    switch (tag) {
    case 0:
        return { 0, feet };
    case 1:
        return { feet + 1, 2 };
    case 2:
        return { feet + 4, 1 };
    default:
        return { 0, 0 };
    }
}

void HCFFTimecodeFormatDeputy::getObjectValueIncrementingSegmentWithTag(
    plat::Value* out, std::int64_t tag, std::int64_t increment, const plat::Value& value) const
{
    if (!out || !film(value))
        return;
    plat::Value result = copyOf(value);
    auto* stepped = film(result);
    // The step is passed as a magnitude, since addFeet and subtractFeet refuse negative amounts;
    // the direction picks the call.
    const std::int64_t a = increment < 0 ? -increment : increment;
    if (tag >= 0 && tag <= 2) {
        const std::int64_t feet = tag == 0 ? a : 0, frames = tag == 1 ? a : 0, quarters = tag == 2 ? a : 0;
        if (increment > 0)
            stepped->addFeet(feet, frames, quarters);
        else
            stepped->subtractFeet(feet, frames, quarters);
    }
    const bool negative = isNegativeValue(result);
    if (negative != isNegativeValue(value)) {
        // Across zero the field counts on and the lower fields keep their digits.
        const FeetFrames before = fieldsOf(*film(value));
        const bool quarterShown = m_displaysQuarterFrames;
        // Plain arithmetic would change the lower digits: one foot down from 0 feet 5 frames would
        // no longer show 5 frames. Here the feet become 1 and the frames are put back to 5, with
        // the sign left by the step. With nothing below, the feet are 1 when going negative and 0
        // when coming back.
        if (tag == 0) {
            const bool lowerNonZero = before.frames != 0 || (quarterShown && before.quarterFrames != 0);
            stepped->setFFFeet(lowerNonZero ? 1 : (negative ? 1 : 0));
            stepped->setFFFrames(before.frames);
            if (quarterShown)
                stepped->setFFQuarterFrames(before.quarterFrames);
        } else if (tag == 1 && quarterShown) {
            stepped->setFFFrames(before.quarterFrames != 0 ? 1 : (negative ? 1 : 0));
            stepped->setFFQuarterFrames(before.quarterFrames);
        }
    }
    *out = std::move(result);
}

bool HCFFTimecodeFormatDeputy::getObjectValueForString(
    plat::Value* out, std::string_view text, std::int64_t tag, const plat::Value& value, std::string* errorDescription)
{
    auto* timecode = film(value);
    if (!timecode)
        return false;
    // An unknown tag gets no formatter, so it fails here before a setter is reached. After a
    // successful parse the field is written into the timecode held by `value`, and `out` receives
    // a copy.
    auto formatter = formatterForSegmentTag(tag, value);
    plat::Value number;
    if (!formatter || !formatter->getObjectValue(&number, text, errorDescription))
        return false;
    const std::int64_t field = massagedFieldValue(number.integerValue(), tag, value);
    if (tag == 2)
        timecode->setFFQuarterFrames(field);
    else if (tag == 1)
        timecode->setFFFrames(field);
    else if (tag == 0)
        timecode->setFFFeet(field);
    if (out)
        *out = copyOf(value);
    return true;
}

plat::Ref<plat::Formatter> HCFFTimecodeFormatDeputy::formatterForSegmentTag(std::int64_t tag, const plat::Value&)
{
    switch (tag) {
    case 0:
        return sharedDeputyLeadingIntegerNumberFormatter();
    case 1:
        return sharedDeputyFollowingTwoDigitNumberFormatter();
    case 2:
        return sharedDeputyOneDigitNumberFormatter();
    default:
        return nullptr;
    }
}

plat::Ref<plat::Object> HCFFTimecodeFormatDeputy::clone() const
{
    auto deputy = create();
    // A new setting has to be added here and in both archive forms, or copies and decoded deputies
    // would lose it.
    deputy->m_separator = m_separator;
    deputy->m_displaysQuarterFrames = m_displaysQuarterFrames;
    return deputy;
}

void HCFFTimecodeFormatDeputy::encodeWithCoder(plat::Coder& coder) const
{
    if (coder.allowsKeyedCoding()) {
        coder.encodeInteger(classVersion, VersionKey);
        coder.encodeInteger(m_separator, SeparatorKey);
        coder.encodeBool(m_displaysQuarterFrames, QuarterFramesKey);
        return;
    }
    // The unkeyed form stores 32-bit integers, so a wider separator is clamped instead of being
    // cut to its low bits.
    const auto separator = static_cast<std::int32_t>(std::clamp<std::int64_t>(
        m_separator, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
    const std::int32_t quarters = m_displaysQuarterFrames ? 1 : 0;
    coder.encodeValues("ii", &separator, &quarters);
}

plat::Ref<HCFFTimecodeFormatDeputy> HCFFTimecodeFormatDeputy::createWithCoder(plat::Coder& coder)
{
    auto deputy = plat::makeObject<HCFFTimecodeFormatDeputy>();
    if (coder.allowsKeyedCoding()) {
        (void)coder.decodeIntegerForKey(VersionKey);
        deputy->m_separator = coder.decodeIntegerForKey(SeparatorKey);
        deputy->m_displaysQuarterFrames = coder.decodeBoolForKey(QuarterFramesKey);
    } else {
        (void)coder.versionForClassName(ArchivedClassName);
        std::int32_t separator = 0, quarters = 0;
        // Unkeyed values carry no names: the type string and the order, separator then quarters,
        // must match encodeWithCoder.
        coder.decodeValues("ii", &separator, &quarters);
        deputy->m_separator = separator;
        deputy->m_displaysQuarterFrames = quarters != 0;
    }
    return deputy;
}
