/*
 * Paints the corner where two shown scrollers meet and swaps in overlay scrollers on request.
 * `create` runs `_commonInit`, which picks the corner's colours and border width from the current
 * look and starts observing both scrollers' frames. A frame change then comes back through
 * `observeValueForKeyPath`, which asks for a redisplay, and `drawRect` works the corner out afresh
 * from the two frames. The overlay flag is set once and steers `setScrollerStyle` from then on.
 */
#include "Framework/Controls/HCScrollView.h"

#include "Framework/Controls/HCScroller.h"
#include "Framework/Core/HCClass.h"
#include "Framework/Core/Halcyon.h"
#include "Platform/Graphics/Color.h"
#include "Platform/Graphics/GraphicsContext.h"
#include "Platform/UI/Application.h"

HC_DEFINE_CLASS(HCScrollView)

namespace {

// Tells the scroll view's own observations from those it inherits.
int s_scrollerFrameContext;

constexpr std::string_view HorizontalFrameKeyPath = "horizontalScroller.frame";
constexpr std::string_view VerticalFrameKeyPath = "verticalScroller.frame";

void fill(plat::GraphicsContext& context, const plat::Rect& rect, const plat::Color& color)
{
    context.setFillColor(color);
    context.fillRect(rect);
}

} // namespace

plat::Ref<HCScrollView> HCScrollView::create(const plat::Rect& frame)
{
    auto view = plat::makeObject<HCScrollView>(frame);
    view->init();
    view->_commonInit();
    return view;
}

// Undoes the two registrations of `_commonInit`. Path and context must both match those used
// there, so that an inherited observation of the same path is not the one removed.
HCScrollView::~HCScrollView()
{
    removeObserver(this, HorizontalFrameKeyPath, &s_scrollerFrameContext);
    removeObserver(this, VerticalFrameKeyPath, &s_scrollerFrameContext);
}

void HCScrollView::_commonInit()
{
    if (Halcyon::_wantsConsumerLook()) {
        m_cornerBorderWidth = 0;
        m_cornerBackgroundColor = nullptr;
        m_cornerBorderColor = nullptr;
    } else {
        m_cornerBorderWidth = 1;
        m_cornerBackgroundColor = plat::Color::sRGB(0.11, 0.11, 0.11, 1.0);
        m_cornerBorderColor = plat::Color::sRGB(0.08, 0.08, 0.08, 1.0);
    }
    // The path starts at the scroll view, not at a scroller, so the registration is not tied to
    // the scroller present at this moment.
    addObserver(
        self(), std::string(HorizontalFrameKeyPath), plat::KeyValueObservingOptions::New, &s_scrollerFrameContext);
    addObserver(
        self(), std::string(VerticalFrameKeyPath), plat::KeyValueObservingOptions::New, &s_scrollerFrameContext);
}

void HCScrollView::observeValueForKeyPath(
    const std::string& keyPath, plat::Object* object, const plat::KeyValueChange& change, void* context)
{
    if (context == &s_scrollerFrameContext) {
        setNeedsDisplay(true);
        return;
    }
    ScrollView::observeValueForKeyPath(keyPath, object, change, context);
}

void HCScrollView::setupWithOverlayScrollers()
{
    // The flag guards against a second replacement. It is also set before the final call below,
    // because `setScrollerStyle` reads it to choose the overlay branch.
    if (m_isOverlayScrollView)
        return;
    m_isOverlayScrollView = true;
    if (const plat::Ref<plat::Scroller>& current = verticalScroller()) {
        plat::Ref<HCScroller> scroller = HCScroller::create(current->frame());
        scroller->setIsOverlayScroller(true);
        setVerticalScroller(scroller);
    }
    if (const plat::Ref<plat::Scroller>& current = horizontalScroller()) {
        plat::Ref<HCScroller> scroller = HCScroller::create(current->frame());
        scroller->setIsOverlayScroller(true);
        setHorizontalScroller(scroller);
    }
    setupOverlayScrollers();
}

void HCScrollView::setupOverlayScrollers()
{
    setDrawsBackground(false);
    for (const plat::Ref<plat::Scroller>& scroller : { verticalScroller(), horizontalScroller() }) {
        if (scroller)
            scroller->setControlSize(plat::ControlSize::Small);
    }
    // This goes through the override below. With the overlay flag set, the scrollers are given the
    // style too; without it, only the platform's own handling runs.
    setScrollerStyle(plat::ScrollerStyle::Overlay);
}

void HCScrollView::setScrollerStyle(plat::ScrollerStyle style)
{
    // Given the legacy style, an overlay view still passes overlay to the platform, while its
    // scrollers receive legacy, which `HCScroller::rectForPart` reads when it places the knob. The
    // scrollers come last so that `style` is the final value set on them.
    if (m_isOverlayScrollView) {
        ScrollView::setScrollerStyle(plat::ScrollerStyle::Overlay);
        for (const plat::Ref<plat::Scroller>& scroller : { verticalScroller(), horizontalScroller() }) {
            if (scroller)
                scroller->setScrollerStyle(style);
        }
    } else {
        ScrollView::setScrollerStyle(style);
    }
    setNeedsDisplay(true);
}

void HCScrollView::drawRect(const plat::Rect& dirtyRect)
{
    ScrollView::drawRect(dirtyRect);
    const plat::Ref<plat::Scroller>& vertical = verticalScroller();
    const plat::Ref<plat::Scroller>& horizontal = horizontalScroller();
    if (!vertical || !horizontal || vertical->isHiddenOrHasHiddenAncestor()
        || horizontal->isHiddenOrHasHiddenAncestor())
        return;
    plat::Ref<plat::GraphicsContext> context = plat::GraphicsContext::current();
    if (!context)
        return;
    const plat::Rect v = vertical->frame();
    const plat::Rect h = horizontal->frame();
    // The column comes from the vertical scroller and the row from the horizontal one. Frames
    // (185, 0, 15, 185) and (0, 185, 185, 15) give the corner (185, 185, 15, 15).
    const plat::Rect corner = plat::makeRect(v.origin.x, h.origin.y, v.size.width, h.size.height);
    if (m_cornerBackgroundColor)
        fill(*context, corner, *m_cornerBackgroundColor);
    const auto b = static_cast<double>(m_cornerBorderWidth);
    if (b == 0 || !m_cornerBorderColor)
        return;
    const bool leftToRight
        = plat::Application::shared()->userInterfaceLayoutDirection() == plat::LayoutDirection::LeftToRight;
    const double x0 = plat::minX(corner), y0 = plat::minY(corner), x1 = plat::maxX(corner), y1 = plat::maxY(corner);
    const double w = corner.size.width, hgt = corner.size.height;
    // For a corner (185, 185, 15, 15) and a border of 1, left to right, these are a single dot at
    // (185, 185), a strip (185, 199, 14, 1) and a strip (199, 185, 1, 15). The dot closes the gap
    // between the borders of the two scrollers.
    fill(*context, plat::makeRect(leftToRight ? x0 : x1 - b, y0, b, b), *m_cornerBorderColor);
    fill(*context, plat::makeRect(x0, y1 - b, w - b, b), *m_cornerBorderColor);
    fill(*context, plat::makeRect(leftToRight ? x1 - b : x0, y0, b, hgt), *m_cornerBorderColor);
}
