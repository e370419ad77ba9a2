/*
 * Exercises the shared cursor state, the loading and lookup of appearances, and the search for
 * images in bundles. The current cursor and the stack beneath it are reached through static calls,
 * so the cursor tests run on a fixture that empties the stack and sets the arrow again after each
 * of them. The appearance tests write their own property lists, PNG files and bundle folders into
 * a temporary directory and read them back through the library. The current appearance is shared
 * too; the one test that changes it sets it back itself.
 */
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/Class.h"
#include "Platform/Foundation/PropertyList.h"
#include "Platform/Graphics/Appearance.h"
#include "Platform/Graphics/BitmapImage.h"
#include "Platform/Graphics/Cursor.h"
#include "Platform/Graphics/Image.h"

#include "Support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

using namespace plat;

namespace {

// Puts the cursor state back as it was, so no test leaves a cursor behind.
class CursorTest : public ::testing::Test {
protected:
    // The stack is emptied before the arrow is set. A pop makes the covered cursor current again,
    // so popping after the set would replace the arrow.
    void TearDown() override
    {
        while (!Cursor::pushedCursors().empty())
            Cursor::pop();
        Cursor::arrowCursor()->set();
    }
};

// Counts the pixels that are more than half opaque: the comparison gives a bool, which is added as
// 0 or 1. An alpha of exactly 0.5 is not counted.
std::size_t inkPixels(const Cursor& cursor)
{
    Ref<BitmapImage> raster = cursor.image()->bitmapImage();
    std::size_t ink = 0;
    for (std::size_t y = 0; y < raster->height(); ++y) {
        for (std::size_t x = 0; x < raster->width(); ++x)
            ink += raster->colorAtX(x, y)->alphaComponent() > 0.5;
    }
    return ink;
}

} // namespace

TEST_F(CursorTest, StandardCursorsAreDrawnOnceWithTheirHotSpots)
{
    struct Row {
        const char* name;
        // A pointer to the factory instead of a finished cursor, so that the loop can call it
        // twice and compare the results.
        Ref<Cursor> (*make)();
        Point hotSpot;
    };
    const Row rows[] = {
        { "arrow", Cursor::arrowCursor, { 2, 1 } },
        { "I-beam", Cursor::IBeamCursor, { 8, 8 } },
        { "pointing hand", Cursor::pointingHandCursor, { 6, 1 } },
        { "crosshair", Cursor::crosshairCursor, { 8, 8 } },
        { "resize left", Cursor::resizeLeftCursor, { 8, 8 } },
        { "resize right", Cursor::resizeRightCursor, { 8, 8 } },
        { "resize left and right", Cursor::resizeLeftRightCursor, { 8, 8 } },
        { "resize up", Cursor::resizeUpCursor, { 8, 8 } },
        { "resize down", Cursor::resizeDownCursor, { 8, 8 } },
        { "resize up and down", Cursor::resizeUpDownCursor, { 8, 8 } },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Ref<Cursor> cursor = row.make();
        ASSERT_TRUE(cursor);
        // Refs compare by the object they point to, so this holds only if the second call returns
        // the very same cursor, not an equal copy.
        EXPECT_EQ(row.make(), cursor) << "made once";
        EXPECT_EQ(cursor->hotSpot(), row.hotSpot);
        EXPECT_EQ(cursor->image()->size(), (Size { 16, 16 }));
        // A low bound out of 256 pixels: it shows that something was drawn without fixing the
        // shape.
        EXPECT_GT(inkPixels(*cursor), 10u);
    }
    // The one-sided arrows are mirror images of each other: the left one has ink at the far left.
    Ref<BitmapImage> left = Cursor::resizeLeftCursor()->image()->bitmapImage();
    Ref<BitmapImage> right = Cursor::resizeRightCursor()->image()->bitmapImage();
    // In an image 16 pixels wide, column x mirrors to 15 - x, so columns 2 and 13 are a pair. Row
    // 8 is the row of the hot spot. If the two cursors were swapped, these checks would fail.
    EXPECT_GT(left->colorAtX(2, 8)->alphaComponent(), 0.5);
    EXPECT_LT(right->colorAtX(2, 8)->alphaComponent(), 0.5);
    EXPECT_GT(right->colorAtX(13, 8)->alphaComponent(), 0.5);
}

TEST_F(CursorTest, CurrentCursorSetPushAndPop)
{
    // Expects the arrow before anything is set, which also depends on the fixture's clean-up after
    // earlier cursor tests.
    EXPECT_EQ(Cursor::currentCursor(), Cursor::arrowCursor());
    Cursor::IBeamCursor()->set();
    EXPECT_EQ(Cursor::currentCursor(), Cursor::IBeamCursor());

    Cursor::pointingHandCursor()->push();
    Cursor::crosshairCursor()->push();
    EXPECT_EQ(Cursor::currentCursor(), Cursor::crosshairCursor());
    // The stack holds the covered cursors, oldest first, and not the current one. Pushing the
    // pointing hand stores the I-beam, pushing the crosshair stores the pointing hand, and the
    // crosshair itself is only current.
    EXPECT_EQ(Cursor::pushedCursors(), (std::vector { Cursor::IBeamCursor(), Cursor::pointingHandCursor() }));
    Cursor::pop();
    EXPECT_EQ(Cursor::currentCursor(), Cursor::pointingHandCursor());
    Cursor::pop();
    EXPECT_EQ(Cursor::currentCursor(), Cursor::IBeamCursor());
    Cursor::pop(); // nothing pushed: nothing changes
    EXPECT_EQ(Cursor::currentCursor(), Cursor::IBeamCursor());

    Ref<Cursor> custom = Cursor::create(Image::create({ 8, 8 }), { 3, 4 });
    ASSERT_TRUE(custom);
    custom->set();
    EXPECT_EQ(Cursor::currentCursor(), custom);
    // A cursor needs an image: with a null one, create returns null.
    EXPECT_FALSE(Cursor::create(nullptr, {}));
}

TEST_F(CursorTest, AScopedPushPopsAlsoWhenAnExceptionLeavesTheScope)
{
    Cursor::IBeamCursor()->set();
    {
        ScopedCursorPush push(Cursor::crosshairCursor());
        EXPECT_EQ(Cursor::currentCursor(), Cursor::crosshairCursor());
    }
    EXPECT_EQ(Cursor::currentCursor(), Cursor::IBeamCursor());
    // Unwinding destroys inner before outer, so the crosshair gives way to the pointing hand and
    // that to the I-beam. Both pops have to happen for the stack to be empty afterwards.
    EXPECT_THROW(
        {
            ScopedCursorPush outer(Cursor::pointingHandCursor());
            ScopedCursorPush inner(Cursor::crosshairCursor());
            throw std::runtime_error("drag failed");
        },
        std::runtime_error);
    EXPECT_EQ(Cursor::currentCursor(), Cursor::IBeamCursor());
    EXPECT_TRUE(Cursor::pushedCursors().empty());
    {
        ScopedCursorPush none(nullptr);
        EXPECT_TRUE(Cursor::pushedCursors().empty()) << "a null cursor pushes nothing";
    }
    // The end of the null push's scope must leave the current cursor alone as well.
    EXPECT_EQ(Cursor::currentCursor(), Cursor::IBeamCursor());
}

TEST(AppearanceTest, BuiltInAppearancesAndCurrent)
{
    Ref<Appearance> dark = Appearance::named(Appearance::NameVibrantDark);
    ASSERT_TRUE(dark);
    EXPECT_TRUE(dark->isDark());
    EXPECT_FALSE(Appearance::named(Appearance::NameVibrantLight)->isDark());
    EXPECT_FALSE(Appearance::named("NoSuchAppearance"));
    // Light is current as long as nothing else was set, so this needs every earlier test to have
    // left the setting clear.
    EXPECT_EQ(Appearance::current(), Appearance::named(Appearance::NameLight));
    Appearance::setCurrent(dark);
    EXPECT_EQ(Appearance::current(), dark);
    // Null means no choice of one's own: the current appearance is Light again, for this check and
    // for later tests.
    Appearance::setCurrent(nullptr);
    EXPECT_EQ(Appearance::current()->name(), "Light");
    EXPECT_EQ(dark->description(), "<Appearance: VibrantDark>");
}

TEST(AppearanceTest, FilesLoadAndRegister)
{
    test::TempDir dir;
    Dictionary root { { "Name", "TestStudioDark" }, { "Look", "Dark" },
        { "Settings", Dictionary { { "Material", 5 }, { "TintColor", "blue" } } } };
    std::string path = (dir / "Studio.appearance.plist").string();
    ASSERT_TRUE(PropertyList::writeFile(path, Value(root), PropertyList::Format::XML));

    Error error;
    Ref<Appearance> appearance = Appearance::registerContentsOfFile(path, &error);
    ASSERT_TRUE(appearance) << error.localizedDescription();
    EXPECT_EQ(appearance->name(), "TestStudioDark");
    EXPECT_TRUE(appearance->isDark());
    EXPECT_EQ(appearance->setting("Material").integerValue(), 5);
    // An unknown setting gives a null value, not a failure.
    EXPECT_TRUE(appearance->setting("Missing").isNull());
    // Registering makes the appearance findable by the Name in its file, and the lookup returns
    // the same object.
    EXPECT_EQ(Appearance::named("TestStudioDark"), appearance);

    // Without a name, the file's name up to its first dot.
    std::string unnamed = (dir / "TestPlain.appearance.plist").string();
    // An empty dictionary is a valid file: Name, Look and Settings may all be absent, and without
    // Look the appearance is not dark.
    ASSERT_TRUE(PropertyList::writeFile(unnamed, Value(Dictionary {}), PropertyList::Format::Binary));
    Ref<Appearance> plain = Appearance::createWithContentsOfFile(unnamed);
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->name(), "TestPlain");
    EXPECT_FALSE(plain->isDark());
    EXPECT_FALSE(Appearance::named("TestPlain")) << "made, not registered";
}

TEST(AppearanceTest, BundlesHoldAppearancesAndImages)
{
    test::TempDir dir;
    std::string resources = (dir / "Look.bundle/Resources").string();
    std::filesystem::create_directories(resources);
    ASSERT_TRUE(PropertyList::writeFile(
        resources + "/Studio.v2.appearance", Value(Dictionary { { "Look", "Dark" } }), PropertyList::Format::Binary));
    Ref<Bitmap> bitmap = Bitmap::create(3, 2);
    ASSERT_TRUE(bitmap->writePNG(resources + "/Play.png"));
    std::filesystem::create_directories(resources + "/Icons");
    ASSERT_TRUE(bitmap->writePNG(resources + "/Icons/Stop.png"));
    Ref<Bundle> bundle = Bundle::bundleWithPath((dir / "Look.bundle").string());
    ASSERT_TRUE(bundle);

    Error error;
    Ref<Appearance> appearance = Appearance::createNamed("Studio.v2", *bundle, &error);
    ASSERT_TRUE(appearance) << error.localizedDescription();
    // The file holds no Name, and the requested name is kept whole. Cutting at the first dot, as
    // for a file loaded by its path, would give "Studio".
    EXPECT_EQ(appearance->name(), "Studio.v2");
    EXPECT_TRUE(appearance->isDark());
    EXPECT_FALSE(Appearance::createNamed("Missing", *bundle, &error));
    EXPECT_EQ(error.localizedDescription(),
        "The bundle \"" + bundle->bundlePath() + "\" has no appearance named \"Missing\".");

    // One resource can be asked for without its extension, with it, or by a path below the
    // resources folder.
    for (const char* name : { "Play", "Play.png", "Icons/Stop" }) {
        SCOPED_TRACE(name);
        Ref<Image> image = Image::imageForResource(*bundle, name);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->size(), (Size { 3, 2 }));
    }
    // Kept apart from error, which already holds the failure for the missing appearance. The last
    // line of the test checks that this one is still null.
    Error none;
    EXPECT_FALSE(Image::imageForResource(*bundle, "Pause", &none));
    EXPECT_EQ(Image::imageForResource(*bundle, "Play")->representations().size(), 1u) << "no double drawing";

    // A double-density drawing beside the resource joins it; drawing picks by pixels per point.
    ASSERT_TRUE(Bitmap::create(6, 4)->writePNG(resources + "/Play@2x.png"));
    // Looked up afresh after the second file was written. A result kept from the earlier lookups
    // would still have one representation and fail below.
    Ref<Image> play = Image::imageForResource(*bundle, "Play");
    ASSERT_TRUE(play);
    // The size is in points and stays that of the plain drawing; the 6 by 4 pixels only add
    // density.
    EXPECT_EQ(play->size(), (Size { 3, 2 }));
    ASSERT_EQ(play->representations().size(), 2u);
    // The drawings have 3 / 3 = 1 and 6 / 3 = 2 pixels per point. Scale 1 is met by the first; 1.5
    // needs more than 1 and takes the second.
    EXPECT_EQ(play->bestRepresentationForScale(1)->pixelsWide(), 3u);
    EXPECT_EQ(play->bestRepresentationForScale(1.5)->pixelsWide(), 6u);
    EXPECT_EQ(play->bestRepresentationForScale(2)->pixelsWide(), 6u);
    EXPECT_EQ(play->bestRepresentationForScale(3)->pixelsWide(), 6u) << "the densest when none has enough";
    EXPECT_EQ(play->representations().front()->size(), play->representations().back()->size());
    EXPECT_EQ(Image::imageForResource(*bundle, "Play.png")->representations().size(), 1u)
        << "a name with its extension is that one file";
    EXPECT_TRUE(none.isNull()) << "a missing resource is no error";
}

TEST(AppearanceTest, BadFilesGiveErrors)
{
    test::TempDir dir;
    struct Row {
        const char* name;
        Value root;
        // The part of the message that differs, without the final full stop, which the comparison
        // adds.
        std::string problem;
    };
    const Row rows[] = {
        { "root not a dictionary", Value(Array { 1, 2 }), "its root is not a dictionary" },
        { "name not a string", Value(Dictionary { { "Name", 3 } }), "Name is not a non-empty string" },
        { "unknown look", Value(Dictionary { { "Look", "Sepia" } }), "Look is neither \"Light\" nor \"Dark\"" },
        { "settings not a dictionary", Value(Dictionary { { "Settings", "none" } }), "Settings is not a dictionary" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row writes over the same file, so only the root value changes between rows.
        std::string path = (dir / "Bad.plist").string();
        ASSERT_TRUE(PropertyList::writeFile(path, row.root, PropertyList::Format::XML));
        Error error;
        EXPECT_FALSE(Appearance::createWithContentsOfFile(path, &error));
        EXPECT_EQ(error.localizedDescription(),
            "The appearance file \"" + path + "\" could not be read: " + row.problem + ".");
    }
    std::string garbage = dir.write("Garbage.plist", "not a property list");
    Error error;
    EXPECT_FALSE(Appearance::registerContentsOfFile(garbage, &error));
    EXPECT_EQ(error.domain(), ErrorDomain::Graphics);
    // The error argument may be left out; a missing file then shows only in the null result.
    EXPECT_FALSE(Appearance::createWithContentsOfFile((dir / "missing.plist").string()));
}

TEST(AppearanceTest, CompositeIsMadeByNameAndAnswersInOrder)
{
    registerGraphicsClasses();
    Ref<Appearance> made = ClassRegistry::createNamed<Appearance>("NSCompositeAppearance");
    // The object is made as a plain Appearance, so the cast proves that the name led to the
    // composite class. Near the end of the test the same class is also found as
    // "CompositeAppearance".
    Ref<CompositeAppearance> composite = std::dynamic_pointer_cast<CompositeAppearance>(made);
    ASSERT_TRUE(composite);
    EXPECT_EQ(composite->name(), "");

    Ref<Appearance> specific = Appearance::create("Specific", ColorLook::Dark, { { "Material", 1 } });
    Ref<Appearance> base = Appearance::create("Base", ColorLook::Light, { { "Material", 5 }, { "Tint", "graphite" } });
    // The null entry is dropped, which leaves three of the four and moves base from index 2 to
    // index 1.
    composite->setAppearances({ specific, nullptr, base, Appearance::named(Appearance::NameVibrantDark) });
    ASSERT_EQ(composite->appearances().size(), 3u);
    EXPECT_EQ(composite->appearances()[1], base);
    EXPECT_EQ(composite->name(), "Specific");
    EXPECT_TRUE(composite->isDark());
    EXPECT_EQ(composite->setting("Material").integerValue(), 1) << "earlier appearances win";
    EXPECT_EQ(composite->setting("Tint").stringValue(), "graphite");
    // Settings are merged by key: Material is in both specific and base but counts once, and Tint
    // is the second.
    EXPECT_EQ(composite->settings().size(), 2u);
    EXPECT_EQ(composite->description(), "<CompositeAppearance: Specific Base VibrantDark>");
    EXPECT_TRUE(ClassRegistry::classNamed("CompositeAppearance"));
    EXPECT_FALSE(ClassRegistry::createNamed<Cursor>("NSCompositeAppearance")) << "the kind is checked";
}
