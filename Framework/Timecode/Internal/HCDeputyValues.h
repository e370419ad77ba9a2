#pragma once

#include "Framework/Timecode/HCTimecodeProtocols.h"
#include "Framework/Timecode/Internal/HCTimecodeCast.h"
#include "Platform/Foundation/Value.h"

// Small readings of a formatter's value shared by the deputies and the formatter.
namespace hcdeputy {

inline HCBasicTimecode* basic(const plat::Value& value)
{
    return timecodeCast<HCBasicTimecode>(value);
}

inline bool isNegativeValue(const plat::Value& value)
{
    auto* timecode = basic(value);
    return timecode && timecode->isNegative();
}

/// A copy of an object value (timecodes are mutable and shared); other values as they are.
inline plat::Value copyOf(const plat::Value& value)
{
    if (auto* object = value.objectIf())
        return plat::Value(object->clone());
    return value;
}

} // namespace hcdeputy
