#pragma once

#include "Platform/UI/Control.h"
#include "Platform/UI/TextFieldCell.h"

namespace plat {

/// A control showing one text field cell: an editable, selectable, bezeled field with a
/// background and its line centred as made, or (not editable, selectable or bezeled, no background) a label. A
/// selectable field takes the focus by handing it to its field editor: clicked, it edits with the
/// caret at the click; reached through the key-view loop or `selectText`, with all of its text
/// selected. Labels take no focus and no clicks.
class TextField : public Control {
    PLAT_OBJECT(TextField, Control)
public:
    static Ref<TextField> create(const Rect& frame);
    static Ref<TextField> createWithCoder(Coder& coder);

    /// The cell as a text field cell; null when it is another kind of cell.
    Ref<TextFieldCell> textFieldCell() const { return objectCast<TextFieldCell>(cell()); }

    // Settings, through the cell (a cell of another kind keeps its own and answers the defaults).
    bool isEditable() const { return cell()->isEditable(); }
    void setEditable(bool editable);
    bool isSelectable() const { return cell()->isSelectable(); }
    void setSelectable(bool selectable);
    bool isBezeled() const { return cell()->isBezeled(); }
    void setBezeled(bool bezeled) { cell()->setBezeled(bezeled); }
    bool isBordered() const { return cell()->isBordered(); }
    void setBordered(bool bordered) { cell()->setBordered(bordered); }
    TextFieldBezelStyle bezelStyle() const;
    void setBezelStyle(TextFieldBezelStyle style);
    bool drawsBackground() const;
    void setDrawsBackground(bool draws);
    Ref<Color> backgroundColor() const;
    void setBackgroundColor(Ref<Color> color);
    Ref<Color> textColor() const;
    void setTextColor(Ref<Color> color);
    const std::string& placeholderString() const { return cell()->placeholderString(); }
    void setPlaceholderString(std::string placeholder) { cell()->setPlaceholderString(std::move(placeholder)); }
    AttributedString attributedStringValue() const { return cell()->attributedStringValue(); }
    /// Ends an edit first.
    void setAttributedStringValue(const AttributedString& text);
    /// The field offers no completions; the editor takes the setting while it edits the field.
    /// The colour the text is smoothed against (a title over a window background); none by default.
    const Ref<Color>& fontSmoothingBackgroundColor() const { return m_smoothingColor; }
    void setFontSmoothingBackgroundColor(Ref<Color> color) { m_smoothingColor = std::move(color); }
    bool isAutomaticTextCompletionEnabled() const { return m_automaticTextCompletion; }
    void setAutomaticTextCompletionEnabled(bool enabled) { m_automaticTextCompletion = enabled; }

    // Focus and events.
    /// A selectable, enabled field.
    bool acceptsFirstResponder() const override;
    /// Hands the focus to the field editor, editing the text (see the class comment).
    bool becomeFirstResponder() override;
    /// Clicks edit; while editing, presses beside the editor and drags go to the editor. A field
    /// that is not selectable passes the click on.
    void mouseDown(const Ref<Event>& event) override;
    void mouseDragged(const Ref<Event>& event) override;
    void mouseUp(const Ref<Event>& event) override;
    /// The I-beam over the text of a selectable field.
    void resetCursorRects() override;
    void setFrameSize(Size size) override;

    void encodeWithCoder(Coder& coder) const override;

protected:
    explicit TextField(const Rect& frame);
    /// Makes the field editable, selectable, bezeled and with a background, its line centred.
    void initTextField();
    bool initWithCoder(Coder& coder);
    /// Also gives the editor the completion setting.
    Ref<TextView> fieldEditorForEditing() override;

private:
    // The click that is making the field first responder, which places the caret.
    Ref<Event> m_pendingClick;
    bool m_automaticTextCompletion { true };
    Ref<Color> m_smoothingColor;
};

} // namespace plat
