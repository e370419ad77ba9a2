/*
 * Checks fonts, attributed strings and font proxies, partly by measuring text and partly by
 * drawing it into small bitmaps and reading the pixels. The drawing tests follow one path: create
 * a bitmap, push a graphics context for it, draw, pop the context, then scan the pixels, whose
 * first component is alpha. Text goes to the context pushed last, so each push is matched by a pop
 * before the pixels are judged. Many expected numbers belong to DejaVu Sans, the system family,
 * and would change with another one.
 */
#include "Platform/Graphics/Font.h"
#include "Platform/Graphics/AttributedString.h"
#include "Platform/Graphics/BitmapImage.h"
#include "Platform/Graphics/Color.h"
#include "Platform/Graphics/FontProxy.h"
#include "Platform/Graphics/GraphicsContext.h"

#include <gtest/gtest.h>

#include <cstdio>

using namespace plat;

TEST(FontTest, SystemFontsUseThePinnedFamily)
{
    Ref<Font> regular = Font::systemFontOfSize(13);
    EXPECT_EQ(regular->familyName(), "DejaVu Sans");
    EXPECT_EQ(regular->pointSize(), 13);
    EXPECT_FALSE(regular->isBold());
    Ref<Font> bold = Font::boldSystemFontOfSize(9);
    EXPECT_TRUE(bold->isBold());
    EXPECT_EQ(bold->weight(), FontWeight::Bold);
    EXPECT_EQ(Font::systemFontOfSize(0)->pointSize(), 13) << "size 0 is the system size";

    struct Row {
        ControlSize size;
        double points;
    };
    for (Row row : { Row { ControlSize::Regular, 13 }, Row { ControlSize::Small, 11 }, Row { ControlSize::Mini, 9 } })
        EXPECT_EQ(Font::systemFontSizeForControlSize(row.size), row.points);

    Ref<Font> italic = Font::systemFontOfSize(11)->withTraits(ItalicFontMask);
    EXPECT_TRUE(italic->isItalic());
    EXPECT_EQ(italic->pointSize(), 11);
    // Traits count in the comparison: family and size are the same here, and only the slant
    // differs.
    EXPECT_FALSE(italic->isEqual(*Font::systemFontOfSize(11)));
    // Family names are matched without regard to case.
    EXPECT_TRUE(Font::systemFontOfSize(11)->isEqual(*Font::create("dejavu sans", 11)));
    // Equal fonts need equal hashes, or a hash table could miss one when searching with the other.
    EXPECT_EQ(Font::systemFontOfSize(11)->hash(), Font::create("DejaVu Sans", 11)->hash());
    EXPECT_EQ(italic->description(), "<Font: DejaVu Sans 11 pt weight 400 italic>");
}

TEST(FontTest, FamiliesFallBackToTheSystemFamily)
{
    EXPECT_EQ(Font::create("DejaVu Sans Mono", 12)->familyName(), "DejaVu Sans Mono");
    // An unknown family is no error: the caller gets a usable font of the system family. An empty
    // name goes the same way.
    EXPECT_EQ(Font::create("No Such Family", 12, FontWeight::Bold)->familyName(), "DejaVu Sans");
    EXPECT_EQ(Font::create("", 12)->familyName(), "DejaVu Sans");
}

TEST(FontTest, MetricsComeFromTheFont)
{
    // DejaVu Sans at 20.48 points: one point per 100 of its 2048 units.
    Ref<Font> font = Font::systemFontOfSize(20.48);
    // One unit is 0.01 points at this size, so 19.01 points are about 1901 units and the tolerance
    // is two units.
    EXPECT_NEAR(font->ascender(), 19.01, 0.02);
    // Negative because it lies below the baseline. That is why the line height subtracts it: 19.01
    // + 4.83 = 23.84, plus the leading.
    EXPECT_NEAR(font->descender(), -4.83, 0.02);
    EXPECT_NEAR(font->capHeight(), 14.91, 0.02);
    EXPECT_NEAR(font->xHeight(), 11.20, 0.02);
    EXPECT_GE(font->leading(), 0);
    EXPECT_NEAR(font->lineHeight(), font->ascender() - font->descender() + font->leading(), 1e-9);
}

TEST(FontTest, MeasurementsAreStable)
{
    // Pinned: the text system sees only its own copy of the family, unhinted, at 72 dpi.
    Ref<Font> font = Font::systemFontOfSize(13);
    Size hello = font->sizeOfString("Hello, world");
    // Plain equality works because these values are whole multiples of 1/1024, which a double
    // holds exactly; 0.013671875, for example, is 14/1024.
    EXPECT_EQ(hello, (Size { 77.013671875, 15.1328125 }));
    EXPECT_EQ(Font::systemFontOfSize(11)->sizeOfString("00:00:00:00"), (Size { 67.1103515625, 12.8046875 }));
    // The metrics scale with the size: 23.84 * 13 / 20.48 is about 15.13.
    EXPECT_NEAR(hello.height, font->lineHeight(), 0.5);
    EXPECT_EQ(font->sizeOfString("Hello, world"), hello) << "the same text measures the same";
    // Empty text has no width but keeps the height of one line.
    EXPECT_EQ(font->sizeOfString(""), (Size { 0, hello.height }));
    // The system family's digits all have one width.
    EXPECT_EQ(font->sizeOfString("1111").width, font->sizeOfString("8888").width);
    EXPECT_GT(Font::boldSystemFontOfSize(13)->sizeOfString("Hello, world").width, hello.width);
    Size twoLines = font->sizeOfString("a\nb");
    EXPECT_NEAR(twoLines.height, 2 * hello.height, 0.5);
}

TEST(AttributedStringTest, RunsCountUTF16Units)
{
    // Six units: "é" takes two bytes in UTF-8 but only one unit in UTF-16.
    AttributedString text("Héllo ", { Font::systemFontOfSize(13), Color::sRGB(1, 0, 0) });
    // The clef lies beyond U+FFFF and takes a surrogate pair, so this run has 2 + 1 = 3 units,
    // starts at 6 and brings the length to 9.
    text.append("𝄞!", { Font::boldSystemFontOfSize(13) });
    // Empty text adds no run, so two runs remain.
    text.append("", {});
    ASSERT_EQ(text.runs().size(), 2u);
    EXPECT_EQ(text.length(), 9u);
    EXPECT_EQ(text.runs()[1].location, 6u);
    EXPECT_EQ(text.runs()[1].length, 3u);
    EXPECT_EQ(text.string(), "Héllo 𝄞!");

    AttributedString plain("Hello, world");
    // Text without attributes is measured in the 13-point system font.
    EXPECT_EQ(plain.size(), Font::systemFontOfSize(13)->sizeOfString("Hello, world"));
    // With a null font the text falls back to that same default, which is what makes the two
    // widths comparable.
    AttributedString kerned("Hello, world", { nullptr, nullptr, UnderlineStyle::Single, 1.0 });
    EXPECT_NEAR(kerned.size().width, plain.size().width + 11, 0.5) << "one point in each of the 11 gaps";
    EXPECT_GT(plain.sizeWithWidth(30).height, plain.size().height) << "narrow widths wrap";

    // Bytes that are not UTF-8 measure and draw as replacement characters.
    AttributedString broken("a\xff\xfe", { Font::systemFontOfSize(13), Color::sRGB(1, 0, 0) });
    broken.append("b", { Font::boldSystemFontOfSize(13) });
    EXPECT_EQ(broken.string(), "a\uFFFD\uFFFDb");
    // Each bad byte became one U+FFFD, a single UTF-16 unit, so the first run has 1 + 2 = 3 units.
    EXPECT_EQ(broken.runs()[1].location, 3u);
    EXPECT_GT(broken.size().width, 0);
    // A lone lead byte, whose second byte never comes, is replaced as well and so has a width.
    EXPECT_GT(Font::systemFontOfSize(13)->sizeOfString("\xc3").width, 0);
    Ref<Bitmap> bitmap = Bitmap::create(40, 20);
    GraphicsContext::push(GraphicsContext::create(bitmap));
    // Only shows that drawing the repaired text runs through; the pixels are not looked at.
    broken.drawAtPoint({ 0, 0 });
    GraphicsContext::pop();
}

TEST(AttributedStringTest, DrawingPutsInkWhereTheTextIs)
{
    struct Row {
        const char* name;
        CoordinateOrigin origin;
    };
    for (Row row :
        { Row { "unflipped", CoordinateOrigin::BottomLeft }, Row { "flipped", CoordinateOrigin::TopLeft } }) {
        SCOPED_TRACE(row.name);
        Ref<Bitmap> bitmap = Bitmap::create(60, 40);
        Ref<GraphicsContext> context = GraphicsContext::create(bitmap, row.origin);
        GraphicsContext::push(context);
        AttributedString text("HH", { Font::boldSystemFontOfSize(20), Color::sRGB(0, 0, 1) });
        // The text's box sits at the top-left corner in both origins.
        Point at = row.origin == CoordinateOrigin::TopLeft ? Point { 0, 0 } : Point { 0, 40 - text.size().height };
        // The point is the corner of the text's box nearest the origin: the top-left one when
        // flipped, the bottom-left one otherwise. Both rows should therefore ink the same pixels.
        text.drawAtPoint(at);
        GraphicsContext::pop();

        // inkTop starts beyond the last row, so the first inked row replaces it. If nothing is
        // drawn it stays 99 and the check on it fails.
        std::size_t inkTop = 99, inkBottom = 0, inkRight = 0;
        for (std::size_t y = 0; y < 40; ++y) {
            for (std::size_t x = 0; x < 60; ++x) {
                auto p = bitmap->pixelAt(x, y);
                // Only pixels more than half opaque count, which leaves out the faint edges of the
                // antialiased glyphs.
                if (p[0] > 128) {
                    // The second component is red, which pure blue text must not contain.
                    EXPECT_EQ(p[1], 0);
                    inkTop = std::min(inkTop, y);
                    inkBottom = std::max(inkBottom, y);
                    inkRight = std::max(inkRight, x);
                }
            }
        }
        // Cap height 14.6 points below an ascender of 18.6: the ink of "H" runs from row 4 to 18.
        EXPECT_NEAR(double(inkTop), 4, 1);
        EXPECT_NEAR(double(inkBottom), 18, 1);
        // The cast drops the fraction, so the last inked column may be at most the one in which
        // the text's width ends.
        EXPECT_LT(inkRight, std::size_t(text.size().width) + 1);
    }
}

TEST(AttributedStringTest, TextTakesItsColoursAlpha)
{
    struct Row {
        const char* name;
        double alpha;
        bool inked;
    };
    for (Row row : { Row { "clear", 0, false }, Row { "half", 0.5, true }, Row { "opaque", 1, true } }) {
        SCOPED_TRACE(row.name);
        Ref<Bitmap> bitmap = Bitmap::create(60, 40);
        GraphicsContext::push(GraphicsContext::create(bitmap, CoordinateOrigin::TopLeft));
        AttributedString("HH", { Font::boldSystemFontOfSize(20), Color::sRGB(0, 0, 1, row.alpha) })
            .drawAtPoint({ 0, 0 });
        GraphicsContext::pop();
        int densest = 0;
        for (std::size_t y = 0; y < 40; ++y)
            for (std::size_t x = 0; x < 60; ++x)
                densest = std::max<int>(densest, bitmap->pixelAt(x, y)[0]);
        // Alpha 0 must leave every pixel untouched, not just faint.
        EXPECT_EQ(densest > 0, row.inked);
        if (row.inked) {
            // Pixels wholly inside a stem take the colour's full alpha, so the densest one tells
            // it: 255 * 0.5 = 127.5 for the half row.
            EXPECT_NEAR(densest, 255 * row.alpha, 2);
        }
    }
}

TEST(AttributedStringTest, DrawInRectWrapsAndClips)
{
    Ref<Bitmap> bitmap = Bitmap::create(40, 40);
    Ref<GraphicsContext> context = GraphicsContext::create(bitmap, CoordinateOrigin::TopLeft);
    GraphicsContext::push(context);
    AttributedString text("HHHH HHHH HHHH", { Font::systemFontOfSize(10), nullptr });
    // A line is about 23.84 * 10 / 20.48 = 11.6 points high, so a second line already runs past
    // the 20 points of the rectangle and has to be clipped.
    text.drawInRect({ { 0, 0 }, { 30, 20 } });
    GraphicsContext::pop();
    bool inkInside = false;
    for (std::size_t y = 0; y < 40; ++y) {
        for (std::size_t x = 0; x < 40; ++x) {
            // Any alpha above 0 counts here, since outside the rectangle not even a faint edge may
            // appear.
            bool ink = bitmap->pixelAt(x, y)[0] > 0;
            if (x >= 30 || y >= 20) {
                EXPECT_FALSE(ink) << x << ", " << y;
            }
            inkInside = inkInside || ink;
        }
    }
    // Without this, a bitmap left blank would pass the test.
    EXPECT_TRUE(inkInside);
}

TEST(AttributedStringTest, ItalicIsSlantedWhenTheFamilyHasNoItalicFace)
{
    // Returns how many columns the stem's left edge lies further right in row 5 than in row 14: 0
    // for an upright stem, positive for one that leans right.
    auto render = [](const Ref<Font>& font) {
        Ref<Bitmap> bitmap = Bitmap::create(20, 20);
        GraphicsContext::push(GraphicsContext::create(bitmap, CoordinateOrigin::TopLeft));
        AttributedString("l", { font, nullptr }).drawAtPoint({ 5, 0 });
        GraphicsContext::pop();
        // The leftmost ink column of the top and of the bottom rows of the stem.
        auto leftmost = [&](std::size_t y) {
            for (std::size_t x = 0; x < 20; ++x) {
                if (bitmap->pixelAt(x, y)[0] > 128)
                    return int(x);
            }
            // A row without ink gives -1, which no real column can be.
            return -1;
        };
        return leftmost(5) - leftmost(14);
    };
    EXPECT_EQ(render(Font::systemFontOfSize(18)), 0);
    EXPECT_GT(render(Font::systemFontOfSize(18)->withTraits(ItalicFontMask)), 0);
}

namespace {

// A stand-in that changes one hook and leaves the rest to the wrapped font.
class ShiftedFont : public FontProxy {
    PLAT_OBJECT(ShiftedFont, FontProxy)
public:
    static Ref<ShiftedFont> create(Ref<Font> wrapped) { return makeObject<ShiftedFont>(std::move(wrapped)); }
    double _ascenderDeltaForBehavior(int) const override { return 1.5; }

protected:
    using FontProxy::FontProxy;
};

PLAT_DEFINE_CLASS(ShiftedFont)

} // namespace

TEST(FontTest, AProxyMeasuresAsTheFontItWrapsAndForwardsTheHooks)
{
    Ref<Font> font = Font::monospacedDigitSystemFontOfSize(24, FontWeight::UltraLight);
    Ref<FontProxy> proxy = FontProxy::create(font);
    ASSERT_TRUE(proxy);
    // Equality looks through the proxy, although the two objects differ in class.
    EXPECT_TRUE(proxy->isEqual(*font));
    EXPECT_TRUE(proxy->isKindOf(Font::staticClass()));
    EXPECT_EQ(proxy->pointSize(), 24);
    EXPECT_EQ(proxy->capHeight(), font->capHeight());
    EXPECT_EQ(proxy->sizeOfString("01:02"), font->sizeOfString("01:02"));
    // Compares addresses: the backing font is the wrapped object itself, not a copy.
    EXPECT_EQ(&proxy->_backingCGSFont(), font.get());
    EXPECT_EQ(proxy->_ascenderDeltaForBehavior(2), font->_ascenderDeltaForBehavior(2));
    EXPECT_FALSE(FontProxy::create(nullptr));

    // Two layers: the shifted font wraps a proxy, which wraps the real font. The override answers
    // at the outer layer, while the backing font is followed down to the innermost one.
    Ref<ShiftedFont> shifted = ShiftedFont::create(FontProxy::create(font));
    EXPECT_EQ(shifted->_ascenderDeltaForBehavior(0), 1.5);
    EXPECT_EQ(&shifted->_backingCGSFont(), font.get()) << "through both stand-ins";
}
