/*
 * Turns a value's text into a rectangle or a size and lets it through only when each number passes
 * one shared range test, so callers get usable geometry or nullopt. A value that holds no string,
 * text that does not parse and numbers out of range all end the same way.
 */
#include "Platform/UI/Internal/ArchivedGeometry.h"

#include <cmath>
#include <initializer_list>

namespace plat::detail {

namespace {

    // Beyond this a coordinate is no geometry a window could show.
    constexpr double LargestCoordinate = 1e7;

    bool sensible(std::initializer_list<double> values)
    {
        for (double v : values) {
            if (!std::isfinite(v) || std::fabs(v) > LargestCoordinate)
                return false;
        }
        return true;
    }

} // namespace

bool isSensibleArchivedSize(Size size)
{
    return sensible({ size.width, size.height }) && size.width >= 0 && size.height >= 0;
}

// The origin may be negative, down to -1e7; only the size has to be zero or more.
bool isSensibleArchivedRect(const Rect& rect)
{
    return sensible({ rect.origin.x, rect.origin.y }) && isSensibleArchivedSize(rect.size);
}

std::optional<Rect> archivedRect(const Value& value)
{
    const std::string* text = value.stringIf();
    std::optional<Rect> rect = text ? rectFromString(*text) : std::nullopt;
    return rect && isSensibleArchivedRect(*rect) ? rect : std::nullopt;
}

std::optional<Size> archivedSize(const Value& value)
{
    const std::string* text = value.stringIf();
    std::optional<Size> size = text ? sizeFromString(*text) : std::nullopt;
    return size && isSensibleArchivedSize(*size) ? size : std::nullopt;
}

} // namespace plat::detail
