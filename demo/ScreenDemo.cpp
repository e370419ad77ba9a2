// The demo host on screen: with the X11 window server (HALCYON_DISPLAY=x11, as `scripts/demo --x11`
// sets it) a window with a button, a text view and a menu, and a floating panel that follows the
// pointer, for a person to use; with `--screenshot PATH` the screen is written instead of waiting
// for one (HALCYON_DEMO_SCREENSHOT, which `scripts/demo --xvfb` sets on a virtual screen).
#include "DemoSections.h"
#include "Platform/Display/X11/X11Display.h"
#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/Timer.h"
#include "Platform/Graphics/AttributedString.h"
#include "Platform/Graphics/BezierPath.h"
#include "Platform/Graphics/BitmapImage.h"
#include "Platform/Graphics/Color.h"
#include "Platform/Graphics/Font.h"
#include "Platform/Graphics/GraphicsContext.h"
#include "Platform/UI/Application.h"
#include "Platform/UI/Menu.h"
#include "Platform/UI/MenuView.h"
#include "Platform/UI/Panel.h"
#include "Platform/UI/TextView.h"
#include "Platform/UI/Window.h"

#include <chrono>
#include <cmath>

namespace demo {

namespace {

    void drawText(const std::string& text, plat::Point at, double size, plat::Ref<plat::Color> color)
    {
        plat::AttributedString(text, { plat::Font::systemFontOfSize(size), std::move(color) }).drawAtPoint(at);
    }

    // A line of text that can change.
    class Label : public plat::View {
        PLAT_OBJECT(Label, plat::View)
    public:
        static plat::Ref<Label> create(const plat::Rect& frame, std::string text)
        {
            plat::Ref<Label> label = plat::makeObject<Label>(frame);
            label->m_text = std::move(text);
            return label;
        }
        void setText(std::string text)
        {
            m_text = std::move(text);
            setNeedsDisplay(true);
        }
        void drawRect(const plat::Rect&) override { drawText(m_text, { 0, 2 }, 13, plat::Color::sRGB(0.1, 0.1, 0.12)); }

    protected:
        using View::View;

    private:
        std::string m_text;
    };

    // A push button drawn by hand (the themed controls live above the platform): a click inside
    // sends its action to its target.
    class PushButton : public plat::View {
        PLAT_OBJECT(PushButton, plat::View)
    public:
        static plat::Ref<PushButton> create(const plat::Rect& frame, std::string title)
        {
            plat::Ref<PushButton> button = plat::makeObject<PushButton>(frame);
            button->m_title = std::move(title);
            return button;
        }
        bool acceptsFirstMouse(const plat::Ref<plat::Event>&) const override { return true; }
        void mouseDown(const plat::Ref<plat::Event>&) override
        {
            m_pressed = true;
            setNeedsDisplay(true);
        }
        void mouseUp(const plat::Ref<plat::Event>& event) override
        {
            m_pressed = false;
            setNeedsDisplay(true);
            if (plat::containsPoint(bounds(), convertPointFromView(event->locationInWindow(), nullptr)))
                plat::Application::shared()->sendAction(action, target.lock(), self());
        }
        void drawRect(const plat::Rect&) override
        {
            auto context = plat::GraphicsContext::current();
            context->setFillColor(
                *(m_pressed ? plat::Color::sRGB(0.16, 0.36, 0.72) : plat::Color::sRGB(0.22, 0.47, 0.9)));
            plat::BezierPath::createWithRoundedRect(plat::insetRect(bounds(), 1, 1), 6, 6)->fill();
            const plat::AttributedString title(
                m_title, { plat::Font::boldSystemFontOfSize(13), plat::Color::sRGB(1, 1, 1) });
            const plat::Size size = title.size();
            title.drawAtPoint({ std::round((bounds().size.width - size.width) / 2),
                std::round((bounds().size.height - size.height) / 2) });
        }
        plat::Selector action;
        plat::Weak<plat::Object> target;

    protected:
        using View::View;

    private:
        std::string m_title;
        bool m_pressed {};
    };

    // The window's background: a heading, and the menu on a right click.
    class Canvas : public plat::View {
        PLAT_OBJECT(Canvas, plat::View)
    public:
        static plat::Ref<Canvas> create(const plat::Rect& frame) { return plat::makeObject<Canvas>(frame); }
        void drawRect(const plat::Rect& dirty) override
        {
            auto context = plat::GraphicsContext::current();
            context->setFillColor(*plat::Color::sRGB(0.95, 0.95, 0.96));
            context->fillRect(dirty);
            drawText("Halcyon on X11", { 20, bounds().size.height - 40 }, 20, plat::Color::sRGB(0.1, 0.1, 0.12));
            drawText("Click the button, type below, right-click for the menu.", { 20, bounds().size.height - 62 }, 12,
                plat::Color::sRGB(0.35, 0.35, 0.4));
        }
        void rightMouseDown(const plat::Ref<plat::Event>& event) override
        {
            if (menu)
                plat::Menu::popUpContextMenu(menu, event, selfAs<plat::View>());
        }
        plat::Ref<plat::Menu> menu;

    protected:
        using View::View;
    };

    // What the demo's controls and menu items do.
    class Controller : public plat::Object, public plat::WindowDelegate {
        PLAT_OBJECT(Controller, plat::Object)
    public:
        static plat::Ref<Controller> create() { return plat::makeObject<Controller>(); }
        void press(const plat::Ref<plat::Object>&)
        {
            ++presses;
            status->setText(
                "The button was pressed " + std::to_string(presses) + (presses == 1 ? " time." : " times."));
        }
        void sayHello(const plat::Ref<plat::Object>&)
        {
            notes->insertText("Hello from the menu. ");
            status->setText("The menu item said hello.");
        }
        void quit(const plat::Ref<plat::Object>&) { plat::Application::shared()->stop(nullptr); }
        void windowWillClose(const plat::Notification&) override { quit(nullptr); }

        plat::Ref<Label> status;
        plat::Ref<plat::TextView> notes;
        int presses {};
    };

    PLAT_DEFINE_CLASS(Label)
    PLAT_DEFINE_CLASS(PushButton)
    PLAT_DEFINE_CLASS(Canvas)
    PLAT_DEFINE_CLASS(Controller)

    struct Scene {
        plat::Ref<Controller> controller;
        plat::Ref<plat::Window> window;
        plat::Ref<plat::Panel> inspector;
        plat::Ref<Label> pointer;
        plat::Ref<plat::Menu> menu;
        plat::Ref<plat::Timer> follow;
    };

    Scene makeScene()
    {
        Controller::staticClass().initializeOnce([] {
            Controller::staticClass().addAction(plat::Selector("press:"), &Controller::press);
            Controller::staticClass().addAction(plat::Selector("sayHello:"), &Controller::sayHello);
            Controller::staticClass().addAction(plat::Selector("quit:"), &Controller::quit);
        });
        Scene scene;
        scene.controller = Controller::create();
        const plat::Ref<plat::Application> app = plat::Application::shared();

        // Key equivalents go through the main menu; the same menu opens on a right click.
        scene.menu = plat::Menu::create("Demo");
        plat::Ref<plat::MenuItem> hello = plat::MenuItem::create("Say Hello", plat::Selector("sayHello:"), "h");
        hello->setTarget(scene.controller);
        scene.menu->addItem(hello);
        plat::Ref<plat::MenuItem> press = plat::MenuItem::create("Press the Button", plat::Selector("press:"), "b");
        press->setTarget(scene.controller);
        scene.menu->addItem(press);
        scene.menu->addItem(plat::MenuItem::separatorItem());
        plat::Ref<plat::MenuItem> quit = plat::MenuItem::create("Quit", plat::Selector("quit:"), "q");
        quit->setTarget(scene.controller);
        scene.menu->addItem(quit);
        plat::Ref<plat::Menu> mainMenu = plat::Menu::create("Main");
        plat::Ref<plat::MenuItem> demoItem = plat::MenuItem::create("Demo");
        demoItem->setSubmenu(scene.menu);
        mainMenu->addItem(demoItem);
        app->setMainMenu(mainMenu);

        scene.window = plat::Window::create(plat::makeRect(160, 260, 520, 330),
            plat::WindowStyleMask::Titled | plat::WindowStyleMask::Closable | plat::WindowStyleMask::Resizable);
        scene.window->setTitle("Halcyon demo");
        scene.window->setDelegate(scene.controller);
        plat::Ref<Canvas> canvas = Canvas::create(plat::makeRect(0, 0, 520, 330));
        canvas->menu = scene.menu;
        scene.window->setContentView(canvas);
        plat::Ref<PushButton> button = PushButton::create(plat::makeRect(20, 200, 160, 36), "Press me");
        button->action = plat::Selector("press:");
        button->target = scene.controller;
        canvas->addSubview(button);
        scene.controller->status = Label::create(plat::makeRect(200, 208, 300, 22), "The button was not pressed yet.");
        canvas->addSubview(scene.controller->status);
        scene.controller->notes = plat::TextView::create(plat::makeRect(20, 20, 480, 160));
        scene.controller->notes->setTextContainerInset({ 6, 6 });
        canvas->addSubview(scene.controller->notes);
        scene.window->makeKeyAndOrderFront(nullptr);
        scene.window->makeFirstResponder(scene.controller->notes);

        scene.inspector = plat::Panel::create(
            plat::makeRect(720, 420, 220, 60), plat::WindowStyleMask::Titled | plat::WindowStyleMask::UtilityWindow);
        scene.inspector->setTitle("Pointer");
        scene.inspector->setFloatingPanel(true);
        scene.pointer = Label::create(plat::makeRect(12, 18, 200, 22), "Move the pointer.");
        scene.inspector->contentView()->addSubview(scene.pointer);
        scene.inspector->orderFront(nullptr);
        plat::Weak<Label> weakPointer = scene.pointer;
        plat::Weak<plat::Panel> weakInspector = scene.inspector;
        scene.follow = plat::Timer::create(0.1, plat::Repeats::Yes, [weakPointer, weakInspector](plat::Timer&) {
            const plat::Point at = plat::Event::currentMouseLocation();
            if (plat::Ref<Label> label = weakPointer.lock()) {
                label->setText("x " + std::to_string(std::lround(at.x)) + ", y " + std::to_string(std::lround(at.y))
                    + " (points, y up)");
                if (plat::Ref<plat::Panel> panel = weakInspector.lock())
                    panel->displayIfNeeded();
            }
        });
        plat::RunLoop::main().addTimer(scene.follow, { plat::CommonRunLoopModes });
        return scene;
    }

    void closeScene(Scene& scene)
    {
        scene.follow->invalidate();
        scene.inspector->orderOut(nullptr);
        scene.window->setDelegate(nullptr);
        scene.window->orderOut(nullptr);
        plat::Application::shared()->setMainMenu(nullptr);
    }

    // Handles events until the X server has shown every window (or a few seconds passed).
    void waitUntilShown(plat::X11Display& display, const Scene& scene)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        const plat::Ref<plat::Application> app = plat::Application::shared();
        while (std::chrono::steady_clock::now() < deadline) {
            app->handlePendingEvents();
            if (display.isWindowMapped(scene.window->windowNumber())
                && display.isWindowMapped(scene.inspector->windowNumber()))
                break;
            display.waitForEvents(0.05);
        }
        app->handlePendingEvents();
        display.sync();
    }

} // namespace

void onScreen(const std::string& screenshot)
{
    print("\n== On screen");
    auto* display = dynamic_cast<plat::X11Display*>(&plat::WindowServer::shared());
    if (!display) {
        print("The windows above were drawn off screen. To see the demo host on an X11 (or XWayland) desktop, run");
        print("  scripts/demo --x11        (or HALCYON_DISPLAY=x11 build/dev/demo/halcyon_demo)");
        print("and without a desktop, scripts/demo --xvfb photographs it on a virtual screen.");
        return;
    }
    Scene scene = makeScene();
    waitUntilShown(*display, scene);
    if (!screenshot.empty()) {
        // No person to use it: act as one would, open the menu beside the window, and photograph it.
        scene.controller->press(nullptr);
        scene.controller->notes->insertText("Typed into the text view, drawn by pango, shown through X11.");
        plat::Ref<plat::MenuWindow> menu
            = plat::MenuWindow::create(scene.menu, { 700, 360 }, plat::MenuPalette::current());
        menu->orderFront(nullptr);
        scene.window->displayIfNeeded();
        waitUntilShown(*display, scene);
        plat::Error error;
        plat::Ref<plat::Bitmap> pixels = display->screenComposite(0);
        if (pixels && pixels->writePNG(screenshot, &error))
            print("the screen of " + display->displayName() + " with the demo host's windows: " + screenshot);
        else
            print("could not write the screenshot: " + (pixels ? error.localizedDescription() : "nothing to read"));
        menu->orderOut(nullptr);
        closeScene(scene);
        return;
    }
    print("The demo host's windows are on display " + display->displayName()
        + ": press the button, type into the text view, right-click for the menu (Ctrl+H says hello, Ctrl+B presses"
          " the button); close the window or press Ctrl+Q to go on.");
    plat::Application::shared()->run();
    closeScene(scene);
}

} // namespace demo
