#pragma once

#include "Platform/Foundation/Forward.h"

#include <memory>
#include <string>
#include <string_view>

namespace plat {

/// Receives failed internal checks. The default logs the failure and raises an internal
/// inconsistency; tests install a handler that records and returns, so the code after a failed
/// check runs on as it would in a release build.
class AssertionHandler {
public:
    virtual ~AssertionHandler() = default;

    static AssertionHandler& current();
    /// Installs a handler; null restores the default. Answers the previous one.
    static std::shared_ptr<AssertionHandler> setCurrent(std::shared_ptr<AssertionHandler> handler);

    /// A check inside a method: `method` is the selector-style name ("applyLayout:"), `object` the
    /// receiver (may be null), `file` the source path text ("Framework/Tessera/HCModuleLayoutManager").
    virtual void handleFailureInMethod(
        std::string_view method, const Object* object, std::string_view file, int line, std::string_view description);
    virtual void handleFailureInFunction(
        std::string_view function, std::string_view file, int line, std::string_view description);
};

/// "Invalid parameter not satisfying: <condition>".
std::string invalidParameterText(std::string_view condition);

/// Reports a failed check of a method to the current handler.
void assertionFailureInMethod(
    std::string_view method, const Object* object, std::string_view file, int line, std::string_view description);
void assertionFailureInFunction(
    std::string_view function, std::string_view file, int line, std::string_view description);

} // namespace plat

/// Checks `condition` inside a method; `file` is the source path text the failure names (as for
/// `handleFailureInMethod`).
#define PLAT_ASSERT_METHOD(condition, method, object, file, description)                                               \
    do {                                                                                                               \
        if (!(condition))                                                                                              \
            ::plat::assertionFailureInMethod((method), (object), (file), __LINE__, (description));                     \
    } while (0)

/// Argument check inside a method: "Invalid parameter not satisfying: condition".
#define PLAT_ASSERT_PARAMETER(condition, method, object, file)                                                         \
    PLAT_ASSERT_METHOD(condition, method, object, file, ::plat::invalidParameterText(#condition))
