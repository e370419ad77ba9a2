/*
 * Builds a full font from the wrapped font's attributes, so it has metrics of its own, and
 * forwards the baseline hook; the base is initialised before the reference is moved.
 */
#include "Platform/Graphics/FontProxy.h"

namespace plat {

PLAT_DEFINE_CLASS(FontProxy)

FontProxy::FontProxy(Ref<Font> wrapped)
    : Font(wrapped->familyName(), wrapped->pointSize(), wrapped->weight(), wrapped->traits())
    , m_wrapped(std::move(wrapped))
{
}

Ref<FontProxy> FontProxy::create(Ref<Font> wrapped)
{
    return wrapped ? makeObject<FontProxy>(std::move(wrapped)) : nullptr;
}

double FontProxy::_ascenderDeltaForBehavior(int behavior) const
{
    return m_wrapped->_ascenderDeltaForBehavior(behavior);
}

} // namespace plat
