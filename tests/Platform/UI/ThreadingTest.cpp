#include "Platform/Foundation/Threading.h"
#include "Platform/Display/Headless/HeadlessDisplay.h"
#include "Platform/UI/Application.h"
#include "Platform/UI/Window.h"
#include "Support/UITestFixture.h"

#include <gtest/gtest.h>

#include <thread>

using namespace plat;

using ThreadingTest = test::UITest;

// The entry points of the user interface say so when they are called off the main thread; the
// recording handler lets each call run on, as a release build without the check would.
TEST_F(ThreadingTest, UIEntryPointsAssertTheMainThread)
{
    test::ScopedAssertionRecorder recorder;
    Ref<Window> window;
    std::thread([&] {
        window = makeWindow();
        window->sendEvent(nullptr);
        app->sendEvent(nullptr);
        WindowServer::setShared(WindowServer::setShared(nullptr));
    }).join();
    std::vector<std::string> names;
    for (const auto& failure : recorder.failures()) {
        names.push_back(failure.name);
        EXPECT_EQ(failure.kind, "function");
        EXPECT_NE(failure.description.find("must be called on the main thread"), std::string::npos);
        EXPECT_TRUE(failure.file.starts_with("Platform/")) << failure.file;
    }
    EXPECT_EQ(names, (std::vector<std::string> { "init", "sendEvent", "sendEvent", "setShared", "setShared" }));

    recorder.failures().clear();
    window->sendEvent(nullptr);
    app->sendEvent(nullptr);
    EXPECT_TRUE(recorder.failures().empty()) << "on the main thread nothing is reported";
}

// Key and main windows are the application's; a window never makes one as a side effect.
TEST_F(ThreadingTest, WindowsDoNotMakeTheSharedApplication)
{
    Ref<Window> window = makeWindow();
    app = nullptr;
    Application::resetShared();
    window->makeKeyAndOrderFront(nullptr);
    EXPECT_FALSE(window->isKeyWindow());
    window->orderOut(nullptr);
    EXPECT_FALSE(Application::sharedIfExists());
    app = Application::shared();
}
