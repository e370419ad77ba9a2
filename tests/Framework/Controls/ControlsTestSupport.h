#pragma once

#include "Framework/Controls/HCApplication.h"
#include "Framework/Controls/HCControlsClasses.h"
#include "Framework/Core/HCServices.h"
#include "Framework/Core/Internal/HCCoreState.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Path.h"
#include "Platform/Foundation/StandardPaths.h"
#include "Platform/UI/Menu.h"
#include "Platform/UI/Window.h"
#include "Support/UITestFixture.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace controlstest {

/// A command registry as subsystem 9 registers it: it can be switched on, scans the main menu
/// (and may take over a menu's delegate then, as the real one does for the Windows menu), and
/// consumes the key events it is told to.
class FakeCommands : public plat::Object, public HCCommandsControllerInterface {
    PLAT_OBJECT(FakeCommands, plat::Object)
public:
    static plat::Ref<FakeCommands> create() { return plat::makeObject<FakeCommands>(); }
    void _scanMainMenus() override
    {
        ++scans;
        if (plat::Ref<plat::Menu> menu = takesDelegateOf.lock())
            menu->setDelegate(self());
    }
    bool _handleKeyEquivalent(const plat::Event& event) override
    {
        keys.push_back(std::string(plat::eventTypeName(event.type())) + " " + event.characters());
        return consumes;
    }
    int scans {};
    bool consumes {};
    std::vector<std::string> keys;
    plat::Weak<plat::Menu> takesDelegateOf;

protected:
    FakeCommands() = default;
};

/// The command editor: a window whose edited flag says whether the command set has unsaved edits.
class FakeEditor : public plat::Object, public HCCommandsUIControllerInterface {
    PLAT_OBJECT(FakeEditor, plat::Object)
public:
    static plat::Ref<FakeEditor> create() { return plat::makeObject<FakeEditor>(); }
    plat::Ref<plat::Window> window() const override { return editorWindow; }
    void saveCommandSetAndQuit() override { ++asked; }
    plat::Ref<plat::Window> editorWindow;
    int asked {};

protected:
    FakeEditor() = default;
};

/// A document kept at a file URL (empty: never saved).
class FakeDocument : public plat::Object, public HCDocumentFileInterface {
    PLAT_OBJECT(FakeDocument, plat::Object)
public:
    static plat::Ref<FakeDocument> create(std::string url) { return plat::makeObject<FakeDocument>(std::move(url)); }
    std::string fileURL() const override { return m_url; }

protected:
    explicit FakeDocument(std::string url)
        : m_url(std::move(url))
    {
    }

private:
    std::string m_url;
};

/// A process that runs until a moment of the virtual clock.
class FakeProcess final : public HCLaunchedProcess {
public:
    explicit FakeProcess(double endsAt)
        : m_endsAt(endsAt)
    {
    }
    bool isRunning() override
    {
        ++checks;
        return plat::Clock::current().monotonic() < m_endsAt;
    }
    int checks {};

private:
    double m_endsAt;
};

/// Launches that never start a process: each records its program and arguments and runs for
/// `runsFor` virtual seconds; `fails` makes the launch fail.
struct FakeLauncher {
    struct Launch {
        std::string path;
        std::vector<std::string> arguments;
    };
    std::vector<Launch> launches;
    double runsFor {};
    bool fails {};
    std::shared_ptr<FakeProcess> last;

    HCLauncherService service()
    {
        return { .launch = [this](const std::string& path,
                               const std::vector<std::string>& arguments) -> std::shared_ptr<HCLaunchedProcess> {
            launches.push_back({ path, arguments });
            if (fails)
                return nullptr;
            last = std::make_shared<FakeProcess>(plat::Clock::current().monotonic() + runsFor);
            return last;
        } };
    }
};

/// Every controls test runs on a fresh display, an `HCApplication`, a host bundle of its own
/// ("org.example.Editor", executable "Editor") and temporary Application Support and Caches folders;
/// it leaves every service unregistered.
class ControlsTest : public test::UITest {
protected:
    void SetUp() override
    {
        test::UITest::SetUp();
        registerControlsClasses();
        app = nullptr;
        plat::Application::resetShared();
        app = plat::Application::createShared("HCApplication");
        plat::StandardPaths::setPath(plat::StandardPaths::Folder::ApplicationSupport, (m_data / "support").string());
        plat::StandardPaths::setPath(plat::StandardPaths::Folder::Caches, (m_data / "caches").string());
        useHost(hostInfo());
        HCServices::setLauncherService(launcher.service());
    }
    void TearDown() override
    {
        HCServices::setModuleLayoutManagerService({});
        HCServices::setCommandsService({});
        HCServices::setShellService({});
        HCServices::setDocumentsService({});
        HCServices::setLauncherService({});
        HCApplication::_setActionDelegate(nullptr);
        plat::StandardPaths::setPath(plat::StandardPaths::Folder::ApplicationSupport, {});
        plat::StandardPaths::setPath(plat::StandardPaths::Folder::Caches, {});
        plat::Bundle::setMainBundle(nullptr);
        plat::Bundle::setFrameworkBundle(nullptr);
        hccore::resetStateForTesting();
        test::UITest::TearDown();
    }

    plat::Ref<HCApplication> application() const { return std::static_pointer_cast<HCApplication>(app); }

    /// The information dictionary's entries of the standard test host.
    static std::string hostInfo(const std::string& identifier = "org.example.Editor",
        const std::string& executable = "Editor", const std::string& extra = {})
    {
        std::string info;
        if (!identifier.empty())
            info += "<key>CFBundleIdentifier</key><string>" + identifier + "</string>";
        if (!executable.empty())
            info += "<key>CFBundleExecutable</key><string>" + executable + "</string>";
        return info + extra;
    }
    /// Makes a fresh host bundle with that information and files, and makes it the main bundle.
    plat::Ref<plat::Bundle> useHost(
        const std::string& info, std::initializer_list<std::pair<std::string, std::string>> files = {})
    {
        const std::filesystem::path folder = m_hosts.path() / ("Host" + std::to_string(++m_hostCount) + ".app");
        m_hosts.write(folder.filename().string() + "/Info.plist",
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>" + info + "</dict></plist>\n");
        for (const auto& [path, contents] : files)
            m_hosts.write(folder.filename().string() + "/" + path, contents);
        plat::Ref<plat::Bundle> bundle = plat::Bundle::bundleWithPath(folder.string());
        plat::Bundle::setMainBundle(bundle);
        return bundle;
    }

    std::filesystem::path support() const { return m_data / "support"; }
    std::filesystem::path caches() const { return m_data / "caches"; }

    test::TempDir m_data;
    test::TempDir m_hosts;
    int m_hostCount {};
    FakeLauncher launcher;
};

/// A controls test with a key window of 400 × 300 points, ordered out at the end.
class WindowedControlsTest : public ControlsTest {
protected:
    void SetUp() override
    {
        ControlsTest::SetUp();
        window = makeWindow(plat::makeRect(100, 100, 400, 300));
        window->makeKeyAndOrderFront(nullptr);
    }
    void TearDown() override
    {
        window->orderOut(nullptr);
        window = nullptr;
        ControlsTest::TearDown();
    }

    plat::Ref<plat::Window> window;
};

} // namespace controlstest
