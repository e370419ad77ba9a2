// Scrubbing: a segmented scrubber showing a timecode, with the hover arrows floating over the
// segment under the pointer, the minutes segment typed into in the field editor, and an Option-drag
// of 40 points over the minutes with the pointer held still, its warps as the display recorded them.
#include "DemoSections.h"
#include "Framework/Scrubbers/HCScrubbersClasses.h"
#include "Framework/Scrubbers/HCScrubbingArrowsView.h"
#include "Framework/Scrubbers/HCSegmentedScrubber.h"
#include "Framework/Scrubbers/HCSegmentedScrubberCell.h"
#include "Framework/Timecode/HCExtendedTimecode.h"
#include "Platform/Display/EventInjector.h"
#include "Platform/Display/Headless/HeadlessDisplay.h"
#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/Format.h"
#include "Platform/Graphics/Font.h"
#include "Platform/UI/Application.h"
#include "Platform/UI/Window.h"

#include <filesystem>

namespace demo {

namespace {

    using plat::makeRect;
    using plat::Ref;

    // A small screen round the demo's window, so the composites show only what matters.
    constexpr plat::Rect DemoScreen { { 0, 0 }, { 420, 160 } };

    void composite(plat::HeadlessDisplay& display, const std::filesystem::path& file, const std::string& what)
    {
        plat::Error error;
        if (display.writeScreenComposite(file.string(), 0, &error))
            print(what + " written to " + file.string());
        else
            print("could not write " + what + ": " + error.localizedDescription());
    }

} // namespace

void scrubbingSection(const std::string& folder)
{
    print("\n== Scrubbing (the hover arrows, a segment in the field editor, an Option-drag with the pointer held)");
    auto* display = dynamic_cast<plat::HeadlessDisplay*>(&plat::WindowServer::shared());
    if (!display) {
        print("(the scrubbing section runs on the headless display)");
        return;
    }
    registerScrubbersClasses();
    const std::vector<plat::ScreenConfiguration> screens = display->screens();
    display->setScreens({ { DemoScreen, DemoScreen, 1, "Scrubbing" } });
    Ref<plat::Application> app = plat::Application::shared();
    app->activateIgnoringOtherApps(true);
    plat::EventInjector inject(*display);

    Ref<plat::Window> window = plat::Window::create(
        makeRect(40, 30, 340, 90), plat::WindowStyleMask::Titled | plat::WindowStyleMask::Closable);
    window->setTitle("Scrubbing");
    Ref<HCSegmentedScrubber> scrubber = HCSegmentedScrubber::create(makeRect(50, 30, 240, 28));
    window->contentView()->addSubview(scrubber);
    HCSegmentedScrubberCell& cell = *scrubber->scrubberCell();
    cell.setFormatterType(HCSegmentedScrubberCell::TimecodeFormatterType);
    cell.setFont(plat::Font::monospacedDigitSystemFontOfSize(16, plat::FontWeight::Regular));
    Ref<HCExtendedTimecode> value = HCExtendedTimecode::create();
    value->setSMPTEHours(1);
    value->setSMPTEMinutes(2);
    value->setSMPTESeconds(3);
    value->setSMPTEFrames(4);
    scrubber->setObjectValue(plat::Value(value));
    window->makeKeyAndOrderFront(nullptr);
    app->handlePendingEvents();

    // The pointer over the minutes: the overlay floats the arrows over that segment.
    cell.updateSegmentLayoutWithFrame(scrubber->bounds(), true);
    const plat::Rect minutesFrame = cell.segmentFrameForIndex(1);
    const plat::Point minutes
        = scrubber->convertPointToView({ plat::midX(minutesFrame), plat::midY(minutesFrame) }, nullptr);
    inject.moveMouse(*window, { 10, 10 });
    inject.moveMouse(*window, minutes);
    app->handlePendingEvents();
    scrubber->_displayScrubbingArrowsForSegmentIndex(1);
    window->display();
    if (Ref<plat::Window> overlay = scrubber->overlayWindow())
        overlay->display();
    composite(*display, std::filesystem::path(folder) / "scrubbing-hover.png", "the hover arrows over the minutes");

    // A click selects the minutes; Return edits that segment alone; the digits typed replace it.
    inject.click(*window, minutes);
    inject.pressKey(*window, "\r");
    inject.typeText(*window, "4");
    app->handlePendingEvents();
    window->display();
    composite(*display, std::filesystem::path(folder) / "scrubbing-edit.png", "the minutes in the field editor");
    inject.pressKey(*window, "\r");
    app->handlePendingEvents();

    // Option-drag upwards by 40 points: at the fine sensitivity of 0.1 that is four steps.
    print("before the Option-drag: " + scrubber->stringValue());
    const std::size_t warpsBefore = display->pointerWarps().size();
    inject.mouseDown(*window, minutes, plat::ModifierFlag::Option);
    for (int i = 1; i <= 40; ++i)
        inject.dragMouseToScreenPoint(
            window->convertPointToScreen({ minutes.x, minutes.y + i }), plat::ModifierFlag::Option);
    inject.mouseUpAtScreenPoint(
        window->convertPointToScreen({ minutes.x, minutes.y + 40 }), plat::ModifierFlag::Option);
    app->handlePendingEvents();
    print("after the Option-drag:  " + scrubber->stringValue());
    for (std::size_t i = warpsBefore; i < display->pointerWarps().size(); ++i)
        print("pointer warped to " + plat::stringFromPoint(display->pointerWarps()[i])
            + " (display space, y down from the top of the main display)");
    print(std::string("pointer associated again: ") + (display->isPointerAssociated() ? "yes" : "no")
        + ", hides left: " + std::to_string(display->cursorHideCount()));

    scrubber->removeFromSuperview();
    window->orderOut(nullptr);
    display->setScreens(screens);
}

} // namespace demo
