// Modules: a window built as a two-level tree of modules. A menu action sent to no target goes
// down the responder chain, reaches the viewer module after its view, and the viewer hands it to
// its target module, the timeline. The viewer keeps its content at least 300 x 200 points inside
// its minimum-size wrapper, so a window made smaller clips the content instead of squeezing it.
#include "DemoSections.h"
#include "Framework/Tessera/HCMinSizeContainerView.h"
#include "Framework/Tessera/HCTesseraClasses.h"
#include "Framework/Tessera/HCTesseraExtensions.h"
#include "Framework/Tessera/HCViewModule.h"
#include "Platform/Foundation/Format.h"
#include "Platform/Graphics/AttributedString.h"
#include "Platform/Graphics/Color.h"
#include "Platform/Graphics/Font.h"
#include "Platform/Graphics/GraphicsContext.h"
#include "Platform/UI/Application.h"
#include "Platform/UI/Menu.h"
#include "Platform/UI/Window.h"

#include <filesystem>
#include <functional>

namespace {

using demo::print;
using plat::Ref;

// A panel that fills itself with one colour, frames itself and names what it shows.
class PanelView : public plat::View {
    PLAT_OBJECT(PanelView, plat::View)
public:
    static Ref<PanelView> create(const plat::Rect& frame, Ref<plat::Color> fill, std::string title)
    {
        return plat::makeObject<PanelView>(frame, std::move(fill), std::move(title));
    }
    // With a flipped view y grows downwards from the top left corner, so the title at (8, 6) sits
    // at the top and the frames of subviews are measured from there too.
    bool isFlipped() const override { return true; }
    // Off unless setFocusable is called. In this demo the viewer's content and the timeline turn
    // it on, as both are made first responder later.
    bool acceptsFirstResponder() const override { return m_focusable; }
    void setFocusable(bool focusable) { m_focusable = focusable; }
    // Repaints the whole bounds whatever part is asked for. The order matters: the fill would
    // cover the frame and the title if it came after them.
    void drawRect(const plat::Rect&) override
    {
        auto context = plat::GraphicsContext::current();
        context->setFillColor(*m_fill);
        context->fillRect(bounds());
        context->setStrokeColor(*plat::Color::sRGB(0.9, 0.9, 0.9, 0.6));
        context->frameRect(bounds());
        plat::AttributedString(m_title, { plat::Font::systemFontOfSize(12), plat::Color::sRGB(1, 1, 1) })
            .drawAtPoint({ 8, 6 });
    }

protected:
    PanelView(const plat::Rect& frame, Ref<plat::Color> fill, std::string title)
        : View(frame)
        , m_fill(std::move(fill))
        , m_title(std::move(title))
    {
    }

private:
    Ref<plat::Color> m_fill;
    std::string m_title;
    bool m_focusable {};
};
PLAT_DEFINE_CLASS(PanelView)

// A host module whose view is made in code.
class DemoModule : public HCViewModule {
    PLAT_OBJECT(DemoModule, HCViewModule)
public:
    static Ref<DemoModule> create() { return plat::makeObject<DemoModule>(); }

    // Without a makeView function the module gets a plain view, so loading succeeds for modules
    // created by class name as well, which have no function set.
    bool loadView() override
    {
        setView(makeView ? makeView() : plat::View::create());
        return true;
    }
    // Targets are held weakly, so naming a module a target does not keep it alive. Those that are
    // gone are skipped, and the rest keep their order.
    std::vector<Ref<HCViewModule>> targetModules() const override
    {
        std::vector<Ref<HCViewModule>> live;
        for (const auto& target : targets) {
            if (Ref<HCViewModule> module = target.lock())
                live.push_back(module);
        }
        return live;
    }
    std::vector<std::string> localModuleActions() const override { return localActions; }
    // One positive dimension is enough to ask for the minimum. The default of 0 x 0 leaves it off,
    // while the viewer's 300 x 200 turns it on.
    bool moduleEnforcesViewMinSize() const override { return minSize.width > 0 || minSize.height > 0; }
    plat::Size viewMinSize() const override { return minSize; }

    /// Adds the child and places its view inside this module's view, as a container kind does.
    void dock(const Ref<HCViewModule>& child)
    {
        // The child joins the module tree before its view is placed, and is told of the
        // installation only once the view has a superview. The child's view goes directly into
        // view(), which for a module with a minimum size is the wrapper and not the content.
        addSubmodule(child);
        view()->addSubview(child->view());
        child->viewWasInstalled();
    }

    std::function<Ref<plat::View>()> makeView;
    std::vector<plat::Weak<HCViewModule>> targets;
    std::vector<std::string> localActions;
    plat::Size minSize { 0, 0 };

protected:
    DemoModule() = default;
};
PLAT_DEFINE_CLASS(DemoModule)

// The timeline takes "markIn:" for the modules that name it a target; "markOut:" it keeps to itself.
class TimelineModule : public DemoModule {
    PLAT_OBJECT(TimelineModule, DemoModule)
public:
    static Ref<TimelineModule> create()
    {
        // The actions belong to the class, so they are added once, however many timelines are
        // made. The lambda keeps the action's name as a pointer, which stays valid because it
        // points to a string literal.
        staticClass().initializeOnce([] {
            for (const char* action : { "markIn:", "markOut:" }) {
                staticClass().addAction(plat::Selector(action),
                    [action](plat::Object& receiver, const Ref<plat::Object>& sender) -> Ref<plat::Object> {
                        // A sender that is not a menu item, or is null, casts to null, and the
                        // message then shows an empty title.
                        auto item = plat::objectCast<plat::MenuItem>(sender);
                        print(plat::format("%@ took %@ from the menu item \"%@\"",
                            static_cast<TimelineModule&>(receiver).identifier(), action,
                            item ? item->title() : std::string()));
                        return nullptr;
                    });
            }
        });
        return plat::makeObject<TimelineModule>();
    }

protected:
    TimelineModule() = default;
};
PLAT_DEFINE_CLASS(TimelineModule)

// The window's controller: the active module is the first module along the first-responder chain.
class DemoWindowController : public plat::Object, public HCModuleWindowController {
    PLAT_OBJECT(DemoWindowController, plat::Object)
public:
    static Ref<DemoWindowController> create(const Ref<plat::Window>& window, const Ref<HCViewModule>& root)
    {
        return plat::makeObject<DemoWindowController>(window, root);
    }
    // Walks from the first responder along nextResponder and stops at the nearest module. With
    // focus in the viewer's content this finds the viewer and not the workspace, which encloses
    // it.
    Ref<HCViewModule> activeModule() const override
    {
        Ref<plat::Window> window = m_window.lock();
        for (Ref<plat::Responder> r = window ? window->firstResponder() : nullptr; r; r = r->nextResponder()) {
            if (Ref<HCViewModule> module = plat::objectCast<HCViewModule>(r))
                return module;
        }
        // Used when the window is gone, has no first responder, or its chain holds no module. The
        // result is null if the root is gone as well.
        return m_root.lock();
    }

protected:
    DemoWindowController(const Ref<plat::Window>& window, const Ref<HCViewModule>& root)
        : m_window(window)
        , m_root(root)
    {
    }

private:
    // Both links are weak, so the controller keeps neither the window nor the module tree alive;
    // activeModule locks them on each call.
    plat::Weak<plat::Window> m_window;
    plat::Weak<HCViewModule> m_root;
};
PLAT_DEFINE_CLASS(DemoWindowController)

Ref<DemoModule> makeModule(const std::string& identifier, std::function<Ref<plat::View>()> makeView)
{
    auto module = DemoModule::create();
    module->setIdentifier(identifier);
    module->setLabel(identifier);
    // The function is only stored here. It runs when the module's loadView is called, so whatever
    // it captures by reference must still exist then.
    module->makeView = std::move(makeView);
    return module;
}

std::string nameOf(const Ref<plat::Responder>& responder)
{
    // A module is itself a responder, so it is tested for first; otherwise it would be printed by
    // class name, and the browser and the viewer would look alike.
    if (auto module = plat::objectCast<HCViewModule>(responder))
        return "module " + module->identifier().stringValue();
    return responder->className();
}

// Prints a module before its submodules, two spaces deeper for each level. It asks every module
// for its view, so a tree whose views are not yet loaded gets them here.
void printTree(const Ref<HCViewModule>& module, const std::string& indent)
{
    auto view = module->view();
    print(plat::format(
        "%@%@ (%@ view %@)", indent, module->identifier(), view->className(), plat::stringFromRect(view->frame())));
    for (const auto& child : module->submodules())
        printTree(child, indent + "  ");
}

} // namespace

void demo::modules()
{
    registerTesseraClasses();
    const auto grey = [](double level) { return plat::Color::sRGB(level, level, level); };

    auto window = plat::Window::create(plat::makeRect(200, 200, 520, 300), plat::WindowStyleMask::Titled);
    window->setTitle("Modules");
    // The function uses the window and the grey helper by reference, both local to this function,
    // so the view has to be made before it returns.
    auto workspace = makeModule("workspace", [&] {
        auto view = PanelView::create(window->contentView()->bounds(), grey(0.16), "workspace");
        // Sizable both ways, so the workspace follows the window's content when that is made
        // smaller further down.
        view->setAutoresizingMask(plat::AutoresizingMask::WidthSizable | plat::AutoresizingMask::HeightSizable);
        return view;
    });
    auto browser = makeModule("browser", [&] {
        auto view = PanelView::create(plat::makeRect(10, 30, 150, 260), plat::Color::sRGB(0.18, 0.32, 0.52), "browser");
        view->setAutoresizingMask(plat::AutoresizingMask::HeightSizable);
        return view;
    });
    // The panels share the workspace's 520 x 300 points with 10-point gaps: the browser spans x 10
    // to 160 and the viewer 170 to 510, both from y 30 to 290. The strip above them shows the
    // workspace's title.
    auto viewer = makeModule("viewer", [] {
        auto view = PanelView::create(
            plat::makeRect(170, 30, 340, 260), plat::Color::sRGB(0.45, 0.22, 0.2), "viewer: at least 300 x 200");
        view->setFocusable(true);
        return view;
    });
    // Set before the view is first asked for, since the minimum decides whether view() is the
    // wrapper. The cast to HCMinSizeContainerView below depends on that.
    viewer->minSize = { 300, 200 };
    auto timeline = TimelineModule::create();
    timeline->setIdentifier("timeline");
    timeline->localActions = { "markIn:" };
    // This frame is in the coordinates of the viewer's content. It ends at x 290 and y 190, so the
    // timeline fits inside the 300 x 200 minimum and is not cut by the content's edge.
    timeline->makeView = [] {
        auto view = PanelView::create(plat::makeRect(10, 150, 280, 40), plat::Color::sRGB(0.2, 0.42, 0.3), "timeline");
        view->setFocusable(true);
        return view;
    };

    auto controller = DemoWindowController::create(window, workspace);
    window->setWindowController(controller);
    // The root has no parent to dock it, so its view is placed and announced by hand, before the
    // other modules are docked into it.
    window->contentView()->addSubview(workspace->view());
    workspace->viewWasInstalled();
    workspace->dock(browser);
    workspace->dock(viewer);
    // The viewer's content sits in its wrapper; the timeline goes into that content.
    auto content = std::static_pointer_cast<HCMinSizeContainerView>(viewer->view())->subviews().front();
    // These are the steps of dock, written out because the timeline belongs in the viewer's
    // content, while dock would put it into the wrapper beside that content.
    viewer->addSubmodule(timeline);
    content->addSubview(timeline->view());
    timeline->viewWasInstalled();
    viewer->targets = { timeline };

    print("module tree:");
    printTree(workspace, "  ");

    window->makeKeyAndOrderFront(nullptr);
    window->makeFirstResponder(timeline->view());
    std::string chain;
    // The chain ends at a null next responder. The separator is put before each name except the
    // first, while the string is still empty.
    for (Ref<plat::Responder> r = window->firstResponder(); r; r = r->nextResponder())
        chain += (chain.empty() ? "" : " -> ") + nameOf(r);
    print("responder chain from the focused timeline view: " + chain);
    // Moves the focus off the timeline, so the actions below start at the viewer's content. The
    // timeline is then no longer on the chain and can be reached only as the viewer's target.
    window->makeFirstResponder(content);
    print(plat::format(
        "focus in the viewer's content: the window's active module is %@", activeModule(*window)->identifier()));

    auto menu = plat::Menu::create("Mark");
    menu->addItem(plat::MenuItem::create("Mark In", plat::Selector("markIn:")));
    menu->addItem(plat::MenuItem::create("Mark Out", plat::Selector("markOut:")));
    // Updating the menu settles which items are enabled, so it has to come before isEnabled is
    // read in the loop.
    menu->update();
    for (const auto& item : menu->items()) {
        // A null target asks the application to search for a receiver, starting from the current
        // focus; a null result is printed as "nobody".
        Ref<plat::Object> target = plat::Application::shared()->targetForAction(item->action(), nullptr, item);
        print(plat::format("menu item \"%@\" (%@): %@, sent to %@", item->title(), item->action().name(),
            item->isEnabled() ? "enabled" : "disabled",
            target ? nameOf(plat::objectCast<plat::Responder>(target)) : std::string("nobody")));
    }
    // Item 0 is "Mark In". Performing it sends markIn: along the same route, and the line that
    // reports it is printed by the handler in TimelineModule.
    menu->performActionForItemAtIndex(0);

    // Smaller than the viewer's minimum: the wrapper follows the window, the content keeps its size.
    window->setContentSize({ 400, 240 });
    print(plat::format("window content 400 x 240: the viewer's wrapper is %@, its content %@",
        plat::stringFromRect(viewer->view()->frame()), plat::stringFromRect(content->frame())));

    // The workspace as a layout file keeps it, and a new tree read from that dictionary: the
    // modules are made by class name, and each view takes its saved frame once it loads.
    for (const plat::Class* cls : { &DemoModule::staticClass(), &TimelineModule::staticClass() })
        plat::ClassRegistry::registerClass(*cls);
    // Taken after the window was made smaller, so the saved frames are those of the 400 x 240
    // layout.
    const plat::Dictionary saved = workspace->layoutDictionary();
    print("the workspace as a module dictionary: " + plat::Value(saved).description());
    // Only the root is made by hand. The restored modules have no makeView and no minSize, so the
    // second listing shows plain views where the first had panels and a wrapper.
    auto restored = DemoModule::create();
    restored->applyLayoutDictionary(saved);
    print("read back into a new module tree:");
    printTree(restored, "  ");

    auto folder = std::filesystem::temp_directory_path() / "halcyon-demo";
    // A folder that already exists is not an error here, so the demo can be run repeatedly and
    // replaces its earlier picture.
    std::filesystem::create_directories(folder);
    auto path = (folder / "modules.png").string();
    plat::Error error;
    if (window->snapshot(path, &error))
        print("snapshot of the window with the viewer's minimum-size wrapper written to " + path);
    else
        print("could not write the snapshot: " + error.localizedDescription());
    window->orderOut(nullptr);
}
