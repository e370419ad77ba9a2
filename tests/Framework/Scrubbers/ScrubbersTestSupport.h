#pragma once

#include "Framework/Scrubbers/HCScrubbersClasses.h"
#include "Framework/Scrubbers/HCSegmentedScrubberCell.h"
#include "Framework/Scrubbers/HCSegmentedScrubberControlInterface.h"
#include "Framework/Timecode/HCExtendedTimecode.h"
#include "Platform/Foundation/Archive.h"
#include "Platform/UI/Control.h"
#include "Support/UITestFixture.h"

#include <string>
#include <vector>

namespace scrubberstest {

/// A timecode of the default kind at hours, minutes, seconds and frames.
inline plat::Ref<HCVideoTimecode> timecode(std::int64_t h, std::int64_t m, std::int64_t s, std::int64_t f)
{
    auto value = HCExtendedTimecode::create();
    value->setSMPTEHours(h);
    value->setSMPTEMinutes(m);
    value->setSMPTESeconds(s);
    value->setSMPTEFrames(f);
    return value;
}

/// A control standing in for the segmented scrubber: it shows a cell, tells whether the pointer
/// is over it or its arrows, and records what the cell asks of its overlay.
class FakeScrubber : public plat::Control, public HCSegmentedScrubberControlInterface {
    PLAT_OBJECT(FakeScrubber, plat::Control)
public:
    static plat::Ref<FakeScrubber> create(const plat::Rect& frame, plat::Ref<HCSegmentedScrubberCell> cell)
    {
        auto control = makeControl<FakeScrubber>(frame);
        control->setCell(cell);
        cell->setControlView(control);
        return control;
    }
    bool hasMouse() const override { return mouse; }
    bool hasMouseOverArrow() const override { return overArrow; }
    void _displayCaretForSegmentIndex(std::int64_t index) override { carets.push_back(index); }
    void _displayScrubbingArrowsForSegmentIndex(std::int64_t index) override { arrows.push_back(index); }
    void _updateRolloverTrackingAreas() override { ++trackingUpdates; }
    plat::Rect _frameForSegmentAtIndex(std::int64_t index) const override
    {
        auto cell = plat::objectCast<HCSegmentedScrubberCell>(this->cell());
        return cell ? cell->rolloverFrameForIndex(index) : plat::Rect {};
    }

    bool mouse {};
    bool overArrow {};
    std::vector<std::int64_t> carets;
    std::vector<std::int64_t> arrows;
    int trackingUpdates {};

protected:
    using plat::Control::Control;
};

/// The UI fixture with the scrubber classes registered.
class ScrubberTest : public test::UITest {
protected:
    void SetUp() override
    {
        UITest::SetUp();
        registerScrubbersClasses();
    }
};

/// The object read back from its keyed or sequential archive; null with the error on failure.
inline plat::Ref<plat::Object> roundTrip(
    const plat::Ref<plat::Object>& object, bool keyed, plat::Error* error = nullptr)
{
    const std::optional<plat::Data> data = keyed ? plat::KeyedArchiver::archivedData(plat::Value(object), error)
                                                 : plat::Archiver::archivedData(plat::Value(object), error);
    if (!data)
        return nullptr;
    return (keyed ? plat::KeyedUnarchiver::unarchivedObject(*data, error)
                  : plat::Unarchiver::unarchivedObject(*data, error))
        .object();
}

} // namespace scrubberstest
