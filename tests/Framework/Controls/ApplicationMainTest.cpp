/*
 * Runs HCApplicationMain in child processes and checks the exit status and what is written to
 * standard error. Each test first describes a host through useHost, with info dictionary entries
 * and, where needed, resource files; startInChild then launches it inside EXPECT_EXIT. The failing
 * launches must end with status 1 and a message, and the working one builds its menu through a
 * registered nib builder and ends with status 0.
 */
#include "ControlsTestSupport.h"
#include "Framework/Controls/HCApplicationMain.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/Timer.h"
#include "Platform/UI/Nib.h"

#include <gtest/gtest.h>

using namespace plat;

namespace {

class ApplicationMainTest : public controlstest::ControlsTest {
protected:
    void TearDown() override
    {
        // Builders are registered for the whole process, so one left behind would still be there
        // for the next test.
        Nib::unregisterAllBuilders();
        controlstest::ControlsTest::TearDown();
    }
    // Starts the host in a child process, logging to standard error there, before any application
    // object exists, as a host's main does.
    static void startInChild()
    {
        // EXPECT_EXIT matches only what the child writes to standard error, so the log has to go
        // there before the launch can say anything.
        setLogSink(nullptr);
        Application::resetShared();
        HCApplicationMain(0, nullptr);
    }
};

std::string entry(const std::string& key, const std::string& value)
{
    return "<key>" + key + "</key><string>" + value + "</string>";
}

// The main menu of a host: an application menu and a Help menu.
void mainMenuNib(NibLoading& nib)
{
    Ref<Menu> main = nib.addTopLevelObject(Menu::create("Main"));
    for (const char* title : { "Editor", "Help" }) {
        Ref<Menu> submenu = Menu::create(title);
        submenu->addItem(MenuItem::create(std::string(title) + " Item"));
        Ref<MenuItem> item = nib.addObject(MenuItem::create(title));
        item->setSubmenu(submenu);
        main->addItem(item);
    }
    auto application = objectCast<Application>(nib.owner());
    application->setMainMenu(main);
    log("main nib built for " + application->className());
    // Once the loop runs, tell what launching did to the Help menu.
    Timer::scheduled(0, Repeats::No, [main](Timer&) {
        // The title list ends with Help, so the last item of the main menu is the Help menu. The
        // capture of main keeps the menu alive until the timer fires.
        std::string titles;
        for (const Ref<MenuItem>& item : main->items().back()->submenu()->items())
            titles += " [" + item->title() + (item->isHidden() ? ", hidden]" : "]");
        log("Help:" + titles);
    });
}

} // namespace

TEST_F(ApplicationMainTest, EachWayOfFailingSaysWhyAndEndsWithStatusOne)
{
    // In this style the child runs the test binary again from the start of the test, so the host
    // set up before EXPECT_EXIT is set up in the child as well.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string nib = entry("NSMainNibFile", "MainMenu");
    struct Row {
        const char* name;
        std::string info;
        const char* expected;
    };
    // The expected texts are regular expressions searched for anywhere in the output, hence the
    // escaped dots. The name with percent signs must come out unchanged, which shows that it is
    // logged as data and not used as a format.
    const Row rows[] = {
        { "no principal class", nib,
            "No Info\\.plist file in application bundle or no NSPrincipalClass in the Info\\.plist file, exiting" },
        { "a principal class that is no text", "<key>NSPrincipalClass</key><dict/>" + nib,
            "no NSPrincipalClass in the Info\\.plist file, exiting" },
        { "an unknown class", entry("NSPrincipalClass", "NoSuchApplication") + nib,
            "Unable to find class: NoSuchApplication, exiting" },
        { "a class of another kind", entry("NSPrincipalClass", "HCMenu") + nib,
            "Unable to find class: HCMenu, exiting" },
        { "a name that looks like a format", entry("NSPrincipalClass", "%@%n%s") + nib,
            "Unable to find class: %@%n%s, exiting" },
        { "no main nib", entry("NSPrincipalClass", "HCApplication"),
            "No NSMainNibFile specified in info dictionary, exiting" },
        { "a nib without a builder", entry("NSPrincipalClass", "HCApplication") + entry("NSMainNibFile", "Missing"),
            "Unable to load nib file: Missing, exiting" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Every row gets the Missing.nib file, but only the last one names it: the file is there
        // and loading still fails, because no builder is registered for it.
        useHost(row.info, { { "Resources/Missing.nib", "a file of the name is not a nib" } });
        EXPECT_EXIT(startInChild(), ::testing::ExitedWithCode(1), row.expected);
    }
}

TEST_F(ApplicationMainTest, AHostStartsWithItsPrincipalClassAndMainNibAndEndsWithStatusZero)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    useHost(entry("NSPrincipalClass", "HCApplication") + entry("NSMainNibFile", "MainMenu"));
    Nib::registerBuilder(nullptr, "MainMenu", mainMenuNib);
    // The loop ends when nothing can happen any more on the headless display.
    EXPECT_EXIT(startInChild(), ::testing::ExitedWithCode(0),
        "main nib built for HCApplication\nHelp: \\[Help Item\\] \\[Gather Diagnostics…, hidden\\]");
}
