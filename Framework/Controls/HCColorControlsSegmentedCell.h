#pragma once

#include "Framework/Controls/HCPaneCapSegmentedCell.h"
#include "Framework/Controls/HCSegmentedCell.h"

/// The segmented cell of colour controls, named for interface files; it draws as its base does
/// (each drawing step is passed on unchanged).
class HCColorControlsSegmentedCell : public HCSegmentedCell {
    PLAT_OBJECT(HCColorControlsSegmentedCell, HCSegmentedCell)
public:
    static plat::Ref<HCColorControlsSegmentedCell> create();
    static plat::Ref<HCColorControlsSegmentedCell> createWithCoder(plat::Coder& coder);

    void drawWithFrame(const plat::Rect& cellFrame, plat::View* controlView) override;
    void drawInteriorWithFrame(const plat::Rect& cellFrame, plat::View* controlView) override;
    void drawSegment(std::int64_t segment, const plat::Rect& frame, plat::View* controlView) override;

protected:
    HCColorControlsSegmentedCell() = default;
};

/// The pane-cap segmented cell of colour controls, named for interface files; it draws as its
/// base does.
class HCColorControlsPaneCapSegmentedCell : public HCPaneCapSegmentedCell {
    PLAT_OBJECT(HCColorControlsPaneCapSegmentedCell, HCPaneCapSegmentedCell)
public:
    static plat::Ref<HCColorControlsPaneCapSegmentedCell> create();
    static plat::Ref<HCColorControlsPaneCapSegmentedCell> createWithCoder(plat::Coder& coder);

    void drawWithFrame(const plat::Rect& cellFrame, plat::View* controlView) override;
    void drawInteriorWithFrame(const plat::Rect& cellFrame, plat::View* controlView) override;
    void drawSegment(std::int64_t segment, const plat::Rect& frame, plat::View* controlView) override;

protected:
    HCColorControlsPaneCapSegmentedCell() = default;
};
