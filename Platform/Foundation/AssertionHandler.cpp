/*
 * Routes a failed check to the handler in force and, by default, turns it into a log line followed
 * by an internal inconsistency exception. The free functions look the handler up at the moment of
 * failure, so a change of handler takes effect from the next failed check. The installed pointer
 * is shared by the whole process and starts null, which stands for the default handler.
 */
#include "Platform/Foundation/AssertionHandler.h"

#include "Platform/Foundation/Exception.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/Object.h"

namespace plat {

namespace {

    std::shared_ptr<AssertionHandler>& installed()
    {
        // Never freed, so a check that fails during static destruction at exit still finds the
        // pointer.
        static auto* s_handler = new std::shared_ptr<AssertionHandler>;
        return *s_handler;
    }

    AssertionHandler& defaultHandler()
    {
        static auto* s_default = new AssertionHandler;
        return *s_default;
    }

} // namespace

AssertionHandler& AssertionHandler::current()
{
    auto& handler = installed();
    return handler ? *handler : defaultHandler();
}

std::shared_ptr<AssertionHandler> AssertionHandler::setCurrent(std::shared_ptr<AssertionHandler> handler)
{
    // After the swap the parameter holds the previous handler, null if the default was in force,
    // so passing the result back in later restores the earlier state.
    std::swap(installed(), handler);
    return handler;
}

void AssertionHandler::handleFailureInMethod(
    std::string_view method, const Object* object, std::string_view file, int line, std::string_view description)
{
    std::string owner = object ? object->className() : std::string("(nil)");
    // Logged first, because the raise below leaves this function.
    log("*** Assertion failure in -[" + owner + " " + std::string(method) + "], " + std::string(file) + ":"
        + std::to_string(line));
    Exception::raise(std::string(ExceptionName::InternalInconsistency), std::string(description));
}

void AssertionHandler::handleFailureInFunction(
    std::string_view function, std::string_view file, int line, std::string_view description)
{
    log("*** Assertion failure in " + std::string(function) + "(), " + std::string(file) + ":" + std::to_string(line));
    Exception::raise(std::string(ExceptionName::InternalInconsistency), std::string(description));
}

std::string invalidParameterText(std::string_view condition)
{
    return "Invalid parameter not satisfying: " + std::string(condition);
}

void assertionFailureInMethod(
    std::string_view method, const Object* object, std::string_view file, int line, std::string_view description)
{
    AssertionHandler::current().handleFailureInMethod(method, object, file, line, description);
}

void assertionFailureInFunction(
    std::string_view function, std::string_view file, int line, std::string_view description)
{
    AssertionHandler::current().handleFailureInFunction(function, file, line, description);
}

} // namespace plat
