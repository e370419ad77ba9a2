/*
 * Hands the window's number, not the window object, to the shared window server.
 */
#include "Framework/Core/HCWindowBackgroundBlur.h"

#include "Platform/Display/WindowServer.h"

void HCConfigureWindowWithBackgroundBlur(const plat::Ref<plat::Window>& window)
{
    if (!window || window->windowNumber() <= 0)
        return;
    plat::WindowServer::shared().setWindowBackgroundBlur(window->windowNumber(), 5);
}
