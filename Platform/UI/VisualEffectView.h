#pragma once

#include "Platform/UI/View.h"

namespace plat {

/// Materials of a visual-effect view, numbered as archives expect.
enum class VisualEffectMaterial : int {
    AppearanceBased = 0,
    Light = 1,
    Dark = 2,
    Titlebar = 3,
    Selection = 4,
    Menu = 5,
    Popover = 6,
    Sidebar = 7,
    MediumLight = 8,
    UltraDark = 9,
};

/// Whether the view blurs what lies behind its window or what its window draws under it.
enum class VisualEffectBlendingMode : int { BehindWindow = 0, WithinWindow = 1 };

/// Whether the blur shows: while the window is key, always, or never.
enum class VisualEffectState : int { FollowsWindowActiveState = 0, Active = 1, Inactive = 2 };

/// A view that shows a blurred copy of what is under it, tinted by its material: for blending
/// behind the window, the screen under the window as the window server composes it (the headless
/// display included); within the window, what the window drew beneath the view. Where the window
/// server cannot tell what is behind, and while inactive, the material's colour is drawn flat.
class VisualEffectView : public View {
    PLAT_OBJECT(VisualEffectView, View)
public:
    static Ref<VisualEffectView> create(const Rect& frame) { return makeObject<VisualEffectView>(frame); }

    /// The blur's standard deviation, in points.
    static constexpr double BlurRadius = 18;

    VisualEffectMaterial material() const { return m_material; }
    void setMaterial(VisualEffectMaterial material);
    VisualEffectBlendingMode blendingMode() const { return m_blendingMode; }
    void setBlendingMode(VisualEffectBlendingMode mode);
    VisualEffectState state() const { return m_state; }
    void setState(VisualEffectState state);
    bool isEmphasized() const { return m_emphasized; }
    void setEmphasized(bool emphasized);
    /// The material drawn: the appearance's choice for `AppearanceBased` (light or dark by its look
    /// when it makes none).
    VisualEffectMaterial effectiveMaterial() const;
    /// Whether the blur shows now.
    bool isBlurring() const;

    void drawRect(const Rect& dirtyRect) override;
    bool isOpaque() const override { return true; }

protected:
    explicit VisualEffectView(const Rect& frame)
        : View(frame)
    {
    }

private:
    VisualEffectMaterial m_material { VisualEffectMaterial::AppearanceBased };
    VisualEffectBlendingMode m_blendingMode { VisualEffectBlendingMode::BehindWindow };
    VisualEffectState m_state { VisualEffectState::FollowsWindowActiveState };
    bool m_emphasized {};
};

} // namespace plat
