// Segmented controls and pane caps: bordered controls in the three tracking modes and three sizes,
// segments with images and menu indicators, borderless controls in the revealed appearance, and
// pane caps with a path control and pane-cap segmented controls whose indicators sit at the edge.
#include "DemoSections.h"
#include "Framework/Controls/HCControlsClasses.h"
#include "Framework/Controls/HCPaneCapSegmentedCell.h"
#include "Framework/Controls/HCPaneCapView.h"
#include "Framework/Controls/HCPathControl.h"
#include "Framework/Controls/HCSegmentedControl.h"
#include "Framework/Core/HCColor.h"
#include "Framework/Core/Halcyon.h"
#include "Platform/Foundation/Error.h"
#include "Platform/Graphics/BezierPath.h"
#include "Platform/Graphics/Color.h"
#include "Platform/Graphics/GraphicsContext.h"
#include "Platform/Graphics/Image.h"
#include "Platform/UI/Control.h"
#include "Platform/UI/Menu.h"
#include "Platform/UI/Window.h"

#include <filesystem>
#include <functional>

namespace demo {

namespace {

    using plat::makeRect;
    using plat::Ref;

    // A 14-point glyph drawn in the light text grey.
    Ref<plat::Image> glyph(const std::function<void(plat::GraphicsContext&)>& shapes)
    {
        // Both colours are set before shapes runs, which lets the glyph functions below give
        // geometry alone: filled parts and stroked parts come out in the same grey.
        return plat::Image::createByDrawing({ 14, 14 }, [&](plat::GraphicsContext& context) {
            context.setFillColor(*plat::Color::sRGB(0.84, 0.85, 0.86));
            context.setStrokeColor(*plat::Color::sRGB(0.84, 0.85, 0.86));
            shapes(context);
        });
    }

    Ref<plat::Image> listGlyph()
    {
        // Each row is a 2-point bullet and an 8-point bar. The bar runs from x 5 to 13, which
        // leaves a 1-point margin on either side of the 14-point canvas, and rows 4 apart with a
        // height of 2 leave gaps of 2.
        return glyph([](plat::GraphicsContext& c) {
            for (double y : { 2.0, 6.0, 10.0 }) {
                c.fillRect(makeRect(1, y, 2, 2));
                c.fillRect(makeRect(5, y, 8, 2));
            }
        });
    }

    Ref<plat::Image> gridGlyph()
    {
        // Squares of 5 points at 1 and 8 cover 1 to 6 and 8 to 13, giving a gap of 2 between them
        // and a margin of 1 all round.
        return glyph([](plat::GraphicsContext& c) {
            for (double x : { 1.0, 8.0 })
                for (double y : { 1.0, 8.0 })
                    c.fillRect(makeRect(x, y, 5, 5));
        });
    }

    Ref<plat::Image> filmGlyph()
    {
        return glyph([](plat::GraphicsContext& c) {
            // The two rows of holes cover y 3.5 to 5 and 9 to 10.5. They mirror each other about y
            // 7, the middle of the frame, so moving one row means moving the other.
            c.frameRect(makeRect(1, 2, 12, 10), 1.5);
            for (double x : { 3.0, 6.0, 9.0 }) {
                c.fillRect(makeRect(x, 3.5, 1.5, 1.5));
                c.fillRect(makeRect(x, 9, 1.5, 1.5));
            }
        });
    }

    Ref<plat::Image> waveGlyph()
    {
        return glyph([](plat::GraphicsContext& c) {
            // Every bar is centred on y 7: the tallest, 12 points, runs from 1 to 13. The sixth
            // starts at 1 + 5 x 2.2 = 12 and ends at 13.5, so a seventh would fall off the canvas
            // at this spacing.
            const double heights[] = { 4, 8, 12, 6, 10, 3 };
            double x = 1;
            for (double h : heights) {
                c.fillRect(makeRect(x, 7 - h / 2, 1.5, h));
                x += 2.2;
            }
        });
    }

    Ref<plat::Image> magnifierGlyph()
    {
        return glyph([](plat::GraphicsContext& c) {
            // The ring has its centre at (5.5, 8.5) and a radius of 4, and the stroke covers 3.25
            // to 4.75 from the centre. The handle's near edge has its middle at (8.5, 5.5), about
            // 4.24 away, so the handle meets the ring without a gap. The handle is a filled
            // outline and does not depend on the line width.
            c.setLineWidth(1.5);
            c.strokePath(plat::BezierPath::createWithOvalInRect(makeRect(1.5, 4.5, 8, 8))->graphicsPath());
            c.fillPath(plat::GraphicsPath({ { plat::PathElementType::MoveTo, { plat::Point { 8, 5 } } },
                { plat::PathElementType::LineTo, { plat::Point { 12.5, 0.5 } } },
                { plat::PathElementType::LineTo, { plat::Point { 13.5, 1.5 } } },
                { plat::PathElementType::LineTo, { plat::Point { 9, 6 } } },
                { plat::PathElementType::ClosePath, {} } }));
        });
    }

    Ref<plat::Menu> menuOf(std::initializer_list<const char*> titles)
    {
        // Items are added in the order of the list, so a caller can reach one afterwards by its
        // position, as the Display and Fit menus do to mark an item.
        Ref<plat::Menu> menu = plat::Menu::create("Options");
        for (const char* title : titles)
            menu->addItem(plat::MenuItem::create(title));
        return menu;
    }

    void label(const Ref<plat::View>& parent, const plat::Rect& frame, std::string_view text)
    {
        // The frame is in the parent's coordinates. The caption is a bare control holding a
        // string, and nothing is returned because no caller changes it later.
        Ref<plat::Control> control = plat::Control::create(frame);
        control->setStringValue(text);
        control->setFont(plat::Font::systemFontOfSize(plat::Font::smallSystemFontSize()));
        parent->addSubview(control);
    }

    template <class C>
    Ref<C> segments(const Ref<plat::View>& parent, const plat::Rect& frame, std::initializer_list<const char*> labels)
    {
        // The segment count comes from the number of labels and is set first, since each label is
        // then stored by index. An empty string still counts, which is how a segment meant for an
        // image alone gets its place. The control is returned already inside its parent, ready for
        // further settings.
        Ref<C> control = C::create(frame);
        control->setSegmentCount(static_cast<std::int64_t>(labels.size()));
        std::int64_t i = 0;
        for (const char* text : labels)
            control->setLabel(text, i++);
        parent->addSubview(control);
        return control;
    }

    // The strip a pane cap stands on, in the header colour with a line along its lower edge, as
    // the container view paints it.
    class CapStrip : public HCPaneCapView {
        PLAT_OBJECT(CapStrip, HCPaneCapView)
    public:
        // The inherited constructors are brought in as protected, so code outside the class makes
        // a strip through here.
        static Ref<CapStrip> create(const plat::Rect& frame) { return plat::makeObject<CapStrip>(frame); }
        void drawRect(const plat::Rect&) override
        {
            // The whole strip is painted whatever part was asked for. The background goes first,
            // because the dark line lies inside the same bounds and would be covered by a later
            // fill.
            Ref<plat::GraphicsContext> context = plat::GraphicsContext::current();
            context->setFillColor(*HCColor::headerColor());
            context->fillRect(bounds());
            context->setFillColor(*plat::Color::sRGB(0.07, 0.07, 0.07));
            context->fillRect(makeRect(0, 0, bounds().size.width, 1));
        }

    protected:
        using HCPaneCapView::HCPaneCapView;
    };
    PLAT_DEFINE_CLASS(CapStrip)

} // namespace

// The sheet is built from the top row down in a single window, shown, written to segments.png in
// the folder and hidden again. A failed write is only printed; the caller gets no result.
void segmentsSheet(const std::string& folder)
{
    print("\n== Segmented controls and pane caps");
    registerControlsClasses();
    Ref<plat::Window> window = plat::Window::create(makeRect(120, 120, 720, 430), plat::WindowStyleMask::Titled);
    window->setTitle("Segmented controls and pane caps");
    window->setAppearance(Halcyon::mainAppearance());
    window->setBackgroundColor(HCColor::windowBackgroundColor());
    // Rows are placed by hand with y growing upward, from the first caption at 396 to the last
    // control at 40. A caption starts a little above the top of its row: the first controls end at
    // 364 + 24 = 388, 8 points below their caption.
    Ref<plat::View> content = window->contentView();

    // Bordered, in the three tracking modes.
    label(content, makeRect(20, 396, 300, 16), "Bordered: select one, select any, momentary");
    Ref<HCSegmentedControl> views
        = segments<HCSegmentedControl>(content, makeRect(20, 364, 240, 24), { "List", "Grid", "Filmstrip" });
    // These segments keep their labels as well, so the control shows image and text together.
    views->setImage(listGlyph(), 0);
    views->setImage(gridGlyph(), 1);
    views->setImage(filmGlyph(), 2);
    views->setSelectedSegment(1);
    Ref<HCSegmentedControl> tracks
        = segments<HCSegmentedControl>(content, makeRect(280, 364, 180, 24), { "V1", "A1", "A2", "A3" });
    // Tracking of any number of segments is what allows V1 and A2 to be on together. With A3
    // disabled, one control shows the selected, unselected and disabled states side by side.
    tracks->setTrackingMode(plat::SegmentSwitchTracking::SelectAny);
    tracks->setSelected(true, 0);
    tracks->setSelected(true, 2);
    tracks->setEnabled(false, 3);
    Ref<HCSegmentedControl> steps
        = segments<HCSegmentedControl>(content, makeRect(480, 364, 210, 24), { "Previous", "Next", "" });
    // No segment is selected here, as a momentary control has no lasting selection to show.
    steps->setTrackingMode(plat::SegmentSwitchTracking::Momentary);
    steps->setImage(magnifierGlyph(), 2);
    steps->setMenu(menuOf({ "Zoom to Fit", "Zoom In", "Zoom Out" }), 2, false, true);

    // Three sizes, a pop-up segment with its indicator, and a disabled control.
    label(content, makeRect(20, 330, 300, 16), "Regular, small and mini; a pop-up segment; disabled");
    Ref<HCSegmentedControl> regular
        = segments<HCSegmentedControl>(content, makeRect(20, 298, 170, 24), { "In", "Out", "Display" });
    // The menu is held in a variable so that its third item, Timecode, can be marked before the
    // menu is handed to the segment. Item and segment indexes both start at 0.
    Ref<plat::Menu> display = menuOf({ "Frames", "Seconds", "Timecode" });
    display->itemAtIndex(2)->setState(plat::ControlStateValue::On);
    regular->setMenu(display, 2, true, false);
    regular->setSelectedSegment(0);
    Ref<HCSegmentedControl> small
        = segments<HCSegmentedControl>(content, makeRect(206, 300, 150, 20), { "In", "Out", "Display" });
    // The frame does not follow from the control size; it is chosen to match. Heights of 24, 20
    // and 16 start at y 298, 300 and 302, which puts all the centres at 310. A change to one
    // height needs its y moved by half as much the other way.
    small->setControlSize(plat::ControlSize::Small);
    small->setMenu(menuOf({ "Frames", "Seconds" }), 2, true, false);
    small->setSelectedSegment(1);
    Ref<HCSegmentedControl> mini
        = segments<HCSegmentedControl>(content, makeRect(372, 302, 120, 16), { "In", "Out", "Display" });
    mini->setControlSize(plat::ControlSize::Mini);
    mini->setMenu(menuOf({ "Frames", "Seconds" }), 2, true, false);
    mini->setSelectedSegment(0);
    Ref<HCSegmentedControl> off
        = segments<HCSegmentedControl>(content, makeRect(510, 298, 180, 24), { "Mono", "Stereo", "5.1" });
    off->setSelectedSegment(1);
    // This disables the control as a whole, unlike the single segment A3 above. Stereo stays
    // selected, so the picture includes a disabled selection.
    off->setEnabled(false);

    // Borderless: the revealed appearance shows the segment under the pointer; the selected one's
    // content takes the accent colour.
    label(content, makeRect(20, 262, 420, 16), "Borderless, revealed appearance: pointer over the second segment");
    Ref<HCSegmentedControl> revealed
        = segments<HCSegmentedControl>(content, makeRect(20, 230, 168, 24), { "", "", "", "" });
    revealed->setBordered(false);
    // The order of the images gives the segment indexes. Four segments of 42 points add up to the
    // 168 of the control's frame, so a fifth image needs a wider frame, another empty label and a
    // higher loop limit.
    const Ref<plat::Image> glyphs[] = { listGlyph(), gridGlyph(), filmGlyph(), waveGlyph() };
    for (std::int64_t i = 0; i < 4; ++i) {
        revealed->setImage(glyphs[i], i);
        revealed->setWidth(42, i);
    }
    revealed->setSelectedSegment(2);
    // A snapshot has no pointer over the control, so the hovered segment is set on the cell
    // directly. It differs from the selected one, which keeps the two looks apart in the picture.
    revealed->hcCell()->setHoveredSegment(1);
    Ref<HCSegmentedControl> words
        = segments<HCSegmentedControl>(content, makeRect(210, 230, 240, 24), { "Clips", "Audio", "Titles" });
    words->setBordered(false);
    words->setSelectedSegment(0);
    words->hcCell()->setHoveredSegment(2);

    // Pane caps: a path control and pane-cap segmented controls on the cap strip, the menu
    // indicators placed by edge metrics.
    label(content, makeRect(20, 190, 420, 16), "Pane caps: a path control, pop-up segments with edge indicators");
    // The strip is placed in the content view, but the controls on it use the strip's own
    // coordinates. At y 4 and 22 high they leave 4 points above and below in a strip of 30.
    Ref<CapStrip> viewerCap = CapStrip::create(makeRect(20, 150, 680, 30));
    content->addSubview(viewerCap);
    Ref<HCPaneCapPathControl> path = HCPaneCapPathControl::create(makeRect(6, 4, 360, 22));
    // This path is a file URL with its spaces escaped as %20; the timeline cap below gets a plain
    // path with a real space, so both forms appear on the sheet.
    path->setURL("file:///Projects/Documentary/Sequence%201/Interview%20A.mov");
    viewerCap->addSubview(path);
    Ref<HCPaneCapSegmentedControl> zoom
        = segments<HCPaneCapSegmentedControl>(viewerCap, makeRect(430, 4, 244, 22), { "Fit", "Proxy", "" });
    zoom->setBordered(false);
    // The three widths add up to 196, less than the 244 of the frame. The frame itself ends at 430
    // + 244 = 674, 6 points short of the strip's end, matching the 6 points before the path
    // control.
    zoom->setWidth(70, 0);
    zoom->setWidth(90, 1);
    zoom->setWidth(36, 2);
    Ref<plat::Menu> fit = menuOf({ "Fit", "25%", "50%", "100%", "200%" });
    // The marked item is the one whose title the segment shows as its label.
    fit->itemAtIndex(0)->setState(plat::ControlStateValue::On);
    zoom->setMenu(fit, 0, true, false);
    zoom->setMenu(menuOf({ "Proxy", "Optimised", "Original" }), 1, true, false);
    zoom->setImage(magnifierGlyph(), 2);
    zoom->setMenu(menuOf({ "Show Overlays", "Show Guides" }), 2, true, true);
    zoom->hcCell()->setHoveredSegment(1);

    Ref<CapStrip> timelineCap = CapStrip::create(makeRect(20, 108, 680, 30));
    // CapStrip::drawRect does not look at this style, so both strips get the same background and
    // line.
    timelineCap->setIsTimelineStyle(true);
    content->addSubview(timelineCap);
    Ref<HCPaneCapPathControl> timelinePath = HCPaneCapPathControl::create(makeRect(6, 4, 300, 22));
    timelinePath->setURL("/Projects/Documentary/Sequence 1");
    timelineCap->addSubview(timelinePath);
    Ref<HCPaneCapSegmentedControl> tools
        = segments<HCPaneCapSegmentedControl>(timelineCap, makeRect(470, 4, 204, 22), { "", "", "Snapping" });
    tools->setBordered(false);
    // The first and last segments are selected together, one with an image and one with text. Only
    // the two image segments get a fixed width; Snapping is left to the control.
    tools->setTrackingMode(plat::SegmentSwitchTracking::SelectAny);
    tools->setImage(waveGlyph(), 0);
    tools->setImage(filmGlyph(), 1);
    tools->setWidth(34, 0);
    tools->setWidth(34, 1);
    tools->setSelected(true, 0);
    tools->setSelected(true, 2);
    tools->setMenu(menuOf({ "Snap to Markers", "Snap to Edits" }), 2, false, true);

    // A bordered pane-cap control and a plain path control with a placeholder.
    label(content, makeRect(20, 72, 420, 16), "A bordered pane-cap control; an empty path with its placeholder");
    Ref<HCPaneCapSegmentedControl> boxed
        = segments<HCPaneCapSegmentedControl>(content, makeRect(20, 40, 220, 24), { "Source", "Record" });
    // Two widths of 110 fill the 220-point frame exactly. Unlike the controls on the strips, this
    // one never turns its border off.
    boxed->setWidth(110, 0);
    boxed->setWidth(110, 1);
    boxed->setMenu(menuOf({ "Camera A", "Camera B" }), 0, true, false);
    boxed->setSelectedSegment(1);
    // No path is set, which is the condition the placeholder is there to show. Its centre, 41 + 11
    // = 52, matches that of the boxed control, 40 + 12.
    Ref<HCPathControl> empty = HCPathControl::create(makeRect(260, 41, 300, 22));
    empty->cell()->setPlaceholderString("No clip in the viewer");
    content->addSubview(empty);

    window->orderFront(nullptr);
    const std::string file = (std::filesystem::path(folder) / "segments.png").string();
    plat::Error error;
    // The error is read only when the snapshot reports failure. The window is put away after
    // either outcome.
    if (window->snapshot(file, &error))
        print("segmented controls and pane caps written to " + file);
    else
        print("could not write the segments sheet: " + error.localizedDescription());
    window->orderOut(nullptr);
}

} // namespace demo
