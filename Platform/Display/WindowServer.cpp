#include "Platform/Display/WindowServer.h"

#include "Platform/Display/Headless/HeadlessDisplay.h"

namespace plat {

namespace {

std::shared_ptr<WindowServer>& installed()
{
    static std::shared_ptr<WindowServer> s_server;
    return s_server;
}

} // namespace

WindowServer& WindowServer::shared()
{
    if (!installed())
        setShared(HeadlessDisplay::create());
    return *installed();
}

std::shared_ptr<WindowServer> WindowServer::setShared(std::shared_ptr<WindowServer> server)
{
    std::shared_ptr<WindowServer> previous = std::move(installed());
    installed() = std::move(server);
    RunLoop::main().setInputSource(installed() ? installed()->inputSource() : nullptr);
    return previous;
}

} // namespace plat
