// Colour wells in the standard and combo styles (enabled, active, disabled), a composite of the
// transient colour picker open over a combo well with the pointer on a hue and its values, the
// shared colour panel, and a screen composite of the standard tint pop-up open.
#include "DemoSections.h"
#include "Framework/Controls/HCColorWell.h"
#include "Framework/Controls/HCControlsClasses.h"
#include "Framework/Controls/HCDiscreteColorPicker.h"
#include "Framework/Controls/HCStandardTintColorPopUpButton.h"
#include "Framework/Controls/HCTransientColorPicker.h"
#include "Framework/Core/HCColor.h"
#include "Framework/Core/Halcyon.h"
#include "Platform/Display/EventInjector.h"
#include "Platform/Display/Headless/HeadlessDisplay.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/Timer.h"
#include "Platform/Graphics/Color.h"
#include "Platform/Graphics/Font.h"
#include "Platform/UI/ColorPanel.h"
#include "Platform/UI/Control.h"
#include "Platform/UI/LayoutAnchor.h"
#include "Platform/UI/Menu.h"
#include "Platform/UI/MenuView.h"
#include "Platform/UI/Window.h"

#include <filesystem>

namespace demo {

namespace {

    using plat::makeRect;
    using plat::Ref;

    // Makes a well, gives it its style and then its colour, and adds it to the parent. The well
    // comes back already in place, so a caller either drops the result or uses it for one more
    // change, such as `setBordered(false)` or `setEnabled(false)`.
    Ref<HCColorWell> well(
        const Ref<plat::View>& parent, const plat::Rect& frame, std::uint32_t style, const Ref<plat::Color>& color)
    {
        Ref<HCColorWell> made = HCColorWell::create(frame);
        made->setColorWellStyle(style);
        made->setColor(color);
        parent->addSubview(made);
        return made;
    }

    // A discrete picker placed by constraints, `top` points below the content's top edge.
    Ref<HCDiscreteColorPicker> discrete(const Ref<plat::View>& parent, double x, double top,
        std::vector<Ref<plat::Color>> colors, std::vector<std::int64_t> selection)
    {
        // The picker starts with an empty frame, and the two constraints below fix only its left
        // and top edges. Width and height are left to the picker itself.
        Ref<HCDiscreteColorPicker> picker = HCDiscreteColorPicker::create({});
        parent->addSubview(picker);
        // The picker must already be a subview of the parent here, because the constraints tie the
        // anchors of the two views together.
        plat::LayoutConstraint::activateConstraints({
            picker->leadingAnchor().constraintEqualToAnchor(parent->leadingAnchor(), x),
            picker->topAnchor().constraintEqualToAnchor(parent->topAnchor(), top),
        });
        // Colours go in before the selection, because the selection is a list of indexes into
        // them: { 0, 2, 4 } on the six-colour picker means its first, third and fifth swatch.
        picker->setColorsArray(std::move(colors));
        picker->setSelectedIndexes(std::move(selection));
        return picker;
    }

    // A small screen round the pop-up's window, so the composite shows only what matters.
    constexpr plat::Rect TintScreen { { 0, 0 }, { 360, 330 } };

    // The tint pop-up open with the pointer on an item, as the screen shows it.
    void tintPopUpComposite(const std::string& folder)
    {
        // Replacing the screens and writing a screen composite are done through the headless
        // display, so with another window server this part prints a note and leaves before it has
        // changed anything.
        auto* display = dynamic_cast<plat::HeadlessDisplay*>(&plat::WindowServer::shared());
        if (!display) {
            print("(the tint pop-up composite needs the headless display)");
            return;
        }
        // Waits inside the menu run on a clock of their own, so the demo does not wait for real.
        plat::ScopedVirtualClock clock;
        // Kept so that the last line of the function can put the real list back. A return added
        // between here and there would leave the rest of the demo on the small tint screen.
        const std::vector<plat::ScreenConfiguration> screens = display->screens();
        display->setScreens({ { TintScreen, TintScreen, 1, "Tints" } });
        plat::EventInjector inject(*display);
        // On the 360 by 330 screen this frame leaves 40 points at the left, right and bottom and
        // 180 above its top edge (330 - 40 - 110), which is room for the open menu.
        Ref<plat::Window> window = plat::Window::create(makeRect(40, 40, 280, 110), plat::WindowStyleMask::Titled);
        window->setTitle("Standard tint");
        window->setAppearance(Halcyon::mainAppearance());
        window->setBackgroundColor(HCColor::windowBackgroundColor());
        caption(window->contentView(), makeRect(20, 70, 240, 16), "Tint:");
        Ref<HCStandardTintColorPopUpButton> tints = HCStandardTintColorPopUpButton::create(makeRect(20, 36, 150, 26));
        // Selects the blue item. The pointer step below counts from it: index 6 is two rows above
        // index 8.
        tints->setStandardColorTint(8);
        window->contentView()->addSubview(tints);
        window->makeKeyAndOrderFront(nullptr);
        window->display();

        const std::string file = (std::filesystem::path(folder) / "colour-tint-popup.png").string();
        // The timer's block holds `written`, `error` and `step` by reference, so the timer has to
        // be stopped before this function returns.
        bool written = false;
        plat::Error error;
        int step = 0;
        // Opening the menu blocks this function until the menu closes, so the work on the open
        // menu is done from a timer. Each tick takes one step: tick 0 moves the pointer, tick 1
        // draws and writes the picture, and later ticks press Escape. The pause between ticks lets
        // the menu's own loop take in the event sent by the tick before.
        Ref<plat::Timer> timer = plat::Timer::create(0.25, plat::Repeats::Yes, [&](plat::Timer& t) {
            Ref<plat::MenuWindow> open;
            // The menu's window is looked up afresh on each tick, since it exists only while the
            // menu is open. If several menu windows were visible, the last in the list would be
            // used.
            for (const Ref<plat::Window>& w : plat::Window::allWindows())
                if (Ref<plat::MenuWindow> menu = plat::objectCast<plat::MenuWindow>(w); menu && menu->isVisible())
                    open = menu;
            // No visible menu means there is nothing left to drive, so the timer stops itself
            // here.
            if (!open) {
                t.invalidate();
                return;
            }
            const Ref<plat::MenuView>& view = open->menuView();
            if (step == 0) {
                // The pointer on the teal item, two rows above the selected blue.
                const plat::Rect row = view->convertRectToView(view->rectOfItemAtIndex(6), nullptr);
                // The row goes from view to window to screen coordinates. The window converts
                // rectangles, so the row's centre is wrapped in a one-point rectangle and only the
                // origin of the result is used.
                inject.moveMouseToScreenPoint(
                    open->convertRectToScreen(makeRect(plat::midX(row), plat::midY(row), 1, 1)).origin);
            } else if (step == 1) {
                // Redraws the menu first, so that the highlight caused by the pointer move of the
                // previous tick is in the composite.
                open->display();
                written = display->writeScreenComposite(file, 0, &error);
            } else {
                // Reached from step 2 on. Escape closes the menu, which lets the blocked click
                // below return; it is sent again on every tick that still finds the menu open.
                inject.pressKey("\x1b");
            }
            ++step;
        });
        // Registered for the event-tracking mode alone, the mode the run loop is in while a menu
        // is open. In the default mode the timer would not fire during tracking and nothing would
        // close the menu.
        plat::RunLoop::main().addTimer(timer, { plat::EventTrackingRunLoopMode });
        // Returns once the menu has closed, so the timer has to be on the run loop before this
        // call.
        tints->popUpButtonCell()->performClickWithFrame(tints->bounds(), tints.get());
        // Stops the timer even when it is still valid, because its block refers to local variables
        // that are about to go.
        timer->invalidate();
        if (written)
            print("the tint pop-up open written to " + file + "; selected tint "
                + std::to_string(tints->standardColorTint()) + " (" + tints->titleOfSelectedItem() + ")");
        else
            print("could not write the tint pop-up composite: " + error.localizedDescription());
        window->orderOut(nullptr);
        display->setScreens(screens);
    }

} // namespace

// Builds one window of wells and pickers and writes it as a picture, then does the same for the
// shared colour panel, and ends with the tint pop-up. Positions in the window are measured from
// the bottom left, so a larger y is higher up.
void colourSheet(const std::string& folder)
{
    print("\n== Colour wells and the transient colour picker");
    registerControlsClasses();
    Ref<plat::Window> window = plat::Window::create(makeRect(140, 140, 720, 420), plat::WindowStyleMask::Titled);
    window->setTitle("Colour wells and the transient colour picker");
    window->setAppearance(Halcyon::mainAppearance());
    window->setBackgroundColor(HCColor::windowBackgroundColor());
    Ref<plat::View> content = window->contentView();

    caption(content, makeRect(20, 384, 320, 16), "Standard: plain, borderless, see-through, disabled");
    well(content, makeRect(20, 344, 44, 28), 1, plat::Color::sRGB(0.85, 0.2, 0.2));
    well(content, makeRect(80, 344, 44, 28), 1, plat::Color::sRGB(0.2, 0.6, 0.9))->setBordered(false);
    well(content, makeRect(140, 344, 44, 28), 1, plat::Color::sRGB(0.2, 0.8, 0.3, 0.5));
    well(content, makeRect(200, 344, 44, 28), 1, plat::Color::sRGB(0.9, 0.7, 0.1))->setEnabled(false);

    caption(content, makeRect(380, 384, 320, 16), "Combo wells: enabled, active, disabled");
    well(content, makeRect(380, 346, 60, 25), 2, plat::Color::sRGB(0.95, 0.45, 0.1));
    // Kept in a variable because it can only be activated later, once the window is on screen.
    Ref<HCColorWell> active = well(content, makeRect(460, 346, 60, 25), 2, plat::Color::sRGB(0.4, 0.3, 0.85));
    well(content, makeRect(540, 346, 60, 25), 2, plat::Color::sRGB(0.5, 0.5, 0.5))->setEnabled(false);

    caption(content, makeRect(380, 300, 320, 16), "Discrete pickers: mixed; a see-through swatch");
    // Constraints count down from the top while the frames here count up from the bottom: 130
    // below the top of a 420-point content is y 290, just under the caption at 300. The second
    // picker, at 160, starts at y 260.
    discrete(content, 380, 130,
        { plat::Color::sRGB(0.9, 0.2, 0.2), plat::Color::sRGB(0.95, 0.6, 0.1), plat::Color::sRGB(0.95, 0.85, 0.2),
            plat::Color::sRGB(0.3, 0.75, 0.3), plat::Color::sRGB(0.2, 0.5, 0.9), plat::Color::sRGB(0.6, 0.3, 0.8) },
        { 0, 2, 4 });
    discrete(content, 380, 160,
        { plat::Color::sRGB(1, 1, 1), plat::Color::sRGB(0.2, 0.5, 0.9, 0.4), plat::Color::sRGB(0.1, 0.1, 0.1) }, { 1 });

    // The picker as it stands open under a combo well: its view, placed where its window would be,
    // with the pointer over a hue of the spectrum.
    caption(content, makeRect(20, 300, 340, 16), "The picker open under a well, the pointer on a hue");
    Ref<HCColorWell> opened = well(content, makeRect(20, 262, 60, 25), 2, plat::Color::sRGB(0.15, 0.55, 0.85));
    // Only the size of this rectangle is used. The position is worked out below for a view inside
    // the content instead of a window of its own: its top edge lies at 262 + 4 = 266, so it
    // overlaps the well's lower edge by 4 points, and its left edge is 3 points left of the well.
    const plat::Rect picker = HCTransientColorPicker::popUpWindowRectForColorWell(*opened);
    Ref<HCTransientColorPickerView> view = HCTransientColorPickerView::create(
        makeRect(17, 262 + 4 - picker.size.height, picker.size.width, picker.size.height), opened);
    view->initTextStyles(false);
    // The well is both the owner of the picker and the target of its action, so a chosen colour
    // would be sent back to the well it was opened from.
    view->setTarget(opened);
    view->setSelector(plat::Selector("takeColorFromTransientColorPicker:"));
    view->setStyle(0);
    view->setDefaultColor(opened->color());
    content->addSubview(view);
    // Comes to (191.5, 115.5) in the picker view's own coordinates, not the window's.
    const plat::Point pointer { 11 + 180.5, 15 + 100.5 };
    view->setColor(view->colorFromPoint(pointer));
    // Asked only after `colorFromPoint` has been given the pointer. The result can be null, and
    // then nothing is printed.
    if (Ref<plat::Color> hue = view->colorUnderMouse())
        print("the pointer's colour: " + hue->description());

    window->orderFront(nullptr);
    // The active look has to be in place before the snapshot; it is taken off again once the
    // picture is written.
    active->activateAsTransient();
    const std::string file = (std::filesystem::path(folder) / "colour.png").string();
    plat::Error error;
    if (window->snapshot(file, &error))
        print("colour wells and the picker written to " + file);
    else
        print("could not write the colour sheet: " + error.localizedDescription());
    active->deactivate();
    window->orderOut(nullptr);

    // The shared panel with a see-through blue: the wheel, a slider per component and the swatches.
    Ref<plat::ColorPanel> panel = plat::ColorPanel::sharedColorPanel();
    panel->setColor(plat::Color::calibratedRGB(0.15, 0.55, 0.85, 0.75));
    panel->orderFront(nullptr);
    const std::string panelFile = (std::filesystem::path(folder) / "colour-panel.png").string();
    if (panel->snapshot(panelFile, &error))
        print("the colour panel written to " + panelFile);
    else
        print("could not write the colour panel: " + error.localizedDescription());
    // The panel is shared and lives on after this section, so it is hidden, not discarded. It also
    // has to be off the screen before the composite below, which shows whatever the screen holds.
    panel->orderOut(nullptr);

    tintPopUpComposite(folder);
}

} // namespace demo
