/*
 * Makes the UI classes known to the runtime by name. A single function puts the class objects in
 * ClassRegistry, then adds to them what is looked up at run time: properties for key paths,
 * actions keyed by selector, and the flags for secure coding. The work happens on the first call;
 * later calls return at once. The tables are stored on the class objects, so an entry added here
 * serves every instance of that class.
 */
#include "Platform/UI/Animation.h"
#include "Platform/UI/Application.h"
#include "Platform/UI/Control.h"
#include "Platform/UI/Menu.h"
#include "Platform/UI/Panel.h"
#include "Platform/UI/Pasteboard.h"
#include "Platform/UI/Screen.h"
#include "Platform/UI/TextView.h"
#include "Platform/UI/Toolbar.h"
#include "Platform/UI/TouchBar.h"
#include "Platform/UI/ViewController.h"
#include "Platform/UI/VisualEffectView.h"
#include "Platform/UI/WindowController.h"

namespace plat {

void registerUIClasses()
{
    // The flag is raised before the work starts, so a call that comes back here during
    // registration returns instead of registering twice. There is no lock, so the first call has
    // to finish before another thread makes one.
    static bool s_registered = false;
    if (s_registered)
        return;
    s_registered = true;
    // An initializer list cannot hold references, so it holds addresses; each is dereferenced
    // again to hand over the class object itself.
    for (const Class* cls :
        { &Responder::staticClass(), &View::staticClass(), &WindowFrameView::staticClass(), &Window::staticClass(),
            &Panel::staticClass(), &Screen::staticClass(), &Application::staticClass(), &Menu::staticClass(),
            &MenuItem::staticClass(), &TrackingArea::staticClass(), &LayoutConstraint::staticClass(),
            &Layer::staticClass(), &LayerAction::staticClass(), &TextView::staticClass(), &Pasteboard::staticClass(),
            &WindowTitleField::staticClass(), &WindowButtonView::staticClass(), &Toolbar::staticClass(),
            &ToolbarItem::staticClass(), &ToolbarView::staticClass(), &ViewController::staticClass(),
            &TitlebarAccessoryViewController::staticClass(), &WindowController::staticClass(),
            &VisualEffectView::staticClass(), &ShapeLayer::staticClass(), &TextLayer::staticClass(),
            &TouchBar::staticClass(), &TouchBarItem::staticClass(), &CustomTouchBarItem::staticClass(),
            &GroupTouchBarItem::staticClass(), &Animation::staticClass(), &ViewAnimation::staticClass() })
        ClassRegistry::registerClass(*cls);
    ViewController::registerProperties();
    WindowController::registerProperties();
    // Menus check the kind of everything they decode.
    Menu::staticClass().setSupportsSecureCoding(true);
    MenuItem::staticClass().setSupportsSecureCoding(true);
    // A view reads plain values and subviews checked to be views.
    View::staticClass().setSupportsSecureCoding(true);
    registerControlClasses();
    // The frame is observable by key path ("verticalScroller.frame"); its setter posts the notices.
    View::staticClass().addProperty(
        "frame", [](const Object& view) { return Value(stringFromRect(static_cast<const View&>(view).frame())); });
    // `View::setFrame` calls willChangeValueForKey and didChangeValueForKey itself, and only when
    // the frame really differs and the view has observers.
    View::staticClass().setAutomaticallyNotifiesObservers("frame", false);

    // The standard actions menus and buttons send to windows and the application.
    const Class& window = Window::staticClass();
    // Observable by key path; `makeFirstResponder` posts the notices.
    window.addProperty("firstResponder",
        [](const Object& w) { return Value(Ref<Object>(static_cast<const Window&>(w).firstResponder())); });
    window.setAutomaticallyNotifiesObservers("firstResponder", false);
    // The selector string is what a menu item or button must name, and it need not match the
    // method: "performMiniaturize:" runs `miniaturize` and "performZoom:" runs `zoom`. Renaming a
    // method is harmless to senders, while changing a string cuts them off.
    window.addAction(Selector("performClose:"), &Window::performClose);
    window.addAction(Selector("orderFront:"), &Window::orderFront);
    window.addAction(Selector("orderOut:"), &Window::orderOut);
    window.addAction(Selector("makeKeyAndOrderFront:"), &Window::makeKeyAndOrderFront);
    window.addAction(Selector("performMiniaturize:"), &Window::miniaturize);
    window.addAction(Selector("selectNextKeyView:"), &Window::selectNextKeyView);
    window.addAction(Selector("selectPreviousKeyView:"), &Window::selectPreviousKeyView);
    window.addAction(Selector("performZoom:"), &Window::zoom);
    window.addAction(Selector("toggleToolbarShown:"), &Window::toggleToolbarShown);
    WindowController::staticClass().addAction(Selector("showWindow:"), &WindowController::showWindow);
    const Class& application = Application::staticClass();
    application.addAction(Selector("terminate:"), &Application::terminate);
    application.addAction(Selector("stop:"), &Application::stop);
    application.addAction(Selector("hide:"), &Application::hide);
    application.addAction(Selector("unhide:"), &Application::unhide);
    application.addAction(Selector("orderFrontStandardAboutPanel:"), &Application::orderFrontStandardAboutPanel);
}

} // namespace plat
