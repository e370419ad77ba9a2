/*
 * Turns SMPTE timecode values into text such as 01:02:03:04 and typed text back into values, and
 * lets single segments of that text be located, stepped and replaced. Four display flags decide
 * which fields exist, and formatting, parsing, segment indexes and the archive all depend on them.
 * Typed text passes through a character check, scanFields() and typedFields(), which hands out the
 * numbers from the right; the result is then applied to the formatter's current timecode. One
 * parsing path keeps the fields that were not typed, the other sets them to 0. Setters work on the
 * timecode object a value holds, so a const plat::Value can still change; code that must leave its
 * input alone takes a copyOf() first.
 */
#include "Framework/Timecode/HCSMPTETimecodeFormatDeputy.h"
#include "Framework/Timecode/Internal/HCDeputyValues.h"

#include "Framework/Timecode/HCFormatDeputyUtilities.h"
#include "Framework/Timecode/HCTimecodeProtocols.h"
#include "Framework/Timecode/HCTimecodeSegmentNumberFormatter.h"
#include "Framework/Timecode/HCVideoTimecode.h"
#include "Framework/Timecode/Internal/HCHighOrderTyping.h"
#include "Framework/Timecode/Internal/HCTimecodeCast.h"
#include "Platform/Foundation/AssertionHandler.h"
#include "Platform/Foundation/Coder.h"
#include "Platform/Foundation/Format.h"
#include "Platform/Foundation/Text.h"

#include <algorithm>
#include <vector>

PLAT_DEFINE_CLASS(HCSMPTETimecodeFormatDeputy)

namespace {

using namespace hcdeputy;

constexpr std::string_view SourceFile = "Framework/HCSMPTETimecodeFormatDeputy";
constexpr std::string_view IllegalCharacters = "Illegal characters.";
// These keys are shared by encodeWithCoder() and createWithCoder(). A changed key no longer finds
// its setting in archives already written.
constexpr std::string_view VersionKey = "NSQorSMPTETimecodeFormatDeputyVersion";
constexpr std::string_view DisplaysSubframesKey = "QSTFDisplaysSubframes";
constexpr std::string_view DisplaysQuarterFramesKey = "QSTFDisplaysQuarterFrames";
constexpr std::string_view DisplaysHoursKey = "QSTFDisplaysHours";
constexpr std::string_view Has24HourRolloverKey = "QSTFHas24HourRollover";
constexpr std::string_view ArchivedClassName = "NSQorSMPTETimecodeFormatDeputy";

// The pointer is writable even though the value is const: a setter called through it changes the
// timecode that the value holds. Callers test it for null before use.
HCSMPTETimecode* smpte(const plat::Value& value)
{
    return timecodeCast<HCSMPTETimecode>(value);
}

// A value that is not an HCVideoTimecode gets mode 0, which leads to two-digit frames.
std::int64_t modeOf(const plat::Value& value)
{
    auto* timecode = timecodeCast<HCVideoTimecode>(value);
    return timecode ? timecode->timecodeMode() : 0;
}

void setError(std::string* errorDescription, std::string_view text)
{
    if (errorDescription)
        *errorDescription = std::string(text);
}

struct Fields {
    std::int64_t hours {}, minutes {}, seconds {}, frames {}, subframes {}, quarterFrames {};
};

Fields fieldsOf(const HCSMPTETimecode& timecode)
{
    Fields f;
    timecode.getSMPTEHours(&f.hours, &f.minutes, &f.seconds, &f.frames, &f.subframes, &f.quarterFrames);
    return f;
}

// "%0*ld": at least `width` digits, a minus sign before the padding. Writes into a buffer with room
// for the widest field (sign, 20 digits) or the width asked; returns the end.
char* appendPadded(char* out, std::int64_t number, std::int64_t width)
{
    // Fields nearly always have two digits.
    if (number >= 0 && number < 100 && width == 2) {
        out[0] = static_cast<char>('0' + number / 10);
        out[1] = static_cast<char>('0' + number % 10);
        return out + 2;
    }
    // The digits are collected lowest first and copied out in reverse at the end.
    char digits[24];
    std::size_t count = 0;
    // Negating in unsigned arithmetic also works for the smallest 64-bit number, whose positive
    // counterpart does not fit the signed type.
    std::uint64_t magnitude = number < 0 ? 0 - static_cast<std::uint64_t>(number) : static_cast<std::uint64_t>(number);
    do {
        digits[count++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude > 0);
    if (number < 0)
        *out++ = '-';
    // The sign is not counted in the width: -5 at width 2 becomes -05.
    for (auto i = static_cast<std::int64_t>(count); i < width; ++i)
        *out++ = '0';
    while (count > 0)
        *out++ = digits[--count];
    return out;
}

// The last separator character of a text, 0 when it has none.
char lastSeparator(std::string_view text, std::string_view separators)
{
    for (auto it = text.rbegin(); it != text.rend(); ++it) {
        if (separators.find(*it) != std::string_view::npos)
            return *it;
    }
    return 0;
}

// Digits, separators and white space only.
bool onlyFieldCharacters(std::string_view text, std::string_view separators)
{
    // Built on first use and never destroyed, so it stays valid during program shutdown.
    static const auto* s_space = new plat::CharacterSet(plat::CharacterSet::whitespaceAndNewlines());
    const auto& space = *s_space;
    // Byte by byte while the text is ASCII, as it nearly always is.
    std::size_t offset = 0;
    for (; offset < text.size(); ++offset) {
        const auto c = static_cast<unsigned char>(text[offset]);
        // The offset stays on this byte, so the decoding loop below takes over exactly here.
        if (c >= 0x80)
            break;
        if (!(c >= '0' && c <= '9') && separators.find(static_cast<char>(c)) == std::string_view::npos
            && !space.contains(c))
            return false;
    }
    while (offset < text.size()) {
        const char32_t c = plat::decodeUTF8(text, offset);
        // The test for c < 128 must come before the narrowing cast. Without it U+013A would be cut
        // down to 0x3A and pass as a colon.
        const bool fieldCharacter
            = (c >= '0' && c <= '9') || (c < 128 && separators.find(static_cast<char>(c)) != std::string_view::npos);
        if (!fieldCharacter && !space.contains(c))
            return false;
    }
    return true;
}

constexpr std::string_view Separators = ",.;:";
constexpr std::string_view QuarterFrameSeparators = ",.;:/";

} // namespace

// The fields of a text assigned from the right; absent ones were not typed.
struct HCSMPTETimecodeFormatDeputy::TypedFields {
    // Its members are optional, so a field that was not typed stays distinct from a typed 0.
    HCSMPTEFieldValues time;
    std::optional<std::int64_t> division; // quarter frames when they are shown, else subframes
};

// Works from the last number leftwards: {12, 34} without a division is 12 seconds and 34 frames,
// while {1, 2, 3} with one is 1 second, 2 frames and division 3. The caller decides whether the
// rightmost number is a division, as the numbers alone cannot tell.
HCSMPTETimecodeFormatDeputy::TypedFields HCSMPTETimecodeFormatDeputy::typedFields(
    const std::array<std::int64_t, 5>& scanned, std::int64_t count, bool divisionIsRightmost) const
{
    TypedFields typed;
    std::int64_t i = count - 1;
    if (divisionIsRightmost && i >= 0)
        typed.division = scanned[static_cast<std::size_t>(i--)];
    if (i >= 0)
        typed.time.frames = scanned[static_cast<std::size_t>(i--)];
    if (i >= 0)
        typed.time.seconds = scanned[static_cast<std::size_t>(i--)];
    if (i >= 0)
        typed.time.minutes = scanned[static_cast<std::size_t>(i--)];
    // With hours hidden a number left over at this point is ignored rather than moved into another
    // field.
    if (i >= 0 && m_displaysHours)
        typed.time.hours = scanned[static_cast<std::size_t>(i--)];
    return typed;
}

// Hours and rollover are on by default here; createWithCoder() bypasses this method and takes its
// settings from the archive.
plat::Ref<HCSMPTETimecodeFormatDeputy> HCSMPTETimecodeFormatDeputy::create()
{
    auto deputy = plat::makeObject<HCSMPTETimecodeFormatDeputy>();
    deputy->m_displaysHours = true;
    deputy->m_has24HourRollover = true;
    return deputy;
}

// Minutes, seconds and frames are always present, so the result runs from 3 to 5. The scan arrays
// hold 5 numbers to match; one more kind of field would need them enlarged.
std::int64_t HCSMPTETimecodeFormatDeputy::privateMaximumCurrentFields() const
{
    return 3 + (m_displaysHours ? 1 : 0) + (hasFrameDivision() ? 1 : 0);
}

std::int64_t HCSMPTETimecodeFormatDeputy::privateDigitsForFramesWithTimecodeMode(std::int64_t mode)
{
    return mode == 14 || mode == 15 ? 3 : 2;
}

// The slash is a separator only while quarter frames are displayed; otherwise a text containing it
// fails the character check.
std::string_view HCSMPTETimecodeFormatDeputy::privateSeparators() const
{
    return m_displaysQuarterFrames ? QuarterFrameSeparators : Separators;
}

std::optional<plat::CharacterSet> HCSMPTETimecodeFormatDeputy::legalCharacterSet() const
{
    return plat::CharacterSet::fromString("0123456789" + std::string(privateSeparators()));
}

std::optional<std::string> HCSMPTETimecodeFormatDeputy::defaultNilSymbol() const
{
    return nilSymbolOfSettings();
}

bool HCSMPTETimecodeFormatDeputy::isDefaultNilSymbol(std::string_view text) const
{
    return text == nilSymbolOfSettings();
}

const std::string& HCSMPTETimecodeFormatDeputy::nilSymbolOfSettings() const
{
    // Asked for every typed text; the symbol depends only on three display settings.
    static const auto symbols = [] {
        // One entry per combination, indexed by bits: 1 for hours, 2 for a division, 4 for quarter
        // frames. The return statement must build its index from the same bits.
        std::array<std::string, 8> all;
        for (unsigned settings = 0; settings < all.size(); ++settings) {
            const bool hours = settings & 1, division = settings & 2, quarterFrames = settings & 4;
            const int count = 3 + (hours ? 1 : 0) + (division ? 1 : 0);
            for (int i = 0; i < count; ++i) {
                // Only the last separator varies. Index 7 has five dashes with a slash before the
                // fifth, index 3 the same with a full stop, and index 1 four dashes with colons
                // alone.
                if (i > 0)
                    all[settings] += i < count - 1 || !division ? ":" : (quarterFrames ? "/" : ".");
                all[settings] += formatDeputyEmDash();
            }
        }
        return all;
    }();
    return symbols[(m_displaysHours ? 1u : 0u) | (hasFrameDivision() ? 2u : 0u) | (m_displaysQuarterFrames ? 4u : 0u)];
}

std::string HCSMPTETimecodeFormatDeputy::stringForObjectValue(
    const plat::Value& value, const HCFormatDeputyFormatter* formatter) const
{
    auto* timecode = smpte(value);
    if (!timecode)
        return {};
    // Intended: a value shown without hours keeps no hours.
    if (!m_displaysHours)
        timecode->setSMPTEHours(0);
    const Fields f = fieldsOf(*timecode);
    // With rollover 25 hours are shown as 01. Without it the number stops at 99, so 120 hours are
    // shown as 99 and the field keeps its two digits.
    const std::int64_t hours = m_has24HourRollover ? f.hours % 24 : std::min<std::int64_t>(f.hours, 99);
    // Built by hand in a stack buffer: this runs for every drawn timecode. Five fields of at most 21
    // characters (widths here are at most 3), four separators and a sign fit.
    char buffer[5 * 21 + 5];
    char* p = buffer;
    // The sign needs a formatter that allows negatives; without a formatter a negative value is
    // written unsigned.
    if (formatter && formatter->allowsNegative() && isNegativeValue(value))
        *p++ = '-';
    if (m_displaysHours) {
        p = appendPadded(p, hours, 2);
        *p++ = ':';
    }
    p = appendPadded(p, f.minutes, 2);
    *p++ = ':';
    // The separator after the seconds tells the counting apart: a semicolon for drop frame, a
    // colon otherwise.
    p = appendPadded(p, f.seconds, 2);
    *p++ = timecode->isDropFrame() ? ';' : ':';
    p = appendPadded(p, f.frames, privateDigitsForFramesWithTimecodeMode(modeOf(value)));
    // Subframes win when both division flags are set. segmentIndexForTag() and
    // segmentTagForIndex() follow the same precedence, so the segments match this text.
    if (m_displaysSubframes) {
        *p++ = '.';
        p = appendPadded(p, f.subframes, 2);
    } else if (m_displaysQuarterFrames) {
        *p++ = '/';
        p = appendPadded(p, f.quarterFrames, 1);
    }
    std::string text(buffer, static_cast<std::size_t>(p - buffer));
    return text;
}

// Splits a run of digits typed without separators into fields, counted from the right. With hours
// and no division 1234567 becomes 1:23:45:67 at two-digit frames; at three-digit frames 12345
// becomes 12:345. Text without digits gives an empty string.
std::string HCSMPTETimecodeFormatDeputy::privateInsertSeparatorsIntoSMPTENumberString(
    std::string_view text, std::int64_t mode) const
{
    const std::string digits = stringByTrimmingNondecimalsFromEnd(text).value_or(std::string());
    // Widths from the right: the division if shown, frames, seconds, and minutes if hours are
    // shown. The leftmost field has no entry, because it takes the remaining digits.
    std::vector<std::size_t> widths;
    if (hasFrameDivision())
        widths.push_back(m_displaysSubframes ? 2 : 1);
    widths.push_back(static_cast<std::size_t>(privateDigitsForFramesWithTimecodeMode(mode)));
    widths.push_back(2);
    if (m_displaysHours)
        widths.push_back(2);
    // Groups from the right; the last takes whatever digits remain.
    std::vector<std::string> groups;
    std::size_t end = digits.size();
    for (std::size_t i = 0; end > 0; ++i) {
        // Past the listed widths the group takes everything left, which also ends the loop.
        const std::size_t width = i < widths.size() ? widths[i] : end;
        const std::size_t start = end > width ? end - width : 0;
        groups.push_back(digits.substr(start, end - start));
        end = start;
    }
    std::string result;
    for (std::size_t i = groups.size(); i-- > 0;) {
        result += groups[i];
        // Group 0 is the division when one is shown, so the join before it is the one at i == 1.
        if (i == 1 && hasFrameDivision())
            result += m_displaysSubframes ? "." : "/";
        else if (i > 0)
            result += ":";
    }
    return result;
}

// Reads the numbers of a text from left to right into `fields`. The output is meaningful only when
// this returns true.
bool HCSMPTETimecodeFormatDeputy::scanFields(
    std::string_view text, std::int64_t mode, std::array<std::int64_t, 5>& fields, std::int64_t& count) const
{
    static const auto* s_separators = new plat::CharacterSet(plat::CharacterSet::fromString(Separators));
    static const auto* s_quarterFrameSeparators
        = new plat::CharacterSet(plat::CharacterSet::fromString(QuarterFrameSeparators));
    const auto& separators = m_displaysQuarterFrames ? *s_quarterFrameSeparators : *s_separators;
    if (!privateScanStringIntoFieldArray(text, fields, 5, &count, separators))
        return false;
    // A single number means that nothing separated the digits, so they are split by field width
    // and scanned again. A short entry such as 5 comes back unchanged.
    if (count == 1) {
        const std::string spaced = privateInsertSeparatorsIntoSMPTENumberString(text, mode);
        if (!privateScanStringIntoFieldArray(spaced, fields, 5, &count, separators))
            return false;
    }
    // The cap keeps the leftmost numbers, as typedFields() starts at count - 1. With three fields
    // on display 1:2:3:4 is read as 1:2:3.
    count = std::min(count, privateMaximumCurrentFields());
    return true;
}

// Keeps the day of the current timecode when hours are typed under rollover, since the display
// hides that day. With the current value at 49 hours a typed 5 becomes 5 + 48 = 53, which is again
// shown as 05. A current value below 24 hours leaves the typed number as it is.
std::int64_t HCSMPTETimecodeFormatDeputy::rolledHours(
    std::int64_t typed, const HCSMPTETimecode& current, const std::optional<std::int64_t>& currentHours) const
{
    if (!m_has24HourRollover)
        return typed;
    const std::int64_t hours = currentHours ? *currentHours : fieldsOf(current).hours;
    return hours >= 24 ? typed + (hours - hours % 24) : typed;
}

bool HCSMPTETimecodeFormatDeputy::getObjectValue(
    plat::Value* out, std::string_view text, const HCFormatDeputyFormatter* formatter, std::string* errorDescription)
{
    // High-order typing takes precedence over the interpretation chosen by the formatter.
    if (smpteFormatterUsesHighOrderTyping())
        return getObjectValuePreservingUpper(out, text, formatter, errorDescription);
    const std::int64_t interpretation = formatter ? formatter->SMPTEStringInterpretation() : 0;
    // Empty text has to leave here, before front() is called on it below.
    if (interpretation == 0 || text.empty())
        return getObjectValuePreservingUpper(out, text, formatter, errorDescription);
    if (interpretation == 1) {
        // A leading sign makes the entry an offset from the current timecode, which only the
        // preserving path handles.
        if (text.front() == '+' || text.front() == '-')
            return getObjectValuePreservingUpper(out, text, formatter, errorDescription);
        return getObjectValueDiscardingUpper(out, text, formatter, errorDescription);
    }
    setError(errorDescription, "Unknown QorSMPTEStringInterpretation");
    return false;
}

// Applies typed text to the current timecode. A sign adds or subtracts the typed amount; without
// one the typed fields replace those of the current value. Without a formatter or a usable current
// timecode it returns false and sets no error text.
bool HCSMPTETimecodeFormatDeputy::getObjectValuePreservingUpper(
    plat::Value* out, std::string_view text, const HCFormatDeputyFormatter* formatter, std::string* errorDescription)
{
    plat::Value current = formatter ? formatter->currentTimecode() : plat::Value();
    auto* timecode = smpte(current);
    auto* sign = basic(current);
    if (!timecode || !sign)
        return false;
    // W's hours are read with its subframes, and read again only after the subframes are set.
    std::optional<std::int64_t> currentHours;
    // Subframes that are not displayed are cleared, so they do not linger unseen in the result.
    // Once that has happened `currentHours` stays empty, and rolledHours() reads the hours afresh.
    if (!hasFrameDivision()) {
        const Fields fields = fieldsOf(*timecode);
        if (fields.subframes != 0)
            timecode->setSMPTESubframes(0);
        else
            currentHours = fields.hours;
    }
    // Empty text succeeds and answers the current timecode, made non-negative.
    if (text.empty()) {
        sign->setIsNegative(false);
        if (out)
            *out = std::move(current);
        return true;
    }
    std::string rest;
    std::int64_t direction = 0;
    std::array<std::int64_t, 5> scanned {};
    std::int64_t count = 0;
    // The order matters: trimSignFromString() fills `rest`, which the two later checks read. The
    // character check would reject a sign still in place.
    if (!trimSignFromString(text, &rest, &direction, nullptr) || !onlyFieldCharacters(rest, privateSeparators())
        || !scanFields(rest, modeOf(current), scanned, count)) {
        setError(errorDescription, IllegalCharacters);
        return false;
    }
    // Taken from the text as typed, not from the version with inserted separators, so plain digits
    // give 0.
    const char separator = lastSeparator(rest, privateSeparators());

    // A division counts as typed only when all displayed fields are there or the last separator is
    // a slash. With subframes and hours on display 3.04 therefore means 3 seconds and 4 frames
    // here, whereas getObjectValueDiscardingUpper() reads it as 3 frames and 4 subframes.
    TypedFields typed = typedFields(
        scanned, count, hasFrameDivision() && (count == privateMaximumCurrentFields() || separator == '/'));
    // Fields not typed count as 0 in an offset, so +10 moves the timecode 10 frames forward and
    // -1:00 moves it one second back.
    if (direction != 0) {
        const HCSMPTEFieldValues& t = typed.time;
        const std::int64_t division = typed.division.value_or(0);
        const std::int64_t sf = m_displaysQuarterFrames ? 0 : division, qf = m_displaysQuarterFrames ? division : 0;
        if (direction > 0)
            timecode->addSMPTEHours(
                t.hours.value_or(0), t.minutes.value_or(0), t.seconds.value_or(0), t.frames.value_or(0), sf, qf);
        else
            timecode->subtractSMPTEHours(
                t.hours.value_or(0), t.minutes.value_or(0), t.seconds.value_or(0), t.frames.value_or(0), sf, qf);
    } else {
        sign->setIsNegative(false);
        // The day is added only to hours that were typed; otherwise the field stays empty.
        if (typed.time.hours)
            typed.time.hours = rolledHours(*typed.time.hours, *timecode, currentHours);
        // Fields that were not typed are passed on as empty, where the discarding path passes 0.
        timecode->setSMPTEFields(typed.time);
        if (typed.division) {
            if (m_displaysQuarterFrames)
                timecode->setSMPTEQuarterFrames(*typed.division);
            else
                timecode->setSMPTESubframes(*typed.division);
        }
    }
    // `timecode` and `sign` point to what `current` holds, so it is moved away only after their
    // last use.
    if (out)
        *out = std::move(current);
    return true;
}

// Builds the whole timecode from the text, with 0 for fields not typed: at 01:02:03:04 an entry of
// 5 gives 00:00:00:05. Signed text never gets this far from getObjectValue(), and the character
// check refuses it.
bool HCSMPTETimecodeFormatDeputy::getObjectValueDiscardingUpper(
    plat::Value* out, std::string_view text, const HCFormatDeputyFormatter* formatter, std::string* errorDescription)
{
    const plat::Value current = formatter ? formatter->currentTimecode() : plat::Value();
    auto* timecode = smpte(current);
    auto* sign = basic(current);
    if (!timecode || !sign)
        return false;
    std::array<std::int64_t, 5> scanned {};
    std::int64_t count = 0;
    if (!onlyFieldCharacters(text, privateSeparators()) || !scanFields(text, modeOf(current), scanned, count)) {
        setError(errorDescription, IllegalCharacters);
        return false;
    }
    const char separator = lastSeparator(text, privateSeparators());

    // Plain digits were split with the division as their last group, so separator 0 counts as
    // having one. After a colon, semicolon or comma the last number is frames.
    const TypedFields typed
        = typedFields(scanned, count, hasFrameDivision() && (separator == 0 || separator == '/' || separator == '.'));
    const HCSMPTEFieldValues& t = typed.time;
    sign->setIsNegative(false);
    // Even hours that were not typed go through rolledHours(): under rollover a current value of
    // 25 hours gives 0 + 24, so the day survives. The hours are read before the setter overwrites
    // them.
    timecode->setSMPTEFields({ rolledHours(t.hours.value_or(0), *timecode, std::nullopt), t.minutes.value_or(0),
        t.seconds.value_or(0), t.frames.value_or(0) });
    if (m_displaysQuarterFrames)
        timecode->setSMPTEQuarterFrames(typed.division.value_or(0));
    else if (m_displaysSubframes)
        timecode->setSMPTESubframes(typed.division.value_or(0));
    if (out)
        *out = current;
    return true;
}

std::int64_t HCSMPTETimecodeFormatDeputy::segmentCountInObjectValue(const plat::Value&) const
{
    return privateMaximumCurrentFields();
}

// Tags run from hours to quarter frames in display order, starting at 0. With hours hidden the
// others move down by one, so minutes get index 0. Both divisions share the last index, and a
// field not on display answers -1.
std::int64_t HCSMPTETimecodeFormatDeputy::segmentIndexForTag(std::int64_t tag, const plat::Value&) const
{
    const std::int64_t shift = m_displaysHours ? 0 : 1;
    switch (tag) {
    case HoursTag:
        return m_displaysHours ? 0 : -1;
    case MinutesTag:
    case SecondsTag:
    case FramesTag:
        return tag - shift;
    case SubframesTag:
        return m_displaysSubframes ? 4 - shift : -1;
    case QuarterFramesTag:
        return m_displaysQuarterFrames && !m_displaysSubframes ? 4 - shift : -1;
    default:
        return -1;
    }
}

// The inverse of segmentIndexForTag() for displayed segments. With hours hidden index 0 is minutes
// and index 3 the division; an index out of range raises an assertion and answers 0.
std::int64_t HCSMPTETimecodeFormatDeputy::segmentTagForIndex(std::int64_t index, const plat::Value& value) const
{
    if (index < 0 || index >= segmentCountInObjectValue(value)) {
        plat::assertionFailureInMethod("segmentTagForIndex:inObjectValue:", this, SourceFile, __LINE__,
            "-[HCSMPTETimecodeFormatDeputy segmentTagForIndex:inObjectValue:] out-of-bounds segmentIndex.");
        return 0;
    }
    const std::int64_t tag = index + (m_displaysHours ? 0 : 1);
    if (tag < SubframesTag)
        return tag;
    return m_displaysSubframes ? SubframesTag : QuarterFramesTag;
}

plat::Range HCSMPTETimecodeFormatDeputy::substringRangeForSegmentWithTag(
    std::int64_t tag, const plat::Value& value) const
{
    const std::int64_t index = segmentIndexForTag(tag, value);
    if (index < 0)
        return { 0, 0 };
    const bool threeDigits = privateDigitsForFramesWithTimecodeMode(modeOf(value)) == 3;
    // Each segment before this one takes two digits and a separator. Three-digit frames break that
    // only for the division after them: in 01:02:03:004.05 the subframes start at 3 * 4 + 1 = 13.
    auto location = static_cast<std::uint64_t>(3 * index);
    std::uint64_t length = 2;
    if (tag == FramesTag && threeDigits)
        length = 3;
    if (tag == SubframesTag || tag == QuarterFramesTag) {
        if (threeDigits)
            ++location;
        length = tag == QuarterFramesTag ? 1 : 2;
    }
    // The minus sign belongs to the first segment, which grows by one character; the later
    // segments shift right by one.
    if (isNegativeValue(value)) {
        if (index == 0)
            ++length;
        else
            ++location;
    }
    return { location, length };
}

// For the first segment of a negative value this includes the sign, so the width is 3 rather than
// 2.
std::int64_t HCSMPTETimecodeFormatDeputy::segmentFieldWidthForTag(std::int64_t tag, const plat::Value& value) const
{
    return static_cast<std::int64_t>(substringRangeForSegmentWithTag(tag, value).length);
}

// Frames are displayed under all settings, so this never selects a hidden segment.
std::int64_t HCSMPTETimecodeFormatDeputy::defaultSelectedSegmentTagInObjectValue(const plat::Value&) const
{
    return FramesTag;
}

// Reports whether another segment lies to the left and to the right of this one. A tag out of
// range leaves both outputs untouched, and either pointer may be null.
void HCSMPTETimecodeFormatDeputy::segmentWithTag(
    std::int64_t tag, bool* hasPaddingAtLeft, bool* atRight, const plat::Value&) const
{
    if (tag < HoursTag || tag > QuarterFramesTag)
        return;
    bool left = true, right = true;
    switch (tag) {
    case HoursTag:
        left = false;
        break;
    case MinutesTag:
        left = m_displaysHours;
        break;
    case FramesTag:
        right = hasFrameDivision();
        break;
    case SubframesTag:
    case QuarterFramesTag:
        right = false;
        break;
    default:
        break;
    }
    if (hasPaddingAtLeft)
        *hasPaddingAtLeft = left;
    if (atRight)
        *atRight = right;
}

void HCSMPTETimecodeFormatDeputy::getObjectValueIncrementingSegmentWithTag(
    plat::Value* out, std::int64_t tag, std::int64_t increment, const plat::Value& value) const
{
    if (!out || !smpte(value))
        return;
    // The step is made on a copy; `value` must stay intact because its fields and sign are read
    // again below.
    plat::Value result = copyOf(value);
    if (tag < HoursTag || tag > QuarterFramesTag) {
        *out = std::move(result);
        return;
    }
    auto* stepped = smpte(result);
    const std::int64_t amount = increment < 0 ? -increment : increment;
    std::array<std::int64_t, 6> fields {};
    // The tag doubles as the index, so the array must keep the argument order of addSMPTEHours().
    fields[static_cast<std::size_t>(tag)] = amount;
    if (increment >= 0)
        stepped->addSMPTEHours(fields[0], fields[1], fields[2], fields[3], fields[4], fields[5]);
    else
        stepped->subtractSMPTEHours(fields[0], fields[1], fields[2], fields[3], fields[4], fields[5]);

    const bool negative = isNegativeValue(result);
    // When the step passes through zero, plain arithmetic would also change the lower fields:
    // 00:20:00:00 less one hour is 40 minutes below zero. The cases below put the old lower fields
    // back and restart the stepped field, here as 1 hour and 20 minutes, negative.
    const bool crossed = negative != isNegativeValue(value);
    if (tag != FramesTag && !crossed) {
        *out = std::move(result);
        return;
    }
    const Fields before = fieldsOf(*smpte(value));
    const bool division = hasFrameDivision();
    // Subframes that are not displayed do not count as a remainder.
    const bool divisionZero = !division || before.subframes == 0;
    switch (tag) {
    case HoursTag:
        // With nothing below the hours, 0 is a value of its own: stepping down from it gives 1 on
        // the negative side, and stepping up to it gives 0. With a remainder, the field restarts
        // at 1 on either side.
        if (before.minutes == 0 && before.seconds == 0 && before.frames == 0 && divisionZero) {
            stepped->setSMPTEHours(negative ? 1 : 0);
        } else {
            stepped->setSMPTEHours(1);
            stepped->setSMPTEMinutes(before.minutes);
            stepped->setSMPTESeconds(before.seconds);
            stepped->setSMPTEFrames(before.frames);
        }
        stepped->setSMPTESubframes(before.subframes);
        break;
    // As for hours, but the hours themselves stay as the arithmetic left them.
    case MinutesTag:
        if (before.seconds == 0 && before.frames == 0 && divisionZero) {
            stepped->setSMPTEMinutes(negative ? 1 : 0);
        } else {
            stepped->setSMPTEMinutes(1);
            stepped->setSMPTESeconds(before.seconds);
            stepped->setSMPTEFrames(before.frames);
        }
        stepped->setSMPTESubframes(before.subframes);
        break;
    case SecondsTag:
        if (before.frames == 0 && divisionZero) {
            stepped->setSMPTESeconds(negative ? 1 : 0);
        } else {
            stepped->setSMPTESeconds(1);
            stepped->setSMPTEFrames(before.frames);
        }
        stepped->setSMPTESubframes(before.subframes);
        break;
    case FramesTag:
        // Frames come here even without a change of sign, so that the step keeps the old
        // subframes. An increment of 0 changes nothing.
        if (increment != 0) {
            if (crossed)
                stepped->setSMPTEFrames(division && before.subframes != 0 ? 1 : (negative ? 1 : 0));
            stepped->setSMPTESubframes(before.subframes);
        }
        break;
    default:
        break;
    }
    *out = std::move(result);
}

// Replaces one field from the text of its segment. The change is made in the timecode that `value`
// holds, and `out` receives a separate copy. Text that the segment's formatter refuses returns
// before anything is changed.
bool HCSMPTETimecodeFormatDeputy::getObjectValueForString(
    plat::Value* out, std::string_view text, std::int64_t tag, const plat::Value& value, std::string* errorDescription)
{
    auto* timecode = smpte(value);
    if (!timecode)
        return false;
    auto formatter = formatterForSegmentTag(tag, value);
    plat::Value number;
    if (!formatter || !formatter->getObjectValue(&number, text, errorDescription))
        return false;
    const std::int64_t field = massagedFieldValue(number.integerValue(), tag, value);
    switch (tag) {
    case HoursTag:
        timecode->setSMPTEHours(field);
        break;
    case MinutesTag:
        if (field != 0) {
            timecode->setSMPTEMinutes(field);
        } else if (timecode->isDropFrame()) {
            // Setting 0 minutes of drop frame would land on a dropped label; take them off instead.
            const std::int64_t minutes = fieldsOf(*timecode).minutes;
            // Taking minutes off means moving towards zero, which for a negative value is an
            // addition.
            if (isNegativeValue(value))
                timecode->addSMPTEHours(0, minutes, 0, 0, 0, 0);
            else
                timecode->subtractSMPTEHours(0, minutes, 0, 0, 0, 0);
        } else {
            timecode->setSMPTEMinutes(0);
        }
        break;
    case SecondsTag:
        timecode->setSMPTESeconds(field);
        break;
    case FramesTag:
        timecode->setSMPTEFrames(field);
        break;
    case SubframesTag:
        timecode->setSMPTESubframes(field);
        break;
    case QuarterFramesTag:
        timecode->setSMPTEQuarterFrames(field);
        break;
    default:
        break;
    }
    if (out)
        *out = copyOf(value);
    return true;
}

plat::Ref<plat::Formatter> HCSMPTETimecodeFormatDeputy::formatterForSegmentTag(std::int64_t tag, const plat::Value&)
{
    if (tag == (m_displaysHours ? HoursTag : MinutesTag))
        return sharedDeputyLeadingTwoDigitNumberFormatter();
    if (tag == QuarterFramesTag)
        return sharedDeputyOneDigitNumberFormatter();
    return sharedDeputyFollowingTwoDigitNumberFormatter();
}

plat::Ref<plat::Object> HCSMPTETimecodeFormatDeputy::clone() const
{
    // create() switches hours and rollover on, so those two must be copied even when they are off.
    // A new setting has to be added here as well as to both coding methods.
    auto deputy = create();
    deputy->m_displaysSubframes = m_displaysSubframes;
    deputy->m_displaysQuarterFrames = m_displaysQuarterFrames;
    deputy->m_displaysHours = m_displaysHours;
    deputy->m_has24HourRollover = m_has24HourRollover;
    return deputy;
}

void HCSMPTETimecodeFormatDeputy::encodeWithCoder(plat::Coder& coder) const
{
    if (coder.allowsKeyedCoding()) {
        coder.encodeInteger(classVersion, VersionKey);
        coder.encodeBool(m_displaysSubframes, DisplaysSubframesKey);
        coder.encodeBool(m_displaysQuarterFrames, DisplaysQuarterFramesKey);
        coder.encodeBool(m_displaysHours, DisplaysHoursKey);
        coder.encodeBool(m_has24HourRollover, Has24HourRolloverKey);
        return;
    }
    // Without keys the order is the format: createWithCoder() must read the same four in the same
    // sequence. The flags are widened to 32-bit integers because the type string describes
    // integers, not bools.
    const std::int32_t flags[] = { m_displaysSubframes, m_displaysQuarterFrames, m_displaysHours, m_has24HourRollover };
    coder.encodeValues("iiii", &flags[0], &flags[1], &flags[2], &flags[3]);
}

plat::Ref<HCSMPTETimecodeFormatDeputy> HCSMPTETimecodeFormatDeputy::createWithCoder(plat::Coder& coder)
{
    auto deputy = plat::makeObject<HCSMPTETimecodeFormatDeputy>();
    // The version is read in both branches but does not affect how the flags are decoded.
    if (coder.allowsKeyedCoding()) {
        (void)coder.decodeIntegerForKey(VersionKey);
        deputy->m_displaysSubframes = coder.decodeBoolForKey(DisplaysSubframesKey);
        deputy->m_displaysQuarterFrames = coder.decodeBoolForKey(DisplaysQuarterFramesKey);
        deputy->m_displaysHours = coder.decodeBoolForKey(DisplaysHoursKey);
        deputy->m_has24HourRollover = coder.decodeBoolForKey(Has24HourRolloverKey);
    } else {
        (void)coder.versionForClassName(ArchivedClassName);
        std::int32_t flags[4] {};
        coder.decodeValues("iiii", &flags[0], &flags[1], &flags[2], &flags[3]);
        deputy->m_displaysSubframes = flags[0] != 0;
        deputy->m_displaysQuarterFrames = flags[1] != 0;
        deputy->m_displaysHours = flags[2] != 0;
        deputy->m_has24HourRollover = flags[3] != 0;
    }
    return deputy;
}
