/*
 * Supplies the fakes and fixture steps on which coach-tip tests run. A test adds modules to the
 * fake workspace and writes states into a temporary main bundle, then configures the shared
 * manager, which is given a layout but no workspace or bundle. Those two are installed
 * process-wide instead, so SetUp puts them in place before the test body and TearDown takes them
 * away again.
 */
#include "CoachTipTestSupport.h"

#include "Platform/Foundation/FileIO.h"

#include <filesystem>

namespace coachtiptest {

PLAT_DEFINE_CLASS(FakeModule)
PLAT_DEFINE_CLASS(FakeLayout)
PLAT_DEFINE_CLASS(RecordingDelegate)

void FakeModule::declareKeys()
{
    // The initialiser of a function static runs once per process, so the properties are added to
    // the class a single time although create() calls this for each module.
    static const bool s_declared = [] {
        for (const char* key : { "title", "visible", "selection" }) {
            // The getter outlives this loop, so the key is captured by value; it points to a
            // string literal, which stays valid. A declared key without an entry in `values` reads
            // as an empty Value, so a test sets just the keys it cares about.
            FakeModule::staticClass().addProperty(key, [key](const plat::Object& object) {
                const auto& module = static_cast<const FakeModule&>(object);
                const plat::Value* value = module.values.count(key) ? &module.values.at(key) : nullptr;
                return value ? *value : plat::Value();
            });
        }
        return true;
    }();
    (void)s_declared;
}

plat::Ref<plat::Object> FakeWorkspace::moduleWithIdentifier(const std::string& identifier)
{
    // Recorded before the search, so identifiers that are not found are listed too. With duplicate
    // identifiers the module added first wins.
    askedFor.push_back(identifier);
    for (const auto& module : modules) {
        if (module->identifier == identifier)
            return module;
    }
    return nullptr;
}

std::string FakeWorkspace::identifierOfModule(const plat::Object& module)
{
    return static_cast<const FakeModule&>(module).identifier;
}

plat::Ref<plat::Object> FakeWorkspace::supermoduleOfModule(const plat::Object& module)
{
    // The parent is held weakly: once nothing else owns it, this answers null. Parents made with
    // add() stay alive through `modules`.
    return static_cast<const FakeModule&>(module).supermodule.lock();
}

std::string FakeWorkspace::displayNameOfLayout(const plat::Object& layout)
{
    return static_cast<const FakeLayout&>(layout).displayName;
}

plat::Ref<plat::Object> FakeWorkspace::sourceLayoutOfLayout(const plat::Object& layout)
{
    return static_cast<const FakeLayout&>(layout).source;
}

plat::Ref<FakeModule> FakeWorkspace::add(std::string identifier, plat::Ref<FakeModule> supermodule)
{
    return modules.emplace_back(FakeModule::create(std::move(identifier), std::move(supermodule)));
}

plat::Value condition(const std::string& path, const std::string& format)
{
    return plat::Dictionary { { "PredicateObjectPath", path }, { "PredicateFormat", format } };
}

plat::Value state(const std::string& set, plat::Array conditions)
{
    return plat::Dictionary { { "CoachTipSet", set }, { "Conditions", std::move(conditions) } };
}

void CoachTipTest::SetUp()
{
    test::UITest::SetUp();
    registerShellClasses();
    hccore::resetStateForTesting();
    workspace = std::make_shared<FakeWorkspace>();
    HCCoachTipWorkspace::setCurrent(workspace);
    // writeResource and writeStates create no folders, so this one must exist before either is
    // called.
    std::filesystem::create_directories(m_folder / "Host.app" / "Resources");
    plat::Bundle::setMainBundle(plat::Bundle::bundleWithPath((m_folder / "Host.app").string()));
}

void CoachTipTest::TearDown()
{
    hccore::resetStateForTesting();
    HCCoachTipWorkspace::setCurrent(nullptr);
    HCServices::setShellService({});
    plat::Bundle::setMainBundle(nullptr);
    // Counted after the reset above, so an observer found here has outlived it.
    EXPECT_EQ(plat::NotificationCenter::defaultCenter()->observerCount(), 0u) << "coach tips still watch windows";
    test::UITest::TearDown();
}

std::string CoachTipTest::writeResource(const std::string& name, const std::string& contents)
{
    std::string path = (m_folder / "Host.app" / "Resources" / name).string();
    // A failed write marks the test as failed but does not stop it; the path is answered all the
    // same.
    EXPECT_TRUE(plat::writeFileAtomically(path, std::string_view(contents)));
    return path;
}

std::string CoachTipTest::writeStates(
    const std::string& name, const plat::Value& states, plat::PropertyList::Format format)
{
    std::string path = (m_folder / "Host.app" / "Resources" / name).string();
    EXPECT_TRUE(plat::PropertyList::writeFile(path, states, format));
    return path;
}

std::string CoachTipTest::traces(const std::function<void()>& body)
{
    // Google Test allows one capture of standard error at a time, so `body` must not call traces()
    // itself.
    testing::internal::CaptureStderr();
    body();
    return testing::internal::GetCapturedStderr();
}

void CoachTipTest::debugOn()
{
    auto defaults = plat::UserDefaults::create("org.halcyon.coachtips-test", "/nonexistent");
    // Used for its capture alone: what turning the switch on prints is dropped and stays out of a
    // test's own traces.
    traces([&] {
        hccoachtips::readDebuggingSwitches(*defaults, [](std::string_view name) -> std::optional<std::string> {
            return name == "HC_DEBUG_COACH_TIPS" ? std::optional<std::string>("YES") : std::nullopt;
        });
    });
}

const plat::Ref<HCCoachTipManager>& CoachTipTest::managerWithStates(const plat::Value& states)
{
    // Each call takes a new name ("Layout 1", then "Layout 2"), so a test can configure the
    // manager repeatedly without overwriting earlier states. The file must be written before the
    // manager is given the layout of that name.
    std::string name = "Layout " + std::to_string(++m_layouts);
    writeStates(name + "-CoachTipStates.plist", states);
    const auto& manager = HCCoachTipManager::sharedInstance();
    manager->configureStatesWithLayout(FakeLayout::create(name));
    return manager;
}

} // namespace coachtiptest
