/*
 * Turns item identifiers into item objects. A bar walks its customised or default identifiers in
 * order and looks each one up, first among the template items, then among items made earlier, and
 * last by asking the delegate, whose answer is kept for the next lookup. A group item owns a bar
 * of its own that is filled through the same setters. Whether alert style groups can be made is
 * one flag shared by the whole process.
 */
#include "Platform/UI/TouchBar.h"

#include "Platform/UI/View.h"
#include "Platform/UI/ViewController.h"

#include <algorithm>

namespace plat {

PLAT_DEFINE_CLASS(TouchBarItem)
PLAT_DEFINE_CLASS(CustomTouchBarItem)
PLAT_DEFINE_CLASS(GroupTouchBarItem)
PLAT_DEFINE_CLASS(TouchBar)

namespace {

    bool& alertStyleGroupsOffered()
    {
        static bool s_offered = true;
        return s_offered;
    }

} // namespace

Ref<TouchBarItem> TouchBarDelegate::touchBarMakeItemForIdentifier(TouchBar&, const std::string&)
{
    return nullptr;
}

Ref<View> TouchBarItem::view() const
{
    return nullptr;
}

Ref<View> CustomTouchBarItem::view() const
{
    // The controller wins over a view set directly, which is kept and shows again once the
    // controller is cleared.
    return m_viewController ? m_viewController->view() : m_view;
}

GroupTouchBarItem::GroupTouchBarItem(std::string identifier)
    : TouchBarItem(std::move(identifier))
    , m_groupTouchBar(TouchBar::create())
{
}

Ref<GroupTouchBarItem> GroupTouchBarItem::groupItemWithIdentifier(
    std::string identifier, std::vector<Ref<TouchBarItem>> items)
{
    Ref<GroupTouchBarItem> group = makeObject<GroupTouchBarItem>(std::move(identifier));
    std::vector<std::string> identifiers;
    for (const Ref<TouchBarItem>& item : items) {
        if (item)
            identifiers.push_back(item->identifier());
    }
    // The identifiers must be gathered before the items are moved away. Given items A, null, A,
    // the identifiers are A, A and the templates just A, so the bar lists A twice.
    group->m_groupTouchBar->setDefaultItemIdentifiers(std::move(identifiers));
    group->m_groupTouchBar->setTemplateItems(std::move(items));
    return group;
}

Ref<GroupTouchBarItem> GroupTouchBarItem::alertStyleGroupItemWithIdentifier(std::string identifier)
{
    if (!offersAlertStyleGroups())
        return nullptr;
    Ref<GroupTouchBarItem> group = makeObject<GroupTouchBarItem>(std::move(identifier));
    group->m_alertStyle = true;
    return group;
}

bool GroupTouchBarItem::offersAlertStyleGroups()
{
    return alertStyleGroupsOffered();
}

void GroupTouchBarItem::setOffersAlertStyleGroups(bool offers)
{
    alertStyleGroupsOffered() = offers;
}

void TouchBar::setDefaultItemIdentifiers(std::vector<std::string> identifiers)
{
    m_defaultIdentifiers = std::move(identifiers);
}

const std::vector<std::string>& TouchBar::itemIdentifiers() const
{
    return m_customized ? m_customizedIdentifiers : m_defaultIdentifiers;
}

void TouchBar::setCustomizedItemIdentifiers(std::vector<std::string> identifiers)
{
    if (m_customizationIdentifier.empty())
        return;
    m_customizedIdentifiers = std::move(identifiers);
    // A flag rather than a test for an empty list, so that a customisation with no items shows
    // none instead of the defaults.
    m_customized = true;
}

void TouchBar::setTemplateItems(std::vector<Ref<TouchBarItem>> items)
{
    m_templateItems.clear();
    for (Ref<TouchBarItem>& item : items) {
        if (item && std::find(m_templateItems.begin(), m_templateItems.end(), item) == m_templateItems.end())
            m_templateItems.push_back(std::move(item));
    }
}

Ref<TouchBarItem> TouchBar::itemForIdentifier(const std::string& identifier)
{
    // Neither list ever holds null, so items are used unchecked. A template set later hides a made
    // item with the same identifier.
    for (const auto* list : { &m_templateItems, &m_madeItems }) {
        for (const Ref<TouchBarItem>& item : *list) {
            if (item->identifier() == identifier)
                return item;
        }
    }
    Ref<Object> keep = delegate();
    auto* d = dynamic_cast<TouchBarDelegate*>(keep.get());
    if (!d)
        return nullptr;
    // The delegate may drop the last outside reference to this bar, which is still needed to store
    // the item.
    Ref<TouchBar> self = selfAs<TouchBar>();
    Ref<TouchBarItem> made = d->touchBarMakeItemForIdentifier(*this, identifier);
    // Later lookups compare the item's own identifier, so it is reused only if the delegate gave
    // it the requested one.
    if (made)
        m_madeItems.push_back(made);
    return made;
}

std::vector<Ref<TouchBarItem>> TouchBar::items()
{
    std::vector<Ref<TouchBarItem>> result;
    // Walks a copy because the delegate may change the identifiers while it makes an item.
    for (const std::string& identifier : std::vector<std::string>(itemIdentifiers())) {
        if (Ref<TouchBarItem> item = itemForIdentifier(identifier))
            result.push_back(std::move(item));
    }
    return result;
}

} // namespace plat
