#pragma once

#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/UI/Cell.h"
#include "Platform/UI/TextView.h"
#include "Platform/UI/View.h"

#include <string_view>

namespace plat {

class Control;

// Notices of text editing in a control, posted on the default centre with the control as object
// and the field editor under "NSFieldEditor" in the user info (the did-end notice also carries
// the editor's "NSTextMovement").
inline constexpr std::string_view ControlTextDidBeginEditingNotification = "ControlTextDidBeginEditingNotification";
inline constexpr std::string_view ControlTextDidChangeNotification = "ControlTextDidChangeNotification";
inline constexpr std::string_view ControlTextDidEndEditingNotification = "ControlTextDidEndEditingNotification";
inline constexpr std::string_view FieldEditorUserInfoKey = "NSFieldEditor";

/// What a control asks and tells its delegate about the editing of its text. Every call is
/// optional: the defaults answer as if there were no delegate. The delegate is any object; the
/// control uses this interface when the object has it.
class ControlTextEditingDelegate {
public:
    virtual ~ControlTextEditingDelegate() = default;
    /// Before the first change of an edit; NO refuses the change.
    virtual bool controlTextShouldBeginEditing(Control& control, TextView& fieldEditor);
    /// Before the edit ends (after the cell found the text acceptable); NO keeps it editing.
    virtual bool controlTextShouldEndEditing(Control& control, TextView& fieldEditor);
    virtual void controlTextDidBeginEditing(const Notification& notification);
    virtual void controlTextDidChange(const Notification& notification);
    virtual void controlTextDidEndEditing(const Notification& notification);
    /// An editor command the cell did not handle; YES when the delegate did, and the editor then
    /// does nothing.
    virtual bool controlTextViewDoCommandBySelector(Control& control, TextView& textView, Selector command);
};

/// A view that shows, tracks and sends through the cell it owns: the cell holds the value,
/// target, action and look; the control sizes, draws and routes events to it. Each control class
/// makes its cell from its cell class (set for that class alone, inherited by subclasses that set
/// none), in an `init` step every `create` runs, so controls made in code and from archives get
/// the same cell. Controls are flipped. The delegate is weak.
///
/// A control whose cell holds text edits it in a field editor: the control is the editor's
/// delegate for the edit, relays the editor's commands to the cell and then to its own delegate,
/// checks typed text against the formatter, takes the text when the edit ends, and moves on by
/// the way it ended: Tab and Backtab to the next and previous key view, Return back into the
/// control (sending the action), Escape back to the text from before the edit.
class Control : public View, public TextViewDelegate {
    PLAT_OBJECT(Control, View)
public:
    static Ref<Control> create(const Rect& frame) { return makeControl<Control>(frame); }
    static Ref<Control> createWithCoder(Coder& coder);

    /// The cell class of `controlClass`: the one set for it, else its nearest superclass's (the
    /// plain `Cell` for `Control`).
    static const Class& cellClassForClass(const Class& controlClass);
    /// Sets the cell class of `controlClass` only; null forgets it. A class that is no cell class
    /// or makes no cells without arguments is refused.
    static void setCellClass(const Class& controlClass, const Class* cellClass);

    /// The cell; never null.
    const Ref<Cell>& cell() const { return m_cell; }
    /// Null gives the control a new cell of its cell class. The cell's control view becomes the
    /// receiver; the old cell's is cleared.
    virtual void setCell(Ref<Cell> cell);

    // Values, through the cell. Setting one ends an edit first.
    const Value& objectValue() const { return m_cell->objectValue(); }
    virtual void setObjectValue(const Value& value);
    std::string stringValue() const { return m_cell->stringValue(); }
    virtual void setStringValue(std::string_view text);
    std::int64_t integerValue() const { return m_cell->integerValue(); }
    void setIntegerValue(std::int64_t value) { setObjectValue(Value(value)); }
    /// Virtual so a control can read its value another way (a slider running backwards).
    virtual double doubleValue() const { return m_cell->doubleValue(); }
    virtual void setDoubleValue(double value) { setObjectValue(Value(value)); }
    const Ref<Formatter>& formatter() const { return m_cell->formatter(); }
    void setFormatter(Ref<Formatter> formatter) { m_cell->setFormatter(std::move(formatter)); }

    // Settings, through the cell.
    bool isEnabled() const { return m_cell->isEnabled(); }
    /// Disabling ends an edit first.
    virtual void setEnabled(bool enabled);
    bool isHighlighted() const { return m_cell->isHighlighted(); }
    void setHighlighted(bool highlighted) { m_cell->setHighlighted(highlighted); }
    TextAlignment alignment() const { return m_cell->alignment(); }
    void setAlignment(TextAlignment alignment) { m_cell->setAlignment(alignment); }
    const Ref<Font>& font() const { return m_cell->font(); }
    void setFont(Ref<Font> font) { m_cell->setFont(std::move(font)); }
    ControlSize controlSize() const { return m_cell->controlSize(); }
    virtual void setControlSize(ControlSize size) { m_cell->setControlSize(size); }
    bool isContinuous() const { return m_cell->isContinuous(); }
    void setContinuous(bool continuous) { m_cell->setContinuous(continuous); }
    bool refusesFirstResponder() const { return m_cell->refusesFirstResponder(); }
    void setRefusesFirstResponder(bool refuses) { m_cell->setRefusesFirstResponder(refuses); }
    /// Whether a click of more than one counts as a plain click (NO passes it on). YES by default.
    bool ignoresMultiClick() const { return m_ignoresMultiClick; }
    void setIgnoresMultiClick(bool ignores) { m_ignoresMultiClick = ignores; }
    std::int64_t tag() const override { return m_cell->tag(); }
    void setTag(std::int64_t tag) { m_cell->setTag(tag); }

    // Target and action.
    Ref<Object> target() const { return m_cell->target(); }
    void setTarget(const Ref<Object>& target) { m_cell->setTarget(target); }
    Selector action() const { return m_cell->action(); }
    void setAction(Selector action) { m_cell->setAction(action); }
    EventMask sendActionOn(EventMask mask) { return m_cell->sendActionOn(mask); }
    /// Sends `action` to `to` (null: along the responder chain) with the receiver as sender,
    /// through the application. NO without an action or a taker. Subclasses that wrap every
    /// action they send override it.
    virtual bool sendAction(Selector action, const Ref<Object>& to);

    // Drawing and size.
    bool isFlipped() const override { return true; }
    void drawRect(const Rect& dirtyRect) override;
    /// Redisplays the cell (the receiver's).
    virtual void updateCell(const Ref<Cell>& cell);
    virtual void updateCellInside(const Ref<Cell>& cell);
    /// Draws the cell now.
    void drawCell(const Ref<Cell>& cell);
    void drawCellInside(const Ref<Cell>& cell);
    /// Makes the control as large as its cell wants.
    virtual void sizeToFit();
    /// The cell's size, in each dimension where it has a finite one.
    Size intrinsicContentSize() const override;

    // Events.
    /// Tracks the cell while the button is down: highlighted while the mouse is inside, tracked
    /// again when it comes back. A disabled control swallows the click.
    void mouseDown(const Ref<Event>& event) override;
    /// The cell's click (the standard "performClick:" action).
    void performClick(const Ref<Object>& sender);
    bool acceptsFirstResponder() const override;
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;

    Ref<Object> delegate() const { return m_delegate.lock(); }
    void setDelegate(const Ref<Object>& delegate) { m_delegate = delegate; }

    // Editing ------------------------------------------------------------------------------------

    /// The field editor while it edits the control's text (a subview of the control whose
    /// delegate is the control or its cell); null otherwise.
    virtual Ref<TextView> currentEditor() const;
    /// Ends an edit without taking the text; the window takes the focus. NO when none runs.
    virtual bool abortEditing();
    /// Takes the editor's text into the cell (through the formatter; refused text leaves the
    /// value as it was). Nothing without an edit.
    virtual void validateEditing();
    /// Selects all of the control's text in the field editor, editing it: the control takes the
    /// focus first when it may (a text field then edits as it becomes first responder).
    virtual void selectText(const Ref<Object>& sender);

    // As the field editor's delegate.
    /// An editable cell, and the delegate's consent.
    bool textShouldBeginEditing(TextView& textView) override;
    /// Edited text the cell finds acceptable (a refusal beeps unless the cell told the user), and
    /// the delegate's consent; text put back by Escape is not checked again.
    bool textShouldEndEditing(TextView& textView) override;
    /// Each posts the control's notice of the same name, after the delegate heard it.
    void textDidBeginEditing(const Notification& notification) override;
    void textDidChange(const Notification& notification) override;
    /// Takes the edited text (not after Escape), ends the cell's editing, posts the notice, sends
    /// the action on Return (or on any ending but Escape when the cell sends on end editing), then
    /// steps the key-view loop on Tab and Backtab or edits again on Return.
    void textDidEndEditing(const Notification& notification) override;
    /// Leaving the window ends an edit quietly, the edited text taken.
    void viewWillMoveToWindow(Window* newWindow) override;
    /// The editor taken away by anyone ends the cell's editing.
    void willRemoveSubview(View& subview) override;
    /// As the cell decides: its formatter's partial check.
    bool textViewShouldChangeTextInRange(TextView& textView, Range range, std::string_view replacement) override;
    /// The cell first (`_controlView`), then the delegate; an Escape neither handled puts the
    /// text from before the edit back, and the editor ends with the cancel movement.
    bool textViewDoCommandBySelector(TextView& textView, Selector command) override;

    // Bindings.
    /// Binds as every object does (`Object::bind`); the "value" binding (`ControlBinding::Value`,
    /// the control's object value) also takes the control's value back to the model each time
    /// editing in the field editor ends.
    void bind(const std::string& binding, const Ref<Object>& observable, const std::string& keyPath,
        Dictionary options = {}) override;
    /// Hands the control's value to the model through the "value" binding. NO when it is not
    /// bound or the model refuses the value; the control then shows the model's value again.
    bool commitBoundValue(std::string* errorDescription = nullptr);

    void encodeWithCoder(Coder& coder) const override;

protected:
    explicit Control(const Rect& frame);

    /// Makes a control and its cell of its class's cell class; every `create` goes through it.
    template <class T, class... A> static Ref<T> makeControl(A&&... args)
    {
        Ref<T> control = makeObject<T>(std::forward<A>(args)...);
        control->initCell();
        return control;
    }
    void initCell();
    /// Reads the view part and the cell; a missing or foreign cell is replaced by a new one of the
    /// class's cell class.
    bool initWithCoder(Coder& coder);

    /// The editor the control's text is edited in: the window's field editor (made when needed),
    /// null outside a window.
    virtual Ref<TextView> fieldEditorForEditing();
    /// Begins editing the cell's text over its title rectangle: with the click placing the caret,
    /// or (no click) everything selected.
    void editCell(const Ref<Event>& click);

private:
    void postTextNotice(std::string_view name, const Notification& notification,
        void (ControlTextEditingDelegate::*heard)(const Notification&));
    ControlTextEditingDelegate* delegateInterface() const;

    Ref<Cell> m_cell;
    Weak<Object> m_delegate;
    bool m_ignoresMultiClick { true };
    // Whether the running edit changed the text, and whether Escape put the old text back.
    bool m_textWasEdited {};
    bool m_cancellingEdit {};
};

/// The bindings controls expose.
namespace ControlBinding {
    inline constexpr std::string_view Value = "value";
} // namespace ControlBinding

/// Registers the cell and control classes (cells, controls, buttons, image views, boxes, level
/// indicators), their archive versions and cell classes; `registerUIClasses` calls it.
void registerControlClasses();
/// The "value" key and binding of controls; `registerControlClasses` calls it.
void registerControlBindings();

} // namespace plat
