/*
 * Checks the keyboard tables and settings: which physical key a virtual key code stands for, what
 * text a key gives in a layout, how input sources are looked up, and how the current source and
 * keyboard type are chosen. Most tests are tables of rows run through one loop, with the row's
 * name in the trace. The current source and the keyboard type are state shared by the whole
 * process, so the fixture clears both after each test and keeps the two environment variables
 * unset during it.
 */
#include "Platform/UI/Keyboard.h"
#include "Platform/Foundation/Event.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>
#include <linux/input-event-codes.h>
#include <set>

namespace {

using plat::Keyboard;
using plat::KeyboardInputSource;
namespace KeyCode = plat::KeyCode;

// Puts the keyboard back to the environment's state whatever a test set.
class KeyboardTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        // The empty string is no layout here: it removes the override, so the environment decides
        // again.
        Keyboard::setCurrentInputSource("");
        Keyboard::setKeyboardType(std::nullopt);
    }

    // Looks the source up by identifier and translates one key with no modifiers given. A failed
    // lookup is reported and then yields an empty string, because the ASSERT macros return without
    // a value and cannot be used in a function that returns one.
    static std::u16string translate(std::uint16_t keyCode, std::string_view source)
    {
        auto found = Keyboard::inputSourceWithIdentifier(source);
        EXPECT_TRUE(found) << source;
        return found ? Keyboard::translateKeyCode(keyCode, *found) : std::u16string();
    }

    // A null value stands for an unset variable, so a layout or model configured on the machine
    // running the tests cannot change the results. Tests that need a value set their own in an
    // inner scope.
    test::ScopedEnv m_layout { "HALCYON_KEYBOARD_LAYOUT", nullptr };
    test::ScopedEnv m_model { "HALCYON_KEYBOARD_MODEL", nullptr };
};

// Pairs each virtual key code with the Linux input code of the same physical key. The two
// numberings are unrelated, so each pair is spelled out instead of derived.
TEST_F(KeyboardTest, KeyCodeTableFollowsTheVirtualKeyCodes)
{
    struct Row {
        const char* name;
        std::uint16_t keyCode;
        std::uint16_t evdev;
    };
    // Some names differ from the Linux ones: "delete" is the backspace key, "forward delete" is
    // KEY_DELETE, "help" is Insert and "keypad clear" is Num Lock. The codes have gaps and swaps
    // too: 22 is the 6 and 23 the 5, and 90 is F20 although it lies between keypad 7 and 8.
    static constexpr Row rows[] = {
        // letters
        { "A", 0, KEY_A },
        { "S", 1, KEY_S },
        { "D", 2, KEY_D },
        { "F", 3, KEY_F },
        { "H", 4, KEY_H },
        { "G", 5, KEY_G },
        { "Z", 6, KEY_Z },
        { "X", 7, KEY_X },
        { "C", 8, KEY_C },
        { "V", 9, KEY_V },
        { "B", 11, KEY_B },
        { "Q", 12, KEY_Q },
        { "W", 13, KEY_W },
        { "E", 14, KEY_E },
        { "R", 15, KEY_R },
        { "Y", 16, KEY_Y },
        { "T", 17, KEY_T },
        { "O", 31, KEY_O },
        { "U", 32, KEY_U },
        { "I", 34, KEY_I },
        { "P", 35, KEY_P },
        { "L", 37, KEY_L },
        { "J", 38, KEY_J },
        { "K", 40, KEY_K },
        { "N", 45, KEY_N },
        { "M", 46, KEY_M },
        // digit row, in its odd order
        { "1", 18, KEY_1 },
        { "2", 19, KEY_2 },
        { "3", 20, KEY_3 },
        { "4", 21, KEY_4 },
        { "6", 22, KEY_6 },
        { "5", 23, KEY_5 },
        { "9", 25, KEY_9 },
        { "7", 26, KEY_7 },
        { "8", 28, KEY_8 },
        { "0", 29, KEY_0 },
        // punctuation
        { "ISO section", 10, KEY_102ND },
        { "equal", 24, KEY_EQUAL },
        { "minus", 27, KEY_MINUS },
        { "right bracket", 30, KEY_RIGHTBRACE },
        { "left bracket", 33, KEY_LEFTBRACE },
        { "quote", 39, KEY_APOSTROPHE },
        { "semicolon", 41, KEY_SEMICOLON },
        { "backslash", 42, KEY_BACKSLASH },
        { "comma", 43, KEY_COMMA },
        { "slash", 44, KEY_SLASH },
        { "period", 47, KEY_DOT },
        { "grave", 50, KEY_GRAVE },
        // named keys
        { "return", 36, KEY_ENTER },
        { "tab", 48, KEY_TAB },
        { "space", 49, KEY_SPACE },
        { "delete", 51, KEY_BACKSPACE },
        { "escape", 53, KEY_ESC },
        { "help", 114, KEY_INSERT },
        { "home", 115, KEY_HOME },
        { "page up", 116, KEY_PAGEUP },
        { "forward delete", 117, KEY_DELETE },
        { "end", 119, KEY_END },
        { "page down", 121, KEY_PAGEDOWN },
        { "left", 123, KEY_LEFT },
        { "right", 124, KEY_RIGHT },
        { "down", 125, KEY_DOWN },
        { "up", 126, KEY_UP },
        // modifiers
        { "right command", 54, KEY_RIGHTMETA },
        { "command", 55, KEY_LEFTMETA },
        { "shift", 56, KEY_LEFTSHIFT },
        { "caps lock", 57, KEY_CAPSLOCK },
        { "option", 58, KEY_LEFTALT },
        { "control", 59, KEY_LEFTCTRL },
        { "right shift", 60, KEY_RIGHTSHIFT },
        { "right option", 61, KEY_RIGHTALT },
        { "right control", 62, KEY_RIGHTCTRL },
        // keypad
        { "keypad .", 65, KEY_KPDOT },
        { "keypad *", 67, KEY_KPASTERISK },
        { "keypad +", 69, KEY_KPPLUS },
        { "keypad clear", 71, KEY_NUMLOCK },
        { "keypad /", 75, KEY_KPSLASH },
        { "keypad enter", 76, KEY_KPENTER },
        { "keypad -", 78, KEY_KPMINUS },
        { "keypad =", 81, KEY_KPEQUAL },
        { "keypad 0", 82, KEY_KP0 },
        { "keypad 1", 83, KEY_KP1 },
        { "keypad 2", 84, KEY_KP2 },
        { "keypad 3", 85, KEY_KP3 },
        { "keypad 4", 86, KEY_KP4 },
        { "keypad 5", 87, KEY_KP5 },
        { "keypad 6", 88, KEY_KP6 },
        { "keypad 7", 89, KEY_KP7 },
        { "keypad 8", 91, KEY_KP8 },
        { "keypad 9", 92, KEY_KP9 },
        // function keys
        { "F1", 122, KEY_F1 },
        { "F2", 120, KEY_F2 },
        { "F3", 99, KEY_F3 },
        { "F4", 118, KEY_F4 },
        { "F5", 96, KEY_F5 },
        { "F6", 97, KEY_F6 },
        { "F7", 98, KEY_F7 },
        { "F8", 100, KEY_F8 },
        { "F9", 101, KEY_F9 },
        { "F10", 109, KEY_F10 },
        { "F11", 103, KEY_F11 },
        { "F12", 111, KEY_F12 },
        { "F13", 105, KEY_F13 },
        { "F14", 107, KEY_F14 },
        { "F15", 113, KEY_F15 },
        { "F16", 106, KEY_F16 },
        { "F17", 64, KEY_F17 },
        { "F18", 79, KEY_F18 },
        { "F19", 80, KEY_F19 },
        { "F20", 90, KEY_F20 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto entry = plat::keyCodeEntry(row.keyCode);
        // The entry is dereferenced next, so a missing one has to stop the test here.
        ASSERT_TRUE(entry);
        EXPECT_EQ(entry->evdevCode, row.evdev);
    }

    // No two key codes share a physical key, and codes no keyboard sends have no entry.
    std::set<std::uint16_t> seen;
    for (std::uint16_t code = 0; code < 128; ++code) {
        // Entries whose evdevCode is 0 name no physical key, so several of them may exist without
        // counting as duplicates.
        if (auto entry = plat::keyCodeEntry(code); entry && entry->evdevCode) {
            EXPECT_TRUE(seen.insert(entry->evdevCode).second) << "key code " << code;
        }
    }
    // Besides the gaps inside the table, this tries its upper edge, 127 and 128, and the largest
    // value the type can hold.
    for (std::uint16_t code : { 66, 68, 70, 77, 108, 112, 127, 128, 0xFFFF })
        EXPECT_FALSE(plat::keyCodeEntry(code)) << "key code " << code;
}

// These keys must give the same single character whatever the layout. Return gives a carriage
// return but both Enter keys give 0x03, and Delete gives 0x7F.
TEST_F(KeyboardTest, NamedKeysGiveTheirCharactersOnEveryLayout)
{
    struct Row {
        const char* name;
        std::uint16_t keyCode;
        char16_t character;
    };
    // Function and navigation keys give code points in the private range from 0xF700. The F keys
    // run in sequence there: F1 is 0xF704, so F19 is 0xF704 + 18 = 0xF716.
    static constexpr Row rows[] = {
        { "return", KeyCode::Return, u'\r' },
        { "tab", KeyCode::Tab, u'\t' },
        { "space", KeyCode::Space, u' ' },
        { "escape", KeyCode::Escape, 0x1B },
        { "delete", KeyCode::Delete, 0x7F },
        { "enter", KeyCode::Enter, 0x03 },
        { "keypad enter", KeyCode::KeypadEnter, 0x03 },
        { "keypad clear", KeyCode::KeypadClear, 0xF739 },
        { "F1", KeyCode::F1, 0xF704 },
        { "F19", KeyCode::F19, 0xF716 },
        { "help", KeyCode::Help, 0xF746 },
        { "up", KeyCode::UpArrow, 0xF700 },
        { "left", KeyCode::LeftArrow, 0xF702 },
        { "forward delete", KeyCode::ForwardDelete, 0xF728 },
        { "page down", KeyCode::PageDown, 0xF72D },
    };
    for (const char* layout : { "us", "fr", "de" }) {
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(layout) + " " + row.name);
            EXPECT_EQ(translate(row.keyCode, layout), std::u16string(1, row.character));
        }
    }
}

// Key codes name positions, after the US layout, and the layout decides the text. KeyCode::A is
// the key that types "a" in "us" and "q" in "fr".
TEST_F(KeyboardTest, LayoutKeysFollowTheLayout)
{
    struct Row {
        const char* name;
        const char* layout;
        std::uint16_t keyCode;
        std::u16string_view text;
    };
    // Dead keys give an empty string, as an accent alone is not yet text, while the nodeadkeys
    // variant gives the accent at once. The decimal key of the keypad follows the layout, with ","
    // in "de". Codes without an entry, such as 108, and codes past the end, such as 300, also give
    // an empty string.
    static constexpr Row rows[] = {
        { "us A", "us", KeyCode::A, u"a" },
        { "us Q", "us", KeyCode::Q, u"q" },
        { "us 1", "us", KeyCode::One, u"1" },
        { "us grave", "us", KeyCode::Grave, u"`" },
        { "us minus", "us", KeyCode::Minus, u"-" },
        { "fr A position", "fr", KeyCode::A, u"q" },
        { "fr Q position", "fr", KeyCode::Q, u"a" },
        { "fr Z position", "fr", KeyCode::Z, u"w" },
        { "fr M position", "fr", KeyCode::M, u"," },
        { "fr semicolon position", "fr", KeyCode::Semicolon, u"m" },
        { "fr 1 position", "fr", KeyCode::One, u"&" },
        { "fr 2 position", "fr", KeyCode::Two, u"\u00E9" },
        { "fr dead circumflex", "fr", KeyCode::LeftBracket, u"" },
        { "de minus position", "de", KeyCode::Minus, u"\u00DF" },
        { "de Y position", "de", KeyCode::Y, u"z" },
        { "de dead acute", "de", KeyCode::Equal, u"" },
        { "de nodeadkeys acute", "de(nodeadkeys)", KeyCode::Equal, u"\u00B4" },
        // Keypad keys type digits and operators whatever NumLock says.
        { "us keypad 1", "us", KeyCode::Keypad1, u"1" },
        { "us keypad 0", "us", KeyCode::Keypad0, u"0" },
        { "us keypad .", "us", KeyCode::KeypadDecimal, u"." },
        { "us keypad *", "us", KeyCode::KeypadMultiply, u"*" },
        { "us keypad /", "us", KeyCode::KeypadDivide, u"/" },
        { "fr keypad 9", "fr", KeyCode::Keypad9, u"9" },
        { "de keypad 0", "de", KeyCode::Keypad0, u"0" },
        { "de keypad -", "de", KeyCode::KeypadMinus, u"-" },
        { "de keypad decimal", "de", KeyCode::KeypadDecimal, u"," },
        // Modifier keys and keys without text give nothing.
        { "us command", "us", KeyCode::Command, u"" },
        { "us right shift", "us", KeyCode::RightShift, u"" },
        { "us fn", "us", KeyCode::Function, u"" },
        { "us context menu", "us", KeyCode::ContextMenu, u"" },
        { "us unassigned", "us", 108, u"" },
        { "us beyond the table", "us", 300, u"" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(translate(row.keyCode, row.layout), row.text);
    }
}

// "zzqx" is well formed, so the lookup accepts it and the failure comes only when a key is
// translated.
TEST_F(KeyboardTest, ALayoutThatCannotBeCompiledTypesNothingAndIsLoggedOnce)
{
    test::LogCapture log;
    log.expect("Could not compile the keyboard layout \"zzqx\"; its keys type nothing");
    // Two layout keys are tried so that a failure reported on every key would show up as a second
    // log line.
    EXPECT_EQ(translate(KeyCode::A, "zzqx"), u"");
    EXPECT_EQ(translate(KeyCode::S, "zzqx"), u"");
    // Return still types its character, because named keys do not depend on the layout.
    EXPECT_EQ(translate(KeyCode::Return, "zzqx"), u"\r");
    EXPECT_EQ(log.lines().size(), 1u);
}

TEST_F(KeyboardTest, InputSourcesHaveLayoutNumbersAndLanguages)
{
    const auto& sources = Keyboard::inputSources();
    ASSERT_FALSE(sources.empty());
    // Strictly rising numbers mean the list is sorted and no layout number occurs twice.
    for (std::size_t i = 1; i < sources.size(); ++i)
        EXPECT_LT(sources[i - 1].layoutNumber, sources[i].layoutNumber);

    auto fr = Keyboard::inputSourceWithLayoutNumber(1);
    ASSERT_TRUE(fr);
    EXPECT_EQ(fr->identifier, "fr");
    EXPECT_EQ(fr->layout, "fr");
    EXPECT_EQ(fr->language(), "fr");
    EXPECT_EQ(Keyboard::inputSourceWithLayoutNumber(0)->identifier, "us");
    EXPECT_EQ(Keyboard::inputSourceWithLayoutNumber(3)->language(), "de");
    // Keyboard types are no layout numbers.
    EXPECT_FALSE(Keyboard::inputSourceWithLayoutNumber(plat::KeyboardType::JIS));

    auto jp = Keyboard::inputSourceWithIdentifier("jp");
    ASSERT_TRUE(jp);
    EXPECT_TRUE(jp->isJapaneseInputMethod);
    EXPECT_EQ(jp->language(), "ja");

    // The identifier splits into a layout and a variant in parentheses. A variant has no layout
    // number of its own, hence -1, but keeps the language of its layout.
    auto variant = Keyboard::inputSourceWithIdentifier("de(nodeadkeys)");
    ASSERT_TRUE(variant);
    EXPECT_EQ(variant->layout, "de");
    EXPECT_EQ(variant->variant, "nodeadkeys");
    EXPECT_EQ(variant->layoutNumber, -1);
    EXPECT_EQ(variant->language(), "de");

    // A well-formed name that has no language on record is still accepted, with -1 and an empty
    // language.
    auto unknown = Keyboard::inputSourceWithIdentifier("se");
    ASSERT_TRUE(unknown);
    EXPECT_EQ(unknown->layoutNumber, -1);
    EXPECT_EQ(unknown->language(), "");

    // These fail on their form: empty, with characters that do not belong in a name, with
    // parentheses unclosed or empty, or with no layout in front of them.
    for (const char* bad : { "", "fr;de", "../fr", "fr(", "fr()", "(de)", "fr(nodeadkeys", "f r" })
        EXPECT_FALSE(Keyboard::inputSourceWithIdentifier(bad)) << bad;
}

// With neither an override nor the variable set, the source is "us".
TEST_F(KeyboardTest, CurrentSourceComesFromTheOverrideThenTheEnvironment)
{
    EXPECT_EQ(Keyboard::currentInputSource().identifier, "us");
    {
        test::ScopedEnv layout("HALCYON_KEYBOARD_LAYOUT", "fr");
        EXPECT_EQ(Keyboard::currentInputSource().identifier, "fr");
        EXPECT_TRUE(Keyboard::setCurrentInputSource("de"));
        EXPECT_EQ(Keyboard::currentInputSource().identifier, "de");
        // A malformed identifier is turned down and the earlier override stays in force.
        EXPECT_FALSE(Keyboard::setCurrentInputSource("de;rm"));
        EXPECT_EQ(Keyboard::currentInputSource().identifier, "de");
        // Clearing the override succeeds, though a lookup of the empty string fails, and the
        // variable's "fr" shows through again.
        EXPECT_TRUE(Keyboard::setCurrentInputSource(""));
        EXPECT_EQ(Keyboard::currentInputSource().identifier, "fr");
    }
    {
        // A value that is no valid identifier is passed over in favour of "us".
        test::ScopedEnv layout("HALCYON_KEYBOARD_LAYOUT", "not a layout");
        EXPECT_EQ(Keyboard::currentInputSource().identifier, "us");
    }
}

// Without a model or an explicit type, the type follows the current source: "us" gives ANSI, "fr"
// ISO and "jp" JIS.
TEST_F(KeyboardTest, KeyboardTypeFollowsTheModelUnlessSet)
{
    EXPECT_EQ(Keyboard::keyboardType(), plat::KeyboardType::ANSI);
    Keyboard::setCurrentInputSource("fr");
    EXPECT_EQ(Keyboard::keyboardType(), plat::KeyboardType::ISO);
    Keyboard::setCurrentInputSource("jp");
    EXPECT_EQ(Keyboard::keyboardType(), plat::KeyboardType::JIS);
    {
        // The model outranks the source: "jp" is still current here, yet pc104 makes the type
        // ANSI.
        test::ScopedEnv model("HALCYON_KEYBOARD_MODEL", "pc104");
        EXPECT_EQ(Keyboard::keyboardType(), plat::KeyboardType::ANSI);
    }
    // A type set by hand comes back unchanged. Clearing it returns to the derived type, which is
    // JIS again because "jp" is still current and the model variable went out of scope.
    Keyboard::setKeyboardType(37);
    EXPECT_EQ(Keyboard::keyboardType(), 37);
    Keyboard::setKeyboardType(std::nullopt);
    EXPECT_EQ(Keyboard::keyboardType(), plat::KeyboardType::JIS);
}

} // namespace
