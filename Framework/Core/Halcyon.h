#pragma once

#include "Platform/Foundation/Object.h"
#include "Platform/Graphics/Appearance.h"
#include "Platform/Graphics/Forward.h"

#include <cstdint>
#include <string_view>

class HCAppearance;

/// The framework's named appearances and the choice between the professional and the consumer
/// look. Class operations only; each appearance is built from the framework bundle's appearance
/// files on its first request and kept for the process.
///
/// The composite appearances list, in order, their own file's appearance, the base appearance
/// ("ZYXConsumer" in the consumer host, "ZYX" elsewhere) and the platform's vibrant dark one;
/// `mainAppearance` has only the last two. An appearance file that cannot be loaded is logged as a
/// warning and left out; a composite with nothing left, or a platform without a class registered
/// as "NSCompositeAppearance", answers null.
class Halcyon : public plat::Object {
    PLAT_OBJECT(Halcyon, plat::Object)
public:
    static plat::Ref<plat::Appearance> mainAppearance();
    static plat::Ref<plat::Appearance> HUDAppearance();
    static plat::Ref<plat::Appearance> _KORVANHUDAppearance();
    static plat::Ref<plat::Appearance> qorInspectorAppearance();
    static plat::Ref<plat::Appearance> qorTokenAppearance();
    static plat::Ref<plat::Appearance> viewerAppearance();
    /// Single appearances: the file's appearance alone, the same in both looks; null when missing.
    static plat::Ref<HCAppearance> qorToolbarAppearance();
    static plat::Ref<HCAppearance> HUDRevealedAppearance();
    static plat::Ref<HCAppearance> headerAppearanceLight();

    /// The consumer look is in force exactly when the main bundle's identifier is the consumer
    /// host's (a build setting). Decided on the first call; no setting changes it later.
    static bool _wantsConsumerLook();
    static bool hasHUDContextMenus() { return _wantsConsumerLook(); }
    static bool useSelectedSegmentedControlTextHUDColor() { return _wantsConsumerLook(); }
    static bool hasHUDMenus() { return true; }
    /// Sets `*isUsed` (when given) to false and answers 0: no font smoothing style applies.
    static std::uint32_t smoothingStyleIsUsed(bool* isUsed, const plat::Ref<plat::Font>& forFont);
    /// An entry point for hosts; it has nothing to do.
    static void install() { }
    /// Whether the process runs inside the interface designer's simulator (the environment holds
    /// IN_COCOA_SIMULATOR); read once. While it does, every call logs a line and asks the private
    /// UI library's bundle, when installed, to load.
    static bool _isInVeskCocoaSimulator();

    /// Where the private UI library's bundle is installed.
    static constexpr std::string_view CorvexBundlePath = "/usr/lib/halcyon/PrivateFrameworks/Corvex.framework";

private:
    Halcyon() = delete;
};

/// The framework's appearance: a platform appearance read from one of the framework's appearance
/// files, with a consumer flag that chooses the material of visual-effect views drawn under it.
/// The flag starts as the consumer look's decision, for appearances made by name too.
class HCAppearance : public plat::Appearance {
    PLAT_OBJECT(HCAppearance, plat::Appearance)
public:
    /// An unnamed appearance with the consumer flag of the look in force.
    static plat::Ref<HCAppearance> create();
    /// The bundle's appearance file `name`; null (with the error) when missing or unreadable.
    static plat::Ref<HCAppearance> createNamed(
        std::string_view name, const plat::Bundle& bundle, plat::Error* error = nullptr);

    bool isConsumer() const { return m_consumer; }
    void setConsumer(bool consumer) { m_consumer = consumer; }

    /// 1 in the consumer look, else 5, whatever the blending mode.
    std::int64_t _internalVisualEffectMaterialForBlendingMode(std::int64_t blendingMode) const override;

protected:
    HCAppearance();

private:
    bool m_consumer {};
};

/// Theme information for hosts: there is one theme.
class HCThemeInfo : public plat::Object {
    PLAT_OBJECT(HCThemeInfo, plat::Object)
public:
    static std::int64_t themeIndex() { return 0; }

private:
    HCThemeInfo() = delete;
};

/// A class without members, kept for hosts that name it.
class _HalcyonBundleIdentifier : public plat::Object {
    PLAT_OBJECT(_HalcyonBundleIdentifier, plat::Object)
public:
    static plat::Ref<_HalcyonBundleIdentifier> create() { return plat::makeObject<_HalcyonBundleIdentifier>(); }

protected:
    _HalcyonBundleIdentifier() = default;
};
