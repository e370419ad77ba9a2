/*
 * Tests the named-colour catalogues HCColor, VQColor and THQColor against the real framework
 * bundle's property lists and against small lists the tests write themselves. The helpers build a
 * list as XML text; a test then passes its path to colorWithNamePlistPath or installs it with
 * useFrameworkBundle, which also resets the cached state, and checks the colour that comes back. A
 * failed lookup answers the platform's redColor instead of null, so isPlatformRed is how the tests
 * recognise "not found". The fixture resets bundles and state around each test, so a colour cached
 * in one test cannot answer in another.
 */
#include "CoreTestSupport.h"

#include "Framework/Core/HCBundle.h"
#include "Framework/Core/HCColor.h"
#include "Framework/Core/THQColor.h"
#include "Framework/Core/VQColor.h"
#include "Platform/Foundation/FileIO.h"
#include "Platform/Foundation/PropertyList.h"
#include "Platform/Graphics/Appearance.h"

#include <algorithm>
#include <filesystem>
#include <set>

namespace {

using coretest::CoreTest;
using plat::Color;
using plat::Ref;

// Both strings are pasted in without escaping, so the name must be plain text and the keys
// ready-made plist markup.
std::string entry(const std::string& name, const std::string& keys)
{
    return "<key>" + name + "</key><dict>" + keys + "</dict>";
}

// Takes any run of key and value pairs, not just the output of entry(), which lets a test slip in
// a value that is not a dictionary.
std::string colorList(const std::string& entries)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>" + entries + "</dict></plist>\n";
}

// A null colour counts as not red, so a lookup that returned nothing fails the test instead of
// crashing it. The comparison is by value, because the red may be a different object.
bool isPlatformRed(const Ref<Color>& color)
{
    return color && color->isEqual(*Color::systemColorNamed("redColor"));
}

::testing::AssertionResult hasComponents(const Ref<Color>& color, double r, double g, double b, double a)
{
    // The order of the checks matters: the null test guards the calls below, and the colour space
    // is settled first because equal numbers in another space would be another colour.
    if (!color)
        return ::testing::AssertionFailure() << "no colour";
    if (color->colorSpace() != plat::ColorSpace::sRGB())
        return ::testing::AssertionFailure() << color->description() << " is not sRGB";
    auto c = color->components();
    // The size is tested first to keep the indexing in range; alpha is held apart from the three
    // components. The tolerance absorbs rounding in quotients such as 128 / 255, yet is far below
    // one step of 1 / 255, about 0.004.
    if (c.size() != 3 || std::abs(c[0] - r) > 1e-12 || std::abs(c[1] - g) > 1e-12 || std::abs(c[2] - b) > 1e-12
        || std::abs(color->alphaComponent() - a) > 1e-12)
        return ::testing::AssertionFailure() << color->description();
    return ::testing::AssertionSuccess();
}

// One row per catalogue class. A function pointer is used because the classes offer catalogueNames
// as a static function, so the table needs no objects.
struct Catalogue {
    const char* name;
    std::span<const std::string_view> (*names)();
    // The expected number of names, fixed here on purpose: adding or removing a colour in a
    // catalogue means changing this number too.
    std::size_t count;
};
const Catalogue catalogues[] = {
    { "HCColor", &HCColor::catalogueNames, 487 },
    { "VQColor", &VQColor::catalogueNames, 659 },
    { "THQColor", &THQColor::catalogueNames, 53 },
};

// The names and the list are matched in both directions. Once the names are known to be unique and
// the counts agree, finding an entry for each name also proves that the list holds no stray
// entries.
TEST_F(CoreTest, EveryCatalogueNameHasAWellFormedEntry)
{
    for (const Catalogue& catalogue : catalogues) {
        SCOPED_TRACE(catalogue.name);
        auto names = catalogue.names();
        EXPECT_EQ(names.size(), catalogue.count);
        EXPECT_EQ(std::set<std::string_view>(names.begin(), names.end()).size(), names.size()) << "names repeat";
        std::string path = HCBundle()->pathForResource(catalogue.name, "plist");
        auto root = plat::PropertyList::readFile(path);
        // Leaves the whole test on failure, because root is dereferenced from here on; the
        // catalogues after this one are then not checked.
        ASSERT_TRUE(root && root->isDictionary()) << path;
        EXPECT_EQ(root->count(), names.size()) << "entries without a name in the list";
        for (std::string_view name : names) {
            const plat::Value* value = root->find(name);
            // Records the failure and moves on, so one run reports all the missing names and value
            // is not used while null.
            if (!value || !value->isDictionary()) {
                ADD_FAILURE() << name << " has no entry";
                continue;
            }
            // Stricter than the reader itself, which also accepts reals and numbers above 255, as
            // the test of faulty entries below shows.
            for (const char* key : { "red", "green", "blue" }) {
                const plat::Value* c = value->find(key);
                EXPECT_TRUE(c && c->isInteger() && c->integerValue() >= 0 && c->integerValue() <= 255)
                    << name << " " << key;
            }
            // Zero is refused because a missing alpha is read as 0, so a listed colour without a
            // usable alpha would be invisible.
            const plat::Value* alpha = value->find("alpha");
            EXPECT_TRUE(alpha && alpha->isNumber() && alpha->doubleValue() > 0 && alpha->doubleValue() <= 1) << name;
        }
    }
}

TEST_F(CoreTest, AccessorsAndTheCacheKeepOneObject)
{
    Ref<Color> grid = HCColor::gridColor();
    ASSERT_TRUE(grid);
    // A cached red would pass the identity checks below just as well, so it is ruled out first.
    EXPECT_FALSE(isPlatformRed(grid));
    // Comparing two Refs compares pointers, so this demands the same object and not merely an
    // equal colour.
    EXPECT_EQ(HCColor::gridColor(), grid);
    EXPECT_EQ(HCColor::colorWithName("paneCapSelectedColor"), HCColor::colorWithName("paneCapSelectedColor"));
    EXPECT_EQ(VQColor::audioMixerStripBackground(), VQColor::audioMixerStripBackground());
    EXPECT_EQ(THQColor::timelineBackgroundColor(), THQColor::timelineBackgroundColor());

    Ref<Color> missing = HCColor::colorWithName("noSuchColour");
    EXPECT_TRUE(isPlatformRed(missing));
    EXPECT_EQ(HCColor::colorWithName("noSuchColour"), missing) << "red is cached like any answer";
}

TEST_F(CoreTest, ComponentsAreWholeNumbersOver255AndFaultyEntriesGiveRed)
{
    test::TempDir dir;
    std::string path = dir.write("colors.plist",
        colorList(entry("orange",
                      "<key>red</key><integer>255</integer><key>green</key><integer>128</integer>"
                      "<key>blue</key><integer>0</integer>")
            + entry("bright", "<key>red</key><integer>510</integer><key>alpha</key><real>0.5</real>")
            + entry("real", "<key>green</key><real>12.7</real><key>alpha</key><integer>1</integer>")
            + entry("wrapped", "<key>blue</key><integer>4294967551</integer><key>alpha</key><real>1</real>")
            + "<key>notADictionary</key><string>red</string>"));
    struct Row {
        const char* name;
        const char* key;
        double r, g, b, a;
    };
    // Traced by row: orange has no alpha key, so its alpha is 0. In bright, 510 / 255 gives 2.0
    // and the missing green and blue give 0. In real, 12.7 is cut to 12 before the division. In
    // wrapped, 4294967551 is 2^32 + 255, so its low 32 bits leave 255, which gives 1.0.
    static constexpr Row rows[] = {
        { "absent alpha is transparent", "orange", 1.0, 128 / 255.0, 0.0, 0.0 },
        { "components are not clamped", "bright", 2.0, 0.0, 0.0, 0.5 },
        { "a real gives its integer part", "real", 0.0, 12 / 255.0, 0.0, 1.0 },
        { "read as unsigned 32-bit", "wrapped", 0.0, 0.0, 1.0, 1.0 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_TRUE(hasComponents(HCColor::colorWithNamePlistPath(row.key, path), row.r, row.g, row.b, row.a));
    }
    // Four ways to fail with one answer: a value that is not a dictionary, a name not in the list,
    // a file that does not exist and a file that is not a property list.
    EXPECT_TRUE(isPlatformRed(HCColor::colorWithNamePlistPath("notADictionary", path)));
    EXPECT_TRUE(isPlatformRed(HCColor::colorWithNamePlistPath("absent", path)));
    EXPECT_TRUE(isPlatformRed(HCColor::colorWithNamePlistPath("orange", (dir / "missing.plist").string())));
    EXPECT_TRUE(isPlatformRed(HCColor::colorWithNamePlistPath("orange", dir.write("bad.plist", "garbage"))));
}

// Path and name stay the same throughout, so a cache keyed by either of them would return the old
// colour and fail here. The second list has 102, and 102 / 255 is 0.4.
TEST_F(CoreTest, DirectLookupsSeeAChangedList)
{
    test::TempDir dir;
    auto list = [](const char* red) {
        return colorList(
            entry("c", std::string("<key>red</key><integer>") + red + "</integer><key>alpha</key><real>1</real>"));
    };
    std::string path = dir.write("colors.plist", list("255"));
    EXPECT_TRUE(hasComponents(HCColor::colorWithNamePlistPath("c", path), 1, 0, 0, 1));
    ASSERT_TRUE(plat::writeFileAtomically(path, list("102")));
    EXPECT_TRUE(hasComponents(HCColor::colorWithNamePlistPath("c", path), 0.4, 0, 0, 1));
    std::filesystem::remove(path);
    EXPECT_TRUE(isPlatformRed(HCColor::colorWithNamePlistPath("c", path)));
}

TEST_F(CoreTest, EachCatalogueReadsItsOwnList)
{
    // Listed by both HCColor and VQColor, as red in one and blue in the other, so the answer shows
    // which list was read.
    const std::string shared = "navPanelSidebarHighlightColorActiveKeyBacking";
    useFrameworkBundle(
        { { "HCColor.plist",
              colorList(entry(shared, "<key>red</key><integer>255</integer><key>alpha</key><real>1</real>")
                  + entry("gridColor", "<key>green</key><integer>255</integer><key>alpha</key><real>1</real>")) },
            { "VQColor.plist",
                colorList(entry(shared, "<key>blue</key><integer>255</integer><key>alpha</key><real>1</real>")
                    + entry("gridColor", "<key>blue</key><integer>51</integer><key>alpha</key><real>1</real>")) },
            { "THQColor.plist",
                colorList(
                    entry("itemTextColor", "<key>red</key><integer>51</integer><key>alpha</key><real>1</real>")) } });
    EXPECT_TRUE(hasComponents(HCColor::navPanelSidebarHighlightColorActiveKeyBacking(), 1, 0, 0, 1));
    EXPECT_TRUE(hasComponents(VQColor::navPanelSidebarHighlightColorActiveKeyBacking(), 0, 0, 1, 1));
    // An HCColor accessor reached through a host catalogue still answers HCColor's entry.
    EXPECT_TRUE(hasComponents(VQColor::gridColor(), 0, 1, 0, 1));
    EXPECT_TRUE(hasComponents(THQColor::itemTextColor(), 0.2, 0, 0, 1));
    // The list written above has no entry for this name, and the accessor does not fall back to
    // another catalogue's list.
    EXPECT_TRUE(isPlatformRed(THQColor::timelineBackgroundColor()));

    // Host catalogues cache nothing: equal answers, new objects.
    Ref<Color> first = VQColor::colorWithName("gridColor");
    Ref<Color> second = VQColor::colorWithName("gridColor");
    EXPECT_TRUE(first->isEqual(*second));
    EXPECT_NE(first, second);
    // By name, VQColor answers from its own list, where blue is 51 / 255 = 0.2, while the
    // gridColor accessor above gave HCColor's green.
    EXPECT_TRUE(hasComponents(first, 0, 0, 0.2, 1));
}

TEST_F(CoreTest, WithoutAListEveryColourIsRed)
{
    // No files are given, so the bundle holds nothing but its Info.plist.
    useFrameworkBundle({});
    EXPECT_TRUE(isPlatformRed(HCColor::lineBorderColor()));
    EXPECT_TRUE(isPlatformRed(VQColor::colorWithName("anything")));
}

TEST_F(CoreTest, NamesTheCatalogueLacksComeFromThePlatform)
{
    // The fall-through list is exactly the platform's names the catalogue does not shadow.
    auto catalogue = HCColor::catalogueNames();
    std::vector<std::string> expected;
    // Keeps the platform's order, and the comparison below depends on that order as well as on the
    // names.
    for (const std::string& name : Color::systemColorNames()) {
        if (std::find(catalogue.begin(), catalogue.end(), name) == catalogue.end())
            expected.push_back(name);
    }
    auto fallThrough = HCColor::systemColorNames();
    EXPECT_EQ(std::vector<std::string>(fallThrough.begin(), fallThrough.end()), expected);

    EXPECT_TRUE(HCColor::controlTextColor()->isEqual(*Color::systemColorNamed("controlTextColor")));
    EXPECT_TRUE(HCColor::yellowColor()->isEqual(*Color::systemColorNamed("yellowColor")));
    // The current appearance is shared by the whole process. The accessor takes no look as an
    // argument, so it has to pick up the dark one from here, while the expected colour asks for it
    // outright.
    plat::Appearance::setCurrent(plat::Appearance::named(plat::Appearance::NameVibrantDark));
    EXPECT_TRUE(HCColor::disabledControlTextColor()->isEqual(
        *Color::systemColorNamed("disabledControlTextColor", plat::ColorLook::Dark)));
    EXPECT_EQ(HCColor::controlAlternatingRowBackgroundColors().size(), 2u);
    // The fixture's TearDown does not itself set the appearance back, so the test does it here.
    plat::Appearance::setCurrent(nullptr);
}

TEST_F(CoreTest, ColourMakersAndTheDrawingForm)
{
    // Green is 1.5 to show that the maker passes components through without clamping.
    Ref<Color> rgb = HCColor::sRGBColorWithRed(0.25, 1.5, 0, 0.75);
    EXPECT_TRUE(hasComponents(rgb, 0.25, 1.5, 0, 0.75));
    Ref<Color> grey = HCColor::genericGamma22GrayWithWhite(0.5, 0.25);
    EXPECT_EQ(grey->colorSpace(), plat::ColorSpace::grayGamma22());
    // Exact comparison works because 0.5 has an exact binary form. The alpha is not among the
    // components.
    EXPECT_EQ(grey->components(), std::vector<double> { 0.5 });

    // The drawing form is the same object with one more reference. The inner scope drops that
    // reference, so the count must return to its starting value; a higher one would mean a leak, a
    // lower one a release too many.
    long before = rgb.use_count();
    {
        Ref<Color> drawing = createCGColorRef(rgb);
        EXPECT_EQ(drawing, rgb);
        EXPECT_EQ(rgb.use_count(), before + 1);
    }
    EXPECT_EQ(rgb.use_count(), before);
    EXPECT_TRUE(hasComponents(rgb, 0.25, 1.5, 0, 0.75));
}

} // namespace
