#include "Platform/Display/WindowServer.h"

#include "Platform/Display/Headless/HeadlessDisplay.h"

namespace plat {

namespace {

    std::shared_ptr<WindowServer>& installedServer()
    {
        static std::shared_ptr<WindowServer> s_server;
        return s_server;
    }

} // namespace

WindowServer& WindowServer::shared()
{
    if (!installedServer())
        setShared(HeadlessDisplay::create());
    return *installedServer();
}

WindowServer* WindowServer::installed()
{
    return installedServer().get();
}

void WindowServer::setWindowAlpha(std::int64_t, double)
{
}

void WindowServer::setWindowHasShadow(std::int64_t, bool)
{
}

void WindowServer::setWindowWarp(std::int64_t, int, int, const std::vector<WindowWarpPoint>&)
{
}

Ref<Bitmap> WindowServer::windowBackdrop(std::int64_t) const
{
    return nullptr;
}

std::shared_ptr<WindowServer> WindowServer::setShared(std::shared_ptr<WindowServer> server)
{
    std::shared_ptr<WindowServer> previous = std::move(installedServer());
    installedServer() = std::move(server);
    RunLoop::main().setInputSource(installedServer() ? installedServer()->inputSource() : nullptr);
    return previous;
}

} // namespace plat
