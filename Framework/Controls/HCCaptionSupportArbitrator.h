#pragma once

#include "Platform/Foundation/Object.h"

/// Decides once per process whether caption features are available: on every system the
/// framework runs on.
class HCCaptionSupportArbitrator : public plat::Object {
    PLAT_OBJECT(HCCaptionSupportArbitrator, plat::Object)
public:
    static plat::Ref<HCCaptionSupportArbitrator> create() { return plat::makeObject<HCCaptionSupportArbitrator>(); }
    /// Made once, from this class, and kept.
    static const plat::Ref<HCCaptionSupportArbitrator>& sharedInstance();

    bool captionSupportEnabled() const { return m_captionSupportEnabled; }
    /// Lets a test stand for a system without caption support.
    void _setCaptionSupportEnabledForTesting(bool enabled) { m_captionSupportEnabled = enabled; }

protected:
    HCCaptionSupportArbitrator();

private:
    bool m_captionSupportEnabled {};
};
