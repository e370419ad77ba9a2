#pragma once

#include "Platform/UI/Layer.h"

/// The rubber band of a selection: the framework's marquee fill and stroke with a one-point
/// shadow line just outside, moved and resized at once (never animated).
class HCSelectionMarqueeLayer : public plat::Layer {
    PLAT_OBJECT(HCSelectionMarqueeLayer, plat::Layer)
public:
    static plat::Ref<HCSelectionMarqueeLayer> create();
    /// The shadow line's frame: the bounds grown by one point on every side.
    void layoutSublayers() override;
    /// None for "position" and "bounds"; the platform's for the rest.
    plat::Ref<plat::LayerAction> actionForKey(std::string_view key) override;

protected:
    HCSelectionMarqueeLayer() = default;
};

/// The marquee's outer shadow line.
class _HCSelectionMarqueeOuterShadowLayer : public plat::Layer {
    PLAT_OBJECT(_HCSelectionMarqueeOuterShadowLayer, plat::Layer)
public:
    static plat::Ref<_HCSelectionMarqueeOuterShadowLayer> create();
    plat::Ref<plat::LayerAction> actionForKey(std::string_view key) override;

protected:
    _HCSelectionMarqueeOuterShadowLayer() = default;
};
