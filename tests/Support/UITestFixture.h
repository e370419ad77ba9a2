#pragma once

#include "Platform/Display/EventInjector.h"
#include "Platform/Display/Headless/HeadlessDisplay.h"
#include "Platform/Display/X11/X11Display.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/EventQueue.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/UI/Application.h"
#include "Platform/UI/Transaction.h"
#include "Platform/UI/Window.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace test {

/// A UI test on a fresh display, application, event queue, virtual clock and user-defaults folder.
/// The display comes from `makeDisplay`, so another backend runs the same tests by overriding it;
/// by default it is the one HALCYON_DISPLAY names (headless, or "x11" for the X display).
/// At teardown no window may be on screen or alive, and no modal session or explicit layer
/// transaction open.
class UITest : public ::testing::Test {
protected:
    virtual std::shared_ptr<plat::WindowServer> makeDisplay() { return plat::WindowServer::makeDefault(); }

    void SetUp() override
    {
        plat::UserDefaults::resetStandardUserDefaults();
        plat::registerUIClasses();
        m_server = makeDisplay();
        plat::WindowServer::setShared(m_server);
        m_injector = std::make_unique<plat::EventInjector>(*m_server);
        app = plat::Application::shared();
    }

    void TearDown() override
    {
        EXPECT_TRUE(app->modalSessions().empty()) << "a modal session is still open";
        EXPECT_EQ(plat::Transaction::depth(), 0) << "a layer transaction is still open";
        plat::Transaction::flush();
        for (const plat::Ref<plat::Window>& window : plat::Window::allWindows()) {
            if (window->isVisible()) {
                ADD_FAILURE() << "window left on screen: " << window->description();
                window->orderOut(nullptr);
            }
        }
        app = nullptr;
        plat::Application::resetShared();
        plat::EventQueue::shared().reset();
        plat::RunLoop::main().reset();
        for (const plat::Ref<plat::Window>& window : plat::Window::allWindows())
            ADD_FAILURE() << "window still alive: " << window->description();
        m_injector.reset();
        plat::WindowServer::setShared(nullptr);
        m_server.reset();
        plat::Event::setCurrentModifierFlags(0);
        plat::Event::setCurrentMouseLocation({});
        plat::Event::setCurrentPressedMouseButtons(0);
        plat::UserDefaults::resetStandardUserDefaults();
    }

    /// The headless display, or null under another backend.
    plat::HeadlessDisplay* headless() const { return dynamic_cast<plat::HeadlessDisplay*>(m_server.get()); }
    /// The X11 display, or null under another backend.
    plat::X11Display* x11() const { return dynamic_cast<plat::X11Display*>(m_server.get()); }
    /// The beeps the display made so far.
    std::size_t beepCount() const { return headless() ? headless()->beepCount() : x11() ? x11()->beepCount() : 0; }
    /// Injected events that have not arrived yet.
    std::size_t pendingEventCount() const
    {
        return headless() ? headless()->pendingEventCount() : x11() ? x11()->pendingEventCount() : 0;
    }
    plat::EventInjector& inject() { return *m_injector; }
    /// Handles every injected and queued event, without waiting.
    void handleEvents() { app->handlePendingEvents(); }

    static constexpr std::uint64_t StandardStyle
        = plat::WindowStyleMask::Titled | plat::WindowStyleMask::Closable | plat::WindowStyleMask::Resizable;

    plat::Ref<plat::Window> makeWindow(
        const plat::Rect& contentRect = plat::makeRect(100, 100, 200, 150), std::uint64_t style = StandardStyle)
    {
        return plat::Window::create(contentRect, style);
    }

    TempDir m_config;
    ScopedEnv m_configHome { "XDG_CONFIG_HOME", m_config.str().c_str() };
    plat::ScopedVirtualClock m_clock;
    LogCapture m_log;
    std::shared_ptr<plat::WindowServer> m_server;
    std::unique_ptr<plat::EventInjector> m_injector;
    plat::Ref<plat::Application> app;
};

} // namespace test

/// Skips a test that sets or reads what only the headless display has (scripted alert answers,
/// configured screens, its records of windows) when the suite runs on another display.
#define SKIP_UNLESS_HEADLESS()                                                                                         \
    do {                                                                                                               \
        if (!headless())                                                                                               \
            GTEST_SKIP() << "needs the headless display";                                                              \
    } while (false)
