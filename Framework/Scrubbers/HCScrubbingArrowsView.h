/*
 * Declares the floating overlay of a segmented scrubber, a window and the view that fills it. The
 * owner creates the view with its control, then drives it through the caret and arrow indices and
 * the scrubbing flags. The view keeps the last index and the last segment frame for each, and -1
 * stands for no segment. The control is held weakly because the control itself owns the overlay.
 */
#pragma once

#include "Platform/UI/View.h"
#include "Platform/UI/Window.h"

#include <cstdint>

namespace plat {
class Color;
class ImageView;
} // namespace plat

class HCSegmentedScrubberControlInterface;

/// The transparent borderless window that floats the hover arrows over a segmented scrubber. It
/// never becomes key; ordering it out detaches it from the control's window.
class HCScrubbingArrowsWindow : public plat::Window {
    PLAT_OBJECT(HCScrubbingArrowsWindow, plat::Window)
public:
    /// Borderless, buffered, deferred, with a clear background.
    static plat::Ref<HCScrubbingArrowsWindow> create(const plat::Rect& contentRect);

    const plat::Rect& referenceFrame() const { return m_referenceFrame; }
    // Stores the rectangle only; the window is neither moved nor resized by it.
    void setReferenceFrame(const plat::Rect& frame) { m_referenceFrame = frame; }
    void orderOut(const plat::Ref<plat::Object>& sender);
    bool canBecomeKeyWindow() const override { return false; }
    bool canBecomeMainWindow() const override { return true; }

protected:
    using plat::Window::Window;

private:
    plat::Rect m_referenceFrame;
};

/// The overlay's content: a caret under the selected segment and an up and a down arrow around
/// the segment under the pointer, placed from the controlling scrubber's segment frames.
class HCScrubbingArrowsView : public plat::View {
    PLAT_OBJECT(HCScrubbingArrowsView, plat::View)
public:
    /// `scrubber` is the control (a view answering `HCSegmentedScrubberControlInterface`), not owned.
    static plat::Ref<HCScrubbingArrowsView> create(const plat::Rect& frame, const plat::Ref<plat::View>& scrubber);
    ~HCScrubbingArrowsView() override;

    bool isOpaque() const override { return false; }
    std::int64_t caretIndex() const { return m_caretIndex; }
    // A negative index, or a control that no longer exists, hides the caret and clears its
    // reference frame.
    void setCaretIndex(std::int64_t index);
    std::int64_t arrowsIndex() const { return m_arrowsIndex; }
    // Moves both arrows together, hides both for a negative index, and asks for a redraw whenever
    // the index changes.
    void setArrowsIndex(std::int64_t index);
    double _arrowsPadding() const { return 2.0; }
    double _upPadding() const;
    void setDirection(bool up);
    // Changes the flag alone: the direction bit stays as it was and no redraw is requested, unlike
    // in `setDirection`.
    void setScrubbing(bool scrubbing) { m_flags.isScrubbing = scrubbing; }
    // Keeps the two lowest bits, so the getter returns 0 to 3: a change of 1 reads back as 1, -1
    // as 3, and 4 as 0.
    void setValueChange(std::int64_t change) { m_flags.valueChange = static_cast<std::uint32_t>(change) & 3u; }
    void setClicked(bool clicked) { m_flags.isClicked = clicked; }
    bool isScrubbingUp() const { return m_flags.isScrubbingUp; }
    bool isScrubbing() const { return m_flags.isScrubbing; }
    std::uint32_t valueChange() const { return m_flags.valueChange; }
    bool isClicked() const { return m_flags.isClicked; }
    const plat::Rect& sensitivityBounds() const { return m_sensitivityBounds; }
    plat::Point windowFrameOrigin() const { return m_windowFrameOrigin; }
    void computeWindowFrameOrigin(plat::Point point, const plat::Ref<plat::View>& view);
    const plat::Ref<plat::Color>& activeColor() const { return m_activeColor; }
    void setActiveColor(plat::Ref<plat::Color> color) { m_activeColor = std::move(color); }
    const plat::Ref<plat::Color>& inactiveColor() const { return m_inactiveColor; }
    void setInactiveColor(plat::Ref<plat::Color> color) { m_inactiveColor = std::move(color); }
    // Null once the control has been destroyed, so the result must be tested.
    plat::Ref<plat::View> controllingScrubber() const { return m_controllingScrubber.lock(); }
    // Swaps the reference only. The arrow images were chosen for the first control's style and
    // size in `build` and stay as they are.
    void setControllingScrubber(const plat::Ref<plat::View>& scrubber) { m_controllingScrubber = scrubber; }

    const plat::Ref<plat::ImageView>& caretImageView() const { return m_caretImageView; }
    const plat::Ref<plat::ImageView>& upArrowImageView() const { return m_upArrowImageView; }
    const plat::Ref<plat::ImageView>& downArrowImageView() const { return m_downArrowImageView; }
    const plat::Rect& currentScrubbingSegmentReferenceFrame() const { return m_currentScrubbingSegmentReferenceFrame; }
    const plat::Rect& currentCaretSegmentReferenceFrame() const { return m_currentCaretSegmentReferenceFrame; }

protected:
    using plat::View::View;

private:
    // The widths add up to 32 bits: 1 + 4 + 1 + 1 + 4 + 4 + 2 + 1 + 14. A new or wider field
    // should take its bits from `reserved` to keep that total.
    struct Flags {
        std::uint32_t useThemeAsset : 1 {};
        std::uint32_t bezelStyle : 4 {};
        std::uint32_t isScrubbingUp : 1 {};
        std::uint32_t isScrubbing : 1 {};
        std::uint32_t themeVariant : 4 {};
        std::uint32_t themeSize : 4 {};
        std::uint32_t valueChange : 2 {};
        std::uint32_t isClicked : 1 {};
        std::uint32_t reserved : 14 {};
    };

    // Runs once from `create`, after the controlling scrubber is set. The index setters
    // dereference the image views without a test, so they depend on it having run.
    void build();
    /// The controlling scrubber's style (its cell's), 0 without one.
    std::uint32_t scrubberStyle() const;
    HCSegmentedScrubberControlInterface* scrubber() const;

    Flags m_flags {};
    plat::Ref<plat::Color> m_activeColor;
    plat::Ref<plat::Color> m_inactiveColor;
    // In screen coordinates, as left by the last `computeWindowFrameOrigin`.
    plat::Point m_windowFrameOrigin;
    plat::Rect m_sensitivityBounds;
    // Starting at -1 makes the first call with index 0 count as a change, so the first segment
    // isn't skipped.
    std::int64_t m_caretIndex { -1 };
    std::int64_t m_arrowsIndex { -1 };
    plat::Ref<plat::ImageView> m_caretImageView;
    plat::Ref<plat::ImageView> m_upArrowImageView;
    plat::Ref<plat::ImageView> m_downArrowImageView;
    // Weak, because the control holds this view strongly and a strong reference back would keep
    // both alive for good.
    plat::Weak<plat::View> m_controllingScrubber;
    // Includes the overlay inset, while the caret's frame below is kept exactly as the control
    // returns it. Both are empty while their images are hidden.
    plat::Rect m_currentScrubbingSegmentReferenceFrame;
    plat::Rect m_currentCaretSegmentReferenceFrame;
};
