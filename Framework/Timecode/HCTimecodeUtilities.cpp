#include "Framework/Timecode/HCTimecodeUtilities.h"

#include <numeric>

#include "Framework/Timecode/Internal/HCTimecodeSupport.h"

std::uint64_t _HCTimecodeUtilityLCM(std::uint64_t a, std::uint64_t b)
{
    if (a == 0 || b == 0)
        return 0;
    const std::uint64_t divisor = std::gcd(a, b);
    // A multiple that wraps modulo 2^64 can never pass for one of both rates (it would have to be
    // a positive multiple of the true one, yet smaller), so overflow is the only failure.
    std::uint64_t product = 0;
    if (__builtin_mul_overflow(a / divisor, b, &product))
        return 0;
    return product;
}

bool allNonnegative(std::int64_t count, const std::int64_t* values)
{
    for (std::int64_t i = 0; i < count; ++i) {
        if (values[i] < 0)
            return false;
    }
    return true;
}

bool allNonnegative(std::initializer_list<std::int64_t> values)
{
    return allNonnegative(static_cast<std::int64_t>(values.size()), values.begin());
}

double privateSecondsFromHMS(std::int64_t hours, std::int64_t minutes, double seconds)
{
    return seconds + (static_cast<double>(minutes) * 60.0 + static_cast<double>(hours) * 3600.0);
}

std::int64_t privateCountingAdjustment(std::int64_t value, std::int64_t count, std::int64_t finerPart)
{
    // Fields are small musical counts; the wide intermediate only keeps absurd inputs defined.
    auto result = static_cast<hcdetail::Int128>(value <= 0 ? value : static_cast<hcdetail::Int128>(count) - value);
    if (finerPart > 0)
        result = (result > 0 ? result : count) - 1;
    if (result > INT64_MAX)
        return INT64_MAX;
    if (result < INT64_MIN)
        return INT64_MIN;
    return static_cast<std::int64_t>(result);
}
