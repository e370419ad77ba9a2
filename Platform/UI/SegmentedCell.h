#pragma once

#include "Platform/UI/Cell.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

/// How a segmented control's segments answer clicks, numbered as archives and hosts expect.
enum class SegmentSwitchTracking : int {
    /// A click selects its segment alone.
    SelectOne = 0,
    /// A click turns its segment on or off, the others staying as they are.
    SelectAny = 1,
    /// A click selects nothing; the segment lights while pressed and `selectedSegment` names it.
    Momentary = 2,
};

/// What a cell's interior is drawn over, which decides the colour of its text and images:
/// normal content on the control's own fill, emphasized (light) content on the accent colour.
enum class BackgroundStyle : int { Normal = 0, Emphasized = 1, Raised = 2, Lowered = 3 };

/// The cell of segmented controls: a row of segments, each with a label, an image, a width (0:
/// as wide as its content, sharing what the frame has to spare), a tag, an enabled and a
/// selected state, and an optional menu with a menu indicator (a small triangle).
///
/// Geometry, in a flipped cell frame F: the bezel is the control size's height (22, 19, 16)
/// centred on F's middle and as wide as F; segment i spans
///
///     x_i = F.x + w_0 + … + w_(i−1)        width w_i
///
/// where a fixed width is kept and a content width is the label and image, the indicator when it
/// shows, and the padding at each side, plus an equal share of F's width left over. A point lies
/// in segment i when x_i ≤ x < x_i + w_i and it is within F's height.
///
/// A segment whose menu opens at once (`_menuDelayTimeForSegment` ≤ 0) shows it below itself on
/// mouse-down; otherwise a release before the delay is a click and a press held for it opens the
/// menu. A click selects as the tracking mode says and sends the cell's action. Menus are owned
/// by the segments; images are made by code and not archived.
///
/// Bordered cells draw a bezel with dividers, selected segments in the accent colour. Borderless
/// ones draw only their content, a light fill behind selected segments, and, when the appearance
/// has "RevealedOnRollover" set, a bezel behind the segment under the pointer (the control
/// tells the cell which that is).
class SegmentedCell : public Cell {
    PLAT_OBJECT(SegmentedCell, Cell)
public:
    /// A bordered cell without segments, selecting one.
    static Ref<SegmentedCell> create();
    static Ref<SegmentedCell> createWithCoder(Coder& coder);

    // Segments. Every operation taking a segment index raises the range exception for an index
    // outside the segments, with the reason "<operation>: index (i) beyond bounds (count)".
    std::int64_t segmentCount() const { return static_cast<std::int64_t>(m_segments.size()); }
    /// Adds empty segments at the end or removes segments from the end; negative counts are 0.
    virtual void setSegmentCount(std::int64_t count);
    const std::string& labelForSegment(std::int64_t segment) const;
    void setLabel(std::string_view label, std::int64_t segment);
    const Ref<Image>& imageForSegment(std::int64_t segment) const;
    using Cell::setImage;
    void setImage(Ref<Image> image, std::int64_t segment);
    ImageScaling imageScalingForSegment(std::int64_t segment) const;
    void setImageScaling(ImageScaling scaling, std::int64_t segment);
    /// The width set; 0 (as wide as the content) until set. Negative and non-finite widths are 0.
    double widthForSegment(std::int64_t segment) const;
    void setWidth(double width, std::int64_t segment);
    std::int64_t tagForSegment(std::int64_t segment) const;
    using Cell::setTag;
    void setTag(std::int64_t tag, std::int64_t segment);
    const std::string& toolTipForSegment(std::int64_t segment) const;
    void setToolTip(std::string_view toolTip, std::int64_t segment);
    bool isEnabledForSegment(std::int64_t segment) const;
    using Cell::setEnabled;
    void setEnabled(bool enabled, std::int64_t segment);

    // Menus.
    /// The segment's menu; null when it has none.
    const Ref<Menu>& menuForSegment(std::int64_t segment) const;
    /// Gives the segment its menu (null: none); the indicator is switched separately.
    virtual void setMenu(Ref<Menu> menu, std::int64_t segment);
    bool showsMenuIndicatorForSegment(std::int64_t segment) const;
    void setShowsMenuIndicator(bool shows, std::int64_t segment);

    // Selection.
    SegmentSwitchTracking trackingMode() const { return m_trackingMode; }
    /// Switching to selecting one keeps only `selectedSegment` selected.
    void setTrackingMode(SegmentSwitchTracking mode);
    /// The selected segment (the last one selected when several are), or the one last clicked in
    /// momentary tracking; -1 for none.
    std::int64_t selectedSegment() const { return m_selectedSegment; }
    /// Selects the segment (alone unless selecting any); -1 deselects every segment.
    void setSelectedSegment(std::int64_t segment);
    /// Selects the first segment with the tag; NO (nothing changed) when none has it.
    bool selectSegmentWithTag(std::int64_t tag);
    bool isSelectedForSegment(std::int64_t segment) const;
    /// Selecting one segment while selecting one deselects the others.
    void setSelected(bool selected, std::int64_t segment);

    // Geometry.
    /// The segment a point of the control view lies in, in a cell drawn in `cellFrame`;
    /// `NotFound` when it lies in none.
    virtual std::uint64_t indexOfSegmentContainingPoint(Point point, const Rect& cellFrame) const;
    /// Where the segment lies in a cell drawn in `cellFrame`, bezel height; zero outside the
    /// segments.
    Rect rectForSegment(std::int64_t segment, const Rect& cellFrame) const;
    /// The segments' widths side by side and the bezel's height.
    Size cellSizeForBounds(const Rect& bounds) const override;
    /// Labels are measured again in the new font.
    void setFont(Ref<Font> font) override;
    void setControlSize(ControlSize size) override;

    // Drawing.
    void drawWithFrame(const Rect& cellFrame, View* controlView) override;
    /// Each segment's content through `drawSegment`.
    void drawInteriorWithFrame(const Rect& cellFrame, View* controlView) override;
    /// The segment's image and label, centred in `frame`, and its menu indicator.
    virtual void drawSegment(std::int64_t segment, const Rect& frame, View* controlView);
    /// The style the segment's content is drawn for: emphasized while the segment is selected or
    /// lit by a press, normal otherwise.
    virtual BackgroundStyle interiorBackgroundStyleForSegment(std::int64_t segment) const;
    /// The segment under the pointer, which a borderless cell in a revealing appearance shows;
    /// -1 for none. Set by the control from its tracking area.
    std::int64_t hoveredSegment() const { return m_hoveredSegment; }
    void setHoveredSegment(std::int64_t segment);

    // Tracking.
    /// Follows a press on a segment as described above; YES once the button is up. A press on no
    /// segment or on a disabled one waits for the release and changes nothing.
    bool trackMouse(const Ref<Event>& event, const Rect& cellFrame, View* controlView, bool untilMouseUp) override;
    bool prefersTrackingUntilMouseUp() const override { return true; }
    /// The segment being pressed; -1 outside tracking.
    std::int64_t trackedSegment() const { return m_trackedSegment; }

    /// The copy has its own segments (sharing their menus and images).
    Ref<Object> clone() const override;
    void encodeWithCoder(Coder& coder) const override;

    // Hooks of subclasses.
    /// How long a press on the segment waits before its menu opens; `_segmentedMenuDelayTime`
    /// for every segment by default (0 for a negative index).
    virtual double _menuDelayTimeForSegment(std::int64_t segment) const;
    /// The platform's press-and-hold wait before a segment's menu opens: 0.3 s.
    virtual double _segmentedMenuDelayTime() const { return 0.3; }
    /// YES places the menu indicator at the segment's right edge, the content centred in what is
    /// left; NO (the default) places it right after the content, the two centred together.
    virtual bool _useEdgeMetricsForMenuIndicator() const { return false; }

protected:
    SegmentedCell();
    /// The initialisers, for subclasses' `create` functions; both make a bordered cell.
    void initSegmentedCell();
    void initTextCell(std::string_view text);
    /// Reads what `encodeWithCoder` wrote; NO when the archive is damaged. Segments and settings
    /// of the wrong kind read as their defaults.
    bool initWithCoder(Coder& coder);

private:
    struct Segment {
        std::string label;
        Ref<Image> image;
        Ref<Menu> menu;
        std::string toolTip;
        // Measured whenever the label or the font changes, so geometry need not.
        Size labelSize;
        double width {};
        std::int64_t tag {};
        ImageScaling imageScaling { ImageScaling::ProportionallyDown };
        bool enabled { true };
        bool selected {};
        bool showsMenuIndicator {};
    };

    Segment& segmentAt(std::int64_t segment, std::string_view operation);
    const Segment& segmentAt(std::int64_t segment, std::string_view operation) const;
    /// The width a segment takes before the frame's spare width is shared out.
    double contentWidth(const Segment& segment) const;
    /// Every segment's rectangle for the frame.
    std::vector<Rect> segmentRects(const Rect& cellFrame) const;
    Rect bezelRect(const Rect& cellFrame) const;
    void measureLabels();
    void updateSelection(std::int64_t segment, bool selected);
    void drawBezel(const Rect& cellFrame, const std::vector<Rect>& rects, View* controlView);
    void drawBorderlessBackdrop(std::int64_t segment, const Rect& rect, View* controlView);
    void drawMenuIndicator(const Rect& rect, const Color& color) const;
    bool isLit(std::int64_t segment) const;
    bool revealsOnRollover(View* controlView) const;
    /// Opens the segment's menu below it; the segment stays pressed while the menu is open.
    void popUpMenuOfSegment(std::int64_t segment, const Rect& cellFrame, View* controlView);
    /// What a click on the segment does: selection as the tracking mode says, then the action.
    void clickSegment(std::int64_t segment, View* controlView);
    void setTrackedSegment(std::int64_t segment, View* controlView);

    std::vector<Segment> m_segments;
    SegmentSwitchTracking m_trackingMode { SegmentSwitchTracking::SelectOne };
    std::int64_t m_selectedSegment { -1 };
    std::int64_t m_trackedSegment { -1 };
    std::int64_t m_hoveredSegment { -1 };
};

} // namespace plat
