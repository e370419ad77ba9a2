/*
 * Wraps a given or archived font in a proxy that answers one stored ascender delta for every
 * behaviour asked about; the delta is 0 until set, also after decoding.
 */
#include "Framework/Scrubbers/HCSegmentedScrubberFontProxy.h"

#include "Framework/Core/HCClass.h"

HC_DEFINE_CLASS(HCSegmentedScrubberFontProxy)

plat::Ref<HCSegmentedScrubberFontProxy> HCSegmentedScrubberFontProxy::createWithFont(plat::Ref<plat::Font> font)
{
    return font ? plat::makeObject<HCSegmentedScrubberFontProxy>(std::move(font)) : nullptr;
}

plat::Ref<HCSegmentedScrubberFontProxy> HCSegmentedScrubberFontProxy::createWithCoder(plat::Coder& coder)
{
    return createWithFont(plat::Font::createWithCoder(coder));
}

double HCSegmentedScrubberFontProxy::_ascenderDeltaForBehavior(int) const
{
    return m_ascenderDelta;
}
