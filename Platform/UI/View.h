#pragma once

#include "Platform/Graphics/AffineTransform.h"
#include "Platform/Graphics/Forward.h"
#include "Platform/Graphics/Geometry.h"
#include "Platform/UI/BackingAlignment.h"
#include "Platform/UI/Layer.h"
#include "Platform/UI/LayoutAnchor.h"
#include "Platform/UI/LayoutConstraint.h"
#include "Platform/UI/Responder.h"

#include <concepts>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

class LayoutEngine;

/// Autoresizing bits: which margins and sides stretch when the superview's size changes.
namespace AutoresizingMask {
    inline constexpr std::uint64_t NotSizable = 0;
    inline constexpr std::uint64_t MinXMargin = 1;
    inline constexpr std::uint64_t WidthSizable = 2;
    inline constexpr std::uint64_t MaxXMargin = 4;
    inline constexpr std::uint64_t MinYMargin = 8;
    inline constexpr std::uint64_t HeightSizable = 16;
    inline constexpr std::uint64_t MaxYMargin = 32;
} // namespace AutoresizingMask

/// The borders of boxes and scroll views, numbered as archives and hosts expect.
enum class BorderType : int { NoBorder = 0, LineBorder = 1, BezelBorder = 2, GrooveBorder = 3 };

/// Posted with the view as object when its frame changes, if the view posts them.
inline constexpr std::string_view ViewFrameDidChangeNotification = "ViewFrameDidChangeNotification";
inline constexpr std::string_view ViewBoundsDidChangeNotification = "ViewBoundsDidChangeNotification";

/// Tracking-area options.
namespace TrackingAreaOption {
    inline constexpr std::uint64_t MouseEnteredAndExited = 0x01;
    inline constexpr std::uint64_t MouseMoved = 0x02;
    inline constexpr std::uint64_t CursorUpdate = 0x04;
    inline constexpr std::uint64_t ActiveInKeyWindow = 0x20;
    inline constexpr std::uint64_t ActiveAlways = 0x80;
    inline constexpr std::uint64_t AssumeInside = 0x100;
} // namespace TrackingAreaOption

/// A rectangle of a view (its coordinates) whose owner hears the pointer entering, leaving and
/// moving. The owner and the view are held weakly.
class TrackingArea : public Object {
    PLAT_OBJECT(TrackingArea, Object)
public:
    static Ref<TrackingArea> create(
        const Rect& rect, std::uint64_t options, const Ref<Responder>& owner, Dictionary userInfo = {});
    const Rect& rect() const { return m_rect; }
    std::uint64_t options() const { return m_options; }
    Ref<Responder> owner() const { return m_owner.lock(); }
    const Dictionary& userInfo() const { return m_userInfo; }
    Ref<View> view() const { return m_view.lock(); }
    /// The number `View::addTrackingRect` gave the area; 0 for areas made otherwise.
    std::int64_t tag() const { return m_tag; }
    /// The caller's data of a tracking rectangle.
    const Value& userData() const { return m_userData; }

protected:
    TrackingArea(const Rect& rect, std::uint64_t options, const Ref<Responder>& owner, Dictionary userInfo);

private:
    friend class View;
    friend class Window;
    Rect m_rect;
    std::uint64_t m_options {};
    Weak<Responder> m_owner;
    Dictionary m_userInfo;
    Value m_userData;
    Weak<View> m_view;
    std::int64_t m_tag {};
    // Whether the pointer was last seen inside; set from `AssumeInside` when the area is added.
    bool m_inside {};
};

/// A rectangle of a view with its cursor.
struct CursorRect {
    Rect rect;
    Ref<Cursor> cursor;
};

/// A tool-tip rectangle: the owner (held weakly) answers the text; `userData` is the caller's.
struct ToolTipRect {
    std::int64_t tag {};
    Rect rect;
    Weak<Object> owner;
    std::string text;
    Value userData;
};

/// A rectangle of a window's drawing with its subviews. A superview owns its subviews (in
/// back-to-front order); the superview and the window are weak. Frames are in the superview's
/// coordinates, bounds in the view's own (y up unless `isFlipped`). Views draw into their window's
/// backing store when the window displays.
class View : public Responder {
    PLAT_OBJECT(View, Responder)
public:
    static Ref<View> create() { return makeObject<View>(Rect {}); }
    static Ref<View> create(const Rect& frame) { return makeObject<View>(frame); }
    static Ref<View> createWithCoder(Coder& coder);

    // Geometry.
    const Rect& frame() const { return m_frame; }
    /// Moves and resizes; the bounds size follows the frame size, subviews autoresize.
    virtual void setFrame(const Rect& frame);
    virtual void setFrameOrigin(Point origin);
    virtual void setFrameSize(Size size);
    const Rect& bounds() const { return m_bounds; }
    virtual void setBounds(const Rect& bounds);
    virtual void setBoundsOrigin(Point origin);
    virtual void setBoundsSize(Size size);
    /// Whether y grows downwards from the top of the bounds; NO by default.
    virtual bool isFlipped() const { return false; }
    bool postsFrameChangedNotifications() const { return m_postsFrameChanged; }
    void setPostsFrameChangedNotifications(bool posts) { m_postsFrameChanged = posts; }
    bool postsBoundsChangedNotifications() const { return m_postsBoundsChanged; }
    void setPostsBoundsChangedNotifications(bool posts) { m_postsBoundsChanged = posts; }

    // The tree.
    Ref<View> superview() const { return m_superview.lock(); }
    const std::vector<Ref<View>>& subviews() const { return m_subviews; }
    Ref<Window> window() const { return m_window.lock(); }
    /// Adds at the front (last drawn); a view in another superview leaves it first.
    void addSubview(const Ref<View>& view);
    /// Adds above or below `relativeTo` (a subview), or at the front or back when it is null.
    /// `WindowOrderingMode::Out` adds nothing.
    void addSubview(const Ref<View>& view, WindowOrderingMode place, const Ref<View>& relativeTo);
    void removeFromSuperview();
    void replaceSubview(const Ref<View>& oldView, const Ref<View>& newView);
    /// Reorders the subviews by `less` (stable).
    void sortSubviews(const std::function<bool(const View&, const View&)>& less);
    /// True for the view itself and for views under it (by identity).
    bool isDescendantOf(const View& view) const;
    /// The first view with the tag at or below the receiver, depth first; null when none.
    Ref<View> viewWithTag(std::int64_t tag);
    virtual std::int64_t tag() const { return -1; }

    // Notices of tree changes; empty by default.
    virtual void willRemoveSubview(View& subview);
    virtual void didAddSubview(View& subview);
    virtual void viewWillMoveToSuperview(View* newSuperview);
    virtual void viewDidMoveToSuperview();
    virtual void viewWillMoveToWindow(Window* newWindow);
    virtual void viewDidMoveToWindow();

    // Live resize: the user resizing the window. Every view of the window hears the start and the
    // end (superviews first), so a view can draw cheaply meanwhile and catch up at the end.
    /// Whether the view's window is being resized live.
    bool inLiveResize() const;
    /// Empty by default.
    virtual void viewWillStartLiveResize();
    /// Empty by default.
    virtual void viewDidEndLiveResize();

    // Visibility and drawing.
    bool isHidden() const { return m_hidden; }
    void setHidden(bool hidden);
    bool isHiddenOrHasHiddenAncestor() const;
    double alphaValue() const { return m_alpha; }
    void setAlphaValue(double alpha);
    /// Whether the view paints every pixel of its bounds; NO by default.
    virtual bool isOpaque() const { return false; }
    bool needsDisplay() const { return m_needsDisplay; }
    void setNeedsDisplay(bool needsDisplay);
    /// Marks a rectangle of the bounds for redrawing (accumulated until the window displays).
    void setNeedsDisplayInRect(const Rect& rect);
    /// The part of the bounds marked for redrawing; the zero rectangle when none.
    const Rect& dirtyRect() const { return m_dirtyRect; }
    /// Draws the view and its subviews now (through its window).
    void display();
    void displayIfNeeded();
    /// Draws the view's own content into the current graphics context, in bounds coordinates;
    /// `dirtyRect` is the part that needs it. Nothing by default.
    virtual void drawRect(const Rect& dirtyRect);
    /// The part of the bounds inside every ancestor's bounds; the zero rectangle when none is.
    Rect visibleRect() const;
    /// A transparent bitmap for `rect` of the bounds at the backing scale, to cache the view's
    /// display in; null for an empty rectangle.
    Ref<Bitmap> bitmapImageRepForCachingDisplayInRect(const Rect& rect) const;
    /// Draws `rect` of the bounds, the subviews and layers included, into the bitmap (its bottom
    /// left at the rectangle's corner, scaled to fill it) as the window would; marks nothing clean.
    void cacheDisplayInRect(const Rect& rect, const Ref<Bitmap>& bitmap);
    /// Draws over the subviews, after them, in bounds coordinates; nothing by default.
    virtual void drawAboveSubviews(const Rect& dirtyRect);
    /// Asked by the enclosing scroll view, while this view is its document, to draw the scroll
    /// view's focus ring: `clipRect` is the scroll view's part being drawn, in its coordinates,
    /// where the drawing goes. By default a ring just inside the scroll view's bounds.
    virtual void _drawScrollViewFocusRing(ScrollView& scrollView, const Rect& clipRect, bool needsFullDisplay);

    // Scrolling inside a clip view.
    /// The nearest ancestor that is a scroll view; null when none is.
    virtual Ref<ScrollView> enclosingScrollView() const;
    /// Scrolls the nearest clip view above so the rectangle (the receiver's coordinates) shows,
    /// moving as little as it can; YES when it scrolled.
    bool scrollRectToVisible(const Rect& rect);
    /// Scrolls the nearest clip view above so the point (the receiver's coordinates) is its origin.
    void scrollPoint(Point point);
    /// Scrolls the nearest clip view above towards the event's pointer when it lies outside;
    /// YES when it scrolled.
    bool autoscroll(const Ref<Event>& event);

    // Hit testing.
    /// The deepest visible view under `point` (in the superview's coordinates); null outside.
    virtual Ref<View> hitTest(Point point);
    bool mouseInRect(Point point, const Rect& rect) const;
    virtual bool acceptsFirstMouse(const Ref<Event>& event) const;
    /// YES keeps a click in an inactive window from bringing it to the front at once (the view
    /// may start a drag first); the window still becomes key. NO by default.
    virtual bool shouldDelayWindowOrderingForEvent(const Ref<Event>& event);
    /// YES sends key-downs to the view before key equivalents are tried; NO by default.
    virtual bool _wantsKeyDownForEvent(const Ref<Event>& event);
    /// Offers the key equivalent to the subviews, front first.
    bool performKeyEquivalent(const Ref<Event>& event) override;

    // Conversions. A null view means the window's base coordinates.
    Point convertPointFromView(Point point, const View* view) const;
    Point convertPointToView(Point point, const View* view) const;
    Size convertSizeFromView(Size size, const View* view) const;
    Size convertSizeToView(Size size, const View* view) const;
    Rect convertRectFromView(const Rect& rect, const View* view) const;
    Rect convertRectToView(const Rect& rect, const View* view) const;
    /// To and from backing-store pixels (window base coordinates times the backing scale).
    Point convertPointToBacking(Point point) const;
    Point convertPointFromBacking(Point point) const;
    Size convertSizeToBacking(Size size) const;
    Size convertSizeFromBacking(Size size) const;
    Rect convertRectToBacking(const Rect& rect) const;
    Rect convertRectFromBacking(const Rect& rect) const;
    /// The rectangle grown to whole backing pixels.
    Rect centerScanRect(const Rect& rect) const;
    /// The rectangle with its edges moved onto whole backing pixels as the options say.
    Rect backingAlignedRect(const Rect& rect, AlignmentOptions options) const;
    /// To and from the coordinates of the view's layer: the bounds with their origin at (0, 0).
    Point convertPointToLayer(Point point) const;
    Point convertPointFromLayer(Point point) const;
    Size convertSizeToLayer(Size size) const { return size; }
    Size convertSizeFromLayer(Size size) const { return size; }
    Rect convertRectToLayer(const Rect& rect) const { return { convertPointToLayer(rect.origin), rect.size }; }
    Rect convertRectFromLayer(const Rect& rect) const { return { convertPointFromLayer(rect.origin), rect.size }; }
    /// Whether an OpenGL surface in the view draws at backing resolution; NO by default.
    bool wantsBestResolutionOpenGLSurface() const { return m_bestResolutionGL; }
    void setWantsBestResolutionOpenGLSurface(bool wants) { m_bestResolutionGL = wants; }
    /// Bounds coordinates to the superview's.
    AffineTransform transformToSuperview() const;
    /// Bounds coordinates to the window's base coordinates (the window's frame view at the root).
    AffineTransform transformToBase() const;
    /// The window's backing scale, 1 outside a window.
    double backingScaleFactor() const;

    // Autoresizing.
    std::uint64_t autoresizingMask() const { return m_autoresizingMask; }
    void setAutoresizingMask(std::uint64_t mask) { m_autoresizingMask = mask; }
    bool autoresizesSubviews() const { return m_autoresizesSubviews; }
    void setAutoresizesSubviews(bool autoresizes) { m_autoresizesSubviews = autoresizes; }
    /// Tells each subview that the receiver's size was `oldSize`.
    virtual void resizeSubviewsWithOldSize(Size oldSize);
    /// Applies the autoresizing mask for the superview's old size.
    virtual void resizeWithOldSuperviewSize(Size oldSize);

    // Tracking, cursors, tool tips, drag types.
    const std::vector<Ref<TrackingArea>>& trackingAreas() const { return m_trackingAreas; }
    void addTrackingArea(const Ref<TrackingArea>& area);
    void removeTrackingArea(const Ref<TrackingArea>& area);
    /// Re-makes the tracking areas after a geometry change; nothing by default.
    virtual void updateTrackingAreas();
    /// A tracking rectangle known by number: an area whose owner hears the pointer entering and
    /// leaving it in any window state, its events carrying the number (`Event::trackingNumber`).
    /// `assumeInside` counts the pointer inside at the start. Numbers are unique in the process
    /// and never 0.
    std::int64_t addTrackingRect(const Rect& rect, const Ref<Responder>& owner, Value userData, bool assumeInside);
    /// Removes the rectangle of that number; nothing for a number the view does not have.
    void removeTrackingRect(std::int64_t tag);
    const std::vector<CursorRect>& cursorRects() const { return m_cursorRects; }
    void addCursorRect(const Rect& rect, Ref<Cursor> cursor);
    void removeCursorRect(const Rect& rect, const Ref<Cursor>& cursor);
    void discardCursorRects() { m_cursorRects.clear(); }
    /// Re-adds the cursor rects; the window calls it when they are invalid. Nothing by default.
    virtual void resetCursorRects();
    const std::string& toolTip() const { return m_toolTip; }
    void setToolTip(std::string toolTip) { m_toolTip = std::move(toolTip); }
    /// Answers the tag that removes it.
    std::int64_t addToolTipRect(const Rect& rect, const Ref<Object>& owner, Value userData = {});
    void removeToolTip(std::int64_t tag);
    void removeAllToolTips() { m_toolTipRects.clear(); }
    const std::vector<ToolTipRect>& toolTipRects() const { return m_toolTipRects; }
    void registerForDraggedTypes(const std::vector<std::string>& types);
    void unregisterDraggedTypes() { m_draggedTypes.clear(); }
    const std::vector<std::string>& registeredDraggedTypes() const { return m_draggedTypes; }
    /// Drags `image` from the receiver and returns when the drag has ended (`DraggingSession`).
    /// `imageLocation` is the image's lower-left corner in the receiver's coordinates and `event`
    /// the mouse-down that began it; `source` is a `DraggingSource` (nothing runs without one).
    /// `offset` is not used: the image keeps its place relative to the pointer. `slideBack`: a
    /// drag that ends with no operation goes back where it started.
    void dragImage(const Ref<Image>& image, Point imageLocation, Size offset, const Ref<Event>& event,
        const Ref<Pasteboard>& pasteboard, const Ref<Object>& source, bool slideBack);

    // Appearance and layers.
    const Ref<Appearance>& appearance() const { return m_appearance; }
    void setAppearance(Ref<Appearance> appearance);
    /// The own appearance, else the preferred one, else the nearest ancestor's, the window's, then
    /// the current one.
    Ref<Appearance> effectiveAppearance() const;
    /// Changes made through it animate (`AnimationContext`).
    Ref<ViewAnimator> animator();
    /// The appearance a kind of view draws in when none is set on it; null (inherit) by default.
    virtual Ref<Appearance> _preferredAppearance() const;
    bool wantsLayer() const { return m_wantsLayer; }
    /// YES gives the view a layer (when it has none) that its drawing and sublayers go into.
    void setWantsLayer(bool wants);
    const Ref<Layer>& layer() const { return m_layer; }
    /// Hosts the layer tree; its frame follows the view's bounds.
    void setLayer(Ref<Layer> layer);

    // Constraints.
    /// The constraints this view holds (not every one that mentions it), in the order added.
    const std::vector<Ref<LayoutConstraint>>& constraints() const { return m_constraints; }
    /// Holds and activates the constraint; one held by another view moves here.
    void addConstraint(const Ref<LayoutConstraint>& constraint);
    void addConstraints(const std::vector<Ref<LayoutConstraint>>& constraints);
    void removeConstraint(const Ref<LayoutConstraint>& constraint);
    void removeConstraints(const std::vector<Ref<LayoutConstraint>>& constraints);
    /// YES (the default): the view keeps the frame it is given and constraints read it. NO: the
    /// layout places the view where its constraints say.
    bool translatesAutoresizingMaskIntoConstraints() const { return m_translatesAutoresizing; }
    void setTranslatesAutoresizingMaskIntoConstraints(bool translates);

    // Auto layout. A tree's constraints are solved together, incrementally, when
    // `layoutSubtreeIfNeeded` runs (windows run it before they draw). Vertical positions grow
    // downwards from the top whether or not a view is flipped; leading is left.
    static constexpr double NoIntrinsicMetric = -1;
    /// The size the content wants: `NoIntrinsicMetric` in a dimension without one (both by default).
    /// A view placed by constraints hugs it at the hugging priority and resists being made smaller
    /// at the compression-resistance priority.
    virtual Size intrinsicContentSize() const;
    /// Tells the layout that `intrinsicContentSize` answers something new.
    void invalidateIntrinsicContentSize();
    /// Called by an interface designer before it shows the view on its canvas, so the view can
    /// settle its look without a running application; nothing by default.
    virtual void prepareForInterfaceBuilder() { }
    /// 250 by default.
    float contentHuggingPriorityForOrientation(LayoutConstraintOrientation orientation) const;
    void setContentHuggingPriority(float priority, LayoutConstraintOrientation orientation);
    /// 750 by default.
    float contentCompressionResistancePriorityForOrientation(LayoutConstraintOrientation orientation) const;
    void setContentCompressionResistancePriority(float priority, LayoutConstraintOrientation orientation);
    LayoutXAxisAnchor leadingAnchor() { return { selfAs<View>(), LayoutAttribute::Leading }; }
    LayoutXAxisAnchor trailingAnchor() { return { selfAs<View>(), LayoutAttribute::Trailing }; }
    LayoutXAxisAnchor leftAnchor() { return { selfAs<View>(), LayoutAttribute::Left }; }
    LayoutXAxisAnchor rightAnchor() { return { selfAs<View>(), LayoutAttribute::Right }; }
    LayoutXAxisAnchor centerXAnchor() { return { selfAs<View>(), LayoutAttribute::CenterX }; }
    LayoutYAxisAnchor topAnchor() { return { selfAs<View>(), LayoutAttribute::Top }; }
    LayoutYAxisAnchor bottomAnchor() { return { selfAs<View>(), LayoutAttribute::Bottom }; }
    LayoutYAxisAnchor centerYAnchor() { return { selfAs<View>(), LayoutAttribute::CenterY }; }
    LayoutYAxisAnchor firstBaselineAnchor() { return { selfAs<View>(), LayoutAttribute::Baseline }; }
    LayoutDimension widthAnchor() { return { selfAs<View>(), LayoutAttribute::Width }; }
    LayoutDimension heightAnchor() { return { selfAs<View>(), LayoutAttribute::Height }; }
    /// The distance from the bottom edge to the baseline that baseline constraints align; 0 by
    /// default.
    virtual double baselineOffsetFromBottom() const { return 0; }
    bool needsLayout() const { return m_needsLayout; }
    /// Asks for `layout` at the next layout pass.
    void setNeedsLayout(bool needsLayout);
    /// Whether the tree's constraints must be read again (constraints or intrinsic sizes changed).
    bool needsUpdateConstraints() const;
    void setNeedsUpdateConstraints(bool needsUpdate);
    /// Solves the constraints of the view's whole tree when anything changed and places the views
    /// they decide, then sends `layout` to the views that asked for it, parents first. A required
    /// constraint that contradicts the others is logged and broken.
    void layoutSubtreeIfNeeded();
    /// Runs in a layout pass for a view that asked for it; nothing by default.
    virtual void layout();

    // Menus and identity.
    const Ref<Menu>& menu() const { return m_menu; }
    void setMenu(Ref<Menu> menu) { m_menu = std::move(menu); }
    /// The context menu for a right click (or Control-click); the view's menu by default.
    virtual Ref<Menu> menuForEvent(const Ref<Event>& event);
    /// Opens `menuForEvent`'s menu at the pointer; without one, passes the event on.
    void rightMouseDown(const Ref<Event>& event) override;
    /// A name that tells views of a kind apart (table columns make their cell views by it).
    const std::string& identifier() const { return m_identifier; }
    void setIdentifier(std::string identifier) { m_identifier = std::move(identifier); }
    /// Sent down the tree when the window becomes or stops being key (the window redraws
    /// everything then); passes it to the subviews by default.
    virtual void _windowChangedKeyState();

    // Key views.
    Ref<View> nextKeyView() const { return m_nextKeyView.lock(); }
    /// Links the view after the receiver (and the receiver before it); overridable so a view that
    /// splices others into the chain can remember what followed it.
    virtual void setNextKeyView(const Ref<View>& view);
    Ref<View> previousKeyView() const { return m_previousKeyView.lock(); }
    virtual bool canBecomeKeyView() const;
    /// The first view along the next-key-view links that can become key view; null when none
    /// (a loop without one included).
    Ref<View> nextValidKeyView() const;
    Ref<View> previousValidKeyView() const;
    /// Builds the default key-view loop of the subtree: the receiver, then the views under it that
    /// accept first responder in reading order (by the tops of their frames in the receiver's
    /// coordinates, then their left edges; ties keep tree order), and back to the receiver. A
    /// subtree with no such view leaves the receiver with no next key view.
    void _setUpDefaultKeyViewLoop();
    /// The last view the loop from `start` reaches before it comes back, ends or leaves the
    /// receiver's subtree; `start` itself when its next view is outside. Null for no start.
    Ref<View> _lastKeyViewInKeyViewLoopStartingAt(const Ref<View>& start) const;

    // Accessibility. A view is seen through (ignored) unless it has a role; the defaults give the
    // platform's controls, the title bar's parts and the toolbar theirs.
    virtual std::string accessibilityRole() const;
    virtual std::string accessibilitySubrole() const;
    virtual std::string accessibilityTitle() const;
    /// A control's value; null by default.
    virtual Value accessibilityValue() const;
    virtual bool accessibilityIsEnabled() const;
    std::vector<std::string> accessibilityAttributeNames() override;
    /// Parent: the nearest unignored ancestor (the window at the top); Children: the unignored
    /// subviews; Position and Size: the frame on screen (points, y up); Help: the tool tip.
    Value accessibilityAttributeValue(std::string_view attribute) override;
    std::vector<std::string> accessibilityActionNames() override;
    /// Press clicks a button.
    void accessibilityPerformAction(std::string_view action) override;
    bool accessibilityIsIgnored() override;
    /// The deepest unignored view under the screen point.
    Ref<Object> accessibilityHitTest(Point point) override;

    /// The tree under the view, one line per view, for failure messages.
    std::string treeDescription() const;

    /// Writes the geometry, the subviews (as objects), visibility, autoresizing, tool tip, layer
    /// wish and the appearance's name. Key views, tracking areas, cursor and tool-tip rectangles,
    /// constraints and layers are made by code, not archived.
    void encodeWithCoder(Coder& coder) const override;

protected:
    explicit View(const Rect& frame);
    /// Views of classes without a `createWithCoder` of their own are read into one made with the
    /// zero frame.
    template <class Self> static Ref<Self> createForDecoding() requires requires
    {
        {
            Self::create(Rect {})
            } -> std::same_as<Ref<Self>>;
    }
    {
        return Self::create(Rect {});
    }
    /// Reads what `encodeWithCoder` wrote into a new view; NO when the archive is damaged.
    /// Geometry that is not finite or absurdly large reads as the zero rectangle.
    bool initWithCoder(Coder& coder);

    /// The window owning the tree calls it on the tree's root.
    void setWindowRecursive(const Ref<Window>& window);

private:
    friend class Window;
    friend class WindowFrameView;

    friend class LayoutConstraint;
    friend class LayoutEngine;
    // The tree's root (the view itself when it has no superview) and its layout engine, made on
    // first need; null when the tree has no constraints yet.
    Ref<View> layoutRoot();
    LayoutEngine* layoutEngine(bool create);
    void constraintConstantChanged(const LayoutConstraint& constraint);
    void invalidateInWindow(const Rect& rect);
    void clearNeedsDisplay();
    void frameChanged(Size oldSize);
    void layoutLayer();
    void insertSubview(const Ref<View>& view, std::size_t index);

    Rect m_frame;
    Rect m_bounds;
    Weak<View> m_superview;
    Weak<Window> m_window;
    std::vector<Ref<View>> m_subviews;
    Rect m_dirtyRect;
    double m_alpha { 1 };
    std::uint64_t m_autoresizingMask {};
    bool m_autoresizesSubviews { true };
    bool m_hidden {};
    bool m_needsDisplay {};
    bool m_postsFrameChanged { true };
    bool m_postsBoundsChanged { true };
    bool m_wantsLayer {};
    std::vector<Ref<TrackingArea>> m_trackingAreas;
    std::vector<CursorRect> m_cursorRects;
    std::vector<ToolTipRect> m_toolTipRects;
    std::int64_t m_nextToolTipTag { 1 };
    std::string m_toolTip;
    std::vector<std::string> m_draggedTypes;
    Ref<Appearance> m_appearance;
    Ref<Layer> m_layer;
    std::vector<Ref<LayoutConstraint>> m_constraints;
    bool m_translatesAutoresizing { true };
    bool m_needsLayout {};
    float m_huggingPriority[2] { 250, 250 };
    float m_compressionResistancePriority[2] { 750, 750 };
    std::shared_ptr<LayoutEngine> m_layoutEngine;
    bool m_bestResolutionGL {};
    Weak<View> m_nextKeyView;
    Weak<View> m_previousKeyView;
    Ref<Menu> m_menu;
    std::string m_identifier;
};

} // namespace plat
