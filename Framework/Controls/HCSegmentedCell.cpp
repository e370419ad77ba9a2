/*
 * Lets segments of a segmented cell act as pop-up menus that remember their chosen item.
 * `m_options` runs parallel to the platform's segments, one dictionary each, holding the delay
 * flag, the pop-up flag and the selected index; `setSegmentCount` must therefore come before any
 * per-segment call. `setMenu` fills the dictionary, observes a pop-up's menu and points its
 * unclaimed items at this cell. From then on the menu's notices drive the selection: a pick goes
 * to `selectMenuItem`, while insertions and removals shift the stored index.
 */
#include "Framework/Controls/HCSegmentedCell.h"

#include "Framework/Core/HCClass.h"
#include "Platform/Foundation/AssertionHandler.h"
#include "Platform/Foundation/Coder.h"
#include "Platform/Foundation/Exception.h"
#include "Platform/Foundation/Text.h"
#include "Platform/UI/Control.h"
#include "Platform/UI/Menu.h"
#include "Platform/UI/SegmentedControl.h"

#include <optional>

HC_DEFINE_CLASS(HCSegmentedCell)

namespace {

constexpr std::string_view SourcePath = "Framework/HCSegmentedCell";
constexpr std::string_view VersionKey = "NSQorSegmentedCellVersion";
constexpr std::string_view TintIndexKey = "NSQorSegmentedCellTintIndex";

// Shared by all cells, and false until `_setOlderSystemForTesting` changes it; only
// `interiorBackgroundStyleForSegment` depends on it here.
bool s_olderSystem = false;

// A missing key counts as false, so a segment with an empty dictionary is a plain one without
// delay.
bool optionIsSet(const plat::Dictionary& options, std::string_view key)
{
    auto it = options.find(key);
    return it != options.end() && it->second.boolValue();
}

// An option value an archive may hold: numbers only.
bool isAllowedOptionValue(const plat::Value& value)
{
    return value.isBool() || value.isNumber();
}

plat::Selector itemAction()
{
    return plat::Selector(HCSegmentedCell::ItemActionName);
}

} // namespace

plat::Ref<HCSegmentedCell> HCSegmentedCell::create()
{
    auto cell = plat::makeObject<HCSegmentedCell>();
    cell->initSegmentedCell();
    return cell;
}

plat::Ref<HCSegmentedCell> HCSegmentedCell::createTextCell(std::string_view text)
{
    auto cell = plat::makeObject<HCSegmentedCell>();
    cell->initTextCell(text);
    return cell;
}

void HCSegmentedCell::initSegmentedCell()
{
    SegmentedCell::initSegmentedCell();
    setBordered(true);
    m_options.clear();
}

void HCSegmentedCell::initTextCell(std::string_view text)
{
    SegmentedCell::initTextCell(text);
    setBordered(true);
    m_options.clear();
}

bool HCSegmentedCell::_isOlderSystem()
{
    return s_olderSystem;
}

void HCSegmentedCell::_setOlderSystemForTesting(bool older)
{
    s_olderSystem = older;
}

// Options --------------------------------------------------------------------------------------

plat::Dictionary& HCSegmentedCell::optionsAt(std::int64_t segment, std::string_view operation)
{
    // The bound is the number of dictionaries: with three of them, segment 3 raises "index (3)
    // beyond bounds (3)". The reference returned points into `m_options` and must not be kept
    // across a call that resizes it.
    const auto count = static_cast<std::int64_t>(m_options.size());
    if (segment < 0 || segment >= count) {
        plat::Exception::raise(std::string(plat::ExceptionName::Range),
            std::string(operation) + ": index (" + std::to_string(segment) + ") beyond bounds (" + std::to_string(count)
                + ")");
    }
    return m_options[static_cast<std::size_t>(segment)];
}

const plat::Dictionary& HCSegmentedCell::optionsAt(std::int64_t segment, std::string_view operation) const
{
    return const_cast<HCSegmentedCell*>(this)->optionsAt(segment, operation);
}

void HCSegmentedCell::setSegmentCount(std::int64_t count)
{
    // Segments that remain keep their options, new ones start with an empty dictionary and dropped
    // ones lose theirs. Going from 3 to 2 and back to 3 leaves the last segment without options. A
    // negative count is taken as 0 for the dictionaries, since the cast would otherwise turn it
    // into a huge size.
    m_options.resize(static_cast<std::size_t>(std::max<std::int64_t>(count, 0)));
    SegmentedCell::setSegmentCount(count);
}

// Answers false for an index out of range, where `optionsAt` would raise, so callers can use it as
// their bounds check on `m_options`.
bool HCSegmentedCell::isPopUpSegment(std::int64_t segment) const
{
    return segment >= 0 && segment < static_cast<std::int64_t>(m_options.size())
        && optionIsSet(m_options[static_cast<std::size_t>(segment)], HCSegmentItemOptions_isPopUpMenuKey);
}

// Menus ----------------------------------------------------------------------------------------

void HCSegmentedCell::setMenu(plat::Ref<plat::Menu> menu, std::int64_t segment)
{
    setMenu(std::move(menu), segment, false, true);
}

void HCSegmentedCell::setMenu(plat::Ref<plat::Menu> menu, std::int64_t segment, bool isPopUp, bool useMenuDelay)
{
    constexpr std::string_view operation = "setMenu:forSegment:isPopUp:useMenuDelay:";
    plat::Ref<plat::MenuItem> initial;
    bool walked = false;
    // An index outside the segments also takes this branch, so that `optionsAt` raises before the
    // platform is given the menu.
    if (segment < 0 || segment >= segmentCount() || (useMenuDelay && !isPopUp)) {
        // A plain press-and-hold menu is the platform's own behaviour: only the delay is noted.
        optionsAt(segment, operation)[std::string(HCSegmentItemOptions_useMenuDelayKey)] = plat::Value(useMenuDelay);
    } else {
        // The old menu has to be fetched now, since the platform call further down replaces it.
        // Setting an equal menu again counts as unchanged, which keeps the observation, the wiring
        // and the selection; a null menu counts as changed, so that the old one is no longer
        // observed.
        plat::Ref<plat::Menu> previous = menuForSegment(segment);
        const bool changed = isPopUp && (!menu || !previous || !menu->isEqual(*previous));
        plat::Dictionary& options = optionsAt(segment, operation);
        options[std::string(HCSegmentItemOptions_useMenuDelayKey)] = plat::Value(useMenuDelay);
        options[std::string(HCSegmentItemOptions_isPopUpMenuKey)] = plat::Value(isPopUp);
        if (changed) {
            if (previous)
                stopObserving(*previous);
            if (menu) {
                observe(menu);
                // Wired items send the cell's action through its control, so they are wired only
                // when there is one. An item with a target or an action of its own is left alone.
                const bool wire = objectCast<plat::Control>(controlView()) != nullptr;
                for (const plat::Ref<plat::MenuItem>& item : menu->items()) {
                    if (!initial && item->state() == plat::ControlStateValue::On)
                        initial = item;
                    if (wire && !item->target() && !item->action()) {
                        item->setTarget(self());
                        item->setAction(itemAction());
                    }
                }
                // The first item already on wins, otherwise the first item of all. An empty menu
                // leaves `initial` null, which is later stored as -1.
                if (!initial && menu->numberOfItems() > 0)
                    initial = menu->itemAtIndex(0);
                walked = true;
            }
        }
    }
    setShowsMenuIndicator(menu != nullptr, segment);
    SegmentedCell::setMenu(menu, segment);
    // Selecting waits until the platform holds the new menu, because `selectMenuItem` finds the
    // menu through `menuForSegment` and would otherwise mark items of the old one.
    if (walked)
        selectMenuItem(initial, segment);
}

// Moves the check mark and the stored index together. With 1 stored and the item at 3 given, item
// 1 goes off, item 3 goes on and 3 is stored; a null item only clears, storing -1. Segments that
// are not pop-ups are ignored.
void HCSegmentedCell::selectMenuItem(const plat::Ref<plat::MenuItem>& item, std::int64_t segment)
{
    if (!isPopUpSegment(segment) || segment >= segmentCount())
        return;
    plat::Ref<plat::Menu> menu = menuForSegment(segment);
    if (!menu)
        return;
    plat::Dictionary& options = m_options[static_cast<std::size_t>(segment)];
    auto stored = options.find(HCSegmentItemOptions_selectedMenuItemIndexKey);
    // The stored index may come from an archive or an earlier menu, so it is checked against this
    // menu. Switching off comes before switching on, so that choosing the selected item again
    // leaves it on.
    if (stored != options.end() && stored->second.isNumber()) {
        const std::int64_t previous = stored->second.integerValue();
        if (previous >= 0 && static_cast<std::uint64_t>(previous) < menu->numberOfItems())
            menu->itemAtIndex(static_cast<std::size_t>(previous))->setState(plat::ControlStateValue::Off);
    }
    // An item of another menu would store an index that names nothing here.
    const std::size_t index = item ? menu->indexOfItem(*item) : plat::NotFound;
    const bool inMenu = index != plat::NotFound;
    if (inMenu)
        item->setState(plat::ControlStateValue::On);
    options[std::string(HCSegmentItemOptions_selectedMenuItemIndexKey)]
        = plat::Value(inMenu ? static_cast<std::int64_t>(index) : std::int64_t { -1 });
}

void HCSegmentedCell::selectMenuItemAtIndex(std::int64_t index, std::int64_t segment)
{
    if (segment < 0 || segment >= static_cast<std::int64_t>(m_options.size()) || segment >= segmentCount())
        return;
    plat::Ref<plat::Menu> menu = menuForSegment(segment);
    // The negative test must precede the unsigned comparison. An index that names no item leaves
    // the selection as it was, unlike a null item given to `selectMenuItem`.
    if (!menu || index < 0 || static_cast<std::uint64_t>(index) >= menu->numberOfItems())
        return;
    selectMenuItem(menu->itemAtIndex(static_cast<std::size_t>(index)), segment);
}

// Gives -1 both for a segment that is no pop-up and for a pop-up with nothing selected.
std::int64_t HCSegmentedCell::indexOfSelectedMenuItemInMenuForSegmentAtIndex(std::int64_t segment) const
{
    if (!isPopUpSegment(segment))
        return -1;
    const plat::Dictionary& options = m_options[static_cast<std::size_t>(segment)];
    auto stored = options.find(HCSegmentItemOptions_selectedMenuItemIndexKey);
    return stored != options.end() && stored->second.isNumber() ? stored->second.integerValue() : -1;
}

plat::Ref<plat::MenuItem> HCSegmentedCell::selectedMenuItemInMenuForSegmentAtIndex(std::int64_t segment) const
{
    const std::int64_t index = indexOfSelectedMenuItemInMenuForSegmentAtIndex(segment);
    if (index < 0 || segment >= segmentCount())
        return nullptr;
    const plat::Ref<plat::Menu>& menu = menuForSegment(segment);
    return menu ? menu->itemAtIndex(static_cast<std::size_t>(index)) : nullptr;
}

std::int64_t HCSegmentedCell::segmentWithMenu(const plat::Menu& menu) const
{
    for (std::int64_t i = 0; i < segmentCount(); ++i) {
        // Menus are matched by identity, not by equality. When two segments share a menu, the
        // first one is found.
        if (menuForSegment(i).get() == &menu)
            return i;
    }
    return -1;
}

// Returns a pointer into the segment's dictionary, so that the notice handlers can change the
// index in place. `segment` is filled in even when the result is null: -1 if no segment has the
// menu.
plat::Value* HCSegmentedCell::storedSelectionFor(const plat::Menu& menu, std::int64_t* segment)
{
    *segment = segmentWithMenu(menu);
    if (*segment < 0 || *segment >= static_cast<std::int64_t>(m_options.size()))
        return nullptr;
    plat::Dictionary& options = m_options[static_cast<std::size_t>(*segment)];
    auto stored = options.find(HCSegmentItemOptions_selectedMenuItemIndexKey);
    return stored != options.end() && stored->second.isNumber() ? &stored->second : nullptr;
}

void HCSegmentedCell::observe(const plat::Ref<plat::Menu>& menu)
{
    // A menu shared by two segments is observed once, so each notice is handled once.
    for (const Observation& o : m_observations) {
        if (o.menu.lock() == menu)
            return;
    }
    const plat::Ref<plat::NotificationCenter>& centre = plat::NotificationCenter::defaultCenter();
    // The handlers hold the cell weakly: a registration does not keep it alive, and a notice that
    // arrives after its end does nothing.
    plat::Weak<HCSegmentedCell> weak = selfAs<HCSegmentedCell>();
    auto handler = [weak](void (HCSegmentedCell::*step)(const plat::Notification&)) {
        return [weak, step](const plat::Notification& n) {
            if (plat::Ref<HCSegmentedCell> cell = weak.lock())
                ((*cell).*step)(n);
        };
    };
    // The tokens are kept beside the menu they belong to, so `stopObserving` drops all of them by
    // erasing one record.
    Observation observation { menu, {} };
    observation.tokens.push_back(
        centre->addObserver(plat::MenuWillSendActionNotification, menu, handler(&HCSegmentedCell::menuWillSendAction)));
    observation.tokens.push_back(
        centre->addObserver(plat::MenuDidAddItemNotification, menu, handler(&HCSegmentedCell::menuDidAddItem)));
    observation.tokens.push_back(
        centre->addObserver(plat::MenuDidRemoveItemNotification, menu, handler(&HCSegmentedCell::menuDidRemoveItem)));
    // Changed items change nothing here; the notice is followed as the others are.
    observation.tokens.push_back(
        centre->addObserver(plat::MenuDidChangeItemNotification, menu, [](const plat::Notification&) {}));
    m_observations.push_back(std::move(observation));
}

void HCSegmentedCell::stopObserving(const plat::Menu& menu)
{
    // Records whose menu no longer exists are swept out along with the one asked for.
    std::erase_if(m_observations, [&](const Observation& o) {
        plat::Ref<plat::Menu> observed = o.menu.lock();
        return !observed || observed.get() == &menu;
    });
}

void HCSegmentedCell::menuWillSendAction(const plat::Notification& notification)
{
    const plat::Value* value = notification.userInfo().count(std::string(plat::MenuItemKey))
        ? &notification.userInfo().at(std::string(plat::MenuItemKey))
        : nullptr;
    plat::Ref<plat::MenuItem> item = value ? objectCast<plat::MenuItem>(value->object()) : nullptr;
    // The item's direct menu is what counts. A pick in a submenu finds no segment below and leaves
    // the selection unchanged.
    plat::Ref<plat::Menu> menu = item ? item->menu() : nullptr;
    if (!menu)
        return;
    if (const std::int64_t segment = segmentWithMenu(*menu); segment >= 0)
        selectMenuItem(item, segment);
}

namespace {

// The item index a menu notice carries; none when it carries no sound one.
std::optional<std::int64_t> noticeIndex(const plat::Notification& notification)
{
    auto it = notification.userInfo().find(plat::MenuItemIndexKey);
    if (it == notification.userInfo().end() || !it->second.isInteger())
        return std::nullopt;
    return it->second.integerValue();
}

} // namespace

void HCSegmentedCell::menuDidAddItem(const plat::Notification& notification)
{
    plat::Ref<plat::Menu> menu = objectCast<plat::Menu>(notification.object());
    const std::optional<std::int64_t> k = noticeIndex(notification);
    if (!menu || !k || *k < 0 || static_cast<std::uint64_t>(*k) >= menu->numberOfItems())
        return;
    plat::Ref<plat::MenuItem> item = menu->itemAtIndex(static_cast<std::size_t>(*k));
    // An item added later is wired as in `setMenu`, except that a missing action alone decides.
    // The target must then be this cell, which implements that action; an item with another action
    // keeps its target.
    if (!item->action())
        item->setAction(itemAction());
    if (item->action() == itemAction())
        item->setTarget(self());
    std::int64_t segment = -1;
    plat::Value* stored = storedSelectionFor(*menu, &segment);
    if (!stored)
        return;
    // An insertion at or before the selected item pushes it down by one: with 2 stored, adding at
    // 0 or 2 gives 3, while adding at 3 changes nothing. No selection, -1, stays so.
    const std::int64_t j = stored->integerValue();
    if (j != -1 && *k <= j)
        *stored = plat::Value(j + 1);
}

void HCSegmentedCell::menuDidRemoveItem(const plat::Notification& notification)
{
    plat::Ref<plat::Menu> menu = objectCast<plat::Menu>(notification.object());
    const std::optional<std::int64_t> k = noticeIndex(notification);
    if (!menu || !k)
        return;
    std::int64_t segment = -1;
    plat::Value* stored = storedSelectionFor(*menu, &segment);
    if (!stored)
        return;
    // With 2 stored, removing item 2 clears the selection to -1, removing item 0 gives 1, and
    // removing item 4 changes nothing.
    const std::int64_t j = stored->integerValue();
    if (*k == j)
        selectMenuItem(nullptr, segment);
    else if (j != -1 && *k < j)
        *stored = plat::Value(j - 1);
}

// The action given to wired menu items. It sends the cell's own action to the cell's own target,
// so a pick reaches the owner just as a segment's action would; the owner can then ask for the
// selected item.
void HCSegmentedCell::_paneCapPopUpMenuItemAction(const plat::Ref<plat::Object>&)
{
    plat::Ref<plat::Control> control = objectCast<plat::Control>(controlView());
    if (!control) {
        plat::assertionFailureInMethod("_paneCapPopUpMenuItemAction:", this, SourcePath, __LINE__,
            "This can't happen! Problem with NSQorPaneCapSegmentedCell action");
        return;
    }
    control->sendAction(action(), target());
}

// Delays and interior --------------------------------------------------------------------------

double HCSegmentedCell::_menuDelayTimeForSegment(std::int64_t segment) const
{
    // A negative segment has no delay, whereas one past the last dictionary raises in `optionsAt`.
    if (segment < 0)
        return 0;
    return optionIsSet(optionsAt(segment, "_menuDelayTimeForSegment:"), HCSegmentItemOptions_useMenuDelayKey)
        ? _segmentedMenuDelayTime()
        : 0;
}

plat::BackgroundStyle HCSegmentedCell::interiorBackgroundStyleForSegment(std::int64_t segment) const
{
    if (auto control = objectCast<plat::SegmentedControl>(controlView());
        control && !control->isBordered() && _isOlderSystem())
        return plat::BackgroundStyle::Normal;
    return SegmentedCell::interiorBackgroundStyleForSegment(segment);
}

// Copy and archive -----------------------------------------------------------------------------

plat::Ref<plat::Object> HCSegmentedCell::clone() const
{
    plat::Ref<HCSegmentedCell> copy = objectCast<HCSegmentedCell>(SegmentedCell::clone());
    if (!copy)
        return nullptr;
    copy->m_options = m_options;
    copy->m_tintIndex = m_tintIndex;
    return copy;
}

void HCSegmentedCell::encodeWithCoder(plat::Coder& coder) const
{
    SegmentedCell::encodeWithCoder(coder);
    // The coder takes the address of a 32-bit integer for the "i" format, and the member is
    // narrower, hence the local copy.
    const std::int32_t tint = m_tintIndex;
    if (coder.allowsKeyedCoding()) {
        coder.encodeInt32(ClassVersion, VersionKey);
        coder.encodeInt32(tint, TintIndexKey);
        plat::Array list;
        for (const plat::Dictionary& options : m_options)
            list.emplace_back(options);
        coder.encodeObject(plat::Value(std::move(list)), HCSegmentItemOptionsKey);
        return;
    }
    // Without keys only the tint is written. A cell read back from such an archive gets an empty
    // dictionary for each segment.
    coder.encodeValues("i", &tint);
}

plat::Ref<HCSegmentedCell> HCSegmentedCell::createWithCoder(plat::Coder& coder)
{
    auto cell = plat::makeObject<HCSegmentedCell>();
    return cell->initWithCoder(coder) ? cell : nullptr;
}

bool HCSegmentedCell::initWithCoder(plat::Coder& coder)
{
    if (!SegmentedCell::initWithCoder(coder))
        return false;
    std::int64_t version = 0;
    std::int32_t tint = 0;
    plat::Value list;
    if (coder.allowsKeyedCoding()) {
        version = coder.decodeInt32ForKey(VersionKey);
        if (version >= 1)
            tint = coder.decodeInt32ForKey(TintIndexKey);
        list = coder.decodeObjectForKey(HCSegmentItemOptionsKey);
    } else {
        // The sequential form must be read exactly as it was written, so the tint is taken only
        // when the class version says there is one.
        version = coder.versionForClassName(ArchivedClassName);
        if (version >= 1)
            coder.decodeValues("i", &tint);
    }
    // A failed decode leaves before the tint and the options are replaced.
    if (coder.failed())
        return false;
    // Only the low four bits are kept, whatever the archive holds: 18 becomes 2 and -1 becomes 15.
    m_tintIndex = static_cast<std::uint8_t>(static_cast<std::uint32_t>(tint) & 0xF);
    takeDecodedOptions(list);
    // Archives of an earlier class version get a border regardless of what the platform decoded.
    if (version < ClassVersion)
        setBordered(true);
    return true;
}

void HCSegmentedCell::takeDecodedOptions(const plat::Value& list)
{
    m_options.clear();
    if (const plat::Array* entries = list.arrayIf()) {
        // An entry that is not a dictionary still adds an empty one, so that those after it stay
        // with their segments. Five entries for three segments are cut to three at the end, and a
        // single entry is padded with two empty ones.
        for (const plat::Value& entry : *entries) {
            plat::Dictionary options;
            if (const plat::Dictionary* d = entry.dictionaryIf()) {
                for (const auto& [key, value] : *d) {
                    if (isAllowedOptionValue(value))
                        options.emplace(key, value);
                }
            }
            m_options.push_back(std::move(options));
        }
    }
    // One dictionary per segment, whatever the archive held.
    m_options.resize(static_cast<std::size_t>(segmentCount()));
}
