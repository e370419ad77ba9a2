/*
 * Checks the titlebar accessory of a HUD-style window, and the HUD and Touch Bar behaviour of
 * panels, through their public setters. The window tests start from the fixture's hud(), change
 * the window's menu, inspector flag or frame, and read the outcome from the accessory's own views
 * or from the notification centre's observer count. A test that orders a window front orders it
 * out again at its end. The panel test builds its own panels, because a panel's HUD style differs
 * from a window's.
 */
#include "ControlsTestSupport.h"
#include "Framework/Controls/HCButton.h"
#include "Framework/Controls/HCDFRController.h"
#include "Framework/Controls/HCHUDTitlebarAccessoryViewController.h"
#include "Framework/Controls/HCPanel.h"
#include "Framework/Controls/HCPopUpButton.h"
#include "Framework/Controls/HCTextField.h"
#include "Framework/Controls/HCWindow.h"
#include "Framework/Core/Halcyon.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/Timer.h"
#include "Platform/Graphics/Appearance.h"
#include "Platform/UI/LayoutConstraint.h"
#include "Platform/UI/Menu.h"
#include "Platform/UI/TouchBar.h"
#include "Platform/UI/VisualEffectView.h"

#include <gtest/gtest.h>

using namespace plat;

namespace {

constexpr std::uint64_t Standard = WindowStyleMask::Titled | WindowStyleMask::Closable | WindowStyleMask::Resizable;

// Answers `inspect:`.
class Inspecting : public View {
    PLAT_OBJECT(Inspecting, View)
public:
    static Ref<Inspecting> create()
    {
        // The action lives on the class object that the instances share, so it is registered once
        // however many views are created.
        staticClass().initializeOnce([] {
            // The handler receives a plain Object. The cast holds because the action is registered
            // on this class, and the empty reference is returned because there is no result to
            // give.
            staticClass().addAction(Selector("inspect:"), [](Object& self, const Ref<Object>&) {
                ++static_cast<Inspecting&>(self).inspections;
                return Ref<Object>();
            });
        });
        return makeObject<Inspecting>(makeRect(0, 0, 10, 10));
    }
    // Without this, makeFirstResponder() could not put the view where the inspector action starts
    // its search.
    bool acceptsFirstResponder() const override { return true; }
    // A count rather than a flag, so that an action delivered twice would be noticed.
    int inspections {};

protected:
    using View::View;
};
PLAT_DEFINE_CLASS(Inspecting)

class NotAController : public Object {
    // A plain object with no behaviour. One test uses it as a menu item's target, another as a
    // class that exists by name but cannot serve as a touch-bar controller.
    PLAT_OBJECT(NotAController, Object)
public:
    static Ref<NotAController> create() { return makeObject<NotAController>(); }

protected:
    NotAController() = default;
};
PLAT_DEFINE_CLASS(NotAController)

class HCHUDAccessoryTest : public controlstest::ControlsTest {
protected:
    // The window is 400 wide and not yet on screen. Tests that depend on appearing or on the
    // responder chain order it front themselves.
    Ref<HCWindow> hud()
    {
        Ref<HCWindow> window = HCWindow::create(makeRect(100, 100, 400, 240), Standard);
        window->setTitle("Scopes");
        window->setUseHUDStyle(true);
        return window;
    }
};

TEST_F(HCHUDAccessoryTest, TheTitlesRightMarginFollowsTheButtonsShown)
{
    Ref<HCWindow> window = hud();
    const Ref<HCHUDTitlebarAccessoryViewController>& accessory = window->titlebarAccessory();
    const Ref<LayoutConstraint>& margin = accessory->titleRightMarginConstraint();
    ASSERT_TRUE(margin);
    EXPECT_EQ(accessory->menuButton()->frame().size.width, 20);
    EXPECT_EQ(accessory->inspectorButton()->frame().size.width, 20);
    struct Row {
        const char* name;
        bool menu, inspector;
        double constant;
    };
    // The constant is the room kept free at the accessory's right. With both buttons it is 4 after
    // the title, 20 for one button, 4 between them, 20 for the other and 6 to the edge, 54 in all.
    // One button alone needs 4 + 20 + 6 = 30, whichever it is, and with none 4 remains.
    static constexpr Row rows[] = {
        { "neither", false, false, 4 },
        { "both", true, true, 20 + 4 + 4 + 20 + 6 },
        { "the inspector alone", false, true, 20 + 4 + 6 },
        { "the menu alone: its width, 4 and 6", true, false, 30 },
    };
    // The rows share one window, so each also checks the change from the row before: going from
    // both buttons to the inspector alone has to hide the menu button again.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A null menu takes the menu away, which must both hide and disable its button.
        window->setHUDMenu(row.menu ? Menu::create("HUD") : nullptr);
        window->setDisplayInspectorButton(row.inspector);
        EXPECT_EQ(margin->constant(), row.constant);
        EXPECT_EQ(accessory->menuButton()->isHidden(), !row.menu);
        EXPECT_EQ(accessory->menuButton()->isEnabled(), row.menu);
        EXPECT_EQ(accessory->inspectorButton()->isHidden(), !row.inspector);
        EXPECT_EQ(static_cast<bool>(window->HUDMenu()), row.menu);
        // Laid out, the title stops before the first button shown.
        window->frameView()->layoutSubtreeIfNeeded();
        const Rect title = accessory->titleTextField()->frame();
        EXPECT_EQ(accessory->view()->frame().size.width - maxX(title), row.constant);
        for (const Ref<View>& button :
            { Ref<View>(accessory->menuButton()), Ref<View>(accessory->inspectorButton()) }) {
            if (button->isHidden())
                continue;
            // Converted from the button's own bounds, so the comparison with the title holds
            // whichever view the button sits in.
            const Rect onAccessory = accessory->view()->convertRectFromView(button->bounds(), button.get());
            // The 1e-9 absorbs rounding from the layout and the conversion. The 4 and the 6 are
            // the same gaps that the row constants are built from.
            EXPECT_GE(minX(onAccessory), maxX(title) + 4 - 1e-9) << "no title under a button";
            EXPECT_LE(maxX(onAccessory), accessory->view()->frame().size.width - 6 + 1e-9);
        }
    }
}

TEST_F(HCHUDAccessoryTest, TheMenuButtonIsAPopUpButtonShowingTheHUDMenu)
{
    Ref<HCWindow> window = hud();
    const Ref<HCHUDTitlebarAccessoryViewController>& accessory = window->titlebarAccessory();
    Ref<HCPopUpButton> button = accessory->menuButton();
    ASSERT_TRUE(button);
    EXPECT_TRUE(button->isDescendantOf(*accessory->view()));
    EXPECT_TRUE(objectCast<HCPopUpButtonCell>(button->cell())) << "the framework's pop-up cell";
    Ref<Menu> menu = Menu::create("HUD");
    for (const char* title : { "Waveform", "Vectorscope" })
        menu->addItem(MenuItem::create(title));
    window->setHUDMenu(menu);
    EXPECT_EQ(button->menu(), menu);
    EXPECT_FALSE(button->pullsDown()) << "no item is taken for a title";
    // Choosing Vectorscope is what could give a pop-up button a title and its item a check mark.
    // The two expectations that follow require neither.
    button->selectItemAtIndex(1);
    EXPECT_EQ(button->title(), "") << "the button shows no item's title";
    EXPECT_EQ(menu->itemAtIndex(1)->state(), ControlStateValue::Off) << "the items' states stay the host's";
    window->setHUDMenu(nullptr);
    EXPECT_FALSE(window->HUDMenu());
    // The test asks for a different menu rather than none, since the button may hold some other
    // menu once the host's is gone.
    EXPECT_NE(button->menu(), menu) << "the old menu is let go";
}

TEST_F(HCHUDAccessoryTest, OpeningTheHUDMenuLeavesTheHostsItemsAsTheHostMadeThem)
{
    Ref<HCWindow> window = hud();
    Ref<NotAController> host = NotAController::create();
    // The two items cover both incomplete shapes a host may supply: a target without an action,
    // and neither of them. Opening the menu must not fill in the gaps.
    Ref<MenuItem> targeted = MenuItem::create("Waveform");
    targeted->setTarget(host);
    Ref<MenuItem> bare = MenuItem::create("Vectorscope");
    Ref<Menu> menu = Menu::create("HUD");
    menu->addItem(targeted);
    menu->addItem(bare);
    window->setHUDMenu(menu);
    window->makeKeyAndOrderFront(nullptr);
    // Without this flag the checks on the items would pass even if the click never opened the
    // menu.
    bool opened = false;
    ObserverToken open = NotificationCenter::defaultCenter()->addObserver(
        MenuWillOpenNotification, menu, [&](const Notification&) { opened = true; });
    // The open menu tracks events inside performClick(), so the Escape key that closes it has to
    // come from a timer. The timer is added for the event tracking mode because a timer waiting in
    // another mode would not fire while the menu is open.
    Ref<Timer> escape = Timer::create(0.2, Repeats::No, [&](Timer&) { inject().pressKey("\x1B"); });
    RunLoop::main().addTimer(escape, { EventTrackingRunLoopMode });
    window->titlebarAccessory()->menuButton()->performClick(nullptr);
    EXPECT_TRUE(opened);
    EXPECT_FALSE(targeted->action());
    EXPECT_EQ(targeted->target(), host);
    EXPECT_FALSE(bare->action());
    EXPECT_FALSE(bare->target());
    window->orderOut(nullptr);
}

TEST_F(HCHUDAccessoryTest, TheAccessoryFillsTheTitleBarBesideTheCloseButtonAndFollowsResizes)
{
    Ref<HCWindow> window = hud();
    const Ref<HCHUDTitlebarAccessoryViewController> accessory = window->titlebarAccessory();
    EXPECT_TRUE(accessory->inspectorButton()->image()) << "the framework's inspector image";
    window->makeKeyAndOrderFront(nullptr);
    // The expected width is derived from the real close button: the accessory starts 2 points
    // after its right edge and runs to the window's right edge.
    const double closeEnd = maxX(window->standardWindowButton(WindowButton::Close)->frame());
    EXPECT_EQ(accessory->view()->frame().size.width, 400 - (closeEnd + 2));
    EXPECT_TRUE(window->standardWindowButton(WindowButton::Zoom)->isHidden());
    // The close button's right edge is not measured again. It stays put when the window grows, so
    // the accessory has to gain exactly the 100 points the window does.
    window->setFrame(makeRect(100, 100, 500, 262), true);
    EXPECT_EQ(accessory->view()->frame().size.width, 500 - (closeEnd + 2));
    window->orderOut(nullptr);
    // Taken while the window is off screen, so the controller's own observation is not part of the
    // count.
    const std::size_t observing = NotificationCenter::defaultCenter()->observerCount();
    // A resize to 450 while off screen leaves the width worked out for 500, because the controller
    // follows the window just while it is shown.
    window->setFrame(makeRect(100, 100, 450, 262), true);
    EXPECT_EQ(accessory->view()->frame().size.width, 500 - (closeEnd + 2)) << "no longer observed once gone";
    // Shown again and then dropped while showing: the observation goes with the controller.
    window->makeKeyAndOrderFront(nullptr);
    EXPECT_EQ(NotificationCenter::defaultCenter()->observerCount(), observing + 1);
    // A second controller, loaded from the framework's nib and put in no window, so that its
    // appearance can be driven by hand and its lifetime is the test's alone.
    Ref<HCHUDTitlebarAccessoryViewController> loose = HCHUDTitlebarAccessoryViewController::create(
        std::string(HCHUDTitlebarAccessoryViewController::NibName), nullptr);
    loose->view();
    // Counted from here: the loaded view's own controls may observe too.
    const std::size_t loaded = NotificationCenter::defaultCenter()->observerCount();
    // Called by hand to start the observation. The controller is then dropped without being told
    // to disappear, so its destruction has to remove the observer. A leftover one would keep the
    // count at loaded + 1.
    loose->viewWillAppear();
    EXPECT_EQ(NotificationCenter::defaultCenter()->observerCount(), loaded + 1);
    loose = nullptr;
    EXPECT_EQ(NotificationCenter::defaultCenter()->observerCount(), loaded);
    window->orderOut(nullptr);
}

TEST_F(HCHUDAccessoryTest, TheInspectorButtonSendsInspectUpTheChain)
{
    Ref<HCWindow> window = hud();
    Ref<Inspecting> inspecting = Inspecting::create();
    // The view goes into the window's content before it is made first responder, since a responder
    // has to belong to the window.
    window->contentView()->addSubview(inspecting);
    window->makeKeyAndOrderFront(nullptr);
    // The view is not above the inspector button in the view tree, so the action can find it only
    // by way of the first responder.
    window->makeFirstResponder(inspecting);
    window->setDisplayInspectorButton(true);
    window->titlebarAccessory()->inspectorButton()->performClick(nullptr);
    EXPECT_EQ(inspecting->inspections, 1);
    window->orderOut(nullptr);
}

TEST_F(HCHUDAccessoryTest, APanelsHUDAndTouchBar)
{
    Ref<HCPanel> panel = HCPanel::create(makeRect(0, 0, 200, 100), Standard);
    EXPECT_EQ(panel->appearance(), Halcyon::mainAppearance());
    // On a panel the HUD style brings the vibrant dark appearance and an effect view behind the
    // content, but no accessory controller and no change of level. Switching it off must undo both
    // of the changes it made.
    panel->setUseHUDStyle(true);
    EXPECT_EQ(panel->appearance()->name(), Appearance::NameVibrantDark);
    ASSERT_TRUE(panel->backgroundEffectView());
    EXPECT_EQ(panel->level(), WindowLevel::Normal) << "a panel's HUD leaves its level";
    EXPECT_TRUE(panel->titlebarAccessoryViewControllers().empty());
    panel->setUseHUDStyle(false);
    EXPECT_FALSE(panel->backgroundEffectView());
    EXPECT_EQ(panel->appearance(), Halcyon::mainAppearance());

    struct Row {
        const char* name;
        const char* className;
        bool bar;
    };
    // Registered so that the name can be found. Otherwise the second row would fail for the same
    // reason as the first, an unknown name, and the check of the class's kind would go untested.
    plat::ClassRegistry::registerClass(NotAController::staticClass());
    static constexpr Row rows[] = {
        { "no such class", "NoSuchController", false },
        { "a class that is no touch-bar controller", "NotAController", false },
        { "a window class", "HCWindow", false },
        { "the empty controller", "HCEmptyDFRController", true },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A fresh panel for each row, because a controller once made is not replaced when the name
        // changes.
        Ref<HCPanel> p = HCPanel::create(makeRect(0, 0, 200, 100), Standard);
        p->setDfrControllerClassName(row.className);
        Ref<TouchBar> bar = p->touchBar();
        // A name that cannot be used must leave both the bar and the controller null, not a
        // controller without a bar.
        EXPECT_EQ(static_cast<bool>(bar), row.bar);
        EXPECT_EQ(static_cast<bool>(p->dfrController()), row.bar);
        if (bar) {
            EXPECT_TRUE(bar->items().empty());
        }
    }
    Ref<HCPanel> p = HCPanel::create(makeRect(0, 0, 200, 100), Standard);
    p->setDfrControllerClassName("HCEmptyDFRController");
    Ref<TouchBar> bar = p->touchBar();
    // The bar already exists here, so even a name that would fail on a new panel leaves the same
    // bar in place.
    p->setDfrControllerClassName("NoSuchController");
    EXPECT_EQ(p->touchBar(), bar) << "a new name changes nothing once made";

    // Both panels are borderless, so the class alone decides which of them can become key.
    Ref<HCKeyablePanel> keyable = HCKeyablePanel::create(makeRect(0, 0, 50, 50), WindowStyleMask::Borderless);
    EXPECT_TRUE(keyable->canBecomeKeyWindow());
    EXPECT_FALSE(HCPanel::create(makeRect(0, 0, 50, 50), WindowStyleMask::Borderless)->canBecomeKeyWindow());
}

} // namespace
