/*
 * Tests how HCCursor finds a cursor's picture and hot spot by name, and what it builds when either
 * is missing. CursorTest installs a framework bundle with a cursor list but no cursor pictures, so
 * each lookup there falls back to the placeholder with a yellow mark at the hot spot, and the
 * tests read the pixels to see where the mark went. The remaining tests use the real bundle to
 * check which calls share objects, that the accessors match the shipped pictures and list, and how
 * HCCursorCache stores its entries.
 */
#include "CoreTestSupport.h"

#include "Framework/Core/HCBundle.h"
#include "Framework/Core/HCCursor.h"
#include "Platform/Foundation/PropertyList.h"
#include "Platform/Graphics/BitmapImage.h"
#include "Platform/Graphics/Color.h"
#include "Platform/Graphics/Image.h"

#include <set>
#include <utility>

namespace {

using coretest::CoreTest;
using plat::Ref;

using Pixel = std::pair<std::size_t, std::size_t>; // column, row from the top

// A pixel with no colour, or one that cannot be turned into sRGB, counts as not yellow. The
// margins of 0.01 leave room for rounding in the bitmap, and the alpha test rejects a
// half-transparent mark.
bool isYellow(const Ref<plat::BitmapImage>& bitmap, std::size_t x, std::size_t y)
{
    Ref<plat::Color> color = bitmap->colorAtX(x, y);
    auto rgba = color ? color->sRGBComponents() : std::nullopt;
    return rgba && (*rgba)[0] > 0.99 && (*rgba)[1] > 0.99 && (*rgba)[2] < 0.01 && (*rgba)[3] > 0.99;
}

/// Exactly `marked` pixels of the image are yellow.
::testing::AssertionResult yellowExactlyAt(const Ref<HCCursor>& cursor, std::set<Pixel> marked)
{
    // Null at any stage, be it cursor, image or bitmap, ends in the same "no image" failure.
    Ref<plat::BitmapImage> bitmap = cursor && cursor->image() ? cursor->image()->bitmapImage() : nullptr;
    if (!bitmap)
        return ::testing::AssertionFailure() << "no image";
    for (std::size_t y = 0; y < bitmap->height(); ++y) {
        for (std::size_t x = 0; x < bitmap->width(); ++x) {
            // Fails both for a marked pixel that is not yellow and for a yellow pixel outside the
            // set, so a mark that is too large or in the wrong place is caught too.
            if (isYellow(bitmap, x, y) != marked.contains({ x, y }))
                return ::testing::AssertionFailure()
                    << "pixel (" << x << ", " << y << ") is " << (marked.contains({ x, y }) ? "not " : "") << "yellow";
        }
    }
    return ::testing::AssertionSuccess();
}

std::string cursorList(const std::string& entries)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>" + entries + "</dict></plist>\n";
}

class CursorTest : public CoreTest {
protected:
    // A framework bundle whose list has "Lost" at (8, 4) and "Oddly" with a string coordinate,
    // none of them with a picture; with a grey 16 × 16 placeholder unless told otherwise.
    void useCursorBundle(bool withPlaceholder = true)
    {
        // One coordinate of Lost is an integer and the other a real, so both number types are
        // covered.
        auto bundle = useFrameworkBundle({ { "HCCursor.plist",
            cursorList(
                "<key>Lost</key><dict><key>hotspotx</key><integer>8</integer><key>hotspoty</key><real>4</real></dict>"
                "<key>Oddly</key><dict><key>hotspotx</key><string>5</string><key>hotspoty</key><integer>3</integer></"
                "dict>"
                "<key>NotADictionary</key><integer>3</integer>") } });
        if (withPlaceholder) {
            Ref<plat::Image> grey = plat::Image::createByDrawing({ 16, 16 }, [](plat::GraphicsContext& context) {
                plat::Color::sRGB(0.5, 0.5, 0.5)->setFill();
                context.fillRect(plat::makeRect(0, 0, 16, 16));
            });
            // The picture has to be on disk before a test asks for its first cursor. A failed
            // ASSERT leaves only this helper, not the test that called it.
            ASSERT_TRUE(grey->bitmapImage()->writePNG(bundle->resourcePath() + "/PlaceHolder.png"));
        }
    }
};

// The mark is two pixels square: it takes the column left of the hot spot and the hot spot's own,
// and runs two rows down from it. In a picture 16 high, row 4 from the top ends at height 12 from
// the bottom.
TEST_F(CursorTest, MissingPictureMarksThePlaceholderAtTheHotSpot)
{
    useCursorBundle();
    Ref<HCCursor> lost = HCCursor::cursorWithName("Lost");
    EXPECT_EQ(lost->hotSpot(), (plat::Point { 8, 4 }));
    EXPECT_EQ(lost->image()->size(), (plat::Size { 16, 16 }));
    // (7, 10) to (9, 12) counted from the bottom left: columns 7 and 8, rows 4 and 5 from the top.
    EXPECT_TRUE(yellowExactlyAt(lost, { { 7, 4 }, { 8, 4 }, { 7, 5 }, { 8, 5 } }));
}

// At x = 0 the mark's left column falls outside the picture, so only column 0 is left of it. Oddly
// shows that each coordinate is read by itself: the string "5" gives 0, while the integer 3 still
// counts and puts the mark in rows 3 and 4.
TEST_F(CursorTest, WithoutAnEntryTheHotSpotIsTheCorner)
{
    useCursorBundle();
    struct Row {
        const char* name;
        plat::Point hotSpot;
        std::set<Pixel> marked;
    };
    const Row rows[] = {
        { "Absent", { 0, 0 }, { { 0, 0 }, { 0, 1 } } },
        { "NotADictionary", { 0, 0 }, { { 0, 0 }, { 0, 1 } } },
        { "Oddly", { 0, 3 }, { { 0, 3 }, { 0, 4 } } },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Ref<HCCursor> cursor = HCCursor::cursorWithName(row.name);
        EXPECT_EQ(cursor->hotSpot(), row.hotSpot);
        EXPECT_TRUE(yellowExactlyAt(cursor, row.marked));
    }
}

TEST_F(CursorTest, EachCursorMarksItsOwnCopy)
{
    useCursorBundle();
    Ref<HCCursor> lost = HCCursor::cursorWithName("Lost");
    Ref<HCCursor> absent = HCCursor::cursorWithName("Absent");
    // With one shared image, the second cursor's mark would also appear on the first, and the
    // exact pixel checks below would fail.
    EXPECT_NE(lost->image(), absent->image());
    EXPECT_TRUE(yellowExactlyAt(lost, { { 7, 4 }, { 8, 4 }, { 7, 5 }, { 8, 5 } }));
    EXPECT_TRUE(yellowExactlyAt(absent, { { 0, 0 }, { 0, 1 } }));
    // Looked up after both cursors were made, at a pixel that Lost marks, so a mark drawn into the
    // placeholder itself would show.
    Ref<plat::Image> placeholder = plat::Image::imageForResource(*HCBundle(), "PlaceHolder");
    EXPECT_FALSE(isYellow(placeholder->bitmapImage(), 8, 4));
}

TEST_F(CursorTest, MissingPlaceholderGivesABlankMarkedImage)
{
    useCursorBundle(false);
    Ref<HCCursor> lost = HCCursor::cursorWithName("Lost");
    EXPECT_EQ(lost->image()->size(), (plat::Size { 16, 16 }));
    EXPECT_TRUE(yellowExactlyAt(lost, { { 7, 4 }, { 8, 4 }, { 7, 5 }, { 8, 5 } }));
    Ref<plat::BitmapImage> bitmap = lost->image()->bitmapImage();
    // A pixel well away from the mark: fully transparent, where the placeholder would have been
    // opaque grey.
    EXPECT_EQ(bitmap->colorAtX(3, 12)->alphaComponent(), 0.0);
}

TEST_F(CursorTest, NewCursorsOnEveryCallKeptOnesFromAccessorsAndTheCache)
{
    // These comparisons are between pointers. Looking up by name builds a new cursor each time,
    // while the accessors and VQCursorWithName each keep theirs.
    EXPECT_NE(HCCursor::cursorWithName(HCArrowCursor), HCCursor::cursorWithName(HCArrowCursor));
    EXPECT_EQ(HCCursor::arrowCursor(), HCCursor::arrowCursor());
    EXPECT_EQ(HCCursor::VQCursorWithName("ZoomCursor"), HCCursor::VQCursorWithName("ZoomCursor"));
    // The two routes keep separate objects, so a cursor from one must not be compared by pointer
    // with a cursor from the other.
    EXPECT_NE(HCCursor::VQCursorWithName("ZoomCursor"), HCCursor::zoomCursor());
    // The framework's cursors, not the platform's, when asked of HCCursor.
    EXPECT_NE(std::static_pointer_cast<plat::Cursor>(HCCursor::arrowCursor()), plat::Cursor::arrowCursor());
}

TEST_F(CursorTest, EveryAccessorHasItsPictureAndHotSpot)
{
    auto list = plat::PropertyList::readFile(HCBundle()->pathForResource("HCCursor", "plist"));
    ASSERT_TRUE(list);
    Ref<plat::Image> placeholder = plat::Image::imageForResource(*HCBundle(), "PlaceHolder");
    ASSERT_TRUE(placeholder);
    struct Row {
        const char* accessor;
        Ref<HCCursor> (*get)();
        std::string_view name;
    };
// Turns each entry of HC_CURSOR_NAMES into a table row, so a cursor added to that list is tested
// without touching this file. The macro's cursorName argument is not needed here.
#define HC_CURSOR_ROW(accessor, cursorName, constant) { #accessor, &HCCursor::accessor, constant },
    const Row rows[] = { HC_CURSOR_NAMES(HC_CURSOR_ROW) };
#undef HC_CURSOR_ROW
    for (const Row& row : rows) {
        SCOPED_TRACE(row.accessor);
        Ref<HCCursor> cursor = row.get();
        Ref<plat::Image> picture = plat::Image::imageForResource(*HCBundle(), row.name);
        ASSERT_TRUE(picture) << row.name << " has no image";
        // The data is dereferenced so that the bytes are compared and not the pointers.
        EXPECT_EQ(*cursor->image()->bitmapImage()->data(), *picture->bitmapImage()->data());
        // Guards against a shipped picture that merely repeats the placeholder.
        EXPECT_NE(*cursor->image()->bitmapImage()->data(), *placeholder->bitmapImage()->data());
        const plat::Value* entry = list->find(row.name);
        ASSERT_TRUE(entry);
        EXPECT_EQ(cursor->hotSpot(),
            (plat::Point { (*entry)["hotspotx"].doubleValue(), (*entry)["hotspoty"].doubleValue() }));
    }
    // Pins the text of a few constants, so a changed name is noticed even if the list and the
    // pictures were renamed along with it.
    EXPECT_EQ(HCHandCursor, "HandCursor");
    EXPECT_EQ(HCCursorFacetName19, "cursorFacetName19");
    EXPECT_EQ(HCCursorFacetName115, "cursorFacetName115");
}

TEST_F(CoreTest, CursorCacheStoresReplacesAndRemoves)
{
    Ref<HCCursorCache> cache = HCCursorCache::create();
    // Two separate objects for the same name, which lets the pointer checks tell a replaced entry
    // from a kept one.
    Ref<plat::Cursor> first = HCCursor::cursorWithName(HCIBeamCursor);
    Ref<plat::Cursor> second = HCCursor::cursorWithName(HCIBeamCursor);
    EXPECT_FALSE(cache->cursorForKey("IBeam"));
    cache->setCursor(first, "IBeam");
    EXPECT_EQ(cache->cursorForKey("IBeam"), first);
    cache->setCursor(second, "IBeam");
    EXPECT_EQ(cache->cursorForKey("IBeam"), second);
    // Storing null removes the entry, after which the lookup gives null again.
    cache->setCursor(nullptr, "IBeam");
    EXPECT_FALSE(cache->cursorForKey("IBeam"));
    // Removing a key that was never stored must simply do nothing; the test passes by getting past
    // this call.
    cache->setCursor(nullptr, "never stored");
}

} // namespace
