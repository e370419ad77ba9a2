// The segmented scrubber cell: construction and formatter types, value and change notices,
// segment selection and its repair, the text layout and colour runs, the text offset cache,
// styles, colours and the bezel geometry.
#include "ScrubbersTestSupport.h"

#include "Framework/Controls/HCButtonCell.h"
#include "Framework/Core/HCColor.h"
#include "Framework/Core/HCPlatformExtensions.h"
#include "Framework/Timecode/HCExtendedTimecode.h"
#include "Framework/Timecode/HCScrubbableNumberFormatter.h"
#include "Framework/Timecode/HCTimecodeFormatter.h"
#include "Framework/Timecode/HCTimecodeFormatterDefaults.h"
#include "Platform/Foundation/AssertionHandler.h"
#include "Platform/Foundation/Exception.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Graphics/Color.h"
#include "Platform/Graphics/Font.h"
#include "Platform/Graphics/LayoutManager.h"
#include "Platform/UI/View.h"
#include "Platform/UI/Window.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace plat;
using namespace scrubberstest;

namespace {

using Cell = HCSegmentedScrubberCell;

// A formatter whose answers the test sets: `count` segments tagged 10, 11, ... whose index for a
// tag is `indexAnswer` when set.
class FixedFormatter : public Formatter, public HCScrubbableFormatter {
    PLAT_OBJECT(FixedFormatter, Formatter)
public:
    static Ref<FixedFormatter> create() { return makeObject<FixedFormatter>(); }
    // The text is the same for any value. The substring ranges further down index into it, so the
    // two have to change together.
    std::string stringForObjectValue(const Value&) const override { return "12:34"; }
    bool getObjectValue(Value*, std::string_view, std::string*) override { return false; }
    std::int64_t segmentCountInObjectValue(const Value&) const override { return count; }
    std::int64_t segmentTagForIndex(std::int64_t index, const Value&) const override { return 10 + index; }
    // A set `indexAnswer` is returned for every tag, the default tag included, which lets a test
    // report an index outside the segments. Without it and with a count of 2, tag 10 gives 0, tag
    // 11 gives 1 and tag 99 gives -1.
    std::int64_t segmentIndexForTag(std::int64_t tag, const Value&) const override
    {
        if (indexAnswer)
            return *indexAnswer;
        return tag >= 10 && tag < 10 + count ? tag - 10 : -1;
    }
    std::int64_t segmentFieldWidthForTag(std::int64_t, const Value&) const override { return 2; }
    // The default is the second segment, not the first, so a repaired selection can be told from
    // one that simply fell back to index 0.
    std::int64_t defaultSelectedSegmentTagInObjectValue(const Value&) const override { return 11; }
    void segmentWithTag(std::int64_t, bool*, bool*, const Value&) const override { }
    Range substringRangeForSegmentWithTag(std::int64_t tag, const Value&) const override
    {
        // In \"12:34\" the range from 0 covers 12 and the range from 3 covers 34. The colon at
        // index 2 belongs to neither segment, and other tags get an empty range.
        return tag == 10 ? Range { 0, 2 } : (tag == 11 ? Range { 3, 2 } : Range { 0, 0 });
    }
    // The output value is left as it was, so these tests cannot step a segment through this
    // formatter.
    void getObjectValueIncrementingSegmentWithTag(Value*, std::int64_t, std::int64_t, const Value&) const override { }
    bool getObjectValueForString(Value*, std::string_view, std::int64_t, const Value&, std::string*) override
    {
        return false;
    }
    Ref<Formatter> formatterForSegmentTag(std::int64_t, const Value&) override { return nullptr; }
    bool allowsSegmentEditing() const override { return true; }
    // create gives a formatter with default answers, so each settable field is copied by hand. A
    // new field needs its own line here, or a cloned formatter would answer differently from its
    // source.
    Ref<Object> clone() const override
    {
        auto copy = create();
        copy->count = count;
        copy->indexAnswer = indexAnswer;
        return copy;
    }

    // Only tags 10 and 11 have text ranges, so a count above 2 would add segments with empty
    // ranges.
    std::int64_t count { 2 };
    // Empty means that the index is worked out from the tag. A test that sets it has to reset it
    // before it relies on real indexes again.
    std::optional<std::int64_t> indexAnswer;

protected:
    FixedFormatter() = default;
};

PLAT_DEFINE_CLASS(FixedFormatter)

class SegmentedScrubberCellTest : public ScrubberTest {
protected:
    void SetUp() override
    {
        ScrubberTest::SetUp();
        // The offset cache is static and outlives each cell, so entries left by an earlier test
        // could turn an expected miss into a hit.
        Cell::_resetTextOffsetCache();
    }
    // A bezel-style cell with a timecode formatter in a scrubber 160 × 22 points.
    Ref<Cell> timecodeCell(Ref<HCVideoTimecode> value = timecode(1, 2, 3, 4))
    {
        Ref<Cell> cell = Cell::create();
        // The formatter type is set before the value, because choosing a type replaces a value of
        // the wrong kind. The control is created before the value too, so that setting the value
        // has a frame to lay out in.
        cell->setFormatterType(Cell::TimecodeFormatterType);
        control = FakeScrubber::create(makeRect(0, 0, 160, 22), cell);
        cell->setObjectValue(Value(value));
        return cell;
    }
    // Null until timecodeCell or a test assigns it. It is kept in the fixture so that tests can
    // use its bounds and observe it after the helper returns.
    Ref<FakeScrubber> control;
};

TEST_F(SegmentedScrubberCellTest, InitialisersChooseTheFormatter)
{
    Ref<Cell> cell = Cell::create();
    EXPECT_EQ(cell->formatterType(), Cell::WholeNumberFormatterType);
    EXPECT_TRUE(objectCast<HCScrubbableNumberFormatter>(cell->formatter()));
    EXPECT_EQ(cell->dragTolerance(), 3.0);
    EXPECT_EQ(cell->normalSensitivity(), 1.0);
    EXPECT_EQ(cell->coarseSensitivity(), 10.0);
    EXPECT_EQ(cell->fineSensitivity(), 0.1);
    EXPECT_TRUE(cell->autorepeat());
    EXPECT_TRUE(cell->isBezelStyle());
    EXPECT_EQ(cell->alignment(), TextAlignment::Center);
    EXPECT_TRUE(cell->isRomanOnly());
    EXPECT_EQ(cell->selectedSegmentTag(), Cell::NoSegmentTag);
    EXPECT_FALSE(cell->hasSelection());
    EXPECT_TRUE(cell->incrementButtonCell() && cell->decrementButtonCell()) << "the bezel style's step buttons";
    EXPECT_TRUE(cell->textCell());

    Ref<Cell> image = Cell::createImageCell(nullptr);
    EXPECT_EQ(image->formatterType(), Cell::NoFormatterType);
    EXPECT_FALSE(image->formatter());
    // A cell without a formatter can still be asked to lay out; it ends up with no segments.
    image->layoutTextAndSegmentsWithFrame(makeRect(0, 0, 100, 20), false);
    EXPECT_EQ(image->segmentCount(), 0);
}

TEST_F(SegmentedScrubberCellTest, FormatterTypesReplaceValuesOfTheWrongKind)
{
    Ref<Cell> cell = Cell::create();
    cell->setObjectValue(Value(12.0));
    cell->setFormatterType(Cell::TimecodeFormatterType);
    EXPECT_EQ(cell->formatterType(), Cell::TimecodeFormatterType);
    // The 12.0 is not converted to a timecode but replaced by an extended timecode object.
    EXPECT_TRUE(cell->objectValue().objectAs<HCExtendedTimecode>()) << "a number is no timecode";

    // Holding a reference keeps the old formatter alive, so the pointer comparison below cannot be
    // met by a new formatter at a reused address.
    Ref<Formatter> before = cell->formatter();
    Value value = cell->objectValue();
    cell->setFormatterType(Cell::TimecodeFormatterType);
    EXPECT_EQ(cell->formatter(), before) << "the same type changes nothing";
    // This compares the object itself, so an equal but newly made timecode would fail.
    EXPECT_EQ(cell->objectValue().objectIf(), value.objectIf());

    cell->setFormatterType(Cell::DigitFormatterType);
    EXPECT_EQ(cell->formatterType(), Cell::DigitFormatterType);
    // The timecode is of the wrong kind for a digit formatter, so it gives way to zero.
    EXPECT_EQ(cell->objectValue(), Value(0.0));
    cell->setObjectValue(Value(5.5));
    cell->setFormatterType(Cell::WholeNumberFormatterType);
    // The whole number type does not round the value it finds: 5.5 is already a number, so it is
    // kept as it is.
    EXPECT_EQ(cell->objectValue(), Value(5.5)) << "a number stays";

    // An unknown type removes the formatter but keeps the value, while NoFormatterType below also
    // clears the value to null.
    cell->setFormatterType(7);
    EXPECT_FALSE(cell->formatter());
    EXPECT_EQ(cell->objectValue(), Value(5.5)) << "an unknown type leaves the value";
    cell->setFormatterType(Cell::NoFormatterType);
    EXPECT_TRUE(cell->objectValue().isNull());
}

TEST_F(SegmentedScrubberCellTest, AnEqualValueIsNoChange)
{
    Ref<Cell> cell = timecodeCell();
    int notices = 0;
    // With the Prior option the observer is called before and after a change, so one change adds 2
    // to `notices`.
    auto token = control->observe("scrubberValue", KeyValueObservingOptions::Prior,
        [&](const std::string&, const KeyValueChange&) { ++notices; });
    cell->setObjectValue(Value(timecode(1, 2, 3, 4)));
    EXPECT_EQ(notices, 0) << "equal and laid out";
    cell->setObjectValue(Value(timecode(1, 2, 3, 5)));
    EXPECT_EQ(notices, 2) << "before and after";
    cell->invalidateLayout();
    // The value equals the current one, yet the count goes from 2 to 4. A set is skipped only when
    // the value is equal and the layout is valid as well.
    cell->setObjectValue(Value(timecode(1, 2, 3, 5)));
    EXPECT_EQ(notices, 4) << "an invalid layout takes even an equal value";
    EXPECT_TRUE(cell->isLayoutValid()) << "and lays out at once";
}

TEST_F(SegmentedScrubberCellTest, SegmentsAreMeasuredLeftToRightOneCapHeightTall)
{
    Ref<Cell> cell = timecodeCell();
    // Nothing asks for a layout here: setting the value in timecodeCell has already measured the
    // four segments.
    EXPECT_EQ(cell->segmentCount(), 4);
    EXPECT_GT(control->trackingUpdates, 0);
    const std::vector<Rect>& bounds = cell->segmentBounds();
    ASSERT_EQ(bounds.size(), 4u);
    // Each segment has to start strictly past the right edge of the one before it, so segments
    // neither overlap nor touch.
    for (std::size_t i = 1; i < bounds.size(); ++i)
        EXPECT_GT(bounds[i].origin.x, bounds[i - 1].origin.x + bounds[i - 1].size.width);
    EXPECT_DOUBLE_EQ(bounds[0].size.height, cell->font()->capHeight());
    // Negative insets enlarge the rectangle, here by one point on each of the four sides.
    EXPECT_EQ(cell->segmentFrameForIndex(1), insetRect(bounds[1], -1, -1));
    // The rollover frame is made integral first and then grows by one point above and below only,
    // so its width is that of the integral rectangle.
    EXPECT_EQ(cell->rolloverFrameForIndex(1), insetRect(integralRect(bounds[1]), 0, -1));
    EXPECT_TRUE(cell->isSegmentIndexValid(3));
    EXPECT_FALSE(cell->isSegmentIndexValid(4)) << "the count itself is past the segments";
    // The recorder has to exist before the two bad calls, since it collects their assertion
    // failures for the checks below.
    test::ScopedAssertionRecorder recorder;
    // Index 4 is one past the last of four segments. An index out of range reports an assertion
    // and still returns an empty rectangle, so the caller goes on with a defined value.
    EXPECT_EQ(cell->segmentFrameForIndex(4), Rect {});
    EXPECT_EQ(cell->rolloverFrameForIndex(-1), Rect {});
    ASSERT_EQ(recorder.failures().size(), 2u);
    EXPECT_EQ(recorder.failures()[0].file, "Framework/HCSegmentedScrubberCell");
    EXPECT_EQ(recorder.failures()[0].description,
        "Improper segmentIndex: 4 in segmentCount: 4. Could be wrong results from NSQorScrubbableFormat protocol "
        "methods in HCTimecodeFormatter.");
}

TEST_F(SegmentedScrubberCellTest, ASelectionNotShownIsRepairedToTheDefaultTag)
{
    Ref<Cell> cell = Cell::create();
    Ref<FixedFormatter> formatter = FixedFormatter::create();
    // Setting a formatter directly, not through a formatter type, lets the test control every
    // answer the cell gets.
    cell->setFormatter(formatter);
    cell->setObjectValue(Value(1.0));
    struct Row {
        const char* name;
        std::int64_t tag;
        // When this is set, the formatter gives the same index for the row's tag and for the
        // default tag.
        std::optional<std::int64_t> indexAnswer;
        std::int64_t expectedIndex;
        std::int64_t expectedTag;
    };
    // A selection counts as shown when its index lies from 0 up to but not including the count.
    // Tag 99 gives -1 and is replaced by tag 11 at index 1. A forced answer of 2 with two segments
    // is already outside, so tag 10 is replaced as well.
    const Row rows[] = {
        { "shown", 10, std::nullopt, 0, 10 },
        { "not shown", 99, std::nullopt, 1, 11 },
        { "no segment", Cell::NoSegmentTag, std::nullopt, 1, 11 },
        { "an index equal to the count", 10, 2, 2, 11 },
        { "an index beyond the count", 10, 5, 5, 11 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The forced answer is in place before the tag is selected, so selecting and reading back
        // see the same formatter state.
        formatter->indexAnswer = row.indexAnswer;
        cell->setSelectedSegmentTag(row.tag, false);
        // The index is asked for before the tag, so that the tag is read after any repair that
        // asking for the index makes.
        const std::int64_t index = cell->selectedSegmentIndex();
        EXPECT_EQ(cell->selectedSegmentTag(), row.expectedTag);
        // The repaired tag's index is the formatter's own answer for it.
        EXPECT_EQ(index, row.indexAnswer && row.tag != row.expectedTag ? *row.indexAnswer : row.expectedIndex);
    }
    // The last row left a forced index of 5. With that still in place no selection would count as
    // shown, and the moves below could not be followed.
    formatter->indexAnswer.reset();

    // Moves stop at the ends and do not wrap: left from tag 10 stays at 10, and right from tag 11
    // stays at 11.
    cell->setSelectedSegmentTag(10, false);
    cell->moveSelectedSegmentLeft();
    EXPECT_EQ(cell->selectedSegmentTag(), 10) << "nothing left of the first";
    cell->moveSelectedSegmentRight();
    EXPECT_EQ(cell->selectedSegmentTag(), 11);
    cell->moveSelectedSegmentRight();
    EXPECT_EQ(cell->selectedSegmentTag(), 11) << "nothing right of the last";
    cell->selectFirstSegment();
    EXPECT_EQ(cell->selectedSegmentTag(), 10);
    // Selecting the first segment gives the cell segment focus as well as a selection.
    EXPECT_TRUE(cell->hasSegmentFocus());
    cell->selectLastSegment();
    EXPECT_EQ(cell->selectedSegmentTag(), 11);

    // Clearing drops the selection, the focus and the segment focus together and puts the tag back
    // to NoSegmentTag.
    cell->clearSelectedSegment();
    EXPECT_FALSE(cell->hasSelection() || cell->hasFocus() || cell->hasSegmentFocus());
    EXPECT_EQ(cell->selectedSegmentTag(), Cell::NoSegmentTag);
    cell->setSelectedSegmentTag(10, true);
    cell->setDefaultSegmentSelectionIfNecessary();
    EXPECT_EQ(cell->selectedSegmentTag(), 10) << "a valid selection stays";
    // Without the argument only an unusable selection is replaced. With true the valid tag 10
    // gives way to the default tag 11 too.
    cell->setDefaultSegmentSelectionIfNecessary(true);
    EXPECT_EQ(cell->selectedSegmentTag(), 11) << "forced";
}

TEST_F(SegmentedScrubberCellTest, ATimecodeWithoutTextShowsThePlaceholderText)
{
    Ref<Cell> cell = timecodeCell();
    auto formatter = objectCast<HCTimecodeFormatter>(cell->formatter());
    ASSERT_TRUE(formatter);
    // With an empty nil symbol the formatter has no text for a null value, which is the case where
    // the cell falls back on its placeholder.
    formatter->setNilSymbol(std::string());
    cell->setObjectValue(Value());
    EXPECT_TRUE(cell->isDisplayingPlaceHolder());
    EXPECT_EQ(cell->displayedString().string(), "--:--:--:--");
    EXPECT_EQ(cell->_placeHolderStringformatterTypeBased(), std::optional<std::string>("--:--:--:--"));

    Ref<Cell> number = Cell::create();
    FakeScrubber::create(makeRect(0, 0, 120, 22), number);
    // A number cell has no placeholder text for its formatter type, so a null value there does not
    // count as displaying one.
    number->setObjectValue(Value());
    EXPECT_FALSE(number->isDisplayingPlaceHolder());
    EXPECT_EQ(number->_placeHolderStringformatterTypeBased(), std::nullopt);
}

TEST_F(SegmentedScrubberCellTest, RunsOfColourFollowTheScrubbedAndFocusedSegment)
{
    Ref<Cell> cell = timecodeCell();
    // The colour checks index into this string: 0 falls in the hours, 3 and 4 are the minutes, and
    // 6 falls in the seconds. A different text would move the checks to other segments.
    ASSERT_EQ(cell->displayedString().string(), "01:02:03;04") << "drop frame by default";
    // The string is fetched again on each call, so a colour read after a new layout comes from the
    // new text.
    auto colourAt = [&](std::uint64_t i) { return cell->displayedString().attributesAtIndex(i).color; };
    // The formatter is asked for the tag at index 1, so the test assumes no tag number for the
    // minutes.
    cell->setSelectedSegmentTag(
        objectCast<HCTimecodeFormatter>(cell->formatter())->segmentTagForIndex(1, cell->objectValue()), false);

    // Scrubbing the minutes: they and the text before them keep the text colour.
    cell->setIsScrubbing(true);
    // The colours are part of the laid-out string, so the layout is invalidated and redone before
    // they are read.
    cell->invalidateLayout();
    cell->updateSegmentLayoutWithFrame(control->bounds());
    ASSERT_TRUE(colourAt(0) && colourAt(4) && colourAt(6));
    EXPECT_TRUE(colourAt(0)->isEqual(*colourAt(4)));
    EXPECT_TRUE(colourAt(6)->isEqual(*cell->nonScrubbingTextColor()));
    // Without this check the two above could pass with one colour used for the whole text.
    EXPECT_FALSE(colourAt(4)->isEqual(*colourAt(6)));
    // Scrubbing is switched off first so that its colour runs do not mix with those of segment
    // focus.
    cell->setIsScrubbing(false);

    // Segment focus: only the minutes take the selected text colour.
    cell->setSegmentFocus(true);
    cell->updateSegmentLayoutWithFrame(control->bounds());
    EXPECT_TRUE(colourAt(3)->isEqual(*HCColor::selectedTextColor()));
    EXPECT_TRUE(colourAt(4)->isEqual(*HCColor::selectedTextColor()));
    // Indexes 0 and 6 lie on either side of the minutes, so the selected colour must stop at both
    // edges of the segment.
    EXPECT_FALSE(colourAt(0)->isEqual(*HCColor::selectedTextColor()));
    EXPECT_FALSE(colourAt(6)->isEqual(*HCColor::selectedTextColor()));
}

TEST_F(SegmentedScrubberCellTest, TheOffsetCacheKeepsSixteenEntriesOldestReplacedFirst)
{
    Ref<Font> font = Font::systemFontOfSize(13);
    double x = 0, y = 0;
    Cell::getXOffset(&x, &y, font, TextAlignment::Left, 100, -1);
    EXPECT_DOUBLE_EQ(x, 2) << "the line-fragment padding";
    EXPECT_GT(y, 0);
    double centred = 0;
    // Either output pointer may be null when the caller does not want that coordinate.
    Cell::getXOffset(&centred, nullptr, font, TextAlignment::Center, 100, -1);
    // The centred offset is half the width, 100 / 2, without the padding of 2 that left alignment
    // adds.
    EXPECT_DOUBLE_EQ(centred, 50);

    auto measuresFor = [&](double width) {
        // The pass count is a running total, so the difference tells how many layouts this one
        // request caused. Zero means the answer came from the cache.
        const std::uint64_t before = LayoutManager::layoutPassCount();
        Cell::getXOffset(nullptr, nullptr, font, TextAlignment::Right, width, -1);
        return LayoutManager::layoutPassCount() - before;
    };
    // The two requests above have already left entries behind. Without the reset the sixteen
    // widths would not fill the cache exactly, and the replacement order below would shift.
    Cell::_resetTextOffsetCache();
    for (int i = 0; i < 16; ++i)
        EXPECT_GT(measuresFor(100 + i), 0u);
    EXPECT_EQ(Cell::_textOffsetCacheCount(), 16u);
    // A hit does not make an entry younger: width 100 is used here and is still the first to be
    // replaced when width 116 arrives.
    EXPECT_EQ(measuresFor(100), 0u) << "a hit measures nothing";
    EXPECT_EQ(measuresFor(115), 0u) << "the last entry is held";
    EXPECT_GT(measuresFor(116), 0u) << "the entry after the last is a miss";
    EXPECT_EQ(Cell::_textOffsetCacheCount(), 16u);
    // The probes change the cache too. Width 116 took the place of 100, and asking for 100 again
    // now takes the place of 101.
    EXPECT_GT(measuresFor(100), 0u) << "the first was replaced, by the 17th request";
    // Widths 100 and 101 have been replaced by now, so 102 is the oldest entry left. Asking for
    // 101 at this point would be a miss and would push 102 out.
    EXPECT_EQ(measuresFor(102), 0u) << "the third waits its turn";
}

TEST_F(SegmentedScrubberCellTest, StylesAndTextScaling)
{
    Ref<Cell> cell = Cell::create();
    cell->setStyle(Cell::DisplayStyle);
    EXPECT_FALSE(cell->incrementButtonCell()) << "only the bezel style has buttons";
    EXPECT_FALSE(cell->isBezeled());
    EXPECT_EQ(cell->font()->pointSize(), 24.0);
    EXPECT_EQ(cell->font()->weight(), FontWeight::UltraLight);
    cell->setScalesTextToFit(true);
    EXPECT_TRUE(cell->scalesTextToFit());
    cell->setStyle(Cell::DisplayStyle);
    EXPECT_TRUE(cell->scalesTextToFit()) << "the display style keeps it";
    // Each pass goes back to the display style and turns scaling on, so the loss of scaling is
    // seen from the same starting state for every style number.
    for (std::uint64_t style : { 0u, 2u, 3u }) {
        cell->setStyle(Cell::DisplayStyle);
        cell->setScalesTextToFit(true);
        cell->setStyle(style);
        EXPECT_FALSE(cell->scalesTextToFit()) << style;
        // Scaling is guarded in two ways: leaving the display style clears it, and turning it on
        // in another style has no effect.
        cell->setScalesTextToFit(true);
        EXPECT_FALSE(cell->scalesTextToFit()) << "ignored outside the display style: " << style;
    }
    // A number past the last style is not refused but brought down to the last one, so the cell
    // really changes style here.
    cell->setStyle(9);
    EXPECT_EQ(cell->style(), Cell::RevealedStyle) << "clamped to the last style";
    cell->setStyle(Cell::BezelStyle);
    EXPECT_TRUE(cell->isBezeled());
    EXPECT_TRUE(cell->incrementButtonCell() && cell->decrementButtonCell());
    EXPECT_FALSE(cell->isOpaque()) << "the bezel style";
    cell->setStyle(Cell::RevealedStyle);
    EXPECT_TRUE(cell->isOpaque());
    EXPECT_EQ(cell->font()->pointSize(), 13.0);
}

TEST_F(SegmentedScrubberCellTest, CustomColoursAndTheirStyles)
{
    Ref<Cell> cell = Cell::create();
    Ref<Color> red = Color::sRGB(1, 0, 0);
    // In the bezel style the setter drops the colour without an error, so a caller learns of it
    // only through the getter.
    cell->setCustomBackgroundColor(red);
    cell->setCustomRolloverBackgroundColor(red);
    EXPECT_FALSE(cell->customBackgroundColor()) << "refused in the bezel style";
    EXPECT_FALSE(cell->customRolloverBackgroundColor());
    cell->setCustomTextColor(red);
    // A custom text colour is returned as the same object, ahead of the colours the style would
    // choose.
    EXPECT_EQ(cell->textColor(), red) << "text colours go in any style";
    cell->setStyle(Cell::DisplayStyle);
    EXPECT_FALSE(cell->customTextColor()) << "a style change resets the appearance";
    // Both colours are set again after the style change, since the attempts in the bezel style
    // stored nothing.
    cell->setCustomBackgroundColor(red);
    cell->setCustomRolloverBackgroundColor(red);
    EXPECT_EQ(cell->customBackgroundColor(), red);
    EXPECT_EQ(cell->rolloverBackgroundColor(), red);
    // Null takes the custom colour away again.
    cell->setCustomBackgroundColor(nullptr);
    EXPECT_FALSE(cell->customBackgroundColor());

    // The style change removed the red text colour, so textColor now falls back on the colour of
    // the display style.
    EXPECT_TRUE(cell->textColor()->isEqual(*HCColor::segmentedScrubberDisplayTextColor()));
    // A disabled cell shows its text in the colour otherwise meant for text that is not being
    // scrubbed.
    cell->setEnabled(false);
    EXPECT_TRUE(cell->textColor()->isEqual(*HCColor::segmentedScrubberDisplayNonScrubbingTextColor()));
    EXPECT_TRUE(cell->selectedBackgroundColor()->isEqual(*HCColor::segmentedScrubberDisplaySelectedBackgroundColor()));
    EXPECT_FALSE(cell->tableScrubbingPillColor());
    EXPECT_FALSE(cell->tableRolloverPillColor());
}

// A pane host whose emphasis the test sets.
class Pane : public View, public HCContainerItemViewInterface, public HCPaneHost {
    PLAT_OBJECT(Pane, View)
public:
    static Ref<Pane> create(const Rect& frame) { return makeObject<Pane>(frame); }
    bool isEmphasized() const override { return emphasized; }
    bool hasSuperContainerView() const override { return false; }
    bool superContainerViewUsesLayerBacking() const override { return false; }
    // A plain field that tells nobody when it changes. The test can flip it and see a new colour
    // at once only because the cell asks the pane each time a colour is wanted.
    bool emphasized {};

protected:
    using View::View;
};

PLAT_DEFINE_CLASS(Pane)

TEST_F(SegmentedScrubberCellTest, TheRevealedStyleFollowsThePaneAndTheScrubbingDirection)
{
    Ref<Cell> cell = timecodeCell();
    cell->setStyle(Cell::RevealedStyle);
    Ref<Pane> pane = Pane::create(makeRect(0, 0, 200, 50));
    // The control goes inside the pane so that the cell can find its pane host through the view
    // hierarchy.
    pane->addSubview(control);
    EXPECT_TRUE(cell->textColor()->isEqual(*HCColor::revealedSegmentedScrubberNormalTextColor()));
    pane->emphasized = true;
    EXPECT_TRUE(cell->textColor()->isEqual(*HCColor::revealedSegmentedScrubberRolloverTextColor()))
        << "an emphasised pane shows the rollover colour without the pointer";
    pane->emphasized = false;
    // Rollover alone gives the same colour as an emphasised pane, so either condition is enough.
    cell->setRolloverState(1);
    EXPECT_TRUE(cell->textColor()->isEqual(*HCColor::revealedSegmentedScrubberRolloverTextColor()));
    // The rollover state is put back so that it has no part in the scrubbing colours below.
    cell->setRolloverState(0);

    struct Row {
        // In these rows -1 goes with the increased colours, 1 with the decreased ones and 0 with
        // the stable ones.
        int change;
        Ref<Color> text;
        Ref<Color> scrubbed;
    };
    const Row rows[] = {
        { -1, HCColor::revealedSegmentedScrubberIncreasedValueColor(),
            HCColor::revealedSegmentedScrubberScrubbingIncreasedValueColor() },
        { 1, HCColor::revealedSegmentedScrubberDecreasedValueColor(),
            HCColor::revealedSegmentedScrubberScrubbingDecreasedValueColor() },
        { 0, HCColor::revealedSegmentedScrubberStableValueColor(),
            HCColor::revealedSegmentedScrubberScrubbingStableValueColor() },
    };
    // Scrubbing is on for all the rows, since the direction of the change only colours the text
    // while the cell is scrubbing.
    cell->setIsScrubbing(true);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.change);
        cell->setValueChangeWhenScrubbing(row.change);
        EXPECT_TRUE(cell->textColor()->isEqual(*row.text));
        EXPECT_TRUE(cell->scrubbingTextColor()->isEqual(*row.scrubbed));
    }
    cell->setIsScrubbing(false);
    cell->setHasFocus(true);
    // With focus on the whole cell, a tag that was never selected, such as 5, still gets the
    // selected text colour.
    EXPECT_TRUE(cell->scrubbingTextColorForSegmentTag(5)->isEqual(*HCColor::selectedTextColor()));
    cell->setSegmentFocus(true);
    EXPECT_FALSE(cell->scrubbingTextColorForSegmentTag(5)->isEqual(*HCColor::selectedTextColor()))
        << "with segment focus only the selected tag";
}

TEST_F(SegmentedScrubberCellTest, RoundBezelHeightsAndPlace)
{
    Ref<Cell> cell = Cell::create();
    struct Row {
        ControlSize size;
        double height;
        double y; // in bounds (5, 7, 80, 30)
    };
    // The y centres the bezel in the height of 30: (30 - 22) / 2 is 4, (30 - 16) / 2 is 7, and (30
    // - 19) / 2 is 5.5, which comes out as 6. Adding the bounds' own y of 7 is left to the caller.
    const Row rows[] = {
        { ControlSize::Regular, 22, 4 },
        { ControlSize::Small, 19, 6 },
        { ControlSize::Mini, 16, 7 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(static_cast<int>(row.size));
        cell->setControlSize(row.size);
        EXPECT_EQ(cell->roundBezelRectForBounds(makeRect(5, 7, 80, 30)), makeRect(5, row.y, 80, row.height))
            << "the y leaves out the bounds' own y";
    }
    cell->setControlSize(ControlSize::Regular);
    // Step buttons by size: a side and a margin, 3.5 points in from the bezel's ends.
    EXPECT_EQ(cell->decrementButtonRectForBounds(makeRect(0, 0, 100, 22)), makeRect(3.5, 3.5, 15, 15));
    // The right-hand button is placed from the far end: 100 - 3.5 - 15 gives 81.5. Its y of 3.5
    // centres a side of 15 in the height of 22.
    EXPECT_EQ(cell->incrementButtonRectForBounds(makeRect(0, 0, 100, 22)), makeRect(81.5, 3.5, 15, 15));
    cell->setControlSize(ControlSize::Mini);
    // The mini size has a side of 10 and the same end margin, so x is 100 - 3.5 - 10, which is
    // 86.5.
    EXPECT_EQ(cell->incrementButtonRectForBounds(makeRect(0, 0, 100, 22)), makeRect(86.5, 3, 10, 10));
    // The cell passes its control size on to the step buttons and to its font, so the three stay
    // in step.
    EXPECT_EQ(cell->incrementButtonCell()->controlSize(), ControlSize::Mini);
    EXPECT_EQ(cell->font()->pointSize(), 9.0);
    const Rect title = cell->titleRectForBounds(makeRect(0, 0, 100, 22));
    // The title has to leave at least two points free beside each button, so the text cannot run
    // under them.
    EXPECT_GE(title.origin.x, maxX(cell->decrementButtonRectForBounds(makeRect(0, 0, 100, 22))) + 2);
    EXPECT_LE(maxX(title), cell->incrementButtonRectForBounds(makeRect(0, 0, 100, 22)).origin.x - 2);
}

TEST_F(SegmentedScrubberCellTest, SegmentPaddingGrowsWithTheCapHeight)
{
    Ref<Cell> cell = Cell::create();
    EXPECT_EQ(cell->segmentPadding(), (Size { 1, 2 })) << "13 points: the lower bounds";
    cell->setStyle(Cell::DisplayStyle);
    // The font is set after the style, because a style change puts in the style's own font.
    cell->setFont(Font::systemFontOfSize(96));
    const double cap = Font::systemFontOfSize(96)->capHeight();
    // The width is a fourteenth and the height a sixth of the cap height, never under 1 and 2,
    // then rounded to whole points. A cap height of 70, for instance, would give 5 and 12.
    EXPECT_EQ(cell->segmentPadding(),
        (Size { std::nearbyint(std::max(cap / 14, 1.0)), std::nearbyint(std::max(cap / 6, 2.0)) }));
}

TEST_F(SegmentedScrubberCellTest, AFormatChangeOfTheOwnFormatterRedoesTheLayout)
{
    Ref<Cell> cell = Cell::create();
    control = FakeScrubber::create(makeRect(0, 0, 120, 22), cell);
    cell->setObjectValue(Value(12.0));
    // The layout has to be valid at this point, or finding it invalid after the format change
    // would show nothing.
    ASSERT_TRUE(cell->isLayoutValid());
    auto formatter = objectCast<HCScrubbableNumberFormatter>(cell->formatter());
    formatter->setMinimumFractionDigits(3);
    EXPECT_FALSE(cell->isLayoutValid()) << "the text changed though the value did not";
    EXPECT_EQ(cell->objectValue(), Value(12.0));

    // Another formatter's notice is not the cell's business.
    cell->updateSegmentLayoutWithFrame(control->bounds());
    // The notice is posted for the formatter of another new cell. The layout stays valid because
    // the cell reacts only to the formatter it owns.
    NotificationCenter::defaultCenter()->post(
        HCScrubbableFormatterFormatChangedNotification, Cell::create()->formatter());
    EXPECT_TRUE(cell->isLayoutValid());

    // A minimum above the value moves the value up.
    formatter->setMinimum(20.0);
    EXPECT_EQ(cell->objectValue().doubleValue(), 20.0);
}

TEST_F(SegmentedScrubberCellTest, ATimecodeMinimumAboveTheValueMovesIt)
{
    // The value starts at one second, below the minimum of five seconds set next, so the cell has
    // to replace it without a call to setObjectValue.
    Ref<Cell> cell = timecodeCell(timecode(0, 0, 1, 0));
    auto formatter = objectCast<HCTimecodeFormatter>(cell->formatter());
    formatter->setMinimum(Value(timecode(0, 0, 5, 0)));
    // The moved value must still be a timecode, so the cast is checked before the comparison
    // dereferences it.
    auto value = cell->objectValue().objectAs<HCVideoTimecode>();
    ASSERT_TRUE(value);
    // The timecodes are compared by value, so the cell need not hold the very object that was
    // passed as the minimum.
    EXPECT_EQ(value->compare(timecode(0, 0, 5, 0)), 0);
}

} // namespace
