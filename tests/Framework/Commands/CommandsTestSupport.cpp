/*
 * Builds the menus, action target and fixture that the command tests share. SetUp puts the
 * process-wide state into a known condition and starts recording notifications; a test may then
 * adjust the host description before makeRegistry writes it out and fetches the shared controller.
 * Actions sent to the target are logged in its calls, and the fixture logs the command-set
 * notifications in notices. TearDown undoes the shared settings, since they would otherwise reach
 * the next test.
 */
#include "CommandsTestSupport.h"

#include <algorithm>

namespace commandstest {

PLAT_DEFINE_CLASS(ActionTarget)
PLAT_DEFINE_CLASS(RecordingMenuDelegate)

MainMenu installMainMenu(plat::Application& application)
{
    MainMenu menus;
    // Adds to menus.main through the reference it captures, so the main menu must be created
    // before the first call.
    auto submenu = [&](const std::string& title) {
        plat::Ref<plat::Menu> menu = plat::Menu::create(title);
        plat::Ref<plat::MenuItem> item = plat::MenuItem::create(title);
        item->setSubmenu(menu);
        menus.main->addItem(item);
        return menu;
    };
    // Items made without a key get "x". Save thus starts with a key other than the "s" of the
    // standard set, which shows whether a set has been applied to the menu.
    auto add = [](const plat::Ref<plat::Menu>& menu, const std::string& title, const char* action,
                   const std::string& key = "x") {
        plat::Ref<plat::MenuItem> item = plat::MenuItem::create(title, plat::Selector(action), key);
        menu->addItem(item);
        return item;
    };
    menus.main = plat::Menu::create("Main");
    menus.application = submenu("TestHost");
    add(menus.application, "About TestHost", "orderFrontStandardAboutPanel:", "");
    add(menus.application, "Preferences…", "showPreferences:", ",");
    menus.application->addItem(plat::MenuItem::separatorItem());
    menus.quit = add(menus.application, "Quit TestHost", "terminate:", "q");
    menus.file = submenu("File");
    menus.open = add(menus.file, "Open…", "openDocument:");
    menus.save = add(menus.file, "Save", "save:");
    menus.mark = add(menus.file, "Mark", "mark:");
    // The same tag as the Mark command's downTag in standardCommands.
    menus.mark->setTag(7);
    menus.fileDelegate = RecordingMenuDelegate::create();
    menus.file->setDelegate(menus.fileDelegate);
    menus.transport = submenu("Transport");
    menus.play = add(menus.transport, "Play", "play:");
    menus.nudge = add(menus.transport, "Nudge", "nudge:");
    menus.jog = add(menus.transport, "Jog", "jog:");
    menus.untitled = submenu("");
    menus.hiddenSave = add(menus.untitled, "Save Elsewhere", "saveElsewhere:");
    menus.windows = submenu("Window");
    add(menus.windows, "Minimize", "performMiniaturize:", "m");
    menus.windowsDelegate = RecordingMenuDelegate::create();
    menus.windows->setDelegate(menus.windowsDelegate);
    application.setMainMenu(menus.main);
    application.setWindowsMenu(menus.windows);
    return menus;
}

const std::vector<std::string>& ActionTarget::actionNames()
{
    // importCommandSet: is absent although the Import command sends it, so this target gets no
    // action for it.
    static const std::vector<std::string> s_names { "save:", "openDocument:", "mark:", "nudge:", "endNudge:", "jog:",
        "released:", "refused:", "play:", "showCaptions:" };
    return s_names;
}

ActionTarget::ActionTarget()
{
    // Actions belong to the class, so the first instance adds them and later ones reuse them. Each
    // handler copies its name because it outlives the loop.
    staticClass().initializeOnce([] {
        for (const std::string& name : actionNames()) {
            staticClass().addAction(
                plat::Selector(name), [name](plat::Object& receiver, const plat::Ref<plat::Object>& sender) {
                    // A null sender, or one that is not a validated item, gives a null pointer
                    // here and is recorded with tag 0.
                    const auto* item = dynamic_cast<const plat::ValidatedUserInterfaceItem*>(sender.get());
                    static_cast<ActionTarget&>(receiver).calls.push_back({ name, sender, item ? item->tag() : 0 });
                    return plat::Ref<plat::Object>();
                });
        }
    });
}

std::vector<std::string> ActionTarget::actions() const
{
    std::vector<std::string> names;
    for (const Call& call : calls)
        names.push_back(call.action);
    return names;
}

// An item without the validated interface is looked up under an empty action name, so it passes
// unless refused holds an empty string. By default only "refused:" is turned down.
bool ActionTarget::validateUserInterfaceItem(const plat::Ref<plat::Object>& item)
{
    const auto* validated = dynamic_cast<const plat::ValidatedUserInterfaceItem*>(item.get());
    const std::string action = validated ? validated->action().name() : std::string();
    return std::find(refused.begin(), refused.end(), action) == refused.end();
}

void CommandsTest::SetUp()
{
    // The base comes first because the application used at the end of this method belongs to it.
    test::UITest::SetUp();
    hccore::resetStateForTesting();
    ASSERT_TRUE(plat::Keyboard::setCurrentInputSource("us"));
    plat::StandardPaths::setPath(plat::StandardPaths::Folder::ApplicationSupport, m_support.str());
    // Kept before a test can call installHost, so TearDown can put it back.
    m_previousMainBundle = plat::Bundle::mainBundle();
    m_panels = std::make_shared<plat::HeadlessFilePanelPresenter>();
    plat::FilePanelPresenter::setShared(m_panels);
    HCCommandEditorLink::setCurrent({});
    for (std::string_view name : { HCActiveCommandSetDidChangeNotification, HCCommandSetWasAddedNotification,
             HCCommandSetWasRemovedNotification }) {
        // The callback captures this, so the tokens must not outlive the fixture; TearDown drops
        // them.
        m_observers.push_back(plat::NotificationCenter::defaultCenter()->addObserver(
            name, nullptr, [this](const plat::Notification& n) { notices.emplace_back(n.name(), n.object()); }));
    }
    target = ActionTarget::create();
    app->setDelegate(target);
}

void CommandsTest::TearDown()
{
    // Observers go first so that notifications sent during the resets below are not recorded. The
    // registry reference is released before the command state is reset, and the base is torn down
    // last.
    m_observers.clear();
    registry = nullptr;
    hccore::resetStateForTesting();
    HCCommandEditorLink::setCurrent({});
    plat::FilePanelPresenter::setShared(nullptr);
    plat::Bundle::setMainBundle(m_previousMainBundle);
    plat::StandardPaths::setPath(plat::StandardPaths::Folder::ApplicationSupport, "");
    plat::Keyboard::setCurrentInputSource("");
    test::UITest::TearDown();
}

plat::Ref<plat::Bundle> CommandsTest::installHost()
{
    plat::Ref<plat::Bundle> bundle = host.write();
    plat::Bundle::setMainBundle(bundle);
    return bundle;
}

// Writes the host as it stands now, so changes to its commands, groups or sets must be made before
// this call to reach the files.
plat::Ref<HCCommandsController> CommandsTest::makeRegistry()
{
    installHost();
    registerCommandsClasses();
    registry = HCCommandsController::sharedController();
    return registry;
}

plat::Ref<HCCommand> CommandsTest::command(const std::string& identifier) const
{
    // Null until makeRegistry has run.
    return registry ? registry->commandWithIdentifier(identifier) : nullptr;
}

std::string CommandsTest::writeUserSet(const std::string& name, const std::vector<Shortcut>& shortcuts) const
{
    std::filesystem::create_directories(userFolder());
    std::filesystem::path path = userFolder() / (name + ".commandset");
    // An existing registry is not told of the new file. commandSetFile reads the first character
    // of each shortcut with at(0), so an empty one throws.
    HostBundle::writePlist(path, commandSetFile(shortcuts), plat::PropertyList::Format::Binary);
    return path.string();
}

plat::Ref<plat::Event> CommandsTest::key(
    plat::EventType type, std::uint16_t keyCode, plat::ModifierFlags flags, plat::KeyRepeat repeat)
{
    // The character strings are left empty, so the event describes its key by code and flags
    // alone.
    return plat::Event::keyEvent(type, {}, flags, 0, 0, "", "", repeat, keyCode);
}

} // namespace commandstest
