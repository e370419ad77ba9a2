/*
 * Converts loosely typed values to numbers and booleans, giving an empty result instead of
 * rounding or clamping. signedNumber hands unsigned and non-negative real values to checkedNumber
 * and treats negative reals itself. isUsableFileNameComponent is a separate check on names.
 */
#include "Framework/Commands/Internal/HCCommandValues.h"

#include "Platform/Foundation/Text.h"

#include <cmath>
#include <limits>

namespace hccommands {

std::optional<std::uint64_t> checkedNumber(const plat::Value& value, std::uint64_t maximum)
{
    switch (value.type()) {
    case plat::Value::Type::Integer: {
        std::int64_t v = value.integerValue();
        // The sign is tested before the cast, since -1 would turn into the largest unsigned value.
        if (v < 0 || static_cast<std::uint64_t>(v) > maximum)
            return std::nullopt;
        return static_cast<std::uint64_t>(v);
    }
    case plat::Value::Type::Unsigned:
        if (value.unsignedValue() > maximum)
            return std::nullopt;
        return value.unsignedValue();
    case plat::Value::Type::Real: {
        // Compared as an integer: double(maximum) rounds up to 2^64 or 2^63 for the widest ranges.
        double v = value.doubleValue();
        // Written as a negation so that NaN, which fails every comparison, is refused. The upper
        // bound is 2^64, beyond which the cast below would be undefined. So 3.0 passes as 3, while
        // 3.5 and -1.0 do not.
        if (!(v >= 0) || v >= 18446744073709551616.0 || std::floor(v) != v)
            return std::nullopt;
        const auto whole = static_cast<std::uint64_t>(v);
        if (whole > maximum)
            return std::nullopt;
        return whole;
    }
    default:
        return std::nullopt;
    }
}

std::optional<std::int64_t> signedNumber(const plat::Value& value)
{
    constexpr auto largest = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    switch (value.type()) {
    case plat::Value::Type::Integer:
        return value.integerValue();
    case plat::Value::Type::Unsigned:
    case plat::Value::Type::Real: {
        if (value.isReal() && value.doubleValue() < 0) {
            double v = value.doubleValue();
            // -2^63 itself is the one negative real the range holds that its negation does not.
            if (std::floor(v) != v || v < -9223372036854775808.0)
                return std::nullopt;
            return static_cast<std::int64_t>(v);
        }
        // With this limit, a real of 2^63 converts to 9223372036854775808, one above the largest
        // signed value, and is refused; the cast below therefore cannot overflow.
        auto magnitude = checkedNumber(value, largest);
        if (!magnitude)
            return std::nullopt;
        return static_cast<std::int64_t>(*magnitude);
    }
    default:
        return std::nullopt;
    }
}

std::optional<bool> booleanLike(const plat::Value& value)
{
    if (value.isBool() || value.isNumber())
        return value.boolValue();
    if (const std::string* text = value.stringIf()) {
        if (plat::caseInsensitiveCompare(*text, "YES") == plat::ComparisonResult::Same
            || plat::caseInsensitiveCompare(*text, "Y") == plat::ComparisonResult::Same)
            return true;
        // Other texts count by their number, so "2" is true and "0" is false; a text always gets
        // an answer.
        return plat::integerValueOfString(*text) != 0;
    }
    return std::nullopt;
}

bool isUsableFileNameComponent(std::string_view name)
{
    // The empty test has to come first, because front() is undefined on an empty view.
    if (name.empty() || name == "." || name == ".." || name.front() == '.')
        return false;
    return name.find('/') == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

} // namespace hccommands
