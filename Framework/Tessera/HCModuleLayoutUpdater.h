#pragma once

#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Value.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>

/// One migration step: turns the root dictionary of a layout file of an older version into one of
/// the version it is registered under. Answers NO when the file cannot be used, with the reason
/// in `*error` (never null when the updater calls it).
using HCModuleLayoutUpdateBlock = std::function<bool(plat::Dictionary& layout, plat::Error* error)>;

/// Results of `HCModuleLayoutUpdater::update`.
enum HCModuleLayoutUpdateResult : std::int64_t {
    HCModuleLayoutUpdateResultFailed = 0,
    HCModuleLayoutUpdateResultUnchanged = 1,
    HCModuleLayoutUpdateResultUpdated = 2,
};

/// Migrates layout files, as read, from the layout version they were written for ("App Version")
/// to the host's current one by running the host's steps in version order; files older than the
/// oldest readable version or newer than the current one are refused. Made by the host and handed
/// to the layout manager; immutable after creation.
class HCModuleLayoutUpdater : public plat::Object {
    PLAT_OBJECT(HCModuleLayoutUpdater, plat::Object)
public:
    /// Steps by the version they produce.
    using Updates = std::map<std::uint64_t, HCModuleLayoutUpdateBlock>;

    /// `oldestReadableVersion` above `currentVersion` and empty `updates` are caller errors.
    static plat::Ref<HCModuleLayoutUpdater> create(
        std::uint64_t currentVersion, std::uint64_t oldestReadableVersion, Updates updates);

    std::uint64_t currentVersion() const { return m_currentVersion; }
    std::uint64_t oldestReadableVersion() const { return m_oldestReadableVersion; }
    const Updates& updates() const { return m_updates; }

    /// Migrates `layout` in place: every step above the file's version runs in ascending order,
    /// then "App Version" is set to the current version. Failed leaves the steps' changes made so
    /// far. Anything raised by a step is caught and reported as a damaged file.
    HCModuleLayoutUpdateResult update(plat::Dictionary& layout, plat::Error* error = nullptr) const;

    /// The layout version a value of "App Version" names: a non-negative integer, or a text of
    /// decimal digits only that fits in 64 bits. None for everything else, which counts as a
    /// missing version (a text such as "4 " or "4.0" would otherwise read as 4 by its first
    /// digits, and a damaged file would be migrated as if it were of that version).
    static std::optional<std::uint64_t> layoutVersionFromValue(const plat::Value& value);

protected:
    HCModuleLayoutUpdater(std::uint64_t currentVersion, std::uint64_t oldestReadableVersion, Updates updates)
        : m_currentVersion(currentVersion)
        , m_oldestReadableVersion(oldestReadableVersion)
        , m_updates(std::move(updates))
    {
    }

private:
    HCModuleLayoutUpdateResult runSteps(plat::Dictionary& layout, std::uint64_t version, plat::Error& error) const;

    std::uint64_t m_currentVersion {};
    std::uint64_t m_oldestReadableVersion {};
    Updates m_updates;
};
