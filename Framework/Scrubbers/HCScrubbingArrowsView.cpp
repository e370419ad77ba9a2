/*
 * Draws the hover overlay of a segmented scrubber with three image views that are created hidden
 * and later moved and shown. The view asks the controlling scrubber for a segment's frame whenever
 * the caret or arrow index changes, centres the images on it, and hides them for a negative index.
 * It holds the scrubber weakly, so each use locks the reference first and copes with a control
 * that is gone. The window class around it takes care to leave its parent when it is ordered out.
 */
#include "Framework/Scrubbers/HCScrubbingArrowsView.h"

#include "Framework/Core/HCClass.h"
#include "Framework/Scrubbers/HCScrubberSupport.h"
#include "Framework/Scrubbers/HCSegmentedScrubberCell.h"
#include "Framework/Scrubbers/HCSegmentedScrubberControlInterface.h"
#include "Platform/Graphics/Color.h"
#include "Platform/Graphics/Image.h"
#include "Platform/UI/Control.h"
#include "Platform/UI/ImageView.h"

#include <cmath>

HC_DEFINE_CLASS(HCScrubbingArrowsWindow)
HC_DEFINE_CLASS(HCScrubbingArrowsView)

plat::Ref<HCScrubbingArrowsWindow> HCScrubbingArrowsWindow::create(const plat::Rect& contentRect)
{
    auto window = plat::makeObject<HCScrubbingArrowsWindow>(
        contentRect, plat::WindowStyleMask::Borderless, plat::BackingStoreType::Buffered, plat::Defer::Yes, nullptr);
    // Construction and `init` are separate steps, and both are given the same deferral.
    window->init(plat::Defer::Yes);
    window->setBackgroundColor(plat::Color::systemColorNamed("clearColor"));
    return window;
}

// The window leaves its parent's child list before it is ordered out, so the parent no longer
// refers to an overlay that its owner is about to drop.
void HCScrubbingArrowsWindow::orderOut(const plat::Ref<plat::Object>& sender)
{
    if (plat::Ref<plat::Window> parent = parentWindow())
        parent->removeChildWindow(selfAs<plat::Window>());
    plat::Window::orderOut(sender);
}

plat::Ref<HCScrubbingArrowsView> HCScrubbingArrowsView::create(
    const plat::Rect& frame, const plat::Ref<plat::View>& scrubber)
{
    auto view = plat::makeObject<HCScrubbingArrowsView>(frame);
    // The scrubber has to be set before `build`, which reads its style and control size to choose
    // the arrow images.
    view->m_controllingScrubber = scrubber;
    view->build();
    return view;
}

HCScrubbingArrowsView::~HCScrubbingArrowsView() = default;

namespace {

plat::Ref<plat::ImageView> hiddenImageView(plat::Ref<plat::Image> image)
{
    plat::Ref<plat::ImageView> view = plat::ImageView::create(plat::Rect {});
    view->setImageScaling(plat::ImageScaling::None);
    view->setImageAlignment(plat::ImageAlignment::Center);
    view->setImageFrameStyle(plat::ImageFrameStyle::None);
    // The size is read before the image is moved away on the next line. A missing image gives a
    // view of zero size, so the later placement arithmetic still works.
    const plat::Size size = image ? image->size() : plat::Size {};
    view->setImage(std::move(image));
    view->setFrameSize(size);
    view->setHidden(true);
    return view;
}

} // namespace

HCSegmentedScrubberControlInterface* HCScrubbingArrowsView::scrubber() const
{
    // The strong reference from `lock()` ends with this statement, so the returned pointer does
    // not keep the control alive. Callers use it within one method and don't store it. It is null
    // when the control is gone or doesn't implement the interface.
    return dynamic_cast<HCSegmentedScrubberControlInterface*>(m_controllingScrubber.lock().get());
}

std::uint32_t HCScrubbingArrowsView::scrubberStyle() const
{
    auto control = std::dynamic_pointer_cast<plat::Control>(m_controllingScrubber.lock());
    auto cell = control ? plat::objectCast<HCSegmentedScrubberCell>(control->cell()) : nullptr;
    return cell ? cell->style() : 0;
}

void HCScrubbingArrowsView::build()
{
    m_caretImageView = hiddenImageView(HCScrubberSupport::segmentIndicatorImage());
    addSubview(m_caretImageView);
    auto control = std::dynamic_pointer_cast<plat::Control>(m_controllingScrubber.lock());
    // The number goes straight into the size column of the image names. Display style, like a
    // missing control, takes 0, the regular arrows, whatever the control's own size is.
    const std::uint64_t size = scrubberStyle() == HCSegmentedScrubberCell::DisplayStyle || !control
        ? 0
        : static_cast<std::uint64_t>(control->controlSize());
    m_upArrowImageView = hiddenImageView(
        HCScrubberSupport::transientArrowImageForState(HCScrubberSupport::RolloverState, size, HCScrubberSupport::Up));
    addSubview(m_upArrowImageView);
    m_downArrowImageView = hiddenImageView(HCScrubberSupport::transientArrowImageForState(
        HCScrubberSupport::RolloverState, size, HCScrubberSupport::Down));
    addSubview(m_downArrowImageView);
}

// Display style gets 0, a mini control in bezel style gets 4, and every other combination gets 2.
double HCScrubbingArrowsView::_upPadding() const
{
    const std::uint32_t style = scrubberStyle();
    if (style == HCSegmentedScrubberCell::DisplayStyle)
        return 0.0;
    auto control = std::dynamic_pointer_cast<plat::Control>(m_controllingScrubber.lock());
    if (control && control->controlSize() == plat::ControlSize::Mini)
        return style == HCSegmentedScrubberCell::BezelStyle ? 4.0 : 2.0;
    return 2.0;
}

void HCScrubbingArrowsView::setCaretIndex(std::int64_t index)
{
    // An unchanged index returns before the segment frame is read, so the caret is placed only
    // when the index changes.
    if (index == m_caretIndex)
        return;
    m_caretIndex = index;
    HCSegmentedScrubberControlInterface* control = scrubber();
    if (index < 0 || !control) {
        m_currentCaretSegmentReferenceFrame = {};
        m_caretImageView->setHidden(true);
        return;
    }
    const plat::Rect frame = control->_frameForSegmentAtIndex(index);
    m_currentCaretSegmentReferenceFrame = frame;
    const plat::Size size = m_caretImageView->frame().size;
    // Centres the caret on the segment and rounds down to a whole coordinate. A segment at x 10
    // with width 21 and an image 8 wide give 10 + 10.5 - 4 = 16.5, so x becomes 16. The caret's
    // upper edge meets the segment's origin in y.
    m_caretImageView->setFrameOrigin(
        { std::floor(frame.origin.x + frame.size.width / 2 - size.width / 2), frame.origin.y - size.height });
    m_caretImageView->setHidden(false);
}

void HCScrubbingArrowsView::setArrowsIndex(std::int64_t index)
{
    if (index == m_arrowsIndex)
        return;
    m_arrowsIndex = index;
    HCSegmentedScrubberControlInterface* control = scrubber();
    if (index < 0 || !control) {
        m_currentScrubbingSegmentReferenceFrame = {};
        m_upArrowImageView->setHidden(true);
        m_downArrowImageView->setHidden(true);
        setNeedsDisplay(true);
        return;
    }
    plat::Rect r = control->_frameForSegmentAtIndex(index);
    // The frame is shifted by the overlay inset before it is stored, so
    // `currentScrubbingSegmentReferenceFrame` returns the shifted rectangle and not the cell's
    // own.
    r.origin.y -= control->overlayWindowInset();
    m_currentScrubbingSegmentReferenceFrame = r;
    const plat::Size up = m_upArrowImageView->frame().size;
    m_upArrowImageView->setFrameOrigin(
        { std::floor(r.origin.x + r.size.width / 2 - up.width / 2), r.origin.y + r.size.height + _arrowsPadding() });
    m_upArrowImageView->setHidden(false);
    const plat::Size down = m_downArrowImageView->frame().size;
    // Outside display style the down arrow moves 3 units back towards the segment. With y 20, an
    // arrow 6 high and padding 2, it lands at 20 - 2 - 6 + 3 = 15, against 12 in display style.
    const double lower = scrubberStyle() != HCSegmentedScrubberCell::DisplayStyle ? 3.0 : 0.0;
    m_downArrowImageView->setFrameOrigin({ std::floor(r.origin.x + r.size.width / 2 - down.width / 2),
        r.origin.y - _arrowsPadding() - down.height + lower });
    m_downArrowImageView->setHidden(false);
    setNeedsDisplay(true);
}

void HCScrubbingArrowsView::setDirection(bool up)
{
    m_flags.isScrubbingUp = up;
    // Giving a direction also marks scrubbing as under way; `setScrubbing(false)` is what ends it.
    // The window is ordered front only if it isn't visible yet.
    m_flags.isScrubbing = true;
    setNeedsDisplay(true);
    if (plat::Ref<plat::Window> w = window(); w && !w->isVisible())
        w->orderFront(nullptr);
}

void HCScrubbingArrowsView::computeWindowFrameOrigin(plat::Point point, const plat::Ref<plat::View>& view)
{
    plat::Ref<plat::Window> w = view ? view->window() : nullptr;
    if (!w) {
        m_windowFrameOrigin = {};
        return;
    }
    const plat::Point inWindow = view->convertPointToView(point, nullptr);
    // Only a point is wanted, so it travels as a rectangle of zero size and the origin is taken
    // from the result. Without a view or a window the stored origin falls back to zero.
    m_windowFrameOrigin = w->convertRectToScreen(plat::Rect { inWindow, {} }).origin;
}
