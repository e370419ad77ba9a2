/*
 * Follows a module's view from loading to teardown: the nib it comes from, the wrapper that
 * enforces a minimum size, installation in the responder chain, updates, window lookups and focus.
 * Nibs are builder functions registered by the tests, which run when a module is first asked for
 * its view, so load counts and journal lines show when loading happened. Installation has two
 * parts, placing the view in a superview and telling the module, and removal undoes them in the
 * opposite order.
 */
#include "ModuleTestSupport.h"

#include "Framework/Tessera/HCMinSizeContainerView.h"
#include "Framework/Tessera/HCTesseraExtensions.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/ReleaseQueue.h"
#include "Platform/UI/Nib.h"

#include <gtest/gtest.h>

using namespace moduletest;
using plat::Ref;

namespace {

using Names = std::vector<std::string>;

/// A module kind that makes no view of its own and is its window's root, as the window module is.
class WindowLikeModule : public RecordingModule {
    PLAT_OBJECT(WindowLikeModule, RecordingModule)
public:
    static Ref<WindowLikeModule> create() { return plat::makeObject<WindowLikeModule>(); }

protected:
    WindowLikeModule() = default;
    // Takes the module out of minimum-size wrapping even when it asks for it, as a test below
    // shows.
    bool isWindowModule() const override { return true; }
};
PLAT_DEFINE_CLASS(WindowLikeModule)

class ModuleViewTest : public ModuleTest {
protected:
    // Registers the nib `name`: a view of `frame` connected to the owner's view outlet, a focus
    // view inside it as first key view, and a helper object; counts its loads.
    void registerModuleNib(const std::string& name, plat::Rect frame = plat::makeRect(10, 20, 300, 200),
        const Ref<plat::Bundle>& bundle = nullptr)
    {
        // Registering does not run the builder; each load does. The frame is captured by value
        // because the argument is gone by then, and the fixture by pointer so that loads and
        // helper can be recorded.
        plat::Nib::registerBuilder(bundle, name, [this, frame](plat::NibLoading& nib) {
            ++loads;
            auto view = nib.addTopLevelObject(plat::View::create(frame));
            auto field = nib.addObject(FocusView::create(plat::makeRect(5, 5, 40, 20)));
            view->addSubview(field);
            helper = nib.addTopLevelObject(plat::Responder::create());
            // The owner is the module being loaded. Connecting its "view" outlet is how the module
            // receives the view.
            nib.connect(nib.owner(), "view", view);
            nib.connect(nib.owner(), "firstKeyView", field);
        });
    }

    Ref<plat::Window> makeModuleWindow()
    {
        return plat::Window::create(plat::makeRect(0, 0, 400, 300), plat::WindowStyleMask::Titled);
    }
    /// A window whose controller is a fake that records update reports.
    std::pair<Ref<plat::Window>, Ref<FakeWindowController>> makeControlledWindow()
    {
        auto window = makeModuleWindow();
        auto controller = FakeWindowController::create();
        window->setWindowController(controller);
        return { window, controller };
    }

    int loads {};
    // Weak, so a test can see when the nib's objects are let go without keeping them alive.
    plat::Weak<plat::Object> helper;
};

TEST_F(ModuleViewTest, TheViewComesFromTheNibNamedAfterTheClass)
{
    registerModuleNib("RecordingModule");
    auto module = RecordingModule::named("viewer");
    // Creating and naming a module loads nothing; the first view() call does.
    ASSERT_FALSE(module->isNibLoaded());
    Ref<plat::View> view = module->view();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->frame(), plat::makeRect(10, 20, 300, 200));
    EXPECT_TRUE(module->isNibLoaded());
    // The focus view is the only subview the builder adds, so it must be the one the second outlet
    // received.
    EXPECT_EQ(module->firstKeyView(), view->subviews().front());
    EXPECT_EQ(journal(), (Names { "viewer: view will load", "viewer: view did load" }));
    ASSERT_EQ(module->topLevelObjects().size(), 1u) << "the view is no longer counted among them";
    EXPECT_EQ(module->topLevelObjects().front(), helper.lock());
    // Asking again gives the same view without running the builder, so the load count stays at 1.
    EXPECT_EQ(module->view(), view);
    EXPECT_EQ(loads, 1);
}

TEST_F(ModuleViewTest, AGivenNibNameIsLoadedInstead)
{
    // The framework's own module class loads from the framework's bundle.
    registerModuleNib(
        "Scopes", plat::makeRect(0, 0, 10, 10), plat::Bundle::bundleForClass(HCViewModule::staticClass()));
    // Same name without a bundle: the widths 10 and 20 tell which of the two builders ran.
    registerModuleNib("Scopes", plat::makeRect(0, 0, 20, 20));
    auto module = HCViewModule::createWithModuleNibName("Scopes", true);
    EXPECT_EQ(module->moduleNibName(), "Scopes");
    ASSERT_NE(module->view(), nullptr);
    EXPECT_EQ(module->view()->frame(), plat::makeRect(0, 0, 10, 10));
    // Without a given name the class name is used.
    EXPECT_EQ(HCViewModule::create()->moduleNibName(), "HCViewModule");
}

TEST_F(ModuleViewTest, AFailedNibIsNotLoadedAgainUntilCleared)
{
    // Captured by reference in the builder, so the test can switch the same nib from failing to
    // working.
    bool fail = true;
    plat::Nib::registerBuilder(nullptr, "RecordingModule", [&](plat::NibLoading& nib) {
        ++loads;
        if (fail) {
            nib.fail("no view today");
            return;
        }
        nib.connect(nib.owner(), "view", nib.addTopLevelObject(plat::View::create()));
    });
    auto module = RecordingModule::named("viewer");
    EXPECT_EQ(module->view(), nullptr);
    EXPECT_TRUE(module->loadNibFailed());
    // The failure is remembered: null is answered without running the builder, so loads stays at 1
    // and no second "will load" line appears.
    EXPECT_EQ(module->view(), nullptr);
    EXPECT_EQ(loads, 1);
    EXPECT_EQ(journal(), (Names { "viewer: view will load" }));

    fail = false;
    // A working nib is not enough for another attempt; the flag has to be cleared first. The next
    // view() call then brings loads to 2.
    module->setLoadNibFailed(false);
    EXPECT_NE(module->view(), nullptr);
    EXPECT_EQ(loads, 2);
    EXPECT_FALSE(module->loadNibFailed());

    // No builder has this name, and the missing nib sets the failure flag just as a failing one
    // does.
    auto unnamed = HCViewModule::createWithModuleNibName("NoSuchNib");
    EXPECT_EQ(unnamed->view(), nullptr);
    EXPECT_TRUE(unnamed->loadNibFailed());
}

TEST_F(ModuleViewTest, AModuleMadeInsideAnotherNibTakesTheViewItsOutletWasGiven)
{
    plat::Weak<HCViewModule> made;
    plat::Nib::registerBuilder(nullptr, "Window", [&](plat::NibLoading& nib) {
        auto content = nib.addTopLevelObject(plat::View::create(plat::makeRect(0, 0, 400, 300)));
        auto module = nib.addTopLevelObject(RecordingModule::named("inspector"));
        auto view = nib.addObject(plat::View::create(plat::makeRect(0, 0, 100, 300)));
        // The view gets its superview before it is connected to the module, so the module finds it
        // already in place and treats it as installed.
        content->addSubview(view);
        nib.connect(module, "view", view);
        made = module;
    });
    // The loaded objects are held here while the test looks at the module, which it otherwise
    // knows only through a weak reference.
    std::vector<Ref<plat::Object>> objects;
    ASSERT_TRUE(plat::Nib::loadNibNamed("Window", nullptr, nullptr, &objects));
    Ref<HCViewModule> module = made.lock();
    ASSERT_NE(module, nullptr);
    EXPECT_TRUE(module->isNibLoaded()) << "its own nib is never looked for";
    EXPECT_TRUE(module->isViewInstalled()) << "the view already had a superview";
    // The outlet alone brings the full sequence of loading lines, followed by the installation
    // line.
    EXPECT_EQ(journal(),
        (Names { "inspector: view will load", "inspector: view did load", "inspector: view of inspector installed" }));
    EXPECT_EQ(module->view()->nextResponder(), module);
}

TEST_F(ModuleViewTest, AModuleThatEnforcesItsMinimumIsWrapped)
{
    registerModuleNib("RecordingModule");
    auto module = RecordingModule::named("viewer");
    // Both settings are made before the first view() call, which already returns the wrapper.
    module->enforcesMinSize = true;
    module->minSize = { 200, 100 };
    auto wrapper = std::dynamic_pointer_cast<HCMinSizeContainerView>(module->view());
    ASSERT_NE(wrapper, nullptr);
    // The wrapper takes over the frame from the nib, origin included, and the content inside it
    // moves to the origin with the same size.
    EXPECT_EQ(wrapper->frame(), plat::makeRect(10, 20, 300, 200));
    EXPECT_EQ(wrapper->containedModule(), module);
    EXPECT_EQ(
        wrapper->autoresizingMask(), plat::AutoresizingMask::WidthSizable | plat::AutoresizingMask::HeightSizable);
    EXPECT_TRUE(wrapper->isFlipped());
    // The request is ignored: the wrapper sizes its content itself, and ordinary autoresizing
    // would work against the minimum.
    wrapper->setAutoresizesSubviews(true);
    EXPECT_FALSE(wrapper->autoresizesSubviews());
    ASSERT_EQ(wrapper->subviews().size(), 1u);
    Ref<plat::View> content = wrapper->subviews().front();
    EXPECT_EQ(content->frame(), plat::makeRect(0, 0, 300, 200));
    EXPECT_EQ(wrapper->minSize(), (plat::Size { 200, 100 }));
    EXPECT_EQ(wrapper->maxSize(), (plat::Size { 5000, 5000 }));

    struct Row {
        const char* name;
        plat::Size wrapperSize;
        plat::Rect content;
    };
    // Each axis takes the larger of wrapper and minimum: with a minimum of 200 by 100, a wrapper
    // of 150 by 300 gives content of 200 by 300, which sticks out on the right.
    const Row rows[] = {
        { "narrower than the minimum", { 150, 300 }, plat::makeRect(0, 0, 200, 300) },
        { "lower than the minimum", { 400, 50 }, plat::makeRect(0, 0, 400, 100) },
        { "below both", { 10, 10 }, plat::makeRect(0, 0, 200, 100) },
        { "above both", { 640, 480 }, plat::makeRect(0, 0, 640, 480) },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        wrapper->setFrameSize(row.wrapperSize);
        EXPECT_EQ(content->frame(), row.content);
    }

    // The wrapper follows its superview, and the content follows the wrapper.
    auto superview = plat::View::create(plat::makeRect(0, 0, 640, 480));
    // The wrapper is made to fill the superview before it is added, so later size changes carry
    // over fully: at width 100 the wrapper is 100 wide while its content stays at 200.
    wrapper->setFrame(plat::makeRect(0, 0, 640, 480));
    superview->addSubview(wrapper);
    superview->setFrameSize({ 100, 480 });
    EXPECT_EQ(wrapper->frame().size, (plat::Size { 100, 480 }));
    EXPECT_EQ(content->frame(), plat::makeRect(0, 0, 200, 480));
}

TEST_F(ModuleViewTest, WindowRootsAndModulesThatDoNotAskAreNotWrapped)
{
    registerModuleNib("WindowLikeModule");
    registerModuleNib("RecordingModule");
    auto root = WindowLikeModule::create();
    // This module asks for enforcement but is a window root, while the plain one below has the
    // default and does not ask.
    root->enforcesMinSize = true;
    auto plain = RecordingModule::create();
    EXPECT_FALSE(std::dynamic_pointer_cast<HCMinSizeContainerView>(root->view()));
    EXPECT_FALSE(std::dynamic_pointer_cast<HCMinSizeContainerView>(plain->view()));
    // A wrapper without a module has no minimum to enforce.
    EXPECT_EQ(HCMinSizeContainerView::create({})->minSize(), (plat::Size { 0, 0 }));
}

TEST_F(ModuleViewTest, TheModuleStandsAfterItsViewInTheResponderChain)
{
    auto [window, controller] = makeControlledWindow();
    auto viewer = RecordingModule::named("viewer");
    auto meter = RecordingModule::named("meter");
    viewer->setView(plat::View::create(plat::makeRect(0, 0, 400, 300)));
    meter->setView(plat::View::create(plat::makeRect(0, 0, 50, 300)));
    viewer->addSubmodule(meter);
    auto field = FocusView::create(plat::makeRect(10, 10, 50, 20));
    meter->view()->addSubview(field);
    // meter goes into viewer's view while that view is still outside the window; the lines and
    // reports this causes are cleared before the part under test.
    install(meter, viewer->view());
    journal().clear();
    controller->updateReports.clear();

    install(viewer, window->contentView());
    // The chain runs from a view to its module and then to the superview, so an event passes
    // meter's view, meter, viewer's view, viewer and the content view.
    EXPECT_EQ(viewer->view()->nextResponder(), viewer);
    EXPECT_EQ(viewer->nextResponder(), window->contentView());
    EXPECT_EQ(meter->view()->nextResponder(), meter);
    EXPECT_EQ(meter->nextResponder(), viewer->view());
    EXPECT_TRUE(viewer->isViewInstalled());
    EXPECT_TRUE(viewer->needsUpdate());
    // Both lines name viewer, whose view was installed; meter, as its submodule, hears of it as
    // well.
    EXPECT_EQ(journal(), (Names { "viewer: view of viewer installed", "meter: view of viewer installed" }));
    EXPECT_EQ(controller->updateReports, (Names { "viewer needs update", "meter needs update" }));
    viewer->viewWasInstalled();
    EXPECT_EQ(journal().size(), 2u) << "once per installation";

    window->makeFirstResponder(field);
    // The active module is whatever the controller answers. meter is active itself, while viewer
    // only contains the active module.
    controller->active = meter;
    EXPECT_TRUE(meter->isActive());
    EXPECT_TRUE(viewer->containsActiveModule());
    EXPECT_FALSE(viewer->isActive());

    journal().clear();
    controller->updateReports.clear();
    // Called while the view is still in the window, so the window and its first responder can be
    // reached; the view itself is taken out at the end of the test.
    viewer->viewWillBeRemoved();
    EXPECT_EQ(window->firstResponder(), window) << "a first responder inside the removed view gives way";
    // The module has left the chain, so the view leads straight to its superview again, and the
    // module has no next responder.
    EXPECT_EQ(viewer->view()->nextResponder(), window->contentView());
    EXPECT_EQ(viewer->nextResponder(), nullptr);
    EXPECT_FALSE(viewer->isViewInstalled());
    EXPECT_FALSE(viewer->needsUpdate());
    EXPECT_EQ(journal(), (Names { "viewer: view of viewer leaving", "meter: view of viewer leaving" }));
    // viewer is reported twice, once before and once after its submodule, so the list pins the
    // number of reports as well as their order.
    EXPECT_EQ(controller->updateReports, (Names { "viewer up to date", "meter up to date", "viewer up to date" }));
    viewer->view()->removeFromSuperview();
}

TEST_F(ModuleViewTest, AFirstResponderOutsideTheRemovedViewStays)
{
    auto window = makeModuleWindow();
    auto viewer = RecordingModule::named("viewer");
    viewer->setView(plat::View::create(plat::makeRect(0, 0, 200, 300)));
    install(viewer, window->contentView());
    // Starts at x 250, to the right of viewer's 200-wide view, and is added to the content view,
    // so it is no part of what is removed.
    auto elsewhere = FocusView::create(plat::makeRect(250, 10, 50, 20));
    window->contentView()->addSubview(elsewhere);
    window->makeFirstResponder(elsewhere);
    viewer->viewWillBeRemoved();
    EXPECT_EQ(window->firstResponder(), elsewhere);
}

TEST_F(ModuleViewTest, UpdatesRunOnlyForInstalledModules)
{
    auto [window, controller] = makeControlledWindow();
    auto viewer = RecordingModule::named("viewer");
    viewer->setView(plat::View::create());

    viewer->noteNeedsUpdate();
    EXPECT_TRUE(controller->updateReports.empty()) << "not installed: nobody is told";
    // Without an installed view the flag is cleared but update() is not called, so the journal
    // stays empty.
    viewer->updateIfNeeded();
    EXPECT_FALSE(viewer->needsUpdate());
    EXPECT_TRUE(journal().empty()) << "the flag is cleared without an update";

    install(viewer, window->contentView());
    // Installing sets the update flag and is reported and journalled, so both records are cleared
    // before the part under test.
    controller->updateReports.clear();
    journal().clear();
    // The flag is still set from the installation, yet setting it again is reported.
    viewer->setNeedsUpdate(true);
    EXPECT_EQ(controller->updateReports, (Names { "viewer needs update" }));
    viewer->updateRecursivelyIfNeeded();
    EXPECT_EQ(journal(), (Names { "viewer: update" }));
    EXPECT_EQ(controller->updateReports, (Names { "viewer needs update", "viewer up to date" }));
    // The flag was cleared by the update before, so this call does nothing and the journal stays
    // at one line.
    viewer->updateIfNeeded();
    EXPECT_EQ(journal().size(), 1u);
    viewer->viewWillBeRemoved();
    viewer->view()->removeFromSuperview();
}

TEST_F(ModuleViewTest, LookupsClimbToTheModuleInAWindow)
{
    auto [window, controller] = makeControlledWindow();
    auto root = RecordingModule::named("root");
    auto child = RecordingModule::named("child");
    root->setView(plat::View::create());
    install(root, window->contentView());
    // The child joins after the root was installed and has no view, so its answers have to come
    // from the parent.
    root->addSubmodule(child);

    EXPECT_EQ(child->window(), window) << "a module without a view asks its supermodule";
    EXPECT_EQ(child->windowController(), controller);
    EXPECT_EQ(child->document(), nullptr);

    struct Document : HCModuleDocumentContext {
        Ref<plat::Object> current = plat::Responder::create();
        Ref<plat::Object> currentDocument() const override { return current; }
    };
    auto documents = std::make_shared<Document>();
    // Set for the whole process; the fixture's teardown puts it back to null, so it does not reach
    // the next test.
    HCModuleDocumentContext::setCurrent(documents);
    EXPECT_EQ(child->document(), documents->current) << "without the controller's, the current document";
    // The controller's own document takes precedence over the current one, which is only a
    // fallback.
    controller->ownDocument = plat::Responder::create();
    EXPECT_EQ(child->document(), controller->ownDocument);

    child->showWindow(nullptr);
    EXPECT_EQ(controller->showWindowCalls, 1);
    // A module with neither a view nor a parent has nowhere to look and answers null.
    EXPECT_EQ(HCViewModule::create()->window(), nullptr);
    root->viewWillBeRemoved();
    root->view()->removeFromSuperview();
}

TEST_F(ModuleViewTest, ActivationFocusesTheFirstKeyView)
{
    registerModuleNib("RecordingModule");
    auto window = makeModuleWindow();
    auto viewer = RecordingModule::named("viewer");
    // Installing asks for the view and so loads the nib, which also connects the first key view
    // needed below.
    install(viewer, window->contentView());
    viewer->activate(nullptr);
    EXPECT_EQ(window->firstResponder(), viewer->firstKeyView());

    // Both the key view and the current focus are cleared, so the next call has no view to focus
    // and the window stays first responder.
    viewer->setFirstKeyView(nullptr);
    window->makeFirstResponder(nullptr);
    viewer->makeKeyAndOrderFront(nullptr);
    EXPECT_TRUE(window->isKeyWindow());
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->firstResponder(), window) << "the view itself does not take the focus";
    window->orderOut(nullptr);
    viewer->orderFront(nullptr);
    EXPECT_TRUE(window->isVisible());
    window->orderOut(nullptr);
}

TEST_F(ModuleViewTest, TearDownLetsGoOfViewTopLevelObjectsAndChildren)
{
    registerModuleNib("RecordingModule");
    auto superview = plat::View::create();
    // Held by the test, so the child outlives its parent and its parent link can be checked
    // afterwards.
    auto child = RecordingModule::named("child");
    plat::Weak<plat::View> view;
    {
        // The module's only strong reference lives in this block, so leaving it destroys the
        // module while the superview stays.
        auto module = RecordingModule::named("module");
        superview->addSubview(module->view());
        module->addSubmodule(child);
        // Weak, so the check at the end is not distorted by a reference of the test's own.
        view = module->view();
    }
    EXPECT_TRUE(superview->subviews().empty());
    EXPECT_EQ(child->supermodule(), nullptr);
    EXPECT_FALSE(helper.expired()) << "the nib's objects wait for the end of the event";
    // Draining here stands for the end of the event: until then the queue keeps the nib's objects
    // alive, and afterwards both the helper and the view are gone.
    plat::ReleaseQueue::drainUnscoped();
    EXPECT_TRUE(helper.expired());
    EXPECT_TRUE(view.expired());
}

} // namespace
