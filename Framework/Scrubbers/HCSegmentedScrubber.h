#pragma once

#include "Framework/Controls/HCTextField.h"
#include "Framework/Scrubbers/HCSegmentedScrubberControlInterface.h"

#include <cstdint>
#include <vector>

namespace plat {
class BezierPath;
class Color;
class Timer;
class TrackingArea;
} // namespace plat

class HCScrubbingArrowsView;
class HCScrubbingArrowsWindow;
class HCSegmentedScrubberCell;

/// The control that shows and changes a timecode or a number segment by segment. Its cell holds
/// the value, the segments and their layout and does the scrubbing, stepping and editing; the
/// control turns keys and the wheel into segment operations, passes presses to the cell, keeps
/// tracking areas over itself, its step buttons and each segment, floats the hover overlay with
/// the scrubbing arrows over itself, and brackets single actions with the target's start and end
/// messages.
///
/// The overlay and its timer go when the control leaves its window and when it goes away: the
/// pointer counts as outside a control without a window.
class HCSegmentedScrubber : public HCTextField, public HCSegmentedScrubberControlInterface {
    PLAT_OBJECT(HCSegmentedScrubber, HCTextField)
public:
    static plat::Ref<HCSegmentedScrubber> create(const plat::Rect& frame);
    static plat::Ref<HCSegmentedScrubber> createWithCoder(plat::Coder& coder);
    ~HCSegmentedScrubber() override;

    HCSegmentedScrubberCell* scrubberCell() const;

    // Values -----------------------------------------------------------------------------------------
    plat::Value scrubberValue() const { return objectValue(); }
    /// Announced to key-value observers of "scrubberValue".
    void setScrubberValue(const plat::Value& value);

    // The cell's properties, read and written through to it ------------------------------------------
    std::uint32_t style() const;
    void setStyle(std::uint64_t style);
    std::uint32_t segmentedScrubberStyle() const { return style(); }
    /// Also rebuilds the tracking areas.
    void setSegmentedScrubberStyle(std::uint64_t style);
    bool isDisplayStyle() const;
    bool isEditing() const;
    bool sendsActionOnEndEditing() const;
    void setSendsActionOnEndEditing(bool sends);
    double dragTolerance() const;
    void setDragTolerance(double tolerance);
    double normalSensitivity() const;
    void setNormalSensitivity(double sensitivity);
    double coarseSensitivity() const;
    void setCoarseSensitivity(double sensitivity);
    double fineSensitivity() const;
    void setFineSensitivity(double sensitivity);
    bool scalesTextToFit() const;
    void setScalesTextToFit(bool scales);
    plat::Ref<plat::Color> customBackgroundColor() const;
    void setCustomBackgroundColor(plat::Ref<plat::Color> color);
    /// The cell's text colour for its style (the platform field's is the plain cell's).
    plat::Ref<plat::Color> textColor() const;
    plat::Ref<plat::Color> customTextColor() const;
    void setCustomTextColor(plat::Ref<plat::Color> color);
    plat::Ref<plat::Color> nonScrubbingTextColor() const;
    plat::Ref<plat::Color> customNonScrubbingTextColor() const;
    void setCustomNonScrubbingTextColor(plat::Ref<plat::Color> color);
    plat::Ref<plat::Color> rolloverBackgroundColor() const;
    plat::Ref<plat::Color> customRolloverBackgroundColor() const;
    void setCustomRolloverBackgroundColor(plat::Ref<plat::Color> color);
    plat::Value placeholderValue() const;
    void setPlaceholderValue(const plat::Value& value);
    plat::Value initialValue() const;
    void setInitialValue(const plat::Value& value);
    std::int64_t formatterType() const;
    void setFormatterType(std::int64_t type);
    bool autorepeat() const;
    void setAutorepeat(bool autorepeat);
    std::uint32_t tintIndex() const;
    /// Redisplays only when the index changes.
    void setTintIndex(std::uint64_t index);
    void invalidateLayout();

    // Geometry, hover and overlay ------------------------------------------------------------------
    bool hasMouse() const override;
    bool hasMouseOverIncrementArrow() const;
    bool hasMouseOverDecrementArrow() const;
    bool hasMouseOverArrow() const override;
    bool isFirstResponder() const;
    plat::Rect _frameForSegmentAtIndex(std::int64_t index) const override;
    void _displayCaretForSegmentIndex(std::int64_t index) override;
    void _displayScrubbingArrowsForSegmentIndex(std::int64_t index) override;
    void _updateRolloverTrackingAreas() override;
    void _removeTrackingRects();
    void _setupAndUpdateOverlayView();
    void _dismissOverlayView();
    void _dismissOverlayWindowIfNecesary(const plat::Ref<plat::Timer>& timer);
    static plat::Ref<plat::BezierPath> squircleBezierPathInRect(const plat::Rect& rect, double cornerRadius);

    const plat::Ref<HCScrubbingArrowsWindow>& overlayWindow() const { return m_overlayWindow; }
    const plat::Ref<HCScrubbingArrowsView>& scrubbingArrowView() const { return m_scrubbingArrowView; }
    bool isOverlayUISetup() const { return m_isOverlayUISetup; }
    const plat::Ref<plat::TrackingArea>& mainTrackingArea() const { return m_mainTrackingArea; }
    const std::vector<plat::Ref<plat::TrackingArea>>& segmentsTrackingArea() const { return m_segmentsTrackingArea; }

    // Events and the responder ---------------------------------------------------------------------
    void keyDown(const plat::Ref<plat::Event>& event) override;
    void scrollWheel(const plat::Ref<plat::Event>& event) override;
    void mouseDown(const plat::Ref<plat::Event>& event) override;
    void rightMouseDown(const plat::Ref<plat::Event>&) override { }
    void flagsChanged(const plat::Ref<plat::Event>& event) override;
    void mouseEntered(const plat::Ref<plat::Event>& event) override;
    void mouseExited(const plat::Ref<plat::Event>& event) override;
    bool acceptsFirstMouse(const plat::Ref<plat::Event>&) const override { return true; }
    bool mouseDownCanMoveWindow() const { return false; }
    bool needsPanelToBecomeKey() const { return false; }
    bool acceptsFirstResponder() const override;
    bool canBecomeKeyView() const override;
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;
    void viewWillMoveToWindow(plat::Window* newWindow) override;
    void viewDidMoveToWindow() override;
    void setFrameSize(plat::Size size) override;
    /// The cell's: the I-beam over the text while editing, else the arrow.
    void resetCursorRects() override;
    void setControlSize(plat::ControlSize size) override;
    /// Without a focus ring only redisplays: the platform's may redraw the ring's area too.
    void updateCell(const plat::Ref<plat::Cell>& cell) override;
    /// The cursor rectangles follow the cell's state (the I-beam while editing).
    void updateCellInside(const plat::Ref<plat::Cell>& cell) override;
    void prepareForInterfaceBuilder() override;
    bool sendAction(plat::Selector action, const plat::Ref<plat::Object>& to) override;
    /// The cancel action: while editing, the text from before the edit comes back and the edit
    /// ends; a bezel-style control stays selected.
    void cancel(const plat::Ref<plat::Object>& sender);
    bool abortEditing() override;

protected:
    explicit HCSegmentedScrubber(const plat::Rect& frame);

private:
    void setUp();
    /// The pointer in control coordinates; the zero point without a window.
    plat::Point pointer() const;
    bool pointerIn(const plat::Rect& rect) const;
    plat::Ref<plat::TrackingArea> addArea(const plat::Rect& rect, plat::Point pointer);
    bool typingStartsEdit(char16_t c) const;
    /// The pointer entering or leaving one of the areas.
    void hover(const plat::Ref<plat::Event>& event, bool entered);

    plat::Ref<plat::TrackingArea> m_mainTrackingArea;
    plat::Ref<plat::TrackingArea> m_leftTrackingArea;
    plat::Ref<plat::TrackingArea> m_rightTrackingArea;
    std::vector<plat::Ref<plat::TrackingArea>> m_segmentsTrackingArea;
    plat::Ref<HCScrubbingArrowsView> m_scrubbingArrowView;
    plat::Ref<HCScrubbingArrowsWindow> m_overlayWindow;
    bool m_isOverlayUISetup {};
    plat::Ref<plat::Timer> m_overlayWindowDismissTimer;
    // The cell's selected state makes the control first responder while it becomes one.
    bool m_becomingFirstResponder {};
};
