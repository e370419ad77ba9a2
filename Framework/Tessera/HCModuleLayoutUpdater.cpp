/*
 * Brings a layout dictionary up to the current version, or reports why it cannot. The version is
 * read from the dictionary first and checked against the readable range; then the steps registered
 * above it run on that same dictionary, and the version is stamped last if it still differs.
 * Refusals and anything raised by a step both come back as a failed result, with an error for
 * callers that pass a place for it.
 */
#include "Framework/Tessera/HCModuleLayoutUpdater.h"

#include "Framework/Core/HCClass.h"
#include "Framework/Tessera/HCModuleLayoutError.h"
#include "Framework/Tessera/HCModuleLayoutKeys.h"
#include "Platform/Foundation/AssertionHandler.h"
#include "Platform/Foundation/Exception.h"
#include "Platform/Foundation/Format.h"
#include "Platform/Foundation/Log.h"

#include <exception>
#include <limits>
#include <string>

HC_DEFINE_CLASS(HCModuleLayoutUpdater)

namespace {

constexpr std::string_view sourcePath = "Framework/Tessera/HCModuleLayoutUpdater";
constexpr std::string_view failedKey = "HCModuleLayoutUpdaterFailed";

// A missing key and an unreadable value give the same empty answer, so `update` reports both as an
// unknown version.
std::optional<std::uint64_t> layoutVersionOf(const plat::Dictionary& layout)
{
    auto found = layout.find(HCLayoutAppVersionKey);
    if (found == layout.end())
        return std::nullopt;
    return HCModuleLayoutUpdater::layoutVersionFromValue(found->second);
}

} // namespace

plat::Ref<HCModuleLayoutUpdater> HCModuleLayoutUpdater::create(
    std::uint64_t currentVersion, std::uint64_t oldestReadableVersion, Updates updates)
{
    constexpr std::string_view method = "initWithCurrentVersion:oldestReadableVersion:updates:";
    PLAT_ASSERT_PARAMETER(oldestReadableVersion <= currentVersion, method, nullptr, sourcePath);
    PLAT_ASSERT_PARAMETER(!updates.empty(), method, nullptr, sourcePath);
    return plat::makeObject<HCModuleLayoutUpdater>(currentVersion, oldestReadableVersion, std::move(updates));
}

std::optional<std::uint64_t> HCModuleLayoutUpdater::layoutVersionFromValue(const plat::Value& value)
{
    switch (value.type()) {
    case plat::Value::Type::Integer:
        // Tested before the cast, which would turn -1 into 18446744073709551615, a version that
        // looks far too new.
        if (value.integerValue() < 0)
            return std::nullopt;
        return static_cast<std::uint64_t>(value.integerValue());
    case plat::Value::Type::Unsigned:
        return value.unsignedValue();
    case plat::Value::Type::String: {
        const std::string& text = *value.stringIf();
        if (text.empty())
            return std::nullopt;
        std::uint64_t version = 0;
        for (char c : text) {
            if (c < '0' || c > '9')
                return std::nullopt;
            const auto digit = static_cast<std::uint64_t>(c - '0');
            // Tests for overflow before multiplying. The largest value is 18446744073709551615, so
            // after 1844674407370955161 a last digit of 5 still fits, while 6 lowers the limit to
            // 1844674407370955160 and the text is refused.
            if (version > (std::numeric_limits<std::uint64_t>::max() - digit) / 10)
                return std::nullopt;
            version = version * 10 + digit;
        }
        return version;
    }
    default:
        return std::nullopt;
    }
}

HCModuleLayoutUpdateResult HCModuleLayoutUpdater::update(plat::Dictionary& layout, plat::Error* error) const
{
    auto fail = [&](HCModuleLayoutErrorCode code, std::string_view reasonKey) {
        plat::setError(error, HCModuleLayoutErrorWithKeys(code, failedKey, reasonKey));
        return HCModuleLayoutUpdateResultFailed;
    };
    const std::optional<std::uint64_t> version = layoutVersionOf(layout);
    if (!version)
        return fail(HCModuleLayoutErrorUpdateFailed, "HCModuleLayoutUpdaterFailedVersionUnknown");
    // Both ends of the range are readable: with 3 as the oldest and 7 as the current version, 2 is
    // too old, 8 is too new, and 3 to 7 go on to the steps.
    if (*version < m_oldestReadableVersion)
        return fail(HCModuleLayoutErrorVersion, "HCModuleLayoutUpdaterFailedVersionTooOld");
    if (*version > m_currentVersion)
        return fail(HCModuleLayoutErrorVersion, "HCModuleLayoutUpdaterFailedVersionTooNew");

    // Declared outside the try block so that the three handlers only fill them in and share the
    // one report after it.
    std::string name;
    std::string reason;
    try {
        // A local error gives the steps a place to write even when the caller passed null, and it
        // reaches the caller only if the run failed.
        plat::Error stepError;
        HCModuleLayoutUpdateResult result = runSteps(layout, *version, stepError);
        if (result == HCModuleLayoutUpdateResultFailed)
            plat::setError(error, stepError);
        return result;
    } catch (const plat::Exception& raised) {
        name = raised.name();
        reason = raised.reason();
    } catch (const std::exception& raised) {
        name = "std::exception";
        reason = raised.what();
    } catch (...) {
        name = "unknown exception";
        reason = "an update step raised something that is not an exception";
    }
    plat::log(plat::format("Exception while updating workspace: %@", reason));
    // The log line above is written in either case; the nested error is built only for a caller
    // that asked for one. Its outer part says the file is damaged, its underlying part what was
    // raised.
    if (error) {
        plat::Error corrupt = HCModuleLayoutErrorWithKeys(
            HCModuleLayoutErrorUpdateFailed, failedKey, "HCModuleLayoutUpdaterFailedCorrupt");
        corrupt.setUnderlyingError(
            plat::Error::make(std::string(kHCModuleLayoutErrorDomain), HCModuleLayoutErrorException, name, reason));
        *error = std::move(corrupt);
    }
    return HCModuleLayoutUpdateResultFailed;
}

HCModuleLayoutUpdateResult HCModuleLayoutUpdater::runSteps(
    plat::Dictionary& layout, std::uint64_t version, plat::Error& error) const
{
    // `upper_bound` skips the step for the file's own version, whose result the file already has.
    // With steps for 2, 4 and 5, a file of version 4 runs only 5, and one of version 3 runs 4 and
    // then 5.
    for (auto step = m_updates.upper_bound(version); step != m_updates.end(); ++step) {
        if (step->second(layout, &error))
            continue;
        // A step that refuses without saying why still fails the file as damaged.
        if (error.isNull()) {
            error = HCModuleLayoutErrorWithKeys(
                HCModuleLayoutErrorUpdateFailed, failedKey, "HCModuleLayoutUpdaterFailedCorrupt");
        }
        return HCModuleLayoutUpdateResultFailed;
    }
    if (layoutVersionOf(layout) == m_currentVersion)
        return HCModuleLayoutUpdateResultUnchanged;
    // Reached only after the last step has succeeded, so a refused file does not get the current
    // version here.
    layout[std::string(HCLayoutAppVersionKey)] = plat::Value(m_currentVersion);
    return HCModuleLayoutUpdateResultUpdated;
}
