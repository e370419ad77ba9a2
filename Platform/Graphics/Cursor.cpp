/*
 * Draws the standard pointer shapes as small images, and keeps one process-wide record of the
 * current cursor with a stack of earlier ones. Each standard cursor is built from paths on its
 * first request and held in a function-local static, so later requests return the same object.
 * Setting a cursor replaces only the current one, pushing saves the current one on the stack
 * first, and popping restores the last one saved. The scope guard ties one push to one pop, and
 * since a pop takes whatever is on top, guards must end in the reverse order of their creation.
 */
#include "Platform/Graphics/Cursor.h"

#include "Platform/Graphics/BezierPath.h"
#include "Platform/Graphics/Color.h"
#include "Platform/Graphics/GraphicsContext.h"
#include "Platform/Graphics/Image.h"

#include <initializer_list>

namespace plat {

PLAT_DEFINE_CLASS(Cursor)

namespace {

    struct CursorState {
        Ref<Cursor> current;
        std::vector<Ref<Cursor>> pushed;
    };

    CursorState& state()
    {
        static CursorState s_state;
        return s_state;
    }

    Ref<BezierPath> polygon(std::initializer_list<Point> points)
    {
        auto path = BezierPath::create();
        bool first = true;
        for (Point p : points) {
            if (first)
                path->moveTo(p);
            else
                path->lineTo(p);
            first = false;
        }
        path->closePath();
        return path;
    }

    // A 16 × 16 cursor drawn in a top-left space (so path points and the hot spot agree): each shape
    // filled with `fill` and outlined in the other colour.
    Ref<Cursor> drawnCursor(std::initializer_list<Ref<BezierPath>> shapes, Point hotSpot, bool blackFill = true)
    {
        Ref<Image> image = Image::createByDrawing(
            { 16, 16 },
            [&](GraphicsContext& context) {
                Ref<Color> fill = Color::systemColorNamed(blackFill ? "blackColor" : "whiteColor");
                Ref<Color> edge = Color::systemColorNamed(blackFill ? "whiteColor" : "blackColor");
                for (const Ref<BezierPath>& shape : shapes) {
                    // The stroke goes down before the fill. It is centred on the path, so the fill
                    // then covers its inner half and 0.75 of the 1.5 width stays visible as the
                    // outline. Later shapes paint over earlier ones.
                    context.setStrokeColor(*edge);
                    shape->setLineWidth(1.5);
                    shape->setLineJoinStyle(LineJoin::Round);
                    shape->stroke();
                    context.setFillColor(*fill);
                    shape->fill();
                }
            },
            CoordinateOrigin::TopLeft);
        return Cursor::create(std::move(image), hotSpot);
    }

    // A double-headed (or single-headed) arrow along one axis through the middle.
    Ref<BezierPath> horizontalArrow(bool left, bool right)
    {
        auto path = BezierPath::create();
        // With both heads the outline starts at the left tip (1, 8) and runs clockwise on screen
        // through the right tip (15, 8). A side without a head ends in a flat shaft at x 7 or x 9,
        // so even a one-headed arrow covers the middle point (8, 8), which the resize cursors use
        // as hot spot.
        path->moveTo({ left ? 1.0 : 7.0, 8 });
        if (left) {
            path->lineTo({ 5, 4 });
            path->lineTo({ 5, 7 });
        } else {
            path->lineTo({ 7, 7 });
        }
        path->lineTo({ right ? 11.0 : 9.0, 7 });
        if (right) {
            path->lineTo({ 11, 4 });
            path->lineTo({ 15, 8 });
            path->lineTo({ 11, 12 });
            path->lineTo({ 11, 9 });
        } else {
            path->lineTo({ 9, 9 });
        }
        path->lineTo({ left ? 5.0 : 7.0, 9 });
        if (left)
            path->lineTo({ 5, 12 });
        path->closePath();
        return path;
    }

    Ref<BezierPath> verticalArrow(bool up, bool down)
    {
        auto path = horizontalArrow(up, down);
        // Swap x and y: the left head becomes the top one.
        path->transformUsingAffineTransform({ 0, 1, 1, 0, 0, 0 });
        return path;
    }

} // namespace

Cursor::Cursor(Ref<Image> image, Point hotSpot)
    : m_image(std::move(image))
    , m_hotSpot(hotSpot)
{
}

Ref<Cursor> Cursor::create(Ref<Image> image, Point hotSpot)
{
    if (!image)
        return nullptr;
    return makeObject<Cursor>(std::move(image), hotSpot);
}

Ref<Cursor> Cursor::arrowCursor()
{
    static Ref<Cursor> s_cursor = drawnCursor(
        { polygon({ { 2, 1 }, { 2, 13 }, { 5, 10 }, { 7, 15 }, { 9, 14 }, { 7, 9 }, { 11, 9 } }) }, { 2, 1 });
    return s_cursor;
}

Ref<Cursor> Cursor::IBeamCursor()
{
    static Ref<Cursor> s_cursor = [] {
        // The three bars share one path so that all are stroked before any is filled. As separate
        // shapes, the outline of a later bar would cut across an earlier one where they touch.
        auto beam = BezierPath::create();
        beam->appendRect({ { 7.5, 3 }, { 1, 10 } });
        beam->appendRect({ { 5, 2 }, { 6, 1 } });
        beam->appendRect({ { 5, 13 }, { 6, 1 } });
        return drawnCursor({ beam }, { 8, 8 });
    }();
    return s_cursor;
}

Ref<Cursor> Cursor::pointingHandCursor()
{
    static Ref<Cursor> s_cursor = [] {
        auto finger = BezierPath::createWithRoundedRect({ { 5, 1 }, { 3, 8 } }, 1.5, 1.5);
        auto palm = BezierPath::createWithRoundedRect({ { 3, 7 }, { 10, 8 } }, 2.5, 2.5);
        // The palm comes first, so the finger is painted over the palm's outline where they
        // overlap, from y 7 to 9. The hot spot lies on the finger's top edge, and false selects a
        // white fill with a black outline.
        return drawnCursor({ palm, finger }, { 6, 1 }, false);
    }();
    return s_cursor;
}

Ref<Cursor> Cursor::crosshairCursor()
{
    static Ref<Cursor> s_cursor = [] {
        auto cross = BezierPath::create();
        cross->appendRect({ { 7.5, 1 }, { 1, 14 } });
        cross->appendRect({ { 1, 7.5 }, { 14, 1 } });
        return drawnCursor({ cross }, { 8, 8 });
    }();
    return s_cursor;
}

Ref<Cursor> Cursor::resizeLeftCursor()
{
    static Ref<Cursor> s_cursor = drawnCursor({ horizontalArrow(true, false) }, { 8, 8 });
    return s_cursor;
}

Ref<Cursor> Cursor::resizeRightCursor()
{
    static Ref<Cursor> s_cursor = drawnCursor({ horizontalArrow(false, true) }, { 8, 8 });
    return s_cursor;
}

Ref<Cursor> Cursor::resizeLeftRightCursor()
{
    static Ref<Cursor> s_cursor = drawnCursor({ horizontalArrow(true, true) }, { 8, 8 });
    return s_cursor;
}

Ref<Cursor> Cursor::resizeUpCursor()
{
    static Ref<Cursor> s_cursor = drawnCursor({ verticalArrow(true, false) }, { 8, 8 });
    return s_cursor;
}

Ref<Cursor> Cursor::resizeDownCursor()
{
    static Ref<Cursor> s_cursor = drawnCursor({ verticalArrow(false, true) }, { 8, 8 });
    return s_cursor;
}

Ref<Cursor> Cursor::resizeUpDownCursor()
{
    static Ref<Cursor> s_cursor = drawnCursor({ verticalArrow(true, true) }, { 8, 8 });
    return s_cursor;
}

Ref<Cursor> Cursor::currentCursor()
{
    CursorState& s = state();
    // The arrow is filled in on first use and stored, so later calls and pushes see the same
    // current cursor.
    if (!s.current)
        s.current = arrowCursor();
    return s.current;
}

std::vector<Ref<Cursor>> Cursor::pushedCursors()
{
    return state().pushed;
}

void Cursor::pop()
{
    CursorState& s = state();
    if (s.pushed.empty())
        return;
    // An unmatched pop has returned above and leaves the current cursor alone. Here the reference
    // is moved out first, since pop_back destroys the slot.
    s.current = std::move(s.pushed.back());
    s.pushed.pop_back();
}

void Cursor::set()
{
    state().current = selfAs<Cursor>();
}

void Cursor::push()
{
    CursorState& s = state();
    // Going through currentCursor rather than s.current puts the arrow on the stack when nothing
    // has been set yet, instead of a null entry. The save must come before the assignment below,
    // or pop would bring back this same cursor.
    s.pushed.push_back(currentCursor());
    s.current = selfAs<Cursor>();
}

ScopedCursorPush::ScopedCursorPush(const Ref<Cursor>& cursor)
{
    if (!cursor)
        return;
    cursor->push();
    m_pushed = true;
}

ScopedCursorPush::~ScopedCursorPush()
{
    // A guard given a null cursor pushed nothing, so popping here would remove an entry that
    // belongs to an outer scope.
    if (m_pushed)
        Cursor::pop();
}

} // namespace plat
