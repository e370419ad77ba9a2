// The application section of the demo host: the main menu from the host's nib, the diagnostics
// item that Option reveals in the last menu (screen composites with and without Option), the
// item run from the menu, and a scripted preference reset in a temporary XDG root.
#include "DemoSections.h"
#include "Framework/Controls/HCApplication.h"
#include "Framework/Controls/HCApplicationMain.h"
#include "Framework/Controls/HCMenu.h"
#include "Framework/Core/HCColor.h"
#include "Framework/Core/HCServices.h"
#include "Platform/Display/EventInjector.h"
#include "Platform/Display/Headless/HeadlessDisplay.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/StandardPaths.h"
#include "Platform/Foundation/Task.h"
#include "Platform/Foundation/Timer.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/Graphics/AttributedString.h"
#include "Platform/Graphics/Color.h"
#include "Platform/Graphics/Font.h"
#include "Platform/Graphics/GraphicsContext.h"
#include "Platform/UI/Alert.h"
#include "Platform/UI/MenuView.h"
#include "Platform/UI/Nib.h"
#include "Platform/UI/Screen.h"
#include "Platform/UI/Window.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <unistd.h>

namespace {

using demo::print;
using plat::Ref;
namespace fs = std::filesystem;

// The part of the screen above its visible frame.
constexpr double MenuBarHeight = 25;

// The host's main menu: the application menu, File, Edit, Window and Help.
void mainMenuNib(plat::NibLoading& nib)
{
    struct Entry {
        const char* title;
        const char* action;
        const char* key;
    };
    const std::pair<const char*, std::vector<Entry>> menus[] = {
        { "Halcyon Demo",
            { { "About Halcyon Demo", "orderFrontStandardAboutPanel:", "" }, { "-", "", "" },
                { "Hide Halcyon Demo", "hide:", "h" }, { "Quit Halcyon Demo", "terminate:", "q" } } },
        { "File",
            { { "New Project", "newDocument:", "n" }, { "Open…", "openDocument:", "o" }, { "-", "", "" },
                { "Close", "performClose:", "w" }, { "Save", "saveDocument:", "s" } } },
        { "Edit",
            { { "Undo", "undo:", "z" }, { "Redo", "redo:", "Z" }, { "-", "", "" }, { "Cut", "cut:", "x" },
                { "Copy", "copy:", "c" }, { "Paste", "paste:", "v" } } },
        { "Window", { { "Minimize", "performMiniaturize:", "m" }, { "Zoom", "performZoom:", "" } } },
        { "Help", { { "Halcyon Demo Help", "showHelp:", "?" } } },
    };
    Ref<HCMenu> main = nib.addTopLevelObject(HCMenu::create("Main"));
    for (const auto& [title, entries] : menus) {
        Ref<HCMenu> submenu = HCMenu::create(title);
        for (const Entry& entry : entries) {
            Ref<plat::MenuItem> item = std::string(entry.title) == "-"
                ? plat::MenuItem::separatorItem()
                : HCMenuItem::create(entry.title, plat::Selector(entry.action), entry.key);
            submenu->addItem(nib.addObject(item));
        }
        Ref<HCMenuItem> item = nib.addObject(HCMenuItem::create(title));
        item->setSubmenu(submenu);
        main->addItem(item);
    }
    auto application = plat::objectCast<plat::Application>(nib.owner());
    application->setMainMenu(main);
    application->setWindowsMenu(main->itemWithTitle("Window")->submenu());
}

// A menu bar along the top of the screen showing the main menu's titles, the open one lit.
class MenuBarView : public plat::View {
    PLAT_OBJECT(MenuBarView, plat::View)
public:
    static Ref<MenuBarView> create(const plat::Rect& frame, Ref<plat::Menu> menu)
    {
        return plat::makeObject<MenuBarView>(frame, std::move(menu));
    }
    bool isFlipped() const override { return true; }
    void drawRect(const plat::Rect&) override
    {
        auto context = plat::GraphicsContext::current();
        context->setFillColor(*HCColor::menubarMenuExtra());
        context->fillRect(bounds());
        context->setFillColor(*HCColor::menubarEdgeColor());
        context->fillRect(plat::makeRect(0, bounds().size.height - 1, bounds().size.width, 1));
        double x = 10;
        for (std::size_t i = 0; i < m_menu->numberOfItems(); ++i) {
            const Ref<plat::MenuItem>& item = m_menu->items()[i];
            auto font = i == 0 ? plat::Font::boldSystemFontOfSize(13) : plat::Font::systemFontOfSize(13);
            plat::AttributedString title(item->title(),
                { font, i == m_lit ? HCColor::menubarSelectedTextColor() : HCColor::menubarTextColor() });
            const double width = title.size().width + 20;
            if (i == m_lit) {
                context->setFillColor(*HCColor::menubarMenuExtraSelected());
                context->fillRect(plat::makeRect(x, 0, width, bounds().size.height - 1));
            }
            title.drawAtPoint({ x + 10, (bounds().size.height - title.size().height) / 2 });
            m_titleLefts.resize(std::max(m_titleLefts.size(), i + 1));
            m_titleLefts[i] = x;
            x += width;
        }
    }
    void setLitIndex(std::size_t index)
    {
        m_lit = index;
        setNeedsDisplay(true);
    }
    double titleLeft(std::size_t index) const { return index < m_titleLefts.size() ? m_titleLefts[index] : 0; }

protected:
    MenuBarView(const plat::Rect& frame, Ref<plat::Menu> menu)
        : View(frame)
        , m_menu(std::move(menu))
    {
    }

private:
    Ref<plat::Menu> m_menu;
    std::size_t m_lit { static_cast<std::size_t>(-1) };
    std::vector<double> m_titleLefts;
};
PLAT_DEFINE_CLASS(MenuBarView)

// A document window behind the menus, so the composites show a screen in use.
class DocumentView : public plat::View {
    PLAT_OBJECT(DocumentView, plat::View)
public:
    static Ref<DocumentView> create(const plat::Rect& frame) { return plat::makeObject<DocumentView>(frame); }
    void drawRect(const plat::Rect&) override
    {
        auto context = plat::GraphicsContext::current();
        context->setFillColor(*HCColor::menuBackgroundGradientEnd());
        context->fillRect(bounds());
        plat::AttributedString text("Untitled Project", { plat::Font::systemFontOfSize(24), HCColor::menuText() });
        text.drawAtPoint({ 30, bounds().size.height - 60 });
    }

protected:
    using View::View;
};
PLAT_DEFINE_CLASS(DocumentView)

// Points the user's folders into a fresh temporary root for the life of the object.
class TemporaryXDGRoot {
public:
    TemporaryXDGRoot()
        : m_root(fs::temp_directory_path() / ("halcyon-demo-xdg-" + std::to_string(::getpid())))
    {
        fs::remove_all(m_root);
        for (const char* name : { "config", "data", "cache" })
            fs::create_directories(m_root / name);
        remember("XDG_CONFIG_HOME", m_root / "config");
        remember("XDG_DATA_HOME", m_root / "data");
        remember("XDG_CACHE_HOME", m_root / "cache");
        plat::StandardPaths::setPath(plat::StandardPaths::Folder::ApplicationSupport, (m_root / "data").string());
        plat::StandardPaths::setPath(plat::StandardPaths::Folder::Caches, (m_root / "cache").string());
        plat::UserDefaults::resetStandardUserDefaults();
    }
    ~TemporaryXDGRoot()
    {
        plat::UserDefaults::resetStandardUserDefaults();
        plat::StandardPaths::setPath(plat::StandardPaths::Folder::ApplicationSupport, {});
        plat::StandardPaths::setPath(plat::StandardPaths::Folder::Caches, {});
        for (const auto& [name, old] : m_saved) {
            if (old)
                ::setenv(name.c_str(), old->c_str(), 1);
            else
                ::unsetenv(name.c_str());
        }
        std::error_code ignored;
        fs::remove_all(m_root, ignored);
    }
    const fs::path& root() const { return m_root; }

    // Every file and every empty folder under the root, sorted.
    std::vector<std::string> listing() const
    {
        std::vector<std::string> items;
        for (const auto& entry : fs::recursive_directory_iterator(m_root)) {
            if (!entry.is_directory() || fs::is_empty(entry.path()))
                items.push_back(fs::relative(entry.path(), m_root).string() + (entry.is_directory() ? "/" : ""));
        }
        std::sort(items.begin(), items.end());
        return items;
    }

private:
    void remember(const std::string& name, const fs::path& value)
    {
        const char* old = std::getenv(name.c_str());
        m_saved.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        ::setenv(name.c_str(), value.c_str(), 1);
    }

    fs::path m_root;
    std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
};

void printListing(const std::string& heading, const std::vector<std::string>& items)
{
    print(heading);
    for (const std::string& item : items)
        print("  " + item);
}

// Writes what a host leaves in the user's folders.
void fillUserFolders(const fs::path& root)
{
    Ref<plat::UserDefaults> defaults = plat::UserDefaults::standardUserDefaults();
    defaults->setObject(plat::Value(0.8), "Volume");
    defaults->setObject(plat::Value("Editing"), "HCLastLayout");
    defaults->synchronize();
    for (const char* file : { "data/halcyon_demo/Layouts/Editing.moduleLayout",
             "data/halcyon_demo/Workspaces/Colour.moduleLayout", "data/halcyon_demo/Command Sets/Mine.commandset",
             "cache/org.halcyon.demo/Thumbnails/frame-0001.png", "cache/org.example.other-host/keep.db" }) {
        fs::create_directories((root / file).parent_path());
        std::ofstream(root / file) << "demo\n";
    }
}

// Opens the menu of the main menu's item `index` below its title, runs `steps` one after the
// other while it is open (each after the menu redrew), and answers whether an item was chosen.
bool trackMenuOfTitle(MenuBarView& bar, std::size_t index, const std::vector<std::function<void()>>& steps)
{
    Ref<plat::Application> app = plat::Application::shared();
    Ref<plat::Menu> menu = app->mainMenu()->items()[index]->submenu();
    bar.setLitIndex(index);
    bar.window()->display();
    std::size_t next = 0;
    Ref<plat::Timer> timer = plat::Timer::create(0.25, plat::Repeats::Yes, [&](plat::Timer& t) {
        if (next < steps.size())
            steps[next++]();
        else
            t.invalidate();
    });
    plat::RunLoop::main().addTimer(timer, { plat::EventTrackingRunLoopMode });
    const plat::Rect screen = plat::Screen::mainScreen()->frame();
    const bool chosen = menu->popUpMenuPositioningItem(
        nullptr, { bar.titleLeft(index), plat::maxY(screen) - MenuBarHeight }, nullptr);
    timer->invalidate();
    bar.setLitIndex(static_cast<std::size_t>(-1));
    bar.window()->display();
    return chosen;
}

std::string itemStates(const plat::Menu& menu)
{
    std::string text;
    for (const Ref<plat::MenuItem>& item : menu.items()) {
        if (!item->isSeparatorItem())
            text += (text.empty() ? "" : ", ") + item->title() + (item->isHidden() ? " (hidden)" : "");
    }
    return text;
}

} // namespace

void demo::registerMainMenuNib()
{
    plat::Nib::registerBuilder(nullptr, "MainMenu", mainMenuNib);
}

bool demo::application(const fs::path& folder)
{
    Ref<plat::Application> app = plat::Application::shared();
    auto* display = dynamic_cast<plat::HeadlessDisplay*>(&plat::WindowServer::shared());
    if (!display) {
        print("\n== Application: needs the headless display");
        return true;
    }
    plat::EventInjector inject(*display);
    // Waits inside the menus run on a clock of their own, so the demo does not wait for real.
    plat::ScopedVirtualClock clock;

    print("\n== Application (started through HCApplicationMain)");
    print("principal class: " + app->className() + ", main nib \"MainMenu\" with "
        + std::to_string(app->mainMenu()->numberOfItems()) + " menus");
    Ref<plat::Menu> help = app->mainMenu()->items().back()->submenu();
    print("the last menu after launching: " + itemStates(*help));

    const plat::Rect screen = plat::Screen::mainScreen()->frame();
    Ref<plat::Window> document = plat::Window::create(plat::makeRect(220, 300, 760, 420),
        plat::WindowStyleMask::Titled | plat::WindowStyleMask::Closable | plat::WindowStyleMask::Resizable);
    document->setTitle("Untitled Project");
    document->setContentView(DocumentView::create(plat::makeRect(0, 0, 760, 420)));
    document->makeKeyAndOrderFront(nullptr);
    Ref<plat::Window> bar = plat::Window::create(
        plat::makeRect(0, plat::maxY(screen) - MenuBarHeight, screen.size.width, MenuBarHeight), 0);
    bar->setLevel(24);
    Ref<MenuBarView> barView
        = MenuBarView::create(plat::makeRect(0, 0, screen.size.width, MenuBarHeight), app->mainMenu());
    bar->setContentView(barView);
    bar->orderFront(nullptr);
    bar->display();

    // The Help menu open, first as it is, then with Option pressed while it is open.
    const fs::path plain = folder / "menu-help.png";
    const fs::path option = folder / "menu-help-option.png";
    std::vector<std::string> seen;
    plat::Error error;
    bool written = true;
    trackMenuOfTitle(*barView, app->mainMenu()->numberOfItems() - 1,
        {
            [&] {
                written &= display->writeScreenComposite(plain.string(), 0, &error);
                seen.push_back("without Option: " + itemStates(*help));
                inject.flagsChanged(plat::ModifierFlag::Option);
            },
            [&] {
                // The pointer on the revealed item, the second row.
                const double top = plat::maxY(screen) - MenuBarHeight;
                inject.moveMouseToScreenPoint(
                    { barView->titleLeft(app->mainMenu()->numberOfItems() - 1) + 40,
                        top - plat::MenuView::VerticalPadding - 1.5 * plat::MenuView::ItemHeight },
                    plat::ModifierFlag::Option);
            },
            [&] {
                written &= display->writeScreenComposite(option.string(), 0, &error);
                seen.push_back("with Option:    " + itemStates(*help));
                inject.flagsChanged(0);
            },
            [&] {
                seen.push_back("released:       " + itemStates(*help));
                inject.pressKey("\x1B");
            },
        });
    if (!written) {
        print("could not write the screen composites: " + error.localizedDescription());
        return false;
    }
    for (const std::string& line : seen)
        print(line);
    print("after closing:  " + itemStates(*help));
    print("wrote " + plain.string());
    print("wrote " + option.string());

    TemporaryXDGRoot xdg;
    // The diagnostics item chosen from the menu with Option held: the script runs on its own; the
    // demo waits for it only to show its report.
    std::shared_ptr<HCTaskProcess> script;
    HCServices::setLauncherService({ .launch = [&](const std::string& path, const std::vector<std::string>& arguments) {
        std::shared_ptr<HCLaunchedProcess> process = HCServices::launchTask(path, arguments);
        script = std::dynamic_pointer_cast<HCTaskProcess>(process);
        return process;
    } });
    plat::Event::setCurrentModifierFlags(plat::ModifierFlag::Option);
    const bool chosen = trackMenuOfTitle(*barView, app->mainMenu()->numberOfItems() - 1, { [&] {
        inject.pressKey("\uF701", plat::ModifierFlag::Option);
        inject.pressKey("\uF701", plat::ModifierFlag::Option);
        inject.pressKey("\r", plat::ModifierFlag::Option);
    } });
    plat::Event::setCurrentModifierFlags(0);
    HCServices::setLauncherService({});
    print("\n== The diagnostics item, chosen with Option held: " + std::string(chosen ? "chosen" : "not chosen"));
    if (script) {
        script->task()->waitUntilExit();
        print("the script ended with status " + std::to_string(script->task()->terminationStatus()));
        for (const std::string& item : xdg.listing())
            print("  " + item);
    }

    print("\n== Preference reset (scripted alert, in the temporary XDG root " + xdg.root().string() + ")");
    fs::remove_all(xdg.root() / "cache/halcyon");
    fillUserFolders(xdg.root());
    printListing("before:", xdg.listing());
    display->scriptAlertAnswers({ plat::AlertAnswer::pressed(1) });
    const bool keptAnswer = HCApplicationNukePreferences(std::nullopt, false);
    const plat::AlertRequest shown = display->presentedAlerts().back();
    print("the alert: \"" + shown.header + "\" / \"" + shown.message + "\" [" + shown.buttons[0] + "] ["
        + shown.buttons[1] + "], " + std::to_string(static_cast<int>(shown.timeout)) + " s");
    print(std::string("answered \"") + shown.buttons[1] + "\": " + (keptAnswer ? "YES" : "NO") + ", "
        + std::to_string(xdg.listing().size()) + " items left");
    display->scriptAlertAnswers({ plat::AlertAnswer::pressed(0) });
    const bool deleted = HCApplicationNukePreferences(std::nullopt, false);
    print(std::string("answered \"") + shown.buttons[0] + "\": " + (deleted ? "YES" : "NO"));
    printListing("after:", xdg.listing());

    bar->orderOut(nullptr);
    document->orderOut(nullptr);
    return true;
}
