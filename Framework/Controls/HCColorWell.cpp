/*
 * Implements a colour well with two looks: the standard one, drawn by the platform, and a combo
 * one with a colour area on the left and an arrow button on the right that opens a transient
 * picker. Colours from the picker and the panel pass through _takeColorFrom, which tells the
 * target when a change begins and queues a message for its end. The geometry comes from a metrics
 * record kept per class name. The panel switch and the sticky colour space are shared by the whole
 * process, so one well's actions affect the others.
 */
#include "Framework/Controls/HCColorWell.h"

#include "Framework/Controls/HCPopUpButton.h"
#include "Framework/Controls/HCTransientColorPicker.h"
#include "Framework/Core/HCBundle.h"
#include "Framework/Core/HCClass.h"
#include "Framework/Core/HCHiDPIUtilities.h"
#include "Framework/Core/HCPlatformExtensions.h"
#include "Platform/Foundation/Coder.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Graphics/BezierPath.h"
#include "Platform/Graphics/Color.h"
#include "Platform/Graphics/GraphicsContext.h"
#include "Platform/UI/Application.h"
#include "Platform/UI/ColorPanel.h"
#include "Platform/UI/Screen.h"
#include "Platform/UI/ViewController.h"
#include "Platform/UI/Window.h"
#include "Platform/UI/WindowController.h"

#include <cmath>
#include <map>
#include <string>

using namespace plat;

HC_DEFINE_CLASS(HCColorWell)
HC_DEFINE_CLASS(_HCTransientColorPickerMetrics)

namespace {

constexpr std::string_view VersionKey = "NSQorColorWellVersion";
constexpr std::string_view StyleKey = "NSQorColorWellStyle";
constexpr std::string_view VariantKey = "NSQorColorWellVariant";
constexpr std::string_view ArchivedClassName = "NSQorColorWell";
constexpr std::uint32_t StandardStyle = 1;
constexpr std::uint32_t ComboStyle = 2;

// Shared by all wells. hidesColorPanel is up only while activateAsTransient() is activating a
// well. stickySpace stays null until a click or a taken colour fills it.
struct ProcessState {
    bool hidesColorPanel {};
    bool sticky { true };
    Ref<ColorSpace> stickySpace;
};

ProcessState& processState()
{
    // Allocated on first use and not deleted, so it can still be read while other statics are
    // being destroyed at exit.
    static auto* s_state = new ProcessState;
    return *s_state;
}

const Selector DoEndColorChange("_doEndColorChange");

} // namespace

// The informal interface ---------------------------------------------------------------------------

void HCColorWellTrackingAdditions::startColorChange(HCColorWell&)
{
}
void HCColorWellTrackingAdditions::endColorChange(HCColorWell&)
{
}

void startColorChange(Object& object, HCColorWell& well)
{
    if (auto* additions = dynamic_cast<HCColorWellTrackingAdditions*>(&object))
        additions->startColorChange(well);
}

void endColorChange(Object& object, HCColorWell& well)
{
    if (auto* additions = dynamic_cast<HCColorWellTrackingAdditions*>(&object))
        additions->endColorChange(well);
}

bool implementsColorChangeMethods(const Object& object)
{
    const auto* additions = dynamic_cast<const HCColorWellTrackingAdditions*>(&object);
    // Having the interface is not enough: the object must also answer yes itself, since the
    // interface's own start and end methods are empty.
    return additions && additions->implementsColorChangeMethods();
}

// Making, archiving --------------------------------------------------------------------------------

HCColorWell::HCColorWell(const Rect& frame)
    : ColorWell(frame)
{
    m_pcwFlags.colorWellStyle = StandardStyle;
}

HCColorWell::~HCColorWell() = default;

Ref<HCColorWell> HCColorWell::create(const Rect& frame)
{
    Ref<HCColorWell> well = makeControl<HCColorWell>(frame);
    well->setColor(Color::systemColorNamed("grayColor"));
    return well;
}

Ref<HCColorWell> HCColorWell::createWithCoder(Coder& coder)
{
    auto well = makeObject<HCColorWell>(Rect {});
    return well->initWithCoder(coder) ? well : nullptr;
}

bool HCColorWell::initWithCoder(Coder& coder)
{
    if (!ColorWell::initWithCoder(coder))
        return false;
    // A keyed archive without a version counts as version 1, and version 1 means the standard
    // style. The style is read only from version 2 on.
    std::int64_t version = 1;
    std::int32_t style = 0;
    if (coder.allowsKeyedCoding()) {
        if (coder.containsValueForKey(VersionKey))
            version = coder.decodeInt32ForKey(VersionKey);
        if (version >= 2)
            style = coder.decodeInt32ForKey(StyleKey);
    } else {
        version = coder.versionForClassName(ArchivedClassName);
        if (version >= 2 && version != std::int64_t(NotFound)) {
            std::uint32_t variant = 0;
            // Both values are read although the variant is dropped, because encodeWithCoder writes
            // the pair in this order and an unkeyed archive is read in sequence.
            coder.decodeValues("iI", &style, &variant);
        }
    }
    if (coder.failed())
        return false;
    // The style is cut to its low three bits, so an archived 10 becomes 2, the combo style. An
    // unkeyed archive that does not know the class reports NotFound, which is a large number and
    // must be excluded separately from the version test.
    m_pcwFlags.colorWellStyle = (version >= 2 && version != std::int64_t(NotFound)) ? (std::uint32_t(style) & 7) : 1;
    if (m_pcwFlags.colorWellStyle == ComboStyle) {
        // A combo well lower than its picker row is made taller, with the width kept. This needs
        // the style to be set already.
        const std::uint8_t minimum = _metricsForColorWell(*this)->m_pickerHeight;
        if (frame().size.height < minimum)
            setFrameSize({ frame().size.width, double(minimum) });
    }
    m_pcwFlags.colorPickerStyle = 0;
    return true;
}

void HCColorWell::encodeWithCoder(Coder& coder) const
{
    ColorWell::encodeWithCoder(coder);
    if (coder.allowsKeyedCoding()) {
        coder.encodeInt32(ClassVersion, VersionKey);
        coder.encodeInt32(std::int32_t(m_pcwFlags.colorWellStyle), StyleKey);
        coder.encodeInteger(0, VariantKey);
    } else {
        std::int32_t style = std::int32_t(m_pcwFlags.colorWellStyle);
        std::uint32_t variant = 0;
        coder.encodeValues("iI", &style, &variant);
    }
}

// Style and drawing --------------------------------------------------------------------------------

void HCColorWell::setColorWellStyle(std::uint32_t style)
{
    // Masked before the comparison, so that a value differing only in higher bits counts as no
    // change.
    style &= 7;
    if (style == m_pcwFlags.colorWellStyle)
        return;
    // Going from standard to combo saves the platform's border flag and turns the border on; going
    // back restores the flag and drops the arrow cell. An unbordered well that becomes a combo
    // still answers false to isBordered() and is unbordered again afterwards.
    if (style != StandardStyle) {
        m_pcwFlags.wasBordered = ColorWell::isBordered();
        ColorWell::setBordered(true);
    } else {
        ColorWell::setBordered(m_pcwFlags.wasBordered);
        m_rightPathDrawingCell = nullptr;
    }
    m_pcwFlags.colorWellStyle = style;
    setNeedsDisplay(true);
}

bool HCColorWell::isBordered() const
{
    return m_pcwFlags.colorWellStyle == ComboStyle ? bool(m_pcwFlags.wasBordered) : ColorWell::isBordered();
}

void HCColorWell::setBordered(bool bordered)
{
    // In the combo style the platform's flag has to stay on, so the caller's wish goes into the
    // saved flag and takes effect on the return to the standard style.
    if (m_pcwFlags.colorWellStyle == ComboStyle)
        m_pcwFlags.wasBordered = bordered;
    else
        ColorWell::setBordered(bordered);
}

bool HCColorWell::isOpaque() const
{
    return isEnabled() && m_pcwFlags.colorWellStyle == StandardStyle && isBordered();
}

void HCColorWell::drawRect(const Rect& dirtyRect)
{
    if (m_pcwFlags.colorWellStyle == StandardStyle) {
        ColorWell::drawRect(dirtyRect);
        return;
    }
    // The order matters: the left part is filled with black first, and the colour is then drawn
    // inside it. Reversed, the black would cover the colour.
    _drawComboWell(*this, dirtyRect);
    _drawColorInWell(*this);
}

void HCColorWell::drawColor()
{
    _drawColorInWell(*this);
}

bool HCColorWell::_drawColorInWell(HCColorWell& well)
{
    if (well.m_pcwFlags.colorWellStyle == StandardStyle) {
        const double inset = well.ColorWell::isBordered() ? 3 : 2;
        well.drawWellInside(insetRect(well.bounds(), inset, inset));
        return true;
    }
    Ref<GraphicsContext> context = GraphicsContext::current();
    // The frame's 1-point line is centred on the edge and so reaches 0.5 inwards. An inset of 1.5
    // leaves a black ring 1 point wide between the line and the colour.
    const Rect inside = insetRect(well.boundsForComboLeftPart(), 1.5, 1.5);
    if (!context)
        return true;
    context->saveGraphicsState();
    // If the path cannot be converted, the colour is drawn with square corners. The clip sits
    // between saving and restoring the graphics state, so that it does not affect later drawing.
    if (std::optional<GraphicsPath> clip = quartzPath(*BezierPath::createWithRoundedRect(inside, 1, 1)))
        context->clipToPath(*clip, WindingRule::EvenOdd);
    well.drawWellInside(inside);
    context->restoreGraphicsState();
    return true;
}

void HCColorWell::_drawComboWell(HCColorWell& well, const Rect&)
{
    well._drawComboColorWellLeft();
    well._drawComboColorWellRight();
}

void HCColorWell::_drawComboColorWellLeft()
{
    if (!GraphicsContext::current())
        return;
    Ref<BezierPath> frame = BezierPath::createWithRoundedRect(boundsForComboLeftPart(), 2, 2);
    frame->setLineWidth(1);
    Color::systemColorNamed("blackColor")->setFill();
    frame->fill();
    // Disabled is tested first, so a well that is both disabled and active gets the dark 0.31
    // line.
    const double white = !isEnabled() ? 0.31 : isActive() ? 1.0 : 0.5;
    Color::calibratedWhite(white, 1)->setStroke();
    frame->stroke();
}

bool HCColorWell::_hasKeyboardFocus() const
{
    Ref<Window> window = this->window();
    return window && window->firstResponder().get() == this;
}

bool HCColorWell::_drawsFocusRing() const
{
    Ref<Window> window = this->window();
    return cell()->focusRingType() != FocusRingType::None && window && window->isKeyWindow() && _hasKeyboardFocus();
}

// Combo geometry -----------------------------------------------------------------------------------

Ref<_HCTransientColorPickerMetrics> HCColorWell::_metricsForColorWell(const HCColorWell& well)
{
    // By class name, then by size (1: the large metrics, the only size in use).
    static auto* s_metrics = new std::map<std::string, std::map<int, Ref<_HCTransientColorPickerMetrics>>>;
    // Indexing creates an empty entry for a class name not seen before, and the check below fills
    // it. Wells of one class share the record, so changing it changes them all, while a subclass
    // with its own name has its own.
    Ref<_HCTransientColorPickerMetrics>& record = (*s_metrics)[well.className()][1];
    if (!record)
        record = _HCTransientColorPickerMetrics::create();
    return record;
}

// Only the vertical values of the result mean anything; x and width are 0. With a picker height of
// 22, a 30-point rectangle at 0 gives a row at 4 that is 22 high. One of 27 points gives an inset
// of 2.5, and the row starts at 2 because the origin is rounded down.
Rect HCColorWell::adjustedAssetYPositionAndHeightForRect(const Rect& rect) const
{
    const double height = _metricsForColorWell(*this)->m_pickerHeight;
    if (rect.size.height == height)
        return makeRect(0, rect.origin.y, 0, rect.size.height);
    const Rect row = insetRect(rect, 0, (rect.size.height - height) / 2);
    return makeRect(0, std::floor(row.origin.y), 0, row.size.height);
}

// The left part, the separator and the button fill the bounds from left to right without a gap. In
// a well 60 wide with a button of 16 and a separator of 1, they start at 0, 43 and 44. The
// separator and button methods below measure from the right edge, so a change of widths must reach
// all three.
Rect HCColorWell::assetBoundsForComboLeftPart() const
{
    const auto m = _metricsForColorWell(*this);
    const Rect b = bounds();
    const Rect row = adjustedAssetYPositionAndHeightForRect(b);
    return makeRect(b.origin.x, row.origin.y, b.size.width - m->m_buttonWidth - m->m_separatorWidth, row.size.height);
}

Rect HCColorWell::assetBoundsForComboSeparator() const
{
    const auto m = _metricsForColorWell(*this);
    const Rect b = bounds();
    const Rect row = adjustedAssetYPositionAndHeightForRect(b);
    return makeRect(
        maxX(b) - m->m_buttonWidth - m->m_separatorWidth, row.origin.y, m->m_separatorWidth, row.size.height);
}

Rect HCColorWell::assetBoundsForComboRightPart() const
{
    const auto m = _metricsForColorWell(*this);
    const Rect b = bounds();
    const Rect row = adjustedAssetYPositionAndHeightForRect(b);
    return makeRect(maxX(b) - m->m_buttonWidth, row.origin.y, m->m_buttonWidth, row.size.height);
}

Rect HCColorWell::boundsForComboLeftPart() const
{
    const auto m = _metricsForColorWell(*this);
    const Rect left = assetBoundsForComboLeftPart();
    // There is no right margin: only the left one is taken from the width, so the area runs up to
    // the separator.
    return makeRect(left.origin.x + m->m_colorWellLeftMargin, left.origin.y + m->m_colorWellBottomMargin,
        left.size.width - m->m_colorWellLeftMargin,
        left.size.height - m->m_colorWellTopMargin - m->m_colorWellBottomMargin);
}

Rect HCColorWell::boundsForColorSwatch() const
{
    const auto m = _metricsForColorWell(*this);
    const Rect area = boundsForComboLeftPart();
    return makeRect(area.origin.x + m->m_swatchLeftMargin, area.origin.y + m->m_swatchBottomMargin,
        area.size.width - (m->m_swatchLeftMargin + m->m_swatchRightMargin),
        area.size.height - (m->m_swatchTopMargin + m->m_swatchBottomMargin));
}

// The separator counts as part of the button, so a click on the dividing line opens the picker
// too.
bool HCColorWell::comboButtonContainsPoint(Point point) const
{
    return containsPoint(unionRect(assetBoundsForComboSeparator(), assetBoundsForComboRightPart()), point);
}

// Transient picker ---------------------------------------------------------------------------------

Ref<Image> HCColorWell::_transientPickerImage() const
{
    return HCBundleImageForResource(
        HCBundle(), m_pcwFlags.colorPickerStyle == 1 ? HCColorWellGrayscalePalette : HCColorWellColorPalette);
}

void HCColorWell::activateAsTransient()
{
    // While the flag is up, _shouldOrderFront() answers false, so the well can become active
    // without the colour panel being called for. It must come down right afterwards, or later
    // ordinary activations would be refused the panel as well.
    processState().hidesColorPanel = true;
    activate(true);
    processState().hidesColorPanel = false;
}

bool HCColorWell::_shouldOrderFront() const
{
    return !processState().hidesColorPanel;
}

bool HCColorWell::colorPanelHidingSwitch()
{
    return processState().hidesColorPanel;
}

void HCColorWell::popUpTransientColorPickerWithStyle(std::uint32_t style, Point location)
{
    // The extra reference keeps the well alive until deactivate(), even if code run by the picker
    // drops the last outside one.
    Ref<HCColorWell> keep = selfAs<HCColorWell>();
    activateAsTransient();
    HCTransientColorPicker::popUpTransientColorPickerAtLocation(
        location, color(), keep, Selector("takeColorFromTransientColorPicker:"), isContinuous(), style);
    deactivate();
}

void HCColorWell::takeColorFromTransientColorPicker(const Ref<Object>& sender)
{
    _takeColorFrom(sender, true);
}

// Events -------------------------------------------------------------------------------------------

Point HCColorWell::screenPointOfEvent(const Event& event)
{
    Ref<Application> app = Application::sharedIfExists();
    Ref<Window> window = app ? app->windowWithWindowNumber(event.windowNumber()) : nullptr;
    if (!window)
        return {};
    // The conversion takes rectangles, so the point travels as the origin of a 1 by 1 rectangle.
    // An event without a known window has given (0, 0) above.
    return window->convertRectToScreen(makeRect(event.locationInWindow().x, event.locationInWindow().y, 1, 1)).origin;
}

Point HCColorWell::pickerLocationForArrowClick(const Event& event) const
{
    const Rect picker = HCTransientColorPicker::popUpWindowRectForColorWell(*this);
    const double hx = picker.origin.x;
    const double hy = picker.origin.y;
    const double width = picker.size.width;
    const double height = picker.size.height;
    Ref<Window> window = this->window();
    auto toScreen = [&](Point inWell) {
        const Point inWindow = convertPointToView(inWell, nullptr);
        return window ? window->convertRectToScreen(makeRect(inWindow.x, inWindow.y, 1, 1)).origin : inWindow;
    };
    const double bottomMargin = _metricsForColorWell(*this)->m_colorWellBottomMargin;
    // In a well taller than the picker row, the row is centred; this is the space below it. Bounds
    // of 30 and a row of 22 give 4, which moves the picker up to the visible row.
    const double rowOffset = std::floor((bounds().size.height - _metricsForColorWell(*this)->m_pickerHeight) / 2);
    Point location = toScreen({ hx - 3, hy - height + rowOffset + bottomMargin });
    const Point clicked = screenPointOfEvent(event);
    for (const Ref<Screen>& screen : Screen::screens()) {
        // Only the first screen under the click is used for the fitting. If none contains it, the
        // location stays as computed.
        if (!containsPoint(screen->frame(), clicked))
            continue;
        const Rect visible = screen->visibleFrame();
        // When the lower edge would fall below the visible area, the location is recomputed from
        // the well's full height instead of being nudged upwards.
        if (location.y - hy < minY(visible))
            location = toScreen({ hx - 3, hy + frame().size.height });
        // The picker's left edge is location.x − hx. With hx 5, a width of 200 and a visible right
        // edge of 1440, a location of 1300 would reach 1495, so it becomes 1245 and the picker
        // ends exactly at 1440.
        if (location.x - hx + width > maxX(visible))
            location.x = hx + maxX(visible) - width;
        break;
    }
    return location;
}

void HCColorWell::rightMouseDown(const Ref<Event>& event)
{
    if (isEnabled())
        popUpTransientColorPickerWithStyle(m_pcwFlags.colorPickerStyle, screenPointOfEvent(*event));
}

void HCColorWell::mouseDown(const Ref<Event>& event)
{
    Ref<HCColorWell> keep = selfAs<HCColorWell>();
    ProcessState& state = processState();
    // The well's colour is brought into the sticky space before the click is handled, so a picker
    // or panel opened by the click starts from the converted colour. The space defaults to sRGB,
    // and a colour that cannot be converted is left alone.
    if (state.sticky) {
        if (!state.stickySpace)
            state.stickySpace = ColorSpace::sRGB();
        if (Ref<Color> converted = color() ? color()->colorUsingColorSpace(state.stickySpace) : nullptr)
            setColor(converted);
    }
    if (isEnabled() && (event->modifierFlags() & ModifierFlag::Control)) {
        popUpTransientColorPickerWithStyle(m_pcwFlags.colorPickerStyle, screenPointOfEvent(*event));
        return;
    }
    const Point point = convertPointFromView(event->locationInWindow(), nullptr);
    // Of the remaining clicks, only those on the arrow of an enabled combo well open the picker
    // below; the rest, including clicks on the colour area, get the platform's handling.
    if (!isEnabled() || m_pcwFlags.colorWellStyle != ComboStyle || !comboButtonContainsPoint(point)) {
        ColorWell::mouseDown(event);
        return;
    }
    m_pcwFlags.rightButtonPressed = 1;
    display();
    popUpTransientColorPickerWithStyle(m_pcwFlags.colorPickerStyle, pickerLocationForArrowClick(*event));
    m_pcwFlags.rightButtonPressed = 0;
    setNeedsDisplay(true);
}

// Colour changes -----------------------------------------------------------------------------------

bool HCColorWell::_takeColorFrom(const Ref<Object>& sender, bool sendAction)
{
    Ref<HCColorWell> keep = selfAs<HCColorWell>();
    // If the shared colour panel exists, its current event is used; otherwise the event comes from
    // the shared queue. The event decides below whether a colour change may begin.
    Ref<Event> event = ColorPanel::sharedColorPanelExists() ? ColorPanel::sharedColorPanel()->currentEvent()
                                                            : EventQueue::shared().currentEvent();
    Ref<Object> receiver = target();
    // Without a target, the search for a receiver starts at the main window's first responder.
    // With no application or main window the receiver stays null, and the change goes on without a
    // start message.
    if (!receiver) {
        Ref<Application> app = Application::sharedIfExists();
        Ref<Window> main = app ? app->mainWindow() : nullptr;
        if (main)
            receiver = responderForSelector(main->firstResponder(), Selector("endColorChange:"));
    }
    // The first colour of a drag announces the change, and the flag keeps the following ones quiet
    // until _doEndColorChange clears it. A colour that arrives with the mouse-up does not open a
    // new change.
    if (!m_pcwFlags.startedColorChange && !(event && event->type() == EventType::LeftMouseUp)) {
        if (receiver) {
            // The receiver is remembered so that the end message reaches the same object, even if
            // the target changes during the drag.
            if (implementsColorChangeMethods(*receiver))
                setCapturedTarget(receiver);
            startColorChange(*receiver, *this);
        }
        m_pcwFlags.startedColorChange = 1;
        // The end is queued for the default and modal-panel modes only, so it waits while the run
        // loop is in another mode, such as one used for tracking the mouse.
        RunLoop::main().performSelector(
            keep, DoEndColorChange, nullptr, 0, { DefaultRunLoopMode, ModalPanelRunLoopMode });
    }
    ProcessState& state = processState();
    // A colour without a space of its own (a pattern) leaves the sticky space as it was.
    const auto* source = dynamic_cast<const ColorSource*>(sender.get());
    Ref<Color> taken = source ? source->color() : nullptr;
    if (state.sticky && taken && taken->colorSpace() && taken->colorSpace()->model() != ColorSpaceModel::Pattern)
        state.stickySpace = taken->colorSpace();
    return ColorWell::_takeColorFrom(sender, sendAction);
}

void HCColorWell::_doEndColorChange(const Ref<Object>&)
{
    Ref<HCColorWell> keep = selfAs<HCColorWell>();
    // Cleared before the receiver is told, so that a colour taken during the end message counts as
    // a new change. The captured receiver comes first; the current target is used only when
    // nothing was captured.
    m_pcwFlags.startedColorChange = 0;
    if (Ref<Object> captured = m_capturedTarget) {
        endColorChange(*captured, *this);
        m_capturedTarget = nullptr;
    } else if (Ref<Object> receiver = target()) {
        endColorChange(*receiver, *this);
    }
}

void HCColorWell::activate(bool exclusive)
{
    // Each activation starts afresh, so the next colour is announced even if an earlier change was
    // never closed.
    m_pcwFlags.startedColorChange = 0;
    ColorWell::activate(exclusive);
}

void HCColorWell::cancelPendingMessages()
{
    // This also removes a queued _doEndColorChange, so the end message of the running change is
    // not sent by it.
    RunLoop::main().cancelPreviousPerformRequests(this);
}

// The window to watch is found through the target: a view's, a window controller's or a view
// controller's. A target of another kind gives null, and without a target the key window is used.
Ref<Window> HCColorWell::observableWindow() const
{
    Ref<Object> target = this->target();
    if (!target) {
        Ref<Application> app = Application::sharedIfExists();
        return app ? app->keyWindow() : nullptr;
    }
    if (Ref<View> view = objectCast<View>(target))
        return view->window();
    if (Ref<WindowController> controller = objectCast<WindowController>(target))
        return controller->window();
    if (Ref<ViewController> controller = objectCast<ViewController>(target)) {
        Ref<View> view = controller->view();
        return view ? view->window() : nullptr;
    }
    return nullptr;
}

void HCColorWell::registerForFirstResponderChanges()
{
    // The old observation goes first, so a repeated call does not report a change twice, and a
    // well that now has no window to watch stops observing.
    m_firstResponderObservation.reset();
    Ref<Window> window = observableWindow();
    m_observedWindow = window;
    if (!window)
        return;
    // The callback holds weak references, so the observation keeps neither the well nor the window
    // alive. Once the well is gone, a change does nothing.
    Weak<HCColorWell> weakWell = std::static_pointer_cast<HCColorWell>(selfAs<HCColorWell>());
    Weak<Window> weakWindow = window;
    m_firstResponderObservation
        = window->observe("firstResponder", KeyValueObservingOptions::New | KeyValueObservingOptions::Old,
            [weakWell, weakWindow](const std::string& keyPath, const KeyValueChange& change) {
                Ref<HCColorWell> well = weakWell.lock();
                Ref<Window> observed = weakWindow.lock();
                if (well)
                    well->observeValueForKeyPath(keyPath, observed.get(), change, nullptr);
            });
}

void HCColorWell::observeValueForKeyPath(
    const std::string& keyPath, Object* object, const KeyValueChange& change, void* context)
{
    if (keyPath != "firstResponder") {
        ColorWell::observeValueForKeyPath(keyPath, object, change, context);
        return;
    }
    Ref<HCColorWell> keep = selfAs<HCColorWell>();
    // A new first responder drops the waiting messages before the cancel notification goes out, so
    // observers are told when nothing is queued for this well any more.
    cancelPendingMessages();
    NotificationCenter::defaultCenter()->post(
        Notification::create(std::string(HCColorWellCancelNotificationName), keep));
}

void HCColorWell::disableStickyColorSpace()
{
    // The remembered space is kept, so enabling the feature again continues with it.
    processState().sticky = false;
}

void HCColorWell::enableStickyColorSpace()
{
    processState().sticky = true;
}

Ref<ColorSpace> HCColorWell::stickyColorSpace()
{
    return processState().stickySpace;
}

void HCColorWell::_resetProcessState()
{
    // Back to the defaults: the panel is not hidden, sticky is on and no space is remembered.
    processState() = ProcessState {};
}

void HCColorWell::_drawComboColorWellRight()
{
    // The arrow cell is made at the first combo drawing and reused until the style returns to
    // standard. Its own border, bezel and background are turned off here.
    if (!m_rightPathDrawingCell) {
        m_rightPathDrawingCell = HCPopUpButtonCell::createTextCell("", true);
        m_rightPathDrawingCell->setBordered(false);
        m_rightPathDrawingCell->setBezeled(false);
        m_rightPathDrawingCell->setControlSize(ControlSize::Regular);
        m_rightPathDrawingCell->setBackgroundColor(Color::systemColorNamed("clearColor"));
    }
    // The cell is only lent the well for the drawing, so that it never outlives it as its view.
    Ref<HCPopUpButtonCell> cell = m_rightPathDrawingCell;
    // The state is passed on at each drawing, because the cell is not told when the well is
    // enabled, disabled or activated.
    cell->setEnabled(isEnabled());
    cell->setHighlighted(isActive());
    cell->setControlView(selfAs<View>());
    cell->drawBorderAndBackgroundWithFrame(assetBoundsForComboRightPart(), this);
    cell->setControlView(nullptr);
}
