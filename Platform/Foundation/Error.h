#pragma once

#include "Platform/Foundation/Value.h"

#include <cstdint>
#include <memory>
#include <string>

namespace plat {

/// A recoverable failure: domain, code and user info with a localised description.
class Error {
public:
    Error() = default;
    Error(std::string domain, std::int64_t code, Dictionary userInfo = {});
    /// The common case: a description, and optionally a failure reason.
    static Error make(std::string domain, std::int64_t code, std::string description, std::string reason = {});

    const std::string& domain() const { return m_domain; }
    std::int64_t code() const { return m_code; }
    const Dictionary& userInfo() const { return m_userInfo; }

    /// The user-info description, or "The operation couldn’t be completed. (<domain> error <code>.)".
    std::string localizedDescription() const;
    std::string localizedFailureReason() const;
    const Error* underlyingError() const { return m_underlying.get(); }
    void setUnderlyingError(const Error& error) { m_underlying = std::make_shared<Error>(error); }

    bool isNull() const { return m_domain.empty(); }

    static constexpr std::string_view LocalizedDescriptionKey = "LocalizedDescription";
    static constexpr std::string_view LocalizedFailureReasonKey = "LocalizedFailureReason";
    static constexpr std::string_view FilePathKey = "FilePath";

private:
    std::string m_domain;
    std::int64_t m_code {};
    Dictionary m_userInfo;
    std::shared_ptr<const Error> m_underlying;
};

/// Sets `*error` when the caller asked for it.
inline void setError(Error* error, Error value)
{
    if (error)
        *error = std::move(value);
}

namespace ErrorDomain {
    inline constexpr std::string_view Posix = "PosixErrorDomain";
    inline constexpr std::string_view PropertyList = "PropertyListErrorDomain";
    inline constexpr std::string_view File = "FileErrorDomain";
} // namespace ErrorDomain

} // namespace plat
