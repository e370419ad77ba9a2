/*
 * Turns a list of represented objects into text made of token attachments and plain strings, and
 * turns such text back into the list. The cell's object value is the list, and its text storage is
 * derived from it by rebuildText, which must run again whenever the style, delegate, tokenizing
 * characters or font change. While the user types, the field runs the editor's text through both
 * directions as soon as a tokenizing character appears, so typed words become tokens. The cell
 * takes the editor's text back as its object value through _takeFieldEditorValue.
 */
#include "Platform/UI/TokenField.h"

#include "Platform/Foundation/Coder.h"
#include "Platform/Foundation/Format.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/Text.h"
#include "Platform/Graphics/GraphicsContext.h"
#include "Platform/Graphics/LayoutManager.h"
#include "Platform/Graphics/TextContainer.h"

#include <cmath>
#include <functional>

namespace plat {

PLAT_DEFINE_CLASS(TokenFieldCell)
PLAT_DEFINE_CLASS(TokenField)

// Delegate defaults ------------------------------------------------------------------------------

TokenStyle TokenFieldCellDelegate::tokenFieldCellStyleForRepresentedObject(TokenFieldCell& cell, const Value&)
{
    return cell.tokenStyle();
}
std::optional<std::string> TokenFieldCellDelegate::tokenFieldCellEditingStringForRepresentedObject(
    TokenFieldCell&, const Value&)
{
    // No answer is not an error: the cell falls back to the object itself if that is a string.
    return std::nullopt;
}
std::optional<std::string> TokenFieldCellDelegate::tokenFieldCellDisplayStringForRepresentedObject(
    TokenFieldCell&, const Value&)
{
    return std::nullopt;
}

namespace {

    // Shared by encodeWithCoder and initWithCoder; changing one cuts off the values in archives
    // already written.
    constexpr std::string_view StyleKey = "TokenFieldCellStyle";
    constexpr std::string_view TokenizingCharactersKey = "TokenFieldCellTokenizingCharacters";

    // Calls `body` with each token of the text: its character's index, its attachment and its cell.
    void forEachToken(const AttributedString& text,
        const std::function<void(std::uint64_t, TokenAttachment&, TokenAttachmentCell&)>& body)
    {
        // Works run by run and skips plain text, other attachments and token attachments without a
        // token cell. A run longer than one character calls the body once for each index, with the
        // same attachment and cell.
        for (const AttributedString::Run& run : text.runs()) {
            Ref<TokenAttachment> attachment = objectCast<TokenAttachment>(run.attributes.attachment);
            Ref<TokenAttachmentCell> cell
                = attachment ? objectCast<TokenAttachmentCell>(attachment->attachmentCell()) : nullptr;
            if (!cell)
                continue;
            for (std::size_t i = 0; i < run.length; ++i)
                body(run.location + i, *attachment, *cell);
        }
    }

    // Token cells use their control view for their palette and to ask for redrawing, so newly made
    // tokens have to be given one.
    void adoptTokens(const AttributedString& text, const Ref<View>& controlView)
    {
        forEachToken(text,
            [&](std::uint64_t, TokenAttachment&, TokenAttachmentCell& cell) { cell.setControlView(controlView); });
    }

} // namespace

// Cell -------------------------------------------------------------------------------------------

TokenFieldCell::TokenFieldCell()
    : m_text(TextStorage::create())
    , m_layoutManager(LayoutManager::create())
{
    // The layout manager measures and draws within a container, so it gets one before the text is
    // attached to it.
    m_layoutManager->setTextContainer(TextContainer::create());
    m_text->addLayoutManager(m_layoutManager);
}

Ref<TokenFieldCell> TokenFieldCell::create()
{
    auto cell = makeObject<TokenFieldCell>();
    cell->initTextCell("");
    cell->setEditable(true);
    cell->setBezeled(true);
    cell->setDrawsBackground(true);
    // Starts from an empty list, so the value is an array from the beginning and not the string
    // the cell was set up with.
    cell->setObjectValue(Value(Array {}));
    return cell;
}

void TokenFieldCell::setTokenStyle(TokenStyle style)
{
    m_tokenStyle = style;
    // The style decides between plain text and attachments, so the text has to be made anew from
    // the objects.
    rebuildText();
}

void TokenFieldCell::setTokenizingCharacters(std::string characters)
{
    m_tokenizingCharacters = std::move(characters);
    rebuildText();
}

std::string TokenFieldCell::_defaultTokenizingCharacter() const
{
    if (m_tokenizingCharacters.empty())
        return {};
    std::size_t offset = 0;
    // Decoding moves the offset past one whole character, so a first character of several bytes is
    // not cut: ",;" gives ",", and a three-byte character gives all three bytes.
    decodeUTF8(m_tokenizingCharacters, offset);
    return m_tokenizingCharacters.substr(0, offset);
}

void TokenFieldCell::setDelegate(const Ref<Object>& delegate)
{
    m_delegate = delegate;
    // The delegate supplies styles and strings, so a new one can change the whole text.
    rebuildText();
}

Ref<TokenAttachment> TokenFieldCell::_makeTokenAttachment()
{
    return TokenAttachment::createWithDelegate(self());
}

Ref<TokenAttachmentCell> TokenFieldCell::_makeTokenAttachmentCell()
{
    return TokenAttachmentCell::create();
}

Ref<TokenAttachmentCell> TokenFieldCell::setUpTokenAttachmentCell(const Ref<TokenAttachmentCell>& cell, const Value&)
{
    return cell;
}

// Builds the text for a list, one object after another. An empty list gives nullopt; a list whose
// objects all lack a string gives an empty text.
std::optional<AttributedString> TokenFieldCell::_attributedStringForRepresentedObjects(const Array& objects)
{
    if (objects.empty())
        return std::nullopt;
    // Held for the whole loop, because d is a bare pointer into it.
    Ref<Object> delegateObject = delegate();
    auto* d = dynamic_cast<TokenFieldCellDelegate*>(delegateObject.get());
    // The delegate is asked once, before the loop, which methods it answers. One that it doesn't
    // answer is not called, and the cell's own style or the object's string serves instead.
    auto answers = [&](Selector selector) { return d && delegateObject->respondsToSelector(selector); };
    const bool answersStyle = answers(TokenFieldCellDelegate::styleSelector());
    const bool answersEditing = answers(TokenFieldCellDelegate::editingStringSelector());
    const bool answersDisplay = answers(TokenFieldCellDelegate::displayStringSelector());
    const std::string joiner = _defaultTokenizingCharacter();

    AttributedString text;
    bool previousWasPlain = false;
    for (std::size_t index = 0; index < objects.size(); ++index) {
        const Value& object = objects[index];
        const TokenStyle style
            = answersStyle ? d->tokenFieldCellStyleForRepresentedObject(*this, object) : m_tokenStyle;
        const bool plain = style == TokenStyle::PlainText;
        std::optional<std::string> string;
        // Plain objects prefer the editing string. If the delegate doesn't answer that method,
        // they take the display string as tokens do; if it does answer but returns nothing, the
        // display string is not tried.
        if (plain && answersEditing)
            string = d->tokenFieldCellEditingStringForRepresentedObject(*this, object);
        else if (answersDisplay)
            string = d->tokenFieldCellDisplayStringForRepresentedObject(*this, object);
        if (!string && object.isString())
            string = *object.stringIf();
        // An object with no string at all is left out of the text, though it stays in the object
        // value. Skipping it also leaves previousWasPlain as it was, so plain neighbours on both
        // sides still get a joiner.
        if (!string) {
            log(format("%@: Failed to query display string for a represented object %@. Ignoring...", description(),
                object.description()));
            continue;
        }
        if (plain) {
            // Two plain strings in a row would run together and read back as one object, so "ann"
            // and "bob" become "ann,bob" when the joiner is a comma. Next to a token none is
            // needed, as the attachment itself divides them.
            if (previousWasPlain && !joiner.empty())
                text.append(joiner, {});
            text.append(*string, {});
        } else {
            Ref<TokenAttachment> attachment = _makeTokenAttachment();
            // Goes by the place in the list: of three objects, the first two tokens need a
            // separator and the third does not.
            attachment->setNeedsSeparator(index + 1 < objects.size());
            Ref<TokenAttachmentCell> cell = _makeTokenAttachmentCell();
            cell->setRepresentedObject(object);
            cell->setTitle(*string);
            cell->setUserInterfaceLayoutDirection(userInterfaceLayoutDirection());
            // A subclass may return another cell; null keeps the one just prepared.
            if (Ref<TokenAttachmentCell> replacement = setUpTokenAttachmentCell(cell, object))
                cell = replacement;
            attachment->setAttachmentCell(cell);
            text.append(AttributedString::withAttachment(attachment));
        }
        previousWasPlain = plain;
    }
    // The cell's attributes over the whole text; the tokens keep their attachments.
    const TextAttributes attributes = _textAttributes(controlView().get());
    text.modifyAttributes({ 0, text.length() }, [&](TextAttributes& a) {
        a.font = attributes.font;
        a.color = attributes.color;
        a.paragraphStyle = attributes.paragraphStyle;
    });
    return text;
}

// The way back from text to list: attachments give their represented objects and the text between
// them is split into strings, all in text order.
Array TokenFieldCell::_representedObjectsForText(const AttributedString& text) const
{
    Array objects;
    const CharacterSet tokenizers = tokenizingCharacterSet();
    const CharacterSet blanks = CharacterSet::whitespaceAndNewlines();
    std::string pending;
    // Splits the text gathered so far at each tokenizing character. With a comma as tokenizer, "
    // ann, bob ,," gives "ann" and "bob": pieces are trimmed and blank ones dropped.
    auto flush = [&] {
        std::string piece;
        auto finish = [&] {
            const std::string trimmed = trimCharacters(piece, blanks);
            if (!trimmed.empty())
                objects.push_back(Value(trimmed));
            piece.clear();
        };
        for (std::size_t offset = 0; offset < pending.size();) {
            const std::size_t start = offset;
            // Steps by whole characters and copies the bytes from start to offset, so characters
            // of several bytes stay intact.
            const char32_t c = decodeUTF8(pending, offset);
            if (tokenizers.contains(c))
                finish();
            else
                piece.append(pending, start, offset - start);
        }
        finish();
        pending.clear();
    };
    for (const AttributedString::Run& run : text.runs()) {
        if (run.attributes.attachment) {
            // Text before the attachment has to be added first, or the order of the objects would
            // change.
            flush();
            Ref<Cell> cell = objectCast<Cell>(run.attributes.attachment->attachmentCell());
            // One object for each character of the run. An attachment without a cell adds nothing
            // but still divides the text around it.
            for (std::size_t i = 0; cell && i < run.length; ++i)
                objects.push_back(cell->representedObject());
            continue;
        }
        // Gathered over runs, so a word whose attributes change midway is still one string.
        pending += substring(text.string(), { run.location, run.length });
    }
    // Text after the last attachment has nothing behind it to trigger the split.
    flush();
    return objects;
}

// Makes the text from the object value; a value that is no array leaves it empty. The cells are
// new each time, so they are given the control view last.
void TokenFieldCell::rebuildText()
{
    const Array* objects = objectValue().arrayIf();
    std::optional<AttributedString> text = objects ? _attributedStringForRepresentedObjects(*objects) : std::nullopt;
    m_text->setAttributedString(text ? std::move(*text) : AttributedString());
    adoptTokens(m_text->attributedString(), controlView());
}

void TokenFieldCell::setObjectValue(const Value& value)
{
    // The value is kept as a list: a single 7 becomes [7], while null stays null.
    TextFieldCell::setObjectValue(value.isArray() || value.isNull() ? value : Value(Array { value }));
    rebuildText();
}

void TokenFieldCell::setStringValue(std::string_view text)
{
    // Text is parsed into objects first, so with a comma as tokenizer "a, b" sets the list "a",
    // "b".
    setObjectValue(Value(_representedObjectsForText(AttributedString(text))));
}

// Reads the text, not the objects. Each token gives its cell's string, followed by the joiner if
// it needs a separator, so tokens "ann" and "bob" give "ann,bob".
std::string TokenFieldCell::stringValue() const
{
    const AttributedString& text = m_text->attributedString();
    const std::string joiner = _defaultTokenizingCharacter();
    std::string plain;
    for (const AttributedString::Run& run : text.runs()) {
        Ref<TokenAttachment> attachment = objectCast<TokenAttachment>(run.attributes.attachment);
        Ref<Cell> cell = attachment ? objectCast<Cell>(attachment->attachmentCell()) : nullptr;
        if (!cell) {
            // Attachments without a usable token cell are left out, so the character standing for
            // them doesn't get into the string.
            if (!run.attributes.attachment)
                plain += substring(text.string(), { run.location, run.length });
            continue;
        }
        for (std::size_t i = 0; i < run.length; ++i)
            plain += cell->stringValue() + (attachment->needsSeparator() ? joiner : std::string());
    }
    return plain;
}

AttributedString TokenFieldCell::attributedStringValue() const
{
    return m_text->attributedString();
}

void TokenFieldCell::setAttributedStringValue(const AttributedString& text)
{
    // Tokens in the text keep their represented objects, while plain text becomes strings.
    setObjectValue(Value(_representedObjectsForText(text)));
}

void TokenFieldCell::setFont(Ref<Font> font)
{
    TextFieldCell::setFont(std::move(font));
    // The font is written into the text's attributes, so the text has to be rebuilt to show it.
    rebuildText();
}

void TokenFieldCell::setControlView(const Ref<View>& view)
{
    TextFieldCell::setControlView(view);
    // The tokens stay as they are; they just need to follow the cell to its new view.
    adoptTokens(m_text->attributedString(), view);
}

AttributedString TokenFieldCell::shownText(View* controlView) const
{
    if (m_text->length() > 0)
        return m_text->attributedString();
    return TextFieldCell::shownText(controlView);
}

void TokenFieldCell::drawInteriorWithFrame(const Rect& cellFrame, View* controlView)
{
    // While editing, the field editor shows the tokens, and with no text there is nothing to lay
    // out here, so the base class draws in both cases.
    if (_isCurrentlyEditing() || m_text->length() == 0) {
        TextFieldCell::drawInteriorWithFrame(cellFrame, controlView);
        return;
    }
    Ref<GraphicsContext> context = GraphicsContext::current();
    if (!context)
        return;
    // Laid out as the field editor lays it out, the line centred in the drawing rectangle: a line
    // of tokens alone is only as high as the tokens.
    const Rect drawing = drawingRectForBounds(cellFrame);
    const double lineHeight = m_layoutManager->usedRectForTextContainer().size.height;
    // Rounded so that the line starts at a whole coordinate: a middle of 30.2 and a height of 20
    // give 20.
    const Point origin { minX(drawing), std::round(midY(drawing) - lineHeight / 2) };
    // Saved and restored around the clip, which would otherwise limit whatever is drawn next.
    context->saveGraphicsState();
    context->clipToRect(drawing);
    m_layoutManager->drawGlyphsForGlyphRange({ 0, m_text->length() }, origin, controlView);
    context->restoreGraphicsState();
}

void TokenFieldCell::_setFieldEditorText(TextView& editor) const
{
    editor.setAttributedString(m_text->attributedString());
}

bool TokenFieldCell::_takeFieldEditorValue(const TextView& editor)
{
    // Also turns text typed but not yet ended by a tokenizing character into an object, so the
    // last word is kept.
    setObjectValue(Value(_representedObjectsForText(editor.attributedString())));
    return true;
}

void TokenFieldCell::endEditing(const Ref<View>& editor)
{
    // The selection belongs to the editor, so the flags are cleared before it goes; otherwise
    // tokens would go on being drawn as selected.
    forEachToken(m_text->attributedString(),
        [](std::uint64_t, TokenAttachment&, TokenAttachmentCell& cell) { cell.setTokenSelected(false); });
    TextFieldCell::endEditing(editor);
}

Ref<Object> TokenFieldCell::clone() const
{
    Ref<TokenFieldCell> copy = objectCast<TokenFieldCell>(TextFieldCell::clone());
    if (!copy)
        return nullptr;
    // The fields are copied directly, because each setter would rebuild the text. The one rebuild
    // afterwards gives the copy its own attachments, with the copy and not this cell as their
    // delegate.
    copy->m_delegate = m_delegate;
    copy->m_tokenizingCharacters = m_tokenizingCharacters;
    copy->m_tokenStyle = m_tokenStyle;
    copy->rebuildText();
    return copy;
}

void TokenFieldCell::encodeWithCoder(Coder& coder) const
{
    TextFieldCell::encodeWithCoder(coder);
    const auto style = static_cast<std::int32_t>(m_tokenStyle);
    const Value characters(m_tokenizingCharacters);
    if (coder.allowsKeyedCoding()) {
        coder.encodeInt32(style, StyleKey);
        coder.encodeObject(characters, TokenizingCharactersKey);
        return;
    }
    // The order and types must match decodeValues in initWithCoder, which reads the base class's
    // part first as well.
    coder.encodeValues("i@", &style, &characters);
}

Ref<TokenFieldCell> TokenFieldCell::createWithCoder(Coder& coder)
{
    auto cell = makeObject<TokenFieldCell>();
    return cell->initWithCoder(coder) ? cell : nullptr;
}

bool TokenFieldCell::initWithCoder(Coder& coder)
{
    if (!TextFieldCell::initWithCoder(coder))
        return false;
    std::int32_t style = 0;
    Value characters;
    if (coder.allowsKeyedCoding()) {
        style = coder.decodeInt32ForKey(StyleKey);
        characters = coder.decodeObjectForKey(TokenizingCharactersKey);
    } else {
        coder.decodeValues("i@", &style, &characters);
    }
    if (coder.failed())
        return false;
    // Numbers outside 0 to 4 don't become a TokenStyle; a stored 9 gives the default style.
    m_tokenStyle = style >= 0 && style <= 4 ? static_cast<TokenStyle>(style) : TokenStyle::Default;
    // A value that is missing or no string gives a comma.
    m_tokenizingCharacters = characters.stringIf() ? *characters.stringIf() : std::string(",");
    // Must follow the style and characters, which both shape the text. A value that is no array
    // goes through the setter, to be wrapped in a list where needed; an array just needs its text
    // made.
    if (!objectValue().isArray())
        setObjectValue(objectValue());
    else
        rebuildText();
    return true;
}

// Field ------------------------------------------------------------------------------------------

TokenField::TokenField(const Rect& frame)
    : TextField(frame)
{
}

Ref<TokenField> TokenField::create(const Rect& frame)
{
    Ref<TokenField> field = makeControl<TokenField>(frame);
    field->initTextField();
    return field;
}

Ref<TokenField> TokenField::createWithCoder(Coder& coder)
{
    auto field = makeObject<TokenField>(Rect {});
    return field->initWithCoder(coder) ? field : nullptr;
}

TokenStyle TokenField::tokenStyle() const
{
    Ref<TokenFieldCell> cell = tokenFieldCell();
    // The field may have no token field cell, in which case the getter answers with the default
    // and the setter does nothing.
    return cell ? cell->tokenStyle() : TokenStyle::Default;
}

void TokenField::setTokenStyle(TokenStyle style)
{
    if (Ref<TokenFieldCell> cell = tokenFieldCell())
        cell->setTokenStyle(style);
}

void TokenField::textDidChange(const Notification& notification)
{
    // Notifying others may release the last other reference to the field, so one is held to the
    // end.
    Ref<TokenField> keep = selfAs<TokenField>();
    TextField::textDidChange(notification);
    Ref<TextView> editor = objectCast<TextView>(notification.object());
    Ref<TokenFieldCell> cell = tokenFieldCell();
    // Acts for the field's own current editor; a notification from another text view is ignored.
    if (!editor || !cell || currentEditor() != editor)
        return;
    const CharacterSet tokenizers = cell->tokenizingCharacterSet();
    const std::string& typed = editor->string();
    bool tokenize = false;
    // Stops at the first tokenizing character. With a comma as tokenizer, "ann" stays as typed,
    // and the comma after it starts the conversion.
    for (std::size_t offset = 0; offset < typed.size() && !tokenize;)
        tokenize = tokenizers.contains(decodeUTF8(typed, offset));
    if (!tokenize)
        return;
    // Goes to objects and back. Tokens already there keep their represented objects but get new
    // attachments and cells.
    std::optional<AttributedString> tokens
        = cell->_attributedStringForRepresentedObjects(cell->_representedObjectsForText(editor->attributedString()));
    // If there are no objects, as when a lone comma was typed, the editor is emptied.
    const AttributedString text = tokens ? std::move(*tokens) : AttributedString();
    // The new cells get the field as their view before the editor shows them, so they find the
    // right palette.
    adoptTokens(text, selfAs<View>());
    editor->setAttributedString(text);
}

void TokenField::textViewDidChangeSelection(const Notification& notification)
{
    Ref<TextView> editor = objectCast<TextView>(notification.object());
    if (!editor || currentEditor() != editor)
        return;
    const Range selection = editor->selectedRange();
    forEachToken(editor->attributedString(), [&](std::uint64_t index, TokenAttachment&, TokenAttachmentCell& cell) {
        // The range is half open: {2, 3} selects tokens at 2, 3 and 4 but not at 5. A bare caret
        // selects none, so moving it also clears tokens selected before.
        cell.setTokenSelected(selection.length > 0 && index >= selection.location && index < maxRange(selection));
    });
}

} // namespace plat
