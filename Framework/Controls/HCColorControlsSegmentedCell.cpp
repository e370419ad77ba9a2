/*
 * Gives colour controls two segmented cell classes of their own, one on the plain segmented cell
 * and one on the pane-cap cell. The factories make a cell and run the inherited initializer on it,
 * and the drawing overrides hand their arguments straight to the direct base.
 */
#include "Framework/Controls/HCColorControlsSegmentedCell.h"

#include "Framework/Core/HCClass.h"

HC_DEFINE_CLASS(HCColorControlsSegmentedCell)
HC_DEFINE_CLASS(HCColorControlsPaneCapSegmentedCell)

plat::Ref<HCColorControlsSegmentedCell> HCColorControlsSegmentedCell::create()
{
    auto cell = plat::makeObject<HCColorControlsSegmentedCell>();
    cell->initSegmentedCell();
    return cell;
}

// A cell whose decoding fails is dropped and null is returned, so callers must check the result.
plat::Ref<HCColorControlsSegmentedCell> HCColorControlsSegmentedCell::createWithCoder(plat::Coder& coder)
{
    auto cell = plat::makeObject<HCColorControlsSegmentedCell>();
    return cell->initWithCoder(coder) ? cell : nullptr;
}

void HCColorControlsSegmentedCell::drawWithFrame(const plat::Rect& cellFrame, plat::View* controlView)
{
    // The base is named explicitly here and in the overrides below: an unqualified call would be
    // virtual, come back to this override and never end.
    HCSegmentedCell::drawWithFrame(cellFrame, controlView);
}

void HCColorControlsSegmentedCell::drawInteriorWithFrame(const plat::Rect& cellFrame, plat::View* controlView)
{
    HCSegmentedCell::drawInteriorWithFrame(cellFrame, controlView);
}

void HCColorControlsSegmentedCell::drawSegment(std::int64_t segment, const plat::Rect& frame, plat::View* controlView)
{
    HCSegmentedCell::drawSegment(segment, frame, controlView);
}

plat::Ref<HCColorControlsPaneCapSegmentedCell> HCColorControlsPaneCapSegmentedCell::create()
{
    auto cell = plat::makeObject<HCColorControlsPaneCapSegmentedCell>();
    cell->initSegmentedCell();
    return cell;
}

plat::Ref<HCColorControlsPaneCapSegmentedCell> HCColorControlsPaneCapSegmentedCell::createWithCoder(plat::Coder& coder)
{
    auto cell = plat::makeObject<HCColorControlsPaneCapSegmentedCell>();
    return cell->initWithCoder(coder) ? cell : nullptr;
}

void HCColorControlsPaneCapSegmentedCell::drawWithFrame(const plat::Rect& cellFrame, plat::View* controlView)
{
    // The pane-cap cell is the direct base here; naming HCSegmentedCell instead would pass over
    // the pane-cap drawing.
    HCPaneCapSegmentedCell::drawWithFrame(cellFrame, controlView);
}

void HCColorControlsPaneCapSegmentedCell::drawInteriorWithFrame(const plat::Rect& cellFrame, plat::View* controlView)
{
    HCPaneCapSegmentedCell::drawInteriorWithFrame(cellFrame, controlView);
}

void HCColorControlsPaneCapSegmentedCell::drawSegment(
    std::int64_t segment, const plat::Rect& frame, plat::View* controlView)
{
    HCPaneCapSegmentedCell::drawSegment(segment, frame, controlView);
}
