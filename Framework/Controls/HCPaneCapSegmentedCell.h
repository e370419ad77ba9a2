#pragma once

#include "Framework/Controls/HCPaneCapView.h"
#include "Framework/Controls/HCSegmentedCell.h"
#include "Framework/Controls/HCSegmentedControl.h"

#include <cstdint>

/// A segmented cell drawn as part of a pane cap: it carries the cap's style and tint and the
/// alignment of its menu indicators for the container view (stored, not drawn here), and places
/// its menu indicators by edge metrics, at each segment's right edge.
class HCPaneCapSegmentedCell : public HCSegmentedCell, public HCPaneCapProtocol {
    PLAT_OBJECT(HCPaneCapSegmentedCell, HCSegmentedCell)
public:
    static plat::Ref<HCPaneCapSegmentedCell> create();
    static plat::Ref<HCPaneCapSegmentedCell> createTextCell(std::string_view text);
    static plat::Ref<HCPaneCapSegmentedCell> createWithCoder(plat::Coder& coder);

    std::int32_t paneCapStyle() const override { return m_paneCapStyle; }
    void setPaneCapStyle(std::int32_t style) override { m_paneCapStyle = style; }
    std::int32_t paneCapTint() const override { return m_paneCapTint; }
    void setPaneCapTint(std::int32_t tint) override { m_paneCapTint = tint; }
    std::int64_t menuIndicatorAlignment() const { return m_menuIndicatorAlignment; }
    void setMenuIndicatorAlignment(std::int64_t alignment) { m_menuIndicatorAlignment = alignment; }

    bool _useEdgeMetricsForMenuIndicator() const override { return true; }

    /// The framework cell's copy with the pane-cap attributes.
    plat::Ref<plat::Object> clone() const override;

protected:
    HCPaneCapSegmentedCell() = default;

private:
    std::int32_t m_paneCapStyle {};
    std::int32_t m_paneCapTint {};
    std::int64_t m_menuIndicatorAlignment {};
};

/// The segmented control of pane caps; its cell is an `HCPaneCapSegmentedCell` (set for this
/// class).
class HCPaneCapSegmentedControl : public HCSegmentedControl {
    PLAT_OBJECT(HCPaneCapSegmentedControl, HCSegmentedControl)
public:
    static plat::Ref<HCPaneCapSegmentedControl> create() { return create({}); }
    static plat::Ref<HCPaneCapSegmentedControl> create(const plat::Rect& frame);
    static plat::Ref<HCPaneCapSegmentedControl> createWithCoder(plat::Coder& coder);

protected:
    explicit HCPaneCapSegmentedControl(const plat::Rect& frame)
        : HCSegmentedControl(frame)
    {
    }
};
