// The framework's colour well: combo geometry, its archive, styles, the start and end of colour
// changes, the sticky colour space and the first-responder observation.
#include "ControlsTestSupport.h"
#include "Framework/Controls/HCColorWell.h"
#include "Framework/Controls/HCPopUpButton.h"
#include "Framework/Controls/HCTransientColorPicker.h"
#include "Platform/Foundation/Archive.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Graphics/BitmapImage.h"
#include "Platform/Graphics/Checkerboard.h"
#include "Platform/Graphics/Color.h"
#include "Platform/Graphics/PatternColor.h"
#include "Platform/UI/ColorPanel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

using namespace plat;

namespace {

// Comparing rectangles as text lets one string literal state a whole expected rectangle, and a
// failed check prints both in readable form.
std::string rectText(const Rect& r)
{
    return stringFromRect(r);
}

// The view's centre in its window's coordinates.
Point centreOf(const View& view)
{
    // The midpoint is taken in the view's own bounds and then converted, with nullptr standing for
    // the window. A click aimed this way still lands on the well after its frame has been moved.
    const Rect b = view.bounds();
    return view.convertPointToView({ midX(b), midY(b) }, nullptr);
}

// Writes a well's archive as another version would: the platform's part, then what `extra` adds.
class WellWriter : public ColorWell {
    PLAT_OBJECT(WellWriter, ColorWell)
public:
    // The constructor takes just the frame, so `extra` is stored afterwards. Encoding before that
    // would call an empty std::function, which throws. `create` is therefore the way to make a
    // writer.
    static Ref<WellWriter> create(const Rect& frame, std::function<void(Coder&)> extra)
    {
        Ref<WellWriter> writer = makeControl<WellWriter>(frame);
        writer->m_extra = std::move(extra);
        return writer;
    }
    // The base is the platform's ColorWell and not HCColorWell, so nothing of the framework's own
    // part gets into the archive unless `m_extra` writes it. That is how a row can leave out the
    // version altogether.
    void encodeWithCoder(Coder& coder) const override
    {
        ColorWell::encodeWithCoder(coder);
        m_extra(coder);
    }

protected:
    using ColorWell::ColorWell;

private:
    // Runs at each encoding, not at creation. Whatever the callable captures by reference must
    // still be alive when the writer is archived.
    std::function<void(Coder&)> m_extra;
};
PLAT_DEFINE_CLASS(WellWriter)

Ref<HCColorWell> decodeAsWell(const Ref<Object>& written)
{
    // The writer's archive names the framework's class, so decoding makes a framework well.
    written->objectClass().setArchivedName("HCColorWell");
    // The name is set on the class, not on this one object, and must be in place before the
    // archive is written.
    Error error;
    std::optional<Data> data = KeyedArchiver::archivedData(Value(written), &error);
    // EXPECT and not ASSERT, because a fatal assertion returns without a value and this function
    // returns a Ref. The failure is recorded here, null goes back, and the caller's ASSERT_TRUE
    // stops the test.
    EXPECT_TRUE(data) << error.localizedDescription();
    if (!data)
        return nullptr;
    return objectCast<HCColorWell>(KeyedUnarchiver::unarchivedObject(*data, &error).object());
}

// A target that records the well's start and end messages.
class ChangeRecorder : public Object, public HCColorWellTrackingAdditions {
    PLAT_OBJECT(ChangeRecorder, Object)
public:
    // The drag tests pass false and still expect "start" and "end", so the answer given here does
    // not decide whether the messages arrive.
    static Ref<ChangeRecorder> create(bool implements) { return makeObject<ChangeRecorder>(implements); }
    // The start, action and end messages all append to the same vector, so its order is the order
    // in which they arrived.
    void startColorChange(HCColorWell&) override { calls.push_back("start"); }
    void endColorChange(HCColorWell&) override { calls.push_back("end"); }
    bool implementsColorChangeMethods() const override { return m_implements; }
    // Reached through the selector "changed:", which SetUp binds to this method. A test sees
    // "action" only if it has also set that selector as the well's action.
    void changed(const Ref<Object>&) { calls.push_back("action"); }
    std::vector<std::string> calls;

protected:
    explicit ChangeRecorder(bool implements)
        : m_implements(implements)
    {
    }

private:
    bool m_implements;
};
PLAT_DEFINE_CLASS(ChangeRecorder)

class ColorWellTest : public controlstest::ControlsTest {
protected:
    void SetUp() override
    {
        // The base fixture is set up first. The reset then clears what the class keeps for the
        // whole process, so a test can count on starting without, for instance, a sticky colour
        // space.
        ControlsTest::SetUp();
        HCColorWell::_resetProcessState();
        ChangeRecorder::staticClass().addAction(Selector("changed:"), &ChangeRecorder::changed);
    }
    void TearDown() override
    {
        // The tests leave their windows and the panel up; they go before the fixture checks.
        for (const Ref<Window>& window : Window::allWindows())
            window->orderOut(nullptr);
        // Static state of the class would otherwise reach the next test. It goes before the base
        // TearDown, which makes the fixture's checks.
        HCColorWell::_resetProcessState();
        ControlsTest::TearDown();
    }

    // A window with a standard well in it.
    std::pair<Ref<Window>, Ref<HCColorWell>> wellInWindow()
    {
        // Both references go to the caller. The well starts in the standard style, so a test that
        // wants the combo parts must call setColorWellStyle(2) itself.
        Ref<Window> window = makeWindow();
        Ref<HCColorWell> well = HCColorWell::create(makeRect(10, 10, 44, 23));
        window->contentView()->addSubview(well);
        return { window, well };
    }

    // The grey levels of a combo well's arrow part as its window shows it, rows from the top.
    static std::vector<std::vector<int>> arrowPartGreys(Window& window, const HCColorWell& well)
    {
        // Drawing comes first so that the backing store holds the well's present state. Without it
        // the pixels could be those of an earlier look.
        window.display();
        const Rect part = well.assetBoundsForComboRightPart();
        std::vector<std::vector<int>> rows;
        // View coordinates grow upwards, so the loop starts at the top. For a part of {{43, 0},
        // {17, 25}} y runs from 24 down to 0 and x from 43 to 59, which gives 25 rows of 17 greys.
        for (double y = maxY(part) - 1; y >= minY(part); --y) {
            std::vector<int> row;
            for (double x = minX(part); x < maxX(part); ++x) {
                // The half point aims at the middle of a pixel. The casts below cut off the
                // fraction, and a sample on a pixel's edge could fall into its neighbour.
                const Point base = well.convertPointToView({ x + 0.5, y + 0.5 }, nullptr);
                // The store's rows count from the top while the window's y counts from the bottom,
                // hence height minus y. A base y of 34.5 in a window 200 high gives 165.5, so row
                // 165. One store pixel per point is assumed.
                const auto pixel = window.backingStore()->pixelAt(
                    static_cast<std::size_t>(base.x), static_cast<std::size_t>(window.frame().size.height - base.y));
                // The grey is the whole-number mean of elements 1 to 3; element 0 is left out.
                row.push_back((pixel[1] + pixel[2] + pixel[3]) / 3);
            }
            rows.push_back(std::move(row));
        }
        return rows;
    }

    // Runs the loop's zero-delay performs of the default mode.
    void runDefaultMode() { RunLoop::main().runMode(DefaultRunLoopMode, DistantPast); }
};

} // namespace

// The expected numbers come from a row 25 high with an arrow part 17 wide and a separator of 1, so
// the left part is the width less 18: 60 gives 42 and 40 gives 22.
TEST_F(ColorWellTest, ComboGeometryFollowsTheMetrics)
{
    struct Row {
        const char* name;
        Rect frame;
        const char *left, *separator, *right, *swatchArea, *swatch;
    };
    // The row's y is half the spare height, rounded down: (30 - 25) / 2 = 2.5 gives 2, and (21 -
    // 25) / 2 gives -2. The swatch area starts 1 in and 4 up from the left part and is 25 - 4 - 2
    // = 19 high. The swatch is that area less 1 on each side, so 41 by 19 becomes 39 by 17.
    const Row rows[] = {
        { "exactly the row's height", makeRect(0, 0, 60, 25), "{{0, 0}, {42, 25}}", "{{42, 0}, {1, 25}}",
            "{{43, 0}, {17, 25}}", "{{1, 4}, {41, 19}}", "{{2, 5}, {39, 17}}" },
        { "taller: the row in the middle, rounded down", makeRect(0, 0, 60, 30), "{{0, 2}, {42, 25}}",
            "{{42, 2}, {1, 25}}", "{{43, 2}, {17, 25}}", "{{1, 6}, {41, 19}}", "{{2, 7}, {39, 17}}" },
        { "lower: the row grows past the bounds", makeRect(0, 0, 40, 21), "{{0, -2}, {22, 25}}", "{{22, -2}, {1, 25}}",
            "{{23, -2}, {17, 25}}", "{{1, 2}, {21, 19}}", "{{2, 3}, {19, 17}}" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Ref<HCColorWell> well = HCColorWell::create(row.frame);
        well->setColorWellStyle(2);
        EXPECT_EQ(rectText(well->assetBoundsForComboLeftPart()), row.left);
        EXPECT_EQ(rectText(well->assetBoundsForComboSeparator()), row.separator);
        EXPECT_EQ(rectText(well->assetBoundsForComboRightPart()), row.right);
        EXPECT_EQ(rectText(well->boundsForComboLeftPart()), row.swatchArea);
        EXPECT_EQ(rectText(well->boundsForColorSwatch()), row.swatch);
    }
    // This well is never switched to the combo style, so the hit test is expected to work from the
    // geometry alone. At width 60 the separator covers x from 42 to 43: 42.5 counts as the arrow
    // and 41.5 still belongs to the swatch side.
    Ref<HCColorWell> well = HCColorWell::create(makeRect(0, 0, 60, 25));
    EXPECT_TRUE(well->comboButtonContainsPoint({ 42.5, 10 })) << "the separator belongs to the arrow";
    EXPECT_TRUE(well->comboButtonContainsPoint({ 59, 24 }));
    EXPECT_FALSE(well->comboButtonContainsPoint({ 41.5, 10 }));
    // The second well has an empty frame, which shows that the shared record does not depend on a
    // well's size.
    EXPECT_EQ(HCColorWell::_metricsForColorWell(*well), HCColorWell::_metricsForColorWell(*HCColorWell::create({})))
        << "one record per class";
    // The same 4 is the gap below the swatch area in the first row of the table above.
    EXPECT_EQ(HCColorWell::_metricsForColorWell(*well)->colorWellBottomMargin(), 4);
}

TEST_F(ColorWellTest, DecodingReadsTheVersionAndStyleAndRaisesLowComboWells)
{
    struct Row {
        const char* name;
        bool writesVersion;
        std::int32_t version;
        std::int32_t style;
        double height;
        std::uint32_t expectedStyle;
        double expectedHeight;
    };
    // Style 10 is binary 1010; its low three bits are 010, so it reads as 2 and the height rises
    // from 20 to 25. Style 5 is 101 and stays 5. As that is not the combo style, its height of 20
    // is left alone.
    const Row rows[] = {
        { "no version reads as 1: a standard well", false, 0, 2, 20, 1, 20 },
        { "version 1 ignores the style", true, 1, 2, 20, 1, 20 },
        { "a combo well below 25 points is raised", true, 2, 2, 20, 2, 25 },
        { "a taller combo well keeps its height", true, 2, 2, 30, 2, 30 },
        { "only the low three bits are the style", true, 2, 10, 20, 2, 25 },
        { "an unknown style stays as it is", true, 2, 5, 20, 5, 20 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The callable holds `row` by reference, which is fine because the writer is archived
        // within the same turn of the loop.
        Ref<WellWriter> writer = WellWriter::create(makeRect(5, 6, 70, row.height), [&](Coder& coder) {
            if (row.writesVersion)
                coder.encodeInt32(row.version, "NSQorColorWellVersion");
            // The style is written in every row, even where it must be ignored. A result of 1
            // therefore comes from the version and not from a missing value.
            coder.encodeInt32(row.style, "NSQorColorWellStyle");
        });
        Ref<HCColorWell> well = decodeAsWell(writer);
        ASSERT_TRUE(well);
        EXPECT_EQ(well->colorWellStyle(), row.expectedStyle);
        EXPECT_EQ(well->frame().size.height, row.expectedHeight);
        // Raising a combo well changes its height alone; the width written is the width read.
        EXPECT_EQ(well->frame().size.width, 70);
        EXPECT_EQ(well->colorPickerStyle(), 0u);
    }
}

TEST_F(ColorWellTest, ArchivesRoundTripInBothForms)
{
    Ref<HCColorWell> well = HCColorWell::create(makeRect(0, 0, 50, 25));
    well->setColorWellStyle(2);
    // A value other than 0 is needed here: the 0 expected after decoding then shows that the style
    // was left out of the archive, not that it was saved as 0.
    well->setColorPickerStyle(1);
    well->setColor(Color::sRGB(1, 0.5, 0));
    // The same well goes through both archive forms, so a value that is written or read in just
    // one of them fails under that form's trace name.
    for (bool keyed : { true, false }) {
        SCOPED_TRACE(keyed ? "keyed" : "sequential");
        Error error;
        std::optional<Data> data
            = keyed ? KeyedArchiver::archivedData(Value(well), &error) : Archiver::archivedData(Value(well), &error);
        ASSERT_TRUE(data) << error.localizedDescription();
        Ref<HCColorWell> back = objectCast<HCColorWell>(
            (keyed ? KeyedUnarchiver::unarchivedObject(*data, &error) : Unarchiver::unarchivedObject(*data, &error))
                .object());
        ASSERT_TRUE(back) << error.localizedDescription();
        EXPECT_EQ(back->colorWellStyle(), 2u);
        EXPECT_EQ(back->colorPickerStyle(), 0u) << "the picker style is not archived";
        EXPECT_TRUE(back->color()->isEqual(*well->color()));
    }
}

TEST_F(ColorWellTest, TheComboStyleKeepsTheBorderedSettingAside)
{
    Ref<HCColorWell> well = HCColorWell::create(makeRect(0, 0, 50, 25));
    EXPECT_TRUE(well->isOpaque());
    well->setBordered(false);
    EXPECT_FALSE(well->isOpaque());
    well->setColorWellStyle(2);
    // The framework's isBordered answers with the setting kept aside, while the qualified call
    // below asks the platform's class directly. The two differ for as long as the well is a combo
    // well.
    EXPECT_FALSE(well->isBordered()) << "the saved setting";
    EXPECT_TRUE(well->ColorWell::isBordered()) << "a combo well is bordered underneath";
    // The platform's value was already true, so the next check would hold either way. That this
    // call reached the saved setting shows after the return to style 1, where isBordered has
    // turned from false to true.
    well->setBordered(true);
    EXPECT_TRUE(well->ColorWell::isBordered());
    EXPECT_FALSE(well->isOpaque()) << "no combo well is opaque";
    well->setColorWellStyle(1);
    EXPECT_TRUE(well->isBordered()) << "the setting made while combo is applied on return";
    EXPECT_TRUE(well->isOpaque());
    // By now the well is standard and bordered, so being disabled is the one thing that can take
    // its opacity away.
    well->setEnabled(false);
    EXPECT_FALSE(well->isOpaque());
}

TEST_F(ColorWellTest, OneDragInThePanelGivesOneStartAndOneEnd)
{
    auto [window, well] = wellInWindow();
    Ref<ChangeRecorder> recorder = ChangeRecorder::create(false);
    well->setTarget(recorder);
    well->setAction(Selector("changed:"));
    window->makeKeyAndOrderFront(nullptr);
    inject().click(*window, centreOf(*well));
    handleEvents();
    // Fatal checks from here to the panel's target: if the click had not joined the well and the
    // panel, the drag below would prove nothing.
    ASSERT_TRUE(well->isActive());
    Ref<ColorPanel> panel = ColorPanel::sharedColorPanel();
    ASSERT_TRUE(panel->isVisible()) << "a click brings the panel forward";
    ASSERT_EQ(panel->targetWell(), well);

    const Rect wheel = panel->colorWheel()->frame();
    // The wheel's frame is used as panel coordinates without conversion, so this relies on the
    // wheel's superview sharing the window's origin. The drag goes from the centre 40 to the right
    // and 10 up.
    inject().drag(*panel, { midX(wheel), midY(wheel) }, { midX(wheel) + 40, midY(wheel) + 10 });
    handleEvents();
    // The end message is a zero-delay perform of the default mode, so one that is still pending
    // goes out here, before the list is compared.
    runDefaultMode();
    // The six actions depend on how many events the injected drag produces, so this list changes
    // along with the helper. What the test is about is the single start before them and the single
    // end after.
    EXPECT_EQ(recorder->calls,
        (std::vector<std::string> { "start", "action", "action", "action", "action", "action", "action", "end" }));
    EXPECT_FALSE(well->flags().startedColorChange);
}

TEST_F(ColorWellTest, OneDragOfAComponentSliderGivesOneStartAndOneEnd)
{
    auto [window, well] = wellInWindow();
    Ref<ChangeRecorder> recorder = ChangeRecorder::create(false);
    well->setTarget(recorder);
    well->setAction(Selector("changed:"));
    // Red starts low so that a drag to the right has room to raise it; the last check compares
    // against this 0.2.
    well->setColor(Color::calibratedRGB(0.2, 0.2, 0.2));
    window->makeKeyAndOrderFront(nullptr);
    well->activate(true);
    Ref<ColorPanel> panel = ColorPanel::sharedColorPanel();
    ASSERT_EQ(panel->targetWell(), well);
    ASSERT_FALSE(panel->componentSliders().empty());
    const Ref<Slider> first = panel->componentSliders().front();
    // The drag has to begin on the knob, whose place depends on the slider's value, so the cell is
    // asked for it. The point is then converted to window coordinates, which is what the injected
    // events use.
    const Rect knob = first->sliderCell()->knobRectForFrame(first->bounds());
    const Point from = first->convertPointToView({ midX(knob), midY(knob) }, nullptr);
    inject().drag(*panel, from, { from.x + 60, from.y });
    handleEvents();
    runDefaultMode();
    // The size is checked fatally before front and back are read. The recorder adds only three
    // words, so four entries with one start and one end leave at least two actions between them.
    ASSERT_GE(recorder->calls.size(), 4u);
    EXPECT_EQ(recorder->calls.front(), "start");
    EXPECT_EQ(recorder->calls.back(), "end");
    EXPECT_EQ(std::count(recorder->calls.begin(), recorder->calls.end(), "start"), 1);
    EXPECT_EQ(std::count(recorder->calls.begin(), recorder->calls.end(), "end"), 1);
    EXPECT_GT(well->color()->redComponent(), 0.2);
}

TEST_F(ColorWellTest, AFirstChangeWithTheMouseUpSendsNeitherMessage)
{
    auto [window, well] = wellInWindow();
    Ref<ChangeRecorder> recorder = ChangeRecorder::create(false);
    well->setTarget(recorder);
    well->setAction(Selector("changed:"));
    // Joins the well to the panel without a click and without showing the panel. The test orders
    // it front itself further down.
    well->activateAsTransient();
    Ref<ColorPanel> panel = ColorPanel::sharedColorPanel();
    EXPECT_FALSE(panel->isVisible()) << "a transient activation leaves the panel hidden";
    EXPECT_FALSE(HCColorWell::colorPanelHidingSwitch());

    window->makeKeyAndOrderFront(nullptr);
    panel->orderFront(nullptr);
    const Rect swatches = panel->swatches()->frame();
    // Only the press is sent, 5 points inside the corner of the swatches. The start, the action
    // and the end must all come from it, with no release yet.
    inject().mouseDown(*panel, { minX(swatches) + 5, minY(swatches) + 5 });
    handleEvents();
    EXPECT_EQ(recorder->calls, (std::vector<std::string> { "start", "action", "end" }))
        << "a swatch picks on the click; the end follows the event";
    // Emptied so that the next list holds the second change alone.
    recorder->calls.clear();

    // A change that comes with a left-mouse-up: the panel's event is the release.
    inject().mouseUp(*panel, { minX(swatches) + 5, minY(swatches) + 5 });
    handleEvents();
    // Called directly once the release has been handled. With the mouse up there is no drag to
    // bracket, so the action goes out without a start, the flag stays clear and no end is
    // scheduled.
    well->_takeColorFrom(panel, true);
    EXPECT_EQ(recorder->calls, (std::vector<std::string> { "action" }));
    EXPECT_FALSE(well->flags().startedColorChange);
    EXPECT_EQ(RunLoop::main().performCount(), 0u) << "no end message is scheduled";
}

TEST_F(ColorWellTest, ACapturedTargetHearsTheEndAfterTheTargetChanges)
{
    Ref<HCColorWell> well = HCColorWell::create(makeRect(0, 0, 44, 23));
    Ref<ChangeRecorder> first = ChangeRecorder::create(true);
    Ref<ChangeRecorder> second = ChangeRecorder::create(true);
    well->setTarget(first);
    Ref<ColorPanel> panel = ColorPanel::sharedColorPanel();
    // The start goes to `first` and the end is only scheduled, which leaves a gap in which the
    // target can be swapped. No action selector is set, so neither list can hold "action".
    well->_takeColorFrom(panel, false);
    EXPECT_EQ(well->capturedTarget(), first);
    well->setTarget(second);
    // `second` is the well's target by the time the end is sent, yet the end must go to the
    // receiver of the start. Otherwise one object would see a start without an end and another an
    // end without a start.
    runDefaultMode();
    EXPECT_EQ(first->calls, (std::vector<std::string> { "start", "end" }));
    EXPECT_TRUE(second->calls.empty());
    // The captured target lasts for one change only; once the end is out the well lets go of it.
    EXPECT_FALSE(well->capturedTarget());
}

TEST_F(ColorWellTest, WithoutATargetTheMainWindowsFirstResponderHearsTheMessages)
{
    Ref<ColorPanel> panel = ColorPanel::sharedColorPanel();
    Ref<HCColorWell> well = HCColorWell::create(makeRect(0, 0, 44, 23));
    well->_takeColorFrom(panel, false);
    // Lets the scheduled end run. Clearing the flag must not depend on finding a receiver, or the
    // next change would look like part of this one.
    runDefaultMode();
    EXPECT_FALSE(well->flags().startedColorChange) << "no receiver: the change still starts and ends";
}

TEST_F(ColorWellTest, TheStickyColourSpaceFollowsTheLastColourTaken)
{
    auto [window, well] = wellInWindow();
    window->makeKeyAndOrderFront(nullptr);
    // Holds only because SetUp has reset the process state, as the sticky space belongs to the
    // class and not to a well.
    EXPECT_FALSE(HCColorWell::stickyColorSpace());
    inject().mouseDown(*window, centreOf(*well), ModifierFlag::Shift);
    handleEvents();
    EXPECT_EQ(HCColorWell::stickyColorSpace(), ColorSpace::sRGB()) << "the first click starts it in sRGB";
    EXPECT_EQ(well->color()->colorSpace(), ColorSpace::sRGB()) << "and converts the well's grey";

    Ref<ColorPanel> panel = ColorPanel::sharedColorPanel();
    // A grey space differs from the sRGB set by the click, so the check below can tell whether the
    // sticky space really followed.
    panel->setColor(Color::genericGray(0.25));
    well->_takeColorFrom(panel, false);
    EXPECT_EQ(HCColorWell::stickyColorSpace(), ColorSpace::genericGray());

    // A pattern colour has no space a well could convert into; the sticky space stays.
    CheckerboardParameters squares;
    panel->setColor(PatternColor::create(makeCheckerboardImage(squares, makeRect(0, 0, 8, 8))));
    well->_takeColorFrom(panel, false);
    EXPECT_EQ(HCColorWell::stickyColorSpace(), ColorSpace::genericGray());

    HCColorWell::disableStickyColorSpace();
    // Again a colour in another space, so that a switch without effect would show as a change away
    // from generic grey.
    panel->setColor(Color::deviceRGB(0, 0, 1));
    well->_takeColorFrom(panel, false);
    EXPECT_EQ(HCColorWell::stickyColorSpace(), ColorSpace::genericGray()) << "switched off";
    // The switch is static, so it is turned back on before leaving. The default mode is then run
    // so that no end message from the direct calls above stays scheduled.
    HCColorWell::enableStickyColorSpace();
    runDefaultMode();
}

TEST_F(ColorWellTest, DisabledWellsOpenNoPicker)
{
    auto [window, well] = wellInWindow();
    well->setEnabled(false);
    window->makeKeyAndOrderFront(nullptr);
    // Control-click and right-click are both tried on the disabled well. The one window counted
    // below is the test's own.
    inject().click(*window, centreOf(*well), ModifierFlag::Control);
    inject().rightClick(*window, centreOf(*well));
    handleEvents();
    EXPECT_FALSE(well->isActive());
    EXPECT_EQ(Window::allWindows().size(), 1u) << "no picker window was made";
}

TEST_F(ColorWellTest, AFirstResponderChangeCancelsThePendingEnd)
{
    Ref<Window> window = makeWindow();
    Ref<HCColorWell> well = HCColorWell::create(makeRect(10, 10, 44, 23));
    Ref<View> field = View::create(makeRect(60, 10, 40, 20));
    window->contentView()->addSubview(well);
    window->contentView()->addSubview(field);
    Ref<ChangeRecorder> recorder = ChangeRecorder::create(false);
    well->setTarget(field);
    well->registerForFirstResponderChanges();
    EXPECT_EQ(well->observableWindow(), window);
    // Captured by reference in the observer and declared before the token, so it outlives the
    // token when the test's locals are destroyed in reverse order.
    int cancels = 0;
    ObserverToken token = NotificationCenter::defaultCenter()->addObserver(
        std::string(HCColorWellCancelNotificationName), well, [&](const Notification&) { ++cancels; });
    well->_takeColorFrom(ColorPanel::sharedColorPanel(), false);
    EXPECT_EQ(RunLoop::main().performCount(), 1u);
    // Two changes in a row: whichever view was first responder before, at least one of them is a
    // real change. Either may post the notification, so the count is checked as at least one.
    window->makeFirstResponder(nullptr);
    window->makeFirstResponder(well);
    EXPECT_EQ(RunLoop::main().performCount(), 0u) << "the end message is dropped";
    EXPECT_GE(cancels, 1);

    // The window going away first ends the observation safely.
    window = nullptr;
    field = nullptr;
    well->removeFromSuperview();
    well = nullptr;
}

TEST_F(ColorWellTest, TheArrowPartIsABareDownArrowOverThePartsBackground)
{
    auto [window, well] = wellInWindow();
    // The same size as the first row of the geometry test, so the arrow part is {{43, 0}, {17,
    // 25}}: 17 columns and 25 rows of greys.
    well->setFrame(makeRect(10, 10, 60, 25));
    well->setColorWellStyle(2);
    EXPECT_FALSE(well->rightPathDrawingCell()) << "made on the first drawing";

    struct Look {
        int background;
        int darkest;
    };
    // The corner pixel is the part's background; the arrow is what is well darker than it.
    auto look = [&] {
        // Each call draws the window again, so a Look shows the well in its state at that moment.
        // The Looks below must be taken between the changes of state.
        const auto rows = arrowPartGreys(*window, *well);
        int darkest = 255;
        for (const auto& row : rows)
            for (int grey : row)
                darkest = std::min(darkest, grey);
        return Look { rows.front().front(), darkest };
    };

    const auto rows = arrowPartGreys(*window, *well);
    // Asked for only after the drawing above, since that is what makes the cell.
    Ref<HCPopUpButtonCell> cell = well->rightPathDrawingCell();
    ASSERT_TRUE(cell);
    EXPECT_TRUE(cell->pullsDown());
    EXPECT_FALSE(cell->isBordered());
    EXPECT_FALSE(cell->isBezeled());
    EXPECT_EQ(cell->title(), "");
    EXPECT_FALSE(cell->controlView()) << "lent the well for the drawing only";

    const int background = rows.front().front();
    // The box starts inside out, so the first dark pixel sets all four sides. If none is found,
    // top stays at rows.size() and the assertion below stops the test before the unsigned right -
    // left + 1 can wrap round.
    std::size_t top = rows.size(), bottom = 0, left = rows.front().size(), right = 0;
    for (std::size_t r = 0; r < rows.size(); ++r)
        for (std::size_t c = 0; c < rows[r].size(); ++c)
            if (rows[r][c] < background - 60) {
                top = std::min(top, r);
                bottom = std::max(bottom, r);
                left = std::min(left, c);
                right = std::max(right, c);
            }
    ASSERT_LT(top, rows.size()) << "an arrow is drawn";
    EXPECT_GE(right - left + 1, 6u) << "about seven points wide";
    EXPECT_LE(right - left + 1, 10u);
    EXPECT_LE(bottom - top + 1, 6u) << "and a few high";
    // The part is 17 wide, so its middle is 8.5. An arrow in columns 5 to 11 is 11 - 5 + 1 = 7
    // wide with its middle at 8, which is within the 1.5 allowed.
    EXPECT_NEAR((left + right) / 2.0, rows.front().size() / 2.0, 1.5) << "in the middle of the part";
    EXPECT_NEAR((top + bottom) / 2.0, rows.size() / 2.0, 2.0);
    // Pointing down: the top row holds the two arm ends, the bottom row only the tip.
    auto darkColumns = [&](std::size_t r) {
        std::vector<std::size_t> columns;
        for (std::size_t c = 0; c < rows[r].size(); ++c)
            if (rows[r][c] < background - 60)
                columns.push_back(c);
        return columns;
    };
    // Taken from the top and bottom rows of the box, and both must be non-empty before front and
    // back are read.
    const auto ends = darkColumns(top);
    const auto tip = darkColumns(bottom);
    ASSERT_FALSE(ends.empty());
    ASSERT_FALSE(tip.empty());
    // For columns 5 to 11 the top row must reach 6 or less and 10 or more, while the bottom row
    // must keep within 7 to 9. An arrow pointing up or a plain block would fail this.
    EXPECT_LE(ends.front(), left + 1);
    EXPECT_GE(ends.back(), right - 1);
    EXPECT_GE(tip.front(), left + 2);
    EXPECT_LE(tip.back(), right - 2);

    // The baseline for the two comparisons below, taken while the well is enabled and not active.
    const Look inactive = look();
    well->activateAsTransient();
    const Look active = look();
    EXPECT_LT(active.background, inactive.background - 20) << "an active well shows its arrow pressed";
    // Deactivated before it is disabled, so that the third Look differs from the baseline in the
    // enabled state alone. The equal backgrounds confirm that the pressed look is gone.
    well->deactivate();
    well->setEnabled(false);
    const Look disabled = look();
    EXPECT_EQ(disabled.background, inactive.background);
    EXPECT_GT(disabled.darkest, inactive.darkest) << "a disabled arrow is lighter";
    EXPECT_LT(disabled.darkest, disabled.background) << "but still shown";

    well->setColorWellStyle(1);
    EXPECT_FALSE(well->rightPathDrawingCell()) << "dropped with the combo style";
}
