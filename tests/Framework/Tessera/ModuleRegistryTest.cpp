/*
 * Checks that modules are filed under a context object, found again by identifier, and dropped
 * when they are unregistered or their context dies. The main fixture works on the shared registry
 * with two plain responders as contexts, and the tests register modules there directly, through
 * the document helpers or by asking a class for its shared instance. Other tests cover the class
 * map read from the main bundle and the choice of a window's active module. A misuse is observed
 * through an assertion recorder, whose handler returns, so the code after the failed check runs
 * too. The last test has its own fixture because it must be the one to ask for the registry first.
 */
#include "ModuleTestSupport.h"

#include "Framework/Tessera/HCModuleRegistry.h"
#include "Framework/Tessera/HCTesseraExtensions.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/Class.h"

#include <gtest/gtest.h>

using namespace moduletest;
using plat::Ref;

namespace {

using Modules = std::vector<Ref<HCViewModule>>;

/// A window delegate that answers the active module.
class ActiveDelegate : public plat::Object, public HCActiveModuleProvider {
    PLAT_OBJECT(ActiveDelegate, plat::Object)
public:
    static Ref<ActiveDelegate> create() { return plat::makeObject<ActiveDelegate>(); }
    Ref<HCViewModule> activeModule() const override { return active; }
    Ref<HCViewModule> active;

protected:
    ActiveDelegate() = default;
};
PLAT_DEFINE_CLASS(ActiveDelegate)

class ModuleRegistryTest : public ModuleTest {
protected:
    void SetUp() override
    {
        ModuleTest::SetUp();
        registry = HCModuleRegistry::sharedInstance();
        document = plat::Responder::create();
        manager = plat::Responder::create();
    }

    Ref<HCModuleRegistry> registry;
    // Two unrelated contexts. A context is compared as an object, so a plain responder will do,
    // and the names only tell the two apart.
    Ref<plat::Object> document;
    Ref<plat::Object> manager;
};

TEST_F(ModuleRegistryTest, AModuleIsRegisteredOncePerContext)
{
    auto viewer = RecordingModule::named("viewer");
    registry->registerModule(viewer, document);
    registry->registerModule(viewer, document);
    EXPECT_EQ(registry->registeredModulesInContext(document), (Modules { viewer }));
    EXPECT_TRUE(registry->isModuleRegistered(viewer));
    registry->registerModule(viewer, nullptr);
    // A null context yields an empty list, while a real object under which nothing was filed
    // yields nullopt. Callers can tell the two cases apart.
    EXPECT_EQ(registry->registeredModulesInContext(nullptr), Modules {}) << "none holds nothing";
    EXPECT_EQ(registry->registeredModulesInContext(manager), std::nullopt) << "a context without modules";
    EXPECT_EQ(HCModuleRegistry::sharedInstance(), registry);
}

TEST_F(ModuleRegistryTest, ASecondContextIsAProgrammingError)
{
    auto viewer = RecordingModule::named("viewer");
    registry->registerModule(viewer, document);
    // Starts recording after the valid registration, so the single failure counted below belongs
    // to the second one.
    test::ScopedAssertionRecorder recorder;
    registry->registerModule(viewer, manager);
    ASSERT_EQ(recorder.failures().size(), 1u);
    const auto& failure = recorder.failures().front();
    EXPECT_EQ(failure.description,
        "Cannot register module \"" + viewer->description() + "\" in context \"" + manager->description()
            + "\". The module is already registered in some other context.");
    EXPECT_EQ(failure.file, "Framework/Tessera/HCModuleRegistry");
    EXPECT_EQ(failure.name, "registerModule:inContext:");
    // The check reports but does not stop the call: once the handler returns, the module is filed
    // under the second context as well.
    EXPECT_EQ(registry->registeredModulesInContext(manager), (Modules { viewer })) << "the handler returned";

    // A class context is described by the class's name.
    auto meter = RecordingModule::named("meter");
    registry->registerModule(meter, document);
    registry->registerModule(meter, HCViewModule::staticClass());
    // The recorder now holds two failures, the viewer's and this one, so the newest is read from
    // the back.
    EXPECT_EQ(recorder.failures().back().description,
        "Cannot register module \"" + meter->description()
            + "\" in context \"HCViewModule\". The module is already registered in some other context.");
}

TEST_F(ModuleRegistryTest, UnregisteringFreesAModuleForAnotherContext)
{
    auto viewer = RecordingModule::named("viewer");
    auto meter = RecordingModule::named("meter");
    registry->registerModule(viewer, document);
    registry->registerModule(meter, document);
    registry->unregisterModule(viewer);
    EXPECT_FALSE(registry->isModuleRegistered(viewer));
    EXPECT_EQ(registry->registeredModulesInContext(document), (Modules { meter }));

    registry->registerModule(viewer, document);
    // The viewer sits under document, yet naming manager here still makes isModuleRegistered
    // answer false. The context argument does not protect a module filed elsewhere.
    registry->unregisterModule(viewer, manager);
    EXPECT_FALSE(registry->isModuleRegistered(viewer)) << "it leaves the set whatever the context";

    registry->unregisterModulesInContext(document);
    // Emptying a context removes its entry altogether, so the answer is nullopt and not an empty
    // list.
    EXPECT_EQ(registry->registeredModulesInContext(document), std::nullopt);
    EXPECT_FALSE(registry->isModuleRegistered(meter));
    // Both modules were under document before. Registering them under manager without a report
    // shows that nothing of the old context still counts against them.
    test::ScopedAssertionRecorder recorder;
    registry->registerModule(meter, manager);
    registry->registerModule(viewer, manager);
    EXPECT_TRUE(recorder.failures().empty());
}

// The document holds three modules in this order: one without a name, then two named "viewer". The
// search passes the first, stops at the second and never answers the third.
TEST_F(ModuleRegistryTest, LookupsFindTheEarliestRegisteredModule)
{
    auto first = RecordingModule::named("viewer");
    auto second = RecordingModule::named("viewer");
    auto unnamed = RecordingModule::create();
    registry->registerModule(unnamed, document);
    registry->registerModule(first, document);
    registry->registerModule(second, document);
    auto elsewhere = RecordingModule::named("scopes");
    registry->registerModule(elsewhere, manager);

    EXPECT_EQ(registry->moduleWithIdentifier("viewer", document), first);
    EXPECT_EQ(registry->moduleWithIdentifier("scopes", document), nullptr);
    EXPECT_EQ(registry->moduleWithIdentifier("viewer", nullptr), nullptr);
    // The unnamed module is registered in this very context, so a null identifier must be turned
    // down and not compared as equal to a missing one.
    EXPECT_EQ(registry->moduleWithIdentifier(plat::Value(), document), nullptr) << "no identifier matches none";
    EXPECT_EQ(registry->moduleInAnyContextWithIdentifier("scopes"), elsewhere);
    EXPECT_EQ(registry->moduleInAnyContextWithIdentifier("timeline"), nullptr);
}

TEST_F(ModuleRegistryTest, AContextIsItsObjectNotTheObjectsAddress)
{
    // A weak reference watches the module without keeping it alive, and the address is kept for
    // comparison, never to be dereferenced. When the inner block ends, the test's own references
    // to context and viewer are gone, which leaves the registry as the module's holder.
    plat::Weak<HCViewModule> held;
    const void* address = nullptr;
    {
        auto context = plat::Responder::create();
        auto viewer = RecordingModule::named("viewer");
        registry->registerModule(viewer, context);
        held = viewer;
        address = context.get();
    }
    EXPECT_FALSE(held.expired()) << "the registry still holds the module";
    // The reference from lock() lives until the end of this statement, so it does not keep the
    // module alive for the later expired() check.
    EXPECT_FALSE(registry->isModuleRegistered(held.lock())) << "its context is gone";
    EXPECT_EQ(registry->moduleInAnyContextWithIdentifier("viewer"), nullptr);

    // The next change of the registry lets the module go, and with it the context's last trace.
    registry->registerModule(RecordingModule::named("meter"), document);
    EXPECT_TRUE(held.expired());

    // Objects of the context's size made now usually take its freed block; none of them is it.
    std::vector<Ref<plat::Object>> made;
    bool sameAddress = false;
    // Stops at the first object that lands on the old address, or after 64 tries. Keeping the
    // objects in the vector stops a new one from merely reusing the block of the one before.
    for (int i = 0; i < 64 && !sameAddress; ++i) {
        made.push_back(plat::Responder::create());
        sameAddress = made.back().get() == address;
    }
    for (const Ref<plat::Object>& object : made) {
        EXPECT_EQ(registry->moduleWithIdentifier("viewer", object), nullptr);
        EXPECT_EQ(registry->registeredModulesInContext(object), std::nullopt);
    }
    // Whether the address comes back is up to the allocator, so it is recorded and not expected.
    // The lookups above must find nothing either way.
    RecordProperty("sameAddressReused", sameAddress ? "yes" : "no");
}

// A shared instance is an ordinary registry entry: its context is the class object itself and its
// identifier is the class name followed by "-shared instance". Both ways of asking, by template
// argument and by class object, must therefore reach the same module.
TEST_F(ModuleRegistryTest, TheSharedInstanceOfAClass)
{
    plat::ClassRegistry::registerClass(RecordingModule::staticClass());
    auto shared = HCViewModule::sharedInstanceOf<RecordingModule>();
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(HCViewModule::sharedInstance(RecordingModule::staticClass()), shared);
    EXPECT_EQ(shared->identifier(), plat::Value("RecordingModule-shared instance"));
    EXPECT_EQ(
        HCViewModule::sharedInstanceIdentifier(RecordingModule::staticClass()), "RecordingModule-shared instance");
    EXPECT_EQ(registry->moduleWithIdentifier(shared->identifier(), RecordingModule::staticClass()), shared);

    auto base = HCViewModule::sharedInstance();
    EXPECT_NE(base, shared);
    EXPECT_TRUE(base->isMemberOf(HCViewModule::staticClass()));
    // A class outside the module hierarchy gives null, so a caller passing an arbitrary class has
    // to check the result.
    EXPECT_EQ(HCViewModule::sharedInstance(plat::Responder::staticClass()), nullptr) << "not a module class";
}

TEST_F(ModuleRegistryTest, TheClassMapNamesOnlyRegisteredModuleClasses)
{
    // Builds a minimal bundle on disk: an Info.plist with an identifier and a class map under
    // Resources. It becomes the main bundle, which is where the mapping looks names up.
    test::TempDir folder;
    folder.write("Info.plist", "<plist><dict><key>CFBundleIdentifier</key><string>test.host</string></dict></plist>");
    folder.write("Resources/ClassMap.plist",
        "<plist><dict>"
        "<key>OldViewer</key><string>RecordingModule</string>"
        "<key>Number</key><integer>5</integer>"
        "<key>AView</key><string>HCMinSizeContainerView</string>"
        "<key>Missing</key><string>NoSuchModule</string>"
        "</dict></plist>");
    plat::Bundle::setMainBundle(plat::Bundle::bundleWithPath(folder.str()));
    plat::ClassRegistry::registerClass(RecordingModule::staticClass());

    // One lookup: the name asked for, the name it maps to, and the class that name yields, or
    // null.
    struct Row {
        const char* name;
        const char* mapped;
        const plat::Class* moduleClass;
    };
    // OldViewer goes through the map to a registered module class. Number has an integer as its
    // entry, which is ignored, so the name stands for itself. AView and Missing do map to another
    // name, but that name yields no class. RecordingModule has no entry and resolves directly.
    const Row rows[] = {
        { "OldViewer", "RecordingModule", &RecordingModule::staticClass() },
        { "Number", "Number", nullptr },
        { "AView", "HCMinSizeContainerView", nullptr },
        { "Missing", "NoSuchModule", nullptr },
        { "RecordingModule", "RecordingModule", &RecordingModule::staticClass() },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(HCViewModule::_mappedClassName(row.name, RecordingModule::staticClass()), row.mapped);
        EXPECT_EQ(HCViewModule::_mappedModuleClass(row.name, RecordingModule::staticClass()), row.moduleClass);
    }
    // The main bundle is global state, so it is reset while the folder still exists and later
    // tests do not see this class map.
    plat::Bundle::setMainBundle(nullptr);
}

TEST_F(ModuleRegistryTest, TheActiveModuleOfAWindow)
{
    auto window = plat::Window::create(plat::makeRect(0, 0, 200, 100), plat::WindowStyleMask::Titled);
    auto viewer = RecordingModule::named("viewer");
    auto meter = RecordingModule::named("meter");
    auto delegate = ActiveDelegate::create();
    delegate->active = meter;
    auto plainController = plat::Responder::create();

    // One pairing of controller and delegate, with the module expected to be active. The
    // controller is asked first and the delegate is the fallback, so with both answering the
    // viewer wins over the meter.
    struct Row {
        const char* name;
        Ref<plat::Object> controller;
        Ref<plat::Object> delegate;
        Ref<HCViewModule> active;
    };
    auto controller = FakeWindowController::create();
    controller->active = viewer;
    const Row rows[] = {
        { "neither answers", plainController, plat::Responder::create(), nullptr },
        { "the controller answers", controller, delegate, viewer },
        { "only the delegate answers", plainController, delegate, meter },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        window->setWindowController(row.controller);
        window->setDelegate(row.delegate);
        EXPECT_EQ(activeModule(*window), row.active);
    }
    // The window has its controller and delegate by now but is not yet key, so the application has
    // no window to ask.
    EXPECT_EQ(keyWindowActiveModule(*app), nullptr) << "no key window";
    window->makeKeyAndOrderFront(nullptr);
    window->makeMainWindow();
    // The loop's last row left the window with the plain controller and the answering delegate,
    // hence the meter. Reordering the rows would change this result.
    EXPECT_EQ(keyWindowActiveModule(*app), meter);
    EXPECT_EQ(mainWindowActiveModule(*app), meter);
    window->orderOut(nullptr);
}

// The document helpers take the document first and use it as the registry context.
TEST_F(ModuleRegistryTest, ADocumentsModules)
{
    auto viewer = RecordingModule::named("viewer");
    registerModule(document, viewer);
    EXPECT_EQ(moduleWithIdentifier(document, "viewer"), viewer);
    EXPECT_EQ(registeredModules(document), (Modules { viewer }));
    unregisterModule(document, viewer);
    EXPECT_EQ(moduleWithIdentifier(document, "viewer"), nullptr);

    registry->registerModule(viewer, manager);
    // Unlike the registry's own call, which removes a module whatever context is named, the helper
    // does nothing at all for a null document.
    unregisterModule(nullptr, viewer);
    EXPECT_TRUE(registry->isModuleRegistered(viewer)) << "no document unregisters nothing";
    // The helper answers nullopt for a null document, where the registry itself answers an empty
    // list for a null context.
    EXPECT_EQ(registeredModules(nullptr), std::nullopt);
}

} // namespace

namespace {

// Adds nothing to the base class; it exists so that the shared instance can be recognised by its
// class.
class HostRegistry : public HCModuleRegistry {
    PLAT_OBJECT(HostRegistry, HCModuleRegistry)
public:
    static Ref<HostRegistry> create() { return plat::makeObject<HostRegistry>(); }

protected:
    HostRegistry() = default;
};
PLAT_DEFINE_CLASS(HostRegistry)

class SharedRegistryTest : public ModuleTest { };

// The first request decides the class of the shared registry, and later requests without a class
// return that same object. The test cannot use ModuleRegistryTest, whose SetUp asks for the plain
// registry before the test body runs.
TEST_F(SharedRegistryTest, AHostSubclassAskedFirstBecomesTheRegistry)
{
    auto shared = HCModuleRegistry::sharedInstance(HostRegistry::staticClass());
    EXPECT_TRUE(shared->isMemberOf(HostRegistry::staticClass()));
    EXPECT_EQ(HCModuleRegistry::sharedInstance(), shared);
}

} // namespace
