#include "Platform/Display/WindowServer.h"

#include "Platform/Display/Headless/HeadlessDisplay.h"
#include "Platform/Foundation/Threading.h"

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

std::shared_ptr<WindowServer> WindowServer::setShared(std::shared_ptr<WindowServer> server)
{
    PLAT_ASSERT_MAIN_THREAD();
    std::shared_ptr<WindowServer> previous = std::move(installedServer());
    installedServer() = std::move(server);
    RunLoop::main().setInputSource(installedServer() ? installedServer()->inputSource() : nullptr);
    return previous;
}

} // namespace plat
