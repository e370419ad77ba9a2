/*
 * Lays out, draws and archives a titled group box or a separator line. Geometry is not cached: the
 * border rectangle is worked out from the bounds, and the title and content rectangles from the
 * border, each time they are needed. Setters that change this geometry lay out the content view
 * again, and drawing works from the same rectangles. The title text and font live in the title
 * cell, so that cell must exist before any title or geometry method runs. Creation and decoding
 * each supply both the cell and the content view.
 */
#include "Platform/UI/Box.h"

#include "Platform/Foundation/Coder.h"
#include "Platform/Graphics/Color.h"
#include "Platform/Graphics/GraphicsContext.h"
#include "Platform/UI/ControlPalette.h"
#include "Platform/UI/Internal/CellDrawing.h"

#include <algorithm>
#include <cmath>

namespace plat {

PLAT_DEFINE_CLASS(Box)

namespace {

    using Role = ControlPalette::Role;

    // These strings are part of the archive format: `encodeWithCoder` and `initWithCoder` share
    // them, and changing one makes existing keyed archives lose that setting.
    constexpr std::string_view TypeKey = "BoxType";
    constexpr std::string_view TitlePositionKey = "BoxTitlePosition";
    constexpr std::string_view BorderTypeKey = "BoxBorderType";
    constexpr std::string_view TitleCellKey = "BoxTitleCell";
    constexpr std::string_view ContentViewKey = "BoxContentView";
    constexpr std::string_view MarginsKey = "BoxContentViewMargins";
    constexpr std::string_view BorderColorKey = "BoxBorderColor";
    constexpr std::string_view FillColorKey = "BoxFillColor";
    constexpr std::string_view BorderWidthKey = "BoxBorderWidth";
    constexpr std::string_view CornerRadiusKey = "BoxCornerRadius";
    constexpr std::string_view TransparentKey = "BoxTransparent";

    // The title's distance from the border's left end, and from the border.
    constexpr double TitleInset = 6;
    // Counts both when placing the title and when reserving room for it, so a title 14 high takes
    // 16 from the border or the content.
    constexpr double TitleGap = 2;
    constexpr double LargestLength = 1e4;

    // Replaces an unusable length rather than clamping it: with a fallback of 5, the values -1,
    // NaN and 20000 all give 5, while 10000 is still accepted. The setters fall back to 0,
    // decoding to the member defaults.
    double sane(double value, double fallback)
    {
        return std::isfinite(value) && value >= 0 && value <= LargestLength ? value : fallback;
    }

    // The enumerators are not contiguous, so a range check would let 1 and 3 through as types that
    // no branch here handles.
    bool knownBoxType(std::int64_t v)
    {
        return v == 0 || v == 2 || v == 4;
    }

} // namespace

Box::Box(const Rect& frame)
    : View(frame)
{
}

Ref<Box> Box::create(const Rect& frame)
{
    auto box = makeObject<Box>(frame);
    box->initBox();
    return box;
}

// The cell comes first because `setContentView` ends in `layOutContentView`, which does nothing
// while there is no title cell; the new content view would be left without its frame.
void Box::initBox()
{
    m_titleCell = Cell::createTextCell("Title");
    m_titleCell->setFont(Font::systemFontOfSize(Font::smallSystemFontSize()));
    setContentView(nullptr);
}

// Settings ---------------------------------------------------------------------------------------

void Box::setBoxType(BoxType type)
{
    // The type affects layout as well as drawing: a separator has no title and no border inset,
    // and a custom box insets by its own border width.
    m_boxType = type;
    layOutContentView();
    setNeedsDisplay(true);
}

// Layout is needed because going between an empty and a non-empty title gives back or takes the
// title's room.
void Box::setTitle(std::string_view title)
{
    m_titleCell->setStringValue(title);
    layOutContentView();
    setNeedsDisplay(true);
}

void Box::setTitleFont(Ref<Font> font)
{
    m_titleCell->setFont(std::move(font));
    layOutContentView();
    setNeedsDisplay(true);
}

void Box::setTitleCell(Ref<Cell> cell)
{
    // The text is read from the old cell before it is replaced, then overwrites whatever text the
    // new cell came with. The font is not carried over, so the title height may change and the
    // content is laid out again.
    const std::string text = title();
    m_titleCell = cell ? std::move(cell) : Cell::createTextCell("");
    m_titleCell->setStringValue(text);
    layOutContentView();
    setNeedsDisplay(true);
}

void Box::setTitlePosition(TitlePosition position)
{
    m_titlePosition = position;
    layOutContentView();
    setNeedsDisplay(true);
}

void Box::setBorderType(BorderType type)
{
    m_borderType = type;
    layOutContentView();
    setNeedsDisplay(true);
}

void Box::setBorderColor(Ref<Color> color)
{
    m_borderColor = std::move(color);
    setNeedsDisplay(true);
}

void Box::setFillColor(Ref<Color> color)
{
    m_fillColor = std::move(color);
    setNeedsDisplay(true);
}

void Box::setBorderWidth(double width)
{
    m_borderWidth = sane(width, 0);
    layOutContentView();
    setNeedsDisplay(true);
}

// The radius plays no part in `contentRect`, so a redraw is enough.
void Box::setCornerRadius(double radius)
{
    m_cornerRadius = sane(radius, 0);
    setNeedsDisplay(true);
}

void Box::setTransparent(bool transparent)
{
    m_transparent = transparent;
    setNeedsDisplay(true);
}

// Margins move only the content view; the border and title rectangles do not depend on them, so no
// redraw of the box is requested.
void Box::setContentViewMargins(Size margins)
{
    m_contentViewMargins = { sane(margins.width, 0), sane(margins.height, 0) };
    layOutContentView();
}

void Box::setContentView(Ref<View> view)
{
    if (!view)
        view = View::create();
    // Setting the current view again must stop here, or it would be taken out of the box and added
    // back.
    if (view == m_contentView)
        return;
    if (m_contentView)
        m_contentView->removeFromSuperview();
    m_contentView = std::move(view);
    addSubview(m_contentView);
    layOutContentView();
}

// Geometry (the box is not flipped: the top is the larger y) --------------------------------------

bool Box::showsTitle() const
{
    // The one test for whether a title takes room or is drawn; `titleHeight`, `borderRect`,
    // `titleRect`, `contentRect` and `drawRect` all rely on it, so they agree. An empty title
    // counts as no title.
    return m_boxType != BoxType::Separator && m_titlePosition != TitlePosition::NoTitle && !title().empty();
}

double Box::titleHeight() const
{
    // Rounded up so the title takes whole units: a line height of 13.2 reserves 14.
    return showsTitle() ? std::ceil(titleFont()->lineHeight()) : 0;
}

// Only titles outside the border take room here. With bounds of 200 by 100 and a title 14 high,
// AtTop gives a border from y 0 to 84, and AtBottom one from y 16 to 100. BelowTop and BelowBottom
// keep the full bounds, and `contentRect` makes the room instead.
Rect Box::borderRect() const
{
    Rect border = bounds();
    const double room = showsTitle() ? titleHeight() + TitleGap : 0;
    switch (m_titlePosition) {
    case TitlePosition::AboveTop:
    case TitlePosition::AtTop:
        border.size.height -= room;
        break;
    case TitlePosition::AboveBottom:
    case TitlePosition::AtBottom:
        border.origin.y += room;
        border.size.height -= room;
        break;
    default:
        break;
    }
    // A box lower than the title's room would otherwise get a negative height.
    border.size.height = std::max(0.0, border.size.height);
    return border;
}

Rect Box::titleRect() const
{
    if (!showsTitle())
        return {};
    const Rect border = borderRect();
    const double height = titleHeight();
    // The measured width is rounded up with 2 to spare, then limited so the inset is kept at both
    // ends: a border 200 wide allows at most 188.
    const double width = std::min(
        std::ceil(detail::lineSize(title(), titleFont()).width) + 2, std::max(0.0, border.size.width - 2 * TitleInset));
    double y = 0;
    switch (m_titlePosition) {
    case TitlePosition::AboveTop:
    case TitlePosition::AtTop:
        // In the 200 by 100 example the title starts at y 86, which leaves the gap of 2 above the
        // border's top at 84.
        y = maxY(bounds()) - height;
        break;
    case TitlePosition::BelowTop:
        y = maxY(border) - TitleGap - height;
        break;
    case TitlePosition::AboveBottom:
    case TitlePosition::AtBottom:
        y = minY(bounds());
        break;
    case TitlePosition::BelowBottom:
        y = minY(border) + TitleGap;
        break;
    case TitlePosition::NoTitle:
        return {};
    }
    return makeRect(minX(border) + TitleInset, y, width, height);
}

// Takes the border line, an inside title and the margins off the border rectangle, in that order.
// For a default 200 by 100 box with a title 14 high, the border is 200 by 84, the line leaves 198
// by 82 at (1, 1), and margins of 5 leave 188 by 72 at (6, 6).
Rect Box::contentRect() const
{
    Rect content = borderRect();
    if (m_boxType != BoxType::Separator && m_borderType != BorderType::NoBorder) {
        const double inset = m_boxType == BoxType::Custom ? m_borderWidth : 1;
        content = insetRect(content, inset, inset);
    }
    // Applied for the two positions inside the border only; for the outside ones `borderRect` has
    // already taken the room, and taking it again would count it twice.
    const double room = showsTitle() ? titleHeight() + TitleGap : 0;
    if (m_titlePosition == TitlePosition::BelowTop)
        content.size.height -= room;
    else if (m_titlePosition == TitlePosition::BelowBottom) {
        content.origin.y += room;
        content.size.height -= room;
    }
    content = insetRect(content, m_contentViewMargins.width, m_contentViewMargins.height);
    content.size = { std::max(0.0, content.size.width), std::max(0.0, content.size.height) };
    return content;
}

void Box::layOutContentView()
{
    // `contentRect` reads the title through the cell, so layout has to wait until both the cell
    // and the content view exist.
    if (m_contentView && m_titleCell)
        m_contentView->setFrame(contentRect());
}

void Box::resizeSubviewsWithOldSize(Size oldSize)
{
    // The loop runs over a copy, so a subview that adds or removes siblings while resizing cannot
    // invalidate it. The content view is skipped because its frame comes from `contentRect`, not
    // from the ordinary resizing rules.
    for (const Ref<View>& sub : std::vector<Ref<View>>(subviews())) {
        if (sub != m_contentView)
            sub->resizeWithOldSuperviewSize(oldSize);
    }
    layOutContentView();
}

// Measures how far the content now lies from each side of the box and grows the wanted frame by
// that much. In the 200 by 100 example the distances are 6 left, right and below and 22 above, so
// a 100 by 50 content frame gives a 112 by 78 box.
void Box::setFrameFromContentFrame(const Rect& contentFrame)
{
    const Rect content = contentRect();
    const Rect b = bounds();
    const double left = minX(content) - minX(b), right = maxX(b) - maxX(content);
    const double bottom = minY(content) - minY(b), top = maxY(b) - maxY(content);
    setFrame(makeRect(minX(contentFrame) - left, minY(contentFrame) - bottom, contentFrame.size.width + left + right,
        contentFrame.size.height + bottom + top));
}

// The size runs from the content view's origin to the subviews' far edges, so space before the
// first subview is kept: one subview at (10, 10) sized 80 by 20 asks for 90 by 30. With no
// subviews the box keeps its size.
void Box::sizeToFit()
{
    if (!m_contentView || m_contentView->subviews().empty())
        return;
    Rect used;
    for (const Ref<View>& sub : m_contentView->subviews())
        used = unionRect(used, sub->frame());
    // `setFrameFromContentFrame` expects superview coordinates, while the content view's frame is
    // in the box's own.
    const Rect content = convertRectToView(m_contentView->frame(), superview().get());
    setFrameFromContentFrame({ content.origin, { std::max(0.0, maxX(used)), std::max(0.0, maxY(used)) } });
}

// Drawing ----------------------------------------------------------------------------------------

void Box::drawRect(const Rect&)
{
    if (m_transparent)
        return;
    const Rect border = borderRect();
    if (m_boxType == BoxType::Separator) {
        // A subclass's hook may hand the drawing back here (to its own `drawRect`, which a
        // subclass that draws nothing of its own inherits); then the line is drawn once.
        if (m_drawingSeparator) {
            drawSeparatorLine(border);
            return;
        }
        m_drawingSeparator = true;
        // The destructor clears the flag however the hook ends, exceptions included. If it stayed
        // set, later draws would go straight to the plain line and bypass a subclass's
        // `drawSeparator`.
        struct Done {
            bool& flag;
            ~Done() { flag = false; }
        } done { m_drawingSeparator };
        drawSeparator(border);
        return;
    }
    const ControlPalette& palette = ControlPalette::forAppearance(effectiveAppearance());
    if (m_boxType == BoxType::Custom) {
        const GraphicsPath shape = detail::roundedRectPath(border, m_cornerRadius);
        if (m_fillColor)
            detail::fillPath(shape, *m_fillColor);
        if (m_borderType != BorderType::NoBorder && m_borderWidth > 0) {
            // A stroke is centred on its path, so moving the path in by half the width keeps the
            // line within the border rectangle. The radius shrinks by the same half to stay
            // concentric: width 4 and radius 5 give an inset of 2 and a radius of 3.
            const Rect line = insetRect(border, m_borderWidth / 2, m_borderWidth / 2);
            detail::strokePath(detail::roundedRectPath(line, std::max(0.0, m_cornerRadius - m_borderWidth / 2)),
                *(m_borderColor ? m_borderColor : palette.color(Role::BoxBorder)), m_borderWidth);
        }
    } else if (m_borderType != BorderType::NoBorder) {
        // Other types ignore the box's own colours, width and radius. The 0.5 inset and 4.5 radius
        // are the same half-width adjustment for a line of 1.
        detail::fillPath(detail::roundedRectPath(border, 5), *palette.color(Role::BoxFill));
        detail::strokePath(
            detail::roundedRectPath(insetRect(border, 0.5, 0.5), 4.5), *palette.color(Role::BoxBorder), 1);
    }
    // Drawn after the fill, which would otherwise cover a title placed inside the border.
    if (showsTitle()) {
        const std::string text = title();
        const Rect rect = titleRect();
        const Ref<Color>& color = palette.color(m_titleCell->isEnabled() ? Role::Text : Role::DisabledText);
        detail::drawLine(text, detail::lineSize(text, titleFont()), titleFont(), color, rect, TextAlignment::Left);
    }
}

void Box::drawSeparator(const Rect& rect)
{
    drawSeparatorLine(rect);
}

// Not virtual, so a nested `drawRect` call ends here instead of reaching the hook again. The
// longer side sets the direction, and a square gets a horizontal line. Rounding the middle down
// puts the line on a whole unit: a height of 5 from y 0 gives a line from 2 to 3.
void Box::drawSeparatorLine(const Rect& rect)
{
    const ControlPalette& palette = ControlPalette::forAppearance(effectiveAppearance());
    const Ref<Color>& color = m_borderColor ? m_borderColor : palette.color(Role::Separator);
    if (rect.size.width >= rect.size.height)
        detail::fillRect(makeRect(minX(rect), std::floor(midY(rect)), rect.size.width, 1), *color);
    else
        detail::fillRect(makeRect(std::floor(midX(rect)), minY(rect), 1, rect.size.height), *color);
}

// Archive ----------------------------------------------------------------------------------------

void Box::encodeWithCoder(Coder& coder) const
{
    // The base class writes first, and `initWithCoder` reads in the same order.
    View::encodeWithCoder(coder);
    const auto type = static_cast<std::int32_t>(m_boxType);
    const auto position = static_cast<std::int32_t>(m_titlePosition);
    const auto borderType = static_cast<std::int32_t>(m_borderType);
    const Value titleCell(m_titleCell);
    const Value content(m_contentView);
    const Value margins(stringFromSize(m_contentViewMargins));
    const Value borderColor(m_borderColor);
    const Value fillColor(m_fillColor);
    const std::int32_t transparent = m_transparent ? 1 : 0;
    if (coder.allowsKeyedCoding()) {
        coder.encodeInt32(type, TypeKey);
        coder.encodeInt32(position, TitlePositionKey);
        coder.encodeInt32(borderType, BorderTypeKey);
        coder.encodeObject(titleCell, TitleCellKey);
        coder.encodeObject(content, ContentViewKey);
        coder.encodeObject(margins, MarginsKey);
        coder.encodeObject(borderColor, BorderColorKey);
        coder.encodeObject(fillColor, FillColorKey);
        coder.encodeDouble(m_borderWidth, BorderWidthKey);
        coder.encodeDouble(m_cornerRadius, CornerRadiusKey);
        coder.encodeBool(m_transparent, TransparentKey);
        return;
    }
    // The sequential form has no keys, so the order, grouping and type letters must match the
    // `decodeValues` calls in `initWithCoder` exactly. The transparent flag goes out as a 32-bit
    // integer here, which is why it has a separate local.
    coder.encodeValues("iii", &type, &position, &borderType);
    coder.encodeValues("@@@@@", &titleCell, &content, &margins, &borderColor, &fillColor);
    coder.encodeValues("ddi", &m_borderWidth, &m_cornerRadius, &transparent);
}

// `initBox` is not run on this path; `initWithCoder` provides the title cell and content view
// itself. A failed decode gives null.
Ref<Box> Box::createWithCoder(Coder& coder)
{
    auto box = makeObject<Box>(Rect {});
    return box->initWithCoder(coder) ? box : nullptr;
}

bool Box::initWithCoder(Coder& coder)
{
    if (!View::initWithCoder(coder))
        return false;
    std::int32_t type = 0, position = 0, borderType = 0, transparent = 0;
    Value titleCell, content, margins, borderColor, fillColor;
    double borderWidth = 1, cornerRadius = 5;
    if (coder.allowsKeyedCoding()) {
        type = coder.decodeInt32ForKey(TypeKey);
        position = coder.decodeInt32ForKey(TitlePositionKey);
        borderType = coder.decodeInt32ForKey(BorderTypeKey);
        titleCell = coder.decodeObjectOfClass(Cell::staticClass(), TitleCellKey);
        content = coder.decodeObjectOfClass(View::staticClass(), ContentViewKey);
        margins = coder.decodeObjectForKey(MarginsKey);
        borderColor = coder.decodeObjectOfClass(Color::staticClass(), BorderColorKey);
        fillColor = coder.decodeObjectOfClass(Color::staticClass(), FillColorKey);
        borderWidth = coder.decodeDoubleForKey(BorderWidthKey);
        cornerRadius = coder.decodeDoubleForKey(CornerRadiusKey);
        transparent = coder.decodeBoolForKey(TransparentKey) ? 1 : 0;
    } else {
        coder.decodeValues("iii", &type, &position, &borderType);
        coder.decodeValues("@@@@@", &titleCell, &content, &margins, &borderColor, &fillColor);
        coder.decodeValues("ddi", &borderWidth, &cornerRadius, &transparent);
    }
    // Checked before any of the box's own members are assigned, so values from a failed read are
    // not used.
    if (coder.failed())
        return false;
    // Numbers outside the enumerations fall back to the defaults instead of being cast: type 3
    // becomes Primary, position 9 AtTop and border type 4 LineBorder.
    m_boxType = knownBoxType(type) ? static_cast<BoxType>(type) : BoxType::Primary;
    m_titlePosition = position >= 0 && position <= 6 ? static_cast<TitlePosition>(position) : TitlePosition::AtTop;
    m_borderType = borderType >= 0 && borderType <= 3 ? static_cast<BorderType>(borderType) : BorderType::LineBorder;
    // The sequential form does not check kinds: anything but a cell gets a plain title cell.
    m_titleCell = objectCast<Cell>(titleCell.object());
    if (!m_titleCell) {
        m_titleCell = Cell::createTextCell("");
        m_titleCell->setFont(Font::systemFontOfSize(Font::smallSystemFontSize()));
    }
    // Text that does not parse leaves the margins at their default of 5 by 5. Parsed components
    // are checked separately, so -3 by 8 becomes 5 by 8.
    if (const std::string* text = margins.stringIf(); text && sizeFromString(*text))
        m_contentViewMargins = { sane(sizeFromString(*text)->width, 5), sane(sizeFromString(*text)->height, 5) };
    // An object of another kind becomes null, which for the border means the palette's colour and
    // for the fill means none.
    m_borderColor = objectCast<Color>(borderColor.object());
    m_fillColor = objectCast<Color>(fillColor.object());
    m_borderWidth = sane(borderWidth, 1);
    m_cornerRadius = sane(cornerRadius, 5);
    m_transparent = transparent != 0;
    // The content view is one of the decoded subviews; an archive naming any other view gets a
    // fresh one.
    Ref<View> decoded = objectCast<View>(content.object());
    // Assigned directly because the view is already a subview; `setContentView` would add it a
    // second time.
    if (decoded && decoded->superview().get() == this)
        m_contentView = decoded;
    else
        setContentView(nullptr);
    layOutContentView();
    return true;
}

} // namespace plat
