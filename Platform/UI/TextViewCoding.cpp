// The text view's archive: the view part, the plain text, the typing attributes, the colours,
// the container inset and the settings.
#include "Platform/Foundation/Coder.h"
#include "Platform/Graphics/Color.h"
#include "Platform/Graphics/Font.h"
#include "Platform/Graphics/TextStorage.h"
#include "Platform/UI/TextView.h"

#include <cmath>

namespace plat {

namespace {

    // The keys are the contract with archives already written: encodeWithCoder and initWithCoder
    // must use the same strings, and renaming one makes old entries unreachable under the new
    // name.
    constexpr std::string_view TextKey = "TextViewText";
    constexpr std::string_view FontKey = "TextViewFont";
    constexpr std::string_view TextColorKey = "TextViewTextColor";
    constexpr std::string_view AlignmentKey = "TextViewAlignment";
    constexpr std::string_view BackgroundColorKey = "TextViewBackgroundColor";
    constexpr std::string_view InsertionPointColorKey = "TextViewInsertionPointColor";
    constexpr std::string_view SelectionColorKey = "TextViewSelectedTextBackgroundColor";
    constexpr std::string_view InsetKey = "TextViewContainerInset";
    constexpr std::string_view FlagsKey = "TextViewFlags";

    namespace Flag {
        // Apart from FieldEditor, a set bit means that a property is off. A word of 0 is therefore
        // an editable, selectable view that draws its background, completes text and is no field
        // editor. A read-only field editor with the other properties on is 1 + 4 = 5.
        constexpr std::int64_t NotEditable = 1 << 0;
        constexpr std::int64_t NotSelectable = 1 << 1;
        constexpr std::int64_t FieldEditor = 1 << 2;
        constexpr std::int64_t DoesNotDrawBackground = 1 << 3;
        constexpr std::int64_t NoAutomaticTextCompletion = 1 << 4;
    } // namespace Flag

    // Insets beyond this are no geometry a view could show.
    constexpr double LargestInset = 1e6;

    // Lets an unset font or colour be written as a null value, so it still fills its place in the
    // sequential form.
    Value objectOrNull(const Ref<Object>& object)
    {
        return object ? Value(object) : Value();
    }

} // namespace

void TextView::encodeWithCoder(Coder& coder) const
{
    // The view part goes first because initWithCoder reads it first, and the sequential form has
    // nothing but order to go by.
    View::encodeWithCoder(coder);
    std::int64_t flags = 0;
    flags |= m_editable ? 0 : Flag::NotEditable;
    flags |= m_selectable ? 0 : Flag::NotSelectable;
    flags |= m_fieldEditor ? Flag::FieldEditor : 0;
    flags |= m_drawsBackground ? 0 : Flag::DoesNotDrawBackground;
    flags |= m_automaticTextCompletion ? 0 : Flag::NoAutomaticTextCompletion;
    const Value text(string());
    const Value font = objectOrNull(m_typingAttributes.font);
    const Value textColor = objectOrNull(m_typingAttributes.color);
    const Value background = objectOrNull(m_backgroundColor);
    const Value caret = objectOrNull(m_insertionPointColor);
    const Value selection = objectOrNull(m_selectedTextBackgroundColor);
    const Value inset(stringFromSize(m_inset));
    // Held as 32 bits to match the "i" that the sequential form writes and reads.
    const auto alignment = static_cast<std::int32_t>(m_typingAttributes.paragraphStyle.alignment);
    if (coder.allowsKeyedCoding()) {
        coder.encodeObject(text, TextKey);
        coder.encodeObject(font, FontKey);
        coder.encodeObject(textColor, TextColorKey);
        coder.encodeInt32(alignment, AlignmentKey);
        coder.encodeObject(background, BackgroundColorKey);
        coder.encodeObject(caret, InsertionPointColorKey);
        coder.encodeObject(selection, SelectionColorKey);
        coder.encodeObject(inset, InsetKey);
        coder.encodeInt64(flags, FlagsKey);
        return;
    }
    // Without keys, the type string and the order of the values are the format. They must match
    // the two decodeValues calls in initWithCoder exactly: seven objects, then the alignment and
    // the flags.
    coder.encodeValues("@@@@@@@", &text, &font, &textColor, &background, &caret, &selection, &inset);
    coder.encodeValues("iq", &alignment, &flags);
}

Ref<TextView> TextView::createWithCoder(Coder& coder)
{
    auto view = makeObject<TextView>(Rect {});
    // When decoding fails the new view is dropped, so the caller gets null instead of a
    // half-filled view.
    return view->initWithCoder(coder) ? view : nullptr;
}

// Decodes into locals, checks the coder once, then applies the values. If this class's part fails
// to decode, the text view's own fields are left alone, though the view part has been read by
// then.
bool TextView::initWithCoder(Coder& coder)
{
    if (!View::initWithCoder(coder))
        return false;
    Value text, font, textColor, background, caret, selection, inset;
    std::int32_t alignment = static_cast<std::int32_t>(TextAlignment::Natural);
    std::int64_t flags = 0;
    if (coder.allowsKeyedCoding()) {
        text = coder.decodeObjectForKey(TextKey);
        font = coder.decodeObjectOfClass(Font::staticClass(), FontKey);
        textColor = coder.decodeObjectOfClass(Color::staticClass(), TextColorKey);
        // Asking first keeps Natural for an archive that has no alignment entry; decoding
        // regardless would overwrite it.
        if (coder.containsValueForKey(AlignmentKey))
            alignment = coder.decodeInt32ForKey(AlignmentKey);
        background = coder.decodeObjectOfClass(Color::staticClass(), BackgroundColorKey);
        caret = coder.decodeObjectOfClass(Color::staticClass(), InsertionPointColorKey);
        selection = coder.decodeObjectOfClass(Color::staticClass(), SelectionColorKey);
        inset = coder.decodeObjectForKey(InsetKey);
        flags = coder.decodeInt64ForKey(FlagsKey);
    } else {
        coder.decodeValues("@@@@@@@", &text, &font, &textColor, &background, &caret, &selection, &inset);
        coder.decodeValues("iq", &alignment, &flags);
    }
    if (coder.failed())
        return false;
    // The sequential form carries objects without a check of their kind; what is missing or of
    // another kind keeps the new view's default.
    TextAttributes attributes = m_typingAttributes;
    // The cast gives null for a missing value or an object of another kind, so the attribute
    // copied from the new view stays in place.
    if (Ref<Font> decoded = objectCast<Font>(font.object()))
        attributes.font = decoded;
    if (Ref<Color> decoded = objectCast<Color>(textColor.object()))
        attributes.color = decoded;
    // The number is checked before the cast so that no value outside 0 to 4 becomes a
    // TextAlignment; a stored 7 gives Natural.
    attributes.paragraphStyle.alignment
        = alignment >= 0 && alignment <= 4 ? static_cast<TextAlignment>(alignment) : TextAlignment::Natural;
    if (Ref<Color> decoded = objectCast<Color>(background.object()))
        m_backgroundColor = decoded;
    if (Ref<Color> decoded = objectCast<Color>(caret.object()))
        m_insertionPointColor = decoded;
    if (Ref<Color> decoded = objectCast<Color>(selection.object()))
        m_selectedTextBackgroundColor = decoded;
    if (const std::string* insetText = inset.stringIf()) {
        // Both sides must pass or neither is taken: {5, -1} keeps the whole previous inset. The
        // finite test turns away NaN and infinities, and the limits themselves, 0 and
        // LargestInset, are allowed.
        if (std::optional<Size> size = sizeFromString(*insetText); size && std::isfinite(size->width)
            && std::isfinite(size->height) && size->width >= 0 && size->height >= 0 && size->width <= LargestInset
            && size->height <= LargestInset)
            m_inset = *size;
    }
    m_editable = !(flags & Flag::NotEditable);
    // Editable text has to be selectable, so that bit wins. Flags of 2 (not selectable, yet
    // editable) give a selectable view, while flags of 3 turn both off.
    m_selectable = !(flags & Flag::NotSelectable) || m_editable;
    m_drawsBackground = !(flags & Flag::DoesNotDrawBackground);
    m_automaticTextCompletion = !(flags & Flag::NoAutomaticTextCompletion);
    if (flags & Flag::FieldEditor)
        setFieldEditor(true);
    setTypingAttributes(std::move(attributes));
    // A text value that is missing or no string gives an empty text instead of failing the decode.
    setString(text.stringIf() ? *text.stringIf() : std::string());
    // The inset was written straight to its field above, so the container's size is brought up to
    // date at the end.
    updateContainerSize();
    return true;
}

} // namespace plat
