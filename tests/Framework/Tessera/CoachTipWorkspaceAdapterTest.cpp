#include "ModuleTestSupport.h"

#include "Framework/Shell/HCCoachTipStates.h"
#include "Framework/Shell/HCModuleCoachTipWorkspace.h"
#include "Framework/Tessera/HCModuleRegistry.h"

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
    registry->registerModule(viewer, manager);

    auto window = plat::Window::create(plat::makeRect(0, 0, 200, 100), plat::WindowStyleMask::Titled);
    auto controller = FakeWindowController::create();
    controller->active = viewer;
    window->setWindowController(controller);
    window->makeKeyAndOrderFront(nullptr);

    HCModuleCoachTipWorkspace workspace;
    EXPECT_EQ(workspace.moduleWithIdentifier("viewer"), viewer);
    EXPECT_EQ(workspace.moduleWithIdentifier("workspace"), nullptr) << "only registered modules are found";
    EXPECT_EQ(workspace.keyWindowActiveModule(), viewer);
    EXPECT_EQ(workspace.identifierOfModule(*viewer), "viewer");
    EXPECT_EQ(workspace.identifierOfModule(*HCViewModule::create()), "");
    EXPECT_EQ(workspace.identifierOfModule(*manager), "") << "not a module";
    EXPECT_EQ(workspace.supermoduleOfModule(*viewer), root);
    EXPECT_EQ(workspace.supermoduleOfModule(*root), nullptr);
    EXPECT_EQ(workspace.displayNameOfLayout(*manager), "");
    EXPECT_EQ(workspace.sourceLayoutOfLayout(*manager), nullptr);

    // The states' conditions read the module's declared keys.
    viewer->setLabel("Viewer");
    auto condition = [](const char* path, const char* format) {
        return plat::Value(plat::Dictionary { { "PredicateObjectPath", path }, { "PredicateFormat", format } });
    };
    const plat::Array states {
        plat::Dictionary {
            { "CoachTipSet", "Hidden viewer" }, { "Conditions", plat::Array { condition("viewer", "hidden == NO") } } },
        plat::Dictionary { { "CoachTipSet", "Editing" },
            { "Conditions",
                plat::Array { condition("viewer", "label == 'Viewer' AND supermodule.identifier == 'workspace'"),
                    condition("viewer.tag", "SELF == 0") } } },
    };
    HCCoachTipWorkspace::setCurrent(std::make_shared<HCModuleCoachTipWorkspace>());
    EXPECT_EQ(HCInferredCoachTipSet(&states, true), "Editing");
    HCCoachTipWorkspace::setCurrent(nullptr);
    window->orderOut(nullptr);
}

} // namespace
