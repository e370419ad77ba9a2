/*
 * Draws labelled sheets of colours and cursors in bitmaps and saves them as PNG files.
 * `writeSwatchSheets` walks a fixed table of file names and render functions; the colour entries
 * pass a catalogue's names and a name-to-accessor lookup to `renderColorSheet`, and the last calls
 * `renderCursorSheet`. Both renderers work out the sheet's size first, then hand a drawing
 * callback to `drawSheet`, which owns the bitmap and the context. Colours are set through the
 * current graphics context, so drawing belongs inside that callback, between the push and the pop.
 */
#include "Swatches.h"

#include "Framework/Core/HCColor.h"
#include "Framework/Core/HCCursor.h"
#include "Framework/Core/THQColor.h"
#include "Framework/Core/VQColor.h"
#include "Platform/Foundation/Format.h"
#include "Platform/Graphics/AttributedString.h"
#include "Platform/Graphics/BitmapImage.h"
#include "Platform/Graphics/Font.h"
#include "Platform/Graphics/GraphicsContext.h"
#include "Platform/Graphics/Image.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace swatches {

namespace {

    using plat::Color;
    using plat::Ref;

    // Layout measures shared by the sheets, in points; sheets are drawn at one pixel per point.
    // Cells follow each other without gaps, so any space between neighbours has to come out of
    // `CellWidth` and `CellHeight`.
    constexpr double Margin = 16;
    constexpr double TitleHeight = 34;
    constexpr double CellWidth = 240;
    constexpr double CellHeight = 40;
    constexpr double Chip = 30;
    constexpr int Columns = 6;

    Ref<Color> background()
    {
        return Color::sRGB(30 / 255.0, 30 / 255.0, 30 / 255.0);
    }

    void drawText(std::string_view text, plat::Point topLeft, double size, const Ref<Color>& color)
    {
        plat::AttributedString(text, { plat::Font::systemFontOfSize(size), color }).drawAtPoint(topLeft);
    }

    // Lays a light ground over the whole rectangle, then dark squares on every other place. The
    // start of each row alternates between 0 and one square: with squares of 5, row y = 0 has dark
    // squares at x = 0, 10, 20 and row y = 5 at 5, 15, 25. `std::min` trims the last squares when
    // the sides are not multiples of `square`.
    void chequer(plat::GraphicsContext& context, const plat::Rect& rect, double square)
    {
        Color::sRGB(0.85, 0.85, 0.85)->setFill();
        context.fillRect(rect);
        Color::sRGB(0.55, 0.55, 0.55)->setFill();
        for (double y = 0; y < rect.size.height; y += square) {
            for (double x = std::fmod(y / square, 2) * square; x < rect.size.width; x += 2 * square)
                context.fillRect(plat::makeRect(rect.origin.x + x, rect.origin.y + y,
                    std::min(square, rect.size.width - x), std::min(square, rect.size.height - y)));
        }
    }

    // A flipped context (y down from the top) over a new bitmap, made current for `draw`.
    Ref<plat::Bitmap> drawSheet(double width, double height, const std::function<void(plat::GraphicsContext&)>& draw)
    {
        // Fractions are rounded up so that the bitmap never cuts off the last part of a point.
        Ref<plat::Bitmap> bitmap = plat::Bitmap::create(
            static_cast<std::size_t>(std::ceil(width)), static_cast<std::size_t>(std::ceil(height)));
        if (!bitmap)
            return nullptr;
        Ref<plat::GraphicsContext> context = plat::GraphicsContext::create(bitmap, plat::CoordinateOrigin::TopLeft);
        // `setFill` takes no context and acts on the current one, so the push has to precede the
        // background fill, and the pop balances it once `draw` has returned.
        plat::GraphicsContext::push(context);
        background()->setFill();
        context->fillRect(plat::makeRect(0, 0, width, height));
        draw(*context);
        plat::GraphicsContext::pop();
        return bitmap;
    }

    // The three colour parts are clamped to 0–1 before scaling, so a component outside sRGB prints
    // as 0 or 255; 0.5 gives 127.5, which rounds to 128. Alpha is printed as it is. A null colour
    // and one without sRGB components get the same text.
    std::string rgbText(const Ref<Color>& color)
    {
        auto rgba = color ? color->sRGBComponents() : std::nullopt;
        if (!rgba)
            return "(no RGB form)";
        auto byte = [](double v) { return static_cast<int>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
        return plat::format("%d %d %d  α %.2f", byte((*rgba)[0]), byte((*rgba)[1]), byte((*rgba)[2]), (*rgba)[3]);
    }

} // namespace

Ref<plat::Bitmap> renderColorSheet(std::string_view title, std::span<const std::string_view> names,
    const std::function<Ref<Color>(std::string_view)>& lookup)
{
    if (names.empty())
        return nullptr;
    // Rounds up to whole rows: 13 names give (13 + 5) / 6 = 3 rows, and a sheet 1472 wide and 32 +
    // 34 + 120 = 186 high.
    std::size_t rows = (names.size() + Columns - 1) / Columns;
    double width = 2 * Margin + Columns * CellWidth;
    double height = 2 * Margin + TitleHeight + static_cast<double>(rows) * CellHeight;
    Ref<Color> text = Color::sRGB(0.87, 0.87, 0.87);
    Ref<Color> dim = Color::sRGB(0.6, 0.6, 0.6);
    return drawSheet(width, height, [&](plat::GraphicsContext& context) {
        drawText(plat::format("%@ — %lu colours", title, static_cast<unsigned long>(names.size())), { Margin, Margin },
            16, text);
        for (std::size_t i = 0; i < names.size(); ++i) {
            double x = Margin + static_cast<double>(i % Columns) * CellWidth;
            double y = Margin + TitleHeight + static_cast<double>(i / Columns) * CellHeight;
            plat::Rect chip = plat::makeRect(x, y + (CellHeight - Chip) / 2, Chip, Chip);
            // The chequer goes down before the colour so that it shows through a translucent one;
            // a name that `lookup` does not know leaves it bare inside the black frame.
            chequer(context, chip, 5);
            Ref<Color> color = lookup(names[i]);
            if (color) {
                color->setFill();
                context.fillRect(chip);
            }
            Color::sRGB(0, 0, 0)->setFill();
            context.frameRect(chip);
            // Long names are cut at the cell's edge: the clip starts 6 points after the chip and
            // is 198 wide, ending 6 points before the next cell. The saved state has to be
            // restored for each cell, or the clips would intersect and hide all later cells.
            context.saveGraphicsState();
            context.clipToRect(plat::makeRect(x + Chip + 6, y, CellWidth - Chip - 12, CellHeight));
            drawText(names[i], { x + Chip + 6, y + 6 }, 9, text);
            drawText(rgbText(color), { x + Chip + 6, y + 21 }, 8, dim);
            context.restoreGraphicsState();
        }
    });
}

Ref<plat::Bitmap> renderCursorSheet()
{
    struct Entry {
        std::string_view name;
        Ref<HCCursor> (*get)();
    };
// Turns each entry of the cursor list into a label and a pointer to its accessor; `cursorName` is
// not used here.
#define SWATCH_CURSOR(accessor, cursorName, constant) { constant, &HCCursor::accessor },
    const Entry entries[] = { HC_CURSOR_NAMES(SWATCH_CURSOR) };
#undef SWATCH_CURSOR
    constexpr double Scale = 4;
    // A tile holds a 16-point image at four times its size, 64, with 2 points around it and a gap
    // of 4 to the next tile: 72 in all. A cell is two tiles and 24 more, 168.
    constexpr double Tile = 16 * Scale + 8;
    constexpr double Cell = 2 * Tile + 24;
    constexpr int PerRow = 5;
    std::size_t count = std::size(entries);
    double width = 2 * Margin + PerRow * Cell;
    double height = 2 * Margin + TitleHeight + static_cast<double>((count + PerRow - 1) / PerRow) * (Tile + 30);
    Ref<Color> text = Color::sRGB(0.87, 0.87, 0.87);
    return drawSheet(width, height, [&](plat::GraphicsContext& context) {
        drawText(plat::format("HCCursor — %lu cursors (hot spot in red)", static_cast<unsigned long>(count)),
            { Margin, Margin }, 16, text);
        // Without interpolation each enlarged pixel keeps hard edges.
        context.setImageInterpolation(plat::ImageInterpolation::None);
        for (std::size_t i = 0; i < count; ++i) {
            Ref<HCCursor> cursor = entries[i].get();
            double x = Margin + static_cast<double>(i % PerRow) * Cell;
            double y = Margin + TitleHeight + static_cast<double>(i / PerRow) * (Tile + 30);
            for (int ground = 0; ground < 2; ++ground) {
                plat::Rect tile = plat::makeRect(x + ground * Tile, y, Tile - 4, Tile - 4);
                (ground == 0 ? Color::sRGB(0.8, 0.8, 0.8) : Color::sRGB(0.2, 0.2, 0.2))->setFill();
                context.fillRect(tile);
                // A cursor without an image still gets both grounds and its name, so the gap is
                // visible on the sheet.
                if (!cursor || !cursor->image())
                    continue;
                plat::Size size = cursor->image()->size();
                plat::Rect at
                    = plat::makeRect(tile.origin.x + 2, tile.origin.y + 2, size.width * Scale, size.height * Scale);
                cursor->image()->drawInRect(at);
                Color::sRGB(1, 0, 0)->setFill();
                // The mark is 3 points square, moved back by 1.5 to centre it on the scaled hot
                // spot.
                context.fillRect(plat::makeRect(at.origin.x + cursor->hotSpot().x * Scale - 1.5,
                    at.origin.y + cursor->hotSpot().y * Scale - 1.5, 3, 3));
            }
            drawText(entries[i].name, { x, y + Tile }, 9, text);
        }
    });
}

bool writeSwatchSheets(const std::string& folder, std::vector<std::string>* written, plat::Error* error)
{
    struct Sheet {
        const char* file;
        std::function<Ref<plat::Bitmap>()> render;
    };
    // The accessors, as hosts call them; each resolves its colour once.
#define SWATCH_LOOKUP(Catalogue, LIST)                                                                                 \
    [](std::string_view name) -> Ref<Color> {                                                                          \
        static const std::map<std::string_view, Ref<Color> (*)()> accessors = { LIST(SWATCH_ENTRY) };                  \
        auto it = accessors.find(name);                                                                                \
        return it == accessors.end() ? nullptr : it->second();                                                         \
    }
    const Sheet sheets[] = {
        { "HCColor.png",
            [] {
// `SWATCH_LOOKUP` expands `SWATCH_ENTRY` where it is used, so the entry macro must be defined for
// this catalogue just before the call and removed before the next one defines its own.
#define SWATCH_ENTRY(name) { #name, &HCColor::name },
                return renderColorSheet("HCColor", HCColor::catalogueNames(), SWATCH_LOOKUP(HCColor, HC_COLOR_NAMES));
#undef SWATCH_ENTRY
            } },
        { "VQColor.png",
            [] {
#define SWATCH_ENTRY(name) { #name, &VQColor::name },
                return renderColorSheet("VQColor", VQColor::catalogueNames(), SWATCH_LOOKUP(VQColor, VQ_COLOR_NAMES));
#undef SWATCH_ENTRY
            } },
        { "THQColor.png",
            [] {
#define SWATCH_ENTRY(name) { #name, &THQColor::name },
                return renderColorSheet(
                    "THQColor", THQColor::catalogueNames(), SWATCH_LOOKUP(THQColor, THQ_COLOR_NAMES));
#undef SWATCH_ENTRY
            } },
        { "Cursors.png", [] { return renderCursorSheet(); } },
    };
#undef SWATCH_LOOKUP
    // Stops at the first failure; sheets already saved stay on disk, and their paths are already
    // in `written`.
    for (const Sheet& sheet : sheets) {
        std::string path = folder + "/" + sheet.file;
        Ref<plat::Bitmap> bitmap = sheet.render();
        if (!bitmap || !bitmap->writePNG(path, error))
            return false;
        if (written)
            written->push_back(path);
    }
    return true;
}

} // namespace swatches
