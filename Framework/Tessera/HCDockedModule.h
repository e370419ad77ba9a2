#pragma once

#include "Platform/Foundation/Value.h"
#include "Platform/Graphics/Geometry.h"
#include "Platform/UI/Forward.h"

#include <cstdint>
#include <optional>
#include <string>

/// What a container view and its pane hosts ask of the module docked as one of their panes.
/// The module base adopts it: the operations every module answers have the base answers below;
/// the optional ones answer nullopt ("does not answer"), and the container then uses its own
/// fallback. A module kind becomes a well-behaved pane by overriding them. Callers borrow the
/// module for one call; modules live in `plat::Ref`s owned by their supermodule. The module base
/// (`HCViewModule`) answers every question below; the defaults here serve modules of tests and
/// tools that stand without views.
class HCDockedModule {
public:
    virtual ~HCDockedModule() = default;

    // Operations every module answers.

    /// The pane's key in the pane tree and its stored dictionaries; null until set.
    virtual plat::Value identifier() const = 0;
    /// Title of the pane's header cap; empty until set.
    virtual std::string label() const = 0;
    /// The pane's content, placed inside the pane's item view; loaded on the first request.
    virtual plat::Ref<plat::View> view() { return nullptr; }
    /// Made first responder when the user selects the pane while the window's active module is
    /// not inside the pane's module; null until set.
    virtual plat::Ref<plat::View> firstKeyView() const { return nullptr; }
    /// Whether `module` is this module or lies below it (the container asks it of the window's
    /// active module). Null is NO.
    virtual bool isAncestorOfModule(const HCDockedModule* module) const { return module == this; }
    /// Smallest content size the pane may get, in points. The container raises anything under
    /// 5 points to its own 5 x 5 minimum.
    virtual plat::Size viewMinSize() const { return { 0, 0 }; }
    /// Largest content size; a minimum above it is logged by the container, which docks the pane
    /// all the same.
    virtual plat::Size viewMaxSize() const { return { 5000, 5000 }; }
    virtual double moduleHeaderViewHeight() const { return 30; }
    virtual double moduleFooterViewHeight() const { return 30; }

    /// Height of the strip at the pane's top (bottom) edge from which the user drags the seam
    /// there; 0 leaves the container's own 3-point grab width.
    virtual double topDraggableMargin() const { return 0; }
    virtual double bottomDraggableMargin() const { return 0; }
    /// Width at the left (right) end left out of those strips.
    virtual double leftDraggableExclusionMargin() const { return 0; }
    virtual double rightDraggableExclusionMargin() const { return 0; }
    /// Not consulted by the container; kept for module kinds that answer them.
    virtual double leftDraggableMargin() const { return 0; }
    virtual double rightDraggableMargin() const { return 0; }
    virtual double topDraggableExclusionMargin() const { return 0; }
    virtual double bottomDraggableExclusionMargin() const { return 0; }

    /// Sent after the pane's views were placed, also after it moved to another container.
    virtual void viewWasInstalled() { }
    /// Sent once to a module whose pane is created hidden.
    virtual void moduleDidHide() { }
    /// Sent when a hidden pane is shown.
    virtual void recursiveModuleDidUnhide() { }
    /// Sent when the pane's show or hide animation ends.
    virtual void moduleDidFinishRevealAnimation() { }
    /// Asked of the container module: YES removes the one-point inset at the container's top.
    virtual bool _ignoreBorderPadding() const { return false; }

    // Optional operations: nullopt when the module does not answer.

    /// Alignment of the header cap's title (the platform's text alignment values); the container
    /// centres (2) without an answer.
    virtual std::optional<std::int64_t> labelAlignment() const { return std::nullopt; }
    /// The pane's item view is placed below all other pane views (NO without an answer).
    virtual std::optional<bool> isViewOrderedBelow() const { return std::nullopt; }
    /// Whether the pane shows a header cap; without an answer `wantsCapBar` is asked, and YES is
    /// taken when neither answers.
    virtual std::optional<bool> wantsHeaderBar() const { return std::nullopt; }
    virtual std::optional<bool> wantsCapBar() const { return std::nullopt; }
    /// The rest default to NO.
    virtual std::optional<bool> wantsFooterBar() const { return std::nullopt; }
    virtual std::optional<bool> wantsAlternateBackgroundColorForHeaderBar() const { return std::nullopt; }
    virtual std::optional<bool> wantsAlternateBackgroundColorForFooterBar() const { return std::nullopt; }
    virtual std::optional<bool> wantsTransparentBackground() const { return std::nullopt; }
    virtual std::optional<bool> wantsTimelineStylePaneCap() const { return std::nullopt; }
    virtual std::optional<bool> wantsFocusIndicator() const { return std::nullopt; }
    /// 0 shows and hides at once; other values animate and defer the hide notifications.
    virtual std::optional<std::int64_t> revealAnimationStyle() const { return std::nullopt; }
    /// Views added to the header cap (each one answered) and to the footer cap; null adds none.
    virtual plat::Ref<plat::View> moduleHeaderAccessoryView() const { return nullptr; }
    virtual plat::Ref<plat::View> moduleAccessoryView() const { return nullptr; }
    virtual plat::Ref<plat::View> moduleFooterAccessoryView() const { return nullptr; }
    /// A mouse-down on the pane's background drags the pane's seams together.
    virtual std::optional<bool> isBackgroundGrabbable() const { return std::nullopt; }
    /// Refines that answer for the view hit: NO leaves the event to that view. Without an answer
    /// the container acts as if it were YES.
    virtual std::optional<bool> isBackgroundViewGrabbable(const plat::Ref<plat::View>&) const { return std::nullopt; }
    /// Asked first when a mouse-down starts a seam drag; the point is in the module view's
    /// coordinates. Without an answer `isBackgroundGrabbable` decides.
    virtual std::optional<bool> isBackgroundGrabbableAtPoint(plat::Point) const { return std::nullopt; }
    /// Sent before and after the pane's module moves into another container view; nothing is
    /// sent to a module that does not answer, which is what the empty bodies amount to.
    virtual void containerWillMove() { }
    virtual void containerDidMove() { }
    /// The window layout for the window made when the pane is torn off; without an answer the
    /// container derives one.
    virtual std::optional<plat::Dictionary> layoutForTornOffWindow(const plat::Dictionary&) const
    {
        return std::nullopt;
    }
};

/// Adopted by the view that hosts one docked pane (the container's pane item view): the module
/// the pane shows, so a module inside the pane finds the pane's reveal style.
class HCDockedModuleHost {
public:
    virtual ~HCDockedModuleHost() = default;
    /// The pane's module; null for a placeholder or a pane no module answers for.
    virtual plat::Ref<HCDockedModule> dockedModule() const = 0;
};
