#pragma once

#include "Platform/Foundation/Value.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>

// Helpers shared by the timecode sources; not installed for hosts.
namespace hcdetail {

__extension__ typedef __int128 Int128;
__extension__ typedef unsigned __int128 UInt128;

/// The one way a double becomes an integer in the timecode code: toward zero, NaN gives 0, and
/// anything beyond the integer type's range saturates at its bound. Values read from archives or
/// given by hosts may be anything, so no conversion is left to the undefined C++ cast.
template <class Int> constexpr Int checkedInteger(double value) noexcept
{
    static_assert(std::is_integral_v<Int>);
    using Limits = std::numeric_limits<Int>;
    if (value != value)
        return 0;
    // Both bounds are powers of two (or 0), so they are exact doubles.
    constexpr double upper = static_cast<double>(Limits::max() / 2 + 1) * 2.0; // 2^bits (unsigned) or 2^(bits-1)
    constexpr double lower = static_cast<double>(Limits::min());
    if (value >= upper)
        return Limits::max();
    if (value <= lower)
        return Limits::min();
    if constexpr (std::is_unsigned_v<Int>) {
        if (value < 0)
            return 0;
    }
    return static_cast<Int>(value);
}

/// |value| of a signed 64-bit integer, exact also for INT64_MIN.
constexpr std::uint64_t magnitude(std::int64_t value) noexcept
{
    return value < 0 ? std::uint64_t(0) - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
}

/// Negation that saturates INT64_MIN instead of overflowing.
constexpr std::int64_t negated(std::int64_t value) noexcept
{
    return value == std::numeric_limits<std::int64_t>::min() ? std::numeric_limits<std::int64_t>::max() : -value;
}

/// 128-bit intermediates brought back into 64 bits by saturation.
constexpr std::int64_t saturated(Int128 value) noexcept
{
    if (value > std::numeric_limits<std::int64_t>::max())
        return std::numeric_limits<std::int64_t>::max();
    if (value < std::numeric_limits<std::int64_t>::min())
        return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(value);
}
constexpr std::uint64_t saturatedUnsigned(UInt128 value) noexcept
{
    return value > std::numeric_limits<std::uint64_t>::max() ? std::numeric_limits<std::uint64_t>::max()
                                                             : static_cast<std::uint64_t>(value);
}

/// A number's unsigned 64-bit reading: reals through `checkedInteger`, integers as their bits.
inline std::uint64_t unsignedOfNumber(const plat::Value& number)
{
    if (number.isReal())
        return checkedInteger<std::uint64_t>(number.doubleValue());
    return number.unsignedValue();
}

/// |number| as an unsigned 64-bit tick count (reals through `checkedInteger`).
inline std::uint64_t magnitudeOfNumber(const plat::Value& number)
{
    if (number.isReal())
        return checkedInteger<std::uint64_t>(std::fabs(number.doubleValue()));
    if (number.type() == plat::Value::Type::Unsigned)
        return number.unsignedValue();
    return magnitude(number.integerValue());
}

} // namespace hcdetail

/// Defines a timecode class's identity together with what archives need of it from the start:
/// its archived name, its own version and secure coding. Done where the class is first asked
/// for, so archiving never depends on the order of registration.
#define HC_DEFINE_TIMECODE_CLASS(Name, archivedNameText, versionNumber)                                                \
    const ::plat::Class& Name::staticClass()                                                                           \
    {                                                                                                                  \
        static ::plat::Class* s_class = [] {                                                                           \
            auto* cls = ::plat::Class::make<Name>(#Name, &Name::Super::staticClass());                                 \
            cls->setArchivedName(archivedNameText);                                                                    \
            cls->setVersion(versionNumber);                                                                            \
            cls->setSupportsSecureCoding(true);                                                                        \
            return cls;                                                                                                \
        }();                                                                                                           \
        return *s_class;                                                                                               \
    }
