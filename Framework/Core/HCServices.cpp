/*
 * Keeps one process-wide set of callbacks and routes the framework's questions through them, so
 * callers need no direct link to the subsystems behind them. A setter stores a group of callbacks;
 * a query checks that its callback is set, calls it and casts the returned object to the small
 * interface it needs. A missing callback or an object of another type leads to null, false, an
 * empty list or no action. Starting a process is the exception, as it falls back to a platform
 * task.
 */
#include "Framework/Core/HCServices.h"
#include "Platform/Foundation/Exception.h"
#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Task.h"
#include "Platform/UI/Window.h"

using namespace plat;

namespace {

struct Registered {
    HCModuleLayoutManagerService layouts;
    HCCommandsService commands;
    HCShellService shell;
    HCDocumentsService documents;
    HCLauncherService launcher;
};

// The static is built on the first call, so registering works even while other static objects are
// still being set up.
Registered& registered()
{
    static Registered services;
    return services;
}

// The pointer is borrowed from the object, so callers hold the Ref in a local variable for as long
// as they use it. Null objects and those without the interface give null.
template <class T> T* adopter(const Ref<Object>& object)
{
    return dynamic_cast<T*>(object.get());
}

} // namespace

// As with the other setters, the whole group is replaced: a callback left empty in the new one is
// gone, even if it was set before.
void HCServices::setModuleLayoutManagerService(HCModuleLayoutManagerService service)
{
    registered().layouts = std::move(service);
}

void HCServices::setCommandsService(HCCommandsService service)
{
    registered().commands = std::move(service);
}

void HCServices::setShellService(HCShellService service)
{
    registered().shell = std::move(service);
}

void HCServices::setDocumentsService(HCDocumentsService service)
{
    registered().documents = std::move(service);
}

void HCServices::setLauncherService(HCLauncherService service)
{
    registered().launcher = std::move(service);
}

bool HCServices::isSegmentedScrubber(const Object* object)
{
    return dynamic_cast<const HCSegmentedScrubberInterface*>(object) != nullptr;
}

bool HCServices::isTabModule(const Object* object)
{
    return dynamic_cast<const HCTabModuleInterface*>(object) != nullptr;
}

Ref<Object> HCServices::moduleLayoutManager()
{
    // A reference to the stored function, so the call does not copy it.
    const auto& make = registered().layouts.sharedInstance;
    return make ? make() : nullptr;
}

bool HCServices::moduleLayoutManagerExists()
{
    const auto& exists = registered().layouts.sharedInstanceExists;
    return exists && exists();
}

bool HCServices::isReadingLayout()
{
    Ref<Object> manager = moduleLayoutManager();
    auto* layouts = adopter<HCModuleLayoutManagerInterface>(manager);
    return layouts && layouts->isReadingLayout();
}

Ref<Object> HCServices::moduleLayoutManagerTargetForAction(Selector action)
{
    // Asking for the shared instance of a manager that is gone would make a new one.
    if (!moduleLayoutManagerExists())
        return nullptr;
    Ref<Object> manager = moduleLayoutManager();
    return manager && manager->respondsToSelector(action) ? manager : nullptr;
}

bool HCServices::canUseCommands()
{
    const auto& can = registered().commands.canUseCommands;
    return can && can();
}

Ref<Object> HCServices::commandsController()
{
    const auto& make = registered().commands.sharedController;
    // Permission is checked before the controller is requested, so a host that cannot use commands
    // never causes one to be made.
    return make && canUseCommands() ? make() : nullptr;
}

void HCServices::scanMainMenus()
{
    Ref<Object> controller = commandsController();
    if (auto* commands = adopter<HCCommandsControllerInterface>(controller))
        commands->_scanMainMenus();
}

bool HCServices::handleKeyEquivalentWithCommands(const Event& event)
{
    Ref<Object> controller = commandsController();
    auto* commands = adopter<HCCommandsControllerInterface>(controller);
    return commands && commands->_handleKeyEquivalent(event);
}

bool HCServices::commandsEditorDefersTermination()
{
    const HCCommandsService& service = registered().commands;
    // The order matters: sharedEditor would create an editor, so it is called only after
    // editorIsLoaded has said that one exists.
    if (!canUseCommands() || !service.editorIsLoaded || !service.editorIsLoaded() || !service.sharedEditor)
        return false;
    Ref<Object> editorObject = service.sharedEditor();
    auto* editor = adopter<HCCommandsUIControllerInterface>(editorObject);
    if (!editor)
        return false;
    Ref<Window> window = editor->window();
    // Without a window or unsaved edits there is nothing to wait for, and quitting may go on.
    if (!window || !window->isDocumentEdited())
        return false;
    editor->saveCommandSetAndQuit();
    return true;
}

bool HCServices::orderFrontAboutPanel(const Ref<Object>& sender)
{
    const auto& make = registered().shell.sharedAboutPanel;
    Ref<Object> panelObject = make ? make() : nullptr;
    auto* panel = adopter<HCAboutPanelInterface>(panelObject);
    // Covers both an unregistered panel and an object that is no about panel.
    if (!panel)
        return false;
    panel->orderFrontAboutPanel(sender);
    return true;
}

void HCServices::configureCoachTipStatesWithLayout(const Ref<Object>& layout)
{
    if (const auto& configure = registered().shell.configureCoachTipStatesWithLayout)
        configure(layout);
}

std::vector<Ref<Object>> HCServices::documents()
{
    const auto& list = registered().documents.documents;
    return list ? list() : std::vector<Ref<Object>> {};
}

bool HCTaskProcess::isRunning()
{
    // The task is used unchecked, so the constructor must be given a non-null one.
    return m_task->isRunning();
}

std::shared_ptr<HCLaunchedProcess> HCServices::launch(
    const std::string& launchPath, const std::vector<std::string>& arguments)
{
    const auto& launcher = registered().launcher.launch;
    // A null from a registered launcher is returned as it is; launchTask is not tried as a second
    // chance.
    return launcher ? launcher(launchPath, arguments) : launchTask(launchPath, arguments);
}

std::shared_ptr<HCLaunchedProcess> HCServices::launchTask(
    const std::string& launchPath, const std::vector<std::string>& arguments)
{
    Ref<Task> task = Task::create(launchPath, arguments);
    try {
        task->launch();
    } catch (const Exception&) {
        return nullptr;
    }
    // The process object is made only after a successful launch, so it always wraps a task that
    // was started.
    return std::make_shared<HCTaskProcess>(std::move(task));
}
