#pragma once

#include "Platform/Foundation/Badge.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Graphics/AttributedString.h"
#include "Platform/UI/View.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

class TextView;

/// How an editing session ended: the "NSTextMovement" value of the did-end notice. A field editor
/// ends with Return, Tab, Backtab or Escape (cancel); anything else (a click elsewhere, the
/// window ending editing) is other.
enum class TextMovement : std::int64_t { Other = 0, Return = 16, Tab = 17, Backtab = 18, Cancel = 23 };

/// Notices of a text view, posted on the default centre with the view as object, after the
/// delegate heard them.
inline constexpr std::string_view TextDidBeginEditingNotification = "TextDidBeginEditingNotification";
inline constexpr std::string_view TextDidChangeNotification = "TextDidChangeNotification";
/// Its user info holds the movement (an integer) under `TextMovementUserInfoKey`.
inline constexpr std::string_view TextDidEndEditingNotification = "TextDidEndEditingNotification";
inline constexpr std::string_view TextMovementUserInfoKey = "NSTextMovement";
/// Posted when the selection (or the caret) moves, with the view as object.
inline constexpr std::string_view TextViewDidChangeSelectionNotification = "TextViewDidChangeSelectionNotification";
/// Posted by a field editor, with itself as object, when it is placed into a view and just
/// before it leaves its superview.
inline constexpr std::string_view FieldEditorDidMoveToValidSuperviewNotification
    = "NSQorRomanTextFieldEditorDidMoveToValidSuperviewNotification";
inline constexpr std::string_view FieldEditorWillMoveToNilSuperviewNotification
    = "NSQorRomanTextFieldEditorWillMoveToNilSuperviewNotification";

/// What a text view asks and tells its delegate. Every call is optional: the defaults answer as
/// if there were no delegate. The delegate is any object; the view uses this interface when the
/// object has it. Only the user's edits ask; changes made in code (`setString`) do not.
class TextViewDelegate {
public:
    virtual ~TextViewDelegate() = default;
    /// Before the first change of an editing session; NO refuses the change.
    virtual bool textShouldBeginEditing(TextView& textView);
    /// Before the session ends (a field editor's Return, Tab, Backtab or cancel, or the view giving
    /// up first responder); NO keeps it editing.
    virtual bool textShouldEndEditing(TextView& textView);
    virtual void textDidBeginEditing(const Notification& notification);
    virtual void textDidChange(const Notification& notification);
    /// The user info holds the movement.
    virtual void textDidEndEditing(const Notification& notification);
    /// Before a change replaces `range` (UTF-16 units) with `replacement`; NO refuses it.
    virtual bool textViewShouldChangeTextInRange(TextView& textView, Range range, std::string_view replacement);
    /// Each command reaches the delegate first; YES means it was handled and the view does nothing.
    virtual bool textViewDoCommandBySelector(TextView& textView, Selector command);
    /// After the selection moved, by the user or in code.
    virtual void textViewDidChangeSelection(const Notification& notification);
    /// Before the window asks the view to give up first responder (the editing may yet go on).
    virtual void textViewWillAttemptResignFirstResponder(TextView& textView);
};

/// One edit as the undo hook hears it: `range` is where `newText` stands now, `replacedText`
/// what stood there before, so replacing `range` with `replacedText` undoes it.
struct TextEdit {
    Range range;
    std::string replacedText;
    std::string newText;
};

/// A view that shows and edits text: one or many lines, a selection (or a caret), the editing
/// commands of the key-binding table, copy, cut and paste over the general pasteboard. It owns
/// its text storage, which owns the layout manager and the text container. In plain text every
/// character takes the typing attributes (the font, colour and alignment set on the view); text
/// the user types always does. Archives keep the plain text with the typing attributes, the
/// colours, the inset and the settings.
///
/// A window's field editor is a text view marked as such: one line, no line breaks or tabs or
/// other control characters in its text, and Return, Tab, Backtab and Escape end the editing
/// session with their movement instead of inserting. A cell edits with it in a few calls:
///
///     Ref<TextView> editor = window->fieldEditor(true, control);
///     editor->setFont(font); editor->setAlignment(alignment);   // the cell's look
///     editor->setString(text); editor->setFrame(titleRect);
///     editor->setDelegate(control);
///     control->addSubview(editor);
///     window->makeFirstResponder(editor);
///     editor->setSelectedRange({ 0, editor->length() });
///
/// and when the delegate hears `textDidEndEditing`: read `editor->string()`, then
/// `editor->setDelegate(nullptr); editor->removeFromSuperview();`.
class TextView : public View {
    PLAT_OBJECT(TextView, View)
public:
    static Ref<TextView> create(const Rect& frame) { return makeObject<TextView>(frame); }
    static Ref<TextView> createWithCoder(Coder& coder);

    // The text system.
    const Ref<TextStorage>& textStorage() const { return m_storage; }
    const Ref<LayoutManager>& layoutManager() const { return m_layoutManager; }
    const Ref<TextContainer>& textContainer() const { return m_container; }
    /// Space between the view's edges and the container (0, 0 by default).
    Size textContainerInset() const { return m_inset; }
    void setTextContainerInset(Size inset);
    /// Where the container's top-left corner stands in the view: the inset, less the distance the
    /// view scrolled its text to keep the caret in sight.
    Point textContainerOrigin() const;

    // Text.
    const std::string& string() const;
    std::uint64_t length() const;
    const AttributedString& attributedString() const;
    /// Replaces the whole text, in the typing attributes (single-line rules apply to a field
    /// editor); the caret goes to the end. No delegate is asked and nothing is posted.
    void setString(std::string_view text);
    /// Replaces characters in code, as `setString` does; the selection keeps its place.
    void replaceCharactersInRange(Range range, std::string_view text);
    /// Replaces the whole text with styled text, attachments included, as `setString` does. A
    /// field editor takes it only as one line without control characters; other text it takes
    /// as plain text by the single-line rules.
    void setAttributedString(const AttributedString& text);

    // Look; each applies to the whole text and to the typing attributes.
    Ref<Font> font() const;
    void setFont(Ref<Font> font);
    Ref<Color> textColor() const { return m_typingAttributes.color; }
    void setTextColor(Ref<Color> color);
    TextAlignment alignment() const { return m_typingAttributes.paragraphStyle.alignment; }
    void setAlignment(TextAlignment alignment);
    const TextAttributes& typingAttributes() const { return m_typingAttributes; }
    void setTypingAttributes(TextAttributes attributes);
    Ref<Color> backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(Ref<Color> color);
    bool drawsBackground() const { return m_drawsBackground; }
    void setDrawsBackground(bool draws);
    Ref<Color> insertionPointColor() const { return m_insertionPointColor; }
    void setInsertionPointColor(Ref<Color> color);
    /// Behind the selection while the view is the key window's first responder; a grey otherwise.
    Ref<Color> selectedTextBackgroundColor() const { return m_selectedTextBackgroundColor; }
    void setSelectedTextBackgroundColor(Ref<Color> color);

    // Behaviour.
    bool isEditable() const { return m_editable; }
    /// An editable view is also selectable.
    void setEditable(bool editable);
    bool isSelectable() const { return m_selectable; }
    /// A view that is not selectable is not editable either.
    void setSelectable(bool selectable);
    bool isFieldEditor() const { return m_fieldEditor; }
    /// Makes the view a field editor: one line, clipped and scrolled, never wrapped.
    void setFieldEditor(bool fieldEditor);
    /// The view offers no completions; the setting is kept for the cells that turn it off.
    bool isAutomaticTextCompletionEnabled() const { return m_automaticTextCompletion; }
    void setAutomaticTextCompletionEnabled(bool enabled) { m_automaticTextCompletion = enabled; }
    /// The input sources the user may type with, by locale identifier (empty: any). A field
    /// editor takes them from the cell it edits; there are no input methods here to switch, so
    /// the view only keeps them.
    const std::vector<std::string>& allowedInputSourceLocales() const { return m_allowedInputSourceLocales; }
    void setAllowedInputSourceLocales(std::vector<std::string> locales)
    {
        m_allowedInputSourceLocales = std::move(locales);
    }

    // Selection.
    /// The selected characters; a caret where the length is 0.
    Range selectedRange() const { return m_selection; }
    /// Cut to the text; the selection's start becomes the fixed end that Shift-moves extend from.
    void setSelectedRange(Range range);
    /// Scrolls the text (a field editor sideways, others down and up) so the range's start shows.
    void scrollRangeToVisible(Range range);

    // Delegate and undo.
    Ref<Object> delegate() const { return m_delegate.lock(); }
    /// Held weakly.
    void setDelegate(const Ref<Object>& delegate) { m_delegate = delegate; }
    /// Hears every edit the user makes (typing, deleting, cut, paste); the view keeps no undo
    /// history itself.
    void setUndoHook(std::function<void(TextView&, const TextEdit&)> hook) { m_undoHook = std::move(hook); }

    // Editing as the user does it.
    /// Whether the user may replace `range` with `replacement` now: the view is editable, and the
    /// delegate agrees to begin editing (first change of a session) and to this change.
    bool shouldChangeTextInRange(Range range, std::string_view replacement);
    /// Posts the did-change notice; the view's own edits call it.
    void didChangeText();
    /// Ends the editing session: asks the delegate, then posts the did-end notice with the
    /// movement. NO (nothing posted) when the delegate refuses. The view stays where it is: the
    /// delegate decides what takes the focus.
    bool endEditingWithMovement(TextMovement movement);
    /// Whether an editing session is open: from becoming first responder (or the first change)
    /// until the did-end notice.
    bool isEditing() const { return m_sessionOpen; }

    /// Replaces the selection with the text, as typing does.
    void insertText(std::string_view text) override;
    /// Offers the command to the delegate, then performs it here or along the responder chain.
    void doCommandBySelector(Selector command) override;

    // Commands, each also an action named after its selector ("moveLeft:" …). In text that
    // cannot be edited, Tab and Backtab step through the window's key views.
    void insertNewline(const Ref<Object>& sender);
    void insertTab(const Ref<Object>& sender);
    void insertBacktab(const Ref<Object>& sender);
    void cancelOperation(const Ref<Object>& sender);
    void deleteBackward(const Ref<Object>& sender);
    void deleteForward(const Ref<Object>& sender);
    void deleteWordBackward(const Ref<Object>& sender);
    void deleteWordForward(const Ref<Object>& sender);
    void moveLeft(const Ref<Object>& sender);
    void moveRight(const Ref<Object>& sender);
    void moveUp(const Ref<Object>& sender);
    void moveDown(const Ref<Object>& sender);
    void moveWordLeft(const Ref<Object>& sender);
    void moveWordRight(const Ref<Object>& sender);
    void moveToBeginningOfLine(const Ref<Object>& sender);
    void moveToEndOfLine(const Ref<Object>& sender);
    void moveToBeginningOfDocument(const Ref<Object>& sender);
    void moveToEndOfDocument(const Ref<Object>& sender);
    void moveLeftAndModifySelection(const Ref<Object>& sender);
    void moveRightAndModifySelection(const Ref<Object>& sender);
    void moveUpAndModifySelection(const Ref<Object>& sender);
    void moveDownAndModifySelection(const Ref<Object>& sender);
    void moveWordLeftAndModifySelection(const Ref<Object>& sender);
    void moveWordRightAndModifySelection(const Ref<Object>& sender);
    void moveToBeginningOfLineAndModifySelection(const Ref<Object>& sender);
    void moveToEndOfLineAndModifySelection(const Ref<Object>& sender);
    void moveToBeginningOfDocumentAndModifySelection(const Ref<Object>& sender);
    void moveToEndOfDocumentAndModifySelection(const Ref<Object>& sender);
    void selectAll(const Ref<Object>& sender);
    void copy(const Ref<Object>& sender);
    void cut(const Ref<Object>& sender);
    void paste(const Ref<Object>& sender);

    // View and responder.
    bool isFlipped() const override { return true; }
    bool isOpaque() const override;
    void setFrame(const Rect& frame) override;
    void drawRect(const Rect& dirtyRect) override;
    bool acceptsFirstResponder() const override { return m_selectable; }
    bool becomeFirstResponder() override;
    /// Ends an open session first (the delegate may refuse, and the view stays first responder).
    bool resignFirstResponder() override;
    /// Tells the delegate.
    void _willAttemptResignFirstResponder() override;
    void keyDown(const Ref<Event>& event) override;
    /// A click places the caret, Shift-click extends the selection, a double click selects a
    /// word; dragging selects.
    void mouseDown(const Ref<Event>& event) override;
    void mouseDragged(const Ref<Event>& event) override;
    void mouseUp(const Ref<Event>& event) override;
    void resetCursorRects() override;
    /// Copy and cut need a selection (cut an editable view too), paste an editable view and text
    /// on the general pasteboard.
    bool validateUserInterfaceItem(const Ref<Object>& item) override;
    void viewWillMoveToSuperview(View* newSuperview) override;
    void viewDidMoveToSuperview() override;
    void viewWillMoveToWindow(Window* newWindow) override;

    /// The window ends the session without asking (it is ending editing for good).
    void endEditingWithoutAsking(Badge<Window>);

    void encodeWithCoder(Coder& coder) const override;

protected:
    explicit TextView(const Rect& frame);
    /// Reads what `encodeWithCoder` wrote; NO when the archive is damaged.
    bool initWithCoder(Coder& coder);

private:
    static void registerActionsOnce();
    bool replaceUserText(Range range, std::string text);
    void applyTypingAttributesToAll();
    void select(Range range, std::uint64_t anchor);
    /// The end of the selection that Shift-moves carry.
    std::uint64_t movingEnd() const;
    enum class Extend { No, Yes };
    enum class Collapse { No, Yes };
    void moveTo(std::uint64_t index, Extend extend);
    void moveBy(const std::function<std::uint64_t(std::uint64_t)>& step, bool backward, Extend extend,
        Collapse collapse = Collapse::No);
    void moveVertically(int lines, Extend extend);
    void deleteRange(Range range);
    /// Deletes the selection, or what lies between the caret and `target`.
    void deleteToward(std::uint64_t target);
    void postDidEnd(TextMovement movement);
    bool isActive() const;
    Point containerPoint(const Ref<Event>& event) const;
    void updateContainerSize();
    std::string singleLine(std::string_view text) const;

    Ref<TextStorage> m_storage;
    Ref<LayoutManager> m_layoutManager;
    Ref<TextContainer> m_container;
    TextAttributes m_typingAttributes;
    Ref<Color> m_backgroundColor;
    Ref<Color> m_insertionPointColor;
    Ref<Color> m_selectedTextBackgroundColor;
    Weak<Object> m_delegate;
    std::function<void(TextView&, const TextEdit&)> m_undoHook;
    std::vector<std::string> m_allowedInputSourceLocales;
    Range m_selection;
    std::uint64_t m_anchor {};
    /// Vertical moves keep the caret's x where they started.
    std::optional<double> m_goalX;
    Size m_inset;
    Point m_scroll;
    bool m_editable { true };
    bool m_selectable { true };
    bool m_fieldEditor {};
    bool m_drawsBackground { true };
    bool m_automaticTextCompletion { true };
    bool m_sessionOpen {};
    bool m_didBeginEditing {};
};

} // namespace plat
