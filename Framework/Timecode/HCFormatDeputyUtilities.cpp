/*
 * Turns typed digits and separators into integer fields and reworks number strings for display.
 * Field scanning takes a byte path for pure ASCII and a scanner path for other text; both follow
 * the same rules, so a change to one belongs in the other as well. The decimal separator is
 * fetched on first use and kept until it is reset, and the functions that build text read it
 * through that cache. Numbers too large for their type end at its maximum instead of wrapping.
 */
#include "Framework/Timecode/HCFormatDeputyUtilities.h"

#include "Framework/Timecode/HCTimecodeSegmentNumberFormatter.h"
#include "Framework/Timecode/Internal/HCFormatterCaches.h"
#include "Platform/Foundation/Scanner.h"
#include "Platform/Foundation/Text.h"

#include <cmath>
#include <limits>

namespace {

const plat::CharacterSet& digitSet()
{
    static const auto* s_digits = new plat::CharacterSet(plat::CharacterSet::fromString("0123456789"));
    return *s_digits;
}

bool isDigit(char c)
{
    // A direct range test works for negative char values too, which std::isdigit does not accept.
    return c >= '0' && c <= '9';
}

// Saturates at the largest signed value.
std::int64_t integerOfDigits(std::string_view digits)
{
    std::int64_t value = 0;
    for (char c : digits) {
        if (__builtin_mul_overflow(value, 10, &value) || __builtin_add_overflow(value, c - '0', &value))
            return std::numeric_limits<std::int64_t>::max();
    }
    return value;
}

bool isASCII(std::string_view text)
{
    for (unsigned char c : text) {
        if (c >= 0x80)
            return false;
    }
    return true;
}

// The scanner's walk (white space skipped before each run) over bytes, for text in which every
// byte is a whole character: typed timecodes nearly always are, and the scanner's UTF-16 copy of
// the text and of each run is most of the cost.
bool scanASCIIIntoFieldArray(std::string_view text, std::span<std::int64_t> fields, std::int64_t capacity,
    std::int64_t* fieldCount, const plat::CharacterSet& separators)
{
    static const auto* s_space = new plat::CharacterSet(plat::CharacterSet::whitespaceAndNewlines());
    const plat::CharacterSet& space = *s_space;
    const auto skip = [&](std::size_t at) {
        while (at < text.size() && space.contains(static_cast<unsigned char>(text[at])))
            ++at;
        return at;
    };
    const auto runOfDigits = [&](std::size_t at) {
        while (at < text.size() && isDigit(text[at]))
            ++at;
        return at;
    };
    const auto run = [&](std::size_t at, const plat::CharacterSet& set) {
        while (at < text.size() && set.contains(static_cast<unsigned char>(text[at])))
            ++at;
        return at;
    };
    std::int64_t count = 0;
    std::size_t at = 0;
    while (count < capacity) {
        const std::size_t start = skip(at);
        if (start == text.size())
            break;
        std::size_t end = runOfDigits(start);
        if (end > start) {
            fields[static_cast<std::size_t>(count++)] = integerOfDigits(text.substr(start, end - start));
            at = end;
            continue;
        }
        end = run(start, separators);
        // Neither a digit nor a separator: the scan ends and keeps the fields found so far, so
        // "12x3" gives 12 alone.
        if (end == start)
            break;
        at = end;
        auto zeros = static_cast<std::int64_t>(end - start);
        // One separator between two fields is only the boundary. Each further one in the run, and
        // each one at the start or end of the text, stands for an empty field of 0: "1:2" gives 1,
        // 2; "1::2" gives 1, 0, 2; ":5" gives 0, 5 and "5:" gives 5, 0.
        if (count > 0 && skip(at) != text.size())
            --zeros;
        for (; zeros > 0 && count < capacity; --zeros)
            fields[static_cast<std::size_t>(count++)] = 0;
    }
    if (fieldCount)
        *fieldCount = count;
    return count > 0;
}

std::optional<std::string>& cachedDecimalSeparator()
{
    static auto* s_separator = new std::optional<std::string>;
    return *s_separator;
}

} // namespace

const std::string& formatDeputyEmDash()
{
    static const auto* s_dash = new std::string("\u2014");
    return *s_dash;
}

const std::string& formatDeputyDecimalSeparator()
{
    auto& separator = cachedDecimalSeparator();
    if (!separator)
        separator = HCTimecodeSegmentNumberFormatter::create()->decimalSeparator();
    // The reference points into the cache, so resetFormatDeputyDecimalSeparator ends its life;
    // copy the text to keep it longer.
    return *separator;
}

void resetFormatDeputyDecimalSeparator()
{
    cachedDecimalSeparator().reset();
}

const std::string& MDivisionsPlaceHolder()
{
    static const auto* s_space = new std::string(" ");
    return *s_space;
}

bool privateScanStringIntoFieldArray(std::string_view text, std::span<std::int64_t> fields,
    std::int64_t maximumFieldCount, std::int64_t* fieldCount, const plat::CharacterSet& separators)
{
    // A negative count becomes 0 and the span's size is the ceiling, so no write goes past the end
    // of fields.
    const auto capacity = std::min<std::int64_t>(
        std::max<std::int64_t>(maximumFieldCount, 0), static_cast<std::int64_t>(fields.size()));
    if (isASCII(text))
        return scanASCIIIntoFieldArray(text, fields, capacity, fieldCount, separators);
    auto scanner = plat::Scanner::localizedScannerWithString(text);
    std::int64_t count = 0;
    while (count < capacity && !scanner.isAtEnd()) {
        std::string run;
        if (scanner.scanCharactersFromSet(digitSet(), &run)) {
            fields[static_cast<std::size_t>(count++)] = integerOfDigits(run);
        } else if (scanner.scanCharactersFromSet(separators, &run)) {
            // Counted in UTF-16 units because a separator outside ASCII takes several bytes, and
            // counting those would add extra zero fields.
            auto zeros = static_cast<std::int64_t>(plat::utf16Length(run));
            if (count > 0 && !scanner.isAtEnd())
                --zeros;
            for (; zeros > 0 && count < capacity; --zeros)
                fields[static_cast<std::size_t>(count++)] = 0;
        } else {
            break;
        }
    }
    if (fieldCount)
        *fieldCount = count;
    return count > 0;
}

double privateDoubleFromIntegerPartAndFractionalPart(
    std::int64_t integerPart, std::int64_t fractionalPart, std::int64_t fractionalDigits)
{
    // The digit count carries the leading zeros that the integer has lost: 12, 5 and 2 give 12.05.
    // A negative fractional part counts as 0.
    return static_cast<double>(integerPart)
        + static_cast<double>(std::max<std::int64_t>(fractionalPart, 0))
        * std::pow(10.0, -static_cast<double>(fractionalDigits));
}

std::uint64_t unsignedLongLongValue(std::string_view text)
{
    auto scanner = plat::Scanner::localizedScannerWithString(text);
    std::string digits;
    if (!scanner.scanCharactersFromSet(digitSet(), &digits))
        return 0;
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        value = value * 10 + static_cast<std::uint64_t>(digits[i] - '0');
        // Tested before the next multiplication: 1844674407370955160 * 10 + 9 is
        // 18446744073709551609, which still fits in 64 bits.
        if (value > 1844674407370955160ull && i + 1 < digits.size())
            return std::numeric_limits<std::uint64_t>::max();
    }
    return value;
}

std::string stringWithDigitSpacesForLeadingZeroes(std::string_view text)
{
    std::size_t zeros = 0;
    while (zeros < text.size() && text[zeros] == '0')
        ++zeros;
    // Must come before the subtraction below, which would wrap around with no zeros.
    if (zeros == 0)
        return std::string(text);
    // The last zero is kept when no digit follows it: "007" becomes two spaces and 7, "000" two
    // spaces and 0, and "0.5" stays as it is. The length does not change.
    const bool digitFollows = zeros < text.size() && isDigit(text[zeros]);
    const std::size_t spaces = digitFollows ? zeros : zeros - 1;
    return std::string(spaces, ' ') + std::string(text.substr(spaces));
}

std::string stringWithLocalizedDecimalSeparatorForDot(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && isDigit(text[i]))
        ++i;
    std::size_t dots = i;
    while (dots < text.size() && text[dots] == '.')
        ++dots;
    if (dots == i)
        return std::string(text);
    // Only the last dot of the run is replaced. In "12.5" the digits end at 2 and the dots at 3,
    // so "12", the separator and "5" are joined; a dot further on, as in "1:2.5", is left alone.
    std::string result(text.substr(0, dots - 1));
    result += formatDeputyDecimalSeparator();
    result += text.substr(dots);
    return result;
}

std::optional<std::string> stringByTrimmingNondecimalsFromEnd(std::string_view text)
{
    auto scanner = plat::Scanner::localizedScannerWithString(text);
    std::string digits;
    // Text without leading digits gives no value rather than an empty string; "12abc" gives "12".
    if (!scanner.scanCharactersFromSet(digitSet(), &digits))
        return std::nullopt;
    return digits;
}

void resetFormatDeputyCachesForTesting()
{
    resetFormatDeputyDecimalSeparator();
    resetSharedDeputyNumberFormatters();
    resetScrubbableNumberFormatterLegalCharacters();
}
