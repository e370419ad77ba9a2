#pragma once

#include "Framework/Tessera/HCDockedModule.h"
#include "Platform/Foundation/Forward.h"
#include "Platform/Graphics/Geometry.h"

#include <optional>
#include <string_view>

class HCContainerNode;
class HCContainerPaneHost;

/// The container side of the pane-tree engine: what the engine asks of the container view that
/// shows the tree (modules by identifier, the footer bar, deferred work). The container view
/// implements it; tests use a small fake. Every hook has a neutral default, so a host overrides
/// only what it has.
class HCContainerHost {
public:
    virtual ~HCContainerHost() = default;

    /// The module docked under an identifier (the container module's direct submodules), or null.
    virtual plat::Ref<HCDockedModule> moduleForIdentifier(std::string_view identifier) const = 0;
    /// The container module that owns the view; asked `_ignoreBorderPadding`. Null when none.
    virtual plat::Ref<HCDockedModule> containerModule() const { return nullptr; }

    /// The window footer bar's frame, when the bar is shown.
    virtual std::optional<plat::Rect> windowFooterBarFrame() const { return std::nullopt; }
    virtual void setWindowFooterBarFrame(const plat::Rect&) { }
    /// Whether a footer accessory view is registered in the footer bar for a pane identifier.
    virtual bool hasFooterAccessoryForIdentifier(std::string_view) const { return false; }

    /// Duration of the current animation context, in seconds.
    virtual double currentAnimationDuration() const { return 0; }
    /// Cancels a pending "animation finished" step and schedules it after `delay` seconds.
    virtual void scheduleAnimationFinished(double /*delay*/) { }
    /// Cancels a pending "animation finished" step and runs it now.
    virtual void runAnimationFinishedNow() { }
    /// The seam records changed (the view rebuilds its tracking areas from `draggingAreas()`).
    virtual void seamAreasDidChange() { }
    /// The window should invalidate the view's cursor rectangles.
    virtual void invalidateCursorRects() { }
    /// Marks part of the view (container coordinates) as needing display.
    virtual void setNeedsDisplayInRect(const plat::Rect&) { }

    // Used by insertions.

    virtual void addContainerItemView(const plat::Ref<HCContainerPaneHost>&) { }
    virtual void removeContainerItemView(const plat::Ref<HCContainerPaneHost>&) { }
    /// Re-creates pane hosts where needed and lays the tree out.
    virtual void installViews() { }
    /// Moves the pane module under `identifier` from `source`'s container module to this one's.
    virtual void takePaneModule(std::string_view /*identifier*/, HCContainerHost& /*source*/) { }
};

/// How a pane host takes a frame from the layout pass.
enum class HCContainerFrameUpdate {
    Now, ///< at once
    Animated, ///< through the view's animation proxy
    Future, ///< recorded for the show animation to apply
};

/// The view that hosts one leaf's pane (the pane's item view): it takes frames and tells the
/// engine where it sits. The item view implements it; it holds its leaf, the leaf refers back
/// to it weakly.
class HCContainerPaneHost {
public:
    virtual ~HCContainerPaneHost() = default;

    /// The container the host sits in (finds the pane's module by identifier); null when none.
    virtual plat::Ref<HCContainerHost> superContainer() const = 0;
    virtual void setSuperContainer(const plat::Ref<HCContainerHost>&) = 0;
    /// Whether the host is in a view hierarchy (has a superview).
    virtual bool isInViewHierarchy() const = 0;
    /// The frame in the container's coordinates, pixel-aligned; the zero rectangle when the
    /// host has no superview.
    virtual plat::Rect frameInContainer() const = 0;
    /// Takes a frame from the layout pass; the footer accessory frame is given when the pane's
    /// footer accessory sits in the window footer bar.
    virtual void applyFrame(
        const plat::Rect& frame, const std::optional<plat::Rect>& footerAccessoryFrame, HCContainerFrameUpdate update)
        = 0;
    /// The leaf the host shows; the host keeps it and points it back at itself.
    virtual plat::Ref<HCContainerNode> node() const = 0;
    virtual void setNode(const plat::Ref<HCContainerNode>&) = 0;
    /// Recomputes which cap bars the pane shows.
    virtual void refreshPaneCaps() { }
    /// The platform autoresizing mask of the pane's content view (2: width-sizable,
    /// 16: height-sizable).
    virtual unsigned contentAutoresizingMask() const { return 0; }
};

/// Autoresizing flags the engine reads.
inline constexpr unsigned HCContainerWidthSizable = 2;
inline constexpr unsigned HCContainerHeightSizable = 16;
