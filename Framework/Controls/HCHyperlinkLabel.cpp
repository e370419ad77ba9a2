/*
 * Finds the links in a label by laying its text out again in a private text view, which can say
 * where each character lies. Both resetCursorRects and mouseUp call _syncTextView first, so they
 * work on the present text, font and bounds. They then use containerOrigin in opposite directions:
 * the first moves link rectangles into the label, the second moves the click into the text
 * container.
 */
#include "Framework/Controls/HCHyperlinkLabel.h"

#include "Framework/Core/HCClass.h"
#include "Platform/Foundation/Workspace.h"
#include "Platform/Graphics/Cursor.h"
#include "Platform/Graphics/LayoutManager.h"

HC_DEFINE_CLASS(HCHyperlinkLabel)

namespace {

// Calls `body` with each stretch of text that links somewhere, and where it links.
void forEachLink(const plat::AttributedString& text, const std::function<void(plat::Range, const std::string&)>& body)
{
    // Steps one character at a time outside links and jumps past each link found: a link at
    // location 4 with length 5 is reported once, and the search goes on at 9. The max with index +
    // 1 makes sure the loop advances whatever range comes back.
    for (std::uint64_t index = 0; index < text.length();) {
        plat::Range range;
        const std::string link = text.linkAtIndex(index, &range);
        if (link.empty() || range.location == plat::NotFound) {
            ++index;
            continue;
        }
        body(range, link);
        index = std::max(index + 1, plat::maxRange(range));
    }
}

} // namespace

plat::Ref<HCHyperlinkLabel> HCHyperlinkLabel::create(const plat::Rect& frame)
{
    plat::Ref<HCHyperlinkLabel> label = makeControl<HCHyperlinkLabel>(frame);
    label->setEditable(false);
    label->setSelectable(false);
    label->setBezeled(false);
    label->setDrawsBackground(false);
    label->_HCSetUp();
    return label;
}

// Unlike create, this leaves the label settings as decoding set them. Returns null when decoding
// fails.
plat::Ref<HCHyperlinkLabel> HCHyperlinkLabel::createWithCoder(plat::Coder& coder)
{
    auto label = plat::makeObject<HCHyperlinkLabel>(plat::Rect {});
    if (!label->initWithCoder(coder))
        return nullptr;
    label->_HCSetUp();
    return label;
}

const plat::Ref<plat::TextView>& HCHyperlinkLabel::backingTextView()
{
    if (!m_backingTextView)
        m_backingTextView = plat::TextView::create({});
    return m_backingTextView;
}

void HCHyperlinkLabel::_syncTextView()
{
    plat::AttributedString text = attributedStringValue();
    if (text.length() == 0)
        return;
    const plat::Ref<plat::Font> labelFont = font();
    text.modifyAttributes({ 0, text.length() }, [&](plat::TextAttributes& attributes) { attributes.font = labelFont; });
    const plat::Ref<plat::TextView>& view = backingTextView();
    view->setAttributedString(text);
    // The cell's title rectangle gives the layout the width and position the label's own text has,
    // so rectangles found here fall on the drawn text.
    view->setFrame(cell()->titleRectForBounds(bounds()));
}

// A view frame at (2, 3) with its container at (5, 0) inside gives (7, 3); a click at (17, 8) in
// the label is then (10, 5) in the container.
plat::Point HCHyperlinkLabel::containerOrigin()
{
    const plat::Ref<plat::TextView>& view = backingTextView();
    const plat::Point inside = view->textContainerOrigin();
    return { view->frame().origin.x + inside.x, view->frame().origin.y + inside.y };
}

void HCHyperlinkLabel::resetCursorRects()
{
    _syncTextView();
    const plat::Ref<plat::TextView>& view = backingTextView();
    const plat::Point origin = containerOrigin();
    forEachLink(view->attributedString(), [&](plat::Range range, const std::string&) {
        for (const plat::Rect& rect : view->layoutManager()->rectsForCharacterRange(range))
            addCursorRect(plat::offsetRect(rect, origin.x, origin.y), plat::Cursor::pointingHandCursor());
    });
}

void HCHyperlinkLabel::mouseUp(const plat::Ref<plat::Event>& event)
{
    if (!event)
        return;
    _syncTextView();
    const plat::Ref<plat::TextView>& view = backingTextView();
    const plat::Point origin = containerOrigin();
    const plat::Point local = convertPointFromView(event->locationInWindow(), nullptr);
    const plat::Point point { local.x - origin.x, local.y - origin.y };
    const plat::Ref<plat::LayoutManager>& layout = view->layoutManager();
    const std::uint64_t index = layout->characterIndexForPoint(point);
    // Also ends the search when the backing view holds no text, before a character is asked for.
    if (index >= view->length())
        return;
    // The nearest character is only the one clicked when the point lies on it.
    bool onCharacter = false;
    for (const plat::Rect& rect : layout->rectsForCharacterRange({ index, 1 }))
        onCharacter = onCharacter || plat::containsPoint(rect, point);
    if (!onCharacter)
        return;
    const std::string link = view->attributedString().linkAtIndex(index);
    if (!link.empty())
        plat::Workspace::sharedWorkspace()->openURL(link);
}
