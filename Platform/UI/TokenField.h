#pragma once

#include "Platform/Foundation/CharacterSet.h"
#include "Platform/Graphics/TextStorage.h"
#include "Platform/UI/TextField.h"
#include "Platform/UI/TokenAttachmentCell.h"

#include <optional>
#include <string>

namespace plat {

class TokenFieldCell;

/// How a represented object shows in a token field, numbered as archives expect: as a token
/// (default, rounded, squared) or as plain text.
enum class TokenStyle : int { Default = 0, PlainText = 1, Rounded = 2, Squared = 3, PlainSquared = 4 };

/// What a token field cell asks its delegate about its represented objects. Every call is
/// optional, and the cell asks only what the delegate object answers YES to in
/// `respondsToSelector`, under the selector named beside each; an empty answer is no answer.
class TokenFieldCellDelegate {
public:
    virtual ~TokenFieldCellDelegate() = default;
    /// "tokenFieldCell:styleForRepresentedObject:".
    virtual TokenStyle tokenFieldCellStyleForRepresentedObject(TokenFieldCell& cell, const Value& object);
    /// "tokenFieldCell:editingStringForRepresentedObject:": the text of a plain-text object.
    virtual std::optional<std::string> tokenFieldCellEditingStringForRepresentedObject(
        TokenFieldCell& cell, const Value& object);
    /// "tokenFieldCell:displayStringForRepresentedObject:": the text of a token.
    virtual std::optional<std::string> tokenFieldCellDisplayStringForRepresentedObject(
        TokenFieldCell& cell, const Value& object);

    static Selector styleSelector() { return Selector("tokenFieldCell:styleForRepresentedObject:"); }
    static Selector editingStringSelector() { return Selector("tokenFieldCell:editingStringForRepresentedObject:"); }
    static Selector displayStringSelector() { return Selector("tokenFieldCell:displayStringForRepresentedObject:"); }
};

/// The cell of a token field. Its object value is the list of represented objects; its text
/// (`attributedStringValue`) is made from them by `_attributedStringForRepresentedObjects`
/// whenever they or the settings it depends on change, each token one attachment character
/// drawn by its token attachment cell. Its plain text (`stringValue`) is the tokens' and the
/// plain texts' strings, each token followed by the tokenizing character where it needs a
/// separator. The delegate is weak.
class TokenFieldCell : public TextFieldCell {
    PLAT_OBJECT(TokenFieldCell, TextFieldCell)
public:
    /// Editable, selectable and bezeled, with a background and no objects.
    static Ref<TokenFieldCell> create();
    static Ref<TokenFieldCell> createWithCoder(Coder& coder);

    TokenStyle tokenStyle() const { return m_tokenStyle; }
    void setTokenStyle(TokenStyle style);
    /// The characters that end a token while typing (and join plain texts); "," by default.
    const std::string& tokenizingCharacters() const { return m_tokenizingCharacters; }
    void setTokenizingCharacters(std::string characters);
    CharacterSet tokenizingCharacterSet() const { return CharacterSet::fromString(m_tokenizingCharacters); }
    /// The first tokenizing character; empty when there is none.
    std::string _defaultTokenizingCharacter() const;
    Ref<Object> delegate() const { return m_delegate.lock(); }
    void setDelegate(const Ref<Object>& delegate);

    // Hooks ----------------------------------------------------------------------------------------
    /// The text of the objects, in order: tokens (attachments) and plain texts, plain texts that
    /// follow each other joined by the tokenizing character, in the cell's text attributes. An
    /// object without a string (no answer of the delegate, and not a string itself) is left out,
    /// with a log line. No objects: no text.
    virtual std::optional<AttributedString> _attributedStringForRepresentedObjects(const Array& objects);
    /// May replace the cell made for a token; answers the cell to use (the given one by default).
    virtual Ref<TokenAttachmentCell> setUpTokenAttachmentCell(
        const Ref<TokenAttachmentCell>& cell, const Value& representedObject);
    /// The attachment and cell of a new token; subclasses make their own kinds.
    virtual Ref<TokenAttachment> _makeTokenAttachment();
    virtual Ref<TokenAttachmentCell> _makeTokenAttachmentCell();
    /// The represented objects of a text: each token's, and the strings the tokenizing
    /// characters cut the plain text into, without surrounding spaces, empty ones left out.
    Array _representedObjectsForText(const AttributedString& text) const;

    // Cell -----------------------------------------------------------------------------------------
    /// A list of represented objects (anything else is taken as one plain text).
    void setObjectValue(const Value& value) override;
    std::string stringValue() const override;
    /// Plain text is read into objects at the tokenizing characters.
    void setStringValue(std::string_view text) override;
    AttributedString attributedStringValue() const override;
    /// Takes the objects the text stands for.
    void setAttributedStringValue(const AttributedString& text) override;
    void setFont(Ref<Font> font) override;
    void setControlView(const Ref<View>& view) override;
    void drawInteriorWithFrame(const Rect& cellFrame, View* controlView) override;
    void _setFieldEditorText(TextView& editor) const override;
    bool _takeFieldEditorValue(const TextView& editor) override;
    void endEditing(const Ref<View>& editor) override;

    /// The copy carries the style, the tokenizing characters and the delegate, and makes tokens of
    /// its own.
    Ref<Object> clone() const override;
    void encodeWithCoder(Coder& coder) const override;

protected:
    TokenFieldCell();
    /// Reads what `encodeWithCoder` wrote, then makes the tokens of the decoded objects.
    bool initWithCoder(Coder& coder);
    AttributedString shownText(View* controlView) const override;

private:
    void rebuildText();

    Weak<Object> m_delegate;
    std::string m_tokenizingCharacters { "," };
    TokenStyle m_tokenStyle { TokenStyle::Default };
    // The text made from the objects, laid out for drawing.
    Ref<TextStorage> m_text;
    Ref<LayoutManager> m_layoutManager;
};

/// A text field of tokens: its cell turns the represented objects into tokens. While it is
/// edited, a tokenizing character typed or pasted turns the text into tokens, and the tokens the
/// editor's selection covers are selected.
class TokenField : public TextField {
    PLAT_OBJECT(TokenField, TextField)
public:
    static Ref<TokenField> create(const Rect& frame);
    static Ref<TokenField> createWithCoder(Coder& coder);

    Ref<TokenFieldCell> tokenFieldCell() const { return objectCast<TokenFieldCell>(cell()); }
    TokenStyle tokenStyle() const;
    void setTokenStyle(TokenStyle style);

    /// After the notice: text holding a tokenizing character becomes tokens.
    void textDidChange(const Notification& notification) override;
    void textViewDidChangeSelection(const Notification& notification) override;

protected:
    explicit TokenField(const Rect& frame);
};

} // namespace plat
