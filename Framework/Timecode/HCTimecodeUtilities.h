#pragma once

#include <cstdint>
#include <initializer_list>

/// Least common multiple of two rates; 0 when either is 0 or the multiple does not fit 64 bits
/// (a zero answer means "no common rate").
std::uint64_t _HCTimecodeUtilityLCM(std::uint64_t a, std::uint64_t b);

/// Whether none of the first `count` numbers of `values` is negative; a count below 1 gives true.
bool allNonnegative(std::int64_t count, const std::int64_t* values);
/// The same over a list: `allNonnegative({hours, minutes, seconds})`.
bool allNonnegative(std::initializer_list<std::int64_t> values);

/// seconds + minutes × 60 + hours × 3600, as a double.
double privateSecondsFromHMS(std::int64_t hours, std::int64_t minutes, double seconds);

/// The backward count of one field of a negative musical position: `value` counted down from
/// `count` (values of 0 or less stay), then one less again when a finer field is above 0.
std::int64_t privateCountingAdjustment(std::int64_t value, std::int64_t count, std::int64_t finerPart);
