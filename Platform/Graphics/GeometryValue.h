#pragma once

#include "Platform/Foundation/Object.h"
#include "Platform/Graphics/Geometry.h"

namespace plat {

/// A point, size or rectangle boxed as an object, so it can travel in a `Value` (accessibility
/// positions and sizes, dictionaries). Compares by value; describes itself as "{x, y}",
/// "{w, h}" or "{{x, y}, {w, h}}".
class GeometryValue : public Object {
    PLAT_OBJECT(GeometryValue, Object)
public:
    enum class Kind { Point, Size, Rect };

    static Ref<GeometryValue> create(Point point) { return makeObject<GeometryValue>(Kind::Point, Rect { point, {} }); }
    static Ref<GeometryValue> create(Size size) { return makeObject<GeometryValue>(Kind::Size, Rect { {}, size }); }
    static Ref<GeometryValue> create(const Rect& rect) { return makeObject<GeometryValue>(Kind::Rect, rect); }

    Kind kind() const { return m_kind; }
    Point pointValue() const { return m_rect.origin; }
    Size sizeValue() const { return m_rect.size; }
    const Rect& rectValue() const { return m_rect; }

    bool isEqual(const Object& other) const override;
    std::size_t hash() const override;
    std::string description() const override;

protected:
    GeometryValue(Kind kind, const Rect& rect)
        : m_kind(kind)
        , m_rect(rect)
    {
    }

private:
    Kind m_kind;
    Rect m_rect;
};

} // namespace plat
