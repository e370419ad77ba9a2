#pragma once

#include "Platform/Foundation/Object.h"
#include "Platform/UI/Forward.h"

#include <string>
#include <string_view>
#include <vector>

namespace plat {

class TouchBar;
class TouchBarItem;

/// Identifiers of the spacing items every touch bar knows.
namespace TouchBarItemIdentifier {
    inline constexpr std::string_view FixedSpaceSmall = "TouchBarItemIdentifierFixedSpaceSmall";
    inline constexpr std::string_view FixedSpaceLarge = "TouchBarItemIdentifierFixedSpaceLarge";
    inline constexpr std::string_view FlexibleSpace = "TouchBarItemIdentifierFlexibleSpace";
    inline constexpr std::string_view OtherItemsProxy = "TouchBarItemIdentifierOtherItemsProxy";
} // namespace TouchBarItemIdentifier

/// What a touch bar asks its delegate; optional.
class TouchBarDelegate {
public:
    virtual ~TouchBarDelegate() = default;
    /// A new item for the identifier; null (the default) when the delegate has none.
    virtual Ref<TouchBarItem> touchBarMakeItemForIdentifier(TouchBar& touchBar, const std::string& identifier);
};

/// One item of a touch bar, with the view (or view controller) that shows it.
class TouchBarItem : public Object {
    PLAT_OBJECT(TouchBarItem, Object)
public:
    static Ref<TouchBarItem> create(std::string identifier) { return makeObject<TouchBarItem>(std::move(identifier)); }

    const std::string& identifier() const { return m_identifier; }
    /// The view; the view controller's when the item has one.
    virtual Ref<View> view() const;
    const std::string& customizationLabel() const { return m_customizationLabel; }
    void setCustomizationLabel(std::string label) { m_customizationLabel = std::move(label); }
    float visibilityPriority() const { return m_visibilityPriority; }
    void setVisibilityPriority(float priority) { m_visibilityPriority = priority; }

protected:
    explicit TouchBarItem(std::string identifier)
        : m_identifier(std::move(identifier))
    {
    }

private:
    std::string m_identifier;
    std::string m_customizationLabel;
    float m_visibilityPriority {};
};

/// An item whose view (or view controller) is set by its maker.
class CustomTouchBarItem : public TouchBarItem {
    PLAT_OBJECT(CustomTouchBarItem, TouchBarItem)
public:
    static Ref<CustomTouchBarItem> create(std::string identifier)
    {
        return makeObject<CustomTouchBarItem>(std::move(identifier));
    }
    Ref<View> view() const override;
    void setView(Ref<View> view) { m_view = std::move(view); }
    const Ref<ViewController>& viewController() const { return m_viewController; }
    void setViewController(Ref<ViewController> controller) { m_viewController = std::move(controller); }

protected:
    using TouchBarItem::TouchBarItem;

private:
    Ref<View> m_view;
    Ref<ViewController> m_viewController;
};

/// An item holding a bar of its own items.
class GroupTouchBarItem : public TouchBarItem {
    PLAT_OBJECT(GroupTouchBarItem, TouchBarItem)
public:
    /// A group whose bar shows the items, in order.
    static Ref<GroupTouchBarItem> groupItemWithIdentifier(std::string identifier, std::vector<Ref<TouchBarItem>> items);
    /// A group laid out as the buttons of an alert; null where the platform offers none.
    static Ref<GroupTouchBarItem> alertStyleGroupItemWithIdentifier(std::string identifier);
    /// Whether `alertStyleGroupItemWithIdentifier` makes groups; YES here. A host may turn it off to
    /// behave as a platform without them.
    static bool offersAlertStyleGroups();
    static void setOffersAlertStyleGroups(bool offers);

    const Ref<TouchBar>& groupTouchBar() const { return m_groupTouchBar; }
    void setGroupTouchBar(Ref<TouchBar> bar) { m_groupTouchBar = std::move(bar); }
    bool isAlertStyle() const { return m_alertStyle; }

protected:
    explicit GroupTouchBarItem(std::string identifier);

private:
    Ref<TouchBar> m_groupTouchBar;
    bool m_alertStyle {};
};

/// A bar of items on the keyboard's touch strip: default item identifiers (the ones shown, unless
/// the user customised the bar), template items given up front and items the delegate makes on
/// demand (made once per identifier and kept). Linux machines have no such strip: bars are never
/// shown, but the model is complete and the items a window would show can be asked for. The
/// delegate is weak.
class TouchBar : public Object {
    PLAT_OBJECT(TouchBar, Object)
public:
    static Ref<TouchBar> create() { return makeObject<TouchBar>(); }

    Ref<Object> delegate() const { return m_delegate.lock(); }
    void setDelegate(const Ref<Object>& delegate) { m_delegate = delegate; }
    const std::vector<std::string>& defaultItemIdentifiers() const { return m_defaultIdentifiers; }
    void setDefaultItemIdentifiers(std::vector<std::string> identifiers);
    /// The identifiers shown: the customised ones when the user customised the bar, else the defaults.
    const std::vector<std::string>& itemIdentifiers() const;
    /// Records a customisation, when the bar has a customisation identifier.
    void setCustomizedItemIdentifiers(std::vector<std::string> identifiers);
    const std::string& customizationIdentifier() const { return m_customizationIdentifier; }
    void setCustomizationIdentifier(std::string identifier) { m_customizationIdentifier = std::move(identifier); }
    const std::vector<std::string>& customizationAllowedItemIdentifiers() const { return m_allowed; }
    void setCustomizationAllowedItemIdentifiers(std::vector<std::string> identifiers)
    {
        m_allowed = std::move(identifiers);
    }
    const std::vector<std::string>& customizationRequiredItemIdentifiers() const { return m_required; }
    void setCustomizationRequiredItemIdentifiers(std::vector<std::string> identifiers)
    {
        m_required = std::move(identifiers);
    }
    const std::vector<Ref<TouchBarItem>>& templateItems() const { return m_templateItems; }
    /// Duplicates (by identity) are kept once.
    void setTemplateItems(std::vector<Ref<TouchBarItem>> items);
    const std::string& principalItemIdentifier() const { return m_principal; }
    void setPrincipalItemIdentifier(std::string identifier) { m_principal = std::move(identifier); }
    const std::string& escapeKeyReplacementItemIdentifier() const { return m_escapeReplacement; }
    void setEscapeKeyReplacementItemIdentifier(std::string identifier) { m_escapeReplacement = std::move(identifier); }
    bool suppressesLessFocusedBars() const { return m_suppressesLessFocused; }
    void setSuppressesLessFocusedBars(bool suppresses) { m_suppressesLessFocused = suppresses; }

    /// The template item with the identifier, else the delegate's (made on the first request); null
    /// when neither has one.
    Ref<TouchBarItem> itemForIdentifier(const std::string& identifier);
    /// The items of `itemIdentifiers`, in order, those nobody makes left out.
    std::vector<Ref<TouchBarItem>> items();
    /// Always NO: there is no strip to show the bar on.
    bool isVisible() const { return false; }

protected:
    TouchBar() = default;

private:
    Weak<Object> m_delegate;
    std::vector<std::string> m_defaultIdentifiers;
    std::vector<std::string> m_customizedIdentifiers;
    bool m_customized {};
    std::string m_customizationIdentifier;
    std::vector<std::string> m_allowed;
    std::vector<std::string> m_required;
    std::vector<Ref<TouchBarItem>> m_templateItems;
    std::vector<Ref<TouchBarItem>> m_madeItems;
    std::string m_principal;
    std::string m_escapeReplacement;
    bool m_suppressesLessFocused {};
};

} // namespace plat
