/*
 * Turns numbers into text and text into numbers under one settings record, and archives that
 * record. Formatting expands the number into a string of decimal digits, rounds that string, then
 * lays out integer digits, grouping and fraction. Reading trims the text, tries the special
 * symbols, scans sign, digits and separators, and prefers an exact 64-bit integer to a double
 * before checking the bounds. Both directions get their separators from the same two methods.
 * Setters, patterns and decoded archives all keep each minimum digit count at or below its
 * maximum, which the layout code relies on.
 */
#include "Platform/Foundation/NumberFormatter.h"

#include "Platform/Foundation/AssertionHandler.h"
#include "Platform/Foundation/Coder.h"
#include "Platform/Foundation/Locale.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace plat {

PLAT_DEFINE_CLASS(NumberFormatter)

namespace {

    // FIXME: the digit scanning below is what the shared text scanner offers (decimal digit runs,
    // white space skipping); move to it once it lands.

    // A finite number as decimal digits: value = ±0.d₁d₂… × 10^point, so `point` digits stand
    // before the decimal point. No leading or trailing zeros; zero has no digits.
    struct Decimal {
        bool negative {};
        std::string digits;
        std::int64_t point {};
    };

    // The point stays where it is, since dropping zeros from the end of 0.d₁d₂… does not change
    // the value. When no digit is left the number is zero, and its point goes back to 0.
    void stripTrailingZeros(Decimal& d)
    {
        while (!d.digits.empty() && d.digits.back() == '0')
            d.digits.pop_back();
        if (d.digits.empty())
            d.point = 0;
    }

    Decimal decimalFromUnsigned(std::uint64_t magnitude, bool negative)
    {
        Decimal d;
        d.negative = negative;
        char buffer[24];
        auto end = std::to_chars(buffer, buffer + sizeof buffer, magnitude).ptr;
        if (magnitude != 0) {
            d.digits.assign(buffer, end);
            // Counted before the zeros are stripped: 1200 gets point 4 and then keeps the digits
            // 12, which is 0.12 × 10^4.
            d.point = static_cast<std::int64_t>(d.digits.size());
        }
        stripTrailingZeros(d);
        return d;
    }

    // The shortest digits that read back to `v`; `v` is finite.
    Decimal decimalFromDouble(double v)
    {
        Decimal d;
        d.negative = std::signbit(v);
        // Negative zero ends here as well. It keeps its sign flag, but without digits the
        // formatter writes no minus.
        if (v == 0.0)
            return d;
        char buffer[64];
        auto end = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(v), std::chars_format::scientific).ptr;
        std::string_view text(buffer, static_cast<std::size_t>(end - buffer));
        auto e = text.find('e');
        for (char c : text.substr(0, e)) {
            if (c != '.')
                d.digits += c;
        }
        int exponent = 0;
        // `from_chars` refuses a leading plus, so it is stepped over; a minus is left for it to
        // parse.
        std::from_chars(text.data() + e + 1 + (text[e + 1] == '+' ? 1 : 0), text.data() + text.size(), exponent);
        // Scientific text has one digit before its point and this form has none, hence the extra
        // one: 0.015 is written 1.5e-02, giving digits 15 and point -1, which is 0.15 × 10^-1.
        d.point = exponent + 1;
        stripTrailingZeros(d);
        return d;
    }

    Decimal decimalFromValue(const Value& value)
    {
        switch (value.type()) {
        case Value::Type::Integer: {
            std::int64_t v = value.integerValue();
            // Negated as unsigned, because the lowest 64-bit integer has no positive signed
            // counterpart and negating it as signed would overflow.
            std::uint64_t magnitude = v < 0 ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
            return decimalFromUnsigned(magnitude, v < 0);
        }
        case Value::Type::Unsigned:
            return decimalFromUnsigned(value.unsignedValue(), false);
        case Value::Type::Bool:
            return decimalFromUnsigned(value.boolValue() ? 1 : 0, false);
        default:
            // NaN and the infinities must be sorted out by the caller, as `stringForObjectValue`
            // does: their text has no digits or exponent to take apart.
            return decimalFromDouble(value.doubleValue());
        }
    }

    // Rounds to `fractionDigits` digits after the decimal point.
    void roundDecimal(Decimal& d, std::int64_t fractionDigits, NumberFormatter::RoundingMode mode)
    {
        const auto size = static_cast<std::int64_t>(d.digits.size());
        // The number of leading digits that survive. It is zero or negative when the number is
        // smaller than one unit of the last fraction place: 0.006 has digit 6 and point -2, so two
        // fraction digits give 0.
        const std::int64_t keep = d.point + fractionDigits;
        if (d.digits.empty() || keep >= size)
            return;
        // Digits are stripped of trailing zeros, so any digit after the first dropped one is non-zero.
        const int first = keep < 0 ? 0 : d.digits[static_cast<std::size_t>(keep)] - '0';
        const bool restNonZero = keep < 0 || keep + 1 < size;
        const bool lastKeptOdd = keep > 0 && (d.digits[static_cast<std::size_t>(keep - 1)] - '0') % 2 == 1;
        using Mode = NumberFormatter::RoundingMode;
        // Rounding up here means away from zero, so Ceiling does it for positive numbers only and
        // Floor for negative ones only. Exact cases have already returned, so every mode may
        // assume that something non-zero is being dropped.
        bool up = false;
        switch (mode) {
        case Mode::HalfEven:
            // A tie goes to the even neighbour. For no fraction digits, 2.5 has a 5 with nothing
            // after it and an even digit before it, so it stays 2, while 3.5 becomes 4. With 2.51
            // the rest is non-zero and the result is 3.
            up = first > 5 || (first == 5 && (restNonZero || lastKeptOdd));
            break;
        case Mode::HalfUp:
            up = first >= 5;
            break;
        case Mode::HalfDown:
            up = first > 5 || (first == 5 && restNonZero);
            break;
        case Mode::Ceiling:
            up = !d.negative;
            break;
        case Mode::Floor:
            up = d.negative;
            break;
        case Mode::Up:
            up = true;
            break;
        case Mode::Down:
            up = false;
            break;
        }
        if (keep <= 0) {
            // Everything kept is zero: the answer is 0 or one unit of the last fraction digit.
            d.digits = up ? "1" : "";
            // Places the 1 at the last fraction digit: 0.006 rounded up to two digits gets point
            // -1, which is 0.1 × 10^-1, or 0.01.
            d.point = up ? 1 - fractionDigits : 0;
            return;
        }
        d.digits.resize(static_cast<std::size_t>(keep));
        if (up) {
            auto i = d.digits.size();
            // Carries through the nines. 9.99 to one fraction digit keeps 99, which becomes 00,
            // gains a leading 1 and moves the point from 1 to 2; stripping then leaves 1 with
            // point 2, which is 10.
            while (i > 0 && d.digits[i - 1] == '9')
                d.digits[--i] = '0';
            if (i == 0) {
                d.digits.insert(d.digits.begin(), '1');
                ++d.point;
            } else {
                ++d.digits[i - 1];
            }
        }
        stripTrailingZeros(d);
    }

    bool isSpace(char c)
    {
        // A fixed ASCII set, unlike `std::isspace`, which follows the C locale and must not be
        // given a negative `char`.
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
    }

    bool isDigit(char c)
    {
        return c >= '0' && c <= '9';
    }

    std::string_view trimSpaces(std::string_view text)
    {
        while (!text.empty() && isSpace(text.front()))
            text.remove_prefix(1);
        while (!text.empty() && isSpace(text.back()))
            text.remove_suffix(1);
        return text;
    }

    struct ScannedNumber {
        bool negative {};
        std::string integerDigits;
        std::string fractionDigits;
    };

    // Sign, integer digits (grouped when `grouping` is given), then the decimal separator and the
    // fraction digits; at least one digit, and nothing after.
    bool scanNumber(
        std::string_view text, std::string_view decimalSeparator, std::string_view grouping, ScannedNumber& number)
    {
        std::size_t i = 0;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
            number.negative = text[i] == '-';
            ++i;
        }
        // An empty piece matches nothing, which is how a caller turns grouping off.
        auto at = [&](std::string_view piece) { return !piece.empty() && text.substr(i).starts_with(piece); };
        while (i < text.size()) {
            // A grouping separator counts only between digits, and the decimal separator wins if
            // both are the same text. Group lengths play no part, so with a comma as separator
            // 1,23,4 reads as 1234.
            if (isDigit(text[i])) {
                number.integerDigits += text[i++];
            } else if (!at(decimalSeparator) && at(grouping) && !number.integerDigits.empty()
                && i + grouping.size() < text.size() && isDigit(text[i + grouping.size()])) {
                i += grouping.size();
            } else {
                break;
            }
        }
        if (at(decimalSeparator)) {
            i += decimalSeparator.size();
            while (i < text.size() && isDigit(text[i]))
                number.fractionDigits += text[i++];
        }
        // With a point as decimal separator, both "5." and ".5" pass. A lone sign or separator
        // fails for lack of digits, and "12kg" fails because text is left over.
        return i == text.size() && !(number.integerDigits.empty() && number.fractionDigits.empty());
    }

    enum class Conversion { Done, OutOfRange };

    // Integers while the text has no non-zero fraction and fits 64 bits, reals otherwise.
    Conversion valueOfScannedNumber(const ScannedNumber& number, Value& result)
    {
        std::string_view integer = number.integerDigits;
        // If every digit is zero the search answers `npos`, which `min` turns into the full
        // length. The empty view that remains stands for zero.
        integer.remove_prefix(std::min(integer.find_first_not_of('0'), integer.size()));
        const bool integral = number.fractionDigits.find_first_not_of('0') == std::string::npos;
        // The largest unsigned 64-bit value, 18446744073709551615, has twenty digits. A
        // twenty-digit number above it makes `from_chars` fail and goes on to the double path.
        if (integral && integer.size() <= 20) {
            std::uint64_t magnitude = 0;
            auto parsed = std::from_chars(integer.data(), integer.data() + integer.size(), magnitude);
            // For an empty view `from_chars` reports an error but leaves `magnitude` at 0, which
            // is the value wanted.
            if (integer.empty() || parsed.ec == std::errc()) {
                constexpr auto signedLimit = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
                if (!number.negative && magnitude > signedLimit) {
                    result = Value(static_cast<unsigned long long>(magnitude));
                    return Conversion::Done;
                }
                // The negative side reaches one further: 9223372036854775808 fits with a minus
                // sign and is negated in unsigned arithmetic to avoid overflow. Whole numbers
                // below that become doubles.
                if (magnitude <= signedLimit + (number.negative ? 1 : 0)) {
                    result = Value(static_cast<long long>(number.negative ? 0 - magnitude : magnitude));
                    return Conversion::Done;
                }
            }
        }
        // Rebuilt with a plain point, whichever separator was typed, because `from_chars` accepts
        // no other.
        std::string text = number.negative ? "-" : "";
        text.append(integer.empty() ? std::string_view("0") : integer);
        if (!number.fractionDigits.empty())
            text += "." + number.fractionDigits;
        double value = 0.0;
        auto parsed = std::from_chars(text.data(), text.data() + text.size(), value);
        if (parsed.ec == std::errc::result_out_of_range) {
            // Below the smallest subnormal reads as zero; above the largest double is refused.
            if (!integer.empty())
                return Conversion::OutOfRange;
            value = number.negative ? -0.0 : 0.0;
        }
        result = Value(value);
        return Conversion::Done;
    }

    // Integers are converted directly instead of by way of `double`, so a `long double` with a
    // wider mantissa can keep digits that a double would lose in the bounds check.
    long double numberOf(const Value& value)
    {
        switch (value.type()) {
        case Value::Type::Integer:
            return static_cast<long double>(value.integerValue());
        case Value::Type::Unsigned:
            return static_cast<long double>(value.unsignedValue());
        default:
            return value.doubleValue();
        }
    }

    std::string quoted(std::string_view text)
    {
        return "\u201C" + std::string(text) + "\u201D";
    }

    void setDescription(std::string* errorDescription, std::string text)
    {
        if (errorDescription)
            *errorDescription = std::move(text);
    }

    std::int64_t clampDigits(std::int64_t digits)
    {
        return std::clamp<std::int64_t>(digits, 0, NumberFormatter::maximumDigitCount);
    }

} // namespace

// Overwrites the digit counts and the grouping, so it has to come before any adjustment of them.
// Separators, symbols, bounds and rounding mode stay as they were. Under Decimal, 1234.5678 rounds
// to three fraction digits and is grouped, giving 1,234.568 with a comma and a point as
// separators.
void NumberFormatter::setNumberStyle(Style style)
{
    Settings& s = m_settings;
    s.style = style;
    s.hasFormat = false;
    s.minimumIntegerDigits = 1;
    s.maximumIntegerDigits = maximumDigitCount;
    s.minimumFractionDigits = 0;
    s.maximumFractionDigits = style == Style::Decimal ? 3 : 0;
    s.usesGroupingSeparator = style == Style::Decimal;
    s.groupingSize = 3;
}

// The later call wins over the other limit: with a maximum of 2, setting the minimum to 3 raises
// the maximum to 3. The maximum setter pulls the minimum down in the same way, and the fraction
// pair below follows the same rule.
void NumberFormatter::setMinimumIntegerDigits(std::int64_t digits)
{
    m_settings.minimumIntegerDigits = clampDigits(digits);
    m_settings.maximumIntegerDigits = std::max(m_settings.maximumIntegerDigits, m_settings.minimumIntegerDigits);
}

void NumberFormatter::setMaximumIntegerDigits(std::int64_t digits)
{
    m_settings.maximumIntegerDigits = clampDigits(digits);
    m_settings.minimumIntegerDigits = std::min(m_settings.minimumIntegerDigits, m_settings.maximumIntegerDigits);
}

void NumberFormatter::setMinimumFractionDigits(std::int64_t digits)
{
    m_settings.minimumFractionDigits = clampDigits(digits);
    m_settings.maximumFractionDigits = std::max(m_settings.maximumFractionDigits, m_settings.minimumFractionDigits);
}

void NumberFormatter::setMaximumFractionDigits(std::int64_t digits)
{
    m_settings.maximumFractionDigits = clampDigits(digits);
    m_settings.minimumFractionDigits = std::min(m_settings.minimumFractionDigits, m_settings.maximumFractionDigits);
}

// A separator that was set explicitly comes first. Otherwise, unless literal separators are in
// use, the choice avoids the decimal separator: a locale with a decimal comma gets a point, as in
// 1.234,5.
std::string NumberFormatter::groupingSeparator() const
{
    if (!m_settings.groupingSeparator.empty())
        return m_settings.groupingSeparator;
    if (usesLiteralSeparators())
        return ",";
    return decimalSeparator() == "," ? "." : ",";
}

void NumberFormatter::setGroupingSize(std::int64_t size)
{
    m_settings.groupingSize = clampDigits(size);
}

std::string NumberFormatter::decimalSeparator() const
{
    if (!m_settings.decimalSeparator.empty())
        return m_settings.decimalSeparator;
    if (usesLiteralSeparators())
        return ".";
    return Locale::decimalSeparator();
}

void NumberFormatter::setMinimum(std::optional<double> minimum)
{
    m_settings.minimum = minimum;
}

void NumberFormatter::setMaximum(std::optional<double> maximum)
{
    m_settings.maximum = maximum;
}

void NumberFormatter::setZeroSymbol(std::optional<std::string> symbol)
{
    m_settings.zeroSymbol = std::move(symbol);
}

void NumberFormatter::setAttributedStringForZero(std::optional<std::string> text)
{
    m_settings.attributedStringForZero = std::move(text);
}

// `maximumIntegerDigits` has no notation in the pattern, so it does not survive a round trip:
// `setFormat` puts it back to the largest count.
std::string NumberFormatter::format() const
{
    const Settings& s = m_settings;
    const bool grouped = s.usesGroupingSeparator && s.groupingSize > 0;
    // Grouping needs one place more than the group size, so that the comma has something before
    // it. One required digit and groups of three give 4 places, ###0, and the comma inserted at
    // position 1 makes #,##0.
    const std::int64_t places = std::max(s.minimumIntegerDigits, grouped ? s.groupingSize + 1 : 1);
    std::string pattern(static_cast<std::size_t>(places - s.minimumIntegerDigits), '#');
    pattern.append(static_cast<std::size_t>(s.minimumIntegerDigits), '0');
    if (grouped)
        pattern.insert(static_cast<std::size_t>(places - s.groupingSize), 1, ',');
    if (s.maximumFractionDigits > 0) {
        pattern += '.';
        pattern.append(static_cast<std::size_t>(s.minimumFractionDigits), '0');
        pattern.append(static_cast<std::size_t>(s.maximumFractionDigits - s.minimumFractionDigits), '#');
    }
    return pattern;
}

// Parses into locals and touches the settings only once the whole pattern has passed, so a refused
// pattern changes nothing. #,##0.00 counts one integer zero, three digits since the comma and two
// fraction zeros.
bool NumberFormatter::setFormat(std::string_view pattern)
{
    std::int64_t integerZeros = 0, digitsSinceComma = 0, fractionZeros = 0, fractionHashes = 0;
    bool grouped = false, anyDigit = false;
    std::size_t i = 0;
    for (; i < pattern.size() && pattern[i] != '.'; ++i) {
        char c = pattern[i];
        if (c == ',') {
            // Rejects a leading comma and two in a row. The count restarts at each comma, so the
            // last group alone sets the size: #,##,##0 groups by three throughout.
            if (!anyDigit || digitsSinceComma == 0)
                return false;
            grouped = true;
            digitsSinceComma = 0;
        } else if (c == '#' || c == '0') {
            // Before the point, optional places must stand to the left of the required ones; after
            // it the order is reversed, so the loop below refuses a 0 that follows a #.
            if (c == '#' && integerZeros > 0)
                return false;
            integerZeros += c == '0';
            ++digitsSinceComma;
            anyDigit = true;
        } else {
            return false;
        }
    }
    if (grouped && digitsSinceComma == 0)
        return false;
    if (i < pattern.size()) {
        for (++i; i < pattern.size(); ++i) {
            char c = pattern[i];
            if (c == '0' && fractionHashes == 0)
                ++fractionZeros;
            else if (c == '#')
                ++fractionHashes;
            else
                return false;
        }
    }
    // A fraction by itself, such as .00, is enough. An empty pattern or a lone point is not.
    if (!anyDigit && fractionZeros + fractionHashes == 0)
        return false;
    if (integerZeros > maximumDigitCount || fractionZeros + fractionHashes > maximumDigitCount
        || (grouped && digitsSinceComma > maximumDigitCount))
        return false;

    Settings& s = m_settings;
    s.hasFormat = true;
    s.minimumIntegerDigits = integerZeros;
    s.maximumIntegerDigits = maximumDigitCount;
    s.minimumFractionDigits = fractionZeros;
    s.maximumFractionDigits = fractionZeros + fractionHashes;
    s.usesGroupingSeparator = grouped;
    // Without a comma the earlier size is kept, ready for grouping to be switched on again.
    if (grouped)
        s.groupingSize = digitsSinceComma;
    return true;
}

// Unreadable text, blank text and the nil symbol all come back as a null value. A caller that must
// tell them apart needs the return value of `getObjectValue`.
Value NumberFormatter::numberFromString(std::string_view text)
{
    Value result;
    if (!getObjectValue(&result, text, nullptr))
        return {};
    return result;
}

std::string NumberFormatter::stringForObjectValue(const Value& value) const
{
    const Settings& s = m_settings;
    if (value.isNull())
        return s.nilSymbol;
    if (!value.isNumber())
        return {};
    if (value.isReal()) {
        double v = value.doubleValue();
        if (std::isnan(v))
            return s.notANumberSymbol;
        if (std::isinf(v))
            return v < 0 ? "-\u221E" : "\u221E";
    }
    Decimal d = decimalFromValue(value);
    // Tested on the exact value, before rounding: 0.001 shown with two places is laid out as
    // ordinary digits, not replaced by a zero symbol.
    if (d.digits.empty()) {
        if (s.zeroSymbol)
            return *s.zeroSymbol;
        if (s.attributedStringForZero)
            return *s.attributedStringForZero;
    }
    roundDecimal(d, s.maximumFractionDigits, s.roundingMode);

    const auto size = static_cast<std::int64_t>(d.digits.size());
    // Positions outside the digits read as 0. That restores stripped trailing zeros, and also the
    // zeros just after the decimal point: 0.05 has digit 5 and point -1, so its fraction reads
    // index -1 and then 0.
    auto digitAt = [&](std::int64_t index) {
        return index >= 0 && index < size ? d.digits[static_cast<std::size_t>(index)] : '0';
    };
    std::string integer;
    for (std::int64_t i = 0; i < d.point; ++i)
        integer += digitAt(i);
    if (static_cast<std::int64_t>(integer.size()) < s.minimumIntegerDigits)
        integer.insert(0, static_cast<std::size_t>(s.minimumIntegerDigits) - integer.size(), '0');
    // Drops the high-order digits: 1234 with a maximum of 2 is shown as 34.
    if (static_cast<std::int64_t>(integer.size()) > s.maximumIntegerDigits)
        integer.erase(0, integer.size() - static_cast<std::size_t>(s.maximumIntegerDigits));
    // Rounding has already limited the fraction to the maximum, so only the minimum is left to
    // enforce. 1.5 has one fraction digit; a minimum of 2 makes it 1.50.
    const std::int64_t fractionCount = std::max(s.minimumFractionDigits, std::max<std::int64_t>(0, size - d.point));
    if (integer.empty() && fractionCount == 0)
        integer = "0";

    // A negative number that rounded to zero has no digits left, so it is written without a minus.
    std::string text = d.negative && !d.digits.empty() ? "-" : "";
    if (s.usesGroupingSeparator && s.groupingSize > 0) {
        const std::string separator = groupingSeparator();
        const auto group = static_cast<std::size_t>(s.groupingSize);
        for (std::size_t i = 0; i < integer.size(); ++i) {
            // Counts the digits still to come: 1234567 gets separators before indexes 1 and 4,
            // where six and three digits remain.
            if (i > 0 && (integer.size() - i) % group == 0)
                text += separator;
            text += integer[i];
        }
    } else {
        text += integer;
    }
    if (fractionCount > 0) {
        text += decimalSeparator();
        for (std::int64_t j = 0; j < fractionCount; ++j)
            text += digitAt(d.point + j);
    }
    return text;
}

bool NumberFormatter::getObjectValue(Value* out, std::string_view text, std::string* errorDescription)
{
    Value result;
    if (!readNumber(text, result, errorDescription))
        return false;
    // Written only on success, so a failed read leaves the caller's value alone. A null `out`
    // merely checks the text.
    if (out)
        *out = std::move(result);
    return true;
}

bool NumberFormatter::readNumber(std::string_view text, Value& result, std::string* errorDescription) const
{
    const Settings& s = m_settings;
    const std::string_view trimmed = trimSpaces(text);
    auto matches = [&](std::string_view symbol) { return text == symbol || trimmed == symbol; };
    // Symbols are tried before scanning, since they may be text that is not a number. The
    // untrimmed text is compared too, for symbols that begin or end with white space. Blank text
    // and the nil symbol give null and skip the bounds.
    if (trimmed.empty() || (!s.nilSymbol.empty() && matches(s.nilSymbol))) {
        result = Value();
        return true;
    }
    if ((s.zeroSymbol && matches(*s.zeroSymbol))
        || (s.attributedStringForZero && matches(*s.attributedStringForZero))) {
        result = Value(0);
        return checkBounds(result, text, errorDescription);
    }
    if (!s.notANumberSymbol.empty() && matches(s.notANumberSymbol)) {
        // Returned without a bounds check; comparisons with NaN are false, so neither limit could
        // refuse it.
        result = Value(std::numeric_limits<double>::quiet_NaN());
        return true;
    }
    ScannedNumber number;
    const std::string grouping = s.usesGroupingSeparator ? groupingSeparator() : std::string();
    if (!scanNumber(trimmed, decimalSeparator(), grouping, number)) {
        setDescription(errorDescription, quoted(text) + " is not a valid number.");
        return false;
    }
    Value value;
    if (valueOfScannedNumber(number, value) == Conversion::OutOfRange) {
        setDescription(errorDescription, quoted(text) + " is out of range.");
        return false;
    }
    // Judged by the digits, not by the type of the value: with floats disallowed, 5.0 still passes
    // and 5.5 does not.
    if (!s.allowsFloats && number.fractionDigits.find_first_not_of('0') != std::string::npos) {
        setDescription(errorDescription, quoted(text) + " is not a whole number.");
        return false;
    }
    if (!checkBounds(value, text, errorDescription))
        return false;
    result = std::move(value);
    return true;
}

bool NumberFormatter::checkBounds(const Value& number, std::string_view text, std::string* errorDescription) const
{
    // Both limits are inclusive. The messages write the limit with this same formatter, so it
    // appears with the user's own separators, rounding and symbols.
    const long double v = numberOf(number);
    if (m_settings.minimum && v < static_cast<long double>(*m_settings.minimum)) {
        setDescription(errorDescription,
            quoted(text) + " is less than the minimum, " + stringForObjectValue(Value(*m_settings.minimum)) + ".");
        return false;
    }
    if (m_settings.maximum && v > static_cast<long double>(*m_settings.maximum)) {
        setDescription(errorDescription,
            quoted(text) + " is greater than the maximum, " + stringForObjectValue(Value(*m_settings.maximum)) + ".");
        return false;
    }
    return true;
}

Ref<Object> NumberFormatter::clone() const
{
    // A subclass copied here would come back as a plain number formatter.
    PLAT_ASSERT_METHOD(isMemberOf(staticClass()), "copy", this, "Platform/Foundation/NumberFormatter",
        "-[" + className() + " copy] must be overridden to copy a " + className());
    return makeObject<NumberFormatter>(*this);
}

} // namespace plat

namespace plat {

namespace {

    constexpr std::string_view SettingsKey = "NumberFormatterSettings";

    // An unset option is left out of the dictionary, so that decoding leaves it unset. For the
    // strings this keeps "no symbol" distinct from an empty one.
    void putOptional(Dictionary& d, const char* key, const std::optional<double>& v)
    {
        if (v)
            d[key] = *v;
    }

    void putOptional(Dictionary& d, const char* key, const std::optional<std::string>& v)
    {
        if (v)
            d[key] = *v;
    }

    // Brings an archived count into the range the setters allow, so -5 becomes 0. Anything that is
    // not a number gives the fallback.
    std::int64_t digits(const Value& v, std::int64_t fallback)
    {
        return v.isNumber() ? std::clamp<std::int64_t>(v.integerValue(), 0, NumberFormatter::maximumDigitCount)
                            : fallback;
    }

} // namespace

// The key names are the archive format and must match those read in `takeSettings`. If one changes
// on one side only, that setting silently falls back to its default when decoded.
Dictionary NumberFormatter::settingsDictionary() const
{
    const Settings& s = m_settings;
    Dictionary d {
        { "style", static_cast<std::int64_t>(s.style) },
        { "minimumIntegerDigits", s.minimumIntegerDigits },
        { "maximumIntegerDigits", s.maximumIntegerDigits },
        { "minimumFractionDigits", s.minimumFractionDigits },
        { "maximumFractionDigits", s.maximumFractionDigits },
        { "roundingMode", static_cast<std::int64_t>(s.roundingMode) },
        { "usesGroupingSeparator", s.usesGroupingSeparator },
        { "groupingSeparator", s.groupingSeparator },
        { "groupingSize", s.groupingSize },
        { "decimalSeparator", s.decimalSeparator },
        { "allowsFloats", s.allowsFloats },
        { "nilSymbol", s.nilSymbol },
        { "notANumberSymbol", s.notANumberSymbol },
        { "hasFormat", s.hasFormat },
        { "localizesFormat", s.localizesFormat },
    };
    putOptional(d, "minimum", s.minimum);
    putOptional(d, "maximum", s.maximum);
    putOptional(d, "zeroSymbol", s.zeroSymbol);
    putOptional(d, "attributedStringForZero", s.attributedStringForZero);
    return d;
}

// Archives are outside input: every value is type-checked and kept in range, a bad one keeps
// the default.
void NumberFormatter::takeSettings(const Dictionary& d)
{
    // The lambdas below answer references obtained from this local value, so it has to outlive
    // every use of them.
    Value settings(d);
    // Starts from the defaults, not from the formatter's present settings, and replaces those in
    // one step at the end.
    Settings s;
    auto number = [&](const char* key) -> const Value& { return settings[key]; };
    auto text = [&](const char* key, const std::string& fallback) {
        const Value& v = settings[key];
        return v.isString() ? *v.stringIf() : fallback;
    };
    auto flag = [&](const char* key, bool fallback) {
        const Value& v = settings[key];
        return v.isNumber() ? v.boolValue() : fallback;
    };
    // Any number other than 1 leaves the default style.
    if (number("style").isNumber() && number("style").integerValue() == 1)
        s.style = Style::Decimal;
    s.minimumIntegerDigits = digits(number("minimumIntegerDigits"), s.minimumIntegerDigits);
    // The minimum is read first because the maximum is raised to it: an archive with minimum 3 and
    // maximum 1 yields 3 for both.
    s.maximumIntegerDigits
        = std::max(s.minimumIntegerDigits, digits(number("maximumIntegerDigits"), s.maximumIntegerDigits));
    s.minimumFractionDigits = digits(number("minimumFractionDigits"), s.minimumFractionDigits);
    s.maximumFractionDigits
        = std::max(s.minimumFractionDigits, digits(number("maximumFractionDigits"), s.maximumFractionDigits));
    // The range is checked before the cast, so no value outside the enumeration reaches the switch
    // in `roundDecimal`. Modes are archived by number, which means reordering them would change
    // what existing archives say.
    if (const Value& mode = number("roundingMode"); mode.isNumber() && mode.integerValue() >= 0
        && mode.integerValue() <= static_cast<std::int64_t>(RoundingMode::Down))
        s.roundingMode = static_cast<RoundingMode>(mode.integerValue());
    s.usesGroupingSeparator = flag("usesGroupingSeparator", s.usesGroupingSeparator);
    s.groupingSeparator = text("groupingSeparator", s.groupingSeparator);
    if (const Value& size = number("groupingSize"); size.isNumber())
        s.groupingSize = std::clamp<std::int64_t>(size.integerValue(), 0, maximumDigitCount);
    s.decimalSeparator = text("decimalSeparator", s.decimalSeparator);
    if (const Value& v = number("minimum"); v.isNumber())
        s.minimum = v.doubleValue();
    if (const Value& v = number("maximum"); v.isNumber())
        s.maximum = v.doubleValue();
    s.allowsFloats = flag("allowsFloats", s.allowsFloats);
    if (const Value& v = settings["zeroSymbol"]; v.isString())
        s.zeroSymbol = *v.stringIf();
    if (const Value& v = settings["attributedStringForZero"]; v.isString())
        s.attributedStringForZero = *v.stringIf();
    s.nilSymbol = text("nilSymbol", s.nilSymbol);
    s.notANumberSymbol = text("notANumberSymbol", s.notANumberSymbol);
    s.hasFormat = flag("hasFormat", s.hasFormat);
    s.localizesFormat = flag("localizesFormat", s.localizesFormat);
    m_settings = std::move(s);
}

// A keyed coder stores the dictionary under `SettingsKey`, any other takes it as the next object
// in sequence. `decodeSettings` must make the same choice to find it.
void NumberFormatter::encodeWithCoder(Coder& coder) const
{
    if (coder.allowsKeyedCoding())
        coder.encodeObject(settingsDictionary(), SettingsKey);
    else
        coder.encodeObject(settingsDictionary());
}

void NumberFormatter::decodeSettings(Coder& coder)
{
    // Anything other than a dictionary is ignored, so `createWithCoder` still answers a formatter,
    // with the settings `create` gave it.
    Value settings = coder.allowsKeyedCoding() ? coder.decodeObjectForKey(SettingsKey) : coder.decodeObject();
    if (settings.isDictionary())
        takeSettings(settings.dictionaryValue());
}

Ref<NumberFormatter> NumberFormatter::createWithCoder(Coder& coder)
{
    auto formatter = create();
    formatter->decodeSettings(coder);
    return formatter;
}

} // namespace plat
