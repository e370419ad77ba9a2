/*
 * Builds exceptions whose text joins name and reason, and throws them through raise, which does
 * not return to its caller.
 */
#include "Platform/Foundation/Exception.h"

#include "Platform/Foundation/Format.h"
#include "Platform/Foundation/Object.h"

namespace plat {

// m_what reads the members because the parameters are already moved from; m_name and m_reason must
// be declared before it.
Exception::Exception(std::string name, std::string reason, Dictionary userInfo)
    : m_name(std::move(name))
    , m_reason(std::move(reason))
    , m_userInfo(std::move(userInfo))
    , m_what(m_name + ": " + m_reason)
{
}

void Exception::raise(std::string name, std::string reason, Dictionary userInfo)
{
    throw Exception(std::move(name), std::move(reason), std::move(userInfo));
}

void raiseIndexBeyondBounds(const Object& object, std::uint64_t index, std::uint64_t count)
{
    Exception::raise(std::string(ExceptionName::Range),
        format("%@: index (%d) beyond bounds (%d)", object.description(), index, count));
}

} // namespace plat
