#pragma once

#include "Framework/Controls/HCTextField.h"

#include <cstdint>

class HCScrubber;
class HCScrubberCell;

/// The optional delegate question of a number scrubber: NO keeps a click from selecting or
/// editing it.
class HCScrubberDelegate {
public:
    virtual ~HCScrubberDelegate() = default;
    virtual bool qorScrubberShouldAllowTextEntry(HCScrubber& scrubber) = 0;
};

/// The number scrubber: a text field whose cell (`HCScrubberCell`) holds one number between two
/// bounds. The control turns keys and the wheel into steps or the start of editing, keeps
/// tracking rectangles over the step buttons for their hover flags, takes part in keyboard focus
/// and brackets the actions it sends with the target's optional start and end messages.
class HCScrubber : public HCTextField {
    PLAT_OBJECT(HCScrubber, HCTextField)
public:
    static plat::Ref<HCScrubber> create(const plat::Rect& frame);
    /// A stored height that does not match the control size is corrected.
    static plat::Ref<HCScrubber> createWithCoder(plat::Coder& coder);

    HCScrubberCell* scrubberCell() const;
    /// 22, 19 and 16 points for regular, small and mini.
    double _expectedHeight() const;

    double minValue() const;
    void setMinValue(double value);
    double maxValue() const;
    void setMaxValue(double value);
    double fineIncrement() const;
    void setFineIncrement(double increment);
    double normalIncrement() const;
    void setNormalIncrement(double increment);
    double coarseIncrement() const;
    void setCoarseIncrement(double increment);
    bool autorepeat() const;
    void setAutorepeat(bool autorepeat);
    bool continuous() const;
    void setContinuous(bool continuous);
    std::uint32_t actionType() const;
    std::uint32_t tintIndex() const;
    /// Redisplays only when the index changes.
    void setTintIndex(std::uint64_t index);

    bool acceptsFirstResponder() const override;
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;
    bool _isFirstRepsonder() const;
    bool acceptsFirstMouse(const plat::Ref<plat::Event>& event) const override;
    bool mouseDownCanMoveWindow() const { return false; }
    bool canBecomeKeyView() const override;

    void mouseDown(const plat::Ref<plat::Event>& event) override;
    bool _hasMouseOverIncrementArrow() const;
    bool _hasMouseOverDecrementArrow() const;
    void _removeTrackingRects();
    void _resetTrackingRects();
    void resetCursorRects() override;
    void viewWillMoveToWindow(plat::Window* newWindow) override;
    void viewDidMoveToWindow() override;
    void mouseEntered(const plat::Ref<plat::Event>& event) override;
    void mouseExited(const plat::Ref<plat::Event>& event) override;
    void keyDown(const plat::Ref<plat::Event>& event) override;
    void scrollWheel(const plat::Ref<plat::Event>& event) override;
    /// A hook: YES reverses the wheel's steps.
    virtual bool _shouldInvertScrollWheel() const { return false; }
    /// Draws the whole field for its own cell or either step button; any other cell not at all.
    void drawCell(const plat::Ref<plat::Cell>& cell);
    void cancel(const plat::Ref<plat::Object>& sender);
    void sizeToFit() override;
    bool sendAction(plat::Selector action, const plat::Ref<plat::Object>& to) override;

    std::int64_t incrementTrackingTag() const { return m_incrementTrackingTag; }
    std::int64_t decrementTrackingTag() const { return m_decrementTrackingTag; }

protected:
    explicit HCScrubber(const plat::Rect& frame)
        : HCTextField(frame)
    {
    }

private:
    bool pointerIn(const plat::Rect& rect) const;
    void stepAndSend(double delta);
    void editAndRepost(const plat::Ref<plat::Event>& event);

    std::int64_t m_incrementTrackingTag {};
    std::int64_t m_decrementTrackingTag {};
    bool m_becomingFirstResponder {};
};
