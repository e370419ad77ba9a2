// Keyed and sequential archives of tiles and tile views, and the accessibility the tile view and
// its background views present.
#include "Framework/TileView/HCTileView.h"

#include "Platform/Foundation/Coder.h"
#include "Platform/Graphics/Color.h"
#include "Platform/Graphics/GeometryValue.h"
#include "Platform/UI/Accessibility.h"
#include "Platform/UI/Window.h"

namespace {

// Archived objects of the wrong kind read as none.
template <class T> plat::Ref<T> decodedAs(const plat::Value& value)
{
    return plat::objectCast<T>(value.object());
}

} // namespace

// --- HCTile ---

void HCTile::encodeWithCoder(plat::Coder& coder) const
{
    // view() loads the nib when needed, hence the cast away from const. The nib name and bundle
    // are not archived, so a decoded plain tile has no nib name and clones through an archive. The
    // responder is read from its field, so archiving does not generate one.
    auto& tile = const_cast<HCTile&>(*this);
    const plat::Value view = plat::Value(plat::Ref<plat::Object>(tile.view()));
    const plat::Value expandable = plat::Value(plat::Ref<plat::Object>(m_expandableView.lock()));
    const plat::Value first = plat::Value(plat::Ref<plat::Object>(m_initialFirstResponder.lock()));
    const plat::Value background = plat::Value(plat::Ref<plat::Object>(m_backgroundColor));
    const plat::Value highlight = plat::Value(plat::Ref<plat::Object>(m_highlightColor));
    if (coder.allowsKeyedCoding()) {
        coder.encodeBool(isEnabled(), "isEnabled");
        coder.encodeBool(isExpanded(), "expanded");
        coder.encodeObject(view, "view");
        coder.encodeObject(expandable, "expandableView");
        coder.encodeObject(m_dataObject, "dataObject");
        coder.encodeObject(m_identifier, "identifier");
        coder.encodeObject(first, "initialFirstResponder");
        coder.encodeObject(background, "backgroundColor");
        coder.encodeObject(highlight, "highlightColor");
        return;
    }
    // The flags become chars because "cc" reads one char through each address. From here on
    // position alone identifies a value, so initWithCoder must read the same order.
    const char enabled = isEnabled() ? 1 : 0;
    const char expanded = isExpanded() ? 1 : 0;
    coder.encodeValues("cc", &enabled, &expanded);
    // This order is part of the format: the list of targets in initWithCoder matches it entry by
    // entry, and an absent object still takes its place.
    for (const plat::Value* object :
        { &view, &expandable, &m_dataObject, &m_identifier, &first, &background, &highlight })
        coder.encodeObject(*object);
}

plat::Ref<HCTile> HCTile::createWithCoder(plat::Coder& coder)
{
    auto tile = plat::makeObject<HCTile>(std::string(), nullptr);
    return tile->initWithCoder(coder) ? tile : nullptr;
}

// Reads everything into locals first and hands the objects to the tile only once the coder reports
// no failure. On false the tile may already have taken its enabled flag, so createWithCoder
// discards it.
bool HCTile::initWithCoder(plat::Coder& coder)
{
    plat::Value view, expandable, data, identifier, first, background, highlight;
    if (coder.allowsKeyedCoding()) {
        setEnabled(coder.decodeBoolForKey("isEnabled"));
        // Applied before the views exist, so it changes nothing: a tile reads back expanded.
        setExpanded(coder.decodeBoolForKey("expanded"));
        view = coder.decodeObjectOfClass(plat::View::staticClass(), "view");
        expandable = coder.decodeObjectOfClass(plat::View::staticClass(), "expandableView");
        // Host values: property-list values, or objects only where the archive is trusted.
        data = coder.decodeObjectForKey("dataObject");
        identifier = coder.decodeObjectForKey("identifier");
        first = coder.decodeObjectOfClass(plat::View::staticClass(), "initialFirstResponder");
        background = coder.decodeObjectOfClass(plat::Color::staticClass(), "backgroundColor");
        highlight = coder.decodeObjectOfClass(plat::Color::staticClass(), "highlightColor");
    } else {
        char enabled = 0, expanded = 0;
        coder.decodeValues("cc", &enabled, &expanded);
        setEnabled(enabled != 0);
        setExpanded(expanded != 0);
        // The same seven positions that encodeWithCoder writes after the two flags.
        for (plat::Value* object : { &view, &expandable, &data, &identifier, &first, &background, &highlight })
            *object = coder.decodeObject();
    }
    if (coder.failed())
        return false;
    // The content view goes first, so that setExpandableView can add the expandable view to it at
    // once. The tile itself refers to that view only weakly. The expanded size is then taken from
    // the archived frame.
    setView(decodedAs<plat::View>(view));
    setExpandableView(decodedAs<plat::View>(expandable));
    setDataObject(data);
    setIdentifier(identifier);
    // Assigned after setView, whose assertion therefore sees no responder yet. The generated mark
    // is not archived, so a decoded responder counts as one set explicitly.
    m_initialFirstResponder = decodedAs<plat::View>(first);
    setBackgroundColor(decodedAs<plat::Color>(background));
    setHighlightColor(decodedAs<plat::Color>(highlight));
    return true;
}

// --- HCTileView ---

void HCTileView::encodeWithCoder(plat::Coder& coder) const
{
    // Needed because backgrounds taken out during archiving are put back afterwards, which changes
    // the view.
    auto& view = const_cast<HCTileView&>(*this);
    std::vector<plat::Ref<HCTile>> list;
    if (_shouldEncodeEmptyTiles()) {
        View::encodeWithCoder(coder);
        list = tiles();
    } else {
        // Empty placeholders leave no trace: their background views are not archived as subviews.
        std::vector<plat::Ref<HCTileBackgroundView>> taken;
        // A background is taken out only when this view is its direct parent, so the loop that
        // puts them back does not bring in one that was elsewhere.
        for (const plat::Ref<HCTile>& tile : tiles())
            if (_isTileEmpty(tile) && tile->m_background && tile->m_background->superview().get() == this) {
                taken.push_back(tile->m_background);
                tile->m_background->removeFromSuperview();
            }
        // The superclass archives the subviews, so the removal has to come before this call and
        // the return after it.
        View::encodeWithCoder(coder);
        for (const plat::Ref<HCTileBackgroundView>& background : taken)
            view.addSubview(background);
        list = _nonEmptyTiles();
    }
    plat::Array archived;
    for (const plat::Ref<HCTile>& tile : list)
        archived.emplace_back(tile);
    // encodeValues takes addresses and the flags are bit-fields, which have none, so each is
    // copied to a variable of the width its type letter names: char for "c", 32 bits for "i".
    const char canReorder = m_flags.canReorder, allows = m_flags.allowsSelection;
    const char multiple = m_flags.allowsMultipleSelection, empty = m_flags.allowsEmptySelection;
    const char animate = m_flags.animationEnabled;
    const std::int32_t divider = static_cast<std::int32_t>(m_flags.dividerStyle);
    const std::int32_t background = static_cast<std::int32_t>(m_flags.backgroundStyle);
    const std::int32_t autoresize = static_cast<std::int32_t>(m_flags.tileAutoresizingStyle);
    if (coder.allowsKeyedCoding()) {
        coder.encodeObject(plat::Value(archived), "tiles");
        // Keyed spacing is narrowed to float, so 0.1 comes back as about 0.1000000015. The
        // sequential form writes the size as text instead.
        coder.encodeFloat(static_cast<float>(m_spacing.width), "spacingWidth");
        coder.encodeFloat(static_cast<float>(m_spacing.height), "spacingHeight");
        // Stored as a number object, not as an integer field; the reader asks for an object under
        // this key and takes its integer value.
        coder.encodeObject(plat::Value(static_cast<std::int64_t>(orientation())), "orientation");
        coder.encodeBool(canReorder, "canReorder");
        coder.encodeBool(allows, "allowsSelection");
        coder.encodeBool(multiple, "allowsMultipleSelection");
        coder.encodeBool(empty, "allowsEmptySelection");
        coder.encodeBool(animate, "animate");
        coder.encodeInt32(divider, "dividerStyle");
        coder.encodeInt32(background, "backgroundStyle");
        coder.encodeInt32(autoresize, "autoresizeStyle");
        return;
    }
    // Tiles, spacing text, orientation, five flags, four integers: the reader depends on this
    // order, having no keys to go by.
    coder.encodeObject(plat::Value(archived));
    coder.encodeObject(plat::Value(plat::stringFromSize(m_spacing)));
    coder.encodeObject(plat::Value(static_cast<std::int64_t>(orientation())));
    coder.encodeValues("ccccc", &canReorder, &allows, &multiple, &empty, &animate);
    const std::int32_t reserved = 0;
    // The reader takes these four in steps: the first two for every version, the third from
    // version 2 and the last above 2.
    coder.encodeValues("iiii", &divider, &background, &autoresize, &reserved);
}

plat::Ref<HCTileView> HCTileView::createWithCoder(plat::Coder& coder)
{
    auto view = plat::makeObject<HCTileView>(plat::Rect {});
    return view->initWithCoder(coder) ? view : nullptr;
}

bool HCTileView::initWithCoder(plat::Coder& coder)
{
    // The superclass restores the subviews, so archived background views are present before any
    // tile is added and can be adopted by their tiles.
    if (!View::initWithCoder(coder))
        return false;
    _commonInit();
    // Until the values are read only the animation bit is set.
    m_flags.tileOrientation = 0;
    m_flags.canReorder = m_flags.allowsSelection = m_flags.allowsMultipleSelection = m_flags.allowsEmptySelection = 0;
    plat::Value list;
    plat::Size spacing;
    // Only the low two bits are used later, so a stored 5 becomes 1, a column.
    std::int64_t orientationValue = 0;
    char canReorder = 0, allows = 0, multiple = 0, empty = 0, animate = 0;
    std::int32_t divider = 0, background = 0, autoresize = 0;
    bool hasAutoresize = false;
    if (coder.allowsKeyedCoding()) {
        list = coder.decodeObjectOfClass(HCTile::staticClass(), "tiles");
        spacing = { coder.decodeFloatForKey("spacingWidth"), coder.decodeFloatForKey("spacingHeight") };
        orientationValue = coder.decodeObjectForKey("orientation").integerValue();
        canReorder = coder.decodeBoolForKey("canReorder");
        allows = coder.decodeBoolForKey("allowsSelection");
        multiple = coder.decodeBoolForKey("allowsMultipleSelection");
        empty = coder.decodeBoolForKey("allowsEmptySelection");
        animate = coder.decodeBoolForKey("animate");
        divider = coder.decodeInt32ForKey("dividerStyle");
        background = coder.decodeInt32ForKey("backgroundStyle");
        // Tells an absent style from a stored 0. When it is absent, the setter is not called and
        // the style already in force stays.
        hasAutoresize = coder.containsValueForKey("autoresizeStyle");
        autoresize = coder.decodeInt32ForKey("autoresizeStyle");
    } else {
        list = coder.decodeObject();
        // Text that does not parse as a size gives zero spacing and does not fail the decoding.
        spacing = plat::sizeFromString(coder.decodeObject().stringValue()).value_or(plat::Size {});
        orientationValue = coder.decodeObject().integerValue();
        coder.decodeValues("ccccc", &canReorder, &allows, &multiple, &empty, &animate);
        coder.decodeValues("ii", &divider, &background);
        // The archived class version decides how many integers remain. Version 1 stops after two
        // and leaves the autoresizing style alone, version 2 adds that style, and version 3 adds
        // the reserved value.
        const std::int64_t version = coder.versionForClassName("NSQorTileView");
        if (version >= 2) {
            coder.decodeValues("i", &autoresize);
            hasAutoresize = true;
        }
        if (version > 2) {
            // Read and dropped, so that the coder moves past it to whatever follows in the
            // sequence.
            std::int32_t reserved = 0;
            coder.decodeValues("i", &reserved);
        }
    }
    // One check covers all the reads above. On failure no tile has been added, though the flags
    // are already cleared.
    if (coder.failed())
        return false;
    // The archived frames belong to the archived orientation: it is in force before the tiles
    // are laid out, and taking it is no orientation change (which would turn every tile's
    // extent into the other axis).
    m_flags.tileOrientation = static_cast<std::uint32_t>(orientationValue) & 3;
    // In place before the tiles are added, since a tile sizes its background from the owner's
    // spacing.
    m_spacing = plat::Size { spacing.width, spacing.height };
    m_tiles.clear();
    // Entries that are not tiles are skipped, so m_tiles receives no null from a damaged or
    // foreign list.
    for (const plat::Value& value : list.arrayValue())
        if (auto tile = decodedAs<HCTile>(value))
            m_tiles.push_back(tile);
    _didAddTiles(m_tiles);
    setCanReorderTiles(canReorder != 0);
    setAllowsSelection(allows != 0);
    setAllowsMultipleSelection(multiple != 0);
    setAllowsEmptySelection(empty != 0);
    setAnimationEnabled(animate != 0);
    setDividerStyle(static_cast<std::uint32_t>(divider));
    setBackgroundStyle(static_cast<std::uint32_t>(background));
    if (hasAutoresize)
        setTileAutoresizingStyle(static_cast<std::uint32_t>(autoresize));
    _didInitWithCoder();
    // Iterates over a copy, because removing a subview changes the view's own list. This comes
    // after the tiles are added: a background gets its tile when adopted, and one still without a
    // tile belongs to nothing in m_tiles.
    const std::vector<plat::Ref<plat::View>> subviews = this->subviews();
    for (const plat::Ref<plat::View>& subview : subviews)
        if (auto orphan = plat::objectCast<HCTileBackgroundView>(subview); orphan && !orphan->tile())
            orphan->removeFromSuperview();
    return true;
}

// --- Accessibility ---

namespace {

namespace A = plat::AccessibilityAttribute;

// Each class adds its attributes to the platform view's list once.
std::vector<std::string> withAttributes(std::vector<std::string> names, std::initializer_list<std::string_view> more)
{
    // The names are taken by value, so the platform's list is extended as a copy and its entries
    // stay in front.
    names.insert(names.end(), more.begin(), more.end());
    return names;
}

} // namespace

std::string HCTileView::accessibilityRole() const
{
    return std::string(plat::AccessibilityRole::List);
}

std::vector<std::string> HCTileView::accessibilityAttributeNames()
{
    // Built on the first call and shared by all instances afterwards; callers receive a copy.
    static const std::vector<std::string> names = withAttributes(
        View::accessibilityAttributeNames(), { A::VisibleChildren, A::SelectedChildren, A::Orientation, A::Enabled });
    return names;
}

plat::Value HCTileView::accessibilityAttributeValue(std::string_view attribute)
{
    // All children are reported as visible; nothing is tested against the visible area.
    if (attribute == A::VisibleChildren)
        return View::accessibilityAttributeValue(A::Children);
    if (attribute == A::SelectedChildren) {
        plat::Array selected;
        // Reports background views, not tiles. The field is read directly, so a selected tile
        // without a background is left out and none is made for it; a background that
        // accessibility ignores is left out too.
        for (const plat::Ref<HCTile>& tile : selectedTiles())
            if (tile->isSelected() && tile->m_background && !tile->m_background->accessibilityIsIgnored())
                selected.emplace_back(tile->m_background);
        return plat::Value(selected);
    }
    // Uses the same reading as alongAxis in HCTile.cpp: 1 is vertical, every other value
    // horizontal.
    if (attribute == A::Orientation)
        return plat::Value(std::string(orientation() == 1 ? "AXVerticalOrientation" : "AXHorizontalOrientation"));
    if (attribute == A::Enabled)
        return plat::Value(true);
    return View::accessibilityAttributeValue(attribute);
}

bool HCTileView::accessibilityIsAttributeSettable(std::string_view attribute)
{
    // The four added attributes are read-only; the platform view decides about the rest.
    for (std::string_view added : { A::VisibleChildren, A::SelectedChildren, A::Orientation, A::Enabled })
        if (attribute == added)
            return false;
    return View::accessibilityIsAttributeSettable(attribute);
}

std::string HCTileBackgroundView::accessibilityRole() const
{
    return std::string(plat::AccessibilityRole::Group);
}

bool HCTileBackgroundView::accessibilityIsIgnored()
{
    plat::Ref<HCTile> tile = m_tile.lock();
    // The background is ignored when its tile's content view takes part in accessibility itself.
    // With no tile, no view or an ignored content view, the background is presented instead.
    return tile && tile->m_view && !tile->m_view->accessibilityIsIgnored();
}

std::vector<std::string> HCTileBackgroundView::accessibilityAttributeNames()
{
    static const std::vector<std::string> names = withAttributes(View::accessibilityAttributeNames(), { A::Contents });
    return names;
}

plat::Value HCTileBackgroundView::accessibilityAttributeValue(std::string_view attribute)
{
    plat::Ref<HCTile> tile = m_tile.lock();
    plat::Ref<plat::View> content = tile ? tile->m_view : nullptr;
    if (attribute == A::Contents)
        return View::accessibilityAttributeValue(A::Children);
    // Position and size describe the content, not the background, which is larger by the tile
    // spacing: a 200 by 40 view in a 203 by 42 background reports 200 by 40. Without content the
    // platform's answer is used.
    if (content && (attribute == A::Position || attribute == A::Size)) {
        plat::Ref<plat::View> holder = content->superview();
        // A frame is expressed in its superview's coordinates, so the conversion starts from the
        // holder; a null target means the window. Without a holder the frame is used as it stands.
        const plat::Rect inWindow = holder ? holder->convertRectToView(content->frame(), nullptr) : content->frame();
        if (attribute == A::Size)
            return plat::Value(plat::GeometryValue::create(inWindow.size));
        plat::Point origin = inWindow.origin;
        // Accessibility positions are screen positions, hence the second conversion. Outside a
        // window the origin is returned unconverted.
        if (plat::Ref<plat::Window> win = window())
            origin = win->convertPointToScreen(origin);
        return plat::Value(plat::GeometryValue::create(origin));
    }
    return View::accessibilityAttributeValue(attribute);
}

bool HCTileBackgroundView::accessibilityIsAttributeSettable(std::string_view attribute)
{
    // Contents is read-only. Position and size are answered from the content view above, yet
    // whether they can be set is still the platform view's decision.
    return attribute != A::Contents && View::accessibilityIsAttributeSettable(attribute);
}
