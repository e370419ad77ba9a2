/*
 * Reads one tagged variant as whichever type the caller asks for, and compares, hashes and prints
 * it. A reading switches on type(), which is the variant's index, so the Type enumerators and the
 * variant's alternatives must stay in the same order. Numbers convert in place, while strings go
 * to the free text functions near the end, and a kind that has no such reading gives a neutral
 * result instead of an error. Equality and hash depend on each other and on setUnsigned, which
 * gives each integer one stored form. The last functions write and read braced pairs and quads of
 * numbers.
 */
#include "Platform/Foundation/Value.h"

#include "Platform/Foundation/Object.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <locale.h>
#include <stdlib.h>

namespace plat {

namespace {

    // A fixed ASCII set instead of isspace, so the process locale cannot change what is skipped.
    bool isBlank(char c)
    {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
    }

    // Returns a view into the caller's characters, empty when the text is all blanks, so callers
    // check for emptiness before looking at text[0].
    std::string_view skipBlanks(std::string_view text)
    {
        std::size_t i = 0;
        while (i < text.size() && isBlank(text[i]))
            ++i;
        return text.substr(i);
    }

    // strtod follows the process's numeric locale, which a host may have set to a decimal comma;
    // these texts always use '.'.
    double strtodC(const char* text, char** end)
    {
        // Created on the first call and kept for the life of the process; later calls reuse it.
        static const locale_t s_c = ::newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
        return ::strtod_l(text, end, s_c);
    }

    // Casting a double outside the 64-bit range is undefined behaviour, so NaN and both ends are
    // handled before the cast. In range, the cast drops the fraction: -2.7 gives -2.
    std::int64_t saturatingFromDouble(double d)
    {
        if (std::isnan(d))
            return 0;
        // The literal is not representable as a double and rounds up to 2^63, so this catches
        // exactly the reals that are too large to cast.
        if (d >= 9223372036854775807.0)
            return std::numeric_limits<std::int64_t>::max();
        if (d <= -9223372036854775808.0)
            return std::numeric_limits<std::int64_t>::min();
        return static_cast<std::int64_t>(d);
    }

} // namespace

// Keeps the rule that the Unsigned alternative holds only values above the signed maximum: 2^63 -
// 1 is stored as Integer, 2^63 as Unsigned. Equality relies on this when it calls values of the
// two types different without comparing them.
void Value::setUnsigned(unsigned long long v)
{
    if (v <= static_cast<unsigned long long>(std::numeric_limits<std::int64_t>::max()))
        m_storage = static_cast<std::int64_t>(v);
    else
        m_storage = static_cast<std::uint64_t>(v);
}

std::string_view Value::typeName(Type type)
{
    switch (type) {
    case Type::Null:
        return "null";
    case Type::Bool:
        return "bool";
    case Type::Integer:
        return "integer";
    case Type::Unsigned:
        return "unsigned";
    case Type::Real:
        return "real";
    case Type::String:
        return "string";
    case Type::Data:
        return "data";
    case Type::Date:
        return "date";
    case Type::Array:
        return "array";
    case Type::Dictionary:
        return "dictionary";
    case Type::Object:
        return "object";
    }
    return "unknown";
}

bool Value::isNumber() const
{
    auto t = type();
    return t == Type::Bool || t == Type::Integer || t == Type::Unsigned || t == Type::Real;
}

Ref<Object> Value::object() const
{
    if (auto* o = std::get_if<Ref<Object>>(&m_storage))
        return *o;
    return nullptr;
}

// Booleans read as "1" and "0", not as words. Null, data, dates, containers and objects give the
// empty string; description() is the form that covers them.
std::string Value::stringValue() const
{
    switch (type()) {
    case Type::String:
        return std::get<std::string>(m_storage);
    case Type::Bool:
        return std::get<bool>(m_storage) ? "1" : "0";
    case Type::Integer:
        return std::to_string(std::get<std::int64_t>(m_storage));
    case Type::Unsigned:
        return std::to_string(std::get<std::uint64_t>(m_storage));
    case Type::Real:
        return formatReal(std::get<double>(m_storage));
    default:
        return {};
    }
}

// The fallback is one shared empty array that outlives all callers. Otherwise the reference points
// into this value and lasts only as long as the array stored here.
const Array& Value::arrayValue() const
{
    static const Array s_empty;
    auto* a = arrayIf();
    return a ? *a : s_empty;
}

const Dictionary& Value::dictionaryValue() const
{
    static const Dictionary s_empty;
    auto* d = dictionaryIf();
    return d ? *d : s_empty;
}

std::int64_t Value::integerValue() const
{
    switch (type()) {
    case Type::Bool:
        return std::get<bool>(m_storage) ? 1 : 0;
    case Type::Integer:
        return std::get<std::int64_t>(m_storage);
    case Type::Unsigned:
        // Wraps instead of saturating, unlike the real case below: a stored 2^63 reads as the most
        // negative integer.
        return static_cast<std::int64_t>(std::get<std::uint64_t>(m_storage));
    case Type::Real:
        return saturatingFromDouble(std::get<double>(m_storage));
    case Type::String:
        return integerValueOfString(std::get<std::string>(m_storage));
    default:
        return 0;
    }
}

std::uint64_t Value::unsignedValue() const
{
    switch (type()) {
    case Type::Unsigned:
        return std::get<std::uint64_t>(m_storage);
    case Type::Real: {
        double d = std::get<double>(m_storage);
        // NaN and zero give 0. A negative real is truncated and then wrapped, so -1.5 becomes -1
        // and then 2^64 - 1, the same answer an integer -1 gets from the default case.
        if (std::isnan(d) || d <= 0)
            return d < 0 ? static_cast<std::uint64_t>(saturatingFromDouble(d)) : 0;
        // As a double this literal is 2^64, the first value the cast below could not hold.
        if (d >= 18446744073709551615.0)
            return std::numeric_limits<std::uint64_t>::max();
        return static_cast<std::uint64_t>(d);
    }
    default:
        // Strings take the signed route too, so text beyond the signed maximum stops at 2^63 - 1,
        // and "-1" wraps to 2^64 - 1.
        return static_cast<std::uint64_t>(integerValue());
    }
}

std::uint32_t Value::unsigned32Value() const
{
    if (type() == Type::Real) {
        double d = std::trunc(std::get<double>(m_storage));
        // fmod of an infinity is NaN, which must not reach the integer cast.
        if (!std::isfinite(d))
            return 0;
        // fmod keeps the sign and leaves a magnitude below 2^32, so the signed cast fits, and the
        // unsigned casts then wrap negatives. 4294967297.5 gives 1, and -1.0 gives 4294967295.
        return static_cast<std::uint32_t>(
            static_cast<std::uint64_t>(static_cast<std::int64_t>(std::fmod(d, 4294967296.0))));
    }
    return static_cast<std::uint32_t>(unsignedValue());
}

// Integers beyond 2^53 may be rounded here, which is why equality between an integer and a real
// does not go through this reading.
double Value::doubleValue() const
{
    switch (type()) {
    case Type::Bool:
        return std::get<bool>(m_storage) ? 1.0 : 0.0;
    case Type::Integer:
        return static_cast<double>(std::get<std::int64_t>(m_storage));
    case Type::Unsigned:
        return static_cast<double>(std::get<std::uint64_t>(m_storage));
    case Type::Real:
        return std::get<double>(m_storage);
    case Type::String:
        return doubleValueOfString(std::get<std::string>(m_storage));
    default:
        return 0.0;
    }
}

bool Value::boolValue() const
{
    switch (type()) {
    case Type::Bool:
        return std::get<bool>(m_storage);
    case Type::Integer:
        return std::get<std::int64_t>(m_storage) != 0;
    case Type::Unsigned:
        return std::get<std::uint64_t>(m_storage) != 0;
    case Type::Real:
        // Tests the real itself, not its integer part: 0.5 is true although integerValue() gives
        // 0. NaN is true as well, since it compares unequal to zero.
        return std::get<double>(m_storage) != 0.0;
    case Type::String:
        return boolValueOfString(std::get<std::string>(m_storage));
    default:
        return false;
    }
}

// A null pointer means the key is absent, while an entry that holds null gives a pointer to a null
// Value; operator[] does not tell the two apart. The pointer refers into the stored dictionary and
// dies with its entry.
const Value* Value::find(std::string_view key) const
{
    auto* d = dictionaryIf();
    if (!d)
        return nullptr;
    auto it = d->find(key);
    return it == d->end() ? nullptr : &it->second;
}

// A miss gives the shared null value, so lookups can be chained through missing levels without
// checks in between.
const Value& Value::operator[](std::string_view key) const
{
    const Value* v = find(key);
    return v ? *v : null();
}

const Value& Value::operator[](std::size_t index) const
{
    auto* a = arrayIf();
    return a && index < a->size() ? (*a)[index] : null();
}

// Strings count as 0, as do all other kinds without elements or bytes.
std::size_t Value::count() const
{
    if (auto* a = arrayIf())
        return a->size();
    if (auto* d = dictionaryIf())
        return d->size();
    if (auto* b = dataIf())
        return b->size();
    return 0;
}

const Value& Value::null()
{
    static const Value s_null;
    return s_null;
}

namespace {

    // Exact: an integer equals a real only when the real holds that very integer, so equality stays
    // transitive and agrees with the hash (which both sides reach through the same double).
    bool sameNumber(const Value& integer, double real)
    {
        // Rejects fractions, NaN (unequal even to itself), infinities and anything outside -2^63
        // up to, but not including, 2^64, so that the casts below are defined.
        if (!(real == std::trunc(real)) || real < -9223372036854775808.0 || real >= 18446744073709551616.0)
            return false;
        // The range test must come before the cast. With 2^53 + 1 against the real 2^53, the
        // signed comparison below sees two different integers, where converting the integer to
        // double would have made them equal.
        if (integer.type() == Value::Type::Unsigned)
            return real >= 9223372036854775808.0 && static_cast<std::uint64_t>(real) == integer.unsignedValue();
        return real < 9223372036854775808.0 && static_cast<std::int64_t>(real) == integer.integerValue();
    }

} // namespace

bool operator==(const Value& a, const Value& b)
{
    // Numbers are compared before the types are, so that true, 1 and 1.0 are equal to one another.
    if (a.isNumber() && b.isNumber()) {
        if (a.isReal() && b.isReal())
            return a.doubleValue() == b.doubleValue();
        if (a.isReal() || b.isReal())
            return sameNumber(a.isReal() ? b : a, a.isReal() ? a.doubleValue() : b.doubleValue());
        bool aUnsigned = a.type() == Value::Type::Unsigned, bUnsigned = b.type() == Value::Type::Unsigned;
        if (aUnsigned != bUnsigned)
            return false; // an unsigned value is always beyond the signed range
        return aUnsigned ? a.unsignedValue() == b.unsignedValue() : a.integerValue() == b.integerValue();
    }
    if (a.type() != b.type())
        return false;
    if (a.isObject()) {
        auto x = a.object(), y = b.object();
        return x == y || x->isEqual(*y);
    }
    // Arrays and dictionaries compare element by element through this same operator, so an array
    // holding 1 equals one holding 1.0.
    return a.m_storage == b.m_storage;
}

std::size_t Value::hash() const
{
    switch (type()) {
    case Type::Null:
        return 0;
    case Type::Bool:
    case Type::Integer:
    case Type::Unsigned:
    case Type::Real: {
        // All numeric kinds hash through double because equal numbers of different kinds must hash
        // alike. Large integers that round to the same double merely collide. Negative zero is
        // replaced by zero, as the two compare equal.
        double d = doubleValue();
        return std::hash<double> {}(d == 0 ? 0.0 : d);
    }
    case Type::String:
        return std::hash<std::string> {}(*stringIf());
    case Type::Data:
        return std::hash<std::string_view> {}(
            std::string_view(reinterpret_cast<const char*>(dataIf()->data()), dataIf()->size()));
    case Type::Date:
        return std::hash<double> {}(dateIf()->secondsSinceReferenceDate);
    case Type::Array:
        // Only the length is hashed: equal arrays have equal lengths, so the hash agrees with
        // equality, but all arrays of one length collide. Dictionaries work the same way.
        return 31 * arrayIf()->size() + 1;
    case Type::Dictionary:
        return 37 * dictionaryIf()->size() + 2;
    case Type::Object:
        return object()->hash();
    }
    return 0;
}

namespace {

    bool needsQuotes(const std::string& s)
    {
        if (s.empty())
            return true;
        // The unsigned type matters: isalnum is undefined for negative values, which a plain char
        // may give for bytes above 127.
        for (unsigned char c : s) {
            if (!(std::isalnum(c) || c == '_' || c == '.' || c == '$' || c == '/' || c == ':' || c == '-'))
                return true;
        }
        return false;
    }

    // Bare words pass unchanged. Inside quotes only the quote, backslash, newline and tab are
    // escaped; other bytes are copied as they are.
    std::string quoted(const std::string& s)
    {
        if (!needsQuotes(s))
            return s;
        std::string out = "\"";
        for (char c : s) {
            switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                out += c;
            }
        }
        return out + "\"";
    }

} // namespace

std::string Value::description() const
{
    switch (type()) {
    case Type::Null:
        return "(null)";
    case Type::Bool:
    case Type::Integer:
    case Type::Unsigned:
    case Type::Real:
        return stringValue();
    case Type::String:
        return quoted(*stringIf());
    case Type::Data: {
        static const char* hex = "0123456789abcdef";
        std::string out = "<";
        const Data& d = *dataIf();
        for (std::size_t i = 0; i < d.size(); ++i) {
            // A space goes before each fifth, ninth and later group start, never at the front:
            // five bytes 1 to 5 print as <01020304 05>.
            if (i && i % 4 == 0)
                out += ' ';
            out += hex[d[i] >> 4];
            out += hex[d[i] & 15];
        }
        return out + ">";
    }
    case Type::Date:
        return formatReal(dateIf()->secondsSinceReferenceDate);
    case Type::Array: {
        std::string out = "(";
        bool first = true;
        for (auto& v : *arrayIf()) {
            out += first ? "" : ", ";
            out += v.description();
            first = false;
        }
        return out + ")";
    }
    case Type::Dictionary: {
        std::string out = "{";
        // Each entry ends in "; ", the last included, so a single entry a with value 1 prints as
        // {a = 1; }.
        for (auto& [k, v] : *dictionaryIf())
            out += quoted(k) + " = " + v.description() + "; ";
        return out + "}";
    }
    case Type::Object:
        return object()->description();
    }
    return {};
}

std::int64_t integerValueOfString(std::string_view text)
{
    text = skipBlanks(text);
    bool negative = false;
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    // Accumulate as a negative number so the most negative value fits.
    std::int64_t value = 0;
    constexpr std::int64_t minimum = std::numeric_limits<std::int64_t>::min();
    for (char c : text) {
        if (c < '0' || c > '9')
            break;
        int digit = c - '0';
        // Division truncates toward zero, giving the lowest value that can still take this digit.
        // At -922337203685477580 a digit 8 passes and reaches the minimum exactly; a 9 makes the
        // limit ...579, so the value saturates. Once there, further digits leave it at the
        // minimum.
        if (value < (minimum + digit) / 10) {
            value = minimum;
            continue;
        }
        value = value * 10 - digit;
    }
    if (negative)
        return value;
    // The minimum has no positive counterpart, so negating it would overflow;
    // "9223372036854775808" without a sign therefore gives the signed maximum.
    return value == minimum ? std::numeric_limits<std::int64_t>::max() : -value;
}

double doubleValueOfString(std::string_view text)
{
    text = skipBlanks(text);
    // Only plain decimal forms: no hexadecimal, no "inf" or "nan" words.
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    std::size_t digits = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9')
        ++i, ++digits;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9')
            ++i, ++digits;
    }
    // At least one digit is needed on either side of the point: ".5" and "5." are read, while "."
    // and "-" give 0. It also guarantees that text[0] exists below.
    if (digits == 0)
        return 0.0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-'))
            ++j;
        // The exponent joins the prefix only if a digit follows it, so "2e" and "2e+" both read as
        // 2, and "1.5e3x" as 1500.
        if (j < text.size() && text[j] >= '0' && text[j] <= '9') {
            while (j < text.size() && text[j] >= '0' && text[j] <= '9')
                ++j;
            i = j;
        }
    }
    // from_chars does not accept a leading plus sign, so it is dropped; a minus stays. The copy
    // also supplies the terminating zero that strtodC needs.
    std::string prefix(text.substr(text[0] == '+' ? 1 : 0, i - (text[0] == '+' ? 1 : 0)));
    double value = 0.0;
    auto result = std::from_chars(prefix.data(), prefix.data() + prefix.size(), value);
    // from_chars leaves the value untouched when the result does not fit, so it would stay 0 for
    // "1e999"; strtod gives infinity there, and a result at or near zero for underflow.
    if (result.ec == std::errc::result_out_of_range)
        return strtodC(prefix.c_str(), nullptr);
    return value;
}

bool boolValueOfString(std::string_view text)
{
    text = skipBlanks(text);
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    while (i < text.size() && text[i] == '0')
        ++i;
    // Nothing but zeros, a sign or blanks is false. "007" is true by its 7, while "0.5" is false
    // because the point stops the scan.
    if (i >= text.size())
        return false;
    char c = text[i];
    return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
}

std::string stringFromPair(double a, double b)
{
    // Appending rather than chaining operator+ keeps GCC 12's -Wrestrict false positive away at -O3.
    std::string text = "{";
    text.append(formatReal(a)).append(", ").append(formatReal(b)).append("}");
    return text;
}

namespace {

    // Reads "{n, n, ...}" with `count` numbers, allowing nested braces around groups of two.
    bool readNumbers(std::string_view text, double* out, std::size_t count)
    {
        // Braces only have to balance, and commas count as blanks, so "{1 2}" reads like "{1, 2}".
        // On failure some of the output may already be filled in.
        std::size_t found = 0;
        std::size_t i = 0;
        int depth = 0;
        while (i < text.size()) {
            char c = text[i];
            if (c == '{') {
                ++depth;
                ++i;
            } else if (c == '}') {
                if (--depth < 0)
                    return false;
                ++i;
            } else if (isBlank(c) || c == ',') {
                ++i;
            } else {
                std::size_t start = i;
                while (i < text.size() && text[i] != ',' && text[i] != '}' && text[i] != '{' && !isBlank(text[i]))
                    ++i;
                // Refuses a surplus number before it could be written past the end of the caller's
                // array.
                if (found == count)
                    return false;
                std::string token(text.substr(start, i - start));
                char* end = nullptr;
                double v = strtodC(token.c_str(), &end);
                // The whole token must be a number, so "12px" fails here, where
                // doubleValueOfString would read 12.
                if (end == token.c_str() || *end != '\0')
                    return false;
                out[found++] = v;
            }
        }
        return depth == 0 && found == count;
    }

} // namespace

std::optional<std::pair<double, double>> pairFromString(std::string_view text)
{
    text = skipBlanks(text);
    if (text.empty() || text[0] != '{')
        return std::nullopt;
    // Left uninitialised because readNumbers returns true only after filling both places, and they
    // are not read otherwise.
    double v[2];
    if (!readNumbers(text, v, 2))
        return std::nullopt;
    return std::pair { v[0], v[1] };
}

std::string stringFromQuad(double x, double y, double w, double h)
{
    std::string text = "{";
    text.append(stringFromPair(x, y)).append(", ").append(stringFromPair(w, h)).append("}");
    return text;
}

// Grouping is not checked, so a flat "{1, 2, 3, 4}" gives the same result as "{{1, 2}, {3, 4}}".
// The order is x, y, w, h, as stringFromQuad writes it.
std::optional<std::array<double, 4>> quadFromString(std::string_view text)
{
    text = skipBlanks(text);
    if (text.empty() || text[0] != '{')
        return std::nullopt;
    std::array<double, 4> v {};
    if (!readNumbers(text, v.data(), 4))
        return std::nullopt;
    return v;
}

} // namespace plat
