// The demo host: a small application that shows what the framework does so far. It is a host as
// any other: a bundle (demo/DemoHost) whose Info.plist names its principal class and main nib, a
// main-menu builder registered at start-up, and HCApplicationMain, which makes the application,
// loads the nib and runs the event loop on the headless display.
#include "DemoSections.h"
#include "Framework/Controls/HCApplication.h"
#include "Framework/Controls/HCApplicationMain.h"
#include "Framework/Controls/HCControlsClasses.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/Class.h"
#include "Platform/Foundation/ProcessInfo.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

void demo::print(const std::string& line)
{
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

namespace {

// The sections that report without failing.
bool runSections(const std::filesystem::path& folder)
{
    demo::print("\n== Modules (a window as a tree of modules; a menu action routed to a target module)");
    demo::modules();
    demo::print("\n== Coach tips (the set that fits the workspace; the framework draws no tips)");
    demo::coachTips();
    demo::print("\n== Workspace layout files");
    demo::layoutFiles(folder.string());
    demo::textSection(folder.string());
    demo::controlsSheet(folder.string());
    demo::segmentsSheet(folder.string());
    demo::windowsSection(folder.string());
    demo::slidersSheet(folder.string());
    demo::scrubbersSheet(folder.string());
    demo::scrubbingSection(folder.string());
    demo::tileViewSection(folder.string());
    demo::listsSheet(folder.string());
    demo::colourSheet(folder.string());
    demo::commandsSection(folder.string());
    const char* screenshot = std::getenv("HALCYON_DEMO_SCREENSHOT");
    demo::onScreen(screenshot ? screenshot : "");
    return true;
}

// The host's own application class, named by its Info.plist. Once launching has finished it runs
// the demo's sections and quits.
class DemoApplication : public HCApplication {
    PLAT_OBJECT(DemoApplication, HCApplication)
public:
    static plat::Ref<DemoApplication> create() { return plat::makeObject<DemoApplication>(); }
    static void declareActions()
    {
        staticClass().addAction(plat::Selector("showHelp:"), [](plat::Object&, const plat::Ref<plat::Object>&) {
            demo::print("(the host's help would open here)");
            return plat::Ref<plat::Object>();
        });
    }

    void finishLaunching() override
    {
        if (isLaunched())
            return;
        HCApplication::finishLaunching();
        const auto folder = std::filesystem::temp_directory_path() / "halcyon-demo";
        std::filesystem::create_directories(folder);
        const bool done = demo::basics(folder) && demo::application(folder) && runSections(folder);
        demo::print(done ? "\nThe demo's files are in " + folder.string() : "\nThe demo stopped early.");
        if (!done)
            std::exit(1);
        terminate(nullptr);
    }

protected:
    DemoApplication() = default;
};

PLAT_DEFINE_CLASS(DemoApplication)

} // namespace

int main(int argc, char** argv)
{
    plat::ProcessInfo::processInfo()->setArguments({ argv, argv + argc });
    // A host names its own bundle at start-up; the demo's sits beside its sources.
    plat::Bundle::setMainBundle(plat::Bundle::bundleWithPath(HALCYON_DEMO_BUNDLE));
    registerControlsClasses();
    plat::ClassRegistry::registerClass(DemoApplication::staticClass());
    DemoApplication::declareActions();
    demo::registerMainMenuNib();

    // First thing, as hosts do: Option and Command held now would offer to delete the preferences.
    if (HCApplicationCheckNukePreferences(std::nullopt, true))
        demo::print("The preferences were deleted.");
    else
        demo::print("Option and Command are not held: no preference reset offered.");
    HCApplicationMain(argc, argv);
}
