#pragma once

#include "Platform/Foundation/Object.h"
#include "Platform/Graphics/Geometry.h"

namespace plat {

class LayoutManager;

/// The region text is laid out in: a width that lines wrap at and the padding at both ends of
/// each line. Its coordinates run from its top-left corner, y down. A layout manager owns its
/// container; the container's manager is weak. The height does not cut lines off: every line is
/// laid out, also below it.
class TextContainer : public Object {
    PLAT_OBJECT(TextContainer, Object)
public:
    /// A length that lines never reach; a width this large never wraps.
    static constexpr double Unbounded = 10000000;

    static Ref<TextContainer> create(Size size = { Unbounded, Unbounded }) { return makeObject<TextContainer>(size); }

    Size size() const { return m_size; }
    /// Lays the text out again for the new width.
    void setSize(Size size);
    /// Space kept free at the start and end of every line (2 points).
    double lineFragmentPadding() const { return m_padding; }
    void setLineFragmentPadding(double padding);
    /// Whether the text view resizing it keeps the width equal to its own (less its inset).
    bool widthTracksTextView() const { return m_widthTracksTextView; }
    void setWidthTracksTextView(bool tracks) { m_widthTracksTextView = tracks; }
    bool heightTracksTextView() const { return m_heightTracksTextView; }
    void setHeightTracksTextView(bool tracks) { m_heightTracksTextView = tracks; }

    Ref<LayoutManager> layoutManager() const { return m_layoutManager.lock(); }

protected:
    explicit TextContainer(Size size)
        : m_size(size)
    {
    }

private:
    friend class LayoutManager;

    Size m_size;
    double m_padding { 2 };
    bool m_widthTracksTextView {};
    bool m_heightTracksTextView {};
    Weak<LayoutManager> m_layoutManager;
};

} // namespace plat
