/*
 * Scans text that the constructor converts once from UTF-8 into UTF-16 units, so positions are
 * plain indexes into those units. A scan takes its start from skipped(), advances a local index,
 * and stores that index in m_location only once it has succeeded; this is how a failed scan leaves
 * the location alone. The integer scans share scanSigned and differ in the limits they pass, while
 * the text scans rest on matchesAt or codePointAt.
 */
#include "Platform/Foundation/Scanner.h"

#include "Platform/Foundation/Locale.h"
#include "Platform/Foundation/Text.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace plat {

namespace {

    // The units the scanner walks: ill-formed UTF-8 reads as U+FFFD, as everywhere in the text layer.
    std::u16string unitsOf(std::string_view text)
    {
        std::u16string units;
        // Well-formed UTF-8 never needs more UTF-16 units than it has bytes, so this one
        // reservation is enough for it.
        units.reserve(text.size());
        for (std::size_t i = 0; i < text.size();) {
            // decodeUTF8 moves i past the character it reads; the loop has no other step.
            char32_t cp = decodeUTF8(text, i);
            if (cp >= 0x10000) {
                // Splits the character into a surrogate pair: U+1F600 leaves 0xF600, whose upper
                // bits give 0xD83D and whose lower ten bits give 0xDE00.
                units.push_back(static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)));
                units.push_back(static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
            } else {
                units.push_back(static_cast<char16_t>(cp));
            }
        }
        return units;
    }

    // Going through upper case first brings together letters that share a capital: under the usual
    // Unicode mappings both forms of the small Greek sigma become the capital and then the same
    // small letter.
    inline char16_t fold(char16_t unit)
    {
        return lowercaseUnit(uppercaseUnit(unit));
    }

    inline bool isDigit(char16_t unit)
    {
        return unit >= '0' && unit <= '9';
    }

} // namespace

Scanner::Scanner(std::string_view text)
    : Scanner(text, ".")
{
}

// The parameter is moved away, so the separator's units are built from the member; that works
// because m_decimalSeparator is declared before m_separatorUnits and is therefore initialized
// first.
Scanner::Scanner(std::string_view text, std::string decimalSeparator)
    : m_text(text)
    , m_units(unitsOf(text))
    , m_skip(CharacterSet::whitespaceAndNewlines())
    , m_decimalSeparator(std::move(decimalSeparator))
    , m_separatorUnits(unitsOf(m_decimalSeparator))
{
}

Scanner Scanner::localizedScannerWithString(std::string_view text)
{
    return Scanner(text, Locale::decimalSeparator());
}

void Scanner::setScanLocation(std::uint64_t location)
{
    // The clamp keeps m_location at or below the unit count, which the subtraction in matchesAt
    // depends on.
    m_location = std::min<std::uint64_t>(location, m_units.size());
}

// Requires at to be inside the text. A surrogate without its partner is returned as it stands with
// width 1, so callers that step by width still advance.
char32_t Scanner::codePointAt(std::size_t at, std::size_t& width) const
{
    char16_t unit = m_units[at];
    if (unit >= 0xD800 && unit < 0xDC00 && at + 1 < m_units.size()) {
        char16_t low = m_units[at + 1];
        if (low >= 0xDC00 && low < 0xE000) {
            width = 2;
            return 0x10000 + ((char32_t(unit) - 0xD800) << 10) + (low - 0xDC00);
        }
    }
    width = 1;
    return unit;
}

// Answers where a scan would begin without moving m_location; the scan commits a position itself
// when it succeeds.
std::size_t Scanner::skipped() const
{
    std::size_t at = static_cast<std::size_t>(m_location);
    if (m_skip.isEmpty())
        return at;
    while (at < m_units.size()) {
        std::size_t width;
        if (!m_skip.contains(codePointAt(at, width)))
            break;
        at += width;
    }
    return at;
}

std::string Scanner::textOf(std::size_t from, std::size_t to) const
{
    return fromUTF16(std::u16string_view(m_units).substr(from, to - from));
}

bool Scanner::matchesAt(std::size_t at, std::u16string_view units, bool caseSensitive) const
{
    // Needs at to be no larger than the unit count, or the unsigned subtraction would wrap. An
    // empty sequence matches anywhere, so callers rule it out beforehand.
    if (units.size() > m_units.size() - at)
        return false;
    for (std::size_t k = 0; k < units.size(); ++k) {
        char16_t a = m_units[at + k];
        char16_t b = units[k];
        if (a != b && (caseSensitive || fold(a) != fold(b)))
            return false;
    }
    return true;
}

bool Scanner::scanString(std::string_view string, std::string* into)
{
    std::u16string units = unitsOf(string);
    std::size_t start = skipped();
    // Without the test for empty, an empty string would succeed without consuming anything, and a
    // caller looping on success would never finish.
    if (units.empty() || !matchesAt(start, units, m_caseSensitive))
        return false;
    if (into)
        *into = textOf(start, start + units.size());
    m_location = start + units.size();
    return true;
}

bool Scanner::scanCharactersFromSet(const CharacterSet& set, std::string* into)
{
    std::size_t start = skipped();
    std::size_t at = start;
    while (at < m_units.size()) {
        std::size_t width;
        if (!set.contains(codePointAt(at, width)))
            break;
        at += width;
    }
    if (at == start)
        return false;
    if (into)
        *into = textOf(start, at);
    m_location = at;
    return true;
}

bool Scanner::scanUpToString(std::string_view stop, std::string* into)
{
    std::u16string units = unitsOf(stop);
    std::size_t start = skipped();
    std::size_t at = start;
    // An empty stop text counts as never found, so the scan runs to the end of the text.
    while (at < m_units.size() && (units.empty() || !matchesAt(at, units, m_caseSensitive)))
        ++at;
    if (at == start)
        return false;
    if (into)
        *into = textOf(start, at);
    m_location = at;
    return true;
}

bool Scanner::scanUpToCharactersFromSet(const CharacterSet& set, std::string* into)
{
    std::size_t start = skipped();
    std::size_t at = start;
    while (at < m_units.size()) {
        std::size_t width;
        if (set.contains(codePointAt(at, width)))
            break;
        at += width;
    }
    if (at == start)
        return false;
    if (into)
        *into = textOf(start, at);
    m_location = at;
    return true;
}

// Digits are subtracted for a negative number instead of negating at the end, because the minimum
// has no positive counterpart of the same type.
bool Scanner::scanSigned(std::int64_t minimum, std::int64_t maximum, std::int64_t* value)
{
    std::size_t at = skipped();
    bool negative = false;
    if (at < m_units.size() && (m_units[at] == '+' || m_units[at] == '-')) {
        negative = m_units[at] == '-';
        ++at;
    }
    if (at >= m_units.size() || !isDigit(m_units[at]))
        return false;
    // Accumulate toward the sign's limit, sticking there once reached.
    std::int64_t result = 0;
    // The limit is tested before multiplying, so nothing overflows. For a maximum of 2147483647
    // and a result of 214748364, digit 7 gives the bound 214748364 and is accepted; digit 8 gives
    // 214748363, and the result becomes the maximum. Later digits fail the same test, so it stays
    // there while they are consumed.
    for (; at < m_units.size() && isDigit(m_units[at]); ++at) {
        int digit = m_units[at] - '0';
        if (negative)
            result = result < (minimum + digit) / 10 ? minimum : result * 10 - digit;
        else
            result = result > (maximum - digit) / 10 ? maximum : result * 10 + digit;
    }
    if (value)
        *value = result;
    m_location = at;
    return true;
}

bool Scanner::scanInt(std::int32_t* value)
{
    std::int64_t wide;
    if (!scanSigned(std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max(), &wide))
        return false;
    // The limits given to scanSigned already fit 32 bits, so the cast loses nothing.
    if (value)
        *value = static_cast<std::int32_t>(wide);
    return true;
}

bool Scanner::scanInteger(std::int64_t* value)
{
    return scanSigned(std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max(), value);
}

bool Scanner::scanLongLong(std::int64_t* value)
{
    return scanInteger(value);
}

bool Scanner::scanHexInt(std::uint32_t* value)
{
    std::size_t at = skipped();
    // The prefix is passed over only when a hexadecimal digit follows it. For "0xg" the index
    // stays on the 0, which is then read as the number, and the location ends up before the x.
    if (at + 2 < m_units.size() && m_units[at] == '0' && (m_units[at + 1] == 'x' || m_units[at + 1] == 'X')
        && hexDigitValue(m_units[at + 2]) >= 0)
        at += 2;
    if (at >= m_units.size() || hexDigitValue(m_units[at]) < 0)
        return false;
    std::uint64_t result = 0;
    // The 64-bit accumulator can hold sixteen times the cap plus a digit, so the minimum is taken
    // on a correct product; once capped, further digits leave it capped.
    for (int digit; at < m_units.size() && (digit = hexDigitValue(m_units[at])) >= 0; ++at)
        result = std::min<std::uint64_t>(result * 16 + static_cast<std::uint64_t>(digit), 0xFFFFFFFFu);
    if (value)
        *value = static_cast<std::uint32_t>(result);
    m_location = at;
    return true;
}

// Collects the digits as text and rebuilds them with a "." for std::from_chars, which ignores the
// C locale and accepts no leading plus. The sign is therefore kept apart and applied last, so "-0"
// gives negative zero.
bool Scanner::scanDouble(double* value)
{
    std::size_t at = skipped();
    bool negative = false;
    if (at < m_units.size() && (m_units[at] == '+' || m_units[at] == '-')) {
        negative = m_units[at] == '-';
        ++at;
    }
    std::string integerDigits;
    std::string fractionDigits;
    for (; at < m_units.size() && isDigit(m_units[at]); ++at)
        integerDigits.push_back(static_cast<char>(m_units[at]));
    if (!m_separatorUnits.empty() && matchesAt(at, m_separatorUnits, true)) {
        std::size_t after = at + m_separatorUnits.size();
        for (; after < m_units.size() && isDigit(m_units[after]); ++after)
            fractionDigits.push_back(static_cast<char>(m_units[after]));
        // The separator is consumed if there is a digit on either side, as in "5." or ".5";
        // standing alone it leaves both strings empty and the scan fails below.
        if (!integerDigits.empty() || !fractionDigits.empty())
            at = after;
    }
    if (integerDigits.empty() && fractionDigits.empty())
        return false;

    std::int64_t exponent = 0;
    if (at < m_units.size() && (m_units[at] == 'e' || m_units[at] == 'E')) {
        // The exponent is read with its own index, so in "3em" the index stays at the e and the
        // number is 3.
        std::size_t after = at + 1;
        bool negativeExponent = false;
        if (after < m_units.size() && (m_units[after] == '+' || m_units[after] == '-')) {
            negativeExponent = m_units[after] == '-';
            ++after;
        }
        if (after < m_units.size() && isDigit(m_units[after])) {
            // The cap stops the accumulator from overflowing on a long run of digits, all of which
            // are still consumed.
            for (; after < m_units.size() && isDigit(m_units[after]); ++after)
                exponent = std::min<std::int64_t>(exponent * 10 + (m_units[after] - '0'), 1'000'000'000);
            if (negativeExponent)
                exponent = -exponent;
            at = after;
        }
    }

    std::string number
        = (integerDigits.empty() ? "0" : integerDigits) + "." + fractionDigits + "e" + std::to_string(exponent);
    double result = 0;
    auto parsed = std::from_chars(number.data(), number.data() + number.size(), result);
    // from_chars leaves result unchanged here and does not say which way the range was missed.
    // "1e400" has magnitude 400 + 1 = 401 and becomes infinity; "0.001e-400" has -400 - 2 = -402
    // and becomes zero. A number whose digits are all zero is in range and does not get here.
    if (parsed.ec == std::errc::result_out_of_range) {
        // Overflow or underflow: the position of the first significant digit tells which.
        std::size_t firstInteger = integerDigits.find_first_not_of('0');
        std::int64_t magnitude = firstInteger != std::string::npos
            ? exponent + static_cast<std::int64_t>(integerDigits.size() - firstInteger)
            : exponent - static_cast<std::int64_t>(fractionDigits.find_first_not_of('0'));
        result = magnitude > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    }
    if (value)
        *value = negative ? -result : result;
    m_location = at;
    return true;
}

bool Scanner::isAtEnd() const
{
    return skipped() >= m_units.size();
}

} // namespace plat
