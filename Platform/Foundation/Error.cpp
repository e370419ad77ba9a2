/*
 * Builds error values and turns them into text. `make` files the description and reason in the
 * user info under the same keys that the two localized readers look up.
 */
#include "Platform/Foundation/Error.h"

namespace plat {

Error::Error(std::string domain, std::int64_t code, Dictionary userInfo)
    : m_domain(std::move(domain))
    , m_code(code)
    , m_userInfo(std::move(userInfo))
{
}

Error Error::make(std::string domain, std::int64_t code, std::string description, std::string reason)
{
    Dictionary info;
    info[std::string(LocalizedDescriptionKey)] = std::move(description);
    // An empty reason is left out, so the key's presence means a reason was given.
    if (!reason.empty())
        info[std::string(LocalizedFailureReasonKey)] = std::move(reason);
    return Error(std::move(domain), code, std::move(info));
}

std::string Error::localizedDescription() const
{
    // User info may hold a value of another kind under this key, so the type is checked before
    // dereferencing.
    if (auto it = m_userInfo.find(LocalizedDescriptionKey); it != m_userInfo.end() && it->second.isString())
        return *it->second.stringIf();
    // Domain "Disk" with code 4 ends in "(Disk error 4.)".
    return "The operation couldn\u2019t be completed. (" + m_domain + " error " + std::to_string(m_code) + ".)";
}

std::string Error::localizedFailureReason() const
{
    if (auto it = m_userInfo.find(LocalizedFailureReasonKey); it != m_userInfo.end() && it->second.isString())
        return *it->second.stringIf();
    return {};
}

} // namespace plat
