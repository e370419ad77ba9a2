#pragma once

#include "Platform/UI/Control.h"
#include "Platform/UI/SegmentedCell.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace plat {

/// A control showing a `SegmentedCell` (its class's cell class); the per-segment settings pass to
/// the cell. It keeps a tracking area over itself so the cell knows the segment under the pointer
/// (a borderless cell in a revealing appearance shows it).
class SegmentedControl : public Control {
    PLAT_OBJECT(SegmentedControl, Control)
public:
    static Ref<SegmentedControl> create(const Rect& frame) { return makeControl<SegmentedControl>(frame); }
    static Ref<SegmentedControl> createWithCoder(Coder& coder);

    /// The cell as a segmented cell; null when a host gave the control another kind of cell (the
    /// settings below then read as empty and change nothing).
    Ref<SegmentedCell> segmentedCell() const { return objectCast<SegmentedCell>(cell()); }

    std::int64_t segmentCount() const;
    void setSegmentCount(std::int64_t count);
    std::string labelForSegment(std::int64_t segment) const;
    void setLabel(std::string_view label, std::int64_t segment);
    Ref<Image> imageForSegment(std::int64_t segment) const;
    void setImage(Ref<Image> image, std::int64_t segment);
    ImageScaling imageScalingForSegment(std::int64_t segment) const;
    void setImageScaling(ImageScaling scaling, std::int64_t segment);
    double widthForSegment(std::int64_t segment) const;
    void setWidth(double width, std::int64_t segment);
    std::int64_t tagForSegment(std::int64_t segment) const;
    using Control::setTag;
    void setTag(std::int64_t tag, std::int64_t segment);
    std::string toolTipForSegment(std::int64_t segment) const;
    void setToolTip(std::string_view toolTip, std::int64_t segment);
    bool isEnabledForSegment(std::int64_t segment) const;
    using Control::setEnabled;
    void setEnabled(bool enabled, std::int64_t segment);
    Ref<Menu> menuForSegment(std::int64_t segment) const;
    void setMenu(Ref<Menu> menu, std::int64_t segment);
    bool showsMenuIndicatorForSegment(std::int64_t segment) const;
    void setShowsMenuIndicator(bool shows, std::int64_t segment);

    SegmentSwitchTracking trackingMode() const;
    void setTrackingMode(SegmentSwitchTracking mode);
    std::int64_t selectedSegment() const;
    void setSelectedSegment(std::int64_t segment);
    bool selectSegmentWithTag(std::int64_t tag);
    bool isSelectedForSegment(std::int64_t segment) const;
    void setSelected(bool selected, std::int64_t segment);

    /// The cell's; subclasses that keep the flag themselves answer theirs.
    virtual bool isBordered() const { return cell()->isBordered(); }
    virtual void setBordered(bool bordered);

    void updateTrackingAreas() override;
    void mouseEntered(const Ref<Event>& event) override;
    void mouseMoved(const Ref<Event>& event) override;
    void mouseExited(const Ref<Event>& event) override;

protected:
    explicit SegmentedControl(const Rect& frame)
        : Control(frame)
    {
    }

private:
    void hover(const Ref<Event>& event, bool inside);

    Ref<TrackingArea> m_hoverArea;
};

} // namespace plat
