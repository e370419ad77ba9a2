/*
 * Compares, hashes and prints a boxed point, size or rectangle, all stored in one rectangle whose
 * unused half stays zero.
 */
#include "Platform/Graphics/GeometryValue.h"

#include <functional>

namespace plat {

PLAT_DEFINE_CLASS(GeometryValue)

bool GeometryValue::isEqual(const Object& other) const
{
    const auto* box = dynamic_cast<const GeometryValue*>(&other);
    // The kind must match too, as a zero point and a zero size hold the same rectangle.
    return box && box->m_kind == m_kind && box->m_rect == m_rect;
}

std::size_t GeometryValue::hash() const
{
    const std::hash<double> h;
    return h(m_rect.origin.x) ^ (h(m_rect.origin.y) << 1) ^ (h(m_rect.size.width) << 2) ^ (h(m_rect.size.height) << 3)
        ^ static_cast<std::size_t>(m_kind);
}

std::string GeometryValue::description() const
{
    switch (m_kind) {
    case Kind::Point:
        return stringFromPoint(m_rect.origin);
    case Kind::Size:
        return stringFromSize(m_rect.size);
    default:
        return stringFromRect(m_rect);
    }
}

} // namespace plat
