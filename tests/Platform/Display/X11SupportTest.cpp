// What the X11 window server decides without an X server: coordinates, screens, resources,
// keyboard names and codes, and how windows go to the window manager.
#include "Platform/Display/X11/Internal/X11Support.h"
#include "Platform/UI/Window.h"

#include <gtest/gtest.h>

using namespace plat;
using namespace plat::x11;

namespace {

// Rects are compared as printed text, so the expected values in the rows stay readable and a
// mismatch shows both rectangles in full.
std::string text(const Rect& r)
{
    return stringFromRect(r);
}

} // namespace

// The flip measures from the bottom edge of the first screen: platform y is (screen.y +
// screen.height - rect.y - rect.height) / scale. The window at y 50 with height 150 on a 900 pixel
// screen gives 900 - 50 - 150 = 700. With the screen at (1920, 180) its bottom is 1080, so a 100
// pixel square at that corner gets 1080 - 180 - 100 = 800. At scale 2 the last row gives (1800 -
// 100 - 300) / 2 = 700.
TEST(X11Coordinates, XIsYDownFromTheRootAndThePlatformYUpFromTheFirstScreen)
{
    struct Row {
        const char* what;
        XRect firstScreen;
        double scale;
        XRect x;
        const char* platform;
    };
    const Row rows[] = {
        { "the first screen itself", { 0, 0, 1440, 900 }, 1, { 0, 0, 1440, 900 }, "{{0, 0}, {1440, 900}}" },
        { "a window near the top", { 0, 0, 1440, 900 }, 1, { 100, 50, 200, 150 }, "{{100, 700}, {200, 150}}" },
        { "the first screen is not at the root's origin", { 1920, 180, 1440, 900 }, 1, { 1920, 180, 100, 100 },
            "{{0, 800}, {100, 100}}" },
        { "a monitor left of and above the first one", { 1920, 180, 1440, 900 }, 1, { 0, 0, 1920, 1080 },
            "{{-1920, 0}, {1920, 1080}}" },
        { "two pixels a point", { 0, 0, 2880, 1800 }, 2, { 200, 100, 400, 300 }, "{{100, 700}, {200, 150}}" },
    };
    for (const Row& row : rows) {
        const X11Coordinates coordinates(row.firstScreen, row.scale);
        const Rect platform = coordinates.toPlatform(row.x);
        EXPECT_EQ(text(platform), row.platform) << row.what;
        // The way back starts from the converted rectangle, so a row must survive both directions
        // exactly. That works because the rows land on whole pixels; fractional frames have their
        // own test.
        EXPECT_EQ(coordinates.toX(platform), row.x) << row.what << ": the way back";
    }
}

TEST(X11Coordinates, PointsAndDisplayPointsConvertTheSameWay)
{
    // The first screen's bottom edge is at root y 40 + 900 = 940, and 900 pixels at scale 2 are
    // 450 points. A display point only scales and shifts, with no flip: (10, 5) becomes (100 + 20,
    // 40 + 10).
    const X11Coordinates coordinates({ 100, 40, 1440, 900 }, 2);
    EXPECT_EQ(coordinates.toPlatform(100, 940), (Point { 0, 0 })) << "the first screen's bottom-left corner";
    EXPECT_EQ(coordinates.toPlatform(100, 40), (Point { 0, 450 }));
    EXPECT_EQ(coordinates.toX(Point { 0, 450 }), (Point { 100, 40 }));
    // Display points are y down from the first screen's top-left corner.
    EXPECT_EQ(coordinates.displayToX({ 10, 5 }), (Point { 120, 50 }));
    EXPECT_EQ(X11Coordinates({}, 0).scale(), 1) << "a scale that is no scale is 1";
}

TEST(X11Coordinates, FractionalFramesCoverWholePixelsAndStayAdjacent)
{
    const X11Coordinates coordinates({ 0, 0, 1440, 900 }, 1.5);
    // Both frames meet at 10.2 + 33.3 = 43.5 points, which is 65.25 pixels. The width has to come
    // from the rounded edges; a width rounded apart from its origin could leave a gap or an
    // overlap between neighbours.
    const XRect left = coordinates.toX(makeRect(10.2, 20.4, 33.3, 40.1));
    const XRect right = coordinates.toX(makeRect(43.5, 20.4, 10, 40.1));
    EXPECT_EQ(left.x + left.width, right.x) << "the shared edge rounds once";
    // At scale 1.5 this frame is 0.15 pixels wide, which would round to nothing, and X refuses
    // windows of zero width or height.
    EXPECT_EQ(coordinates.toX(makeRect(0, 0, 0.1, 0.1)).width, 1) << "nothing is less than a pixel";
    // Converting a double as large as 1e300 straight to an integer type is undefined in C++, so
    // the limit has to be applied while the value is still a double.
    EXPECT_EQ(coordinates.toX(makeRect(1e300, 0, 10, 10)).x, 1 << 30) << "far points are clamped, not overflowed";
}

TEST(X11Resources, XftDpiGivesTheScale)
{
    struct Row {
        const char* resources;
        std::optional<double> dpi;
        double scale;
    };
    const Row rows[] = {
        { "Xft.dpi:\t192\n", 192, 2 },
        { "Xcursor.size: 24\nXft.dpi: 144\nXft.antialias: 1\n", 144, 1.5 },
        { "Xft.dpi:96", 96, 1 },
        { "Xft.dpi:\t72\n", 72, 1 },
        { "Xft.dpi: 960\n", 960, 4 },
        { "Xft.dpi: lots\n", std::nullopt, 1 },
        { "Xft.dpi: -96\n", std::nullopt, 1 },
        { "Xft.dpi: 96 dpi\n", std::nullopt, 1 },
        { "Xft.dpis: 192\n", std::nullopt, 1 },
        { "", std::nullopt, 1 },
    };
    for (const Row& row : rows) {
        EXPECT_EQ(xftDpi(row.resources), row.dpi) << row.resources;
        EXPECT_EQ(scaleForDpi(xftDpi(row.resources)), row.scale) << row.resources;
    }
}

TEST(X11Screens, ThePrimaryMonitorComesFirstAndTheWorkAreaMakesVisibleFrames)
{
    const std::vector<Monitor> monitors {
        { "DP-1", false, { 0, 0, 1920, 1080 } },
        { "eDP-1", true, { 1920, 180, 1440, 900 } },
        { "ghost", false, { 0, 0, 0, 0 } },
    };
    // The work area is one rectangle in root pixels for all monitors, and each visible frame is
    // its overlap with that monitor. DP-1 spans y 0 to 1080 and loses the top 30 rows, leaving
    // 1050. eDP-1 starts at y 180, below the panel, and loses nothing.
    const ScreenLayout layout = screenLayout(monitors, { 0, 0, 3360, 1080 }, 1, XRect { 0, 30, 3360, 1050 });
    ASSERT_EQ(layout.screens.size(), 2u) << "monitors of no size are left out";
    EXPECT_EQ(layout.screens[0].name, "eDP-1");
    EXPECT_EQ(text(layout.screens[0].frame), "{{0, 0}, {1440, 900}}");
    EXPECT_EQ(text(layout.screens[0].visibleFrame), "{{0, 0}, {1440, 900}}") << "the work area covers it";
    EXPECT_EQ(layout.screens[1].name, "DP-1");
    EXPECT_EQ(text(layout.screens[1].frame), "{{-1920, 0}, {1920, 1080}}");
    EXPECT_EQ(text(layout.screens[1].visibleFrame), "{{-1920, 0}, {1920, 1050}}") << "a panel along the top";
    // The pixels list runs parallel to the screens list, in the same reordered sequence, and keeps
    // the root's own coordinates.
    EXPECT_EQ(layout.pixels[1], (XRect { 0, 0, 1920, 1080 }));

    const ScreenLayout none = screenLayout({}, { 0, 0, 1024, 768 }, 2, std::nullopt);
    ASSERT_EQ(none.screens.size(), 1u) << "without monitors the root is the screen";
    EXPECT_EQ(text(none.screens[0].frame), "{{0, 0}, {512, 384}}");
    EXPECT_EQ(none.screens[0].backingScaleFactor, 2);
}

TEST(X11Keyboard, TheRulesNamesNameTheGroupsLayout)
{
    using namespace std::string_literals;
    // The property is a run of NUL-terminated fields: rules, model, layouts, variants, options.
    // The s suffix is needed because a plain C string would end at the first NUL. Take care with a
    // field that starts with a digit: written right after \0, it would be read as part of the
    // octal escape.
    const std::optional<RulesNames> names
        = parseRulesNames("evdev\0pc105\0us,de,fr\0,nodeadkeys,\0grp:alt_shift_toggle\0"s);
    ASSERT_TRUE(names);
    EXPECT_EQ(names->layout, "us,de,fr");
    EXPECT_EQ(names->options, "grp:alt_shift_toggle");

    struct Row {
        std::uint32_t group;
        const char* identifier;
        std::int32_t layoutNumber;
    };
    // Layouts and variants are paired by their place between the commas. The variant list
    // ",nodeadkeys," is empty, nodeadkeys, empty, so only group 1 gets a name in parentheses.
    for (const Row& row : { Row { 0, "us", 0 }, Row { 1, "de(nodeadkeys)", -1 }, Row { 2, "fr", 1 } }) {
        const std::optional<KeyboardInputSource> source = inputSourceForGroup(*names, row.group);
        ASSERT_TRUE(source) << row.identifier;
        EXPECT_EQ(source->identifier, row.identifier);
        EXPECT_EQ(source->layoutNumber, row.layoutNumber) << row.identifier;
        EXPECT_EQ(source->layoutIndex, row.group) << "the whole keymap, at its group";
        EXPECT_EQ(source->layout, "us,de,fr");
        EXPECT_EQ(source->model, "pc105");
    }
    EXPECT_FALSE(inputSourceForGroup(*names, 3)) << "no fourth layout";
    EXPECT_FALSE(parseRulesNames("evdev\0pc105\0u\ts\0"s)) << "names are printable";
    EXPECT_FALSE(parseRulesNames(""s));
    // The empty model and the odd layout are printable, so parsing accepts them. The stricter
    // check of the characters comes later, when a group is turned into an input source.
    const std::optional<RulesNames> odd = parseRulesNames("evdev\0\0us;rm -rf\0\0\0"s);
    ASSERT_TRUE(odd);
    EXPECT_FALSE(inputSourceForGroup(*odd, 0)) << "only xkb names make sources";
}

// X key codes are the evdev codes plus 8: evdev's 30 for A becomes 38, and 28 for the main return
// key becomes 36. Hence no key lies below 8, and 0 can stand for "no such key".
TEST(X11Keyboard, XKeyCodesAreTheTablesEvdevCodes)
{
    EXPECT_EQ(xKeyCode(KeyCode::A), 38u);
    EXPECT_EQ(xKeyCode(KeyCode::Return), 36u);
    EXPECT_EQ(xKeyCode(KeyCode::Enter), 0u) << "small keyboards' enter has no Linux key";
    EXPECT_EQ(virtualKeyCode(36), KeyCode::Return) << "the main return key, not the other enter";
    EXPECT_FALSE(virtualKeyCode(7)) << "below the first key";
    EXPECT_FALSE(virtualKeyCode(255));
    // The round trip also proves that no two virtual codes share an X code, because the reverse
    // lookup could return only one of them.
    for (std::uint16_t code = 0; code < 128; ++code) {
        if (const std::uint32_t x = xKeyCode(code); x != 0 && code != KeyCode::Enter) {
            EXPECT_EQ(virtualKeyCode(x), code) << "virtual key code " << code;
        }
    }
}

// The mapping goes by role and not by name: X's Control bit (2) is Command here, Mod1 (3) is
// Option and Mod4 (6) is Control. Every row is checked both ways, so the table has to stay one to
// one.
TEST(X11Keyboard, ModifierMasksAndFlags)
{
    struct Row {
        std::uint32_t mask;
        ModifierFlags flags;
    };
    const Row rows[] = {
        { 1 << 0, ModifierFlag::Shift },
        { 1 << 1, ModifierFlag::CapsLock },
        { 1 << 2, ModifierFlag::Command },
        { 1 << 3, ModifierFlag::Option },
        { 1 << 6, ModifierFlag::Control },
        { (1 << 2) | (1 << 0), ModifierFlag::Command | ModifierFlag::Shift },
    };
    for (const Row& row : rows) {
        EXPECT_EQ(modifierFlags(row.mask), row.flags) << row.mask;
        EXPECT_EQ(xModifierMask(row.flags), row.mask) << row.mask;
    }
    EXPECT_EQ(modifierFlags((1 << 4) | (1 << 8)), 0u) << "NumLock and the buttons are no modifiers";
    // The flags depend on the key as well as on its character: an arrow carries both flags, a
    // keypad digit only the first and F5 only the second.
    EXPECT_EQ(keyFlags(KeyCode::UpArrow, u"\uF700"), ModifierFlag::NumericPad | ModifierFlag::Function);
    EXPECT_EQ(keyFlags(KeyCode::Keypad5, u"5"), ModifierFlag::NumericPad);
    EXPECT_EQ(keyFlags(KeyCode::F5, u"\uF708"), ModifierFlag::Function);
    EXPECT_EQ(keyFlags(KeyCode::A, u"a"), 0u);
}

TEST(X11Windows, WindowsGoToTheWindowManagerByWhatTheyAre)
{
    auto describe = [](std::uint64_t style, auto&& change) {
        WindowDescription d;
        d.styleMask = style;
        // Derived from the style before the row's change runs, so a change can still override it.
        d.canBecomeKey = style & (WindowStyleMask::Titled | WindowStyleMask::Resizable);
        change(d);
        return d;
    };
    const auto same = [](WindowDescription&) {};
    constexpr std::uint64_t titled = WindowStyleMask::Titled | WindowStyleMask::Closable;
    struct Row {
        const char* what;
        WindowDescription description;
        std::int64_t level;
        WindowRole role;
    };
    // The role's values are positional and must follow the order of WindowRole's fields. Style
    // alone does not decide: the same borderless description is a menu at the pop-up level and a
    // normal window at the normal level. The panel that never activates differs from the plain one
    // in its last value only, although its title bar lets it become key in the description.
    const Row rows[] = {
        { "a document window", describe(titled, same), WindowLevel::Normal,
            { WindowType::Normal, false, false, false, false, true, true } },
        { "a panel", describe(titled | WindowStyleMask::UtilityWindow, [](WindowDescription& d) { d.panel = true; }),
            WindowLevel::Normal, { WindowType::Utility, false, false, false, true, true, true } },
        { "a floating panel",
            describe(titled,
                [](WindowDescription& d) {
                    d.panel = true;
                    d.floating = true;
                }),
            WindowLevel::Floating, { WindowType::Utility, false, true, false, true, true, true } },
        { "a panel that never activates",
            describe(titled | WindowStyleMask::NonactivatingPanel, [](WindowDescription& d) { d.panel = true; }),
            WindowLevel::Normal, { WindowType::Utility, false, false, false, true, true, false } },
        { "a HUD", describe(titled | WindowStyleMask::HUDWindow, same), WindowLevel::Normal,
            { WindowType::Utility, false, false, false, true, true, true } },
        { "a sheet", describe(titled, [](WindowDescription& d) { d.sheet = true; }), WindowLevel::Normal,
            { WindowType::Dialog, false, false, true, false, true, true } },
        { "a menu", describe(WindowStyleMask::Borderless, same), WindowLevel::PopUpMenu,
            { WindowType::PopUpMenu, true, false, false, false, false, false } },
        { "a tool tip",
            describe(WindowStyleMask::Borderless, [](WindowDescription& d) { d.ignoresMouseEvents = true; }),
            WindowLevel::Floating + 1, { WindowType::Tooltip, true, false, false, false, false, false } },
        { "a borderless window at the normal level", describe(WindowStyleMask::Borderless, same), WindowLevel::Normal,
            { WindowType::Normal, false, false, false, false, false, false } },
    };
    for (const Row& row : rows)
        EXPECT_EQ(windowRole(row.description, row.level), row.role) << row.what;
}

TEST(X11Selections, TextToLatin1AndBack)
{
    // The replacement is made per character, not per byte: the dash takes three bytes in UTF-8 but
    // leaves a single question mark, while é fits in Latin-1 and shrinks from two bytes to one.
    EXPECT_EQ(latin1FromUTF8("caf\xC3\xA9 \xE2\x80\x94 ok"), "caf\xE9 ? ok");
    EXPECT_EQ(utf8FromLatin1("caf\xE9"), "caf\xC3\xA9");
    EXPECT_EQ(latin1FromUTF8("\xFF"), "?") << "an ill-formed byte is no character";
}
