#pragma once

#include "Platform/UI/View.h"

/// A plain view filled with one colour: a divider line between parts of a window.
class HCDivider : public plat::View {
    PLAT_OBJECT(HCDivider, plat::View)
public:
    static plat::Ref<HCDivider> create(const plat::Rect& frame) { return plat::makeObject<HCDivider>(frame); }
    static plat::Ref<HCDivider> createWithCoder(plat::Coder& coder);

    const plat::Ref<plat::Color>& backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(plat::Ref<plat::Color> color) { m_backgroundColor = std::move(color); }

    /// Fills the whole bounds with the background colour; without one, draws nothing of its own.
    void drawRect(const plat::Rect& dirtyRect) override;

protected:
    explicit HCDivider(const plat::Rect& frame)
        : View(frame)
    {
    }

private:
    plat::Ref<plat::Color> m_backgroundColor;
};
