/*
 * Keeps drawn control parts and text lines as pixel images, so that drawing one again is a plain
 * copy. Both drawing functions first ask whether the current context maps the corner exactly onto
 * a device pixel at a whole scale; if not, they draw directly. Otherwise a key made of what
 * determines the pixels is looked up in one shared store, a missing picture is drawn and added,
 * and the result is copied in device coordinates. The store drops the least recently used pictures
 * when it exceeds its byte budget.
 */
#include "Platform/UI/Internal/PictureCache.h"

#include "Platform/Graphics/AttributedString.h"
#include "Platform/Graphics/BitmapImage.h"
#include "Platform/Graphics/Color.h"
#include "Platform/Graphics/Font.h"
#include "Platform/Graphics/GraphicsContext.h"
#include "Platform/Graphics/Internal/FontSystem.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>

namespace plat::detail {

namespace {

    // Enough for every bezel, mark and title of a few large windows.
    constexpr std::size_t ByteBudget = 16 << 20;
    // Scales beyond this are no screen's; such contexts draw in place.
    constexpr int LargestScale = 8;

    struct SurfaceRelease {
        void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
    };
    using Surface = std::unique_ptr<cairo_surface_t, SurfaceRelease>;
    struct PatternRelease {
        void operator()(cairo_pattern_t* pattern) const { cairo_pattern_destroy(pattern); }
    };
    using Pattern = std::unique_ptr<cairo_pattern_t, PatternRelease>;

    struct Picture {
        std::string key;
        Surface surface;
        // Made once: copies only move it.
        Pattern pattern;
        // Where the picture's top-left pixel goes, from the device pixel of the part's corner.
        int offsetX {};
        int offsetY {};
        std::size_t bytes {};
    };

    class Pictures {
    public:
        const Picture* find(const std::string& key)
        {
            auto it = m_index.find(key);
            if (it == m_index.end())
                return nullptr;
            // Moves the entry to the front as the most recently used. Splicing keeps list
            // iterators valid, so the index needs no update.
            m_order.splice(m_order.begin(), m_order, it->second);
            return &*it->second;
        }
        const Picture& add(Picture picture)
        {
            if (picture.surface)
                picture.pattern.reset(cairo_pattern_create_for_surface(picture.surface.get()));
            m_bytes += picture.bytes;
            m_order.push_front(std::move(picture));
            m_index[m_order.front().key] = m_order.begin();
            // Drops from the least recently used end but spares the newest, so the reference
            // returned is valid even for a picture over the budget. Three pictures of 8,000,000
            // bytes exceed the 16,777,216 allowed, and dropping one leaves 16,000,000.
            while (m_bytes > ByteBudget && m_order.size() > 1) {
                m_bytes -= m_order.back().bytes;
                m_index.erase(m_order.back().key);
                m_order.pop_back();
            }
            return m_order.front();
        }
        void clear()
        {
            m_index.clear();
            m_order.clear();
            m_bytes = 0;
        }
        bool enabled { true };

    private:
        std::list<Picture> m_order;
        std::unordered_map<std::string, std::list<Picture>::iterator> m_index;
        std::size_t m_bytes {};
    };

    Pictures& pictures()
    {
        static Pictures s_pictures;
        return s_pictures;
    }

    // Allows for rounding error in the matrix: 16.9999999 counts as whole, 16.5 does not. NaN and
    // infinity fail the comparison.
    bool whole(double v)
    {
        return std::fabs(v - std::round(v)) < 1e-6;
    }

    // Completes a part's key: "bezel" at 20 by 22.5 and scale 2 becomes "bezel/20/22.5/2".
    // Whatever else changes the look must be in the caller's key, or a wrong picture is found.
    std::string scaled(std::string_view key, Size size, int scale)
    {
        std::string full(key);
        appendKeyNumber(full, size.width);
        appendKeyNumber(full, size.height);
        appendKeyNumber(full, scale);
        return full;
    }

    // Copies the picture with its top-left pixel at the device pixel (x, y).
    void copy(cairo_t* cairo, const Picture& picture, int x, int y)
    {
        cairo_surface_t* surface = picture.surface.get();
        cairo_matrix_t place;
        cairo_matrix_init_translate(&place, -x, -y);
        cairo_pattern_set_matrix(picture.pattern.get(), &place);
        cairo_save(cairo);
        // Must come before the source is set, since cairo ties a pattern to the user space in
        // force at that moment; x and y are device pixels.
        cairo_identity_matrix(cairo);
        cairo_set_source(cairo, picture.pattern.get());
        cairo_rectangle(cairo, x, y, cairo_image_surface_get_width(surface), cairo_image_surface_get_height(surface));
        cairo_fill(cairo);
        cairo_restore(cairo);
    }

    // The line drawn in its colour into a picture of its ink's size.
    Picture makeTextPicture(
        const std::string& key, std::string_view text, const Font& font, const std::array<double, 4>& rgba, int scale)
    {
        Picture picture { key, nullptr, nullptr, 0, 0, 0 };
        // Laid out unhinted at 72 dpi, as all text is, then drawn into a picture of the ink's size.
        PangoLayout* layout = pango_layout_new(FontSystem::shared().measuringContext());
        const std::string wellFormed = wellFormedUTF8(text);
        pango_layout_set_text(layout, wellFormed.data(), static_cast<int>(wellFormed.size()));
        pango_layout_set_font_description(layout, font.pangoDescription());
        PangoRectangle ink;
        pango_layout_get_extents(layout, &ink, nullptr);
        // Turns Pango units into device pixels. At scale 2 an ink x of 512 and width of 10240 give
        // edges at 1 and 21, so with the margin the picture runs from 0 to 22.
        const double unit = static_cast<double>(scale) / PANGO_SCALE;
        // A pixel of room on every side: antialiasing may reach past the ink rectangle.
        const int x0 = static_cast<int>(std::floor(ink.x * unit)) - 1;
        const int y0 = static_cast<int>(std::floor(ink.y * unit)) - 1;
        const int x1 = static_cast<int>(std::ceil((ink.x + ink.width) * unit)) + 1;
        const int y1 = static_cast<int>(std::ceil((ink.y + ink.height) * unit)) + 1;
        if (ink.width > 0 && ink.height > 0) {
            picture.surface.reset(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, x1 - x0, y1 - y0));
            cairo_t* draw = cairo_create(picture.surface.get());
            // Before the scaling, because x0 and y0 are already in pixels and would otherwise be
            // multiplied by the scale.
            cairo_translate(draw, -x0, -y0);
            cairo_scale(draw, scale, scale);
            cairo_set_source_rgba(draw, rgba[0], rgba[1], rgba[2], rgba[3]);
            cairo_move_to(draw, 0, 0);
            pango_cairo_show_layout(draw, layout);
            cairo_destroy(draw);
            cairo_surface_flush(picture.surface.get());
            picture.offsetX = x0;
            picture.offsetY = y0;
            picture.bytes = static_cast<std::size_t>(cairo_image_surface_get_stride(picture.surface.get()))
                * static_cast<std::size_t>(y1 - y0);
        }
        g_object_unref(layout);
        // Blank text has no surface but is cached too, which saves laying it out again; counting
        // the key lets such entries reach the budget.
        picture.bytes += key.size();
        return picture;
    }

} // namespace

void appendKeyNumber(std::string& key, double value)
{
    // Whole numbers, the common case, are written as integers, which is quicker.
    char buffer[32];
    // The limit keeps the cast within the integer's range, and NaN fails it and takes the other
    // branch. The slash keeps neighbours apart: 1 and 12 give "/1/12", 11 and 2 give "/11/2".
    const bool integral = std::fabs(value) < 1e15 && value == std::floor(value);
    auto [end, error] = integral ? std::to_chars(buffer, buffer + sizeof buffer, static_cast<std::int64_t>(value))
                                 : std::to_chars(buffer, buffer + sizeof buffer, value);
    key += '/';
    key.append(buffer, error == std::errc {} ? end : buffer);
}

// Answers where a picture can be copied unchanged, or nothing if it must be drawn in place.
// Rotated, unflipped or unevenly scaled contexts are refused, as is a corner between pixels: at
// scale 2 with an offset of 10, x 3.5 lands on 17 and passes, while 3.25 lands on 16.5 and fails.
std::optional<DevicePlacement> exactPlacement(Point corner)
{
    Ref<GraphicsContext> context = GraphicsContext::current();
    if (!pictures().enabled || !context || !context->isDrawingToScreen() || context->alpha() != 1.0
        || context->compositingOperation() != CompositingOperation::SourceOver)
        return std::nullopt;
    cairo_matrix_t m;
    cairo_get_matrix(context->cairoContext(), &m);
    // Cairo's device space runs downwards, so a flipped user space has a positive y scale.
    if (m.xy != 0 || m.yx != 0 || m.xx != m.yy || !(m.xx >= 1) || m.xx > LargestScale || !whole(m.xx))
        return std::nullopt;
    const double x = m.xx * corner.x + m.x0, y = m.yy * corner.y + m.y0;
    if (!whole(x) || !whole(y))
        return std::nullopt;
    return DevicePlacement { static_cast<int>(std::lround(m.xx)), static_cast<int>(std::lround(x)),
        static_cast<int>(std::lround(y)) };
}

void drawPart(std::string_view key, const Rect& rect, const std::function<void(const Rect&)>& drawing)
{
    const std::optional<DevicePlacement> place = exactPlacement(rect.origin);
    if (!place) {
        drawing(rect);
        return;
    }
    const std::string full = scaled(key, rect.size, place->scale);
    const Picture* picture = pictures().find(full);
    if (!picture) {
        // Rounded up so that a part ending within a pixel keeps its last column or row. An empty
        // part gets no bitmap and is drawn directly.
        const auto width = static_cast<std::size_t>(std::ceil(rect.size.width * place->scale));
        const auto height = static_cast<std::size_t>(std::ceil(rect.size.height * place->scale));
        Ref<Bitmap> bitmap = width && height ? Bitmap::create(width, height) : nullptr;
        if (!bitmap) {
            drawing(rect);
            return;
        }
        Ref<GraphicsContext> context = GraphicsContext::create(bitmap, CoordinateOrigin::TopLeft);
        context->scale(place->scale, place->scale);
        GraphicsContext::push(context);
        // The callback gets a rectangle at the origin instead of the caller's, so it must place
        // everything by its argument; what it draws outside is cut off by the bitmap.
        drawing({ { 0, 0 }, rect.size });
        GraphicsContext::pop();
        cairo_surface_flush(bitmap->cairoSurface());
        // Takes a reference of its own, because the Surface gives one up when the picture is
        // dropped and the bitmap goes at the end of this block.
        picture = &pictures().add({ full, Surface(cairo_surface_reference(bitmap->cairoSurface())), nullptr, 0, 0,
            width * height * 4 + full.size() });
    }
    copy(GraphicsContext::current()->cairoContext(), *picture, place->x, place->y);
}

void drawTextLine(std::string_view text, const Ref<Font>& font, const Ref<Color>& color, Point origin)
{
    const std::optional<DevicePlacement> place = font && color ? exactPlacement(origin) : std::nullopt;
    const std::optional<std::array<double, 4>> rgba = place ? color->sRGBComponents() : std::nullopt;
    if (!rgba) {
        AttributedString(text, { font, color }).drawAtPoint(origin);
        return;
    }
    // Fonts never change and their identifiers are never reused, so the identifier names the font.
    std::string key = "text";
    appendKeyNumber(key, static_cast<double>(font->objectID()));
    appendKeyNumber(key, place->scale);
    for (double component : *rgba)
        appendKeyNumber(key, std::round(component * 65535));
    // The text comes last: it may contain slashes itself, and the fields before it are all numbers
    // after the prefix.
    key += '/';
    key += text;
    const Picture* picture = pictures().find(key);
    if (!picture)
        picture = &pictures().add(makeTextPicture(key, text, *font, *rgba, place->scale));
    // The offset leads from the line's origin to the picture's corner: with the origin at pixel
    // 100 and an offset of -1, copying starts at 99.
    if (picture->surface)
        copy(GraphicsContext::current()->cairoContext(), *picture, place->x + picture->offsetX,
            place->y + picture->offsetY);
}

void setPicturesEnabled(bool enabled)
{
    // exactPlacement() reads this flag, so while it is off both drawing functions draw directly.
    pictures().enabled = enabled;
    pictures().clear();
}

} // namespace plat::detail
