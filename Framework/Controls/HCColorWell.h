#pragma once

#include "Platform/Foundation/KeyValueObserving.h"
#include "Platform/Foundation/Selector.h"
#include "Platform/Graphics/Image.h"
#include "Platform/UI/ColorWell.h"

#include <cstdint>
#include <string_view>

class HCColorWell;
class HCPopUpButtonCell;

/// Posted (object: the well) when the window's first responder changes under a well with a
/// pending end message, which is dropped.
inline constexpr std::string_view HCColorWellCancelNotificationName = "NSQorColorWellDidCancelPendingOperations";
/// The framework bundle's names of the transient picker's two images.
inline constexpr std::string_view HCColorWellColorPalette = "HCColorWellTransientPicker/Color";
inline constexpr std::string_view HCColorWellGrayscalePalette = "HCColorWellTransientPicker/Grayscale";

/// What a colour well tells its target around each colour change of a gesture. Every object
/// answers it through the free functions below: objects without this interface do nothing and
/// answer NO. A target that answers YES to `implementsColorChangeMethods` receives the end
/// message even when the well's target changes meanwhile.
class HCColorWellTrackingAdditions {
public:
    virtual ~HCColorWellTrackingAdditions() = default;
    virtual void startColorChange(HCColorWell& well);
    virtual void endColorChange(HCColorWell& well);
    virtual bool implementsColorChangeMethods() const { return false; }
};

void startColorChange(plat::Object& object, HCColorWell& well);
void endColorChange(plat::Object& object, HCColorWell& well);
bool implementsColorChangeMethods(const plat::Object& object);

/// The combo geometry, in points. Records are made on first request and kept for the process.
class _HCTransientColorPickerMetrics : public plat::Object {
    PLAT_OBJECT(_HCTransientColorPickerMetrics, plat::Object)
public:
    static plat::Ref<_HCTransientColorPickerMetrics> create()
    {
        return plat::makeObject<_HCTransientColorPickerMetrics>();
    }
    std::uint8_t buttonRightMargin() const { return m_buttonRightMargin; }
    std::uint8_t colorWellTopMargin() const { return m_colorWellTopMargin; }
    std::uint8_t colorWellLeftMargin() const { return m_colorWellLeftMargin; }
    std::uint8_t colorWellBottomMargin() const { return m_colorWellBottomMargin; }

protected:
    _HCTransientColorPickerMetrics() = default;

private:
    friend class HCColorWell;
    std::uint8_t m_buttonRightMargin { 0 };
    std::uint8_t m_colorWellTopMargin { 2 };
    std::uint8_t m_colorWellLeftMargin { 1 };
    std::uint8_t m_colorWellBottomMargin { 4 };
    std::uint8_t m_pickerHeight { 25 };
    std::uint8_t m_buttonWidth { 17 };
    std::uint8_t m_separatorWidth { 1 };
    std::uint8_t m_swatchLeftMargin { 1 };
    std::uint8_t m_swatchRightMargin { 1 };
    std::uint8_t m_swatchTopMargin { 1 };
    std::uint8_t m_swatchBottomMargin { 1 };
};

/// The framework's colour well: the platform's well with a combo style (the colour on the left,
/// a pop-up arrow on the right that opens the transient colour picker), the picker on any style
/// by Control-click or right-click, a colour space shared by every well of the process (the space
/// of the last colour taken), start and end messages around each gesture's colour changes, and an
/// archive of its own (version 2). Main thread only.
///
/// Combo layout of a well 25 points high and w wide (y up):
///     left part  (0, 0, w − 18, 25)   swatch area (1, 4, w − 19, 19)
///     separator  (w − 18, 0, 1, 25)   arrow part  (w − 17, 0, 17, 25)
class HCColorWell : public plat::ColorWell {
    PLAT_OBJECT(HCColorWell, plat::ColorWell)
public:
    /// The well's bit fields, from the lowest bit.
    struct __HCCWFlags {
        std::uint32_t themeVariant : 3;
        std::uint32_t colorWellStyle : 3;
        std::uint32_t wasBordered : 1;
        std::uint32_t rightButtonPressed : 1;
        std::uint32_t colorPickerStyle : 3;
        std::uint32_t startedColorChange : 1;
        std::uint32_t reserved : 20;
    };

    static constexpr int ClassVersion = 2;

    /// A standard well (style 1, picker style 0) showing the platform's grey.
    static plat::Ref<HCColorWell> create(const plat::Rect& frame);
    static plat::Ref<HCColorWell> createWithCoder(plat::Coder& coder);
    ~HCColorWell() override;

    // Style and drawing.
    std::uint32_t colorWellStyle() const { return m_pcwFlags.colorWellStyle; }
    /// Keeps the low three bits. Leaving style 1 saves the bordered setting and borders the well;
    /// returning to it restores the setting and drops the arrow cell.
    void setColorWellStyle(std::uint32_t style);
    std::uint32_t colorPickerStyle() const { return m_pcwFlags.colorPickerStyle; }
    /// Keeps the low three bits; no redisplay.
    void setColorPickerStyle(std::uint32_t style) { m_pcwFlags.colorPickerStyle = style & 7; }
    /// In style 2 they write and read only the saved setting.
    bool isBordered() const override;
    void setBordered(bool bordered) override;
    bool isOpaque() const override;
    const __HCCWFlags& flags() const { return m_pcwFlags; }

    void drawRect(const plat::Rect& dirtyRect) override;
    void drawColor();
    static bool _drawColorInWell(HCColorWell& well);
    static void _drawComboWell(HCColorWell& well, const plat::Rect& rect);
    void _drawComboColorWellLeft();
    void _drawComboColorWellRight();
    void _drawComboColorWellSeparator() { }
    bool _hasKeyboardFocus() const;
    bool _drawsFocusRing() const;
    /// The arrow cell; null until a combo well first draws its arrow.
    const plat::Ref<HCPopUpButtonCell>& rightPathDrawingCell() const { return m_rightPathDrawingCell; }

    // Combo geometry, in the well's coordinates (y up).
    /// x and width 0; a row 25 high in the middle of `rect`, its y rounded down.
    plat::Rect adjustedAssetYPositionAndHeightForRect(const plat::Rect& rect) const;
    plat::Rect assetBoundsForComboLeftPart() const;
    plat::Rect assetBoundsForComboSeparator() const;
    plat::Rect assetBoundsForComboRightPart() const;
    plat::Rect boundsForComboLeftPart() const;
    plat::Rect boundsForColorSwatch() const;
    bool comboButtonContainsPoint(plat::Point point) const;
    bool usesLargeMetrics() const { return true; }
    static plat::Ref<_HCTransientColorPickerMetrics> _metricsForColorWell(const HCColorWell& well);

    // Transient picker.
    /// Opens the picker at a point in screen coordinates and returns when it has closed.
    void popUpTransientColorPickerWithStyle(std::uint32_t style, plat::Point location);
    void takeColorFromTransientColorPicker(const plat::Ref<plat::Object>& sender);
    /// The framework's picker image for the picker style; null when it is not installed.
    plat::Ref<plat::Image> _transientPickerImage() const;
    /// Becomes the active well without bringing the colour panel forward.
    void activateAsTransient();

    // Events.
    void mouseDown(const plat::Ref<plat::Event>& event) override;
    void rightMouseDown(const plat::Ref<plat::Event>& event) override;

    // Colour changes.
    bool _takeColorFrom(const plat::Ref<plat::Object>& sender, bool sendAction) override;
    void activate(bool exclusive) override;
    void _doEndColorChange(const plat::Ref<plat::Object>& sender = nullptr);
    plat::Ref<plat::Object> capturedTarget() const { return m_capturedTarget; }
    void setCapturedTarget(plat::Ref<plat::Object> target) { m_capturedTarget = std::move(target); }
    /// Drops every delayed message aimed at the well (a pending end message included).
    void cancelPendingMessages();
    /// Without a target the key window; else the target's window (a view's or a window
    /// controller's); null when there is none.
    plat::Ref<plat::Window> observableWindow() const;
    /// Observes the first responder of `observableWindow` until the well or the window goes
    /// away, or the next registration.
    void registerForFirstResponderChanges();
    void observeValueForKeyPath(
        const std::string& keyPath, plat::Object* object, const plat::KeyValueChange& change, void* context) override;

    /// Switch the process-wide sticky colour space off and on (on at start).
    static void disableStickyColorSpace();
    static void enableStickyColorSpace();
    /// The colour space of the last colour taken while the sticky switch was on; null at start.
    static plat::Ref<plat::ColorSpace> stickyColorSpace();
    /// Resets the process-wide state (tests): switches at start, no sticky space.
    static void _resetProcessState();

    void encodeWithCoder(plat::Coder& coder) const override;

    /// The colour-panel hiding switch that `_shouldOrderFront` answers the opposite of.
    static bool colorPanelHidingSwitch();

    /// The event's location as a point of the screen; the origin without a window.
    static plat::Point screenPointOfEvent(const plat::Event& event);

protected:
    explicit HCColorWell(const plat::Rect& frame);
    bool initWithCoder(plat::Coder& coder);
    bool _shouldOrderFront() const override;

private:
    /// Where a picker opened from the arrow goes: below the well, or above it when there is no room.
    plat::Point pickerLocationForArrowClick(const plat::Event& event) const;

    __HCCWFlags m_pcwFlags {};
    plat::Ref<HCPopUpButtonCell> m_rightPathDrawingCell;
    plat::Ref<plat::Object> m_capturedTarget;
    plat::Weak<plat::Window> m_observedWindow;
    plat::KeyValueObservationToken m_firstResponderObservation;
};

/// Registers the colour classes (wells, pickers, tints) and runs their class initialisation.
void registerColorClasses();
