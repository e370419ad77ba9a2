/*
 * Takes the pointer away for a drag and gives it back, with one flag making repeated calls of
 * either method harmless.
 */
#include "Framework/Scrubbers/Internal/HCScrubberPointerPin.h"

#include "Platform/Display/WindowServer.h"
#include "Platform/Graphics/Cursor.h"
#include "Platform/UI/Screen.h"
#include "Platform/UI/Window.h"

void HCScrubberPointerPin::pin(
    plat::Point screenPoint, const plat::Ref<plat::Window>& window, std::function<void()> onResignKey)
{
    if (m_pinned)
        return;
    m_pinned = true;
    if (window && onResignKey) {
        m_resignKey = plat::NotificationCenter::defaultCenter()->addObserver(plat::WindowDidResignKeyNotification,
            window, [onResignKey = std::move(onResignKey)](const plat::Notification&) { onResignKey(); });
    }
    plat::Cursor::hide();
    plat::WindowServer& server = plat::WindowServer::shared();
    server.setPointerAssociated(false);
    // The y axis is flipped against the main display's height: on a display 900 points high, y 200
    // becomes 700.
    server.warpPointer({ screenPoint.x, plat::Screen::mainDisplayBounds().size.height - screenPoint.y });
}

void HCScrubberPointerPin::restore()
{
    if (!m_pinned)
        return;
    m_pinned = false;
    // Dropping the token ends the key-window observation along with the pin.
    m_resignKey.reset();
    plat::Cursor::unhide();
    plat::WindowServer::shared().setPointerAssociated(true);
}
