/*
 * Checks how an updater brings a layout dictionary from its stored version to the current one. The
 * version is read first and either refused or compared with the step keys; the steps above it then
 * run in ascending order on the same dictionary, and at the end the current version is stamped.
 * Steps can succeed, refuse or throw, and the tests look at the result, the error, the steps that
 * ran and what is left in the dictionary. Because update() works in place, a new dictionary is
 * built for each attempt.
 */
#include "Framework/Tessera/HCModuleLayoutUpdater.h"
#include "Framework/Tessera/HCModuleLayoutError.h"
#include "Framework/Tessera/HCModuleLayoutKeys.h"
#include "Platform/Foundation/Exception.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// With no version the key is left out entirely, which is a different case from an empty or
// malformed value.
plat::Dictionary layoutAt(std::optional<plat::Value> version)
{
    plat::Dictionary layout { { "Layouts", plat::Array {} } };
    if (version)
        layout[std::string(HCLayoutAppVersionKey)] = *version;
    return layout;
}

// An updater reading versions 3 to 5 whose steps note that they ran.
struct Recorded {
    // The steps write here through a captured this pointer, so the Recorded object has to stay in
    // place and outlive every updater it made.
    std::vector<std::uint64_t> ran;
    plat::Ref<HCModuleLayoutUpdater> updater(std::vector<std::uint64_t> keys = { 4, 5 })
    {
        HCModuleLayoutUpdater::Updates steps;
        for (std::uint64_t key : keys) {
            // The key is captured by value, since the loop variable is gone by the time the step
            // runs.
            steps[key] = [this, key](plat::Dictionary&, plat::Error*) {
                ran.push_back(key);
                return true;
            };
        }
        return HCModuleLayoutUpdater::create(5, 3, std::move(steps));
    }
};

::testing::AssertionResult isLayoutError(const plat::Error& error, std::int64_t code, const std::string& reasonKey)
{
    if (error.domain() != kHCModuleLayoutErrorDomain || error.code() != code)
        return ::testing::AssertionFailure() << "error " << error.domain() << " " << error.code();
    plat::Error expected = HCModuleLayoutErrorWithKeys(
        static_cast<HCModuleLayoutErrorCode>(code), "HCModuleLayoutUpdaterFailed", reasonKey);
    if (error.localizedDescription() != expected.localizedDescription()
        || error.localizedFailureReason() != expected.localizedFailureReason())
        return ::testing::AssertionFailure() << "texts: " << error.localizedFailureReason();
    return ::testing::AssertionSuccess();
}

} // namespace

TEST(HCModuleLayoutUpdater, ResultsByVersion)
{
    const std::string unknown = "HCModuleLayoutUpdaterFailedVersionUnknown";
    const std::string tooOld = "HCModuleLayoutUpdaterFailedVersionTooOld";
    const std::string tooNew = "HCModuleLayoutUpdaterFailedVersionTooNew";
    struct Row {
        const char* name;
        std::optional<plat::Value> version;
        HCModuleLayoutUpdateResult result;
        std::vector<std::uint64_t> ran;
        std::int64_t code; // of the error, when the result is Failed
        std::string reason;
    };
    // A step runs when its key is greater than the stored version: 4 runs step 5, 3 runs steps 4
    // and 5, and 5 runs none. Versions 2 and 6 are readable numbers outside the range and give the
    // version error. A value that names no version gives the update error instead.
    // 18446744073709551616 is 2 to the power of 64, one more than an unsigned 64-bit number can
    // hold, so it must be refused and not wrap around to 0.
    const Row rows[] = {
        { "current version", plat::Value(5), HCModuleLayoutUpdateResultUnchanged, {}, 0, {} },
        { "one version behind", plat::Value(4), HCModuleLayoutUpdateResultUpdated, { 5 }, 0, {} },
        { "oldest readable", plat::Value(3), HCModuleLayoutUpdateResultUpdated, { 4, 5 }, 0, {} },
        { "below the oldest", plat::Value(2), HCModuleLayoutUpdateResultFailed, {}, HCModuleLayoutErrorVersion,
            tooOld },
        { "above the current", plat::Value(6), HCModuleLayoutUpdateResultFailed, {}, HCModuleLayoutErrorVersion,
            tooNew },
        { "missing", std::nullopt, HCModuleLayoutUpdateResultFailed, {}, HCModuleLayoutErrorUpdateFailed, unknown },
        // Only all decimal digits name a version; anything else is no version at all.
        { "text of digits", plat::Value("4"), HCModuleLayoutUpdateResultUpdated, { 5 }, 0, {} },
        { "text with a blank", plat::Value("4 "), HCModuleLayoutUpdateResultFailed, {}, HCModuleLayoutErrorUpdateFailed,
            unknown },
        { "text with a sign", plat::Value("+4"), HCModuleLayoutUpdateResultFailed, {}, HCModuleLayoutErrorUpdateFailed,
            unknown },
        { "decimal text", plat::Value("4.0"), HCModuleLayoutUpdateResultFailed, {}, HCModuleLayoutErrorUpdateFailed,
            unknown },
        { "empty text", plat::Value(""), HCModuleLayoutUpdateResultFailed, {}, HCModuleLayoutErrorUpdateFailed,
            unknown },
        { "digits beyond 64 bits", plat::Value("18446744073709551616"), HCModuleLayoutUpdateResultFailed, {},
            HCModuleLayoutErrorUpdateFailed, unknown },
        { "real number", plat::Value(4.0), HCModuleLayoutUpdateResultFailed, {}, HCModuleLayoutErrorUpdateFailed,
            unknown },
        { "boolean", plat::Value(true), HCModuleLayoutUpdateResultFailed, {}, HCModuleLayoutErrorUpdateFailed,
            unknown },
        { "negative", plat::Value(-1), HCModuleLayoutUpdateResultFailed, {}, HCModuleLayoutErrorUpdateFailed, unknown },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Recorded recorded;
        plat::Dictionary layout = layoutAt(row.version);
        plat::Error error;
        EXPECT_EQ(recorded.updater()->update(layout, &error), row.result);
        EXPECT_EQ(recorded.ran, row.ran);
        if (row.result == HCModuleLayoutUpdateResultFailed) {
            EXPECT_TRUE(isLayoutError(error, row.code, row.reason));
            // The same answer without an error parameter.
            plat::Dictionary again = layoutAt(row.version);
            // Callers may leave the error out, so the failure paths have to cope with having
            // nowhere to put one.
            EXPECT_EQ(recorded.updater()->update(again), row.result);
        } else {
            EXPECT_TRUE(error.isNull());
            // Holds for unchanged and updated layouts alike. The text "4" is replaced by the
            // number 5, so the type is made regular as well.
            EXPECT_EQ(layout.at(std::string(HCLayoutAppVersionKey)), plat::Value(5));
        }
    }
}

TEST(HCModuleLayoutUpdater, StepsAboveTheCurrentVersionRunToo)
{
    Recorded recorded;
    plat::Dictionary layout = layoutAt(plat::Value(4));
    // From version 4, steps 2 and 4 are skipped as already done. Step 7 runs although the current
    // version is 5: the stored version sets the lower limit, and the current one sets no upper
    // limit.
    EXPECT_EQ(recorded.updater({ 2, 4, 5, 7 })->update(layout), HCModuleLayoutUpdateResultUpdated);
    EXPECT_EQ(recorded.ran, (std::vector<std::uint64_t> { 5, 7 }));
}

TEST(HCModuleLayoutUpdater, AStepThatStampsTheCurrentVersionLeavesTheFileUnchanged)
{
    auto updater = HCModuleLayoutUpdater::create(5, 3, { { 5, [](plat::Dictionary& layout, plat::Error*) {
                                                              // The step writes the current version itself, so the
                                                              // updater finds it already in place afterwards and
                                                              // answers Unchanged.
                                                              layout[std::string(HCLayoutAppVersionKey)] = 5;
                                                              layout["Migrated"] = true;
                                                              return true;
                                                          } } });
    plat::Dictionary layout = layoutAt(plat::Value(4));
    EXPECT_EQ(updater->update(layout), HCModuleLayoutUpdateResultUnchanged);
    // The step's other change is kept all the same. Unchanged therefore does not promise that the
    // dictionary is as it was before the call.
    EXPECT_EQ(layout["Migrated"], plat::Value(true));
}

TEST(HCModuleLayoutUpdater, ARefusingStepEndsTheUpdate)
{
    std::vector<std::uint64_t> ran;
    // Makes a step that notes its key, marks the dictionary and then succeeds or refuses. The mark
    // is set before the refusal, so even a refusing step leaves a trace. The list is captured by
    // reference and has to outlive the updater.
    auto step = [&ran](std::uint64_t key, bool succeed, bool withError) {
        return [&ran, key, succeed, withError](plat::Dictionary& layout, plat::Error* error) {
            ran.push_back(key);
            layout["Step " + std::to_string(key)] = true;
            if (!succeed && withError)
                *error = plat::Error::make("HostDomain", 12, "Cannot convert the old panels.");
            return succeed;
        };
    };
    struct Row {
        const char* name;
        bool withError;
    };
    for (const Row& row : { Row { "with the step's error", true }, Row { "a step that gives no reason", false } }) {
        SCOPED_TRACE(row.name);
        ran.clear();
        // Starting from version 3, step 4 succeeds, step 5 refuses and step 6 must not run, so the
        // list ends as 4, 5.
        auto updater = HCModuleLayoutUpdater::create(
            6, 1, { { 4, step(4, true, false) }, { 5, step(5, false, row.withError) }, { 6, step(6, true, false) } });
        plat::Dictionary layout = layoutAt(plat::Value(3));
        plat::Error error;
        EXPECT_EQ(updater->update(layout, &error), HCModuleLayoutUpdateResultFailed);
        EXPECT_EQ(ran, (std::vector<std::uint64_t> { 4, 5 }));
        // Changes of the steps that ran stay; the version is not stamped.
        EXPECT_TRUE(layout.count("Step 4"));
        EXPECT_EQ(layout.at(std::string(HCLayoutAppVersionKey)), plat::Value(3));
        // An error set by the step reaches the caller as it is. If the step sets none, the updater
        // supplies its own, so a failure never arrives without a reason.
        if (row.withError) {
            EXPECT_EQ(error.domain(), "HostDomain");
            EXPECT_EQ(error.code(), 12);
        } else {
            EXPECT_TRUE(isLayoutError(error, HCModuleLayoutErrorUpdateFailed, "HCModuleLayoutUpdaterFailedCorrupt"));
        }
    }
}

TEST(HCModuleLayoutUpdater, AStepThatRaisesIsCaught)
{
    struct Row {
        const char* name;
        std::function<void()> raise;
        std::string exceptionName;
        std::string reason;
    };
    // What can be told depends on what was thrown. A platform exception keeps its name and reason,
    // a standard one gives a fixed name with its what() text, and for other values, such as an
    // int, both texts are fixed.
    const Row rows[] = {
        { "platform exception",
            [] { plat::Exception::raise(std::string(plat::ExceptionName::Range), "index (7) beyond bounds (2)"); },
            std::string(plat::ExceptionName::Range), "index (7) beyond bounds (2)" },
        { "standard exception", [] { throw std::runtime_error("bad panel"); }, "std::exception", "bad panel" },
        { "something else", [] { throw 42; }, "unknown exception",
            "an update step raised something that is not an exception" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        test::LogCapture log;
        // Announced before the update runs, because the line is logged while the exception is
        // being handled.
        log.expect("Exception while updating workspace: " + row.reason);
        auto raise = row.raise;
        auto updater = HCModuleLayoutUpdater::create(5, 3, { { 5, [raise](plat::Dictionary&, plat::Error*) {
                                                                  raise();
                                                                  return true;
                                                              } } });
        plat::Dictionary layout = layoutAt(plat::Value(4));
        plat::Error error;
        EXPECT_EQ(updater->update(layout, &error), HCModuleLayoutUpdateResultFailed);
        // The error has two levels: the outer one is the general update failure meant for the
        // user, and the underlying one carries the exception's name as its description and its
        // text as the reason.
        EXPECT_TRUE(isLayoutError(error, HCModuleLayoutErrorUpdateFailed, "HCModuleLayoutUpdaterFailedCorrupt"));
        ASSERT_TRUE(error.underlyingError());
        EXPECT_EQ(error.underlyingError()->code(), HCModuleLayoutErrorException);
        EXPECT_EQ(error.underlyingError()->localizedDescription(), row.exceptionName);
        EXPECT_EQ(error.underlyingError()->localizedFailureReason(), row.reason);
        EXPECT_TRUE(log.contains("Exception while updating workspace: " + row.reason));
    }
}

TEST(HCModuleLayoutUpdater, CallerErrorsAtCreation)
{
    // Lets creation continue after a failed precondition, so both calls can be made and their
    // failures counted in order.
    test::ScopedAssertionRecorder recorder;
    auto noop = [](plat::Dictionary&, plat::Error*) { return true; };
    // The oldest readable version, 5, is greater than the current one, 3, so no version can lie in
    // the range. The next call has a valid range but no steps.
    auto updater = HCModuleLayoutUpdater::create(3, 5, { { 5, noop } });
    (void)HCModuleLayoutUpdater::create(5, 3, {});
    ASSERT_EQ(recorder.failures().size(), 2u);
    EXPECT_EQ(recorder.failures()[0].description,
        "Invalid parameter not satisfying: oldestReadableVersion <= currentVersion");
    EXPECT_EQ(recorder.failures()[0].file, "Framework/Tessera/HCModuleLayoutUpdater");
    EXPECT_EQ(recorder.failures()[1].description, "Invalid parameter not satisfying: !updates.empty()");
    // When the handler returns, the updater still refuses every version instead of misreading one.
    plat::Dictionary layout = layoutAt(plat::Value(4));
    // Version 4 is above the current 3 and below the oldest 5, so it fails both limits. Its step
    // for 5 would otherwise have qualified to run.
    EXPECT_EQ(updater->update(layout), HCModuleLayoutUpdateResultFailed);
}
