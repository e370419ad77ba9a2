#pragma once

#include "Platform/Graphics/FontProxy.h"

/// The font a display-style scrubber edits with: the drawn text's font, measuring and drawing as
/// it, whose baseline moves by the delta the drawn text was laid out with, whatever typesetter
/// behaviour the editor asks about.
class HCSegmentedScrubberFontProxy : public plat::FontProxy {
    PLAT_OBJECT(HCSegmentedScrubberFontProxy, plat::FontProxy)
public:
    /// Null without a font.
    static plat::Ref<HCSegmentedScrubberFontProxy> createWithFont(plat::Ref<plat::Font> font);
    /// A proxy of the archived font; the delta is not archived.
    static plat::Ref<HCSegmentedScrubberFontProxy> createWithCoder(plat::Coder& coder);

    const plat::Ref<plat::Font>& font() const { return wrappedFont(); }
    double ascenderDelta() const { return m_ascenderDelta; }
    void setAscenderDelta(double delta) { m_ascenderDelta = delta; }

    double _ascenderDeltaForBehavior(int behavior) const override;

protected:
    explicit HCSegmentedScrubberFontProxy(plat::Ref<plat::Font> font)
        : FontProxy(std::move(font))
    {
    }

private:
    double m_ascenderDelta {};
};
