#include "Platform/Display/WindowServer.h"
#include "Platform/Graphics/Cursor.h"

namespace plat {

// The cursor class lives with the graphics, below the window server; showing and hiding the
// pointer is the server's, so these are defined here.

void Cursor::hide()
{
    WindowServer::shared().hideCursor();
}

void Cursor::unhide()
{
    WindowServer::shared().unhideCursor();
}

void Cursor::setHiddenUntilMouseMoves(bool flag)
{
    WindowServer::shared().setCursorHiddenUntilMouseMoves(flag);
}

} // namespace plat
