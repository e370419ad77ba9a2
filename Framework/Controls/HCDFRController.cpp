/*
 * Builds touch bar items on request by asking overridable hooks for a title, image, action and
 * target and making a button of the answers. The bar itself is made on demand and kept. While the
 * host takes typed timecode, the bar's identifiers move into an optional and the bar is emptied;
 * the end notification moves them back. The observer tokens are members, so the begin methods fill
 * them and the matching end methods reset them.
 */
#include "Framework/Controls/HCDFRController.h"

#include "Framework/Core/HCClass.h"
#include "Platform/Graphics/Image.h"
#include "Platform/UI/Accessibility.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/ViewController.h"

using namespace plat;

HC_DEFINE_CLASS(HCDFRController)
HC_DEFINE_CLASS(HCEmptyDFRController)

Ref<HCDFRController> HCDFRController::create()
{
    Ref<HCDFRController> controller = makeObject<HCDFRController>();
    // A subclass needs a create of its own that calls init too, as the empty controller's does;
    // otherwise it is never told of timecode entry.
    controller->init();
    return controller;
}

void HCDFRController::init()
{
    beginObservingTimecodeDisplay();
}

Ref<TouchBar> HCDFRController::touchBar()
{
    if (!m_functionBar)
        m_functionBar = makeTouchBar();
    return m_functionBar;
}

Ref<TouchBar> HCDFRController::makeTouchBar()
{
    return nullptr;
}

Ref<Image> HCDFRController::imageForIdentifier(const std::string&)
{
    return nullptr;
}

std::string HCDFRController::displayNameForIdentifier(const std::string& identifier)
{
    // A subclass that answers with an image gets the identifier as a title beside it, unless it
    // also overrides this to return an empty string.
    return identifier;
}

std::string HCDFRController::accessibilityTitleForIdentifier(const std::string&)
{
    return {};
}

Selector HCDFRController::selectorForIdentifier(const std::string&)
{
    return {};
}

Ref<Object> HCDFRController::targetForIdentifier(const std::string&)
{
    return nullptr;
}

void HCDFRController::playerDidEnterFullScreen(const Notification&)
{
}

Ref<TouchBarItem> HCDFRController::touchBarMakeItemForIdentifier(TouchBar&, const std::string& identifier)
{
    const Selector action = selectorForIdentifier(identifier);
    const Ref<Object> target = targetForIdentifier(identifier);
    const Ref<Image> image = imageForIdentifier(identifier);
    const std::string name = displayNameForIdentifier(identifier);
    const std::string accessibilityTitle = accessibilityTitleForIdentifier(identifier);
    Ref<Button> button;
    // The last branch needs no test of the name: an image with an empty name was taken by the
    // branch before. With neither, the button stays null and the steps on it are skipped.
    if (!name.empty() && !image)
        button = Button::buttonWithTitle(name, target, action);
    else if (name.empty() && image)
        button = Button::buttonWithImage(image, target, action);
    else if (image)
        button = hcDFR_buttonWithTitle(name, image, target, action);
    if (button) {
        LayoutConstraint::activateConstraints({ button->widthAnchor().constraintGreaterThanOrEqualToConstant(72),
            button->heightAnchor().constraintEqualToConstant(30) });
        if (!accessibilityTitle.empty())
            button->accessibilitySetOverrideValue(Value(accessibilityTitle), AccessibilityAttribute::Title);
    }
    // The conversion to Ref<View> picks the overload for views over the one for view controllers,
    // and carries a null button through as a null view.
    return hcDFR_customTouchBarItemWithIdentifier(identifier, Ref<View>(button));
}

ObserverToken HCDFRController::observe(std::string_view name, void (HCDFRController::*handler)(const Notification&))
{
    // Any sender's; the handlers read nothing of it.
    Weak<HCDFRController> weak = selfAs<HCDFRController>();
    // The capture is weak because the controller owns the token of this registration; a strong one
    // could keep the controller alive through its own member. Locking holds it for the length of
    // the handler.
    return NotificationCenter::defaultCenter()->addObserver(name, nullptr, [weak, handler](const Notification& notice) {
        if (Ref<HCDFRController> controller = weak.lock())
            (controller.get()->*handler)(notice);
    });
}

void HCDFRController::beginObservingTimecodeDisplay()
{
    m_willBegin
        = observe(RXTimecodeDisplayWillBeginNotification, &HCDFRController::timecodeDisplayWillBeginNumericEntry);
    m_didEnd = observe(RXTimecodeDisplayDidEndNotification, &HCDFRController::timecodeDisplayDidEndNumericEntry);
}

void HCDFRController::endObservingTimecodeDisplay()
{
    m_willBegin.reset();
    m_didEnd.reset();
}

void HCDFRController::timecodeDisplayWillBeginNumericEntry(const Notification&)
{
    // Looks at the member and not at touchBar(), so a notification never makes a bar that nobody
    // has asked for. Nothing is saved then, and the did-end handler returns early.
    if (!m_functionBar)
        return;
    // A second will-begin before the did-end keeps the identifiers saved first, or the bar would
    // come back empty.
    if (!m_savIdentifiers)
        m_savIdentifiers = m_functionBar->itemIdentifiers();
    m_functionBar->setDefaultItemIdentifiers({});
}

void HCDFRController::timecodeDisplayDidEndNumericEntry(const Notification&)
{
    if (!m_savIdentifiers)
        return;
    if (m_functionBar)
        m_functionBar->setDefaultItemIdentifiers(std::move(*m_savIdentifiers));
    // Moving the list out leaves the optional engaged, so this reset is what marks that nothing is
    // saved. Without it the next will-begin would keep the leftover list in place of the bar's
    // real one.
    m_savIdentifiers.reset();
}

void HCDFRController::beginObservingEnterFullScreen()
{
    // init does not start this one: a subclass that overrides playerDidEnterFullScreen has to call
    // it. The pointer is to a virtual method, so the override is what runs.
    m_fullScreen = observe(RXPlayerDidEnterFullScreenNotification, &HCDFRController::playerDidEnterFullScreen);
}

void HCDFRController::endObservingEnterFullScreen()
{
    m_fullScreen.reset();
}

// The empty controller -----------------------------------------------------------------------------

Ref<HCEmptyDFRController> HCEmptyDFRController::create()
{
    Ref<HCEmptyDFRController> controller = makeObject<HCEmptyDFRController>();
    controller->init();
    // Goes through touchBar() so that m_functionBar is filled at once, not only m_emptyBar.
    controller->touchBar();
    return controller;
}

Ref<TouchBar> HCEmptyDFRController::makeTouchBar()
{
    // makeTouchBar is public, so the bar is kept here as well: a direct call returns the same bar
    // as touchBar().
    if (!m_emptyBar) {
        m_emptyBar = TouchBar::create();
        m_emptyBar->setDelegate(self());
        m_emptyBar->setDefaultItemIdentifiers({});
    }
    return m_emptyBar;
}

// Conveniences -------------------------------------------------------------------------------------

Ref<Button> hcDFR_buttonWithTitle(
    std::string_view title, const Ref<Image>& image, const Ref<Object>& target, Selector action)
{
    return Button::buttonWithTitleImage(title, image, target, action);
}

Ref<CustomTouchBarItem> hcDFR_customTouchBarItemWithIdentifier(std::string identifier, const Ref<View>& view)
{
    Ref<CustomTouchBarItem> item = CustomTouchBarItem::create(std::move(identifier));
    item->setView(view);
    return item;
}

Ref<CustomTouchBarItem> hcDFR_customTouchBarItemWithIdentifier(
    std::string identifier, const Ref<ViewController>& viewController)
{
    Ref<CustomTouchBarItem> item = CustomTouchBarItem::create(std::move(identifier));
    item->setViewController(viewController);
    return item;
}

Ref<GroupTouchBarItem> hcDFR_alertStyleGroupItemWithIdentifier(
    std::string identifier, const std::vector<Ref<TouchBarItem>>& items)
{
    // The identifier is copied here, not moved, because the fallback below still needs it.
    Ref<GroupTouchBarItem> group = GroupTouchBarItem::alertStyleGroupItemWithIdentifier(identifier);
    if (!group)
        return GroupTouchBarItem::groupItemWithIdentifier(std::move(identifier), items);
    // The inner bar takes its order from the identifiers and the items themselves from the
    // templates, so both are set. Null items give no identifier.
    std::vector<std::string> identifiers;
    for (const Ref<TouchBarItem>& item : items) {
        if (item)
            identifiers.push_back(item->identifier());
    }
    group->groupTouchBar()->setDefaultItemIdentifiers(std::move(identifiers));
    group->groupTouchBar()->setTemplateItems(items);
    return group;
}

void HCDFRUtils_showCurrentBars()
{
}

void HCDFRUtils_showCurrentProviders()
{
}
