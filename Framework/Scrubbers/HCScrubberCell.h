#pragma once

#include "Framework/Controls/HCTextFieldCell.h"
#include "Platform/Foundation/Event.h"
#include "Platform/Foundation/NotificationCenter.h"

#include <cstdint>
#include <string_view>

class HCButtonCell;

inline constexpr float kScrubberRepeatDelay = 0.5f;
inline constexpr float kScrubberRepeatInterval = 0.1f;

/// The cell of the number scrubber: one number, kept between a minimum and a maximum, changed by
/// dragging over the text, by the two step buttons inside the field (left down, right up, with
/// autorepeat) or by typing after a double click. Every action carries the gesture that caused
/// it (`actionType`); a drag or a button press tells the target when it starts and ends.
///
/// Decisions taken here, each in one place:
/// - `targetNotified` is cleared only when a press begins and stays set after it (so key and
///   wheel steps that follow a press reach the target without a bracket of their own).
/// - The step buttons' arrows follow a later control size (`setControlSize`): their rectangles
///   are their images' sizes, so a button keeps the size of its control.
/// - An edit's end is heard from the control's end-of-editing notice, which the control posts
///   after ending the edit: the cell stops listening when it has heard it, not in `endEditing`,
///   and tags the action type 2 then.
class HCScrubberCell : public HCTextFieldCell {
    PLAT_OBJECT(HCScrubberCell, HCTextFieldCell)
public:
    static constexpr int ClassVersion = 6;
    static constexpr std::string_view ArchivedClassName = "NSQorScrubberCell";
    enum ActionType : std::uint32_t { NoAction = 0, DragAction = 1, TextEntryAction = 2, StepAction = 3 };

    static plat::Ref<HCScrubberCell> create();
    static plat::Ref<HCScrubberCell> createTextCell(std::string_view text);
    static plat::Ref<HCScrubberCell> createWithCoder(plat::Coder& coder);
    ~HCScrubberCell() override;

    // Value and bounds ---------------------------------------------------------------------------
    /// A number (or anything with a numeric reading) is clamped to the bounds; a NaN passes.
    void setObjectValue(const plat::Value& value) override;
    /// Parsed by the formatter and clamped; ignored without a formatter or when unparsable.
    void setStringValue(std::string_view text) override;
    /// The caller-error check of a missing string.
    void setStringValue(const std::string* text);
    double minValue() const { return m_minValue; }
    void setMinValue(double value);
    double maxValue() const { return m_maxValue; }
    void setMaxValue(double value);
    double fineIncrement() const { return m_fineIncrement; }
    void setFineIncrement(double increment) { m_fineIncrement = increment; }
    double normalIncrement() const { return m_normalIncrement; }
    void setNormalIncrement(double increment) { m_normalIncrement = increment; }
    double coarseIncrement() const { return m_coarseIncrement; }
    void setCoarseIncrement(double increment) { m_coarseIncrement = increment; }
    float dragTolerance() const { return m_dragTolerance; }
    /// Takes the formatter's bounds, when it has numbers for them.
    void setFormatter(plat::Ref<plat::Formatter> formatter) override;
    /// Shift alone coarse, Option alone fine, otherwise normal.
    double incrementForModifierFlags(plat::ModifierFlags flags) const;

    // Flags ------------------------------------------------------------------------------------------
    bool autorepeat() const { return m_flags.autorepeat; }
    void setAutorepeat(bool autorepeat);
    std::uint32_t actionType() const { return m_flags.actionType; }
    std::uint32_t _actionType() const { return m_flags.actionType; }
    void _setActionType(std::uint32_t type) { m_flags.actionType = type & 3u; }
    std::int64_t rolloverState() const { return m_flags.rolloverState; }
    void setRolloverState(std::int64_t state) { m_flags.rolloverState = state != 0; }
    std::uint32_t tintIndex() const { return m_flags.tintIndex; }
    void setTintIndex(std::uint64_t index) { m_flags.tintIndex = index & 7u; }
    bool _canTint() const { return true; }
    bool isMagnifiedFont() const { return m_flags.isMagnifiedFont; }
    /// YES is ignored; NO clears the flag and takes the 11-point system font.
    void setIsMagnifiedFont(bool magnified);
    bool _targetNotified() const { return m_flags.targetNotified; }
    bool isScrubbing() const { return m_flags.isScrubbing; }
    double _previousValue() const { return m_previousValue; }
    plat::Ref<plat::Cursor> rolloverCursor() const;
    const plat::Ref<HCButtonCell>& decrementButtonCell() const { return m_decrementButtonCell; }
    void setDecrementButtonCell(plat::Ref<HCButtonCell> cell);
    const plat::Ref<HCButtonCell>& incrementButtonCell() const { return m_incrementButtonCell; }
    void setIncrementButtonCell(plat::Ref<HCButtonCell> cell);
    /// Ignored inside a number scrubber, whose states set the flag themselves.
    void setEditable(bool editable) override;
    void _qorScrubberSetEditable(bool editable);
    void setEnabled(bool enabled) override;
    void setControlView(const plat::Ref<plat::View>& view) override;
    void setControlSize(plat::ControlSize size) override;
    void setState(std::int64_t state) override;

    // Geometry ----------------------------------------------------------------------------------------
    double _verticalMargin() const;
    plat::Rect _buttonRectForBounds(const plat::Rect& bounds, const HCButtonCell* button, bool onRight) const;
    plat::Rect decrementButtonRectForBounds(const plat::Rect& bounds) const;
    plat::Rect incrementButtonRectForBounds(const plat::Rect& bounds) const;
    plat::Rect scrubberTextRectForBounds(const plat::Rect& bounds) const;
    plat::Rect drawingRectForBounds(const plat::Rect& bounds) const override;
    double _qorScrubberTextWidthForValue(double value) const;
    plat::Size cellSizeForBounds(const plat::Rect& bounds) const override;
    plat::Rect _focusRingFrameForFrame(const plat::Rect& frame, const plat::Rect& cellFrame) const override;
    plat::Rect trackingRectForCellFrame(const plat::Rect& frame) const { return frame; }

    // Drawing ------------------------------------------------------------------------------------------
    void drawInteriorWithFrame(const plat::Rect& cellFrame, plat::View* controlView) override;
    bool _shouldDrawHighlight() const;
    void _drawHighlightWithFrame(const plat::Rect& frame, plat::View* view) const;
    bool drawFocusRing() const;
    bool _shouldDrawFocusRing(plat::View* controlView) const override;
    void _drawQorThemeBezelWithFrame(const plat::Rect&, plat::View*) const { }

    // Cursor rectangles, mouse and states ------------------------------------------------------------
    void resetCursorRect(const plat::Rect& frame, plat::View* view) const;
    virtual bool isScrubbingDisabled() const { return false; }
    plat::CellHitResults hitTestForEvent(
        const plat::Ref<plat::Event>& event, const plat::Rect& cellFrame, plat::View* controlView) const override;
    bool trackMouse(const plat::Ref<plat::Event>& event, const plat::Rect& cellFrame, plat::View* controlView,
        bool untilMouseUp) override;
    void getPeriodicDelay(double* delay, double* interval) const override;
    void _textScrubberDecrement(const plat::Ref<plat::Object>& sender);
    void _textScrubberIncrement(const plat::Ref<plat::Object>& sender);
    void _enterIntermediateState();
    void _exitIntermediateState();
    void _enterEditState();
    void _exitEditState();
    /// The control view has a field editor.
    bool _isEditing() const;
    bool _allowTextEntry() const;
    void _selectOrEdit(const plat::Rect& frame, plat::View* controlView, const plat::Ref<plat::Object>& delegate,
        const plat::Ref<plat::View>& editor, const plat::Ref<plat::Event>& event, std::size_t start,
        std::size_t end) override;
    void endEditing(const plat::Ref<plat::View>& editor) override;
    void _textDidEndEditing(const plat::Notification& notification);
    bool _controlView(plat::View* controlView, const plat::Ref<plat::View>& textView, plat::Selector command) override;

    // Copy and archive --------------------------------------------------------------------------------
    plat::Ref<plat::Object> clone() const override;
    void encodeWithCoder(plat::Coder& coder) const override;

protected:
    HCScrubberCell() = default;
    void initTextCell(std::string_view text);
    bool initWithCoder(plat::Coder& coder);

private:
    struct Flags {
        std::uint32_t actionType : 2 {};
        std::uint32_t autorepeat : 1 {};
        std::uint32_t valueChanged : 1 {};
        std::uint32_t targetNotified : 1 {};
        std::uint32_t rolloverState : 1 {};
        std::uint32_t tintIndex : 3 {};
        std::uint32_t isScrubbing : 1 {};
        std::uint32_t isMagnifiedFont : 1 {};
        std::uint32_t reserved : 21 {};
    };

    void resetDecrementButtonCell();
    void resetIncrementButtonCell();
    void _configureStepperCell(HCButtonCell& button, bool increment) const;
    void updateButtonsSending();
    void stepBy(double delta);
    void _trackScrubforEvent(const plat::Ref<plat::Event>& event, const plat::Rect& frame, plat::View* view);
    void _trackButton(const plat::Ref<HCButtonCell>& button, const plat::Ref<plat::Event>& event,
        const plat::Rect& rect, plat::View* view);
    void buttonAction(bool increment);
    void notifyTargetOfStart();
    void notifyTarget(std::string_view selector);
    void applyDecodedDefaults(std::int64_t version);

    Flags m_flags {};
    plat::Ref<HCButtonCell> m_decrementButtonCell;
    plat::Ref<HCButtonCell> m_incrementButtonCell;
    double m_previousValue {};
    double m_minValue { -100.0 };
    double m_maxValue { 100.0 };
    double m_fineIncrement { 0.01 };
    double m_normalIncrement { 1.0 };
    double m_coarseIncrement { 10.0 };
    float m_dragTolerance { 5.0f };
    plat::ObserverToken m_endEditingObservation;
};
