#pragma once

#include "Framework/Controls/HCSegmentedCell.h"
#include "Platform/UI/SegmentedControl.h"

#include <cstdint>

/// The framework's segmented control: its cell is an `HCSegmentedCell` (set for this class), to
/// which the segment-menu operations and the tint index pass. It keeps a bordered flag of its own,
/// YES after every initialiser and not archived: a borderless control draws in the framework's
/// revealed appearance ("ZYXRevealed"), a bordered one in its window's.
class HCSegmentedControl : public plat::SegmentedControl {
    PLAT_OBJECT(HCSegmentedControl, plat::SegmentedControl)
public:
    static plat::Ref<HCSegmentedControl> create() { return create({}); }
    static plat::Ref<HCSegmentedControl> create(const plat::Rect& frame);
    static plat::Ref<HCSegmentedControl> createWithCoder(plat::Coder& coder);

    /// The cell as the framework's segmented cell; null when a host gave the control another cell
    /// (the operations below then answer as for no segment and change nothing).
    plat::Ref<HCSegmentedCell> hcCell() const { return objectCast<HCSegmentedCell>(cell()); }

    bool isBordered() const override { return m_bordered; }
    /// Nothing when unchanged. NO gives the control the revealed appearance, YES takes its own
    /// appearance away again; then the cell gets the flag.
    void setBordered(bool bordered) override;

    std::uint64_t tintIndex() const;
    /// Sets the cell's and redisplays it, only when it differs.
    void setTintIndex(std::uint64_t index);

    double displayWidthForSegment(std::int64_t segment) const;
    using plat::SegmentedControl::setMenu;
    void setMenu(plat::Ref<plat::Menu> menu, std::int64_t segment, bool isPopUp, bool useMenuDelay);
    void selectMenuItem(const plat::Ref<plat::MenuItem>& item, std::int64_t segment);
    void selectMenuItemAtIndex(std::int64_t index, std::int64_t segment);
    plat::Ref<plat::MenuItem> selectedMenuItemInMenuForSegmentAtIndex(std::int64_t segment) const;
    std::int64_t indexOfSelectedMenuItemInMenuForSegmentAtIndex(std::int64_t segment) const;

protected:
    explicit HCSegmentedControl(const plat::Rect& frame)
        : SegmentedControl(frame)
    {
    }

private:
    bool m_bordered { true };
};
