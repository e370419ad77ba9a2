#pragma once

#include "Platform/Foundation/Value.h"

/// Negative, zero or positive as `a` compares below, equal to or above `b`: numbers by value,
/// timecodes by their own order; 0 for values that do not compare.
int compareScrubberValues(const plat::Value& a, const plat::Value& b);
