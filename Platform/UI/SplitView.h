#pragma once

#include "Platform/Foundation/Text.h"
#include "Platform/UI/View.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace plat {

class SplitView;

/// Divider looks, numbered as archives and hosts expect.
enum class SplitViewDividerStyle : int { Thick = 1, Thin = 2, PaneSplitter = 3 };

/// Posted with the split view as object before and after it resizes its subviews (a divider
/// moved or the split view changed size).
inline constexpr std::string_view SplitViewWillResizeSubviewsNotification = "SplitViewWillResizeSubviewsNotification";
inline constexpr std::string_view SplitViewDidResizeSubviewsNotification = "SplitViewDidResizeSubviewsNotification";

/// What a split view asks its delegate. Each call is made only when the delegate answers its
/// selector (`respondsToSelector`); without it the split view does its own. Positions are along
/// the axis across the dividers (x for vertical dividers), in the split view's coordinates.
class SplitViewDelegate {
public:
    virtual ~SplitViewDelegate() = default;
    /// "splitView:constrainMinCoordinate:ofSubviewAt:": the lowest place for the divider, from
    /// the lowest it could go.
    virtual double splitViewConstrainMinCoordinate(
        SplitView& splitView, double proposedMinimum, std::size_t dividerIndex);
    /// "splitView:constrainMaxCoordinate:ofSubviewAt:".
    virtual double splitViewConstrainMaxCoordinate(
        SplitView& splitView, double proposedMaximum, std::size_t dividerIndex);
    /// "splitView:constrainSplitPosition:ofSubviewAt:": where a dragged divider goes, before the
    /// limits hold it.
    virtual double splitViewConstrainSplitPosition(
        SplitView& splitView, double proposedPosition, std::size_t dividerIndex);
    /// "splitView:resizeSubviewsWithOldSize:": lays the subviews out instead of the split view.
    virtual void splitViewResizeSubviewsWithOldSize(SplitView& splitView, Size oldSize);
    /// "splitView:additionalEffectiveRectOfDividerAtIndex:": more room that grabs the divider (a
    /// handle elsewhere), in the split view's coordinates; zero for none.
    virtual Rect splitViewAdditionalEffectiveRectOfDividerAtIndex(SplitView& splitView, std::size_t dividerIndex);
};

/// A view that lays its subviews out one after another along one axis with a divider between
/// each two, which the user drags to share the room between them. Vertical dividers put the
/// subviews side by side, left to right; horizontal ones stack them top to bottom (flipped). The
/// delegate is weak.
///
///     | subview 0 |▌| subview 1 |▌| subview 2 |      dividers of `dividerThickness`
///
/// Divider i lies after subview i. Its place is its leading edge; it may move from the start of
/// subview i to the end of subview i + 1 less the thickness, and the delegate may narrow that.
class SplitView : public View {
    PLAT_OBJECT(SplitView, View)
public:
    static Ref<SplitView> create(const Rect& frame) { return makeObject<SplitView>(frame); }

    bool isVertical() const { return m_vertical; }
    /// Lays the subviews out again along the new axis.
    void setVertical(bool vertical);
    SplitViewDividerStyle dividerStyle() const { return m_dividerStyle; }
    void setDividerStyle(SplitViewDividerStyle style);
    /// 9 points for thick dividers, 1 for thin ones, 10 for pane splitters.
    virtual double dividerThickness() const;
    Ref<Object> delegate() const { return m_delegate.lock(); }
    void setDelegate(const Ref<Object>& delegate) { m_delegate = delegate; }

    std::size_t numberOfDividers() const;
    /// Where divider i is drawn; zero outside the dividers.
    Rect dividerRectAtIndex(std::size_t index) const;
    /// Where a press grabs divider i: the drawn rectangle, at least 5 points across.
    Rect effectiveRectOfDividerAtIndex(std::size_t index) const;
    /// The divider whose effective rectangle (or the delegate's additional one) holds the point;
    /// `NotFound` for none.
    std::uint64_t dividerIndexAtPoint(Point point) const;
    double minPossiblePositionOfDividerAtIndex(std::size_t index) const;
    double maxPossiblePositionOfDividerAtIndex(std::size_t index) const;
    /// Moves divider i's leading edge to `position` (held between the possible places): subview i
    /// ends there, subview i + 1 begins after the divider and keeps its end.
    void setPosition(double position, std::size_t dividerIndex);

    /// Shares the room among the subviews in proportion to their present lengths, the dividers
    /// between, each as deep as the split view. Adding or removing a subview does not: the owner
    /// calls it once the subviews are in place.
    void adjustSubviews();
    /// The delegate's layout when it answers it, else `adjustSubviews`; with the notices.
    void resizeSubviewsWithOldSize(Size oldSize) override;

    bool isFlipped() const override { return true; }
    /// Draws each divider through `drawDividerInRect`.
    void drawRect(const Rect& dirtyRect) override;
    /// The divider's look for its style.
    virtual void drawDividerInRect(const Rect& rect);
    /// Drags a divider pressed on: the place follows the pointer (where it took hold), within the
    /// delegate's limits, until the button goes up. A press elsewhere goes on.
    void mouseDown(const Ref<Event>& event) override;
    void resetCursorRects() override;

    /// The appearance a source-list table inside the split view draws in; a light vibrant one
    /// unless a subclass decides. Source-list tables ask for it.
    virtual Ref<Appearance> _appearanceForSourceListTableView() const;

protected:
    explicit SplitView(const Rect& frame)
        : View(frame)
    {
    }

private:
    double along(Point point) const { return m_vertical ? point.x : point.y; }
    double startOf(const Rect& rect) const { return m_vertical ? minX(rect) : minY(rect); }
    double endOf(const Rect& rect) const { return m_vertical ? maxX(rect) : maxY(rect); }
    void postNotice(std::string_view name);

    Weak<Object> m_delegate;
    SplitViewDividerStyle m_dividerStyle { SplitViewDividerStyle::Thick };
    bool m_vertical {};
    bool m_adjusting {};
};

} // namespace plat
