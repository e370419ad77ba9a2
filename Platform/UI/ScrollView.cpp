/*
 * Shows a document larger than its view by moving a clip view's bounds origin over it, and lays
 * out the scrollers, header and corners around that clip view. Wheel events, scroller actions and
 * autoscroll all end in ClipView::scrollToPoint, which limits the origin to the document. The clip
 * view then reports back through tellScrollView, and reflectScrolledClipView sets the knobs and
 * the header to match. Changes of border, style, scrollers or document go through tile, which
 * computes all frames in one pass. The flags m_telling and m_tiling stop these two paths from
 * re-entering themselves.
 */
#include "Platform/UI/ScrollView.h"

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/EventQueue.h"
#include "Platform/Graphics/Appearance.h"
#include "Platform/Graphics/Color.h"
#include "Platform/Graphics/GraphicsContext.h"
#include "Platform/UI/ControlPalette.h"
#include "Platform/UI/Internal/CellDrawing.h"
#include "Platform/UI/Window.h"

#include <algorithm>
#include <cmath>

namespace plat {

PLAT_DEFINE_CLASS(ClipView)
PLAT_DEFINE_CLASS(ScrollView)

namespace {

    constexpr std::string_view VerticalScrollerKey = "verticalScroller";
    constexpr std::string_view HorizontalScrollerKey = "horizontalScroller";

    // The corner between two scrollers, above the content: it shows the scroll view's own drawing
    // there. Its bounds equal its frame, so it draws in the scroll view's coordinates.
    class ScrollerCornerView : public View {
        PLAT_OBJECT(ScrollerCornerView, View)
    public:
        static Ref<ScrollerCornerView> create(const Ref<ScrollView>& scrollView)
        {
            auto view = makeObject<ScrollerCornerView>();
            view->m_scrollView = scrollView;
            view->setPostsFrameChangedNotifications(false);
            view->setPostsBoundsChangedNotifications(false);
            return view;
        }
        void setFrame(const Rect& frame) override
        {
            View::setFrame(frame);
            // With the frame at (185, 185) the bounds also start at (185, 185), so a point that
            // the scroll view draws at (190, 190) lands in the same place on screen. Without this
            // its drawing would be shifted by the frame's origin.
            setBoundsOrigin(frame.origin);
        }
        bool isFlipped() const override { return true; }
        void drawRect(const Rect& dirtyRect) override
        {
            if (Ref<ScrollView> scrollView = m_scrollView.lock())
                scrollView->drawRect(dirtyRect);
        }

    protected:
        ScrollerCornerView()
            : View(Rect {})
        {
        }

    private:
        // Weak because the scroll view owns this view; a strong reference back would keep both
        // alive.
        Weak<ScrollView> m_scrollView;
    };

    PLAT_DEFINE_CLASS(ScrollerCornerView)

    double borderWidth(BorderType type)
    {
        // Thickness of one side. tile insets the content by it, frameSizeForContentSize counts it
        // twice and drawRect strokes with it, so all three must use this function to agree.
        switch (type) {
        case BorderType::NoBorder:
            return 0;
        case BorderType::LineBorder:
        case BorderType::BezelBorder:
            return 1;
        case BorderType::GrooveBorder:
            return 2;
        }
        return 0;
    }

    bool finitePoint(Point p)
    {
        return std::isfinite(p.x) && std::isfinite(p.y);
    }

} // namespace

// Clip view --------------------------------------------------------------------------------------

ClipView::ClipView(const Rect& frame)
    : View(frame)
{
}

void ClipView::setDocumentView(const Ref<View>& view)
{
    if (view == m_documentView)
        return;
    // Removing the old document may release the last outside reference to this view, so it is held
    // until the end.
    Ref<ClipView> keep = selfAs<ClipView>();
    // Observation of the old document ends before its removal, so that removal cannot report a
    // frame change for a document on its way out.
    m_documentFrame.reset();
    if (m_documentView)
        m_documentView->removeFromSuperview();
    // Must be set before the starting origin is worked out, because isFlipped asks the current
    // document.
    m_documentView = view;
    if (view) {
        addSubview(view);
        view->setPostsFrameChangedNotifications(true);
        // The observation is stored in the clip view itself, so a strong capture would form a
        // cycle.
        Weak<ClipView> weak = keep;
        m_documentFrame = NotificationCenter::defaultCenter()->addObserver(
            ViewFrameDidChangeNotification, view, [weak](const Notification&) {
                if (Ref<ClipView> clip = weak.lock())
                    clip->documentFrameChanged();
            });
        const Rect doc = view->frame();
        // Starts at the top of the document. Unflipped, a document from y 0 to 500 in a clip view
        // 200 high starts at 300 and shows 300 to 500; one only 100 high starts at -100, which
        // puts its top at the view's top.
        setBoundsOrigin(isFlipped() ? doc.origin : Point { doc.origin.x, maxY(doc) - bounds().size.height });
    }
    // Needed even though setBoundsOrigin reports moves: a new document may start at the same
    // origin as the old one, and the scrollers must still learn its size.
    tellScrollView();
    setNeedsDisplay(true);
}

Rect ClipView::documentRect() const
{
    if (!m_documentView)
        return {};
    const Rect doc = m_documentView->frame();
    // Never smaller than the clip view, so a short document leaves no room to scroll: 300 by 100
    // in a clip view of 200 by 150 gives 300 by 150.
    return { doc.origin,
        { std::max(doc.size.width, bounds().size.width), std::max(doc.size.height, bounds().size.height) } };
}

Rect ClipView::documentVisibleRect() const
{
    if (!m_documentView)
        return {};
    // The intersection is taken in the clip view's coordinates, leaving out empty space beside a
    // small document, and then converted to the document's own.
    const Rect visible = intersectionRect(bounds(), m_documentView->frame());
    return m_documentView->convertRectFromView(visible, this);
}

Rect ClipView::constrainBoundsRect(const Rect& proposed) const
{
    Rect result = proposed;
    // A NaN would pass through the clamp below, since comparisons with it are false. An origin
    // that is not finite leaves the view where it is.
    if (!finitePoint(proposed.origin))
        result.origin = bounds().origin;
    if (!m_documentView)
        return result;
    const Rect doc = m_documentView->frame();
    // The origin may run from lo to hi: a document from 0 to 500 with 200 visible allows 0 to 300,
    // so 350 becomes 300. When the document is smaller than the view, hi falls below lo, which
    // std::clamp does not allow, so one end is picked. For a height of 100 in 150 the ends are 0
    // and -50; flipped takes 0, unflipped -50.
    auto limit = [](double value, double lo, double hi, bool smallAtHigh) {
        if (hi < lo)
            return smallAtHigh ? hi : lo;
        return std::clamp(value, lo, hi);
    };
    result.origin.x = limit(result.origin.x, minX(doc), maxX(doc) - result.size.width, false);
    // A document shorter than the clip view sits at its top: the smaller y when flipped.
    result.origin.y = limit(result.origin.y, minY(doc), maxY(doc) - result.size.height, !isFlipped());
    return result;
}

void ClipView::scrollToPoint(Point newOrigin)
{
    setBoundsOrigin(constrainBoundsRect({ newOrigin, bounds().size }).origin);
}

bool ClipView::autoscroll(const Ref<Event>& event)
{
    if (!event)
        return false;
    // A null view stands for window coordinates, the ones the event's location is in.
    const Point point = convertPointFromView(event->locationInWindow(), nullptr);
    const Rect& b = bounds();
    // Signed distance outside the range: for 0 to 200, 212 gives 12, -5 gives -5 and 150 gives 0.
    // The further out the pointer is, the bigger the step.
    auto beyond = [](double value, double lo, double hi) {
        return value < lo ? value - lo : value > hi ? value - hi : 0.0;
    };
    double dx = beyond(point.x, minX(b), maxX(b));
    double dy = beyond(point.y, minY(b), maxY(b));
    if (dx == 0 && dy == 0)
        return false;
    if (Ref<ScrollView> scrollView = objectCast<ScrollView>(superview())) {
        const double multiplier = scrollView->_repeatMultiplier(0);
        dx *= multiplier;
        dy *= multiplier;
    }
    const Point before = b.origin;
    scrollToPoint({ before.x + dx, before.y + dy });
    // False once the document's edge is reached, even with the pointer still outside, so a caller
    // can tell that nothing moved.
    return bounds().origin != before;
}

void ClipView::setDrawsBackground(bool draws)
{
    m_drawsBackground = draws;
    setNeedsDisplay(true);
}

Ref<Color> ClipView::backgroundColor() const
{
    if (m_backgroundColor)
        return m_backgroundColor;
    // Looked up on each call and not stored, so the default follows a change of appearance.
    return Color::systemColorNamed("controlBackgroundColor", effectiveAppearance()->look());
}

void ClipView::setBackgroundColor(Ref<Color> color)
{
    m_backgroundColor = std::move(color);
    setNeedsDisplay(true);
}

bool ClipView::isFlipped() const
{
    // Takes the document's direction, so replacing the document can turn this view's y axis
    // around; without a document it is unflipped.
    return m_documentView && m_documentView->isFlipped();
}

void ClipView::drawRect(const Rect& dirtyRect)
{
    if (m_drawsBackground)
        detail::fillRect(dirtyRect, *backgroundColor());
}

void ClipView::setBoundsOrigin(Point origin)
{
    // An unchanged origin is not reported, so callers that need the scrollers refreshed regardless
    // call tellScrollView themselves.
    if (origin == bounds().origin)
        return;
    View::setBoundsOrigin(origin);
    tellScrollView();
}

void ClipView::setFrame(const Rect& frame)
{
    View::setFrame(frame);
    // A new size can leave the old origin out of range. The base class version is called so that
    // the scroll view is told once, below, and also when only the size changed, since the knob's
    // proportion depends on it.
    View::setBoundsOrigin(constrainBoundsRect(bounds()).origin);
    tellScrollView();
}

void ClipView::documentFrameChanged()
{
    View::setBoundsOrigin(constrainBoundsRect(bounds()).origin);
    // The document's size decides whether autohiding scrollers are shown, so only then is a full
    // layout needed; otherwise moving the knobs is enough.
    if (Ref<ScrollView> scrollView = objectCast<ScrollView>(superview());
        scrollView && scrollView->autohidesScrollers())
        scrollView->tile();
    tellScrollView();
}

void ClipView::tellScrollView()
{
    // Reflecting the position may move this view or its neighbours again; the flag ends that loop
    // after one report.
    if (m_telling)
        return;
    Ref<ScrollView> scrollView = objectCast<ScrollView>(superview());
    if (!scrollView)
        return;
    m_telling = true;
    scrollView->reflectScrolledClipView(*this);
    m_telling = false;
}

// Scroll view ------------------------------------------------------------------------------------

Ref<ScrollView> ScrollView::create(const Rect& frame)
{
    Ref<ScrollView> view = makeObject<ScrollView>(frame);
    // Setup needs references to the view itself, so it runs once makeObject has produced the
    // object rather than in the constructor.
    view->init();
    return view;
}

ScrollView::ScrollView(const Rect& frame)
    : View(frame)
{
}

ScrollView::~ScrollView() = default;

void ScrollView::init()
{
    m_scrollerStyle = Scroller::preferredScrollerStyle();
    // The content view comes before everything else here because tile and documentView rely on it;
    // the corner is added after it so that it lies above.
    m_contentView = ClipView::create(bounds());
    addSubview(m_contentView);
    m_scrollerCorner = ScrollerCornerView::create(selfAs<ScrollView>());
    m_scrollerCorner->setHidden(true);
    addSubview(m_scrollerCorner);
    Weak<ScrollView> weak = selfAs<ScrollView>();
    m_preferredStyle = NotificationCenter::defaultCenter()->addObserver(
        PreferredScrollerStyleDidChangeNotification, nullptr, [weak](const Notification&) {
            if (Ref<ScrollView> scrollView = weak.lock())
                scrollView->preferredStyleChanged();
        });
    tile();
}

Size ScrollView::frameSizeForContentSize(Size contentSize, bool hasHorizontalScroller, bool hasVerticalScroller,
    BorderType border, ControlSize controlSize, ScrollerStyle style)
{
    // Inverse of the layout in tile for a document without a header. If a legacy scroller is 15
    // wide, content of 200 by 100 with a line border and a vertical scroller needs 200 + 2 + 15 =
    // 217 by 102. Overlay scrollers float over the content and add nothing.
    const double edge = 2 * borderWidth(border);
    const double width = style == ScrollerStyle::Legacy ? Scroller::scrollerWidthForControlSize(controlSize, style) : 0;
    return { contentSize.width + edge + (hasVerticalScroller ? width : 0),
        contentSize.height + edge + (hasHorizontalScroller ? width : 0) };
}

void ScrollView::setContentView(const Ref<ClipView>& clipView)
{
    if (!clipView || clipView == m_contentView)
        return;
    // The document is held here while it belongs to neither clip view. It must leave the old one
    // before the new one takes it, or the old view would go on tracking it.
    Ref<View> document = documentView();
    m_contentView->setDocumentView(nullptr);
    replaceSubview(m_contentView, clipView);
    m_contentView = clipView;
    m_contentView->setDocumentView(document);
    tile();
}

void ScrollView::setDocumentView(const Ref<View>& view)
{
    m_contentView->setDocumentView(view);
    // A new document may bring its own header and corner views, and its size can change which
    // scrollers are shown.
    tile();
}

// Scrollers --------------------------------------------------------------------------------------

void ScrollView::setHasVerticalScroller(bool has)
{
    // Set before the scroller is installed, because installing runs tile, which reads it. Turning
    // the flag off only hides the scroller; the object stays and is used again when the flag
    // returns.
    m_hasVerticalScroller = has;
    if (has && !m_verticalScroller)
        setVerticalScroller(Scroller::create(makeRect(0, 0, 15, 100)));
    tile();
}

void ScrollView::setHasHorizontalScroller(bool has)
{
    m_hasHorizontalScroller = has;
    if (has && !m_horizontalScroller)
        setHorizontalScroller(Scroller::create(makeRect(0, 0, 100, 15)));
    tile();
}

void ScrollView::setVerticalScroller(const Ref<Scroller>& scroller)
{
    installScroller(m_verticalScroller, scroller, VerticalScrollerKey);
}

void ScrollView::setHorizontalScroller(const Ref<Scroller>& scroller)
{
    installScroller(m_horizontalScroller, scroller, HorizontalScrollerKey);
}

void ScrollView::installScroller(Ref<Scroller>& slot, const Ref<Scroller>& scroller, std::string_view key)
{
    if (scroller == slot)
        return;
    Ref<ScrollView> keep = selfAs<ScrollView>();
    // Observers of the key are told around the change of the slot itself; the early return above
    // keeps them quiet when nothing changes.
    willChangeValueForKey(key);
    if (slot)
        slot->removeFromSuperview();
    slot = scroller;
    if (scroller) {
        // This connection is what brings clicks and knob drags back to _doScroller. A scroller
        // class that cannot be drawn as an overlay keeps the legacy style whatever the scroll view
        // uses.
        scroller->setTarget(self());
        scroller->setAction(Selector("_doScroller:"));
        scroller->setScrollerStyle(Scroller::isCompatibleWithOverlayScrollers(scroller->objectClass())
                ? m_scrollerStyle
                : ScrollerStyle::Legacy);
        addSubview(scroller);
    }
    didChangeValueForKey(key);
    tile();
}

void ScrollView::setAutohidesScrollers(bool autohides)
{
    m_autohidesScrollers = autohides;
    tile();
}

void ScrollView::setScrollerStyle(ScrollerStyle style)
{
    m_scrollerStyle = style;
    for (const Ref<Scroller>& scroller : { m_verticalScroller, m_horizontalScroller }) {
        if (scroller)
            scroller->setScrollerStyle(
                Scroller::isCompatibleWithOverlayScrollers(scroller->objectClass()) ? style : ScrollerStyle::Legacy);
    }
    tile();
    setNeedsDisplay(true);
}

void ScrollView::preferredStyleChanged()
{
    // Replaces a style set by hand as well, so such a choice lasts only until the preference next
    // changes.
    setScrollerStyle(Scroller::preferredScrollerStyle());
}

// Look -------------------------------------------------------------------------------------------

void ScrollView::setBorderType(BorderType type)
{
    m_borderType = type;
    tile();
    setNeedsDisplay(true);
}

void ScrollView::setDrawsBackground(bool draws)
{
    m_contentView->setDrawsBackground(draws);
}

void ScrollView::setFocusRingType(FocusRingType type)
{
    m_focusRingType = type;
    setNeedsDisplay(true);
}

// Layout -----------------------------------------------------------------------------------------

bool ScrollView::showsScroller(const Ref<Scroller>& scroller) const
{
    // A scroller moved into another view stays in its slot but no longer counts as shown here.
    return scroller && scroller->superview().get() == this && !scroller->isHidden();
}

void ScrollView::tile()
{
    if (m_tiling)
        return;
    // Setting frames below can send notifications that ask for layout again. The flag is cleared
    // by hand near the end, so a return added in between would block all later layouts.
    m_tiling = true;
    Ref<ScrollView> keep = selfAs<ScrollView>();
    const double edge = borderWidth(m_borderType);
    const Rect area = insetRect(bounds(), edge, edge);
    const bool overlay = m_scrollerStyle == ScrollerStyle::Overlay;

    Ref<View> document = documentView();
    // A document opts in to a header and corner by implementing ScrollViewHeaderSource; others,
    // and no document, leave both null.
    const auto* source = dynamic_cast<const ScrollViewHeaderSource*>(document.get());
    Ref<View> header = source ? source->headerViewForScrollView() : nullptr;
    Ref<View> corner = source ? source->cornerViewForScrollView() : nullptr;
    const double headerHeight = header ? header->frame().size.height : 0;

    const double vWidth = m_verticalScroller
        ? Scroller::scrollerWidthForControlSize(m_verticalScroller->controlSize(), m_scrollerStyle)
        : 0;
    const double hWidth = m_horizontalScroller
        ? Scroller::scrollerWidthForControlSize(m_horizontalScroller->controlSize(), m_scrollerStyle)
        : 0;
    bool showV = m_hasVerticalScroller && m_verticalScroller;
    bool showH = m_hasHorizontalScroller && m_horizontalScroller;
    if (m_autohidesScrollers) {
        const Size doc = document ? document->frame().size : Size {};
        const bool wantsV = showV, wantsH = showH;
        // Showing one legacy scroller takes room from the other direction; two rounds settle it.
        for (int round = 0; round < 2; ++round) {
            // Both scrollers are first assumed shown. In an area of 200 by 200 with legacy
            // scrollers 15 wide, a 190 by 100 document first needs the horizontal one, as 190
            // exceeds 185. The vertical one turns out unneeded, so the second round has the full
            // 200 and drops the horizontal one too.
            const double availableWidth = area.size.width - (showV && !overlay ? vWidth : 0);
            const double availableHeight = area.size.height - headerHeight - (showH && !overlay ? hWidth : 0);
            showV = wantsV && doc.height > availableHeight;
            showH = wantsH && doc.width > availableWidth;
        }
    }

    // Limited to zero because a view smaller than its border, header and scrollers would otherwise
    // get a negative size. An area of 200 by 200 with a header of 20 and two legacy scrollers of
    // 15 leaves 185 by 165, starting at y 20.
    const double clipWidth = std::max(0.0, area.size.width - (showV && !overlay ? vWidth : 0));
    const double clipHeight = std::max(0.0, area.size.height - headerHeight - (showH && !overlay ? hWidth : 0));
    const Rect clipFrame = makeRect(minX(area), minY(area) + headerHeight, clipWidth, clipHeight);

    if (header) {
        // The header gets a clip view of its own so that it can follow the content sideways while
        // staying put vertically.
        if (!m_headerClipView) {
            m_headerClipView = ClipView::create(Rect {});
            addSubview(m_headerClipView, WindowOrderingMode::Above, m_contentView);
        }
        if (m_headerClipView->documentView() != header)
            m_headerClipView->setDocumentView(header);
        m_headerClipView->setFrame(makeRect(minX(area), minY(area), clipWidth, headerHeight));
    } else if (m_headerClipView) {
        // The header is released first, so it is not left inside a clip view that is being
        // discarded.
        m_headerClipView->setDocumentView(nullptr);
        m_headerClipView->removeFromSuperview();
        m_headerClipView = nullptr;
    }
    if (corner != m_cornerView) {
        if (m_cornerView)
            m_cornerView->removeFromSuperview();
        m_cornerView = corner;
        if (corner)
            addSubview(corner);
    }
    if (m_cornerView) {
        // The corner fills the gap beside the header above a legacy vertical scroller; without
        // either of them there is no gap to fill.
        m_cornerView->setHidden(!(header && showV && !overlay));
        m_cornerView->setFrame(makeRect(maxX(clipFrame), minY(area), vWidth, headerHeight));
    }

    m_contentView->setFrame(clipFrame);
    if (m_verticalScroller) {
        m_verticalScroller->setHidden(!showV);
        // An overlay scroller lies on the content at the area's edge and stops short of the other
        // one so that they do not cross. A legacy one sits beside the clip view and matches its
        // height.
        const Rect frame = overlay
            ? makeRect(maxX(area) - vWidth, minY(clipFrame), vWidth, clipHeight - (showH ? hWidth : 0))
            : makeRect(maxX(clipFrame), minY(clipFrame), vWidth, clipHeight);
        m_verticalScroller->setFrame(frame);
    }
    if (m_horizontalScroller) {
        m_horizontalScroller->setHidden(!showH);
        const Rect frame = overlay
            ? makeRect(minX(area), maxY(area) - hWidth, area.size.width - (showV ? vWidth : 0), hWidth)
            : makeRect(minX(area), maxY(clipFrame), clipWidth, hWidth);
        m_horizontalScroller->setFrame(frame);
    }
    // Read only now, because it is derived from the frames and hidden states that both scrollers
    // have just been given.
    const Rect cornerRect = scrollerCornerRect();
    m_scrollerCorner->setHidden(isEmpty(cornerRect));
    m_scrollerCorner->setFrame(cornerRect);
    m_tiling = false;
    // Frames are final here; reports sent while they were being set may have used a half-finished
    // layout.
    reflectScrolledClipView(*m_contentView);
    setNeedsDisplay(true);
}

Rect ScrollView::scrollerCornerRect() const
{
    if (!showsScroller(m_verticalScroller) || !showsScroller(m_horizontalScroller))
        return {};
    const Rect v = m_verticalScroller->frame();
    const Rect h = m_horizontalScroller->frame();
    // Column of the vertical scroller crossed with the row of the horizontal one: frames (185, 0,
    // 15, 185) and (0, 185, 185, 15) give (185, 185, 15, 15).
    return makeRect(minX(v), minY(h), v.size.width, h.size.height);
}

void ScrollView::resizeSubviewsWithOldSize(Size)
{
    // The layout is computed afresh from the current bounds, so the old size is not needed.
    tile();
}

void ScrollView::reflectScrolledClipView(ClipView& clipView)
{
    // The header's clip view reports here as well; it must not drive the scrollers.
    if (&clipView != m_contentView.get())
        return;
    const Rect doc = clipView.documentRect();
    const Rect visible = clipView.bounds();
    if (m_headerClipView) {
        const Point headerOrigin = m_headerClipView->bounds().origin;
        // Only x is copied, which keeps header columns over the content's columns.
        m_headerClipView->setBoundsOrigin({ visible.origin.x, headerOrigin.y });
    }
    // Proportion and place along one axis; a document that fits disables the scroller.
    auto reflect
        = [](Scroller* scroller, double docStart, double docLength, double visibleStart, double visibleLength) {
              if (!scroller)
                  return;
              // For a length of 1000 starting at 0 with 200 visible from 400, the knob covers 0.2,
              // the room is 800 and the value is 0.5. With no room the value is 0, which also
              // avoids dividing by zero.
              const double room = docLength - visibleLength;
              scroller->setKnobProportion(docLength > 0 ? std::min(1.0, visibleLength / docLength) : 1.0);
              scroller->setDoubleValue(room > 0 ? (visibleStart - docStart) / room : 0.0);
              scroller->setEnabled(room > 0);
          };
    const double verticalStart
        = clipView.isFlipped() ? minY(visible) - minY(doc) : maxY(doc) - maxY(visible) + minY(doc);
    reflect(m_verticalScroller.get(), minY(doc), doc.size.height, verticalStart, visible.size.height);
    reflect(m_horizontalScroller.get(), minX(doc), doc.size.width, minX(visible), visible.size.width);
}

// Scrolling --------------------------------------------------------------------------------------

double ScrollView::_repeatMultiplier(double)
{
    // The time held is ignored, so each repeat scrolls as far as the first click.
    return 1.0;
}

void ScrollView::scrollBy(double dx, double dy)
{
    const Point origin = m_contentView->bounds().origin;
    // dy counts towards the document's end, which is down: the larger y only when flipped.
    const double y = m_contentView->isFlipped() ? origin.y + dy : origin.y - dy;
    // Callers need not check the ends, since scrollToPoint limits the result.
    m_contentView->scrollToPoint({ origin.x + dx, y });
}

void ScrollView::scrollByLines(double horizontal, double vertical)
{
    scrollBy(horizontal * m_horizontalLineScroll, vertical * m_verticalLineScroll);
}

void ScrollView::scrollByPages(double horizontal, double vertical)
{
    const Size visible = m_contentView->bounds().size;
    // The page scroll amount is the part that stays in sight: 200 visible with 10 kept moves 190.
    // The minimum of 1 keeps a page step moving forward when the kept part is larger than the
    // view.
    const double pageWidth = std::max(1.0, visible.width - m_horizontalPageScroll);
    const double pageHeight = std::max(1.0, visible.height - m_verticalPageScroll);
    scrollBy(horizontal * pageWidth, vertical * pageHeight);
}

void ScrollView::_doScroller(const Ref<Object>& sender)
{
    Ref<Scroller> scroller = objectCast<Scroller>(sender);
    // Actions from a scroller that has since been replaced are ignored.
    if (!scroller || (scroller != m_verticalScroller && scroller != m_horizontalScroller))
        return;
    const bool vertical = scroller == m_verticalScroller;
    const ScrollerPart part = scroller->hitPart();
    // The reverse of reflectScrolledClipView: the value picks a place within the room. With a
    // document from 0 to 1000, 200 visible and a value of 0.25, y is 200 when flipped and 1000 -
    // 200 - 200 = 600 when not.
    if (part == ScrollerParts::Knob) {
        const Rect doc = m_contentView->documentRect();
        const Rect visible = m_contentView->bounds();
        const double value = scroller->doubleValue();
        Point origin = visible.origin;
        if (vertical) {
            const double room = std::max(0.0, doc.size.height - visible.size.height);
            origin.y = m_contentView->isFlipped() ? minY(doc) + value * room
                                                  : maxY(doc) - visible.size.height - value * room;
        } else {
            origin.x = minX(doc) + value * std::max(0.0, doc.size.width - visible.size.width);
        }
        m_contentView->scrollToPoint(origin);
        return;
    }
    double direction = 0;
    bool page = false;
    switch (part) {
    case ScrollerParts::DecrementPage:
        direction = -1, page = true;
        break;
    case ScrollerParts::IncrementPage:
        direction = 1, page = true;
        break;
    case ScrollerParts::DecrementLine:
        direction = -1;
        break;
    case ScrollerParts::IncrementLine:
        direction = 1;
        break;
    default:
        return;
    }
    // The first click of a press starts the clock its repeats are scaled by.
    const Ref<Event>& current = EventQueue::shared().currentEvent();
    // Monotonic time, so a change of the wall clock during a press does not disturb the held time.
    const double now = Clock::current().monotonic();
    double multiplier = 1;
    // Periodic events mark the repeats of a held press. Anything else, including no current event,
    // counts as a new press and gets a multiplier of 1.
    if (current && current->type() == EventType::Periodic)
        multiplier = _repeatMultiplier(now - m_repeatStart);
    else
        m_repeatStart = now;
    const double amount = direction * multiplier;
    if (page)
        scrollByPages(vertical ? 0 : amount, vertical ? amount : 0);
    else
        scrollByLines(vertical ? 0 : amount, vertical ? amount : 0);
}

void ScrollView::scrollWheel(const Ref<Event>& event)
{
    if (!event)
        return;
    Ref<ScrollView> keep = selfAs<ScrollView>();
    // Precise deltas are already distances; the others count lines and are scaled by the line
    // scroll amount.
    const bool precise = event->hasPreciseScrollingDeltas();
    const double dx = precise ? event->deltaX() : event->deltaX() * m_horizontalLineScroll;
    const double dy = precise ? event->deltaY() : event->deltaY() * m_verticalLineScroll;
    const Point before = m_contentView->bounds().origin;
    // The sign is turned because scrollBy counts towards the document's end: a deltaY of -3 with a
    // line of 10 scrolls 30 forward. Values that are not finite scroll nothing.
    if (std::isfinite(dx) && std::isfinite(dy))
        scrollBy(-dx, -dy);
    // If nothing moved, for example at the end of the document, the event goes to the inherited
    // handler instead of being swallowed.
    if (m_contentView->bounds().origin == before)
        View::scrollWheel(event);
}

// Drawing ----------------------------------------------------------------------------------------

void ScrollView::drawRect(const Rect& dirtyRect)
{
    const ControlPalette& palette = ControlPalette::forAppearance(effectiveAppearance());
    // ScrollerCornerView also calls this method to paint the corner above the content, so the
    // corner must be computed in the scroll view's coordinates.
    const Rect corner = intersectionRect(scrollerCornerRect(), dirtyRect);
    // With overlay scrollers the content reaches into the corner, and a fill would cover it.
    if (!isEmpty(corner) && m_scrollerStyle == ScrollerStyle::Legacy)
        detail::fillRect(corner, *palette.color(ControlPalette::Role::ScrollerSlot));
    if (m_borderType != BorderType::NoBorder) {
        if (Ref<GraphicsContext> context = GraphicsContext::current()) {
            context->setFillColor(*palette.color(ControlPalette::Role::BoxBorder));
            context->frameRect(bounds(), borderWidth(m_borderType));
        }
    }
}

void ScrollView::drawAboveSubviews(const Rect& dirtyRect)
{
    Ref<View> document = documentView();
    Ref<Window> window = this->window();
    // The ring is drawn only when the document itself is first responder of the key window; focus
    // on a view inside the document does not count.
    if (!document || !window || m_focusRingType == FocusRingType::None || !window->isKeyWindow()
        || window->firstResponder() != document)
        return;
    document->_drawScrollViewFocusRing(*this, dirtyRect, false);
}

} // namespace plat
