#pragma once

#include "Platform/Graphics/AttributedString.h"
#include "Platform/UI/ColorWell.h"
#include "Platform/UI/Panel.h"

#include <cstdint>

class HCColorWell;

/// Builds, places and runs the transient colour picker, and answers its geometry. Class
/// operations only. All sizes follow from the well's picker image (w × h points); rectangles are
/// in the picker window's coordinates, y up:
///     image I (11, 15, w, h)        border (10, 14, w + 2, h + 2)
///     separator (style 0) (11, 44, w, 1)   swatch (w + 23, h − 19, 34, 34)
/// The window is (w + 71) × (h + 24); its point (⌊w / 2⌋ + 14, ⌊h / 2⌋ + 10) goes at the location.
class HCTransientColorPicker : public plat::Object {
    PLAT_OBJECT(HCTransientColorPicker, plat::Object)
public:
    /// Shows the picker with the window point above at `location` (screen coordinates), runs it
    /// until it closes, fades it out and returns. The target is the well the picker shows.
    static void popUpTransientColorPickerAtLocation(plat::Point location, const plat::Ref<plat::Color>& defaultColor,
        const plat::Ref<HCColorWell>& target, plat::Selector action, bool continuously, std::uint32_t style);
    static void popUpTransientColorPickerAtLocation(plat::Point location, const plat::Ref<plat::Color>& defaultColor,
        const plat::Ref<HCColorWell>& target, plat::Selector action, bool continuously);
    static void popUpTransientColorPickerAtLocation(plat::Point location, const plat::Ref<plat::Color>& defaultColor,
        const plat::Ref<HCColorWell>& target, plat::Selector action);

    /// The window's size, with the point put at the location as its origin.
    static plat::Rect popUpWindowRectForColorWell(const HCColorWell& well);
    static plat::Rect _pickerImageRectForStyle(std::uint32_t style, const HCColorWell& well);
    /// The zero rectangle for every style but 0.
    static plat::Rect _pickerImageSeparatorRectForStyle(std::uint32_t style, const HCColorWell& well);
    static plat::Rect borderRectForColorWell(const HCColorWell& well);
    static plat::Rect swatchRectForColorWell(const HCColorWell& well);

private:
    HCTransientColorPicker() = delete;
};

/// The borderless panel that carries the picker; it can become key.
class HCTransientColorPickerWindow : public plat::Panel {
    PLAT_OBJECT(HCTransientColorPickerWindow, plat::Panel)
public:
    static plat::Ref<HCTransientColorPickerWindow> create(const plat::Rect& contentRect);
    bool canBecomeKeyWindow() const override { return true; }
    /// Fades the window out over 0.2 seconds, returning when the fade is over.
    void fadeOut();

protected:
    explicit HCTransientColorPickerWindow(const plat::Rect& contentRect);
};

/// The picker's view: the well's picker image, the colour under the mouse beside the colour the
/// picker opened with, and the numbers of the colour under the mouse. It tracks the mouse in a
/// loop of its own (`trackMouseDownFromEvent`). The well is held weakly, the target strongly.
class HCTransientColorPickerView : public plat::View, public plat::ColorSource {
    PLAT_OBJECT(HCTransientColorPickerView, plat::View)
public:
    /// How long after the opening click a release still leaves the picker open, in seconds.
    static constexpr double ClickInterval = 1.0 / 3.0;
    /// Mouse-moved events closer together than this are dropped, in seconds.
    static constexpr double MouseMovedInterval = 0.0333;
    /// Mouse-moved events farther than this from the real pointer are stale, in points.
    static constexpr double StaleDistance = 5.0;
    /// The picker's tracking events: mouse buttons, moves and drags, entering and leaving, key
    /// downs and the platform's own events.
    static constexpr plat::EventMask TrackingEventMask = 0x27FE;

    static plat::Ref<HCTransientColorPickerView> create(const plat::Rect& frame, const plat::Ref<HCColorWell>& well);

    void initTextStyles(bool hud);
    const plat::TextAttributes& valueTextStyle() const { return m_valueTextStyle; }
    const plat::TextAttributes& labelTextStyle() const { return m_labelTextStyle; }

    plat::Ref<plat::Object> target() const { return m_target; }
    void setTarget(plat::Ref<plat::Object> target);
    plat::Selector selector() const { return m_selector; }
    void setSelector(plat::Selector selector) { m_selector = selector; }
    std::uint32_t style() const { return m_style; }
    void setStyle(std::uint32_t style) { m_style = style; }
    bool isContinuous() const { return m_continuous; }
    void setContinuous(bool continuous) { m_continuous = continuous; }
    bool isHUD() const { return m_isHUD; }
    void setHUD(bool hud) { m_isHUD = hud; }
    /// The colour under the mouse, else the default colour.
    plat::Ref<plat::Color> color() const override { return m_color ? m_color : m_defaultColor; }
    /// The colour under the mouse alone; null when the mouse is over no colour.
    const plat::Ref<plat::Color>& colorUnderMouse() const { return m_color; }
    void setColor(const plat::Ref<plat::Color>& color);
    const plat::Ref<plat::Color>& defaultColor() const { return m_defaultColor; }
    /// Keeps a copy and works in its colour space (generic RGB for unsupported spaces, warned
    /// once per process; in style 0 the grey spaces' colour counterparts).
    void setDefaultColor(const plat::Ref<plat::Color>& color);
    const plat::Ref<plat::ColorSpace>& currentColorSpace() const { return m_currentColorSpace; }
    static bool _isSupportedColorSpace(const plat::Ref<plat::ColorSpace>& space);
    static plat::Ref<plat::ColorSpace> _defaultColorSpace();
    plat::Point lastMouseLocation() const { return m_lastMouseLocation; }
    bool isCursorSet() const { return m_cursorSet; }

    bool isOpaque() const override { return false; }
    void drawRect(const plat::Rect& dirtyRect) override;
    /// Default colour in the upper half, `color` (or the default) in the lower, a white frame.
    void drawColorInRect(const plat::Rect& rect, const plat::Ref<plat::Color>& color);
    /// The colour under a point of the view; null outside the image and its side margins.
    plat::Ref<plat::Color> colorFromPoint(plat::Point point);
    /// Follows the mouse to the event's position (the pointer's without one); NO for a dropped
    /// mouse-moved event.
    bool updateColorFromEvent(const plat::Ref<plat::Event>& event);
    /// The run-loop form of `updateColorFromEvent` without an event.
    void updateColorFromCurrentMouse(const plat::Ref<plat::Object>& sender);
    /// Sends the action to the target, then the colour to the colour panel and `changeColor:` along
    /// the responder chain.
    void updateColorWell();
    /// The picker's event loop, from the click that opened it until it ends.
    void trackMouseDownFromEvent(const plat::Ref<plat::Event>& event);
    void updateTrackingAreas() override;

protected:
    HCTransientColorPickerView(const plat::Rect& frame, const plat::Ref<HCColorWell>& well);

private:
    plat::Rect imageRect() const;
    plat::Rect separatorRect() const;
    void restoreCursor();

    plat::Weak<HCColorWell> m_colorWell;
    plat::TextAttributes m_valueTextStyle;
    plat::TextAttributes m_labelTextStyle;
    plat::Ref<plat::Object> m_target;
    plat::Ref<plat::Color> m_color;
    plat::Ref<plat::Color> m_defaultColor;
    plat::Selector m_selector;
    std::uint32_t m_style {};
    plat::Ref<plat::ColorSpace> m_currentColorSpace;
    bool m_continuous {};
    bool m_isHUD {};
    plat::Point m_lastMouseLocation {};
    double m_lastMouseMovedTimestamp {};
    plat::Point m_lastMouseMovedPoint { -1e9, -1e9 };
    bool m_cursorSet {};
};
