/*
 * Turns doubles into text through `std::to_chars`, which ignores the process locale; the public
 * functions choose the notation and share one helper with a stack buffer.
 */
#include "Platform/Foundation/NumberText.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace plat {

namespace {

    template <class... Options> std::string toChars(double value, Options... options)
    {
        // Enough for any double in fixed form at the largest precision allowed below.
        char buffer[400];
        auto result = std::to_chars(buffer, buffer + sizeof buffer, value, options...);
        return std::string(buffer, result.ec == std::errc {} ? result.ptr : buffer);
    }

    int clampedPrecision(int precision)
    {
        // At 60 decimals the longest fixed text is 371 characters (sign, 309 integer digits,
        // point, 60 decimals), within the buffer of `toChars`.
        return std::clamp(precision, 0, 60);
    }

} // namespace

std::string formatReal(double value)
{
    if (std::isnan(value))
        return "nan";
    // The shortest form alone would turn 100000.0 into "1e+05".
    if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 1e15)
        return toChars(value, std::chars_format::fixed);
    return toChars(value);
}

std::string formatFixed(double value, int precision)
{
    return toChars(value, std::chars_format::fixed, clampedPrecision(precision));
}

std::string formatGeneral(double value, int precision)
{
    return toChars(value, std::chars_format::general, clampedPrecision(precision));
}

} // namespace plat
