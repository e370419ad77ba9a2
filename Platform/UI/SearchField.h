#pragma once

#include "Platform/UI/TextField.h"

namespace plat {

/// The cell of a search field: a rounded text field with a magnifying glass before the text and,
/// while there is text, a cancel button after it.
class SearchFieldCell : public TextFieldCell {
    PLAT_OBJECT(SearchFieldCell, TextFieldCell)
public:
    /// Editable, selectable, bezeled with the rounded bezel, with a background.
    static Ref<SearchFieldCell> create();
    static Ref<SearchFieldCell> createWithCoder(Coder& coder);

    /// The glass at the start, a square of the bounds' height less 4 points.
    Rect searchButtonRectForBounds(const Rect& bounds) const;
    /// The cancel button at the end, the same size.
    Rect cancelButtonRectForBounds(const Rect& bounds) const;
    /// Between the two buttons.
    Rect searchTextRectForBounds(const Rect& bounds) const;

    Rect drawingRectForBounds(const Rect& bounds) const override;
    void drawInteriorWithFrame(const Rect& cellFrame, View* controlView) override;

protected:
    SearchFieldCell() = default;
};

/// A text field for search strings: it edits in a field editor of its own (`_fieldEditor`, which
/// the window also answers for it), sends its action as the text changes (or, with
/// `sendsWholeSearchString`, only when Return ends the edit), and a click on the cancel button
/// empties it and sends the action.
class SearchField : public TextField {
    PLAT_OBJECT(SearchField, TextField)
public:
    static Ref<SearchField> create(const Rect& frame);
    static Ref<SearchField> createWithCoder(Coder& coder);

    /// The field's own editor, made on first use; the window hands it out for the field.
    virtual Ref<TextView> _fieldEditor();
    bool sendsWholeSearchString() const { return m_sendsWholeSearchString; }
    void setSendsWholeSearchString(bool sends) { m_sendsWholeSearchString = sends; }

    /// A press on the cancel button empties the field and sends the action.
    void mouseDown(const Ref<Event>& event) override;
    /// Takes the text and sends the action, unless only whole strings are sent.
    void textDidChange(const Notification& notification) override;

protected:
    explicit SearchField(const Rect& frame);

private:
    Ref<TextView> m_fieldEditor;
    bool m_sendsWholeSearchString {};
};

} // namespace plat
