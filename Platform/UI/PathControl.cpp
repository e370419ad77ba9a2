/*
 * Splits a file URL or absolute path into component cells, lays them out in a row with chevrons
 * between them, and tracks clicks on them. Drawing, hit testing and component lookup all go
 * through `componentRects`, so what is seen and what is clicked agree. The path cell owns the
 * components and pushes its font, enabled state and last/pressed flags into them through
 * `adoptComponents`, which has to run after each change to the list or to those settings. A click
 * sets the pressed flag while the mouse is down, then records the clicked component and sends the
 * action. The control only forwards to its cell.
 */
#include "Platform/UI/PathControl.h"

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Coder.h"
#include "Platform/Foundation/EventQueue.h"
#include "Platform/Foundation/Path.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Graphics/Color.h"
#include "Platform/Graphics/GraphicsContext.h"
#include "Platform/Graphics/Image.h"
#include "Platform/UI/ControlPalette.h"
#include "Platform/UI/Internal/CellDrawing.h"
#include "Platform/UI/Window.h"

#include <algorithm>
#include <cmath>

namespace plat {

PLAT_DEFINE_CLASS(PathComponentCell)
PLAT_DEFINE_CLASS(PathCell)
PLAT_DEFINE_CLASS(PathControl)

namespace {

    using Role = ControlPalette::Role;

    // Keyed archives find their values by these strings, so changing one makes values stored under
    // the old key unreachable.
    constexpr std::string_view URLKey = "PathURL";
    constexpr std::string_view ComponentsKey = "PathComponents";
    constexpr std::string_view BackgroundKey = "PathBackgroundColor";
    constexpr std::string_view ComponentURLKey = "PathComponentURL";

    constexpr double ImageHeight = 16;
    constexpr double ImageGap = 3;
    // Around the whole path, and the chevron between components with its room at each side.
    constexpr double EdgePadding = 4;
    constexpr double ChevronWidth = 5;
    constexpr double ChevronGap = 5;
    // 5 for the chevron plus 5 at each side makes 15 points between neighbours; layout and size
    // measurement both count it once less than there are components.
    constexpr double SeparatorWidth = ChevronWidth + 2 * ChevronGap;
    // What a component keeps when the path is short of room.
    constexpr double MinimumComponentWidth = 24;

    // Scales down only, keeping the proportions: 64 by 32 becomes 32 by 16, while 12 by 12 stays
    // as it is. Only the height is limited, so a wide image stays wide.
    Size componentImageSize(const Image& image)
    {
        const Size size = image.size();
        if (size.height <= ImageHeight || size.height <= 0)
            return size;
        return { std::round(size.width * ImageHeight / size.height), ImageHeight };
    }

    // The title cut after a character and ended with an ellipsis so it fits `width`; as it is when
    // it fits, and the ellipsis alone when nothing more does.
    std::string fittedTitle(const std::string& title, const Ref<Font>& font, double width)
    {
        // The title is tried whole first because the search below considers only shortened titles,
        // each of which carries the ellipsis.
        if (detail::lineSize(title, font).width <= width)
            return title;
        static const std::string ellipsis = "\u2026";
        // Where each character starts, and the end.
        std::vector<std::size_t> starts;
        // In UTF-8 the bytes after the first of a character have the form 10xxxxxx. Skipping them
        // keeps a cut from landing inside a character and leaving invalid text.
        for (std::size_t i = 0; i < title.size(); ++i) {
            if ((static_cast<unsigned char>(title[i]) & 0xC0) != 0x80)
                starts.push_back(i);
        }
        starts.push_back(title.size());
        const auto prefix = [&](std::size_t characters) { return title.substr(0, starts[characters]) + ellipsis; };
        // The most characters, fewer than all, whose prefix fits with the ellipsis.
        std::size_t low = 0, high = starts.size() - 2;
        while (low < high) {
            // Rounding up keeps the search moving: with low 3 and high 4 it tries 4, whereas
            // rounding down would try 3 and, if that fits, leave low at 3 forever.
            const std::size_t mid = (low + high + 1) / 2;
            if (detail::lineSize(prefix(mid), font).width <= width)
                low = mid;
            else
                high = mid - 1;
        }
        // When no character fits, low is 0 and the ellipsis is returned even if it is itself wider
        // than `width`; the caller's clipping has to deal with that.
        return prefix(low);
    }

    // The path elements of a URL or path, each with the path up to it: "/a/b" gives ("a", "/a")
    // and ("b", "/a/b").
    std::vector<std::pair<std::string, std::string>> pathElements(std::string_view url)
    {
        std::string path;
        // File URLs are tried first, then absolute paths. Text that is neither leaves `path`
        // empty, which gives no elements and so an empty path cell.
        if (std::optional<std::string> decoded = pathFromFileURL(url))
            path = *decoded;
        else if (!url.empty() && url.front() == '/')
            path = stringByStandardizingPath(url);
        std::vector<std::pair<std::string, std::string>> elements;
        std::string upTo;
        std::size_t start = 0;
        // Empty stretches between slashes are skipped, so a leading, doubled or trailing slash
        // adds no element, and "/" alone gives none. For "/a/b" the stretch before the first slash
        // is empty, then "a" is taken from 1 to 2 and "b" from 3 to 4.
        while (start < path.size()) {
            const std::size_t end = std::min(path.find('/', start), path.size());
            if (end > start) {
                upTo += "/" + path.substr(start, end - start);
                elements.emplace_back(path.substr(start, end - start), upTo);
            }
            start = end + 1;
        }
        return elements;
    }

} // namespace

// Component ------------------------------------------------------------------------------------

Ref<PathComponentCell> PathComponentCell::create()
{
    auto cell = makeObject<PathComponentCell>();
    cell->initTextCell("");
    return cell;
}

// The gap counts only when there is both an image and a title. A 16 by 16 image beside a title of
// 30.2 by 14 measures 49.2 by 16 and is rounded up to 50 by 16, so that the title is not shortened
// for want of a fraction of a point.
Size PathComponentCell::cellSizeForBounds(const Rect& bounds) const
{
    const std::string title = stringValue();
    Size size = title.empty() ? Size {} : detail::lineSize(title, font());
    if (const Ref<Image>& picture = image()) {
        const Size imageSize = componentImageSize(*picture);
        size = { size.width + imageSize.width + (title.empty() ? 0 : ImageGap),
            std::max(size.height, imageSize.height) };
    }
    return fittedToBounds({ std::ceil(size.width), std::ceil(size.height) }, bounds);
}

// The order of the tests is the precedence: disabled wins over pressed, and pressed wins over the
// component's place in the path.
Ref<Color> PathComponentCell::textColor(View* controlView) const
{
    const ControlPalette& palette = paletteFor(controlView);
    if (!isEnabled())
        return palette.color(Role::DisabledText);
    if (m_pressed)
        return palette.color(Role::PressedText);
    return palette.color(m_isLast ? Role::Text : Role::SecondaryText);
}

void PathComponentCell::drawInteriorWithFrame(const Rect& cellFrame, View* controlView)
{
    double x = minX(cellFrame);
    const std::string title = stringValue();
    if (const Ref<Image>& picture = image()) {
        const Size size = componentImageSize(*picture);
        // The top is rounded to a whole coordinate after centring, and a disabled component's
        // image is drawn at half strength to go with its disabled text colour.
        detail::drawImage(*picture, makeRect(x, std::round(midY(cellFrame) - size.height / 2), size.width, size.height),
            isEnabled() ? 1.0 : 0.5);
        x += size.width + (title.empty() ? 0 : ImageGap);
    }
    if (title.empty())
        return;
    // The title gets whatever the image leaves. The width is held at zero when the image alone
    // fills the frame, since a negative one would make no sense to the fitting and drawing calls.
    const Rect titleRect = makeRect(x, minY(cellFrame), std::max(0.0, maxX(cellFrame) - x), cellFrame.size.height);
    const std::string shown = fittedTitle(title, font(), titleRect.size.width);
    detail::drawLine(
        shown, detail::lineSize(shown, font()), font(), textColor(controlView), titleRect, TextAlignment::Left);
}

// Only the URL is carried over here. The last and pressed flags depend on the path a component
// belongs to, and `PathCell::clone` sets them on its copies through `adoptComponents`.
Ref<Object> PathComponentCell::clone() const
{
    Ref<PathComponentCell> copy = objectCast<PathComponentCell>(Cell::clone());
    if (copy)
        copy->m_url = m_url;
    return copy;
}

void PathComponentCell::encodeWithCoder(Coder& coder) const
{
    Cell::encodeWithCoder(coder);
    const Value url(m_url);
    // Without keys, values are told apart by their order alone, so this one must follow the base
    // class's values here and in `initWithCoder` alike.
    if (coder.allowsKeyedCoding())
        coder.encodeObject(url, ComponentURLKey);
    else
        coder.encodeValues("@", &url);
}

Ref<PathComponentCell> PathComponentCell::createWithCoder(Coder& coder)
{
    auto cell = makeObject<PathComponentCell>();
    return cell->initWithCoder(coder) ? cell : nullptr;
}

bool PathComponentCell::initWithCoder(Coder& coder)
{
    if (!Cell::initWithCoder(coder))
        return false;
    Value url;
    if (coder.allowsKeyedCoding())
        url = coder.decodeObjectForKey(ComponentURLKey);
    else
        coder.decodeValues("@", &url);
    if (coder.failed())
        return false;
    // A value that is not a string counts as no URL rather than as a failed decode.
    m_url = url.stringIf() ? *url.stringIf() : std::string();
    return true;
}

// Path cell ------------------------------------------------------------------------------------

Ref<PathCell> PathCell::create()
{
    auto cell = makeObject<PathCell>();
    cell->initPathCell();
    return cell;
}

void PathCell::initPathCell()
{
    initTextCell("");
}

// Virtual, so a subclass can have `setURL` build its own kind of component.
const Class& PathCell::pathComponentCellClass() const
{
    return PathComponentCell::staticClass();
}

void PathCell::setURL(std::string_view url)
{
    m_url = std::string(url);
    std::vector<Ref<PathComponentCell>> cells;
    const Class& cls = pathComponentCellClass();
    for (const auto& [title, upTo] : pathElements(url)) {
        // A class that cannot create instances, or creates something other than a path component,
        // is replaced by the plain component cell. The list thus never receives a null, which the
        // layout and drawing loops would dereference.
        Ref<PathComponentCell> component
            = objectCast<PathComponentCell>(cls.canCreate() ? cls.createInstance() : nullptr);
        if (!component)
            component = PathComponentCell::create();
        component->setStringValue(title);
        // Each component's URL is built from the decoded path up to it, not cut from the text
        // passed in. For "/a/b" the second component is titled "b" and gets the file URL of
        // "/a/b".
        component->setURL(fileURLWithPath(upTo));
        cells.push_back(std::move(component));
    }
    m_components = std::move(cells);
    m_clicked.reset();
    adoptComponents();
}

void PathCell::setPathComponentCells(std::vector<Ref<PathComponentCell>> cells)
{
    // The other methods dereference the entries without checking, so nulls have to go before the
    // list is stored.
    std::erase(cells, nullptr);
    m_components = std::move(cells);
    m_clicked.reset();
    adoptComponents();
}

// Overwrites the font and enabled state of each component, including those a host set on its own
// cells. The last flag follows the position in the list, so it would be stale after any change of
// the list without this call. A press in progress is dropped too.
void PathCell::adoptComponents()
{
    for (std::size_t i = 0; i < m_components.size(); ++i) {
        PathComponentCell& component = *m_components[i];
        component.setFont(font());
        component.setEnabled(isEnabled());
        component.m_isLast = i + 1 == m_components.size();
        component.m_pressed = false;
    }
    updateControlView();
}

void PathCell::setFont(Ref<Font> font)
{
    // The base class stores the font first because `adoptComponents` reads it back through
    // `font()`; the other way round the components would get the old one.
    Cell::setFont(std::move(font));
    adoptComponents();
}

void PathCell::setEnabled(bool enabled)
{
    Cell::setEnabled(enabled);
    adoptComponents();
}

void PathCell::setControlSize(ControlSize size)
{
    Cell::setControlSize(size);
    adoptComponents();
}

void PathCell::setBackgroundColor(Ref<Color> color)
{
    m_backgroundColor = std::move(color);
    updateControlView();
}

// With widths 60, 50 and 40 in a frame 148 wide, the total is 180 with separators and the room is
// 140, so 40 must go. The first gives 36 and stops at 24, the second gives the remaining 4. The
// rectangles then run from 4 to 28, 43 to 89 and 104 to 144.
std::vector<Rect> PathCell::componentRects(const Rect& cellFrame) const
{
    std::vector<double> widths;
    double total = 0;
    for (const Ref<PathComponentCell>& component : m_components) {
        widths.push_back(component->cellSize().width);
        total += widths.back();
    }
    // The check keeps the unsigned count minus one from wrapping around when there are no
    // components.
    if (!widths.empty())
        total += SeparatorWidth * static_cast<double>(widths.size() - 1);
    // Short of room, the components before the last give up width, the first ones first.
    double excess = total - (cellFrame.size.width - 2 * EdgePadding);
    for (std::size_t i = 0; excess > 0 && i + 1 < widths.size(); ++i) {
        // The inner maximum lets a component already narrower than the minimum give nothing,
        // instead of growing.
        const double giving = std::min(excess, std::max(0.0, widths[i] - MinimumComponentWidth));
        widths[i] -= giving;
        excess -= giving;
    }
    std::vector<Rect> rects;
    double x = minX(cellFrame) + EdgePadding;
    for (double width : widths) {
        // Once all the others are at their minimum, this limit is what cuts the last component.
        // One that would start past the right edge gets a width of zero, so there is still one
        // rectangle per component and indexes match `m_components`.
        const double right = std::min(x + width, maxX(cellFrame) - EdgePadding);
        rects.push_back(makeRect(x, minY(cellFrame), std::max(0.0, right - x), cellFrame.size.height));
        x += width + SeparatorWidth;
    }
    return rects;
}

// Left and top edges count as inside, right and bottom ones do not, so a zero-width component can
// never be hit. Points on a chevron or in the edge padding give null.
Ref<PathComponentCell> PathCell::pathComponentCellAtPoint(Point point, const Rect& cellFrame, View*) const
{
    if (point.y < minY(cellFrame) || point.y >= maxY(cellFrame))
        return nullptr;
    const std::vector<Rect> rects = componentRects(cellFrame);
    for (std::size_t i = 0; i < rects.size(); ++i) {
        if (point.x >= minX(rects[i]) && point.x < maxX(rects[i]))
            return m_components[i];
    }
    return nullptr;
}

Rect PathCell::rectOfPathComponentCell(const PathComponentCell& cell, const Rect& cellFrame, View*) const
{
    const std::vector<Rect> rects = componentRects(cellFrame);
    for (std::size_t i = 0; i < m_components.size(); ++i) {
        // Components are matched by identity, so an equal copy of a component is not found.
        if (m_components[i].get() == &cell)
            return rects[i];
    }
    return {};
}

Size PathCell::cellSizeForBounds(const Rect& bounds) const
{
    double width = 2 * EdgePadding;
    // Measuring sample text gives a path without components, or with small ones, the height of at
    // least one line. Widths of 60, 50 and 40 come to 8 + 150 + 30 = 188.
    double height = detail::lineSize("Xy", font()).height;
    for (std::size_t i = 0; i < m_components.size(); ++i) {
        const Size size = m_components[i]->cellSize();
        width += size.width + (i ? SeparatorWidth : 0);
        height = std::max(height, size.height);
    }
    return fittedToBounds({ std::ceil(width), std::ceil(height + 4) }, bounds);
}

void PathCell::drawWithFrame(const Rect& cellFrame, View* controlView)
{
    // The background goes first so that it lies beneath the path, and the focus ring last so that
    // neither covers it.
    if (m_backgroundColor)
        detail::fillRect(cellFrame, *m_backgroundColor);
    drawInteriorWithFrame(cellFrame, controlView);
    if (_shouldDrawFocusRing(controlView))
        drawFocusRingWithFrame(cellFrame, controlView);
}

void PathCell::drawInteriorWithFrame(const Rect& cellFrame, View* controlView)
{
    if (m_components.empty()) {
        // The placeholder, in the secondary colour.
        if (!placeholderString().empty()) {
            const Rect rect = insetRect(cellFrame, EdgePadding, 0);
            detail::drawLine(placeholderString(), detail::lineSize(placeholderString(), font()), font(),
                paletteFor(controlView).color(Role::SecondaryText), rect, TextAlignment::Left);
        }
        return;
    }
    const std::vector<Rect> rects = componentRects(cellFrame);
    Ref<GraphicsContext> context = GraphicsContext::current();
    const Ref<Color>& chevron = paletteFor(controlView).color(Role::SecondaryText);
    for (std::size_t i = 0; i < rects.size(); ++i) {
        // Each component is clipped to its own rectangle because an image or a lone ellipsis may
        // be wider than the room left. The state is restored before the chevron is drawn, which
        // lies outside that rectangle and would be clipped away.
        if (context) {
            context->saveGraphicsState();
            context->clipToRect(rects[i]);
        }
        m_components[i]->drawInteriorWithFrame(rects[i], controlView);
        if (context)
            context->restoreGraphicsState();
        if (i + 1 == rects.size() || !context)
            continue;
        // A chevron pointing right, half-way to the next component.
        const double x = maxX(rects[i]) + ChevronGap;
        // The chevron is 5 wide and 8 high. In a frame from 0 to 22 its arms start at 7 and 15 and
        // meet at 11.
        const double h = std::round(ChevronWidth * 1.6);
        const double top = std::round(midY(cellFrame) - h / 2);
        const bool flipped = detail::currentSpaceIsFlipped();
        const double y0 = flipped ? top : top + h;
        const double y1 = flipped ? top + h : top;
        context->saveGraphicsState();
        context->setStrokeColor(*chevron);
        context->setLineWidth(1.25);
        context->strokePath(GraphicsPath({ { PathElementType::MoveTo, { Point { x, y0 } } },
            { PathElementType::LineTo, { Point { x + ChevronWidth, midY(makeRect(x, top, 1, h)) } } },
            { PathElementType::LineTo, { Point { x, y1 } } } }));
        context->restoreGraphicsState();
    }
}

// Marks `pressed` and clears the others; null clears them all. Nothing is redrawn when no flag
// changed, which spares a redraw for each drag event within the same component.
void PathCell::setPressed(const PathComponentCell* pressed, View* controlView)
{
    bool changed = false;
    for (const Ref<PathComponentCell>& component : m_components) {
        const bool now = component.get() == pressed;
        changed = changed || component->m_pressed != now;
        component->m_pressed = now;
    }
    if (!changed || !controlView)
        return;
    controlView->setNeedsDisplay(true);
    // `trackMouse` stays in its own event loop until the button is released, so the new look is
    // displayed right away instead of waiting for that loop to end.
    if (Ref<Window> window = controlView->window())
        window->displayIfNeeded();
}

bool PathCell::trackMouse(const Ref<Event>& event, const Rect& cellFrame, View* controlView, bool)
{
    if (!event || !controlView || !isEnabled())
        return false;
    Ref<Window> window = controlView->window();
    if (!window)
        return false;
    // The events handled in the loop and the action sent at its end may release this cell or its
    // view; these references keep both alive until the method returns.
    Ref<PathCell> keep = selfAs<PathCell>();
    Ref<View> view = controlView->selfAs<View>();
    auto location = [&view](const Event& e) { return view->convertPointFromView(e.locationInWindow(), nullptr); };
    // Null when the press lands on a chevron or the padding. The loop still runs to the mouse-up
    // and answers true, but no action is sent.
    const Ref<PathComponentCell> pressed = pathComponentCellAtPoint(location(*event), cellFrame, controlView);
    setPressed(pressed.get(), controlView);
    for (;;) {
        Ref<Event> next = window->nextEvent(eventMask(EventType::LeftMouseUp, EventType::LeftMouseDragged),
            DistantFuture, EventTrackingRunLoopMode, Dequeue::Yes);
        // No event means tracking was cut short: the highlight is removed and no click is
        // reported.
        if (!next) {
            setPressed(nullptr, controlView);
            return false;
        }
        // Only the component first pressed counts. Dragging off it removes the highlight, dragging
        // back restores it, and releasing over another component sends nothing.
        const bool inside = pressed && pathComponentCellAtPoint(location(*next), cellFrame, controlView) == pressed;
        if (next->type() == EventType::LeftMouseDragged) {
            setPressed(inside ? pressed.get() : nullptr, controlView);
            continue;
        }
        setPressed(nullptr, controlView);
        if (inside) {
            // Set before the action is sent, so that its receiver can ask which component was
            // clicked.
            m_clicked = pressed;
            _sendActionFrom(view);
        }
        return true;
    }
}

Ref<Object> PathCell::clone() const
{
    Ref<PathCell> copy = objectCast<PathCell>(Cell::clone());
    if (!copy)
        return nullptr;
    copy->m_url = m_url;
    copy->m_backgroundColor = m_backgroundColor;
    // The components are cloned rather than shared, because `adoptComponents` writes font and
    // flags into them and two path cells would overwrite each other's settings. The clicked
    // component is not carried over here.
    for (const Ref<PathComponentCell>& component : m_components) {
        if (Ref<PathComponentCell> c = objectCast<PathComponentCell>(component->clone()))
            copy->m_components.push_back(std::move(c));
    }
    copy->adoptComponents();
    return copy;
}

void PathCell::encodeWithCoder(Coder& coder) const
{
    Cell::encodeWithCoder(coder);
    Array components;
    for (const Ref<PathComponentCell>& component : m_components)
        components.emplace_back(Ref<Object>(component));
    const Value url(m_url);
    const Value list(std::move(components));
    // A missing colour is written as an empty value, so that the unkeyed form keeps its three
    // places in order.
    const Value background = m_backgroundColor ? Value(Ref<Object>(m_backgroundColor)) : Value();
    if (coder.allowsKeyedCoding()) {
        coder.encodeObject(url, URLKey);
        coder.encodeObject(list, ComponentsKey);
        coder.encodeObject(background, BackgroundKey);
        return;
    }
    coder.encodeValues("@@@", &url, &list, &background);
}

Ref<PathCell> PathCell::createWithCoder(Coder& coder)
{
    auto cell = makeObject<PathCell>();
    return cell->initWithCoder(coder) ? cell : nullptr;
}

bool PathCell::initWithCoder(Coder& coder)
{
    if (!Cell::initWithCoder(coder))
        return false;
    Value url, list, background;
    if (coder.allowsKeyedCoding()) {
        url = coder.decodeObjectForKey(URLKey);
        list = coder.decodeObjectForKey(ComponentsKey);
        background = coder.decodeObjectOfClass(Color::staticClass(), BackgroundKey);
    } else {
        coder.decodeValues("@@@", &url, &list, &background);
    }
    if (coder.failed())
        return false;
    // The URL is stored directly, not through `setURL`, which would replace the archived
    // components, perhaps set by a host, with ones derived from the path.
    m_url = url.stringIf() ? *url.stringIf() : std::string();
    // Entries of another kind are left out.
    if (const Array* entries = list.arrayIf()) {
        for (const Value& entry : *entries) {
            if (Ref<PathComponentCell> component = objectCast<PathComponentCell>(entry.object()))
                m_components.push_back(std::move(component));
        }
    }
    m_backgroundColor = objectCast<Color>(background.object());
    // The last flag is not archived by the components, so it is worked out again here once the
    // whole list is read.
    adoptComponents();
    return true;
}

// Control --------------------------------------------------------------------------------------

Ref<PathControl> PathControl::createWithCoder(Coder& coder)
{
    auto control = makeObject<PathControl>(Rect {});
    return control->initWithCoder(coder) ? control : nullptr;
}

// This and the other forwarding methods cope with a cell of another kind: readers answer an empty
// value or null, and setters do nothing.
std::string PathControl::URL() const
{
    Ref<PathCell> c = pathCell();
    return c ? c->URL() : std::string();
}

void PathControl::setURL(std::string_view url)
{
    if (Ref<PathCell> c = pathCell())
        c->setURL(url);
}

std::vector<Ref<PathComponentCell>> PathControl::pathComponentCells() const
{
    Ref<PathCell> c = pathCell();
    return c ? c->pathComponentCells() : std::vector<Ref<PathComponentCell>> {};
}

void PathControl::setPathComponentCells(std::vector<Ref<PathComponentCell>> cells)
{
    if (Ref<PathCell> c = pathCell())
        c->setPathComponentCells(std::move(cells));
}

// The path cell holds the clicked component weakly, so this is also null once that component is
// gone or the components were replaced.
Ref<PathComponentCell> PathControl::clickedPathComponentCell() const
{
    Ref<PathCell> c = pathCell();
    return c ? c->clickedPathComponentCell() : nullptr;
}

Ref<Color> PathControl::backgroundColor() const
{
    Ref<PathCell> c = pathCell();
    return c ? c->backgroundColor() : nullptr;
}

void PathControl::setBackgroundColor(Ref<Color> color)
{
    if (Ref<PathCell> c = pathCell())
        c->setBackgroundColor(std::move(color));
}

} // namespace plat
