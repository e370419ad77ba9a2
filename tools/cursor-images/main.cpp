// hc-cursor-images: draws the framework's cursor images, the "PlaceHolder" image and the HUD title
// bar's inspector image ("M_HUD_ShowInspector") into the resources folder, and writes the cursor
// property lists (HCCursor, VQCursor) with their hot spots.
//
//   hc-cursor-images RESOURCES_DIR
//
// Every cursor is 16 × 16 points, a black shape with a white rim so it shows on any background;
// coordinates below run from the top-left corner, as hot spots do.

#include "Framework/Core/HCCursorNames.h"
#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/PropertyList.h"
#include "Platform/Graphics/BezierPath.h"
#include "Platform/Graphics/BitmapImage.h"
#include "Platform/Graphics/Color.h"
#include "Platform/Graphics/GraphicsContext.h"
#include "Platform/Graphics/Image.h"

#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <numbers>
#include <string>
#include <vector>

namespace {

using plat::BezierPath;
using plat::Point;
using plat::Ref;

constexpr double Size = 16;
constexpr Point Center { 8, 8 };

// The first point opens the path and closePath draws the last edge, so callers do not repeat the
// first point.
Ref<BezierPath> polygon(std::initializer_list<Point> points)
{
    Ref<BezierPath> path = BezierPath::create();
    bool first = true;
    for (Point p : points) {
        first ? path->moveTo(p) : path->lineTo(p);
        first = false;
    }
    path->closePath();
    return path;
}

// Turns the path about the origin first and then moves it, so shapes are built around the origin
// and `at` says where that origin lands. With y pointing down, positive angles turn clockwise: the
// tip of arrow(9, false) at (4.5, 0), turned by 180 and moved to (6.5, 8), ends at (2, 8). The
// path is changed in place, so pass a fresh one.
Ref<BezierPath> transformed(Ref<BezierPath> path, double degrees, Point at)
{
    path->transformUsingAffineTransform(plat::AffineTransform::rotation(degrees * std::numbers::pi / 180)
                                            .concat(plat::AffineTransform::translation(at.x, at.y)));
    return path;
}

// An arrow along +x centred on the origin, `length` long, with a head at the far end and, when
// `both`, at the near end too.
Ref<BezierPath> arrow(double length, bool both, double head = 3.5, double headWidth = 3.5, double shaft = 1.0)
{
    // `headWidth` and `shaft` are measured from the axis to one side, so the defaults give a head
    // 7 wide on a shaft 2 wide. For length 9 the tip is at 4.5 and the head begins at 1.
    double l = length / 2;
    double tail = both ? -l + head : -l;
    if (both) {
        // Runs once round the outline from the near tip. With length 13 the shaft spans -3 to 3; a
        // length under twice `head` would make the two heads overlap.
        return polygon(
            { { -l, 0 }, { tail, -headWidth }, { tail, -shaft }, { l - head, -shaft }, { l - head, -headWidth },
                { l, 0 }, { l - head, headWidth }, { l - head, shaft }, { tail, shaft }, { tail, headWidth } });
    }
    return polygon({ { -l, -shaft }, { l - head, -shaft }, { l - head, -headWidth }, { l, 0 }, { l - head, headWidth },
        { l - head, shaft }, { -l, shaft } });
}

// The width is stored in the path because drawShape reads it back to size the rim. Butt caps end
// the line exactly at `from` and `to`.
Ref<BezierPath> bar(Point from, Point to, double width)
{
    Ref<BezierPath> path = BezierPath::create();
    path->moveTo(from);
    path->lineTo(to);
    path->setLineWidth(width);
    path->setLineCapStyle(plat::LineCap::Butt);
    return path;
}

// A shape is filled paths and stroked paths (lines); both get a white rim first.
struct Shape {
    std::vector<Ref<BezierPath>> fills;
    std::vector<Ref<BezierPath>> lines;
    // Swaps the two colours, giving a white body with a black rim.
    bool whiteBody {};
};

// Draws the rims of all parts before any body. Overlapping parts, such as the fingers and palm of
// the hand, therefore merge into one silhouette; drawing part by part would leave rim lines across
// the bodies.
void drawShape(const Shape& shape)
{
    auto white = plat::Color::systemColorNamed("whiteColor");
    auto black = plat::Color::systemColorNamed("blackColor");
    auto& body = shape.whiteBody ? white : black;
    auto& rim = shape.whiteBody ? black : white;
    rim->setStroke();
    for (auto& path : shape.fills) {
        // Works on a clone so that the rim's width and join do not stay on the shape's own path.
        // The stroke is centred on the edge, so of its 2 points one shows outside and the fill
        // covers the other.
        Ref<BezierPath> outline = std::static_pointer_cast<BezierPath>(path->clone());
        outline->setLineWidth(2);
        outline->setLineJoinStyle(plat::LineJoin::Round);
        outline->stroke();
    }
    for (auto& line : shape.lines) {
        Ref<BezierPath> outline = std::static_pointer_cast<BezierPath>(line->clone());
        outline->setLineWidth(line->lineWidth() + 2);
        outline->stroke();
    }
    body->setFill();
    for (auto& path : shape.fills)
        path->fill();
    body->setStroke();
    for (auto& line : shape.lines)
        line->stroke();
}

Ref<BezierPath> pointerArrow()
{
    // Starts at the tip, which is also the hot spot of the cursors using this outline. The two
    // must move together.
    return polygon(
        { { 1.5, 1.5 }, { 1.5, 13 }, { 4.5, 10.2 }, { 6.7, 14.8 }, { 8.6, 13.9 }, { 6.5, 9.4 }, { 10.5, 9.4 } });
}

Ref<BezierPath> lens(Point centre, double radius)
{
    Ref<BezierPath> path = BezierPath::create();
    path->appendArc(centre, radius, 0, 360);
    path->setLineWidth(1.6);
    return path;
}

// Zero gives the plain glass, a negative sign adds the horizontal bar, and a positive one adds the
// upright too, making a plus. The handle starts at 9.8, just past the centre line of the lens,
// which crosses the diagonal at about 9.7.
Shape zoom(int sign)
{
    Shape shape { {}, { lens({ 6.5, 6.5 }, 4.5), bar({ 9.8, 9.8 }, { 14.5, 14.5 }, 2.4) } };
    if (sign != 0)
        shape.lines.push_back(bar({ 4.3, 6.5 }, { 8.7, 6.5 }, 1.4));
    if (sign > 0)
        shape.lines.push_back(bar({ 6.5, 4.3 }, { 6.5, 8.7 }, 1.4));
    return shape;
}

// An arc round one corner with a head at each end: the rotation cursors. `centre` lies towards
// the opposite corner; the arc is centred on the quarter from `startDegrees` to 90° more (y down,
// so 180° to 270° passes the top-left corner) and reaches a little past it at both ends.
Shape rotation(Point centre, double startDegrees)
{
    constexpr double Radius = 6.5;
    // Widens the quarter by 20° at each end, so a start of 180 sweeps from 160 to 290.
    double from = startDegrees - 20, to = startDegrees + 110;
    Ref<BezierPath> arc = BezierPath::create();
    arc->appendArc(centre, Radius, from, to);
    arc->setLineWidth(1.6);
    Shape shape { {}, { arc } };
    for (double end : { from, to }) {
        double r = end * std::numbers::pi / 180;
        // The head's origin sits on the end of the arc, with its point 2.5 ahead and its base 1.5
        // behind, so head and arc overlap without a gap.
        Point tip { centre.x + Radius * std::cos(r), centre.y + Radius * std::sin(r) };
        // Angles grow along the arc, so the far end points 90° ahead and the near end 90° back:
        // for a start of 180 the heads turn to 70 and 380, which is 20. The exact comparison works
        // because `end` is a copy of `from`.
        double along = end == from ? end - 90 : end + 90; // the arc's direction out of that end
        shape.fills.push_back(transformed(polygon({ { 2.5, 0 }, { -1.5, -2.8 }, { -1.5, 2.8 } }), along, tip));
    }
    return shape;
}

struct Drawing {
    Shape shape;
    Point hotSpot;
};

// The keys must cover each name in HC_CURSOR_NAMES, since main stops at a name without a drawing.
// An extra key is never written out.
std::map<std::string, Drawing> drawings()
{
    std::map<std::string, Drawing> all;
    all["ArrowCursor"] = { { { pointerArrow() }, {} }, { 1.5, 1.5 } };
    all["PointerCursor"] = { { { pointerArrow() }, {}, true }, { 1.5, 1.5 } };
    all["IBeamCursor"] = { { {},
                               { bar({ 8, 2.5 }, { 8, 13.5 }, 1.2), bar({ 5, 2.5 }, { 11, 2.5 }, 1.2),
                                   bar({ 5, 13.5 }, { 11, 13.5 }, 1.2) } },
        { 8, 8 } };
    // The bars stop 2 points short of the centre, which keeps the spot being aimed at visible.
    all["CrosshairCursor"] = { { {},
                                   { bar({ 8, 1 }, { 8, 6 }, 2), bar({ 8, 10 }, { 8, 15 }, 2),
                                       bar({ 1, 8 }, { 6, 8 }, 2), bar({ 10, 8 }, { 15, 8 }, 2) } },
        { 8, 8 } };
    // The zoom cursors act at the centre of the lens, not at the centre of the image.
    all["ZoomCursor"] = { zoom(0), { 6.5, 6.5 } };
    all["ZoomInCursor"] = { zoom(1), { 6.5, 6.5 } };
    all["ZoomOutCursor"] = { zoom(-1), { 6.5, 6.5 } };
    // Both tubes are drawn along +x and turned by -45, so they rise to the right. The thin line
    // continues them down to the hot spot at its outer end.
    all["EyedropperCursor"]
        = { { { transformed(polygon({ { 0, -1.1 }, { 7, -1.1 }, { 7, 1.1 }, { 0, 1.1 } }), -45, { 3.5, 12.5 }),
                  transformed(polygon({ { 0, -2.2 }, { 3.5, -2.2 }, { 3.5, 2.2 }, { 0, 2.2 } }), -45, { 9.8, 6.2 }) },
                { bar({ 1.5, 14.5 }, { 3.6, 12.4 }, 1.2) } },
              { 1.5, 14.5 } };
    auto hand = [](bool open) {
        Shape shape { {}, {}, true };
        // The palm's top edge is at 7 when open and 6 when closed. The fingers must reach below it
        // to merge: the shortest reach when open is 1.5 + 8 = 9.5, and the closed fingers end at
        // 8.
        auto palm = BezierPath::createWithRoundedRect(plat::makeRect(3.5, open ? 7 : 6, 9.5, open ? 7.5 : 8), 3, 3);
        shape.fills.push_back(palm);
        if (open) {
            for (auto [x, top] : { std::pair { 4.0, 3.0 }, { 6.5, 1.5 }, { 9.0, 2.0 }, { 11.5, 3.5 } })
                shape.fills.push_back(BezierPath::createWithRoundedRect(plat::makeRect(x, top, 2.2, 8), 1.1, 1.1));
            // The thumb starts inside the palm, and 215° takes it up and to the left, ending near
            // (0.9, 7.6).
            shape.fills.push_back(transformed(
                BezierPath::createWithRoundedRect(plat::makeRect(0, -1.1, 5, 2.2), 1.1, 1.1), 215, { 5, 10.5 }));
        } else {
            for (double x : { 4.2, 6.5, 8.8, 11.1 })
                shape.fills.push_back(BezierPath::createWithRoundedRect(plat::makeRect(x, 4.5, 2.2, 3.5), 1.1, 1.1));
        }
        return shape;
    };
    all["HandCursor"] = { hand(true), { 8, 8 } };
    all["ClosedHandCursor"] = { hand(false), { 8, 8 } };
    all["ResizeLeftCursor"]
        = { { { transformed(arrow(9, false), 180, { 6.5, 8 }) }, { bar({ 12, 3 }, { 12, 13 }, 1.4) } }, { 8, 8 } };
    all["ResizeRightCursor"]
        = { { { transformed(arrow(9, false), 0, { 9.5, 8 }) }, { bar({ 4, 3 }, { 4, 13 }, 1.4) } }, { 8, 8 } };
    all["ResizeLeftRightCursor"]
        = { { { transformed(arrow(13, true), 0, Center) }, { bar({ 8, 3 }, { 8, 13 }, 1.4) } }, { 8, 8 } };
    all["ResizeUpDownCursor"]
        = { { { transformed(arrow(13, true), 90, Center) }, { bar({ 3, 8 }, { 13, 8 }, 1.4) } }, { 8, 8 } };
    // With y down, 45° runs from top left to bottom right, and -45° along the other diagonal.
    all["ResizeTopLeftCursor"] = { { { transformed(arrow(14, true), 45, Center) } }, { 8, 8 } };
    all["ResizeTopRightCursor"] = { { { transformed(arrow(14, true), -45, Center) } }, { 8, 8 } };
    // The upper arrow spans y 1 to 7 and the lower one 9 to 15, leaving room for the divider
    // between 7.2 and 8.8.
    all["HorizontalDividerCursor"]
        = { { { transformed(arrow(6, false, 3, 3), -90, { 8, 4 }), transformed(arrow(6, false, 3, 3), 90, { 8, 12 }),
                polygon({ { 1.5, 7.2 }, { 14.5, 7.2 }, { 14.5, 8.8 }, { 1.5, 8.8 } }) } },
              { 8, 8 } };
    all["VerticalDividerCursor"]
        = { { { transformed(arrow(6, false, 3, 3), 180, { 4, 8 }), transformed(arrow(6, false, 3, 3), 0, { 12, 8 }),
                polygon({ { 7.2, 1.5 }, { 8.8, 1.5 }, { 8.8, 14.5 }, { 7.2, 14.5 } }) } },
              { 8, 8 } };
    // Going clockwise round the corners, each start angle is 90° further on and the arc's centre
    // moves to the opposite corner.
    all["RotateTopLeftCursor"] = { rotation({ 10.5, 10.5 }, 180), { 8, 8 } };
    all["RotateTopRightCursor"] = { rotation({ 5.5, 10.5 }, 270), { 8, 8 } };
    all["RotateBottomRightCursor"] = { rotation({ 5.5, 5.5 }, 0), { 8, 8 } };
    all["RotateBottomLeftCursor"] = { rotation({ 10.5, 5.5 }, 90), { 8, 8 } };
    all["ScrubberCursor"] = { { { transformed(arrow(14, true, 3.5, 3, 0.8), 0, Center) }, {}, true }, { 8, 8 } };
    all["ScrubberDragCursor"]
        = { { { transformed(arrow(14, true, 4, 4, 1.2), 0, Center) }, { bar({ 8, 4 }, { 8, 12 }, 1.2) } }, { 8, 8 } };
    all["ScrubberVertDragCursor"]
        = { { { transformed(arrow(14, true, 4, 4, 1.2), 90, Center) }, { bar({ 4, 8 }, { 12, 8 }, 1.2) } }, { 8, 8 } };
    return all;
}

bool writeImage(const std::string& path, const std::function<void()>& draw)
{
    // The top-left origin makes drawing coordinates agree with the hot spots; with a bottom-left
    // one the shapes would come out upside down.
    Ref<plat::Image> image = plat::Image::createByDrawing(
        { Size, Size }, [&](plat::GraphicsContext&) { draw(); }, plat::CoordinateOrigin::TopLeft);
    plat::Error error;
    Ref<plat::BitmapImage> bitmap = image ? image->bitmapImage() : nullptr;
    if (!bitmap || !bitmap->writePNG(path, &error)) {
        std::fprintf(stderr, "hc-cursor-images: %s: %s\n", path.c_str(), error.localizedDescription().c_str());
        return false;
    }
    return true;
}

} // namespace

// Stops at the first failure and leaves the images already written. The property lists come last,
// so they are written only after all the images have succeeded.
int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fputs("usage: hc-cursor-images RESOURCES_DIR\n", stderr);
        return 64;
    }
    std::string folder = argv[1];
    auto all = drawings();
    plat::Dictionary list;
// Picks the second field of each entry, turning the shared table into a plain list of names. The
// macro has to stay defined until the loop header has expanded it.
#define HC_CURSOR_NAME(accessor, cursorName, constant) cursorName,
    for (const char* name : { HC_CURSOR_NAMES(HC_CURSOR_NAME) }) {
#undef HC_CURSOR_NAME
        auto it = all.find(name);
        if (it == all.end()) {
            std::fprintf(stderr, "hc-cursor-images: no drawing for %s\n", name);
            return 1;
        }
        const Drawing& drawing = it->second;
        if (!writeImage(folder + "/" + name + ".png", [&] { drawShape(drawing.shape); }))
            return 1;
        list.emplace(name, plat::Dictionary { { "hotspotx", drawing.hotSpot.x }, { "hotspoty", drawing.hotSpot.y } });
    }
    // The placeholder: a grey tile with a white cross, plainly not a real pointer.
    if (!writeImage(folder + "/PlaceHolder.png", [] {
            plat::Color::sRGB(0.5, 0.5, 0.5, 0.8)->setFill();
            BezierPath::createWithRoundedRect(plat::makeRect(1, 1, 14, 14), 2, 2)->fill();
            plat::Color::systemColorNamed("whiteColor")->setStroke();
            // bar sets only width and caps, so the cross takes the stroke colour set just before.
            bar({ 4, 4 }, { 12, 12 }, 1.5)->stroke();
            bar({ 12, 4 }, { 4, 12 }, 1.5)->stroke();
        }))
        return 1;
    // The HUD title bar's inspector button: a light ring around an "i", for a dark bar.
    if (!writeImage(folder + "/M_HUD_ShowInspector.png", [] {
            // This stroke colour serves the ring and also the stem drawn last; the fill colour is
            // for the dot alone. The ring's outer edge runs from 1.1 to 14.9, inside the image.
            plat::Color::sRGB(0.86, 0.86, 0.88, 0.95)->setStroke();
            Ref<BezierPath> ring = BezierPath::createWithOvalInRect(plat::makeRect(1.75, 1.75, 12.5, 12.5));
            ring->setLineWidth(1.3);
            ring->stroke();
            plat::Color::sRGB(0.86, 0.86, 0.88, 0.95)->setFill();
            BezierPath::createWithOvalInRect(plat::makeRect(7.1, 4.1, 1.8, 1.8))->fill();
            bar({ 8, 7.4 }, { 8, 11.6 }, 1.6)->stroke();
        }))
        return 1;
    plat::Error error;
    // Both files get the same content.
    for (const char* plist : { "HCCursor", "VQCursor" }) {
        std::string path = folder + "/" + plist + ".plist";
        if (!plat::PropertyList::writeFile(path, plat::Value(list), plat::PropertyList::Format::XML, &error)) {
            std::fprintf(stderr, "hc-cursor-images: %s: %s\n", path.c_str(), error.localizedDescription().c_str());
            return 1;
        }
    }
    return 0;
}
