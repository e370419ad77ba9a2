/*
 * Answers text queries and drawing by forwarding them to one TextLayout, which a single private
 * method, layOut, rebuilds whole. Construction, a new container, storage or default attributes,
 * and the notifications from storage and container all run that method before they return, so a
 * query finds finished lines and never starts a layout itself. Glyph and character indices are the
 * same numbers here, which is why methods of both kinds pass their index on unconverted.
 * References into the layout's lines last only until the next rebuild.
 */
#include "Platform/Graphics/LayoutManager.h"

#include "Platform/Graphics/GraphicsContext.h"
#include "Platform/Graphics/Internal/TextLayout.h"
#include "Platform/Graphics/TextContainer.h"
#include "Platform/Graphics/TextStorage.h"

#include <atomic>

namespace plat {

namespace {

    // Relaxed order is enough because the count orders no other memory; it is only added to and
    // read.
    std::atomic<std::uint64_t> s_layoutPasses { 0 };

} // namespace

PLAT_DEFINE_CLASS(LayoutManager)

LayoutManager::LayoutManager()
    : m_layout(std::make_unique<detail::TextLayout>())
{
    // Without a container this lays out the empty text, which gives the extra line that the
    // fragment getters index before a storage or container arrives.
    layOut();
}

LayoutManager::~LayoutManager() = default;

// Keeps both directions of the link in step: the manager's m_container and the container's
// m_layoutManager. Null detaches the manager and leaves it with the empty layout. Setting the
// container it already has returns early and costs no layout pass.
void LayoutManager::setTextContainer(Ref<TextContainer> container)
{
    if (container == m_container)
        return;
    if (m_container)
        m_container->m_layoutManager.reset();
    if (container) {
        // The previous manager has to let go before the new link is written: its nested call
        // resets the container's m_layoutManager, which would otherwise wipe out the link to this
        // manager. That call also lays the previous manager out again as empty.
        if (Ref<LayoutManager> previous = container->layoutManager(); previous && previous.get() != this)
            previous->setTextContainer(nullptr);
        container->m_layoutManager = selfAs<LayoutManager>();
    }
    m_container = std::move(container);
    layOut();
}

void LayoutManager::setDefaultAttributes(TextAttributes attributes)
{
    m_defaultAttributes = std::move(attributes);
    layOut();
}

// The storage is held weakly, since it owns its managers and a strong reference back would keep
// both alive. With a null storage the next layout falls back to the empty text.
void LayoutManager::setTextStorage(Badge<TextStorage>, const Ref<TextStorage>& storage)
{
    m_storage = storage;
    layOut();
}

std::uint64_t LayoutManager::layoutPassCount()
{
    return s_layoutPasses.load(std::memory_order_relaxed);
}

void LayoutManager::layOut()
{
    s_layoutPasses.fetch_add(1, std::memory_order_relaxed);
    // The local reference keeps the storage alive until the layout has read its text.
    Ref<TextStorage> storage = textStorage();
    static const AttributedString s_empty;
    if (!m_container) {
        // Width 0 means unbounded to TextLayout, so this is one empty line without padding, styled
        // by the default attributes.
        m_layout->layOut(s_empty, 0, 0, m_defaultAttributes);
        return;
    }
    // An absent or destroyed storage still gets the container's width and padding, so the caret of
    // an empty text is placed as the default attributes' alignment asks.
    m_layout->layOut(storage ? storage->attributedString() : s_empty, m_container->size().width,
        m_container->lineFragmentPadding(), m_defaultAttributes);
}

// Glyphs and characters ---------------------------------------------------------------------------

std::uint64_t LayoutManager::numberOfGlyphs() const
{
    return m_layout->length();
}

// Growing to whole clusters is the entire conversion, in this direction and in the reverse one
// below. With a surrogate pair at units 3 and 4, the range at 3 of length 1 becomes the range at 3
// of length 2.
Range LayoutManager::glyphRangeForCharacterRange(Range characterRange, Range* actualCharacterRange) const
{
    Range range = m_layout->clusterRange(characterRange);
    if (actualCharacterRange)
        *actualCharacterRange = range;
    return range;
}

Range LayoutManager::characterRangeForGlyphRange(Range glyphRange, Range* actualGlyphRange) const
{
    Range range = m_layout->clusterRange(glyphRange);
    if (actualGlyphRange)
        *actualGlyphRange = range;
    return range;
}

// Line fragments ----------------------------------------------------------------------------------

std::size_t LayoutManager::lineFragmentCount() const
{
    // "a" and a line feed make two lines, the second one extra, so the answer is 1; an empty text
    // has only the extra line and answers 0.
    return m_layout->lines().size() - (m_layout->hasExtraLine() ? 1 : 0);
}

Rect LayoutManager::lineFragmentRectForGlyphAtIndex(std::uint64_t glyphIndex, Range* effectiveGlyphRange) const
{
    const detail::TextLayout::Line& line = m_layout->lines()[m_layout->lineIndexForCharacter(glyphIndex)];
    if (effectiveGlyphRange)
        *effectiveGlyphRange = line.characters;
    return line.fragment;
}

Rect LayoutManager::lineFragmentUsedRectForGlyphAtIndex(std::uint64_t glyphIndex, Range* effectiveGlyphRange) const
{
    const detail::TextLayout::Line& line = m_layout->lines()[m_layout->lineIndexForCharacter(glyphIndex)];
    if (effectiveGlyphRange)
        *effectiveGlyphRange = line.characters;
    return line.used;
}

// An empty range reports the line its caret stands in. When that is the extra line, the loop ends
// before reaching it and `body` is not called.
void LayoutManager::enumerateLineFragmentsForGlyphRange(
    Range glyphRange, const std::function<bool(const Rect&, const Rect&, Range)>& body) const
{
    const std::size_t count = lineFragmentCount();
    const std::size_t caretLine = m_layout->lineIndexForCharacter(glyphRange.location);
    for (std::size_t i = 0; i < count; ++i) {
        const detail::TextLayout::Line& line = m_layout->lines()[i];
        // Ranges are half-open, so touching ends do not meet. For glyphs 5 to 7, a line covering 0
        // to 5 fails because 5 > 5 is false, while a line covering 5 to 9 passes with 5 < 7 and 9
        // > 5.
        const bool meets = glyphRange.length
            ? line.characters.location < maxRange(glyphRange) && maxRange(line.characters) > glyphRange.location
            : i == caretLine;
        if (meets && !body(line.fragment, line.used, line.characters))
            break;
    }
}

Rect LayoutManager::extraLineFragmentRect() const
{
    return m_layout->hasExtraLine() ? m_layout->lines().back().fragment : Rect {};
}

Rect LayoutManager::extraLineFragmentUsedRect() const
{
    return m_layout->hasExtraLine() ? m_layout->lines().back().used : Rect {};
}

Rect LayoutManager::usedRectForTextContainer() const
{
    return m_layout->usedRect();
}

Rect LayoutManager::lineFragmentRectAtIndex(std::size_t lineIndex) const
{
    const auto& lines = m_layout->lines();
    return lineIndex < lines.size() ? lines[lineIndex].fragment : Rect {};
}

std::size_t LayoutManager::lineIndexForCharacterIndex(std::uint64_t index) const
{
    return m_layout->lineIndexForCharacter(index);
}

// Only y counts, so a point left or right of the text still finds the line at its height.
std::size_t LayoutManager::lineIndexForPoint(Point point) const
{
    return m_layout->lineIndexForY(point.y);
}

Range LayoutManager::lineCaretRangeForCharacterIndex(std::uint64_t index) const
{
    return m_layout->lineCaretRange(m_layout->lineIndexForCharacter(index));
}

// Glyph geometry ----------------------------------------------------------------------------------

Point LayoutManager::locationForGlyphAtIndex(std::uint64_t glyphIndex) const
{
    return m_layout->location(glyphIndex);
}

Rect LayoutManager::boundingRectForGlyphRange(Range glyphRange) const
{
    // An empty range goes through ungrown, so that it stays empty and yields the caret rectangle
    // at its location.
    return m_layout->boundingRect(glyphRange.length ? m_layout->clusterRange(glyphRange) : glyphRange);
}

Rect LayoutManager::boundingRectForCharacterRange(Range characterRange) const
{
    return boundingRectForGlyphRange(glyphRangeForCharacterRange(characterRange));
}

// Measures by building a throwaway storage, manager and container. The local `storage` must
// outlive the queries, because the manager refers to it only weakly. These layouts also add to
// layoutPassCount.
Point LayoutManager::lineOriginForFont(
    const Ref<Font>& font, TextAlignment alignment, double width, int typesetterBehavior)
{
    TextAttributes attributes;
    attributes.font = font;
    attributes.paragraphStyle.alignment = alignment;
    // A zero-width space: a line with a glyph position but no width of its own.
    Ref<TextStorage> storage = TextStorage::create(AttributedString("\xE2\x80\x8B", attributes));
    Ref<LayoutManager> manager = create();
    manager->setTypesetterBehavior(typesetterBehavior);
    Ref<TextContainer> container = TextContainer::create({ width, TextContainer::Unbounded });
    // Set before the container is attached, so the first layout in it already uses this padding.
    container->setLineFragmentPadding(2);
    manager->setTextContainer(container);
    storage->addLayoutManager(manager);
    const Rect fragment = manager->lineFragmentRectForGlyphAtIndex(0);
    const Point location = manager->locationForGlyphAtIndex(0);
    // The location is relative to its line fragment, so the fragment's origin is added to get
    // container coordinates.
    return { fragment.origin.x + location.x, fragment.origin.y + location.y };
}

std::vector<Rect> LayoutManager::rectsForCharacterRange(Range characterRange) const
{
    return m_layout->rects(characterRange);
}

Rect LayoutManager::insertionPointRectForCharacterIndex(std::uint64_t characterIndex) const
{
    return m_layout->caretRect(characterIndex);
}

// Points to characters ----------------------------------------------------------------------------

std::uint64_t LayoutManager::glyphIndexForPoint(Point point, double* fraction) const
{
    return m_layout->characterIndexForPoint(point, fraction);
}

std::uint64_t LayoutManager::characterIndexForPoint(Point point, double* fraction) const
{
    return m_layout->characterIndexForPoint(point, fraction);
}

std::uint64_t LayoutManager::insertionIndexForPoint(Point point) const
{
    return m_layout->insertionIndexForPoint(point);
}

std::uint64_t LayoutManager::nextInsertionIndex(std::uint64_t index) const
{
    return m_layout->nextCursorPosition(index);
}

std::uint64_t LayoutManager::previousInsertionIndex(std::uint64_t index) const
{
    return m_layout->previousCursorPosition(index);
}

std::uint64_t LayoutManager::nextWordEnd(std::uint64_t index) const
{
    return m_layout->nextWordEnd(index);
}

std::uint64_t LayoutManager::previousWordStart(std::uint64_t index) const
{
    return m_layout->previousWordStart(index);
}

Range LayoutManager::wordRangeAtIndex(std::uint64_t index) const
{
    return m_layout->wordRange(index);
}

// Drawing -----------------------------------------------------------------------------------------

void LayoutManager::drawGlyphsForGlyphRange(Range glyphRange, Point origin, Object* controlView) const
{
    // Without a current context nothing is drawn.
    if (Ref<GraphicsContext> context = GraphicsContext::current())
        m_layout->draw(*context, origin, glyphRange, controlView);
}

} // namespace plat
