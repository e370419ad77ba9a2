// hc-ax-dump: prints the accessibility tree of a framework window, one element a line, as
// assistive technology would read it. (No bridge hands the tree to the desktop's assistive
// technology yet; this is the way to look at it.)
//
//   hc-ax-dump [--hud] [--menu] [--inspector] [--toolbar] [--title TEXT]
//
// The window is an `HCWindow` with 480 by 270 points of content at (100, 100) on the main screen,
// titled, with a close, a miniaturise and a zoom button: with --hud a HUD window whose title-bar
// accessory shows the title and, with --menu and --inspector, its menu and inspector buttons; with
// --toolbar a framework toolbar of three items.
#include "Framework/Controls/HCControlsClasses.h"
#include "Framework/Controls/HCToolbar.h"
#include "Framework/Controls/HCWindow.h"
#include "Platform/Display/Headless/HeadlessDisplay.h"
#include "Platform/UI/Accessibility.h"
#include "Platform/UI/Application.h"
#include "Platform/UI/Menu.h"

#include <cstdio>
#include <string>
#include <string_view>

namespace {

using namespace plat;

int usage()
{
    std::fputs("usage: hc-ax-dump [--hud] [--menu] [--inspector] [--toolbar] [--title TEXT]\n", stderr);
    return 2;
}

// Three items: two buttons with a flexible space between them.
class ToolbarItems : public Object, public ToolbarDelegate {
    PLAT_OBJECT(ToolbarItems, Object)
public:
    static Ref<ToolbarItems> create() { return makeObject<ToolbarItems>(); }
    Ref<ToolbarItem> toolbarItemForItemIdentifier(Toolbar&, const std::string& identifier, bool) override
    {
        Ref<HCToolbarItem> item = HCToolbarItem::create(identifier);
        item->setLabel(identifier);
        return item;
    }
    std::vector<std::string> toolbarDefaultItemIdentifiers(Toolbar&) override
    {
        return { "Import", std::string(ToolbarItemIdentifier::FlexibleSpace), "Export" };
    }

protected:
    ToolbarItems() = default;
};
PLAT_DEFINE_CLASS(ToolbarItems)

} // namespace

int main(int argc, char** argv)
{
    bool hud = false;
    bool menu = false;
    bool inspector = false;
    bool toolbar = false;
    std::string title = "Inspector";
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--hud")
            hud = true;
        else if (argument == "--menu")
            menu = true;
        else if (argument == "--inspector")
            inspector = true;
        else if (argument == "--toolbar")
            toolbar = true;
        else if (argument == "--title" && i + 1 < argc)
            title = argv[++i];
        else
            return usage();
    }
    if ((menu || inspector) && !hud) {
        std::fputs("hc-ax-dump: --menu and --inspector need --hud\n", stderr);
        return 2;
    }
    // Always the headless display: nothing is shown, and the tree is the same on every desktop.
    WindowServer::setShared(HeadlessDisplay::create());
    registerControlsClasses();
    Application::shared();

    Ref<HCWindow> window = HCWindow::create(makeRect(100, 100, 480, 270),
        WindowStyleMask::Titled | WindowStyleMask::Closable | WindowStyleMask::Miniaturizable
            | WindowStyleMask::Resizable);
    window->setTitle(title);
    Ref<ToolbarItems> items = ToolbarItems::create();
    if (toolbar) {
        Ref<HCToolbar> bar = HCToolbar::create("hc-ax-dump");
        bar->setDelegate(items);
        window->setToolbar(bar);
    }
    if (hud) {
        window->setUseHUDStyle(true);
        if (menu) {
            Ref<Menu> choices = Menu::create("HUD");
            choices->addItem(MenuItem::create("Waveform"));
            choices->addItem(MenuItem::create("Vectorscope"));
            window->setHUDMenu(choices);
        }
        window->setDisplayInspectorButton(inspector);
    }
    window->makeKeyAndOrderFront(nullptr);
    std::fputs(AccessibilityTreeDescription(window).c_str(), stdout);
    window->orderOut(nullptr);
    return 0;
}
