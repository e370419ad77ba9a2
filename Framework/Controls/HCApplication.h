#pragma once

#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Graphics/Forward.h"
#include "Platform/UI/Application.h"

#include <string>
#include <string_view>

class HCDynamicUpdateMenuDelegate;

/// Posted with the application as object whenever a quit is requested, before the request is
/// considered (also when it is then refused).
inline constexpr std::string_view HCBeginAppTerminateNotification = "QMBeginAppTerminateNotification";
/// Exported for hosts; the framework posts neither.
inline constexpr std::string_view HCApplicationWillBeginModalSessionNotification
    = "HCApplicationWillBeginModalSessionNotification";
inline constexpr std::string_view HCApplicationDidEndModalSessionNotification
    = "HCApplicationDidEndModalSessionNotification";

/// Watches every action the application sends; both calls are made, so a delegate answers both.
class HCApplicationActionDelegate {
public:
    virtual ~HCApplicationActionDelegate() = default;
    virtual void willSendAction(
        plat::Selector action, const plat::Ref<plat::Object>& target, const plat::Ref<plat::Object>& sender)
        = 0;
    virtual void didSendAction(
        plat::Selector action, const plat::Ref<plat::Object>& target, const plat::Ref<plat::Object>& sender)
        = 0;
};

/// Adopted by an application delegate that knows the copyright year the about panel shows.
class HCCopyrightYearSource {
public:
    virtual ~HCCopyrightYearSource() = default;
    virtual std::string copyrightYearString() const = 0;
};

/// The application class hosts name as their principal class (or subclass). At the end of
/// launching it appends the diagnostics item to the last top-level menu (shown while Option is
/// held) and wakes the command registry; it offers key equivalents and key-ups to the registry
/// first, lets one class-wide delegate watch every action, offers the module layout manager as the
/// last-resort target, posts the terminate notice, and refuses to quit while the command editor
/// holds unsaved edits. It owns the dynamic-update delegate of the last menu.
class HCApplication : public plat::Application {
    PLAT_OBJECT(HCApplication, plat::Application)
public:
    static plat::Ref<HCApplication> create();
    ~HCApplication() override;

    /// The platform's finishing, then `_setupAppDiagnosticsMenu`, then the command registry's
    /// menu scan when the host has commands.
    void finishLaunching() override;
    /// Appends the diagnostics item to the last top-level menu's submenu (none without one).
    void _setupAppDiagnosticsMenu();
    /// The diagnostics item's action: gathers with the open documents, without waiting, revealing.
    void _gatherAppDiagnosticsFromMenuItem(const plat::Ref<plat::Object>& sender);
    /// The dynamic-update delegate made for the last menu; null when none was needed.
    const plat::Ref<HCDynamicUpdateMenuDelegate>& _helpMenuDynamicUpdateAdapter() const { return m_helpMenuAdapter; }

    /// Hands the key-up to the command registry; its answer is ignored.
    void keyUp(const plat::Ref<plat::Event>& event) override;
    /// The platform's sending between the action delegate's two calls.
    bool sendAction(
        plat::Selector action, const plat::Ref<plat::Object>& to, const plat::Ref<plat::Object>& from) override;
    /// The platform's search, then the layout manager for actions sent to no target that nobody
    /// answered.
    plat::Ref<plat::Object> targetForAction(
        plat::Selector action, const plat::Ref<plat::Object>& to, const plat::Ref<plat::Object>& from) override;
    /// Posts `HCBeginAppTerminateNotification`, then terminates as the platform does.
    void terminate(const plat::Ref<plat::Object>& sender) override;

    /// Sets or clears (null) the class-wide action delegate; it is not kept alive.
    static void _setActionDelegate(const plat::Ref<HCApplicationActionDelegate>& delegate);

    /// Both the platform's window background colour; the container view asks for them.
    plat::Ref<plat::Color> paneBackgroundColor() const;
    plat::Ref<plat::Color> paneInactiveBackgroundColor() const;
    plat::Ref<plat::Window> presentingWindowForSheetWindow() const { return mainWindow(); }
    /// Shows the framework's about panel; the platform's standard one never shows.
    void orderFrontStandardAboutPanel(const plat::Ref<plat::Object>& sender) override;
    /// The delegate's year when it is an `HCCopyrightYearSource`, else "".
    std::string copyrightYearString() const;

protected:
    HCApplication();
    bool _handleKeyEquivalent(const plat::Ref<plat::Event>& event) override;
    bool _shouldTerminate() override;

private:
    plat::Ref<HCDynamicUpdateMenuDelegate> m_helpMenuAdapter;
    // The application follows its last menu itself, so the item's Option behaviour holds whoever
    // becomes the menu's delegate later.
    plat::ObserverToken m_lastMenuNotices;
};
