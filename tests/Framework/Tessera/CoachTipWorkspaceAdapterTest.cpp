/*
 * Checks the adapter through which the coach-tip code sees real modules and layouts. Each test
 * first asks an adapter of its own directly, then installs another as the current workspace and
 * goes through the coach-tip functions, which are not handed one. The first test covers the module
 * tree and the choice of a set, the second the names and sources of layouts and the search for a
 * states file. What they install is process-wide and is cleared by hand at the end.
 */
#include "LayoutTestSupport.h"
#include "ModuleTestSupport.h"

#include "Framework/Shell/HCCoachTipStates.h"
#include "Framework/Shell/HCModuleCoachTipWorkspace.h"
#include "Framework/Tessera/HCModuleRegistry.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/FileIO.h"

#include <filesystem>

#include <gtest/gtest.h>

using namespace moduletest;
using plat::Ref;

namespace {

class CoachTipWorkspaceAdapterTest : public ModuleTest { };

TEST_F(CoachTipWorkspaceAdapterTest, CoachTipsSeeTheModuleTree)
{
    auto root = RecordingModule::named("workspace");
    auto viewer = RecordingModule::named("viewer");
    root->addSubmodule(viewer);
    auto registry = HCModuleRegistry::sharedInstance();
    auto manager = plat::Responder::create();
    // Just the viewer is registered. The root stays out although it is in the same tree, which
    // shows below that lookup goes by the registry and not by walking the tree.
    registry->registerModule(viewer, manager);

    auto window = plat::Window::create(plat::makeRect(0, 0, 200, 100), plat::WindowStyleMask::Titled);
    auto controller = FakeWindowController::create();
    // The active module is reached through the key window's controller, so the controller has to
    // be attached and the window made key before the adapter is asked.
    controller->active = viewer;
    window->setWindowController(controller);
    window->makeKeyAndOrderFront(nullptr);

    HCModuleCoachTipWorkspace workspace;
    EXPECT_EQ(workspace.moduleWithIdentifier("viewer"), viewer);
    EXPECT_EQ(workspace.moduleWithIdentifier("workspace"), nullptr) << "only registered modules are found";
    EXPECT_EQ(workspace.keyWindowActiveModule(), viewer);
    EXPECT_EQ(workspace.identifierOfModule(*viewer), "viewer");
    // A module made without an identifier and an object that is no module both answer the empty
    // string, so a caller cannot tell them apart by this.
    EXPECT_EQ(workspace.identifierOfModule(*HCViewModule::create()), "");
    EXPECT_EQ(workspace.identifierOfModule(*manager), "") << "not a module";
    EXPECT_EQ(workspace.supermoduleOfModule(*viewer), root);
    EXPECT_EQ(workspace.supermoduleOfModule(*root), nullptr);

    // The states' conditions read the module's declared keys.
    viewer->setLabel("Viewer");
    auto condition = [](const char* path, const char* format) {
        return plat::Value(plat::Dictionary { { "PredicateObjectPath", path }, { "PredicateFormat", format } });
    };
    // The expected answer is the second set, which needs the "hidden == NO" condition of the first
    // to fail. The second state then tests three kinds of path: a key of the module itself, a key
    // reached through its supermodule, and a path that ends in a plain number, which SELF stands
    // for.
    const plat::Array states {
        plat::Dictionary {
            { "CoachTipSet", "Hidden viewer" }, { "Conditions", plat::Array { condition("viewer", "hidden == NO") } } },
        plat::Dictionary { { "CoachTipSet", "Editing" },
            { "Conditions",
                plat::Array { condition("viewer", "label == 'Viewer' AND supermodule.identifier == 'workspace'"),
                    condition("viewer.tag", "SELF == 0") } } },
    };
    // The function called next takes no workspace, so the adapter has to be the current one by
    // then.
    HCCoachTipWorkspace::setCurrent(std::make_shared<HCModuleCoachTipWorkspace>());
    EXPECT_EQ(HCInferredCoachTipSet(&states, true), "Editing");
    HCCoachTipWorkspace::setCurrent(nullptr);
    window->orderOut(nullptr);
}

// A user's copy of a factory layout, and the save-state layout made from it, name the factory
// layout as their source; the states file goes by the display name, and the source's name finds
// the factory's states for the copies.
TEST_F(CoachTipWorkspaceAdapterTest, LayoutsAnswerTheirNameAndTheirSource)
{
    test::ScopedLayoutManager manager;
    // Creating a display name from empty text gives null, and the result is dereferenced here, so
    // `name` must not be empty.
    auto named = [](const char* name) { return HCModuleLayout::create(*HCModuleLayoutDisplayName::create(name)); };
    auto factory = named("Edit");
    auto copy = named("My Edit");
    // The source name holds the identifier of the other layout, not its display name. The orphan
    // gets a random one that none of the three layouts has.
    copy->setSourceName(factory->identifier());
    auto orphan = named("Orphan");
    orphan->setSourceName(plat::UUID::random());
    // Sources are looked up in this list, so a layout missing from it cannot be found as a source.
    manager->layouts = { factory, copy, orphan };

    HCModuleCoachTipWorkspace workspace;
    EXPECT_EQ(workspace.displayNameOfLayout(*copy), "My Edit");
    EXPECT_EQ(workspace.displayNameOfLayout(*plat::Responder::create()), "") << "not a layout";
    EXPECT_EQ(workspace.sourceLayoutOfLayout(*copy), factory);
    EXPECT_EQ(workspace.sourceLayoutOfLayout(*factory), nullptr) << "no source name";
    EXPECT_EQ(workspace.sourceLayoutOfLayout(*orphan), nullptr) << "a source the manager does not have";
    EXPECT_EQ(workspace.sourceLayoutOfLayout(*plat::Responder::create()), nullptr);

    test::TempDir bundle;
    std::filesystem::create_directories(bundle.path() / "Resources");
    // "()" is an empty array in the old property-list style; that is enough, as the paths found
    // are checked and not the contents. There is deliberately no file for "My Edit".
    for (const char* name : { "Edit-CoachTipStates.plist", "Orphan-CoachTipStates.plist" })
        ASSERT_TRUE(plat::writeFileAtomically((bundle.path() / "Resources" / name).string(), std::string("()")));
    plat::Bundle::setMainBundle(plat::Bundle::bundleWithPath(bundle.str()));
    HCCoachTipWorkspace::setCurrent(std::make_shared<HCModuleCoachTipWorkspace>());
    const std::string resources = plat::Bundle::mainBundle()->resourcePath() + "/";
    // The copy has no file under its own name, so the search moves on to its source and finds the
    // one for "Edit". The orphan is served by its own file, and its unknown source does not
    // matter.
    EXPECT_EQ(HCCoachTipStatesPathForLayout(copy), resources + "Edit-CoachTipStates.plist");
    EXPECT_EQ(HCCoachTipStatesPathForLayout(orphan), resources + "Orphan-CoachTipStates.plist");
    // The local `factory` still keeps the layout alive; emptying the list alone is enough to cut
    // the copy off from its source.
    manager->layouts.clear();
    EXPECT_EQ(HCCoachTipStatesPathForLayout(copy), std::nullopt) << "the factory layout is gone";
    HCCoachTipWorkspace::setCurrent(nullptr);
    plat::Bundle::setMainBundle(nullptr);
}

} // namespace
