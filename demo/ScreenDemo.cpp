// The demo host on screen: with the X11 window server (HALCYON_DISPLAY=x11, as `scripts/demo --x11`
// sets it) a window of the framework's controls (a button, a text field with the field editor, a
// segmented control, check boxes and a text view in boxes) with its menu, and a floating panel
// that follows the pointer, for a person to use; with `--screenshot PATH` the screen is written
// instead of waiting for one (HALCYON_DEMO_SCREENSHOT, which `scripts/demo --xvfb` sets on a
// virtual screen).
#include "DemoSections.h"
#include "Framework/Controls/HCBox.h"
#include "Framework/Controls/HCButton.h"
#include "Framework/Controls/HCControlsClasses.h"
#include "Framework/Controls/HCMenu.h"
#include "Framework/Controls/HCSegmentedControl.h"
#include "Framework/Controls/HCTextField.h"
#include "Framework/Controls/HCTextView.h"
#include "Framework/Core/HCColor.h"
#include "Framework/Core/Halcyon.h"
#include "Platform/Display/X11/X11Display.h"
#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/Timer.h"
#include "Platform/Graphics/BitmapImage.h"
#include "Platform/Graphics/Font.h"
#include "Platform/UI/Application.h"
#include "Platform/UI/MenuView.h"
#include "Platform/UI/Panel.h"
#include "Platform/UI/Window.h"

#include <chrono>
#include <cmath>

namespace demo {

namespace {

    using plat::makeRect;
    using plat::Ref;

    // A label is a text field that is neither editable nor selectable, without bezel or background.
    Ref<HCTextField> label(const Ref<plat::View>& parent, const plat::Rect& frame, std::string_view text, double size)
    {
        Ref<HCTextField> field = HCTextField::create(frame);
        field->setEditable(false);
        field->setSelectable(false);
        field->setBezeled(false);
        field->setDrawsBackground(false);
        field->setFont(plat::Font::systemFontOfSize(size));
        field->setStringValue(text);
        parent->addSubview(field);
        return field;
    }

    // Makes a push button or a check box, depending on `type`, and returns it so that the caller
    // can go on with it, as makeScene does to set a first state. `action` has to be spelled like
    // one of the selectors that makeScene registers for Controller, for example "press:".
    Ref<HCButton> button(const Ref<plat::View>& parent, const plat::Rect& frame, std::string_view title,
        plat::ButtonType type, const Ref<plat::Object>& target, const char* action)
    {
        Ref<HCButton> b = HCButton::create(frame);
        b->setButtonType(type);
        b->setTitle(title);
        b->setTarget(target);
        b->setAction(plat::Selector(action));
        parent->addSubview(b);
        return b;
    }

    // The window and the floating panel both go through here, so that they share one appearance
    // and one background colour.
    void inMainAppearance(plat::Window& window)
    {
        window.setAppearance(Halcyon::mainAppearance());
        window.setBackgroundColor(HCColor::windowBackgroundColor());
    }

    // The window's content: the menu opens on a right click anywhere the controls leave free.
    class Canvas : public plat::View {
        PLAT_OBJECT(Canvas, plat::View)
    public:
        static Ref<Canvas> create(const plat::Rect& frame) { return plat::makeObject<Canvas>(frame); }
        void rightMouseDown(const Ref<plat::Event>& event) override
        {
            // The menu is assigned after create(), so a canvas without one leaves the right click
            // without effect.
            if (menu)
                plat::Menu::popUpContextMenu(menu, event, selfAs<plat::View>());
        }
        // The same object as Scene::menu and the submenu of the main menu, so a change to its
        // items shows in both places.
        Ref<plat::Menu> menu;

    protected:
        using View::View;
    };

    // What the demo's controls and menu items do: each tells the status line.
    class Controller : public plat::Object, public plat::WindowDelegate {
        PLAT_OBJECT(Controller, plat::Object)
    public:
        static Ref<Controller> create() { return plat::makeObject<Controller>(); }
        void press(const Ref<plat::Object>&)
        {
            // Counting comes before the message, so the first press reads "1 time." and the second
            // "2 times.". The sender is not looked at: the button, the menu item and onScreen,
            // which passes nullptr, share one count.
            ++presses;
            tell("The button was pressed " + std::to_string(presses) + (presses == 1 ? " time." : " times."));
        }
        void rename(const Ref<plat::Object>& sender)
        {
            // A sender that is not a control fails the cast and leaves the status line as it was.
            if (Ref<plat::Control> field = plat::objectCast<plat::Control>(sender))
                tell("The clip is named \"" + field->stringValue() + "\".");
        }
        void showAs(const Ref<plat::Object>& sender)
        {
            if (Ref<plat::SegmentedControl> control = plat::objectCast<plat::SegmentedControl>(sender))
                tell("Shown as " + control->labelForSegment(control->selectedSegment()) + ".");
        }
        // One action serves the three check boxes, and the sender's own title tells them apart:
        // switching on the last one gives "Add chapters: on.". Any state other than On is reported
        // as off.
        void toggle(const Ref<plat::Object>& sender)
        {
            if (Ref<plat::Button> check = plat::objectCast<plat::Button>(sender))
                tell(check->title() + (check->state() == plat::ControlStateValue::On ? ": on." : ": off."));
        }
        void sayHello(const Ref<plat::Object>&)
        {
            // `notes` is used unchecked, so it has to be set before a menu item can be chosen;
            // makeScene sets it before it puts the window on screen.
            notes->insertText("Hello from the menu. ");
            tell("The menu item said hello.");
        }
        // Ends the run() that onScreen is waiting in, and control then goes on to closeScene. It
        // takes nothing down itself.
        void quit(const Ref<plat::Object>&) { plat::Application::shared()->stop(nullptr); }
        // Closing the window counts as quitting, because onScreen would otherwise go on running
        // without its main window.
        void windowWillClose(const plat::Notification&) override { quit(nullptr); }
        // The actions report through this one method, which needs `status` to be set. makeScene
        // creates that label right after the button.
        void tell(std::string_view text) { status->setStringValue(text); }

        // This and the three references below are filled in by makeScene, not by create(), so no
        // action may be sent before the scene is built.
        Ref<HCTextField> status;
        Ref<HCTextField> clipName;
        Ref<HCSegmentedControl> views;
        Ref<HCTextView> notes;
        int presses {};
    };

    PLAT_DEFINE_CLASS(Canvas)
    PLAT_DEFINE_CLASS(Controller)

    struct Scene {
        // The scene keeps its own reference, so the controller lives at least as long as the
        // scene, whatever hold the controls, the menu items and the window have on it.
        Ref<Controller> controller;
        Ref<plat::Window> window;
        Ref<plat::Panel> inspector;
        Ref<HCTextField> pointer;
        Ref<plat::Menu> menu;
        // Repeats until closeScene invalidates it; letting go of the scene alone is not how it is
        // meant to end.
        Ref<plat::Timer> follow;
    };

    // Gives each command the controller as its explicit target. The single letters are the key
    // equivalents, which onScreen announces to the user as Ctrl+H, Ctrl+B and Ctrl+Q.
    Ref<plat::Menu> makeMenu(const Ref<Controller>& controller)
    {
        Ref<plat::Menu> menu = HCMenu::create("Demo");
        auto add = [&](const char* title, const char* action, const char* key) {
            Ref<HCMenuItem> item = HCMenuItem::create(title, plat::Selector(action), key);
            item->setTarget(controller);
            menu->addItem(item);
        };
        add("Say Hello", "sayHello:", "h");
        add("Press the Button", "press:", "b");
        menu->addItem(plat::MenuItem::separatorItem());
        add("Quit", "quit:", "q");
        return menu;
    }

    // Builds the controller, the menus, the window with its controls and then the panel with its
    // timer, and returns the references that closeScene needs to take them down again. The main
    // menu it sets belongs to the whole application, so a scene has to be closed before another
    // takes its place.
    Scene makeScene()
    {
        registerControlsClasses();
        // Ties selector names to methods, one time for the class even if a second scene is made. A
        // new action needs an entry here as well as the same spelling where a control or menu item
        // is given it.
        Controller::staticClass().initializeOnce([] {
            const plat::Class& cls = Controller::staticClass();
            cls.addAction(plat::Selector("press:"), &Controller::press);
            cls.addAction(plat::Selector("rename:"), &Controller::rename);
            cls.addAction(plat::Selector("showAs:"), &Controller::showAs);
            cls.addAction(plat::Selector("toggle:"), &Controller::toggle);
            cls.addAction(plat::Selector("sayHello:"), &Controller::sayHello);
            cls.addAction(plat::Selector("quit:"), &Controller::quit);
        });
        Scene scene;
        Ref<Controller> controller = Controller::create();
        scene.controller = controller;

        // Key equivalents go through the main menu; the same menu opens on a right click.
        scene.menu = makeMenu(controller);
        Ref<plat::Menu> mainMenu = HCMenu::create("Main");
        Ref<HCMenuItem> demoItem = HCMenuItem::create("Demo");
        demoItem->setSubmenu(scene.menu);
        mainMenu->addItem(demoItem);
        plat::Application::shared()->setMainMenu(mainMenu);

        scene.window = plat::Window::create(makeRect(160, 220, 560, 400),
            plat::WindowStyleMask::Titled | plat::WindowStyleMask::Closable | plat::WindowStyleMask::Resizable);
        scene.window->setTitle("Halcyon demo");
        inMainAppearance(*scene.window);
        // Brings the closing of the window to Controller::windowWillClose, which ends the run.
        scene.window->setDelegate(controller);
        Ref<Canvas> canvas = Canvas::create(makeRect(0, 0, 560, 400));
        canvas->menu = scene.menu;
        scene.window->setContentView(canvas);

        label(canvas, makeRect(20, 354, 520, 28), "Halcyon on X11", 20);
        label(canvas, makeRect(20, 334, 520, 18),
            "Click the controls, type into the field and the notes, right-click for the menu.", 12);
        button(canvas, makeRect(20, 290, 120, 26), "Press me", plat::ButtonType::MomentaryPushIn, controller, "press:");
        // The button ends at 20 + 120 = 140, so the status line starts 16 points after it. It ends
        // at 156 + 384 = 540, which leaves the same margin of 20 points as on the left.
        controller->status = label(canvas, makeRect(156, 294, 384, 18), "The button was not pressed yet.", 13);

        label(canvas, makeRect(20, 256, 80, 18), "Clip name", 12);
        controller->clipName = HCTextField::create(makeRect(100, 252, 200, 22));
        controller->clipName->setStringValue("Interview");
        controller->clipName->setTarget(controller);
        controller->clipName->setAction(plat::Selector("rename:"));
        canvas->addSubview(controller->clipName);
        controller->views = HCSegmentedControl::create(makeRect(320, 251, 220, 24));
        // The count comes before the labels, since setLabel addresses segments by index.
        controller->views->setSegmentCount(3);
        // Counts along with the titles, so List is segment 0, Grid 1 and Filmstrip 2; showAs turns
        // the index back into the label.
        std::int64_t segment = 0;
        for (const char* title : { "List", "Grid", "Filmstrip" })
            controller->views->setLabel(title, segment++);
        controller->views->setSelectedSegment(0);
        controller->views->setTarget(controller);
        controller->views->setAction(plat::Selector("showAs:"));
        canvas->addSubview(controller->views);

        Ref<HCBox> options = HCBox::create(makeRect(20, 20, 170, 216));
        options->setTitle("Export");
        canvas->addSubview(options);
        // Measured from the top of the box's content, as y grows upwards. With a content height of
        // 190 the check boxes would stand at 160, 134 and 108, each 20 points high with 6 between
        // them.
        double y = options->contentView()->bounds().size.height - 30;
        const std::pair<const char*, std::int64_t> checks[] = { { "Include audio", plat::ControlStateValue::On },
            { "Burn in timecode", plat::ControlStateValue::Off }, { "Add chapters", plat::ControlStateValue::Off } };
        for (auto [title, state] : checks) {
            button(
                options->contentView(), makeRect(8, y, 150, 20), title, plat::ButtonType::Switch, controller, "toggle:")
                ->setState(state);
            y -= 26;
        }

        Ref<HCBox> notesBox = HCBox::create(makeRect(206, 20, 334, 216));
        notesBox->setTitle("Notes");
        canvas->addSubview(notesBox);
        plat::Rect inside = plat::insetRect(notesBox->contentView()->bounds(), 6, 6);
        controller->notes = HCTextView::create(inside);
        controller->notes->setTextContainerInset({ 4, 4 });
        notesBox->contentView()->addSubview(controller->notes);
        // The window is shown once its controls and the controller's references are in place. The
        // notes then become first responder, so that typing goes there without a click.
        scene.window->makeKeyAndOrderFront(nullptr);
        scene.window->makeFirstResponder(controller->notes);

        // The window spans x from 160 to 720, so the panel at 760 stands 40 points to the right of
        // it.
        scene.inspector = plat::Panel::create(
            makeRect(760, 460, 240, 60), plat::WindowStyleMask::Titled | plat::WindowStyleMask::UtilityWindow);
        scene.inspector->setTitle("Pointer");
        scene.inspector->setFloatingPanel(true);
        inMainAppearance(*scene.inspector);
        scene.pointer = label(scene.inspector->contentView(), makeRect(12, 20, 220, 18), "Move the pointer.", 12);
        // Unlike the window, the panel is not made key here, so the keyboard stays with the notes.
        scene.inspector->orderFront(nullptr);
        // Weak references keep the timer's closure from holding the label and the panel alive
        // after the scene has let go of them.
        plat::Weak<HCTextField> weakPointer = scene.pointer;
        plat::Weak<plat::Panel> weakInspector = scene.inspector;
        scene.follow = plat::Timer::create(0.1, plat::Repeats::Yes, [weakPointer, weakInspector](plat::Timer&) {
            // The position is asked for on every tick, ten times a second, so the label does not
            // depend on mouse events reaching the panel.
            const plat::Point at = plat::Event::currentMouseLocation();
            if (Ref<HCTextField> pointer = weakPointer.lock()) {
                pointer->setStringValue("x " + std::to_string(std::lround(at.x)) + ", y "
                    + std::to_string(std::lround(at.y)) + " (points, y up)");
                // Draws the new text within the tick instead of leaving it to a later event.
                if (Ref<plat::Panel> panel = weakInspector.lock())
                    panel->displayIfNeeded();
            }
        });
        // The common modes keep the label up to date while the run loop is in another of them, as
        // during event tracking, and not just in the default mode.
        plat::RunLoop::main().addTimer(scene.follow, { plat::CommonRunLoopModes });
        return scene;
    }

    // Stops the timer first, so that no tick updates a panel being taken down. The delegate goes
    // before the window is ordered out, so the controller hears nothing more from it, and the main
    // menu goes last because its items aim at this scene's controller.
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
        // The steady clock keeps the limit at five seconds even if the system time is changed
        // meanwhile.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        const plat::Ref<plat::Application> app = plat::Application::shared();
        while (std::chrono::steady_clock::now() < deadline) {
            // Pending events are handled before each check, so the windows are judged by the
            // latest news from the server.
            app->handlePendingEvents();
            if (display.isWindowMapped(scene.window->windowNumber())
                && display.isWindowMapped(scene.inspector->windowNumber()))
                break;
            // A short wait between checks, so that the loop does not spin while the server is
            // busy.
            display.waitForEvents(0.05);
        }
        // Reached on success and on timeout alike; the caller is not told which. It handles what
        // came in last and then syncs with the server.
        app->handlePendingEvents();
        display.sync();
    }

} // namespace

// Without an X11 display it prints how to get one and returns. With a path in `screenshot` it
// operates the controls itself, writes the picture and returns; with an empty path it hands over
// to the user until quit. Both of these ways end in closeScene.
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
        // No person to use it: act as one would (press the button, choose a segment, write a note,
        // type into the field), open the menu beside the window, and photograph it.
        Controller& controller = *scene.controller;
        controller.press(nullptr);
        controller.views->setSelectedSegment(1);
        controller.notes->insertText("Typed into the framework's text view, shown through X11.");
        // This has to come first: selecting the text starts editing in the field, and that gives
        // currentEditor an editor to return.
        controller.clipName->selectText(nullptr);
        Ref<plat::TextView> editor = controller.clipName->currentEditor();
        // An empty range at the end replaces the selection of the whole text, so the insertion
        // adds to the name, giving "Interview take 3", instead of overwriting it.
        editor->setSelectedRange({ editor->length(), 0 });
        editor->insertText(" take 3");
        Ref<plat::MenuWindow> menu = plat::MenuWindow::create(scene.menu, { 740, 380 }, plat::MenuPalette::current());
        menu->orderFront(nullptr);
        scene.window->displayIfNeeded();
        // With the window and the panel already mapped, this goes through the loop once, handling
        // events and syncing before the screen is read.
        waitUntilShown(*display, scene);
        plat::Error error;
        Ref<plat::Bitmap> pixels = display->screenComposite(0);
        // `error` has something to say just when there were pixels and writing them failed;
        // without pixels the message falls back to "nothing to read".
        if (pixels && pixels->writePNG(screenshot, &error))
            print("the screen of " + display->displayName() + " with the demo host's windows: " + screenshot);
        else
            print("could not write the screenshot: " + (pixels ? error.localizedDescription() : "nothing to read"));
        // The menu window is not part of the scene, so closeScene would leave it standing.
        menu->orderOut(nullptr);
        closeScene(scene);
        return;
    }
    print("The demo host's windows are on display " + display->displayName()
        + ": use its controls, type into the field and the notes, right-click for the menu (Ctrl+H says hello,"
          " Ctrl+B presses the button); close the window or press Ctrl+Q to go on.");
    // Blocks until Controller::quit stops the application, by way of the menu, Ctrl+Q or the
    // closing of the window.
    plat::Application::shared()->run();
    closeScene(scene);
}

} // namespace demo
