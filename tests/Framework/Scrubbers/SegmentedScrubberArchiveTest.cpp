// The segmented scrubber cell's keyed and sequential archives, the older timecode class name,
// damaged archives, and copies.
#include "ScrubbersTestSupport.h"

#include "Framework/Timecode/HCExtendedTimecode.h"
#include "Framework/Timecode/HCTimecodeFormatter.h"
#include "Platform/Foundation/Archive.h"
#include "Platform/Graphics/Color.h"
#include "Platform/Graphics/Font.h"
#include "Platform/UI/TextFieldCell.h"

#include <gtest/gtest.h>

using namespace plat;
using namespace scrubberstest;

namespace {

using Cell = HCSegmentedScrubberCell;

// The fixture adds nothing to ScrubberTest, so each case builds its own cell. A case sends the
// cell through roundTrip, where true picks the keyed form and false the sequential one, through
// decodeOlder, or through clone, and then checks the properties of the cell that comes back.
class SegmentedScrubberArchiveTest : public ScrubberTest { };

TEST_F(SegmentedScrubberArchiveTest, KeyedArchivesKeepFlagsAndColoursButNotTheTuning)
{
    Ref<Cell> cell = Cell::create();
    cell->setFormatterType(Cell::TimecodeFormatterType);
    // The tolerance, the sensitivity and the font are all set away from a new cell's 3.0, 1.0 and
    // 13 points, so finding those defaults after the round trip shows that the stored values were
    // not applied.
    cell->setDragTolerance(5.0);
    cell->setNormalSensitivity(2.0);
    cell->setFont(Font::systemFontOfSize(30));
    cell->setCustomTextColor(Color::sRGB(1, 0, 0));
    cell->setTintIndex(5);
    cell->setAutorepeat(false);
    cell->setPlaceholderValue(Value(HCExtendedTimecode::create()));
    Error error;
    Ref<Cell> back = objectCast<Cell>(roundTrip(cell, true, &error));
    // An ASSERT, not an EXPECT, because the checks below dereference `back`.
    ASSERT_TRUE(back) << error.localizedDescription();
    EXPECT_EQ(back->dragTolerance(), 3.0) << "written, not read";
    EXPECT_EQ(back->normalSensitivity(), 1.0);
    EXPECT_EQ(back->font()->pointSize(), 13.0) << "the style's font";
    ASSERT_TRUE(back->customTextColor());
    EXPECT_TRUE(back->customTextColor()->isEqual(*Color::sRGB(1, 0, 0)));
    EXPECT_EQ(back->tintIndex(), 5u);
    EXPECT_FALSE(back->autorepeat());
    // setPlaceholderValue turns this flag on as well as storing the value. A plain setInitialValue
    // leaves it off, as the sequential case shows.
    EXPECT_TRUE(back->useInitialValueAsPlaceholder());
    EXPECT_TRUE(back->placeholderValue().objectAs<HCExtendedTimecode>());
    EXPECT_EQ(back->formatterType(), Cell::TimecodeFormatterType);

    // A display-style background colour survives; a bezel-style one cannot exist to be written.
    cell->setStyle(Cell::DisplayStyle);
    // The colour is set after the style because a style change resets the custom colours.
    cell->setCustomBackgroundColor(Color::sRGB(0, 0, 1));
    back = objectCast<Cell>(roundTrip(cell, true, &error));
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->isDisplayStyle());
    ASSERT_TRUE(back->customBackgroundColor());
}

TEST_F(SegmentedScrubberArchiveTest, SequentialArchivesKeepEveryGroup)
{
    Ref<Cell> cell = Cell::create();
    cell->setStyle(Cell::DisplayStyle);
    cell->setCustomBackgroundColor(Color::sRGB(0, 0, 1));
    // Both doubles differ from the defaults of 3.0 and 0.1, so getting them back proves they came
    // from the archive. No font is set, so the 24 points checked at the end are the display
    // style's own.
    cell->setDragTolerance(6.0);
    cell->setFineSensitivity(0.5);
    cell->setTintIndex(3);
    cell->setInitialValue(Value(7.0));
    Error error;
    Ref<Cell> back = objectCast<Cell>(roundTrip(cell, false, &error));
    ASSERT_TRUE(back) << error.localizedDescription();
    EXPECT_TRUE(back->isDisplayStyle());
    ASSERT_TRUE(back->customBackgroundColor());
    EXPECT_EQ(back->dragTolerance(), 6.0) << "the sequential form reads the doubles";
    EXPECT_EQ(back->fineSensitivity(), 0.5);
    EXPECT_EQ(back->tintIndex(), 3u);
    EXPECT_EQ(back->initialValue(), Value(7.0));
    EXPECT_FALSE(back->useInitialValueAsPlaceholder());
    EXPECT_EQ(back->font()->pointSize(), 24.0);
}

// A text-field cell archived under the scrubber cell's name and version with the groups an
// older writer wrote: the flags, then (unless `truncated`) the colours, tuning, font and
// alignment, and the initial value when asked.
class OlderScrubberCell : public TextFieldCell {
    PLAT_OBJECT(OlderScrubberCell, TextFieldCell)
public:
    static Ref<OlderScrubberCell> create(bool withInitialValue, bool truncated)
    {
        auto cell = makeObject<OlderScrubberCell>();
        cell->initTextCell("");
        cell->m_initial = withInitialValue;
        cell->m_truncated = truncated;
        return cell;
    }
    // The groups are written without keys, so their order, counts and type strings are the format
    // itself. Changing one of them here shifts everything the reader takes after it.
    void encodeWithCoder(Coder& coder) const override
    {
        TextFieldCell::encodeWithCoder(coder);
        // The last flag is the tint index. It is 9, binary 1001, so that keeping the low three
        // bits gives 1, which is the value the version 0 check expects.
        std::int32_t flags[10] { 1, 1, 0, 1, 0, 0, 0, 0, 0, 9 };
        coder.encodeValues("iiiiiiiiii", &flags[0], &flags[1], &flags[2], &flags[3], &flags[4], &flags[5], &flags[6],
            &flags[7], &flags[8], &flags[9]);
        // Stopping here leaves out every later group while the flags stay whole, so the reader
        // runs short at a group boundary and not in the middle of a value.
        if (m_truncated)
            return;
        // Null colours are still encoded, one object each, so that the tuning doubles keep their
        // place in the sequence.
        for (int i = 0; i < 4; ++i)
            coder.encodeObject(Value());
        // The drag tolerance comes first and is 4 where the default is 3, so a value that was read
        // can be told from a default. The other three equal the default normal, coarse and fine
        // sensitivities.
        double tuning[4] { 4, 1, 10, 0.1 };
        coder.encodeValues("dddd", &tuning[0], &tuning[1], &tuning[2], &tuning[3]);
        coder.encodeObject(Value(Font::systemFontOfSize(20)));
        // This 0 is expected back as left alignment. A new cell is centred, so the check shows
        // that the archived alignment replaced the default.
        std::int32_t alignment = 0;
        coder.encodeValues("i", &alignment);
        // The value is followed by a flag of 1 that marks it as a placeholder, which is why the
        // version 1 check reads the 5.0 through placeholderValue.
        if (m_initial) {
            coder.encodeObject(Value(5.0));
            std::int32_t placeholder = 1;
            coder.encodeValues("i", &placeholder);
        }
    }

protected:
    OlderScrubberCell() = default;

private:
    // Both switches are set by create after construction and read only when the cell is encoded.
    bool m_initial {};
    bool m_truncated {};
};
PLAT_DEFINE_CLASS(OlderScrubberCell)

Ref<Cell> decodeOlder(int version, bool withInitialValue, bool truncated, Error* error)
{
    // The class object is shared by all instances, so the name and version set on it hold for any
    // later archive of this class until they are set again.
    const Class& cls = OlderScrubberCell::staticClass();
    // With the scrubber cell's name in the archive, the unarchiver builds a real scrubber cell
    // from these groups and not an OlderScrubberCell.
    cls.setArchivedName(std::string(Cell::ArchivedClassName));
    // The version must agree with `withInitialValue`: 0 stands for an archive without the initial
    // value group, 1 for one with it.
    cls.setVersion(version);
    const std::optional<Data> data
        = Archiver::archivedData(Value(Ref<Object>(OlderScrubberCell::create(withInitialValue, truncated))), error);
    // The name is cleared before the check of `data`, so the borrowed name is dropped even when
    // archiving fails.
    cls.setArchivedName({});
    if (!data)
        return nullptr;
    // The result is null when unarchiving fails and also when the object that comes back is not a
    // scrubber cell.
    return Unarchiver::unarchivedObject(*data, error).objectAs<Cell>();
}

TEST_F(SegmentedScrubberArchiveTest, OlderAndDamagedSequentialArchives)
{
    Error error;
    Ref<Cell> v0 = decodeOlder(0, false, false, &error);
    ASSERT_TRUE(v0) << error.localizedDescription();
    EXPECT_TRUE(v0->isDisplayStyle());
    EXPECT_EQ(v0->tintIndex(), 1u) << "the tint index is masked to three bits";
    EXPECT_TRUE(v0->initialValue().isNull()) << "version 0 holds no initial value";
    EXPECT_EQ(v0->dragTolerance(), 4.0);
    EXPECT_EQ(v0->alignment(), TextAlignment::Left);
    EXPECT_EQ(v0->formatterType(), Cell::TimecodeFormatterType) << "no formatter archived";

    Ref<Cell> v1 = decodeOlder(1, true, false, &error);
    ASSERT_TRUE(v1);
    EXPECT_EQ(v1->placeholderValue(), Value(5.0));

    // Cut after the first group: the cell still loads, with the defaults of what is missing.
    Ref<Cell> cut = decodeOlder(1, true, true, &error);
    // Either outcome passes: a cell that holds defaults for the missing groups, or no cell and an
    // error that is set. A null result without an error fails.
    if (cut) {
        EXPECT_EQ(cut->dragTolerance(), 3.0);
        EXPECT_TRUE(cut->initialValue().isNull());
    } else {
        EXPECT_FALSE(error.isNull()) << "a damaged archive fails with an error";
    }
}

TEST_F(SegmentedScrubberArchiveTest, TimecodesUnderTheOlderClassNameLoadAsExtendedTimecodes)
{
    Ref<Cell> cell = Cell::create();
    cell->setFormatterType(Cell::TimecodeFormatterType);
    // No object value is set by hand, so the objectValue check below relies on the timecode
    // formatter type to supply an extended timecode.
    cell->setInitialValue(Value(HCExtendedTimecode::create()));
    for (bool keyed : { true, false }) {
        SCOPED_TRACE(keyed ? "keyed" : "sequential");
        Error error;
        Ref<Cell> back = objectCast<Cell>(roundTrip(cell, keyed, &error));
        ASSERT_TRUE(back) << error.localizedDescription();
        EXPECT_TRUE(back->objectValue().objectAs<HCExtendedTimecode>());
        EXPECT_TRUE(back->initialValue().objectAs<HCExtendedTimecode>());
    }
}

TEST_F(SegmentedScrubberArchiveTest, ACopySharesTheEditingCellAndHasItsOwnFormatter)
{
    Ref<Cell> cell = Cell::create();
    cell->setFormatterType(Cell::TimecodeFormatterType);
    cell->setStyle(Cell::RevealedStyle);
    cell->setCustomTextColor(Color::sRGB(0, 1, 0));
    Ref<FakeScrubber> control = FakeScrubber::create(makeRect(0, 0, 160, 22), cell);
    // The original is laid out before it is cloned. If it had no segments and no valid layout,
    // finding none in the copy would prove nothing.
    cell->updateSegmentLayoutWithFrame(control->bounds());
    ASSERT_GT(cell->segmentCount(), 0);

    Ref<Cell> copy = objectCast<Cell>(cell->clone());
    ASSERT_TRUE(copy);
    // Both cells hold the same editing cell object, so a change made to it through one is seen by
    // the other.
    EXPECT_EQ(copy->textCell(), cell->textCell()) << "one editing cell for both";
    EXPECT_NE(copy->formatter(), cell->formatter());
    EXPECT_TRUE(objectCast<HCTimecodeFormatter>(copy->formatter()));
    EXPECT_TRUE(copy->isRevealedStyle());
    EXPECT_EQ(copy->customTextColor(), cell->customTextColor());
    EXPECT_FALSE(copy->isLayoutValid());
    EXPECT_EQ(copy->segmentCount(), 0) << "the copy measures on its own";
    EXPECT_FALSE(copy->incrementButtonCell()) << "no buttons outside the bezel style";

    // The copy hears its own formatter's changes, not the original's.
    objectCast<HCTimecodeFormatter>(copy->formatter())->setTimecodeFormat(HCTimecodeFormatHMS);
    // The copy needs a valid layout here, or the next format change would have nothing to
    // invalidate.
    copy->updateSegmentLayoutWithFrame(control->bounds());
    EXPECT_TRUE(copy->isLayoutValid());
    objectCast<HCTimecodeFormatter>(copy->formatter())->setTimecodeFormat(HCTimecodeFormatFeetFrames);
    EXPECT_FALSE(copy->isLayoutValid());
    // The original was laid out once, before the clone, and must still be valid after two format
    // changes to the copy's formatter.
    EXPECT_TRUE(cell->isLayoutValid());
}

} // namespace
