// Scrubbers: the segmented scrubber cell in its four styles (bezel, display, table cell,
// revealed), each normal, under the pointer, with a selected segment and disabled, showing
// timecodes in SMPTE 29.97 drop frame, HMS, feet and frames and bars and beats and plain numbers;
// and number scrubbers at the three control sizes.
#include "DemoSections.h"
#include "Framework/Core/HCColor.h"
#include "Framework/Core/Halcyon.h"
#include "Framework/Scrubbers/HCScrubber.h"
#include "Framework/Scrubbers/HCScrubberCell.h"
#include "Framework/Scrubbers/HCScrubbersClasses.h"
#include "Framework/Scrubbers/HCSegmentedScrubberCell.h"
#include "Framework/Scrubbers/HCSegmentedScrubberControlInterface.h"
#include "Framework/Timecode/HCExtendedTimecode.h"
#include "Framework/Timecode/HCTimecodeFormat.h"
#include "Framework/Timecode/HCTimecodeFormatter.h"
#include "Platform/Foundation/Error.h"
#include "Platform/Graphics/Font.h"
#include "Platform/UI/Control.h"
#include "Platform/UI/Window.h"

#include <filesystem>

namespace demo {

namespace {

    using plat::makeRect;
    using plat::Ref;

    // A stand-in for the segmented scrubber control (the overlay is not part of the sheet): it
    // says whether the pointer is over it and answers the cell's overlay requests with nothing.
    class SheetScrubber : public plat::Control, public HCSegmentedScrubberControlInterface {
        PLAT_OBJECT(SheetScrubber, plat::Control)
    public:
        // Links control and cell in both directions, since the cell puts its questions to its
        // control view. `pointer` is fixed for the control's lifetime and is what hasMouse
        // answers, so the real pointer has no influence on the sheet.
        static Ref<SheetScrubber> create(const plat::Rect& frame, Ref<HCSegmentedScrubberCell> cell, bool pointer)
        {
            Ref<SheetScrubber> control = makeControl<SheetScrubber>(frame);
            // Set before the cell is attached, so that hasMouse is already right when the cell
            // first asks.
            control->m_pointer = pointer;
            control->setCell(cell);
            cell->setControlView(control);
            return control;
        }
        bool hasMouse() const override { return m_pointer; }
        bool hasMouseOverArrow() const override { return false; }
        void _displayCaretForSegmentIndex(std::int64_t) override { }
        void _displayScrubbingArrowsForSegmentIndex(std::int64_t) override { }
        void _updateRolloverTrackingAreas() override { }
        plat::Rect _frameForSegmentAtIndex(std::int64_t) const override { return {}; }

    protected:
        using plat::Control::Control;

    private:
        bool m_pointer {};
    };

    PLAT_DEFINE_CLASS(SheetScrubber)

    void label(const Ref<plat::View>& content, const plat::Rect& frame, const std::string& text)
    {
        // A plain control with a string value is enough for a caption that nobody edits.
        Ref<plat::Control> control = plat::Control::create(frame);
        control->setStringValue(text);
        control->setFont(plat::Font::systemFontOfSize(plat::Font::smallSystemFontSize()));
        content->addSubview(control);
    }

    struct Format {
        const char* name;
        std::int64_t timecodeFormat; // -1: a plain number
    };

    // The order matters: scrubbersSheet shows just the first two entries, SMPTE and HMS, in the
    // display style.
    constexpr Format Formats[] = {
        { "SMPTE 29.97 DF", HCTimecodeFormatSMPTE },
        { "HMS", HCTimecodeFormatHMS },
        { "Feet+frames", HCTimecodeFormatFeetFrames },
        { "Bars|beats", HCTimecodeFormatBarsBeats },
        { "Number", -1 },
    };

    enum class State { Normal, Rollover, Selected, Disabled };

    Ref<HCSegmentedScrubberCell> makeCell(const Format& format, std::uint64_t style)
    {
        Ref<HCSegmentedScrubberCell> cell = HCSegmentedScrubberCell::create();
        // A negative format marks the plain number, which keeps the formatter the cell was created
        // with and shows 1250.
        if (format.timecodeFormat < 0) {
            cell->setStyle(style);
            cell->setObjectValue(plat::Value(1250.0));
            return cell;
        }
        // The type has to be set first, because the next line expects the cell's formatter to be a
        // timecode formatter and uses the cast's result unchecked.
        cell->setFormatterType(HCSegmentedScrubberCell::TimecodeFormatterType);
        plat::objectCast<HCTimecodeFormatter>(cell->formatter())->setTimecodeFormat(format.timecodeFormat);
        cell->setStyle(style);
        // The timecode formats all get the same value, 1 hour, 2 minutes, 3 seconds and 4 frames,
        // so the rows differ by format alone.
        Ref<HCExtendedTimecode> value = HCExtendedTimecode::create();
        value->setSMPTEHours(1);
        value->setSMPTEMinutes(2);
        value->setSMPTESeconds(3);
        value->setSMPTEFrames(4);
        cell->setObjectValue(plat::Value(value));
        return cell;
    }

    // Puts one sample on the sheet: makes the cell, gives it a control, brings it into the wanted
    // state and lays it out. The state comes after the control, because focus and rollover concern
    // a cell that is already in a view.
    void place(
        const Ref<plat::View>& content, const plat::Rect& frame, const Format& format, std::uint64_t style, State state)
    {
        Ref<HCSegmentedScrubberCell> cell = makeCell(format, style);
        // A segmented scrubber takes its cell back to the bezel style; the table-cell style
        // stands in a plain control here, as it would in a table's row.
        Ref<plat::Control> control;
        if (style == HCSegmentedScrubberCell::TableCellStyle) {
            control = plat::Control::create(frame);
            control->setCell(cell);
            cell->setControlView(control);
        } else {
            control = SheetScrubber::create(frame, cell, state == State::Rollover);
        }
        content->addSubview(control);
        switch (state) {
        case State::Rollover:
            cell->setRolloverState(1);
            break;
        case State::Selected:
            // A segment has to be selected before focusSelectedSegment has one to focus.
            cell->setDefaultSegmentSelectionIfNecessary(true);
            cell->setHasFocus(true);
            cell->focusSelectedSegment();
            break;
        case State::Disabled:
            cell->setEnabled(false);
            break;
        case State::Normal:
            break;
        }
        // The layout is redone last, so that it takes in the style, value and state set above and
        // the control's final bounds.
        cell->invalidateLayout();
        cell->updateSegmentLayoutWithFrame(control->bounds());
    }

} // namespace

// Fills an off-screen sheet from the top down, one band per style and the number scrubbers at the
// foot, then writes it as scrubbers.png into `folder`. A failed write is printed and not passed on
// to the caller.
void scrubbersSheet(const std::string& folder)
{
    print("\n== Scrubbers");
    registerScrubbersClasses();
    Ref<plat::Window> window = plat::Window::create(makeRect(100, 100, 940, 680), plat::WindowStyleMask::Titled);
    window->setTitle("Scrubbers");
    window->setAppearance(Halcyon::mainAppearance());
    window->setBackgroundColor(HCColor::windowBackgroundColor());
    Ref<plat::View> content = window->contentView();

    constexpr const char* StyleNames[] = { "Bezel", "Display", "Table cell", "Revealed" };
    constexpr const char* StateNames[] = { "normal", "rollover", "selected segment", "disabled" };
    constexpr State States[] = { State::Normal, State::Rollover, State::Selected, State::Disabled };
    // The columns are 200 points apart and the samples 180 wide, which leaves 20 between them; the
    // last ends at 910 of the window's 940.
    const double columnX[] = { 130, 330, 530, 730 };
    for (int s = 0; s < 4; ++s)
        label(content, makeRect(columnX[s], 650, 190, 16), StateNames[s]);

    // One band per style, one row per format; the display style's 24-point text takes more room.
    double top = 640;
    // The counter is both the style value and the index into StyleNames, so the names have to stay
    // in the order of the style constants.
    for (std::uint64_t style = 0; style < 4; ++style) {
        const bool display = style == HCSegmentedScrubberCell::DisplayStyle;
        const double rowHeight = display ? 34 : 24;
        label(content, makeRect(20, top - 16, 110, 16), StyleNames[style]);
        const int rows = display ? 2 : 5;
        for (int f = 0; f < rows; ++f) {
            // Leaves 18 points for the band's caption, then goes down a row at a time. In the
            // first band, with top at 640, the rows run from 598 down to 502.
            const double y = top - 18 - (f + 1) * rowHeight;
            label(content, makeRect(30, y + 3, 100, 16), Formats[f].name);
            for (int s = 0; s < 4; ++s)
                place(content, makeRect(columnX[s], y, 180, display ? 32 : 22), Formats[f], style, States[s]);
        }
        // The extra 30 covers the caption and the gap between bands. The tops are 640, 490, 392
        // and 242, so the last row stands at 104, clear of the number scrubbers.
        top -= rows * rowHeight + 30;
    }

    // Number scrubbers at the three sizes.
    label(content, makeRect(20, 40, 300, 16), "Number scrubbers: regular, small, mini");
    const plat::ControlSize sizes[] = { plat::ControlSize::Regular, plat::ControlSize::Small, plat::ControlSize::Mini };
    double x = 20;
    for (plat::ControlSize size : sizes) {
        Ref<HCScrubber> scrubber = HCScrubber::create(makeRect(x, 12, 110, 22));
        scrubber->cell()->setControlSize(size);
        // The height is asked for after the control size is set, because it depends on it; the
        // width stays at 110.
        scrubber->setFrameSize({ 110, scrubber->_expectedHeight() });
        scrubber->scrubberCell()->setObjectValue(plat::Value(42.5));
        content->addSubview(scrubber);
        x += 130;
    }

    window->orderFront(nullptr);
    const std::string file = (std::filesystem::path(folder) / "scrubbers.png").string();
    plat::Error error;
    if (window->snapshot(file, &error))
        print("scrubber sheet written to " + file);
    else
        print("could not write the scrubber sheet: " + error.localizedDescription());
    window->orderOut(nullptr);
}

} // namespace demo
