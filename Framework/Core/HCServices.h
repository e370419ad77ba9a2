#pragma once

#include "Platform/Foundation/Forward.h"
#include "Platform/Foundation/Selector.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace plat {
class Event;
class Object;
class Task;
class Window;
} // namespace plat

// How the application, windows and tab views reach the scrubbers, the module system, the command
// registry and the shell panels, which sit above them, and how the start-up functions start
// processes. Each of those subsystems registers its
// shared objects here from its `register...Classes()`; its classes adopt the small interfaces
// below. Until a subsystem registers, the questions get the answers of a host without it.

/// Adopted by the segmented scrubber (and so by its subclasses): a window lets the space key go
/// to normal key handling instead of clicking such a responder.
class HCSegmentedScrubberInterface {
public:
    virtual ~HCSegmentedScrubberInterface() = default;
};

/// Adopted by the tab module: a tab view whose delegate is one keeps its switch cleared while a
/// layout is read.
class HCTabModuleInterface {
public:
    virtual ~HCTabModuleInterface() = default;
};

/// Adopted by the module layout manager. Its actions (`applyLayout:` ...) are found through the
/// object's action table, so a host subclass's own actions are reached too.
class HCModuleLayoutManagerInterface {
public:
    virtual ~HCModuleLayoutManagerInterface() = default;
    /// YES while the manager runs a layout-reading step.
    virtual bool isReadingLayout() const = 0;
};

/// Adopted by the command controller (the command registry's shared object).
class HCCommandsControllerInterface {
public:
    virtual ~HCCommandsControllerInterface() = default;
    /// Rebuilds the table from commands to menu items from the main menu.
    virtual void _scanMainMenus() = 0;
    /// Performs the command bound to a key-down or key-up event; YES when the event was consumed.
    virtual bool _handleKeyEquivalent(const plat::Event& event) = 0;
};

/// Adopted by the command editor's window controller.
class HCCommandsUIControllerInterface {
public:
    virtual ~HCCommandsUIControllerInterface() = default;
    /// The editor window; its document-edited flag is set while the command set has unsaved edits.
    virtual plat::Ref<plat::Window> window() const = 0;
    /// Asks on a sheet whether to save before quitting and returns at once; the editor sends
    /// `terminate:` again once the user has chosen to quit.
    virtual void saveCommandSetAndQuit() = 0;
};

/// Adopted by the about panel's controller.
class HCAboutPanelInterface {
public:
    virtual ~HCAboutPanelInterface() = default;
    /// Loads, refreshes and shows the about panel, key and front; the sender is not used.
    virtual void orderFrontAboutPanel(const plat::Ref<plat::Object>& sender) = 0;
};

/// Adopted by documents (the module system's document class): where the document is kept.
class HCDocumentFileInterface {
public:
    virtual ~HCDocumentFileInterface() = default;
    /// The file URL of the document's file; empty while it has none (never saved).
    virtual std::string fileURL() const = 0;
};

/// A process the framework started and watches.
class HCLaunchedProcess {
public:
    virtual ~HCLaunchedProcess() = default;
    /// Checked without waiting.
    virtual bool isRunning() = 0;
};

/// A process started with `plat::Task`, the launcher used unless another is registered.
class HCTaskProcess final : public HCLaunchedProcess {
public:
    explicit HCTaskProcess(plat::Ref<plat::Task> task)
        : m_task(std::move(task))
    {
    }
    bool isRunning() override;
    const plat::Ref<plat::Task>& task() const { return m_task; }

private:
    plat::Ref<plat::Task> m_task;
};

/// The shared objects a subsystem registers; an empty function stands for a missing subsystem.
struct HCModuleLayoutManagerService {
    /// The shared manager, made on the first request; null once released at will-terminate.
    std::function<plat::Ref<plat::Object>()> sharedInstance;
    /// Whether the shared manager exists now; never makes it.
    std::function<bool()> sharedInstanceExists;
};

struct HCCommandsService {
    /// Whether the host ships a command list; decided once for the process.
    std::function<bool()> canUseCommands;
    /// The shared command controller, made on the first request.
    std::function<plat::Ref<plat::Object>()> sharedController;
    /// Whether the command editor has been made; never makes it.
    std::function<bool()> editorIsLoaded;
    /// The shared command editor, made on the first request.
    std::function<plat::Ref<plat::Object>()> sharedEditor;
};

struct HCShellService {
    /// The shared about panel controller, made on the first request.
    std::function<plat::Ref<plat::Object>()> sharedAboutPanel;
    /// Closes open coach tips and reloads the coach-tip states for the layout being applied.
    std::function<void(const plat::Ref<plat::Object>& layout)> configureCoachTipStatesWithLayout;
};

struct HCDocumentsService {
    /// The shared document controller's documents, in its order.
    std::function<std::vector<plat::Ref<plat::Object>>()> documents;
};

struct HCLauncherService {
    /// Starts the program file with the arguments as they are (never through a shell); null when
    /// it could not be started.
    std::function<std::shared_ptr<HCLaunchedProcess>(
        const std::string& launchPath, const std::vector<std::string>& arguments)>
        launch;
};

/// Where the services are registered and asked. Main thread only.
class HCServices {
public:
    /// Each replaces what was registered before; an empty service unregisters.
    static void setModuleLayoutManagerService(HCModuleLayoutManagerService service);
    static void setCommandsService(HCCommandsService service);
    static void setShellService(HCShellService service);
    static void setDocumentsService(HCDocumentsService service);
    /// Tests install a launcher whose processes run on the virtual clock.
    static void setLauncherService(HCLauncherService service);

    static bool isSegmentedScrubber(const plat::Object* object);
    static bool isTabModule(const plat::Object* object);

    /// The shared layout manager (made on the first request); null without the module system or
    /// after will-terminate.
    static plat::Ref<plat::Object> moduleLayoutManager();
    static bool moduleLayoutManagerExists();
    /// Whether the shared layout manager is reading a layout; asking may make the manager.
    static bool isReadingLayout();
    /// The last-resort target of an action sent to no target: the layout manager when it exists
    /// (it is never made here) and responds to the action; null otherwise.
    static plat::Ref<plat::Object> moduleLayoutManagerTargetForAction(plat::Selector action);

    /// NO without a command registry.
    static bool canUseCommands();
    /// The shared command controller; null when commands cannot be used.
    static plat::Ref<plat::Object> commandsController();
    /// Has the controller scan the main menu; nothing without commands.
    static void scanMainMenus();
    /// Hands a key event to the command controller; NO when there is none or it declined.
    static bool handleKeyEquivalentWithCommands(const plat::Event& event);
    /// When the command editor has been made and holds unsaved edits, asks it to save before
    /// quitting and answers YES: the application then does not quit yet. NO otherwise.
    static bool commandsEditorDefersTermination();

    /// Shows the framework's about panel; NO (nothing shown) without the shell panels.
    static bool orderFrontAboutPanel(const plat::Ref<plat::Object>& sender);
    /// Hands the layout being applied to the coach-tip manager, which closes open tips and reloads
    /// its states for it; the layout manager calls it after closing the window controllers the
    /// layout no longer needs. Nothing happens without the shell panels.
    static void configureCoachTipStatesWithLayout(const plat::Ref<plat::Object>& layout);

    /// The open documents in the document controller's order; none without the module system.
    static std::vector<plat::Ref<plat::Object>> documents();
    /// Starts a program through the registered launcher, else through `launchTask`.
    static std::shared_ptr<HCLaunchedProcess> launch(
        const std::string& launchPath, const std::vector<std::string>& arguments);
    /// Starts a program with `plat::Task`; null (the launch exception swallowed) when it cannot.
    static std::shared_ptr<HCLaunchedProcess> launchTask(
        const std::string& launchPath, const std::vector<std::string>& arguments);
};
