/*
 * Expands a printf-style format against a list of typed arguments. formatArguments copies the
 * literal text and gives each '%' to parseSpec, which fills a Spec; appendConversion then takes
 * arguments in order through a shared index, checks their kind against the conversion and hands
 * them to the integer, real or text writer. Since the kind travels with the argument, a mismatch
 * puts a marker in the output and the value is never misread. Real, string and object texts borrow
 * from the caller until the call ends.
 */
#include "Platform/Foundation/Format.h"

#include "Platform/Foundation/Text.h"

#include <algorithm>
#include <charconv>
#include <clocale>
#include <cstdio>
#include <locale.h>

namespace plat {

namespace {

    // Caps width and precision. This bounds the padding one conversion can add and keeps the
    // running value in readNumber far from int overflow.
    constexpr int maximumField = 10000;

    // One parsed conversion. A width or precision of -1 means not given, which differs from a
    // precision of 0: "%d" of zero prints "0", "%.0d" prints nothing.
    struct Spec {
        bool minus {};
        bool plus {};
        bool space {};
        bool hash {};
        bool zero {};
        bool widthFromArgument {};
        bool precisionFromArgument {};
        int width { -1 };
        int precision { -1 };
        int bits { 32 }; // integer width the length modifier names
        bool wide {}; // l: %lc takes a code point
        char conversion {};
    };

    bool isConversion(char c)
    {
        // '%' is in the set so that "%%" parses like any other conversion; 'n' is not, so "%n"
        // ends up copied as text.
        return std::string_view("diuoxXcCs@fFeEgGaAp%").find(c) != std::string_view::npos;
    }

    // Leaves `i` at the first character that is no digit and answers 0 when there are none, so
    // "%.f" means precision 0.
    int readNumber(std::string_view fmt, std::size_t& i)
    {
        int value = 0;
        while (i < fmt.size() && fmt[i] >= '0' && fmt[i] <= '9') {
            // Clamping at each digit, not after the loop, keeps a long run from overflowing: 99999
            // reaches 9999, then min(99999, 10000) = 10000, and further digits leave it there.
            value = std::min(value * 10 + (fmt[i] - '0'), maximumField);
            ++i;
        }
        return value;
    }

    // Parses the conversion that starts at the '%' at `i`; `end` receives the position after it, or
    // after what was read when the conversion is incomplete or unknown (then the answer is false).
    bool parseSpec(std::string_view fmt, std::size_t i, Spec& spec, std::size_t& end)
    {
        ++i;
        // Flags may repeat and come in any order. Zeros are consumed here, which is why a width
        // starts with 1 to 9: "%08d" sets the zero flag and a width of 8.
        for (; i < fmt.size(); ++i) {
            char c = fmt[i];
            if (c == '-')
                spec.minus = true;
            else if (c == '+')
                spec.plus = true;
            else if (c == ' ')
                spec.space = true;
            else if (c == '#')
                spec.hash = true;
            else if (c == '0')
                spec.zero = true;
            else
                break;
        }
        if (i < fmt.size() && fmt[i] == '*') {
            spec.widthFromArgument = true;
            ++i;
        } else if (i < fmt.size() && fmt[i] >= '1' && fmt[i] <= '9') {
            spec.width = readNumber(fmt, i);
        }
        if (i < fmt.size() && fmt[i] == '.') {
            ++i;
            if (i < fmt.size() && fmt[i] == '*') {
                spec.precisionFromArgument = true;
                ++i;
            } else {
                spec.precision = readNumber(fmt, i);
            }
        }
        if (i < fmt.size()) {
            switch (fmt[i]) {
            case 'h':
                ++i;
                spec.bits = 16;
                if (i < fmt.size() && fmt[i] == 'h') {
                    spec.bits = 8;
                    ++i;
                }
                break;
            case 'l':
                ++i;
                // One l already selects 64 bits, so a second one only has to be skipped.
                spec.bits = 64;
                spec.wide = true;
                if (i < fmt.size() && fmt[i] == 'l')
                    ++i;
                break;
            case 'q':
            case 'z':
            case 'j':
            case 't':
            case 'L':
                ++i;
                spec.bits = 64;
                break;
            default:
                break;
            }
        }
        if (i >= fmt.size() || !isConversion(fmt[i])) {
            // Steps past the offending character too, but not past the end of the format. `end` is
            // therefore beyond the '%' even on failure, which keeps the loop in formatArguments
            // moving.
            end = std::min(i + 1, fmt.size());
            return false;
        }
        spec.conversion = fmt[i];
        end = i + 1;
        return true;
    }

    // Reinterprets the argument's bits at the width the length modifier names.
    std::uint64_t unsignedAtWidth(std::uint64_t bits, int width)
    {
        // Shifting a 64-bit value by 64 is undefined, so full width returns before the mask is
        // built. For width 8 the mask is 0xFF.
        return width >= 64 ? bits : bits & ((std::uint64_t(1) << width) - 1);
    }

    // Sign-extends by flipping the sign bit and subtracting its weight. At width 8, 0xFF becomes
    // 0x7F and 127 - 128 = -1, while 0x05 becomes 0x85 and 133 - 128 = 5.
    std::int64_t signedAtWidth(std::uint64_t bits, int width)
    {
        if (width >= 64)
            return static_cast<std::int64_t>(bits);
        std::uint64_t value = unsignedAtWidth(bits, width);
        std::uint64_t sign = std::uint64_t(1) << (width - 1);
        return static_cast<std::int64_t>(value ^ sign) - static_cast<std::int64_t>(sign);
    }

    // Created once and shared by later calls. It is null if newlocale fails; appendReal then
    // formats under whatever locale is current.
    locale_t cLocale()
    {
        static locale_t s_locale = ::newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
        return s_locale;
    }

    // Reals go through snprintf with a conversion we build ourselves for a double, so the call is
    // always well-defined, and under the C locale, so they print "." whatever the host set.
    void appendReal(std::string& out, const Spec& spec, double value)
    {
        // No length modifier is copied: the value is a double even for "%Lf", and an L here would
        // make snprintf read a long double.
        std::string text = "%";
        text += spec.minus ? "-" : "";
        text += spec.plus ? "+" : "";
        text += spec.space ? " " : "";
        text += spec.hash ? "#" : "";
        text += spec.zero ? "0" : "";
        // A width of 0, possible through '*', reads as a zero flag with nothing to pad.
        if (spec.width >= 0)
            text += std::to_string(spec.width);
        if (spec.precision >= 0) {
            text += '.';
            text += std::to_string(spec.precision);
        }
        text += spec.conversion;

        locale_t c = cLocale();
        // uselocale switches the calling thread alone, so other threads keep their locale. The
        // handle it returns is put back at the end.
        locale_t previous = c ? ::uselocale(c) : static_cast<locale_t>(0);
        char buffer[128];
        int n = std::snprintf(buffer, sizeof buffer, text.c_str(), value);
        if (n >= 0 && static_cast<std::size_t>(n) < sizeof buffer) {
            out.append(buffer, static_cast<std::size_t>(n));
        } else if (n >= 0) {
            // The text did not fit, as with "%f" of 1e200. `n` is the full length without the
            // terminator, so the string grows by n + 1 to give the second call room for its NUL,
            // and that byte is then dropped.
            std::size_t at = out.size();
            out.resize(at + static_cast<std::size_t>(n) + 1);
            std::snprintf(out.data() + at, static_cast<std::size_t>(n) + 1, text.c_str(), value);
            out.resize(at + static_cast<std::size_t>(n));
        }
        if (c)
            ::uselocale(previous);
    }

    // Integers are laid out here rather than by snprintf: the rules are few and this is the hot
    // path of timecode texts.
    void appendInteger(std::string& out, const Spec& spec, const FormatArgument& argument)
    {
        const char conversion = spec.conversion;
        const bool isSigned = conversion == 'd' || conversion == 'i';
        const int base = conversion == 'o' ? 8 : (conversion == 'x' || conversion == 'X') ? 16 : 10;
        // Unsigned conversions reinterpret a negative argument's bits: -1 prints 4294967295 under
        // "%u" and ff under "%hhx".
        std::uint64_t magnitude = unsignedAtWidth(argument.unsignedValue(), spec.bits);
        bool negative = false;
        if (isSigned) {
            std::int64_t value = signedAtWidth(argument.unsignedValue(), spec.bits);
            negative = value < 0;
            // Negating in unsigned arithmetic stays defined for the lowest value: for -2^63 the
            // subtraction wraps to 2^63, its magnitude.
            magnitude = negative ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
        }

        // The longest case, 64 bits in octal, needs 22 digits.
        char digits[32];
        char* digitsEnd = digits;
        if (!(spec.precision == 0 && magnitude == 0)) // "%.0d" of zero prints no digit
            digitsEnd = std::to_chars(digits, digits + sizeof digits, magnitude, base).ptr;
        if (conversion == 'X')
            std::transform(digits, digitsEnd, digits, [](char c) { return c >= 'a' && c <= 'f' ? char(c - 32) : c; });
        std::size_t digitCount = static_cast<std::size_t>(digitsEnd - digits);
        // Precision is a minimum digit count: "%.5d" of 42 adds three zeros and prints 00042.
        std::size_t precisionZeros = spec.precision > 0 && static_cast<std::size_t>(spec.precision) > digitCount
            ? static_cast<std::size_t>(spec.precision) - digitCount
            : 0;

        // Kept apart from the digits so that zeros can go between them. The order settles
        // conflicts: '+' wins over space, and a zero value gets no "0x".
        std::string_view prefix;
        if (negative)
            prefix = "-";
        else if (isSigned && spec.plus)
            prefix = "+";
        else if (isSigned && spec.space)
            prefix = " ";
        else if (spec.hash && conversion == 'x' && magnitude != 0)
            prefix = "0x";
        else if (spec.hash && conversion == 'X' && magnitude != 0)
            prefix = "0X";
        // Left alone when the precision already supplies a leading zero, so "%#o" and "%#.3o" of 8
        // both print 010.
        if (spec.hash && conversion == 'o' && precisionZeros == 0 && (digitCount == 0 || digits[0] != '0'))
            precisionZeros = 1; // the alternate octal form starts with a zero

        std::size_t length = prefix.size() + precisionZeros + digitCount;
        std::size_t padding = spec.width > 0 && static_cast<std::size_t>(spec.width) > length
            ? static_cast<std::size_t>(spec.width) - length
            : 0;
        // As in C, a minus flag or a precision turns zero padding off: "%08.3d" of 5 prints five
        // spaces and then 005.
        const bool zeroPad = spec.zero && !spec.minus && spec.precision < 0;
        if (!spec.minus && !zeroPad)
            out.append(padding, ' ');
        // Spaces go before the sign but zeros after it: "%06d" of -42 has length 3 and padding 3,
        // giving -00042.
        out.append(prefix);
        if (zeroPad)
            out.append(padding, '0');
        out.append(precisionZeros, '0');
        out.append(digits, digitCount);
        if (spec.minus)
            out.append(padding, ' ');
    }

    // At most `maximumUnits` UTF-16 units of the text, never splitting a surrogate pair.
    std::string_view limitUnits(std::string_view text, int maximumUnits)
    {
        // A negative limit means no precision was given.
        if (maximumUnits < 0)
            return text;
        std::uint64_t units = 0;
        std::size_t i = 0;
        while (i < text.size()) {
            std::size_t next = i;
            char32_t cp = decodeUTF8(text, next);
            units += cp >= 0x10000 ? 2 : 1;
            // Tested before `i` moves, so a character that would exceed the limit is left out
            // whole: a two-unit character under a limit of 1 gives an empty text.
            if (units > static_cast<std::uint64_t>(maximumUnits))
                break;
            i = next;
        }
        return text.substr(0, i);
    }

    // A text padded with spaces to the width, counted in UTF-16 units.
    void appendPadded(std::string& out, const Spec& spec, std::string_view text)
    {
        std::uint64_t units = spec.width > 0 ? utf16Length(text) : 0;
        // Comparing before subtracting keeps the unsigned difference from wrapping when the text
        // is wider than the field.
        std::size_t padding = units < static_cast<std::uint64_t>(std::max(spec.width, 0))
            ? static_cast<std::size_t>(static_cast<std::uint64_t>(spec.width) - units)
            : 0;
        if (!spec.minus)
            out.append(padding, ' ');
        out.append(text);
        if (spec.minus)
            out.append(padding, ' ');
    }

    std::string hexAddress(const void* address)
    {
        // Room for "0x" and the 16 digits of a 64-bit address; to_chars writes no terminator, so
        // the end comes from result.ptr.
        char buffer[24] = "0x";
        auto result = std::to_chars(buffer + 2, buffer + sizeof buffer, reinterpret_cast<std::uintptr_t>(address), 16);
        return std::string(buffer, result.ptr);
    }

    bool isInteger(const FormatArgument& argument)
    {
        return argument.kind() == FormatArgument::Kind::Signed || argument.kind() == FormatArgument::Kind::Unsigned;
    }

    // These stand in for the whole conversion, without its width or padding, and formatting goes
    // on after them.
    constexpr std::string_view badArgument = "(bad)";
    constexpr std::string_view missingArgument = "(missing)";

    // Formats one parsed conversion; `next` is the index of the next unused argument.
    void appendConversion(std::string& out, Spec spec, std::span<const FormatArgument> arguments, std::size_t& next)
    {
        bool bad = false;
        // Once the arguments run out, `next` stays at the end, so each later conversion that needs
        // one prints "(missing)" as well.
        auto take = [&]() -> const FormatArgument* { return next < arguments.size() ? &arguments[next++] : nullptr; };
        // Answers false only when no argument is left. A wrong kind sets `bad` and still answers
        // true, so the conversion consumes its other arguments and later ones stay aligned: "%*d
        // %d" with "x", 1, 2 prints "(bad) 2".
        auto fieldFromArgument = [&](int& field, bool isWidth) {
            const FormatArgument* argument = take();
            if (!argument || !isInteger(*argument)) {
                bad = true;
                return argument != nullptr;
            }
            // Unsigned values are clamped before the cast; otherwise 2^64 - 1 would turn into -1
            // and count as negative.
            std::int64_t value = argument->kind() == FormatArgument::Kind::Signed
                ? argument->signedValue()
                : static_cast<std::int64_t>(std::min<std::uint64_t>(argument->unsignedValue(), maximumField));
            // A negative width means left alignment, so -8 acts as '-' with width 8. INT64_MIN has
            // no positive counterpart and takes the cap. A negative precision counts as not given.
            if (value < 0 && isWidth) {
                spec.minus = true;
                value = value == INT64_MIN ? maximumField : -value;
            }
            field = value < 0 ? -1 : static_cast<int>(std::min<std::int64_t>(value, maximumField));
            return true;
        };
        if (spec.widthFromArgument && !fieldFromArgument(spec.width, true)) {
            out.append(missingArgument);
            return;
        }
        if (spec.precisionFromArgument && !fieldFromArgument(spec.precision, false)) {
            out.append(missingArgument);
            return;
        }
        const FormatArgument* argument = take();
        if (!argument) {
            out.append(missingArgument);
            return;
        }
        if (bad) {
            out.append(badArgument);
            return;
        }

        using Kind = FormatArgument::Kind;
        switch (spec.conversion) {
        case 'd':
        case 'i':
        case 'u':
        case 'o':
        case 'x':
        case 'X':
            if (!isInteger(*argument))
                break;
            appendInteger(out, spec, *argument);
            return;
        case 'f':
        case 'F':
        case 'e':
        case 'E':
        case 'g':
        case 'G':
        case 'a':
        case 'A':
            if (argument->kind() != Kind::Real)
                break;
            appendReal(out, spec, argument->realValue());
            return;
        case 'c':
        case 'C': {
            if (!isInteger(*argument))
                break;
            std::uint64_t value = argument->unsignedValue();
            // "%c" keeps the low byte, so 0x141 prints as A (0x41), and "%C" the low 16 bits.
            // "%lc" clamps what lies beyond U+10FFFF to 0x110000, the first value that is no code
            // point.
            char32_t cp = spec.conversion == 'C' ? static_cast<char32_t>(value & 0xFFFF)
                : spec.wide ? static_cast<char32_t>(std::min<std::uint64_t>(value & 0xFFFFFFFF, 0x110000))
                            : static_cast<char32_t>(value & 0xFF);
            std::string text;
            appendUTF8(text, cp);
            appendPadded(out, spec, text);
            return;
        }
        case 's':
            if (argument->kind() != Kind::Text)
                break;
            // The precision does not cut the null marker here: "%.2s" of a null string still
            // prints "(null)".
            appendPadded(out, spec,
                argument->isNull() ? std::string_view("(null)") : limitUnits(argument->text(), spec.precision));
            return;
        case '@': {
            // Text that is present is used in place, sparing the copy description() makes. A null
            // string goes through description(), and there the precision does shorten "(null)".
            if (argument->kind() == Kind::Text && !argument->isNull()) {
                appendPadded(out, spec, limitUnits(argument->text(), spec.precision));
                return;
            }
            std::string text = argument->description();
            appendPadded(out, spec, limitUnits(text, spec.precision));
            return;
        }
        case 'p':
            // The flag decides, not the kind: an object held in a Value has the kind Described and
            // still prints its address.
            if (!argument->hasAddress())
                break;
            appendPadded(out, spec, argument->isNull() ? std::string("0x0") : hexAddress(argument->address()));
            return;
        default:
            break;
        }
        // Reached when the argument's kind does not suit the conversion.
        out.append(badArgument);
    }

} // namespace

// Starts as Described, and the switch narrows that for numbers and strings. The address of `value`
// is kept, so `value` must outlive the argument.
FormatArgument::FormatArgument(const Value& value) noexcept
    : m_kind(Kind::Described)
    , m_item(&value)
    , m_describe(&describeValue)
{
    switch (value.type()) {
    case Value::Type::Bool:
    case Value::Type::Integer:
        m_kind = Kind::Signed;
        m_bits = static_cast<std::uint64_t>(value.integerValue());
        break;
    case Value::Type::Unsigned:
        m_kind = Kind::Unsigned;
        m_bits = value.unsignedValue();
        break;
    case Value::Type::Real:
        m_kind = Kind::Real;
        m_real = value.doubleValue();
        break;
    case Value::Type::String:
        m_kind = Kind::Text;
        m_text = *value.stringIf();
        break;
    case Value::Type::Object:
        // The kind stays Described for "%@"; the address is added so that "%p" works too.
        m_address = value.object().get();
        m_hasAddress = true;
        break;
    case Value::Type::Null:
        // No address is set, so "%p" of a null value prints "(bad)" while "%@" prints "(null)".
        m_isNull = true;
        break;
    default:
        break;
    }
}

std::string FormatArgument::describeValue(const void* value)
{
    return static_cast<const Value*>(value)->description();
}

std::string FormatArgument::description() const
{
    switch (m_kind) {
    case Kind::Signed:
        return std::to_string(signedValue());
    case Kind::Unsigned:
        return std::to_string(m_bits);
    case Kind::Real:
        return formatReal(m_real);
    case Kind::Text:
        return m_isNull ? "(null)" : std::string(m_text);
    case Kind::Pointer:
        // Pointers whose pointee has a description carry the kind Described, so the ones arriving
        // here print as an address.
        return m_isNull ? "(null)" : hexAddress(m_address);
    case Kind::Described:
        return m_isNull || !m_describe ? "(null)" : m_describe(m_item);
    }
    return {};
}

std::string formatArguments(std::string_view format, std::span<const FormatArgument> arguments)
{
    std::string out;
    out.reserve(format.size() + 8 * arguments.size());
    // Shared by all conversions of the call; widths and precisions given as '*' advance it too.
    std::size_t next = 0;
    std::size_t i = 0;
    while (i < format.size()) {
        std::size_t percent = format.find('%', i);
        if (percent == std::string_view::npos) {
            out.append(format.substr(i));
            break;
        }
        out.append(format.substr(i, percent - i));
        Spec spec;
        std::size_t end = percent;
        if (!parseSpec(format, percent, spec, end)) {
            // A failed parse consumes no argument: "%y %d" with 7 prints "%y 7".
            out.append(format.substr(percent, end - percent));
        } else if (spec.conversion == '%') {
            out.push_back('%');
        } else {
            appendConversion(out, spec, arguments, next);
        }
        i = end;
    }
    return out;
}

} // namespace plat
