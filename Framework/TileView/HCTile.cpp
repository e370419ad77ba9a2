/*
 * Holds one tile of a tile view: its content view, an optional expandable part, the background
 * behind it, its colours, selection flag and keyboard entry point. The content view is supplied or
 * loaded from a nib on first use; the background needs an owning tile view as well. Frame notices
 * carry size changes from the content to the background and record the expandable view's size,
 * which expansion adds to the background before the owner lays out the following tiles. Selection
 * requests go to the owner by index, while the flag itself is stored here.
 */
#include "Framework/TileView/HCTile.h"

#include "Framework/Core/HCClass.h"
#include "Framework/Core/HCColor.h"
#include "Framework/TileView/HCTileView.h"
#include "Platform/Foundation/Archive.h"
#include "Platform/Foundation/AssertionHandler.h"
#include "Platform/Foundation/Coder.h"
#include "Platform/Foundation/Format.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Graphics/Color.h"
#include "Platform/UI/Nib.h"

HC_DEFINE_CLASS(HCTile)

namespace {

constexpr std::string_view TileSource = "Framework/HCTile";

bool insideView(const plat::Ref<plat::View>& candidate, const plat::Ref<plat::View>& view)
{
    // False when either side is null. A view counts as inside itself, which lets a tile's own view
    // serve as its first responder.
    return candidate && view && candidate->isDescendantOf(*view);
}

// The extent along the tile view's axis: height in a column, width in a row.
double& alongAxis(plat::Size& size, std::uint32_t orientation)
{
    // Returned by reference so that setExpandedAnimate can assign through it. A value of 1 is a
    // column; every other value is treated as a row.
    return orientation == 1 ? size.height : size.width;
}

} // namespace

HCTile::HCTile(std::string nibName, plat::Ref<plat::Bundle> bundle)
    : m_nibName(std::move(nibName))
    , m_bundle(std::move(bundle))
{
}

plat::Ref<HCTile> HCTile::create()
{
    auto tile = plat::makeObject<HCTile>(std::string(), nullptr);
    // tileNibName() is asked of the finished object, so the name is filled in after construction.
    tile->m_nibName = tile->tileNibName();
    return tile;
}

plat::Ref<HCTile> HCTile::createWithTileNibName(std::string nibName, plat::Ref<plat::Bundle> bundle)
{
    return plat::makeObject<HCTile>(std::move(nibName), std::move(bundle));
}

// With no nib name, view() has nothing to load and clone() goes through an archive.
plat::Ref<HCTile> HCTile::createWithView(const plat::Ref<plat::View>& view)
{
    auto tile = plat::makeObject<HCTile>(std::string(), nullptr);
    tile->setView(view);
    return tile;
}

HCTile::~HCTile()
{
    // Both observations end before the view is taken out, so a tile being destroyed handles no
    // frame change that the removal causes.
    m_viewFrameObservation.reset();
    m_expandableFrameObservation.reset();
    // The tile view holds its tiles, so one that still names this tile is already letting go of it.
    if (m_view)
        m_view->removeFromSuperview();
}

// Copies in one of two ways. A tile with a nib name yields a fresh tile given only that name and
// bundle, which loads its own view later; data object, colours and state are not carried over. A
// tile without one is written to a keyed archive and read back, which duplicates its view. Null
// when archiving fails or the result is not an HCTile.
plat::Ref<plat::Object> HCTile::clone() const
{
    if (!m_nibName.empty()) {
        // Made from the runtime class, so a subclass tile is copied as its own class; a plain
        // HCTile steps in when that yields no tile.
        plat::Ref<plat::Object> copy = objectClass().createInstance();
        auto tile = plat::objectCast<HCTile>(copy);
        if (!tile)
            tile = plat::makeObject<HCTile>(std::string(), nullptr);
        tile->m_nibName = m_nibName;
        tile->m_bundle = m_bundle;
        return tile;
    }
    std::optional<plat::Data> data
        = plat::KeyedArchiver::archivedData(plat::Value(std::const_pointer_cast<plat::Object>(self())));
    if (!data)
        return nullptr;
    return plat::objectCast<HCTile>(plat::KeyedUnarchiver::unarchivedObject(*data).object());
}

void HCTile::awakeFromNib()
{
    _autoGenerateInitialFirstResponderIfNeeded();
}

// A failed load is not remembered: the next call tries again, and the result can be null.
plat::Ref<plat::View> HCTile::view()
{
    if (!m_view)
        _loadView();
    return m_view;
}

bool HCTile::_loadView()
{
    if (m_nibName.empty())
        return false;
    std::vector<plat::Ref<plat::Object>> objects;
    // A nib is a name in the bundle's registry, never a path.
    const bool isName = m_nibName.find('/') == std::string::npos && m_nibName.find("..") == std::string::npos;
    // The tests depend on their order: a name such as "Panels/Main" is refused before any load,
    // then the nib is loaded with this tile as owner, and only then is m_view examined, because
    // loading is what connects it.
    if (!isName || !plat::Nib::loadNibNamed(m_nibName, m_bundle, self(), &objects) || !m_view) {
        plat::log(
            plat::format("HCTile created from nib named \"%@\" and the view outlet was not connected.", m_nibName));
        return false;
    }
    m_topLevelObjects.clear();
    // The nib's other top-level objects are kept with the tile; the view is left out because
    // m_view already holds it.
    for (const plat::Ref<plat::Object>& object : objects)
        if (object.get() != m_view.get())
            m_topLevelObjects.push_back(object);
    return true;
}

// Takes a view once: null is ignored, and so is a second view, although the assertion still
// examines both.
void HCTile::setView(const plat::Ref<plat::View>& view)
{
    const plat::Ref<plat::View> first = m_initialFirstResponder.lock();
    PLAT_ASSERT_METHOD(!view || !first || first->isDescendantOf(*view), "setView:", this, TileSource,
        plat::invalidParameterText(
            "(view == nil) || (_initialFirstResponder == nil) || ([_initialFirstResponder isDescendantOf:view])"));
    if (m_view || !view)
        return;
    m_view = view;
    // An expandable view set before the content view had no parent to join; it is added now.
    if (plat::Ref<plat::View> expandable = m_expandableView.lock())
        m_view->addSubview(expandable);
}

plat::Ref<plat::View> HCTile::expandableView()
{
    if (!m_view)
        _loadView();
    return m_expandableView.lock();
}

// The tile refers to the expandable view weakly, so its superview is what keeps it alive. When it
// is set before m_view exists, the caller has to hold it until setView adds it.
void HCTile::setExpandableView(const plat::Ref<plat::View>& view)
{
    plat::Ref<plat::View> old = m_expandableView.lock();
    if (old == view)
        return;
    // A replacement takes over the old view's frame first, so the expanded size recorded below is
    // the old view's size.
    if (old && view)
        view->setFrame(old->frame());
    m_expandableFrameObservation.reset();
    m_expandableView = view;
    m_expandedFrameSize = view ? view->frame().size : plat::Size {};
    if (old)
        old->removeFromSuperview();
    if (view && m_view)
        m_view->addSubview(view);
    if (view)
        observeExpandableView();
}

void HCTile::observeExpandableView()
{
    plat::Ref<plat::View> view = m_expandableView.lock();
    // Captured weakly, because a strong capture would keep the tile alive through its own
    // observation.
    plat::Weak<HCTile> weak = selfAs<HCTile>();
    m_expandableFrameObservation = plat::NotificationCenter::defaultCenter()->addObserver(
        plat::ViewFrameDidChangeNotification, view, [weak](const plat::Notification&) {
            if (plat::Ref<HCTile> tile = weak.lock())
                if (plat::Ref<plat::View> expandable = tile->m_expandableView.lock())
                    tile->m_expandedFrameSize = expandable->frame().size;
        });
}

// Made on demand and then cached; null until the tile has both an owner and a view. The owner is
// tested first, so a tile outside a tile view does not load its nib here.
plat::Ref<HCTileBackgroundView> HCTile::_backgroundView()
{
    if (m_background)
        return m_background;
    if (!tileView() || !view())
        return nullptr;
    // The view can already sit in a background, as in a hierarchy read from an archive. Adopting
    // it avoids a second wrapper, and setTile gives it the link whose absence marks a background
    // for removal in HCTileView::initWithCoder.
    if (auto adopted = plat::objectCast<HCTileBackgroundView>(m_view->superview())) {
        m_background = adopted;
        adopted->setTile(selfAs<HCTile>());
    } else {
        m_background = HCTileBackgroundView::create(selfAs<HCTile>());
    }
    plat::Weak<HCTile> weak = selfAs<HCTile>();
    m_viewFrameObservation = plat::NotificationCenter::defaultCenter()->addObserver(
        plat::ViewFrameDidChangeNotification, m_view, [weak](const plat::Notification&) {
            if (plat::Ref<HCTile> tile = weak.lock())
                tile->_viewFrameDidChange();
        });
    return m_background;
}

void HCTile::_viewFrameDidChange()
{
    plat::Ref<HCTileView> owner = tileView();
    if (!owner || !m_background || !m_view)
        return;
    const plat::Size spacing = owner->intertileSpacing();
    // The background is larger than the content by one spacing in each direction: a 200 by 40 view
    // with spacing 3 by 2 gives 203 by 42. An equal size is not set again.
    const plat::Size size { m_view->frame().size.width + spacing.width, m_view->frame().size.height + spacing.height };
    if (size != m_background->frame().size)
        m_background->setFrameSize(size);
}

// Grows or shrinks the background along the owner's axis and lays out the tiles after it. Nothing
// happens when the state is unchanged or there is no expandable view; without an owner or a
// background only the flag changes. In a column, a background 40 high with an expandable part 25
// high becomes 65 on expanding and 40 again on collapsing.
void HCTile::setExpandedAnimate(bool expanded, bool animate)
{
    plat::Ref<plat::View> expandable = m_expandableView.lock();
    if (expanded == static_cast<bool>(m_flags.expanded) || !expandable)
        return;
    plat::Ref<HCTileView> owner = tileView();
    if (!owner && !m_background) {
        m_flags.expanded = expanded;
        return;
    }
    plat::Ref<HCTileBackgroundView> background = owner ? _backgroundView() : m_background;
    if (!owner || !background) {
        m_flags.expanded = expanded;
        return;
    }
    // Comes before the frame is read, since both start and target derive from it.
    owner->_finishAnimations();
    const plat::Rect start = background->frame();
    plat::Rect target = start;
    const std::uint32_t axis = owner->orientation();
    owner->setTileAutoresizingStyle(0);
    const bool animated = animate && owner->isAnimationEnabled();
    if (animated) {
        // Only the extent along the axis goes to zero. This frame is where an expanding part
        // starts and where a collapsing part ends.
        plat::Rect collapsed = expandable->frame();
        alongAxis(collapsed.size, axis) = 0;
        plat::ViewAnimationTarget fade { expandable, std::nullopt, std::nullopt,
            expanded ? plat::ViewAnimationEffect::FadeIn : plat::ViewAnimationEffect::FadeOut };
        if (expanded)
            fade.startFrame = collapsed;
        else
            fade.endFrame = collapsed;
        owner->addAnimation(fade);
    } else {
        expandable->setHidden(!expanded);
    }
    // Expanding adds the remembered size, while collapsing subtracts the size the part has now.
    // Both are copied because alongAxis needs something it can refer to.
    plat::Size expandedSize = m_expandedFrameSize;
    plat::Size currentSize = expandable->frame().size;
    if (expanded)
        alongAxis(target.size, axis) += alongAxis(expandedSize, axis);
    else
        alongAxis(target.size, axis) -= alongAxis(currentSize, axis);
    if (animated)
        owner->addAnimation({ background, start, target, plat::ViewAnimationEffect::None });
    // The background has its final frame while the owner lays out, so the following tiles are
    // placed for the end state. When animating, it is then put back to the start frame for the
    // animation to move it.
    background->setFrame(target);
    m_flags.expanded = expanded;
    const std::uint64_t index = owner->indexOfTile(selfAs<HCTile>());
    // Layout begins at the next tile. NotFound is passed on unchanged, since adding one would turn
    // it into a different index.
    owner->layoutTilesStartingAtIndexAnimate(index == plat::NotFound ? plat::NotFound : index + 1, animated);
    if (animated)
        background->setFrame(start);
    else
        background->setNeedsDisplay(true);
}

// Stores the flag between the two change notices, so observers of "selected" can read the old
// value before and the new one after. It does not consult the owner; setSelected does that and
// leaves the flag alone.
void HCTile::setIsSelected(bool selected)
{
    if (selected == static_cast<bool>(m_flags.selected))
        return;
    willChangeValueForKey("selected");
    m_flags.selected = selected;
    didChangeValueForKey("selected");
    if (m_background)
        m_background->setNeedsDisplay(true);
}

void HCTile::setSelected(bool selected)
{
    plat::Ref<HCTileView> owner = tileView();
    if (!owner)
        return;
    const std::uint64_t index = owner->indexOfTile(selfAs<HCTile>());
    plat::IndexSet indexes;
    // Selecting asks for this tile alone. Deselecting starts from the owner's current selection
    // and drops one index: 1, 2, 4 without 2 leaves 1, 4.
    if (selected) {
        indexes.addIndex(index);
    } else {
        indexes = owner->selectionIndexes();
        indexes.removeIndex(index);
    }
    owner->selectTileIndexes(indexes, false);
}

void HCTile::setDataObject(const plat::Value& dataObject)
{
    if (!(m_dataObject == dataObject))
        m_dataObject = dataObject;
}

// The default is looked up on each call and not stored, so a tile without its own colour is still
// archived as having none.
plat::Ref<plat::Color> HCTile::backgroundColor() const
{
    return m_backgroundColor ? m_backgroundColor : HCColor::colorWithName("controlBackgroundColor");
}

plat::Ref<plat::Color> HCTile::highlightColor() const
{
    return m_highlightColor ? m_highlightColor : HCColor::colorWithName("controlHighlightColor");
}

void HCTile::setBackgroundColor(const plat::Ref<plat::Color>& color)
{
    // The pointer comparison covers two nulls, and isEqual is asked only when both colours exist.
    if (color == m_backgroundColor || (color && m_backgroundColor && color->isEqual(*m_backgroundColor)))
        return;
    m_backgroundColor = color;
    if (plat::Ref<HCTileView> owner = tileView(); owner && m_background)
        owner->setNeedsDisplayInRect(m_background->frame());
}

void HCTile::setHighlightColor(const plat::Ref<plat::Color>& color)
{
    if (color == m_highlightColor || (color && m_highlightColor && color->isEqual(*m_highlightColor)))
        return;
    m_highlightColor = color;
    // The highlight colour matters on screen only while the tile is selected, so other tiles are
    // not redrawn.
    if (plat::Ref<HCTileView> owner = tileView(); owner && m_background && isSelected())
        owner->setNeedsDisplayInRect(m_background->frame());
}

bool HCTile::shouldHandleMouseDown(const plat::Ref<plat::Event>&)
{
    return true;
}

plat::Ref<plat::View> HCTile::initialFirstResponder()
{
    // Only a responder the tile chose itself is dropped for having left the view; one set
    // explicitly stays for as long as it lives.
    if (m_flags.autoGeneratedIFR)
        _validateViewIsInViewHeirarchy(m_initialFirstResponder);
    _autoGenerateInitialFirstResponderIfNeeded();
    return m_initialFirstResponder.lock();
}

void HCTile::setInitialFirstResponder(const plat::Ref<plat::View>& view)
{
    // Setting the generated view again keeps its mark, so it is still checked later. Another view,
    // or null, clears the mark.
    const bool keepsMark = m_flags.autoGeneratedIFR && view && view == m_initialFirstResponder.lock();
    _setInitialFirstResponder(view, keepsMark);
}

void HCTile::_setInitialFirstResponder(const plat::Ref<plat::View>& view, bool autoGenerated)
{
    PLAT_ASSERT_METHOD(!view || !m_view || view->isDescendantOf(*m_view),
        "_setInitialFirstResponder:autoGenerated:", this, TileSource,
        plat::invalidParameterText("(newInitialFirstResponder == nil) || (_view == nil) || "
                                   "[newInitialFirstResponder isDescendantOf:_view]"));
    m_flags.autoGeneratedIFR = autoGenerated;
    m_initialFirstResponder = view;
    // The last key view was found from the previous starting point, so _lastKeyView has to search
    // again.
    m_lastKeyView.reset();
}

void HCTile::_autoGenerateInitialFirstResponderIfNeeded()
{
    if (m_initialFirstResponder.lock() || !m_view)
        return;
    // The default loop is set up before the content view is made its entry point. A responder that
    // is still alive prevents both.
    m_view->_setUpDefaultKeyViewLoop();
    _setInitialFirstResponder(m_view, true);
}

plat::Ref<plat::View> HCTile::_lastKeyView()
{
    _validateViewIsInViewHeirarchy(m_lastKeyView);
    // initialFirstResponder() can clear m_lastKeyView while generating a responder; the assignment
    // happens after that call, so the found view is kept.
    if (!m_lastKeyView.lock() && m_view)
        m_lastKeyView = m_view->_lastKeyViewInKeyViewLoopStartingAt(initialFirstResponder());
    return m_lastKeyView.lock();
}

void HCTile::_validateViewIsInViewHeirarchy(plat::Weak<plat::View>& reference)
{
    // Clears the caller's own reference when its view lies outside m_view, or when there is no
    // m_view at all.
    if (plat::Ref<plat::View> view = reference.lock(); view && !insideView(view, m_view))
        reference.reset();
}

// Searches the subviews depth first, comparing addresses. The starting view itself counts as a
// match.
bool _HCTileRecursiveIsAncestor(const plat::View& view, const plat::View& target)
{
    if (&view == &target)
        return true;
    for (const plat::Ref<plat::View>& subview : view.subviews())
        if (_HCTileRecursiveIsAncestor(*subview, target))
            return true;
    return false;
}

bool _HCTileIsAncestorOfViewIdenticalTo(const plat::View& view, const plat::View& target)
{
    // Excludes the view itself, so only a true descendant gives true.
    return &view != &target && _HCTileRecursiveIsAncestor(view, target);
}

// A missing tile is empty, and a subclass tile never is. Otherwise the view decides, and asking
// for it can load the nib: no view, or a plain View without subviews, means empty. A View subclass
// counts as content even with no subviews.
bool _isTileEmpty(const plat::Ref<HCTile>& tile)
{
    if (!tile)
        return true;
    if (!tile->isMemberOf(HCTile::staticClass()))
        return false;
    plat::Ref<plat::View> view = tile->view();
    return !view || (view->isMemberOf(plat::View::staticClass()) && view->subviews().empty());
}
