#pragma once

#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/UI/Cell.h"
#include "Platform/UI/Scroller.h"
#include "Platform/UI/View.h"

#include <cstdint>

namespace plat {

class ScrollView;

/// The view a scroll view shows its document through: its bounds are the visible part of the
/// document view (its only subview), in the document's coordinates, so scrolling moves the bounds
/// origin and nothing else. It follows the document's flippedness, keeps its origin where the
/// document allows (`constrainBoundsRect`), and tells its scroll view whenever it scrolls or the
/// document's frame changes.
class ClipView : public View {
    PLAT_OBJECT(ClipView, View)
public:
    static Ref<ClipView> create(const Rect& frame) { return makeObject<ClipView>(frame); }

    Ref<View> documentView() const { return m_documentView; }
    /// Replaces the document (null removes it) and scrolls to its start.
    void setDocumentView(const Ref<View>& view);
    /// The document's frame, at least as large as the clip view's bounds.
    Rect documentRect() const;
    /// The visible part of the document, in the document's coordinates; zero without one.
    Rect documentVisibleRect() const;
    /// The bounds with their origin moved so they stay over the document: between the document's
    /// start and its end less the bounds size; at the start when the document is smaller.
    virtual Rect constrainBoundsRect(const Rect& proposed) const;
    /// Moves the bounds origin to the point (constrained) and tells the scroll view.
    virtual void scrollToPoint(Point newOrigin);
    /// Scrolls towards the event's pointer when it lies outside the bounds, by the distance (times
    /// the scroll view's repeat multiplier); YES when it scrolled.
    bool autoscroll(const Ref<Event>& event);

    bool drawsBackground() const { return m_drawsBackground; }
    void setDrawsBackground(bool draws);
    /// The background; the system's control background until set.
    Ref<Color> backgroundColor() const;
    void setBackgroundColor(Ref<Color> color);

    bool isFlipped() const override;
    bool isOpaque() const override { return m_drawsBackground; }
    void drawRect(const Rect& dirtyRect) override;
    void setBoundsOrigin(Point origin) override;
    void setFrame(const Rect& frame) override;

protected:
    explicit ClipView(const Rect& frame);

private:
    void documentFrameChanged();
    void tellScrollView();

    Ref<View> m_documentView;
    ObserverToken m_documentFrame;
    Ref<Color> m_backgroundColor;
    bool m_drawsBackground { true };
    bool m_telling {};
};

/// What a document view offers to show above its content: a header that scrolls sideways with it
/// (a table's column headers) and a view for the corner beside the header. The scroll view asks
/// when it lays out; either may be null.
class ScrollViewHeaderSource {
public:
    virtual ~ScrollViewHeaderSource() = default;
    virtual Ref<View> headerViewForScrollView() const = 0;
    virtual Ref<View> cornerViewForScrollView() const = 0;
};

/// A view that shows part of a larger document view through a clip view, with scrollers that
/// show and change which part. It lays out (`tile`) its clip view, its scrollers, the document's
/// header and corner views, and the corner between the scrollers. Legacy scrollers take room
/// beside the clip view; overlay scrollers lie over it, each shortened by the other's thickness
/// when both show, leaving the corner between them. The corner shows the scroll view's own
/// drawing, above the content. Flipped: the horizontal scroller lies at the bottom (the larger y).
///
/// Scrolling: a scroll event moves the content by its deltas, in points when they are precise,
/// else by the line scroll per unit; positive deltas move towards the document's start (up and
/// left). The deltas already hold the direction the content moves, so an event whose direction is
/// inverted from the device scrolls the same way (the flag is for controls that step values). A
/// scroll event that moves nothing goes on to the next responder. A page is the visible length
/// less the page scroll.
class ScrollView : public View {
    PLAT_OBJECT(ScrollView, View)
public:
    static Ref<ScrollView> create(const Rect& frame);
    ~ScrollView() override;

    /// The size of a scroll view whose clip view has `contentSize`, with the scrollers and border
    /// given, for legacy scrollers (overlay scrollers take no room).
    static Size frameSizeForContentSize(Size contentSize, bool hasHorizontalScroller, bool hasVerticalScroller,
        BorderType border, ControlSize controlSize, ScrollerStyle style);

    const Ref<ClipView>& contentView() const { return m_contentView; }
    /// Replaces the clip view (keeping the document); null is ignored.
    void setContentView(const Ref<ClipView>& clipView);
    Ref<View> documentView() const { return m_contentView->documentView(); }
    void setDocumentView(const Ref<View>& view);
    /// The visible part of the document, in its coordinates.
    Rect documentVisibleRect() const { return m_contentView->documentVisibleRect(); }
    /// The clip view's size.
    Size contentSize() const { return m_contentView->frame().size; }

    // Scrollers.
    bool hasVerticalScroller() const { return m_hasVerticalScroller; }
    /// YES makes a scroller when there is none.
    void setHasVerticalScroller(bool has);
    bool hasHorizontalScroller() const { return m_hasHorizontalScroller; }
    void setHasHorizontalScroller(bool has);
    const Ref<Scroller>& verticalScroller() const { return m_verticalScroller; }
    /// Installs `scroller` in place of the current one (owned from then on); its target and
    /// action become the scroll view's. Observers of "verticalScroller" hear of it.
    void setVerticalScroller(const Ref<Scroller>& scroller);
    const Ref<Scroller>& horizontalScroller() const { return m_horizontalScroller; }
    void setHorizontalScroller(const Ref<Scroller>& scroller);
    /// Whether a scroller hides while the document fits in its direction.
    bool autohidesScrollers() const { return m_autohidesScrollers; }
    void setAutohidesScrollers(bool autohides);
    ScrollerStyle scrollerStyle() const { return m_scrollerStyle; }
    /// Gives the style to both scrollers (legacy to a scroller class that is not compatible with
    /// overlay scrollers) and lays out again.
    virtual void setScrollerStyle(ScrollerStyle style);

    // Look.
    BorderType borderType() const { return m_borderType; }
    void setBorderType(BorderType type);
    bool drawsBackground() const { return m_contentView->drawsBackground(); }
    /// The clip view's.
    virtual void setDrawsBackground(bool draws);
    Ref<Color> backgroundColor() const { return m_contentView->backgroundColor(); }
    void setBackgroundColor(Ref<Color> color) { m_contentView->setBackgroundColor(std::move(color)); }
    FocusRingType focusRingType() const { return m_focusRingType; }
    void setFocusRingType(FocusRingType type);

    // Scrolling amounts, in points.
    double verticalLineScroll() const { return m_verticalLineScroll; }
    void setVerticalLineScroll(double amount) { m_verticalLineScroll = amount; }
    double horizontalLineScroll() const { return m_horizontalLineScroll; }
    void setHorizontalLineScroll(double amount) { m_horizontalLineScroll = amount; }
    /// What a page keeps of the previous one.
    double verticalPageScroll() const { return m_verticalPageScroll; }
    void setVerticalPageScroll(double amount) { m_verticalPageScroll = amount; }
    double horizontalPageScroll() const { return m_horizontalPageScroll; }
    void setHorizontalPageScroll(double amount) { m_horizontalPageScroll = amount; }
    /// By `lines` lines (negative: towards the start), or by pages.
    void scrollByLines(double horizontal, double vertical);
    void scrollByPages(double horizontal, double vertical);

    /// Lays out the clip view, scrollers, header, corner views and border.
    virtual void tile();
    /// Brings the scrollers' values and proportions in line with the clip view's place.
    virtual void reflectScrolledClipView(ClipView& clipView);
    /// The scrollers' action: moves to the knob's place, or by a page or line as the hit part says.
    void _doScroller(const Ref<Object>& sender);

    void scrollWheel(const Ref<Event>& event) override;
    bool isFlipped() const override { return true; }
    bool isOpaque() const override { return drawsBackground(); }
    void drawRect(const Rect& dirtyRect) override;
    void drawAboveSubviews(const Rect& dirtyRect) override;
    void resizeSubviewsWithOldSize(Size oldSize) override;

    /// The corner between the two scrollers, in the scroll view's coordinates; zero unless both
    /// show.
    Rect scrollerCornerRect() const;

protected:
    explicit ScrollView(const Rect& frame);
    void init();
    /// Archives cannot fill one in: its clip view and scrollers are made by code, and the archived
    /// ones would come back beside them.
    template <class Self> static Ref<Self> createForDecoding() = delete;

    /// What repeated scrolling (a held page click, autoscrolling) multiplies its amounts by;
    /// `secondsHeld` is the time since the repeats began. 1 unless a subclass scales them.
    virtual double _repeatMultiplier(double secondsHeld);

private:
    friend class ClipView;
    void installScroller(Ref<Scroller>& slot, const Ref<Scroller>& scroller, std::string_view key);
    void scrollBy(double dx, double dy);
    bool showsScroller(const Ref<Scroller>& scroller) const;
    void preferredStyleChanged();

    Ref<ClipView> m_contentView;
    Ref<ClipView> m_headerClipView;
    Ref<View> m_cornerView;
    Ref<View> m_scrollerCorner;
    Ref<Scroller> m_verticalScroller;
    Ref<Scroller> m_horizontalScroller;
    ObserverToken m_preferredStyle;
    double m_verticalLineScroll { 10 };
    double m_horizontalLineScroll { 10 };
    double m_verticalPageScroll { 10 };
    double m_horizontalPageScroll { 10 };
    double m_repeatStart {};
    BorderType m_borderType { BorderType::NoBorder };
    ScrollerStyle m_scrollerStyle { ScrollerStyle::Legacy };
    FocusRingType m_focusRingType { FocusRingType::Default };
    bool m_hasVerticalScroller {};
    bool m_hasHorizontalScroller {};
    bool m_autohidesScrollers {};
    bool m_tiling {};
};

} // namespace plat
