#pragma once

#include "Platform/Foundation/Event.h"
#include "Platform/Foundation/Formatter.h"
#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Value.h"
#include "Platform/Graphics/AttributedString.h"
#include "Platform/Graphics/Font.h"
#include "Platform/Graphics/Forward.h"
#include "Platform/Graphics/Geometry.h"
#include "Platform/Graphics/GraphicsPath.h"
#include "Platform/Graphics/ParagraphStyle.h"
#include "Platform/UI/Forward.h"
#include "Platform/UI/Menu.h" // the states cells share with menu items
#include "Platform/UI/TextView.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace plat {

enum class CellType : int { Null = 0, Text = 1, Image = 2 };
enum class FocusRingType : int { Default = 0, None = 1, Exterior = 2 };
/// How an image is fitted into the rectangle it is drawn in.
enum class ImageScaling : int { ProportionallyDown = 0, AxesIndependently = 1, None = 2, ProportionallyUpOrDown = 3 };
/// Which side of a bar its tick marks go on: below or above it, right or left of a vertical one.
enum class TickMarkPosition : int { Below = 0, Above = 1, Right = 0, Left = 1 };

/// The settings `cellAttribute` reads and writes, numbered as hosts expect.
enum class CellAttribute : int {
    Disabled = 0,
    State = 1,
    PushIn = 2,
    Editable = 3,
    ChangeGray = 4,
    Highlighted = 5,
    LightsByContents = 6,
    LightsByGray = 7,
    ChangeBackground = 8,
    LightsByBackground = 9,
    IsBordered = 10,
    HasOverlappingImage = 11,
    HasImageHorizontal = 12,
    HasImageOnLeftOrBottom = 13,
    ChangesContents = 14,
    IsInsetButton = 15,
    AllowsMixedState = 16,
};

/// What `hitTestForEvent` finds under the pointer; bits.
using CellHitResults = std::uint64_t;
namespace CellHitResult {
    inline constexpr CellHitResults None = 0;
    inline constexpr CellHitResults ContentArea = 1;
    inline constexpr CellHitResults EditableTextArea = 2;
    inline constexpr CellHitResults TrackableArea = 4;
} // namespace CellHitResult

/// A cell: the value, look and mouse behaviour of one control (or of one part of one, such as a
/// table row or a step button). A cell draws into the view it is given and tracks the mouse in
/// it; it never owns that view. The control that shows a cell owns it and is its control view
/// (weak); the target is weak, like every target. Cells are copied with `clone`, which makes
/// the receiver's own class with the settings of this class; subclasses add theirs.
///
/// Geometry: every rectangle is in the control view's coordinates, and drawing assumes a flipped
/// view (controls are flipped), so "top" is the smaller y.
///
/// A text cell's text is edited in a field editor (a `TextView` the window or the control hands
/// out), which the cell places over its title in the control view for the length of the edit
/// (see CellEditing.cpp). A cell may be the editor's delegate itself; as one it checks each change
/// with its formatter. Styled text set with `setAttributedStringValue` is kept beside the plain
/// value; archives keep only the plain value.
class ControlPalette;

class Cell : public Object, public TextViewDelegate {
    PLAT_OBJECT(Cell, Object)
public:
    /// An empty text cell.
    static Ref<Cell> create();
    static Ref<Cell> createTextCell(std::string_view text);
    static Ref<Cell> createImageCell(Ref<Image> image);
    static Ref<Cell> createWithCoder(Coder& coder);

    // Value ------------------------------------------------------------------------------------
    CellType type() const { return m_type; }
    virtual void setType(CellType type);
    /// The value as set, or the refused text when the value is not valid.
    const Value& objectValue() const { return m_objectValue; }
    /// Stores the value as valid and redisplays.
    virtual void setObjectValue(const Value& value);
    /// The formatter's text of a valid value; otherwise the held text (or the value's text
    /// without a formatter).
    virtual std::string stringValue() const;
    /// Read through the formatter when there is one: a refused text is kept as the (invalid)
    /// value. Without a formatter the text is the value.
    virtual void setStringValue(std::string_view text);
    std::int64_t integerValue() const;
    void setIntegerValue(std::int64_t value) { setObjectValue(Value(value)); }
    double doubleValue() const;
    void setDoubleValue(double value) { setObjectValue(Value(value)); }
    /// False after a formatter refused the text that was set.
    bool hasValidObjectValue() const { return m_hasValidObjectValue; }
    /// The value as styled text: the text given to `setAttributedStringValue` while no other
    /// value was set since, else the string value in the cell's font and alignment.
    virtual AttributedString attributedStringValue() const;
    /// Keeps the styled text; the object value becomes its plain text.
    virtual void setAttributedStringValue(const AttributedString& text);
    /// An object the cell stands for (a token's, a row's); the cell only keeps it.
    const Value& representedObject() const { return m_representedObject; }
    void setRepresentedObject(const Value& object) { m_representedObject = object; }
    /// A text cell's title is its string value; subclasses with titles of their own override.
    virtual std::string title() const { return stringValue(); }
    virtual void setTitle(std::string_view title) { setStringValue(title); }
    const Ref<Image>& image() const { return m_image; }
    /// Makes the cell an image cell (a button cell keeps its type and shows the image too).
    virtual void setImage(Ref<Image> image);
    const Ref<Formatter>& formatter() const { return m_formatter; }
    virtual void setFormatter(Ref<Formatter> formatter);
    /// Shown, in the secondary text colour, while a text cell's value is empty.
    const std::string& placeholderString() const { return m_placeholder; }
    void setPlaceholderString(std::string placeholder);

    // State ------------------------------------------------------------------------------------
    std::int64_t state() const { return m_state; }
    /// A `ControlStateValue`: mixed becomes on unless the cell allows it; other values than the three count as on.
    virtual void setState(std::int64_t state);
    bool allowsMixedState() const { return m_allowsMixedState; }
    void setAllowsMixedState(bool allows);
    /// The state a click moves to: off → on → (mixed →) off.
    virtual std::int64_t nextState() const;
    void setNextState() { setState(nextState()); }

    // Settings ---------------------------------------------------------------------------------
    bool isEnabled() const { return m_enabled; }
    virtual void setEnabled(bool enabled);
    bool isHighlighted() const { return m_highlighted; }
    virtual void setHighlighted(bool highlighted);
    bool isEditable() const { return m_editable; }
    /// YES also makes the cell selectable.
    virtual void setEditable(bool editable);
    bool isSelectable() const { return m_selectable || m_editable; }
    /// NO also makes the cell not editable.
    virtual void setSelectable(bool selectable);
    bool isScrollable() const { return m_scrollable; }
    void setScrollable(bool scrollable) { m_scrollable = scrollable; }
    /// Whether the action goes out while the mouse is held (periodically, or on every drag).
    bool isContinuous() const { return m_continuous; }
    virtual void setContinuous(bool continuous);
    bool isBezeled() const { return m_bezeled; }
    /// YES drops the plain border.
    virtual void setBezeled(bool bezeled);
    bool isBordered() const { return m_bordered; }
    /// YES drops the bezel.
    virtual void setBordered(bool bordered);
    TextAlignment alignment() const { return m_alignment; }
    virtual void setAlignment(TextAlignment alignment);
    /// The font the cell shows its text in; the system font of the control size until set.
    const Ref<Font>& font() const { return m_font; }
    /// Null goes back to the system font of the control size.
    virtual void setFont(Ref<Font> font);
    ControlSize controlSize() const { return m_controlSize; }
    /// Also gives a cell that keeps the system font the system font of the new size.
    virtual void setControlSize(ControlSize size);
    FocusRingType focusRingType() const { return m_focusRingType; }
    void setFocusRingType(FocusRingType type) { m_focusRingType = type; }
    /// Set by the control while it is its window's first responder.
    bool showsFirstResponder() const { return m_showsFirstResponder; }
    virtual void setShowsFirstResponder(bool shows);
    bool refusesFirstResponder() const { return m_refusesFirstResponder; }
    void setRefusesFirstResponder(bool refuses) { m_refusesFirstResponder = refuses; }
    /// Enabled and not refusing.
    virtual bool acceptsFirstResponder() const;
    std::int64_t tag() const { return m_tag; }
    void setTag(std::int64_t tag) { m_tag = tag; }
    /// Which way the cell's content reads; left to right by default.
    LayoutDirection userInterfaceLayoutDirection() const { return m_layoutDirection; }
    void setUserInterfaceLayoutDirection(LayoutDirection direction) { m_layoutDirection = direction; }
    /// Whether an edit that ends other than by Return (Tab, a click elsewhere) sends the action
    /// too; Return always does, cancelling never. NO by default.
    bool sendsActionOnEndEditing() const { return m_sendsActionOnEndEditing; }
    void setSendsActionOnEndEditing(bool sends) { m_sendsActionOnEndEditing = sends; }

    /// A cell attribute; attributes a cell has no notion of read 0 and are not written.
    virtual std::int64_t cellAttribute(CellAttribute attribute) const;
    virtual void setCellAttribute(CellAttribute attribute, std::int64_t value);

    // Control, target and action -----------------------------------------------------------------
    Ref<View> controlView() const { return m_controlView.lock(); }
    virtual void setControlView(const Ref<View>& view) { m_controlView = view; }
    Ref<Object> target() const { return m_target.lock(); }
    void setTarget(const Ref<Object>& target) { m_target = target; }
    Selector action() const { return m_action; }
    void setAction(Selector action) { m_action = action; }
    /// Which mouse events make the cell send its action (mouse-up by default; add
    /// `EventType::Periodic` for repeats while held). Answers the mask before.
    EventMask sendActionOn(EventMask mask);
    EventMask actionMask() const { return m_actionMask; }
    /// Sends the action to the target with `sender` (the control view, mostly) as sender:
    /// through the control's `sendAction` when `sender` is a control, else through the
    /// application. YES when a target took it.
    virtual bool _sendActionFrom(const Ref<Object>& sender);

    // Geometry ---------------------------------------------------------------------------------
    /// The size the content needs (title, image, bezel); the zero size for a null cell.
    virtual Size cellSize() const;
    /// The content's size fitted into `bounds` (text wraps to its width).
    virtual Size cellSizeForBounds(const Rect& bounds) const;
    /// The rectangle inside the border or bezel.
    virtual Rect drawingRectForBounds(const Rect& bounds) const;
    virtual Rect titleRectForBounds(const Rect& bounds) const;
    virtual Rect imageRectForBounds(const Rect& bounds) const;
    /// What lies under the event's pointer: content for any point in the frame, trackable for an
    /// enabled cell, editable text for an editable or selectable text cell.
    virtual CellHitResults hitTestForEvent(const Ref<Event>& event, const Rect& cellFrame, View* controlView) const;

    // Drawing ----------------------------------------------------------------------------------
    /// The border or bezel, the interior, and the focus ring when the control shows it.
    virtual void drawWithFrame(const Rect& cellFrame, View* controlView);
    /// The content: a text cell's text (or placeholder), an image cell's image.
    virtual void drawInteriorWithFrame(const Rect& cellFrame, View* controlView);
    /// Sets the highlight and redraws the frame in the view at once (a tracking loop draws no
    /// other way); nothing when unchanged.
    virtual void highlight(bool flag, const Rect& cellFrame, View* controlView);
    /// The colour a highlighted cell is filled with: the appearance's accent colour.
    virtual Ref<Color> highlightColorWithFrame(const Rect& cellFrame, View* controlView) const;
    /// The shape the focus ring goes around; the frame's rectangle by default.
    virtual GraphicsPath focusRingMaskPathForFrame(const Rect& cellFrame, View* controlView) const;
    Rect focusRingMaskBoundsForFrame(const Rect& cellFrame, View* controlView) const;
    /// Draws the ring around the mask shape, outside it.
    void drawFocusRingWithFrame(const Rect& cellFrame, View* controlView);
    /// Where the ring of a cell drawn in `cellFrame` goes, given the mask bounds `frame`; the mask
    /// bounds by default.
    virtual Rect _focusRingFrameForFrame(const Rect& frame, const Rect& cellFrame) const;
    /// Whether `drawWithFrame` draws the ring now: shown first responder, a ring type other than
    /// none, enabled, in the key window.
    virtual bool _shouldDrawFocusRing(View* controlView) const;

    // Mouse tracking ---------------------------------------------------------------------------
    /// Follows the mouse from the mouse-down `event` until the button goes up, or until it leaves
    /// `cellFrame` when `untilMouseUp` is NO. Sends the action on mouse-down, on drags of a
    /// continuous cell and periodically, as `actionMask` says, and once when the button goes up
    /// inside. Answers YES when the button went up (inside, or anywhere with `untilMouseUp`);
    /// NO when the mouse left first or the cell is disabled.
    virtual bool trackMouse(const Ref<Event>& event, const Rect& cellFrame, View* controlView, bool untilMouseUp);
    /// The start of tracking; YES asks for `continueTracking` on every drag. YES when the cell
    /// is continuous or sends on drags or periodically.
    virtual bool startTrackingAt(Point startPoint, View* controlView);
    /// Each drag while tracking continues; NO stops these calls (the loop still waits for the
    /// button). YES by default.
    virtual bool continueTracking(Point lastPoint, Point currentPoint, View* controlView);
    /// The end of tracking: at the mouse-up (`mouseIsUp`) or where the mouse left the frame.
    virtual void stopTracking(Point lastPoint, Point stopPoint, View* controlView, bool mouseIsUp);
    /// Controls track their cell until mouse-up when it prefers it; NO by default.
    virtual bool prefersTrackingUntilMouseUp() const { return false; }
    /// The wait before the first periodic action and between the next ones, in seconds.
    virtual void getPeriodicDelay(double* delay, double* interval) const;
    /// The modifier flags of the mouse-down that started the current tracking.
    ModifierFlags mouseDownFlags() const { return m_mouseDownFlags; }
    /// What a click by program does: highlight, next state, action, un-highlight.
    virtual void performClick(const Ref<Object>& sender);

    // Editing --------------------------------------------------------------------------------
    // The field editor is a `TextView` (the window's, `Window::fieldEditor`, or a control's own).
    // The cell sets it up, places it at `frame` in the control view, makes it the window's first
    // responder and hands it the delegate (the control, mostly), which hears the edit; when the
    // edit ends, `endEditing` takes the editor away again.

    /// Begins editing the cell's text in `editor` over `frame` (control-view coordinates), with
    /// the click that asked for it placing the caret (no event: the caret at the start). Only an
    /// editable text cell edits.
    virtual void editWithFrame(const Rect& frame, View* controlView, const Ref<View>& editor,
        const Ref<Object>& delegate, const Ref<Event>& event);
    /// The same with `length` UTF-16 units from `start` selected; a selectable text cell also
    /// when it is not editable.
    virtual void selectWithFrame(const Rect& frame, View* controlView, const Ref<View>& editor,
        const Ref<Object>& delegate, std::size_t start, std::size_t length);
    /// The step both of the above share: an editor still editing for another object ends that
    /// edit first; then `setUpFieldEditorAttributes`, the cell's text, the frame and delegate, the
    /// editor into the control view, the editing flag, the editor first responder (a refusal
    /// undoes it all), and the caret or selection. Not a field editor: nothing.
    virtual void _selectOrEdit(const Rect& frame, View* controlView, const Ref<Object>& delegate,
        const Ref<View>& editor, const Ref<Event>& event, std::size_t start, std::size_t end);
    /// Ends the cell's editing in `editor`: clears the editing flag and the editor's delegate and
    /// takes the editor out of the control view. It does not take the editor's text.
    virtual void endEditing(const Ref<View>& editor);
    /// Prepares the editor for this cell: font, text and caret colour, alignment, editable and
    /// selectable as the cell is; answers it.
    virtual Ref<View> setUpFieldEditorAttributes(const Ref<View>& editor);
    bool _isCurrentlyEditing() const { return m_currentlyEditing; }
    /// Sets the editing flag and redisplays the control view.
    virtual void _setCurrentlyEditing(bool editing);
    /// Puts the text to edit into the editor: the formatter's editing text of a valid value, else
    /// the held text.
    virtual void _setFieldEditorText(TextView& editor) const;
    /// Takes the editor's text as the cell's value, through `_objectValue`; NO (value unchanged)
    /// when the formatter refuses it.
    virtual bool _takeFieldEditorValue(const TextView& editor);
    /// Reads typed text as a value: through the formatter when there is one, else the text
    /// itself. NO with the reason (when asked for) for text the formatter refuses.
    virtual bool _objectValue(Value* out, std::string_view text, std::string* errorDescription);
    /// Whether `text` would be taken as the cell's value.
    virtual bool isEntryAcceptable(std::string_view text);
    /// Checks text when editing ends; `uiHandled` (when given) tells whether the check already
    /// told the user. NO refuses the text.
    virtual bool _validateEntryString(std::string_view text, bool* uiHandled);
    /// The formatter's partial check of the text the change would leave: a refusal beeps, unless
    /// the formatter offers a text in its place, which the editor then shows. YES without a
    /// formatter.
    bool textViewShouldChangeTextInRange(TextView& textView, Range range, std::string_view replacement) override;
    /// An editor command relayed to the cell (`cancelOperation:`, `insertTab:`, …) before the
    /// control's delegate and the editor see it; YES when the cell handled it. NO by default.
    virtual bool _controlView(View* controlView, const Ref<View>& textView, Selector command);

    // Copy and archive -------------------------------------------------------------------------
    /// A cell of the receiver's class carrying this class's settings; the copy has no control
    /// view, is not highlighted and does not show first responder.
    Ref<Object> clone() const override;
    void encodeWithCoder(Coder& coder) const override;

    std::string description() const override;

protected:
    Cell();
    /// The initialisers, for subclasses' `create` functions.
    void initTextCell(std::string_view text);
    void initImageCell(Ref<Image> image);
    /// Reads what `encodeWithCoder` wrote; NO when the archive is damaged.
    bool initWithCoder(Coder& coder);

    /// The styled text `setAttributedStringValue` gave, while no other value was set since.
    const std::optional<AttributedString>& keptAttributedValue() const { return m_attributedValue; }
    /// Sets the image without changing the cell's type.
    void storeImage(Ref<Image> image);
    /// Redisplays the control view (the whole view: a cell does not know its frame there).
    void updateControlView() const;
    /// The colours of the appearance the cell draws in: the control view's, else the current one.
    static const ControlPalette& paletteFor(View* controlView);
    /// `size` no wider than `bounds` when they have a width (cell sizes for bounds).
    static Size fittedToBounds(Size size, const Rect& bounds);
    /// The colour of the text for the cell's state.
    virtual Ref<Color> textColor(View* controlView) const;
    /// For cells that track the mouse their own way: the flags `mouseDownFlags` answers.
    void setMouseDownFlags(ModifierFlags flags) { m_mouseDownFlags = flags; }

private:
    CellType m_type { CellType::Text };
    Value m_objectValue;
    std::optional<AttributedString> m_attributedValue;
    Value m_representedObject;
    Ref<Formatter> m_formatter;
    Ref<Image> m_image;
    Ref<Font> m_font;
    std::string m_placeholder;
    Weak<View> m_controlView;
    Weak<Object> m_target;
    Selector m_action;
    std::int64_t m_tag {};
    std::int64_t m_state { ControlStateValue::Off };
    EventMask m_actionMask { eventMask(EventType::LeftMouseUp) };
    ModifierFlags m_mouseDownFlags {};
    ControlSize m_controlSize { ControlSize::Regular };
    TextAlignment m_alignment { TextAlignment::Natural };
    FocusRingType m_focusRingType { FocusRingType::Default };
    LayoutDirection m_layoutDirection { LayoutDirection::LeftToRight };
    bool m_hasValidObjectValue { true };
    bool m_usesDefaultFont { true };
    bool m_allowsMixedState {};
    bool m_enabled { true };
    bool m_highlighted {};
    bool m_editable {};
    bool m_selectable {};
    bool m_scrollable {};
    bool m_continuous {};
    bool m_bezeled {};
    bool m_bordered {};
    bool m_showsFirstResponder {};
    bool m_refusesFirstResponder {};
    bool m_sendsActionOnEndEditing {};
    bool m_currentlyEditing {};
};

} // namespace plat
