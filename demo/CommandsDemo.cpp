// The demo host's commands: its command list, groups and host sets, menus that show the active
// set's shortcuts, and a key that runs a command.
#include "DemoSections.h"
#include "Framework/Commands/HCCommand.h"
#include "Framework/Commands/HCCommandGroup.h"
#include "Framework/Commands/HCCommandSet.h"
#include "Framework/Commands/HCCommandsClasses.h"
#include "Framework/Commands/HCCommandsController.h"
#include "Framework/Commands/HCLocalizedCommandSet.h"
#include "Framework/Core/HCBundle.h"
#include "Framework/Core/HCServices.h"
#include "Platform/Display/EventInjector.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Format.h"
#include "Platform/Foundation/StandardPaths.h"
#include "Platform/UI/Application.h"
#include "Platform/UI/KeyboardKeyCodes.h"
#include "Platform/UI/Menu.h"
#include "Platform/UI/MenuView.h"
#include "Platform/UI/SavePanel.h"
#include "Platform/UI/Window.h"

#include <filesystem>

namespace {

using demo::print;

// The demo's transport: the first responder that answers the commands' actions.
class DemoTransport : public plat::Responder {
    // Gives the class its entry in the platform's class system, which the action table filled in
    // the constructor belongs to.
    PLAT_OBJECT(DemoTransport, plat::Responder)
public:
    static plat::Ref<DemoTransport> create() { return plat::makeObject<DemoTransport>(); }

protected:
    DemoTransport()
    {
        // Actions belong to the class, not to one object, so they are added once however many
        // transports are created.
        staticClass().initializeOnce([] {
            for (const char* name : { "togglePlayback:", "stopPlayback:", "jog:", "markIn:", "markOut:", "nudge:",
                     "endNudge:", "saveDocument:", "openDocument:", "undo:", "redo:", "zoomIn:", "toggleCaptions:" }) {
                // The block copies the `name` pointer. It points to a string literal, so it stays
                // valid long after this loop, when the action is finally called.
                staticClass().addAction(
                    plat::Selector(name), [name](plat::Object&, const plat::Ref<plat::Object>& sender) {
                        // The cast gives null when the sender is not a command, for instance a
                        // plain menu item; the line is then printed with "?" for the name.
                        auto command = plat::objectCast<HCCommand>(sender);
                        print(plat::format("  the transport got %@ from the command \"%@\"", name,
                            command ? command->name() : std::string("?")));
                        return plat::Ref<plat::Object>();
                    });
            }
        });
    }
};
PLAT_DEFINE_CLASS(DemoTransport)

struct MenuEntry {
    const char* title;
    const char* action;
    // Tells apart entries that share an action: "Jog Backward" and "Jog Forward" both send `jog:`,
    // with the tags -1 and 1.
    std::int64_t tag;
};

// Adds a submenu to the main menu and returns the submenu itself, not the item that holds it, so
// the caller can update, print and draw it later.
plat::Ref<plat::Menu> addMenu(plat::Menu& main, const std::string& title, std::initializer_list<MenuEntry> entries)
{
    plat::Ref<plat::Menu> menu = plat::Menu::create(title);
    for (const MenuEntry& entry : entries) {
        // The key equivalent is left empty on purpose, because the shortcuts are to come from the
        // active command set.
        plat::Ref<plat::MenuItem> item = plat::MenuItem::create(entry.title, plat::Selector(entry.action), "");
        item->setTag(entry.tag);
        menu->addItem(item);
    }
    plat::Ref<plat::MenuItem> holder = plat::MenuItem::create(title);
    holder->setSubmenu(menu);
    main.addItem(holder);
    return menu;
}

// Each item with the shortcuts of its command in the active set, as the framework shows them.
void printMenu(const plat::Menu& menu, const HCCommandsController& registry)
{
    for (const plat::Ref<plat::MenuItem>& item : menu.items()) {
        // An item without a command gives null here and is printed with its title alone.
        plat::Ref<HCCommand> command = registry._commandForMenuItem(item);
        std::string keys;
        for (const std::string& text :
            command ? registry.keyEquivalentsForCommand(command, false) : std::vector<std::string>())
            keys += "   " + text;
        print(plat::format("  %@ > %@%@", menu.title(), item->title(), keys));
    }
}

// The menus as they would open, side by side, tops aligned.
void writeMenuPicture(const std::vector<plat::Ref<plat::Menu>>& menus, const std::string& path)
{
    // Serves first as the x of the next menu and in the end as the width of the whole picture,
    // with 20 points before, between and after the menus. Two menus 100 and 150 wide are placed at
    // 20 and 140 and leave a width of 310.
    double width = 20;
    double height = 0;
    std::vector<plat::Ref<plat::MenuView>> views;
    for (const plat::Ref<plat::Menu>& menu : menus) {
        plat::Ref<plat::MenuView> view = plat::MenuView::create(menu, plat::MenuPalette::standard());
        views.push_back(view);
        // The tallest menu has to be known before any can be placed, hence one loop to measure and
        // a second to position.
        height = std::max(height, view->fittingSize().height);
    }
    for (const plat::Ref<plat::MenuView>& view : views) {
        const plat::Size size = view->fittingSize();
        // Lines up the top edges although y counts from the bottom. With a tallest menu of 200, a
        // menu of 120 gets y 100 and the tallest gets y 20, so both end at 220.
        view->setFrame(plat::makeRect(width, 20 + height - size.height, size.width, size.height));
        width += size.width + 20;
    }
    // Created only now, when the total width is known. The extra 40 in height is a margin of 20
    // below and 20 above.
    plat::Ref<plat::Window> picture
        = plat::Window::create(plat::makeRect(100, 100, width, height + 40), plat::WindowStyleMask::Titled);
    picture->setTitle("Menus with the active set's shortcuts");
    for (const plat::Ref<plat::MenuView>& view : views)
        picture->contentView()->addSubview(view);
    picture->orderFront(nullptr);
    plat::Error error;
    if (picture->snapshot(path, &error))
        print("menus written to " + path);
    else
        print("could not write the menus: " + error.localizedDescription());
    picture->orderOut(nullptr);
}

} // namespace

// The order matters throughout: the folder for user sets, the main menu and the window that
// answers actions are all set up before the registry is asked for. Then come the lists, the export
// and import, the menus, and last the key presses, which show the set made active on the way.
void demo::commandsSection(const std::string& folder)
{
    print("\n== Commands and keyboard shortcuts");
    // The demo keeps its user sets beside its other output, not in the user's folder, and starts
    // without any.
    const std::filesystem::path support = std::filesystem::path(folder) / "Application Support";
    // Deletes everything a previous run left in this subfolder, so a "My Keys" set from that run
    // cannot turn up in this one. It is not an error if the folder does not exist.
    std::filesystem::remove_all(support);
    // Has to come before the registry is first asked for, so that it finds the demo's folder when
    // it looks for user sets.
    plat::StandardPaths::setPath(plat::StandardPaths::Folder::ApplicationSupport, support.string());
    registerCommandsClasses();
    plat::Ref<plat::Application> app = plat::Application::shared();
    plat::Ref<plat::Menu> main = plat::Menu::create("Main");
    addMenu(*main, "Halcyon Demo",
        { { "About Halcyon Demo", "orderFrontStandardAboutPanel:", 0 }, { "Quit", "terminate:", 0 } });
    // Holds the menus to print and draw. The application menu is left out, but the command-set
    // submenu found in it joins the list later.
    std::vector<plat::Ref<plat::Menu>> shown;
    shown.push_back(addMenu(*main, "File", { { "Open…", "openDocument:", 0 }, { "Save", "saveDocument:", 0 } }));
    shown.push_back(addMenu(*main, "Edit",
        { { "Undo", "undo:", 0 }, { "Redo", "redo:", 0 }, { "Mark In", "markIn:", 0 }, { "Mark Out", "markOut:", 0 },
            { "Nudge Right", "nudge:", 1 } }));
    shown.push_back(addMenu(*main, "Transport",
        { { "Play or Pause", "togglePlayback:", 0 }, { "Stop", "stopPlayback:", 0 }, { "Jog Backward", "jog:", -1 },
            { "Jog Forward", "jog:", 1 } }));
    shown.push_back(addMenu(*main, "View", { { "Zoom In", "zoomIn:", 0 }, { "Show Captions", "toggleCaptions:", 0 } }));
    app->setMainMenu(main);

    // The editing window, whose transport answers the commands' actions.
    plat::Ref<DemoTransport> transport = DemoTransport::create();
    plat::Ref<plat::Window> editing
        = plat::Window::create(plat::makeRect(200, 200, 400, 200), plat::WindowStyleMask::Titled);
    // Continues the window's responder chain with the transport, so an action that nothing in the
    // window answers ends up there. The window must also be key, as the next line makes it, to be
    // where the actions start.
    editing->setNextResponder(transport);
    editing->makeKeyAndOrderFront(nullptr);

    // The application class wakes the registry at the end of launching; the demo asks for it.
    plat::Ref<HCCommandsController> registry = HCCommandsController::sharedController();
    // Without a command list there is no registry and nothing more to show. The window is already
    // on screen, so it has to be hidden on this way out too.
    if (!registry) {
        print("the demo host ships no command list");
        editing->orderOut(nullptr);
        return;
    }
    // Needs the main menu set above, since its items are what is scanned.
    HCServices::scanMainMenus();
    print(plat::format("%lu commands; groups:", registry->commands().size()));
    for (const std::string& identifier : registry->groupIdentifiers()) {
        plat::Ref<HCCommandGroup> group = registry->_groupWithIdentifier(identifier);
        std::string list;
        for (const plat::Ref<HCCommand>& command : group->commands())
            list += (list.empty() ? "" : ", ") + command->name();
        print(plat::format("  %@: %@", group->name(), list));
    }
    for (const plat::Ref<HCCommandSet>& set : registry->_appCommandSets()) {
        auto localized = plat::objectCast<HCLocalizedCommandSet>(set);
        // A set that is not localized, or has no current localization, prints without the "in"
        // part. The active set is recognised by being the same object, not by having the same
        // name.
        print(plat::format("host set \"%@\"%@%@", set->displayName(),
            localized && localized->currentLocalization() ? " in " + *localized->currentLocalization() : std::string(),
            set == registry->_activeCommandSet() ? " (active)" : ""));
    }

    // The command-set submenu's export and import, answered here as a person would in the panels.
    if (auto* panels = dynamic_cast<plat::HeadlessFilePanelPresenter*>(&plat::FilePanelPresenter::shared())) {
        const std::string exported = (std::filesystem::path(folder) / "My Keys").string();
        // The answers are used up in order, one per panel: the first for the export, the second
        // for the import. The export is given the bare name "My Keys", while the import has to
        // name the file with its extension.
        panels->scriptAnswers(
            { plat::FilePanelAnswer::chose({ exported }), plat::FilePanelAnswer::chose({ exported + ".commandset" }) });
        registry->exportCurrentCommandSet(nullptr);
        print("exported the active set to " + exported + ".commandset");
        registry->importCommandSet(nullptr);
        // Looked up by the name the file was given, which also serves as the check that the import
        // worked: without such a set, nothing is changed or activated.
        if (plat::Ref<HCCommandSet> mine = registry->_commandSetWithName("My Keys")) {
            print("imported it as the user set \"My Keys\" at " + mine->path());
            // Goes into the imported copy, so the host's own set keeps its shortcuts. The
            // Command-period key press further down tries out this very entry.
            mine->_addCommand(registry->commandWithIdentifier("Stop"), u'.', plat::ModifierFlag::Command);
            if (mine->_saveIfNecessary())
                print("gave Stop a second shortcut, Command-period, in \"My Keys\" and saved it");
            // Made active before the menus are updated, so they show the shortcuts of "My Keys"
            // from here on.
            registry->_changeCommandSets(mine);
        }
    }
    print(plat::format("the active set is \"%@\"", registry->_activeCommandSet()->displayName()));

    print("The menus show the active set's shortcuts:");
    for (const plat::Ref<plat::Menu>& menu : shown) {
        // Brings the items up to date, as opening the menu would, before they are printed and
        // drawn.
        menu->update();
        printMenu(*menu, *registry);
    }
    // The registry added its command-set submenu to the application menu.
    plat::Ref<plat::MenuItem> commandSetsItem
        = main->itemAtIndex(0)->submenu()->itemWithTitle(_HalcyonString("Commands", "CommandSubmenu"));
    // Both the item and its submenu may be missing; the picture is then made of the other menus
    // alone.
    if (plat::Ref<plat::Menu> commandSets = commandSetsItem ? commandSetsItem->submenu() : nullptr) {
        commandSets->update();
        shown.push_back(commandSets);
    }
    writeMenuPicture(shown, (std::filesystem::path(folder) / "commands-menus.png").string());

    // Keys pressed in the editing window: the registry takes them before the menus and sends the
    // commands' actions to the window's responder chain.
    plat::EventInjector keys(plat::WindowServer::shared());
    for (std::uint16_t keyCode : { plat::KeyCode::Space, plat::KeyCode::L, plat::KeyCode::Period, plat::KeyCode::Q }) {
        // Of the four keys, only Period is sent with Command held down; Space, L and Q are sent
        // bare.
        keys.keyDown(*editing, "", keyCode == plat::KeyCode::Period ? plat::ModifierFlag::Command : 0, keyCode);
        // A deadline in the past means the call does not wait: it returns the key just injected,
        // or null if there is none. The event is taken off the queue so that the next round does
        // not get it again.
        plat::Ref<plat::Event> event = app->nextEvent(
            plat::eventMask(plat::EventType::KeyDown), plat::DistantPast, plat::DefaultRunLoopMode, plat::Dequeue::Yes);
        if (!event)
            continue;
        // Only looks the command up for the printed line. The command is run by
        // `handleKeyEquivalentWithCommands` below, which returns false when it did not take the
        // key.
        plat::Ref<HCCommand> command = registry->commandForEvent(*event);
        print(plat::format(
            "key code %u pressed: %@", unsigned(keyCode), command ? command->name() : std::string("no command")));
        if (!HCServices::handleKeyEquivalentWithCommands(*event))
            print("  left to the menus");
    }
    editing->orderOut(nullptr);
}
