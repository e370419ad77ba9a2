#pragma once

#include "Framework/Core/HCServices.h"
#include "Framework/Core/Internal/HCCoreState.h"
#include "Framework/Shell/HCCoachTipManager.h"
#include "Framework/Shell/HCCoachTipWorkspace.h"
#include "Framework/Shell/HCShellClasses.h"
#include "Framework/Shell/Internal/HCCoachTipTrace.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/Class.h"
#include "Platform/Foundation/PropertyList.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Support/UITestFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace coachtiptest {

/// A module as the selection sees it: a key-value-coding object with an identifier, a parent and
/// a few keys ("title", "visible", "selection") that conditions read.
class FakeModule : public plat::Object {
    PLAT_OBJECT(FakeModule, plat::Object)
public:
    static plat::Ref<FakeModule> create(std::string identifier, plat::Ref<FakeModule> supermodule = nullptr)
    {
        declareKeys();
        return plat::makeObject<FakeModule>(std::move(identifier), std::move(supermodule));
    }

    std::string identifier;
    plat::Weak<FakeModule> supermodule;
    plat::Dictionary values;

protected:
    FakeModule(std::string id, plat::Ref<FakeModule> parent)
        : identifier(std::move(id))
        , supermodule(parent)
    {
    }

private:
    static void declareKeys();
};

/// A layout: a display name and, maybe, the layout it was derived from.
class FakeLayout : public plat::Object {
    PLAT_OBJECT(FakeLayout, plat::Object)
public:
    static plat::Ref<FakeLayout> create(std::string displayName, plat::Ref<FakeLayout> source = nullptr)
    {
        return plat::makeObject<FakeLayout>(std::move(displayName), std::move(source));
    }

    std::string displayName;
    plat::Ref<FakeLayout> source;

protected:
    FakeLayout(std::string name, plat::Ref<FakeLayout> from)
        : displayName(std::move(name))
        , source(std::move(from))
    {
    }
};

/// The module system as the selection asks it; records the identifiers it was asked for.
class FakeWorkspace : public HCCoachTipWorkspace {
public:
    plat::Ref<plat::Object> moduleWithIdentifier(const std::string& identifier) override;
    plat::Ref<plat::Object> keyWindowActiveModule() override { return activeModule; }
    std::string identifierOfModule(const plat::Object& module) override;
    plat::Ref<plat::Object> supermoduleOfModule(const plat::Object& module) override;
    std::string displayNameOfLayout(const plat::Object& layout) override;
    plat::Ref<plat::Object> sourceLayoutOfLayout(const plat::Object& layout) override;

    plat::Ref<FakeModule> add(std::string identifier, plat::Ref<FakeModule> supermodule = nullptr);

    std::vector<plat::Ref<FakeModule>> modules;
    plat::Ref<FakeModule> activeModule;
    std::vector<std::string> askedFor;
};

/// Records the delegate calls in order.
class RecordingDelegate : public plat::Object, public HCCoachTipManagerDelegate {
    PLAT_OBJECT(RecordingDelegate, plat::Object)
public:
    static plat::Ref<RecordingDelegate> create() { return plat::makeObject<RecordingDelegate>(); }
    void willEvaluateCoachTipStatePredicates(HCCoachTipManager&) override { calls.push_back("will"); }
    void didEvaluateCoachTipStatePredicates(HCCoachTipManager&) override { calls.push_back("did"); }
    std::vector<std::string> calls;

protected:
    RecordingDelegate() = default;
};

/// One condition and one state of a states file.
plat::Value condition(const std::string& path, const std::string& format);
plat::Value state(const std::string& set, plat::Array conditions);

/// Every coach-tip test starts from the first use of the manager, with a fake workspace, a fresh
/// main bundle and the debugging switches off, and leaves things so.
class CoachTipTest : public test::UITest {
protected:
    void SetUp() override;
    void TearDown() override;

    /// Writes a states file into the main bundle's resources and answers its path.
    std::string writeStates(const std::string& name, const plat::Value& states,
        plat::PropertyList::Format format = plat::PropertyList::Format::XML);
    /// A path inside the test's folder, outside the main bundle.
    std::string outsidePath(const std::string& name) const { return (m_folder / name).string(); }
    /// Writes raw bytes into the main bundle's resources and answers the path.
    std::string writeResource(const std::string& name, const std::string& contents);

    /// Runs `body` and answers what it wrote to standard error.
    static std::string traces(const std::function<void()>& body);
    /// Turns debugging on as the "HC_DEBUG_COACH_TIPS" switch does (update tracing stays off).
    static void debugOn();

    /// The shared manager configured with a layout whose states are `states`.
    const plat::Ref<HCCoachTipManager>& managerWithStates(const plat::Value& states);

    std::shared_ptr<FakeWorkspace> workspace;

private:
    test::TempDir m_folder;
    test::ScopedEnv m_debug { "HC_DEBUG_COACH_TIPS", nullptr };
    test::ScopedEnv m_updates { "HC_DEBUG_COACH_TIP_UPDATES", nullptr };
    int m_layouts {};
};

} // namespace coachtiptest
