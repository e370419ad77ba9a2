#pragma once

#include "Platform/Foundation/Value.h"

#include <exception>
#include <string>
#include <string_view>

namespace plat {

/// A raised platform exception: a name from `ExceptionName`, a reason and optional user info.
class Exception : public std::exception {
public:
    Exception(std::string name, std::string reason, Dictionary userInfo = {});

    const std::string& name() const { return m_name; }
    const std::string& reason() const { return m_reason; }
    const Dictionary& userInfo() const { return m_userInfo; }
    const char* what() const noexcept override { return m_what.c_str(); }

    [[noreturn]] static void raise(std::string name, std::string reason, Dictionary userInfo = {});

private:
    std::string m_name;
    std::string m_reason;
    Dictionary m_userInfo;
    std::string m_what;
};

namespace ExceptionName {
    inline constexpr std::string_view InternalInconsistency = "InternalInconsistencyException";
    inline constexpr std::string_view InvalidArgument = "InvalidArgumentException";
    inline constexpr std::string_view Range = "RangeException";
    inline constexpr std::string_view UndefinedKey = "UndefinedKeyException";
    inline constexpr std::string_view UnrecognizedSelector = "UnrecognizedSelectorException";
    inline constexpr std::string_view InvalidArchive = "InvalidArchiveOperationException";
    inline constexpr std::string_view TaskLaunch = "TaskLaunchException";
    inline constexpr std::string_view PredicateFormat = "PredicateFormatException";
} // namespace ExceptionName

/// Raises a range exception "<description>: index (i) beyond bounds (n)", the numbers printed as
/// 32-bit signed values the way the text has always shown them.
[[noreturn]] void raiseIndexBeyondBounds(const Object& object, std::uint64_t index, std::uint64_t count);

} // namespace plat
