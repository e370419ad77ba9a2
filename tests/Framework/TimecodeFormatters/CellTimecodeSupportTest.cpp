/*
 * Checks how a cell's current timecode is lent to its formatter while text is parsed, so that
 * typing a few digits keeps the rest of the value. The calls come in pairs: the first hands the
 * formatter a copy, and the second takes it away after the parse. Cells with their own hooks are
 * asked instead.
 */
#include "FormatterTestSupport.h"
#include "Framework/Timecode/HCCellTimecodeSupport.h"
#include "Framework/Timecode/HCExtendedTimecode.h"
#include "Framework/Timecode/HCScrubbableNumberFormatter.h"
#include "Framework/Timecode/HCTimecodeFormatter.h"
#include "Platform/UI/Cell.h"

#include <gtest/gtest.h>

namespace {

// A cell that changes the hooks, as the segmented scrubber cell does.
class CountingCell : public plat::Cell, public HCCellTimecodeSupport {
    PLAT_OBJECT(CountingCell, plat::Cell)
public:
    static plat::Ref<CountingCell> create() { return plat::makeObject<CountingCell>(); }
    // Shared by both hooks, so a total of 2 after one call of each shows that both overrides were
    // reached.
    int calls {};
    void willRequestObjectValueFromFormatter() override { ++calls; }
    void didRequestObjectValueFromFormatter() override { ++calls; }

protected:
    CountingCell() = default;
};

PLAT_DEFINE_CLASS(CountingCell)

TEST(CellTimecodeSupport, TheCellsValueIsLentAroundAParse)
{
    test::ScopedFormatterLocale dot(".");
    auto formatter = HCTimecodeFormatter::create();
    auto cell = plat::Cell::create();
    cell->setFormatter(formatter);
    auto value = HCExtendedTimecode::createWithTimecodeNumberValue(
        plat::Value(0), HCTimecodeBestTimeRate, HCSMPTETimecodeMode_25);
    value->setSMPTEHours(1);
    cell->setObjectValue(plat::Value(value));
    EXPECT_EQ(qorObjectValueContents(*cell).object(), value);

    willRequestObjectValueFromFormatter(*cell);
    auto current = formatter->currentTimecode().objectAs<HCVideoTimecode>();
    ASSERT_TRUE(current);
    EXPECT_NE(current, value) << "a copy";
    plat::Value parsed;
    ASSERT_TRUE(formatter->getObjectValue(&parsed, "5", nullptr));
    // The lent value is one hour at 25 fps, or 90000 frames. Typing "5" replaces the frames field
    // alone, giving 90005.
    EXPECT_EQ(parsed.objectAs<HCVideoTimecode>()->videoFrames(), 25u * 3600 + 5);
    didRequestObjectValueFromFormatter(*cell);
    // Left in place, the lent timecode would influence later parses by this formatter.
    EXPECT_TRUE(formatter->currentTimecode().isNull());

    // The formatter is detached while plain text is set, then attached again. The contents must
    // then be null, not the one-hour timecode set earlier.
    cell->setFormatter(nullptr);
    cell->setStringValue("text");
    cell->setFormatter(formatter);
    cell->setStringValue("x");
    EXPECT_TRUE(qorObjectValueContents(*cell).isNull()) << "an invalid value is no contents";

    // A formatter without the companion is left alone; a cell with its own hooks is asked.
    auto numbers = plat::Cell::create();
    numbers->setFormatter(HCScrubbableNumberFormatter::create());
    // Nothing is compared here; the call just has to return.
    willRequestObjectValueFromFormatter(*numbers);
    auto counting = CountingCell::create();
    willRequestObjectValueFromFormatter(*counting);
    didRequestObjectValueFromFormatter(*counting);
    EXPECT_EQ(counting->calls, 2);
}

} // namespace
