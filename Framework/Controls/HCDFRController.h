#pragma once

#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/UI/TouchBar.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plat {
class Button;
class CustomTouchBarItem;
class GroupTouchBarItem;
class Image;
class ViewController;
} // namespace plat

/// Posted by the host's timecode display and player; the controller observes them by name.
inline constexpr std::string_view RXTimecodeDisplayWillBeginNotification = "RXTimecodeDisplayWillBeginNotification";
inline constexpr std::string_view RXTimecodeDisplayDidEndNotification = "RXTimecodeDisplayDidEndNotification";
inline constexpr std::string_view RXPlayerDidEnterFullScreenNotification = "RXPlayerDidEnterFullScreenNotification";

/// Builds the touch bar of a window or panel from per-identifier answers of its subclass: the bar
/// comes from `makeTouchBar` on the first request (a null answer is asked for again), each item is
/// a button made from the hooks, and the bar shows nothing while the host's timecode display takes
/// typed digits. It is its bar's delegate; the module it serves is weak. (No strip shows bars on
/// Linux; the bar and its items are there to ask for.)
class HCDFRController : public plat::Object, public plat::TouchBarDelegate {
    PLAT_OBJECT(HCDFRController, plat::Object)
public:
    static plat::Ref<HCDFRController> create();

    plat::Ref<plat::TouchBar> touchBar();
    plat::Ref<plat::Object> module() const { return m_module.lock(); }
    void setModule(const plat::Ref<plat::Object>& module) { m_module = module; }

    // Hooks a subclass answers; the defaults give a title button named after the identifier.
    virtual plat::Ref<plat::TouchBar> makeTouchBar();
    virtual plat::Ref<plat::Image> imageForIdentifier(const std::string& identifier);
    virtual std::string displayNameForIdentifier(const std::string& identifier);
    /// Empty for none.
    virtual std::string accessibilityTitleForIdentifier(const std::string& identifier);
    /// An empty selector for none.
    virtual plat::Selector selectorForIdentifier(const std::string& identifier);
    /// Null: the responder chain decides.
    virtual plat::Ref<plat::Object> targetForIdentifier(const std::string& identifier);
    virtual void playerDidEnterFullScreen(const plat::Notification& notification);

    /// The bar's delegate call: a button from the hooks, at least 72 points wide and 30 high, in a
    /// custom item (without a view when the hooks give neither image nor name).
    plat::Ref<plat::TouchBarItem> touchBarMakeItemForIdentifier(
        plat::TouchBar& touchBar, const std::string& identifier) override;

    void beginObservingTimecodeDisplay();
    void endObservingTimecodeDisplay();
    /// Saves the bar's identifiers (unless some are saved already) and empties the bar.
    void timecodeDisplayWillBeginNumericEntry(const plat::Notification& notification);
    /// Gives the bar its saved identifiers back, if any.
    void timecodeDisplayDidEndNumericEntry(const plat::Notification& notification);
    void beginObservingEnterFullScreen();
    void endObservingEnterFullScreen();
    /// The identifiers put aside during numeric entry, for tests.
    const std::optional<std::vector<std::string>>& savedIdentifiers() const { return m_savIdentifiers; }

protected:
    HCDFRController() = default;
    void init();

private:
    plat::ObserverToken observe(
        std::string_view name, void (HCDFRController::*handler)(const plat::Notification& notification));

    plat::Ref<plat::TouchBar> m_functionBar;
    plat::Weak<plat::Object> m_module;
    std::optional<std::vector<std::string>> m_savIdentifiers;
    plat::ObserverToken m_willBegin;
    plat::ObserverToken m_didEnd;
    plat::ObserverToken m_fullScreen;
};

/// A controller whose bar has no items (the preferences window's).
class HCEmptyDFRController : public HCDFRController {
    PLAT_OBJECT(HCEmptyDFRController, HCDFRController)
public:
    static plat::Ref<HCEmptyDFRController> create();
    plat::Ref<plat::TouchBar> makeTouchBar() override;

protected:
    HCEmptyDFRController() = default;

private:
    plat::Ref<plat::TouchBar> m_emptyBar;
};

// Touch-bar conveniences.
/// A push button with the image left of (hugging) the title.
plat::Ref<plat::Button> hcDFR_buttonWithTitle(std::string_view title, const plat::Ref<plat::Image>& image,
    const plat::Ref<plat::Object>& target, plat::Selector action);
plat::Ref<plat::CustomTouchBarItem> hcDFR_customTouchBarItemWithIdentifier(
    std::string identifier, const plat::Ref<plat::View>& view);
plat::Ref<plat::CustomTouchBarItem> hcDFR_customTouchBarItemWithIdentifier(
    std::string identifier, const plat::Ref<plat::ViewController>& viewController);
/// An alert-style group where the platform offers one, else a plain group of the items.
plat::Ref<plat::GroupTouchBarItem> hcDFR_alertStyleGroupItemWithIdentifier(
    std::string identifier, const std::vector<plat::Ref<plat::TouchBarItem>>& items);

/// Debugging aids that do nothing.
void HCDFRUtils_showCurrentBars();
void HCDFRUtils_showCurrentProviders();
