/*
 * Tries the blur with null, with a window that has not been ordered front and with the same window
 * once the server has given it a number, where a radius of 5 is expected.
 */
#include "Framework/Core/HCWindowBackgroundBlur.h"
#include "Support/UITestFixture.h"

#include <gtest/gtest.h>

using namespace plat;

using HCWindowBackgroundBlurTest = test::UITest;

TEST_F(HCWindowBackgroundBlurTest, OnlyWindowsTheServerKnowsAreBlurred)
{
    SKIP_UNLESS_HEADLESS();
    HCConfigureWindowWithBackgroundBlur(nullptr);
    Ref<Window> deferred = makeWindow();
    HCConfigureWindowWithBackgroundBlur(deferred);
    EXPECT_EQ(deferred->windowNumber(), -1);
    deferred->orderFront(nullptr);
    HCConfigureWindowWithBackgroundBlur(deferred);
    EXPECT_EQ(headless()->window(deferred->windowNumber())->blurRadius, 5);
    deferred->orderOut(nullptr);
}
