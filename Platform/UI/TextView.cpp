/*
 * Edits, selects, scrolls and draws text held in a text storage and laid out by one layout manager
 * in one container. User edits pass through `replaceUserText`, which filters the text, asks the
 * delegate, changes the storage, moves the caret, calls the undo hook and reports the change; the
 * setters change the storage directly, without asking. As a field editor the view holds a single
 * line and scrolls sideways instead of down. Two flags track the editing session: `m_sessionOpen`
 * says an end is still to be reported, `m_didBeginEditing` that the begin has been.
 */
#include "Platform/UI/TextView.h"

#include "Platform/Display/WindowServer.h"
#include "Platform/Foundation/Text.h"
#include "Platform/Graphics/Color.h"
#include "Platform/Graphics/Cursor.h"
#include "Platform/Graphics/Font.h"
#include "Platform/Graphics/GraphicsContext.h"
#include "Platform/Graphics/LayoutManager.h"
#include "Platform/Graphics/TextContainer.h"
#include "Platform/Graphics/TextStorage.h"
#include "Platform/UI/Window.h"

#include <algorithm>
#include <cmath>

namespace plat {

PLAT_DEFINE_CLASS(TextView)

// Delegate defaults --------------------------------------------------------------------------------

bool TextViewDelegate::textShouldBeginEditing(TextView&)
{
    // The questions default to yes, so a delegate overrides just those it wants to refuse.
    return true;
}
bool TextViewDelegate::textShouldEndEditing(TextView&)
{
    return true;
}
void TextViewDelegate::textDidBeginEditing(const Notification&)
{
}
void TextViewDelegate::textDidChange(const Notification&)
{
}
void TextViewDelegate::textDidEndEditing(const Notification&)
{
}
bool TextViewDelegate::textViewShouldChangeTextInRange(TextView&, Range, std::string_view)
{
    return true;
}
bool TextViewDelegate::textViewDoCommandBySelector(TextView&, Selector)
{
    return false;
}

void TextViewDelegate::textViewWillAttemptResignFirstResponder(TextView&)
{
}

void TextViewDelegate::textViewDidChangeSelection(const Notification&)
{
}

namespace {

    // The delegate's interface with a reference that keeps it alive for the call.
    struct DelegateCall {
        explicit DelegateCall(const TextView& view)
            : object(view.delegate())
            , interface(dynamic_cast<TextViewDelegate*>(object.get()))
        {
        }
        // Must stay declared before `interface`, which is initialised from it. With no delegate,
        // or one of another type, `interface` is null, hence the tests at each call.
        Ref<Object> object;
        TextViewDelegate* interface;
    };

} // namespace

TextView::TextView(const Rect& frame)
    : View(frame)
{
    registerActionsOnce();
    m_storage = TextStorage::create();
    m_layoutManager = LayoutManager::create();
    // The height has no bound, so the text can grow down past the view and be scrolled to.
    m_container = TextContainer::create({ std::max(0.0, frame.size.width), TextContainer::Unbounded });
    m_container->setWidthTracksTextView(true);
    // Container, layout manager and storage are linked here, before anything asks for layout.
    m_layoutManager->setTextContainer(m_container);
    m_storage->addLayoutManager(m_layoutManager);
    m_typingAttributes.font = Font::systemFontOfSize(Font::systemFontSize());
    m_typingAttributes.color = Color::systemColorNamed("textColor");
    m_layoutManager->setDefaultAttributes(m_typingAttributes);
    m_backgroundColor = Color::systemColorNamed("textBackgroundColor");
    m_insertionPointColor = Color::systemColorNamed("textColor");
    m_selectedTextBackgroundColor = Color::systemColorNamed("selectedTextBackgroundColor");
}

// Text system geometry -----------------------------------------------------------------------------

void TextView::setTextContainerInset(Size inset)
{
    m_inset = inset;
    updateContainerSize();
    setNeedsDisplay(true);
}

Point TextView::textContainerOrigin() const
{
    // Scrolling moves the container's origin against the scroll offset: an inset of 5 with a
    // scroll of 20 puts it at -15.
    return { m_inset.width - m_scroll.x, m_inset.height - m_scroll.y };
}

void TextView::setFrame(const Rect& frame)
{
    // The base class goes first because `updateContainerSize` reads the new bounds.
    View::setFrame(frame);
    updateContainerSize();
}

void TextView::updateContainerSize()
{
    if (!m_container->widthTracksTextView())
        return;
    // The inset counts on both sides: a width of 100 with an inset of 5 leaves 90. A view narrower
    // than its insets gets 0.
    const double width = std::max(0.0, bounds().size.width - 2 * m_inset.width);
    m_container->setSize({ width, m_container->size().height });
    // A new width can move the caret to another line or out of view, so it is scrolled back.
    scrollRangeToVisible({ movingEnd(), 0 });
}

// Text ---------------------------------------------------------------------------------------------

const std::string& TextView::string() const
{
    return m_storage->string();
}

std::uint64_t TextView::length() const
{
    return m_storage->length();
}

const AttributedString& TextView::attributedString() const
{
    return m_storage->attributedString();
}

std::string TextView::singleLine(std::string_view text) const
{
    // Outside field-editor mode the text goes through unchanged.
    if (!m_fieldEditor)
        return std::string(text);
    // One line: breaks and tabs become spaces, every other control character goes.
    std::string out;
    // The loop has no step of its own: `decodeUTF8` moves `offset` past each character it reads.
    for (std::size_t offset = 0; offset < text.size();) {
        const std::size_t start = offset;
        char32_t c = decodeUTF8(text, offset);
        // A carriage return and line feed count as one break, so "a\r\nb" becomes "a b" with a
        // single space.
        if (c == U'\r' && offset < text.size() && text[offset] == '\n')
            ++offset;
        if (c == U'\n' || c == U'\r' || c == U'\t' || c == 0x2028 || c == 0x2029)
            out += ' ';
        else if (c >= 0x20 && c != 0x7F && !(c >= 0x80 && c < 0xA0))
            out.append(text.substr(start, offset - start));
    }
    return out;
}

void TextView::setString(std::string_view text)
{
    // Replaces the text and its styles with one run in the typing attributes. Neither the
    // delegate's permission nor a change notice is involved; `select` may still report a moved
    // caret.
    m_storage->setAttributedString(AttributedString(singleLine(text), m_typingAttributes));
    m_goalX.reset();
    select({ length(), 0 }, length());
    setNeedsDisplay(true);
}

void TextView::setAttributedString(const AttributedString& text)
{
    // Text that has to be flattened loses its styles, because `setString` applies the typing
    // attributes. Text that is already one line keeps them.
    if (m_fieldEditor && singleLine(text.string()) != text.string()) {
        setString(text.string());
        return;
    }
    m_storage->setAttributedString(text);
    m_goalX.reset();
    select({ length(), 0 }, length());
    setNeedsDisplay(true);
}

void TextView::replaceCharactersInRange(Range range, std::string_view text)
{
    m_storage->replaceCharacters(range, AttributedString(singleLine(text), m_typingAttributes));
    // The text may now be shorter, so the caret is clamped: a selection at 10 in text cut to 4
    // characters becomes a caret at 4.
    select({ std::min(m_selection.location, length()), 0 }, std::min(m_anchor, length()));
    setNeedsDisplay(true);
}

// Look ---------------------------------------------------------------------------------------------

Ref<Font> TextView::font() const
{
    return m_typingAttributes.font;
}

void TextView::applyTypingAttributesToAll()
{
    m_layoutManager->setDefaultAttributes(m_typingAttributes);
    // The whole text takes the same attributes, so setting just the font, colour or alignment also
    // wipes out mixed styles.
    m_storage->setAttributes(m_typingAttributes, { 0, length() });
    scrollRangeToVisible({ movingEnd(), 0 });
    setNeedsDisplay(true);
}

void TextView::setFont(Ref<Font> font)
{
    // Null selects the system font, so the typing attributes always have one to lay text out with.
    m_typingAttributes.font = font ? std::move(font) : Font::systemFontOfSize(Font::systemFontSize());
    applyTypingAttributesToAll();
}

void TextView::setTextColor(Ref<Color> color)
{
    m_typingAttributes.color = std::move(color);
    applyTypingAttributesToAll();
}

void TextView::setAlignment(TextAlignment alignment)
{
    m_typingAttributes.paragraphStyle.alignment = alignment;
    applyTypingAttributesToAll();
}

void TextView::setTypingAttributes(TextAttributes attributes)
{
    m_typingAttributes = std::move(attributes);
    if (!m_typingAttributes.font)
        m_typingAttributes.font = Font::systemFontOfSize(Font::systemFontSize());
    // An attachment stands for one character of existing text, so newly typed text must not carry
    // it.
    m_typingAttributes.attachment = nullptr;
    // A field editor keeps clipping whatever the caller passed, since wrapping would break its
    // single line.
    if (m_fieldEditor)
        m_typingAttributes.paragraphStyle.lineBreakMode = LineBreakMode::ByClipping;
    applyTypingAttributesToAll();
}

void TextView::setBackgroundColor(Ref<Color> color)
{
    m_backgroundColor = std::move(color);
    setNeedsDisplay(true);
}

void TextView::setDrawsBackground(bool draws)
{
    m_drawsBackground = draws;
    setNeedsDisplay(true);
}

void TextView::setInsertionPointColor(Ref<Color> color)
{
    m_insertionPointColor = std::move(color);
    setNeedsDisplay(true);
}

void TextView::setSelectedTextBackgroundColor(Ref<Color> color)
{
    m_selectedTextBackgroundColor = std::move(color);
    setNeedsDisplay(true);
}

bool TextView::isOpaque() const
{
    // A translucent colour, say with an alpha of 0.5, lets what is behind show through, so the
    // view does not count as opaque.
    return m_drawsBackground && m_backgroundColor && m_backgroundColor->alphaComponent() >= 1;
}

// Behaviour ----------------------------------------------------------------------------------------

void TextView::setEditable(bool editable)
{
    m_editable = editable;
    // Editable implies selectable. This setter and `setSelectable` keep that up from both sides.
    if (editable)
        m_selectable = true;
    setNeedsDisplay(true);
}

void TextView::setSelectable(bool selectable)
{
    m_selectable = selectable;
    if (!selectable)
        m_editable = false;
    setNeedsDisplay(true);
}

void TextView::setFieldEditor(bool fieldEditor)
{
    // Set first, because `singleLine` and `setTypingAttributes` below act on it.
    m_fieldEditor = fieldEditor;
    TextAttributes attributes = m_typingAttributes;
    attributes.paragraphStyle.lineBreakMode = fieldEditor ? LineBreakMode::ByClipping : LineBreakMode::ByWordWrapping;
    if (fieldEditor)
        m_storage->setAttributedString(AttributedString(singleLine(string()), attributes));
    setTypingAttributes(std::move(attributes));
    // Flattening can shorten the text, as when a two-character line break becomes one space, so
    // the old position is clamped.
    select({ std::min(m_selection.location, length()), 0 }, std::min(m_anchor, length()));
}

// Selection ----------------------------------------------------------------------------------------

void TextView::setSelectedRange(Range range)
{
    // Both ends are clamped to the text: with 10 characters, a location of 8 and length of 5
    // select 8 to 10, and a location of 20 gives a caret at 10.
    const std::uint64_t start = std::min<std::uint64_t>(range.location, length());
    const std::uint64_t end = std::min<std::uint64_t>(maxRange(range), length());
    m_goalX.reset();
    select({ start, end - start }, start);
}

void TextView::select(Range range, std::uint64_t anchor)
{
    // Compared before the members are overwritten, so that setting the same range again sends no
    // notice.
    const bool moved = range != m_selection;
    m_selection = range;
    m_anchor = anchor;
    // Runs even for an unchanged range, since callers also come here after the text has changed
    // under it.
    scrollRangeToVisible({ movingEnd(), 0 });
    if (!moved)
        return;
    setNeedsDisplay(true);
    // The delegate or an observer may release the view, so this reference keeps it alive until the
    // method returns.
    Ref<TextView> keep = selfAs<TextView>();
    DelegateCall delegate(*this);
    Ref<Notification> notice = Notification::create(std::string(TextViewDidChangeSelectionNotification), self());
    if (delegate.interface)
        delegate.interface->textViewDidChangeSelection(*notice);
    NotificationCenter::defaultCenter()->post(notice);
}

std::uint64_t TextView::movingEnd() const
{
    // The end opposite the anchor. For a selection from 3 to 7, an anchor of 3 gives 7 and an
    // anchor of 7 gives 3.
    return m_anchor == m_selection.location ? maxRange(m_selection) : m_selection.location;
}

void TextView::scrollRangeToVisible(Range range)
{
    // The caret's rectangle in the view's coordinates without scrolling, with the padding beside it.
    Rect caret = m_layoutManager->insertionPointRectForCharacterIndex(std::min(range.location, length()));
    const double padding = m_container->lineFragmentPadding();
    // One point for the caret plus the padding on each side: a padding of 2 makes the rectangle 5
    // wide, so the caret does not stick to the view's edge.
    caret = { { caret.origin.x + m_inset.width - padding, caret.origin.y + m_inset.height },
        { 1 + 2 * padding, caret.size.height } };
    const Size visible = bounds().size;
    Point scroll = m_scroll;
    if (m_fieldEditor) {
        // Sideways only, and never further than the end of the text needs.
        const double textWidth = m_layoutManager->usedRectForTextContainer().size.width + 2 * m_inset.width;
        // Moves no further than needed: with 100 points visible and the caret's rectangle from 147
        // to 152, a scroll of 0 becomes 52.
        scroll.x = std::clamp(scroll.x, std::max(0.0, maxX(caret) - visible.width), std::max(0.0, caret.origin.x));
        // Pulls the text back after a deletion: when it shrinks to 120 points in a view of 100,
        // with the caret inside it, the scroll drops to 20.
        scroll.x = std::clamp(scroll.x, 0.0, std::max(0.0, std::max(textWidth, maxX(caret)) - visible.width));
    } else {
        scroll.y = std::clamp(scroll.y, std::max(0.0, maxY(caret) - visible.height), std::max(0.0, caret.origin.y));
    }
    if (scroll != m_scroll) {
        m_scroll = scroll;
        setNeedsDisplay(true);
    }
}

// Editing ------------------------------------------------------------------------------------------

bool TextView::shouldChangeTextInRange(Range range, std::string_view replacement)
{
    if (!m_editable)
        return false;
    Ref<TextView> keep = selfAs<TextView>();
    DelegateCall delegate(*this);
    // Asked until editing has begun. A refusal leaves the flag clear, so the next attempt asks
    // again.
    if (!m_didBeginEditing && delegate.interface && !delegate.interface->textShouldBeginEditing(*this))
        return false;
    if (delegate.interface && !delegate.interface->textViewShouldChangeTextInRange(*this, range, replacement))
        return false;
    if (!m_didBeginEditing) {
        // Set before the notices go out, so an edit made in response to them does not announce the
        // beginning twice. It follows both questions, so a refused edit announces nothing.
        m_didBeginEditing = true;
        // Opens a session here as well, since typing may go on after `endEditingWithMovement`
        // closed the last one while the view kept the focus.
        m_sessionOpen = true;
        Ref<Notification> notice = Notification::create(std::string(TextDidBeginEditingNotification), self());
        if (delegate.interface)
            delegate.interface->textDidBeginEditing(*notice);
        NotificationCenter::defaultCenter()->post(notice);
    }
    return true;
}

void TextView::didChangeText()
{
    Ref<TextView> keep = selfAs<TextView>();
    DelegateCall delegate(*this);
    Ref<Notification> notice = Notification::create(std::string(TextDidChangeNotification), self());
    if (delegate.interface)
        delegate.interface->textDidChange(*notice);
    NotificationCenter::defaultCenter()->post(notice);
}

bool TextView::replaceUserText(Range range, std::string text)
{
    Ref<TextView> keep = selfAs<TextView>();
    const std::uint64_t start = std::min<std::uint64_t>(range.location, length());
    // Clamped before use, as `substring` and the storage work with this range below.
    range = { start, std::min<std::uint64_t>(maxRange(range), length()) - start };
    // Noted before filtering, which can leave nothing of the text.
    const bool hadText = !text.empty();
    text = singleLine(text);
    // Refuses three cases: a view that is not editable, nothing to insert or delete, and text that
    // filtering emptied. The last keeps a lone control character typed into a field editor from
    // deleting the selection.
    if (!m_editable || (text.empty() && (range.length == 0 || hadText))) {
        WindowServer::shared().beep();
        return false;
    }
    if (!shouldChangeTextInRange(range, text))
        return false;
    // Built before the storage changes, while the old text can still be read. The range covers the
    // new text, in UTF-16 units: replacing "abc" at 5 with "hi" records 5 to 7, and the caret then
    // goes to 7.
    TextEdit edit { { range.location, utf16Length(text) }, substring(string(), range), text };
    m_storage->replaceCharacters(range, AttributedString(text, m_typingAttributes));
    m_goalX.reset();
    select({ maxRange(edit.range), 0 }, maxRange(edit.range));
    setNeedsDisplay(true);
    // Runs after the text and caret are in place and before the change is reported, so observers
    // find the edit already passed on for undo.
    if (m_undoHook)
        m_undoHook(*this, edit);
    didChangeText();
    return true;
}

void TextView::insertText(std::string_view text)
{
    replaceUserText(m_selection, std::string(text));
}

void TextView::deleteRange(Range range)
{
    if (range.length == 0) {
        WindowServer::shared().beep();
        return;
    }
    // A deletion is a replacement by empty text, so it gets the same questions, undo record and
    // notices as typing.
    replaceUserText(range, {});
}

bool TextView::endEditingWithMovement(TextMovement movement)
{
    Ref<TextView> keep = selfAs<TextView>();
    DelegateCall delegate(*this);
    // A refusal returns before the flags change, so the session stays open and can be ended later.
    if (delegate.interface && !delegate.interface->textShouldEndEditing(*this))
        return false;
    postDidEnd(movement);
    return true;
}

void TextView::endEditingWithoutAsking(Badge<Window>)
{
    // A session that has ended already is not reported a second time.
    if (m_sessionOpen)
        postDidEnd(TextMovement::Other);
}

void TextView::postDidEnd(TextMovement movement)
{
    Ref<TextView> keep = selfAs<TextView>();
    // Cleared before the notices, so a receiver that makes the view resign does not end the same
    // session again.
    m_sessionOpen = false;
    m_didBeginEditing = false;
    DelegateCall delegate(*this);
    // The movement travels as an integer in the user info, where receivers can read how the edit
    // ended.
    Ref<Notification> notice = Notification::create(std::string(TextDidEndEditingNotification), self(),
        { { std::string(TextMovementUserInfoKey), static_cast<std::int64_t>(movement) } });
    if (delegate.interface)
        delegate.interface->textDidEndEditing(*notice);
    NotificationCenter::defaultCenter()->post(notice);
    setNeedsDisplay(true);
}

// Responder ----------------------------------------------------------------------------------------

bool TextView::becomeFirstResponder()
{
    // The session opens with the focus, but its beginning is announced at the first change.
    // Leaving without a change therefore still reports an end.
    m_sessionOpen = true;
    m_didBeginEditing = false;
    setNeedsDisplay(true);
    return true;
}

bool TextView::resignFirstResponder()
{
    // An open session has to end first, and the delegate's refusal keeps the focus here. With the
    // session closed, nobody is asked.
    if (m_sessionOpen && !endEditingWithMovement(TextMovement::Other))
        return false;
    setNeedsDisplay(true);
    return true;
}

void TextView::_willAttemptResignFirstResponder()
{
    Ref<TextView> keep = selfAs<TextView>();
    DelegateCall call(*this);
    if (call.interface)
        call.interface->textViewWillAttemptResignFirstResponder(*this);
}

bool TextView::isActive() const
{
    Ref<Window> w = window();
    // All three must hold: being first responder in a window that is not key gives no caret and
    // the secondary selection colour.
    return w && w->isKeyWindow() && w->firstResponder().get() == this;
}

void TextView::viewWillMoveToSuperview(View* newSuperview)
{
    // Sent before the move, while the old superview is still there, and not for a view that had
    // none.
    if (m_fieldEditor && !newSuperview && superview())
        NotificationCenter::defaultCenter()->post(FieldEditorWillMoveToNilSuperviewNotification, self());
}

void TextView::viewDidMoveToSuperview()
{
    if (m_fieldEditor && superview())
        NotificationCenter::defaultCenter()->post(FieldEditorDidMoveToValidSuperviewNotification, self());
}

void TextView::viewWillMoveToWindow(Window* newWindow)
{
    // Leaving the window ends the session quietly: whoever removed the view has ended it already.
    if (!newWindow) {
        m_sessionOpen = false;
        m_didBeginEditing = false;
    }
}

void TextView::resetCursorRects()
{
    if (m_selectable)
        addCursorRect(visibleRect(), Cursor::IBeamCursor());
}

// Drawing ------------------------------------------------------------------------------------------

void TextView::drawRect(const Rect& dirtyRect)
{
    Ref<GraphicsContext> context = GraphicsContext::current();
    if (!context)
        return;
    context->saveGraphicsState();
    // Scrolled text lies partly outside the bounds, and the clip keeps it from being painted
    // there.
    context->clipToRect(bounds());
    if (m_drawsBackground && m_backgroundColor) {
        context->setFillColor(*m_backgroundColor);
        context->fillRect(intersectionRect(dirtyRect, bounds()));
    }
    const Point origin = textContainerOrigin();
    const bool active = isActive();
    // Drawn before the glyphs, so that the text stands on top of the highlight.
    if (m_selection.length > 0 && m_selectable) {
        Ref<Color> color
            = active ? m_selectedTextBackgroundColor : Color::systemColorNamed("secondarySelectedControlColor");
        if (color) {
            context->setFillColor(*color);
            // One selection can give several rectangles, one for each stretch of a line. They are
            // in container coordinates and need the origin added.
            for (const Rect& r : m_layoutManager->rectsForCharacterRange(m_selection))
                context->fillRect(offsetRect(r, origin.x, origin.y));
        }
    }
    m_layoutManager->drawGlyphsForGlyphRange({ 0, length() }, origin, this);
    // A caret stands for an empty selection, so it and the highlight above are never drawn
    // together.
    if (m_selection.length == 0 && m_editable && active && m_insertionPointColor) {
        Rect caret = m_layoutManager->insertionPointRectForCharacterIndex(m_selection.location);
        context->setFillColor(*m_insertionPointColor);
        // Snapped down to a whole point so the caret stays sharp: a position of 12.7 draws it from
        // 12 to 13.
        context->fillRect(
            { { std::floor(origin.x + caret.origin.x), origin.y + caret.origin.y }, { 1, caret.size.height } });
    }
    context->restoreGraphicsState();
}

} // namespace plat
