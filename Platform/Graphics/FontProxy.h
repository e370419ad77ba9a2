#pragma once

#include "Platform/Graphics/Font.h"

namespace plat {

/// A font that stands in for another: it measures and draws as the wrapped font (same family,
/// size, weight and traits, equal to it) and hands the text-system hooks to it, so a subclass
/// changes only the hooks it overrides.
class FontProxy : public Font {
    PLAT_OBJECT(FontProxy, Font)
public:
    /// Null without a font to wrap.
    static Ref<FontProxy> create(Ref<Font> wrapped);

    const Ref<Font>& wrappedFont() const { return m_wrapped; }

    double _ascenderDeltaForBehavior(int behavior) const override;
    const Font& _backingCGSFont() const override { return m_wrapped->_backingCGSFont(); }

protected:
    explicit FontProxy(Ref<Font> wrapped);

private:
    Ref<Font> m_wrapped;
};

} // namespace plat
