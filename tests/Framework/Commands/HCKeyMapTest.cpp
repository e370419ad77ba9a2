/*
 * Checks the functions that translate between key codes, characters, symbolic names, modifier
 * masks and the texts shown for a key. Most tests walk a table of rows and name the current row in
 * the failure trace. Plain keys are resolved through the keyboard's current input source or
 * through a layout number, while function keys and some others have fixed answers. The input
 * source is shared state, so the tables that mix layouts set it before each call and the fixture
 * restores it. Modifier masks are written as raw bits, from 0x10000 for Caps Lock to 0x800000 for
 * the function bit.
 */
#include "Framework/Commands/HCKeyMap.h"
#include "Platform/Foundation/Text.h"
#include "Platform/UI/Keyboard.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

// Expected texts are written as UTF-16 literals, while the functions under test return UTF-8, so
// the literals are converted before comparing.
std::string utf8(std::u16string_view units)
{
    return plat::fromUTF16(units);
}

// Every test starts on the US layout and puts the keyboard back afterwards.
class HCKeyMapTest : public ::testing::Test {
protected:
    // The assertion stops a test whose layout could not be selected, since its expected characters
    // would mean nothing on another layout.
    void SetUp() override { ASSERT_TRUE(plat::Keyboard::setCurrentInputSource("us")); }
    void TearDown() override
    {
        plat::Keyboard::setCurrentInputSource("");
        plat::Keyboard::setKeyboardType(std::nullopt);
    }
};

// A bisection can miss entries in an unsorted table. The comparison of neighbours is strict, so it
// also rules out two entries with the same key code.
TEST_F(HCKeyMapTest, KeyCodeTableIsSortedForBisection)
{
    for (std::size_t i = 1; i < __NSQorQVBKeyCodeMapping.size(); ++i)
        EXPECT_LT(__NSQorQVBKeyCodeMapping[i - 1].keyCode, __NSQorQVBKeyCodeMapping[i].keyCode);
}

TEST_F(HCKeyMapTest, CharacterForKeyCode)
{
    // A keyboardID of 0 means the current source, and a layout number picks that layout whatever
    // is current: key 12 with ID 1 gives "a" from the French layout even on "us". Other IDs, such
    // as 40 or 41, fall back to the current source. A character of 0 means the key gives none.
    struct Row {
        const char* name;
        const char* layout;
        std::uint16_t keyCode;
        std::int32_t keyboardID;
        char16_t character;
    };
    static constexpr Row rows[] = {
        // Fixed characters, whatever the ID and layout.
        { "F1 current", "us", 122, 0, 0xF704 },
        { "F1 by layout number", "us", 122, 1, 0xF704 },
        { "F1 unknown ID", "fr", 122, 42, 0xF704 },
        { "F17", "us", 64, 0, 0xF714 },
        { "up", "us", 126, 0, 0xF700 },
        { "help", "us", 114, 0, 0xF746 },
        { "clear", "us", 71, 0, 0xF739 },
        { "delete", "fr", 51, 0, 0x7F },
        // No character.
        { "shift", "us", 56, 0, 0 },
        { "command", "us", 55, 0, 0 },
        { "control", "us", 59, 0, 0 },
        { "fn", "us", 63, 0, 0 },
        { "eisu", "us", 102, 0, 0 },
        { "kana", "us", 104, 0, 0 },
        // Through the layout: right-hand modifiers and 110 give nothing there.
        { "right command", "us", 54, 0, 0 },
        { "right shift", "us", 60, 0, 0 },
        { "right control", "us", 62, 0, 0 },
        { "110", "us", 110, 0, 0 },
        { "unassigned 108", "us", 108, 0, 0 },
        { "return", "us", 36, 0, 0x0D },
        { "tab", "fr", 48, 0, 0x09 },
        { "escape", "us", 53, 0, 0x1B },
        { "keypad enter", "us", 76, 0, 0x03 },
        { "keypad 5", "fr", 87, 0, u'5' },
        { "us A", "us", 0, 0, u'a' },
        { "fr A", "fr", 0, 0, u'q' },
        { "fr Q", "fr", 12, 0, u'a' },
        { "fr 2", "fr", 19, 0, 0xE9 },
        { "fr dead key", "fr", 33, 0, 0 },
        { "fr by layout number from us", "us", 12, 1, u'a' },
        { "de by layout number from us", "us", 27, 3, 0xDF },
        { "layout number 0 is the current source", "fr", 0, 0, u'q' },
        // A keyboard type that is no layout number translates with the current source.
        { "keyboard type on fr", "fr", 0, 41, u'q' },
        { "keyboard type on us", "us", 0, 40, u'a' },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Set for every row, because neighbouring rows use different layouts and ID 0 reads
        // whichever one is current.
        ASSERT_TRUE(plat::Keyboard::setCurrentInputSource(row.layout));
        EXPECT_EQ(_characterForKeyCodeUsingKeyboardID(row.keyCode, row.keyboardID), row.character);
    }
}

TEST_F(HCKeyMapTest, SymbolicNamesBothWays)
{
    struct Row {
        char16_t character;
        const char* name;
    };
    // Function keys are numbered upwards from F1 at 0xF704, so F11 is 0xF704 + 10 = 0xF70E and F35
    // is 0xF704 + 34 = 0xF726. The control characters at the end have names too.
    static constexpr Row rows[] = {
        { 0xF700, "NSUpArrowFunctionKey" },
        { 0xF701, "NSDownArrowFunctionKey" },
        { 0xF702, "NSLeftArrowFunctionKey" },
        { 0xF703, "NSRightArrowFunctionKey" },
        { 0xF704, "NSF1FunctionKey" },
        { 0xF70E, "NSF11FunctionKey" },
        { 0xF726, "NSF35FunctionKey" },
        { 0xF728, "NSDeleteFunctionKey" },
        { 0xF729, "NSHomeFunctionKey" },
        { 0xF72B, "NSEndFunctionKey" },
        { 0xF72C, "NSPageUpFunctionKey" },
        { 0xF72D, "NSPageDownFunctionKey" },
        { 0xF739, "NSClearLineFunctionKey" },
        { 0xF746, "NSHelpFunctionKey" },
        { 0x03, "NSEnterCharacter" },
        { 0x09, "NSTabCharacter" },
        { 0x0D, "NSCarriageReturnCharacter" },
        { 0x1B, "NSQorEscapeCharacter" },
        { 0x7F, "NSDeleteCharacter" },
    };
    // Each row is checked in both directions, so a name that can be written but not read back
    // fails here.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(_characterStringFromCharacter(row.character), row.name);
        EXPECT_EQ(_characterFromCharactersString(row.name), row.character);
    }

    // Characters without a name stand for themselves.
    EXPECT_EQ(_characterStringFromCharacter(u' '), " ");
    EXPECT_EQ(_characterStringFromCharacter(u'a'), "a");
    // 0xF727 lies between F35 and Delete and has no name, so it is passed through as itself.
    EXPECT_EQ(_characterStringFromCharacter(0xF727), utf8(u"\uF727"));
    EXPECT_EQ(_characterStringFromCharacter(0xE9), "\xC3\xA9");
    // Character 0 stands for "none" and gives an empty string, not a string holding a null
    // character.
    EXPECT_EQ(_characterStringFromCharacter(0), "");
    EXPECT_EQ(_characterStringForKeyCodeUsingKeyboardID(126, 0), "NSUpArrowFunctionKey");
    EXPECT_EQ(_characterStringForKeyCodeUsingKeyboardID(0, 0), "a");
    EXPECT_EQ(_characterStringForKeyCodeUsingKeyboardID(56, 0), "");

    EXPECT_EQ(_characterFromCharactersString("x"), u'x');
    // Two UTF-8 bytes but one UTF-16 unit, so this counts as a single character.
    EXPECT_EQ(_characterFromCharactersString("\xC3\xA9"), 0xE9);
    EXPECT_EQ(_characterFromCharactersString(""), 0);
    // The number in a function key name must be 1 to 35, without a leading zero and with nothing
    // between it and the suffix. Anything else gives 0, the same answer as no character.
    EXPECT_EQ(_characterFromCharactersString("NSF36FunctionKey"), 0);
    EXPECT_EQ(_characterFromCharactersString("NSF0FunctionKey"), 0);
    EXPECT_EQ(_characterFromCharactersString("NSF01FunctionKey"), 0);
    EXPECT_EQ(_characterFromCharactersString("NSFFunctionKey"), 0);
    EXPECT_EQ(_characterFromCharactersString("NSF1xFunctionKey"), 0);
    // A valid number for comparison: 0xF704 + 8 = 0xF70C.
    EXPECT_EQ(_characterFromCharactersString("NSF9FunctionKey"), 0xF70C);
    // Names are matched with their case, so a lower-case prefix finds nothing.
    EXPECT_EQ(_characterFromCharactersString("nsupArrowFunctionKey"), 0);
    EXPECT_EQ(_characterFromCharactersString("ab"), 0);
    // A character outside the basic plane is two units, so no character.
    EXPECT_EQ(_characterFromCharactersString("\xF0\x9F\x98\x80"), 0);
}

TEST_F(HCKeyMapTest, ModifierMaskTexts)
{
    // 0x1F0000 sets the five bits from Caps Lock (0x10000) to Command (0x100000). The text does
    // not follow bit order: Control, Option, Shift, Command and last Caps Lock. The second
    // argument selects words, each followed by a hyphen, instead of glyphs.
    EXPECT_EQ(_keyEquivalentForModifierMask(0x1F0000, false), utf8(u"\u2303\u2325\u21E7\u2318\u21EA"));
    EXPECT_EQ(_keyEquivalentForModifierMask(0x1F0000, true), "Control-Option-Shift-Command-Caps Lock-");
    // The keypad bit here, and the help and function bits in the next check, say something about
    // the key rather than a held modifier, so they add no text.
    EXPECT_EQ(_keyEquivalentForModifierMask(0x200000, false), "");
    EXPECT_EQ(_keyEquivalentForModifierMask(0xC00000, true), "");
    // The device-dependent bits of a raw event mask add nothing.
    EXPECT_EQ(_keyEquivalentForModifierMask(0x100008, false), utf8(u"\u2318"));
}

TEST_F(HCKeyMapTest, KeyEquivalentForKeyCode)
{
    // The text is optional because "nothing to show" differs from a text made of modifiers alone.
    // textOnly selects words over glyphs, and keepCase stops letters from being upper-cased.
    struct Row {
        const char* name;
        const char* layout;
        std::uint16_t keyCode;
        plat::ModifierFlags mask;
        std::int32_t keyboardID;
        bool textOnly;
        bool keepCase;
        std::optional<std::u16string_view> text;
    };
    // Modifiers come first, then the key: 0x120000 is Shift plus Command, so key 1 reads
    // "Shift-Command-S". The keypad bit adds "Keypad" to keypad keys but not to arrows. A dead key
    // alone gives no text, yet with Control it still gives the Control glyph. Key 110 depends on
    // the keyboard ID: nothing at all with 42, the bare Command glyph with 0.
    static constexpr Row rows[] = {
        { "arrow with keypad and fn bits", "us", 126, 0xA00000, 0, false, false, u"\u21E1" },
        { "arrow text", "us", 123, 0xA00000, 0, true, false, u"Left Arrow" },
        { "keypad key text", "us", 83, 0x200000, 0, true, false, u"Keypad 1" },
        { "keypad key glyph", "us", 69, 0x200000, 0, false, false, u"Keypad +" },
        { "JIS 110 with command", "us", 110, 0x100000, 42, false, false, std::nullopt },
        { "110 elsewhere gives the command alone", "us", 110, 0x100000, 0, false, false, u"\u2318" },
        { "letter upper-cased", "us", 0, 0x100000, 0, false, false, u"\u2318A" },
        { "letter keeping case", "us", 0, 0x100000, 0, false, true, u"\u2318a" },
        { "letter text", "us", 1, 0x120000, 0, true, false, u"Shift-Command-S" },
        { "sharp s stays", "de", 27, 0, 0, false, false, u"\u00DF" },
        { "e acute upper-cased", "fr", 19, 0, 0, false, false, u"\u00C9" },
        { "fr A position", "fr", 0, 0, 0, false, false, u"Q" },
        { "fr by layout number", "us", 12, 0, 1, false, false, u"A" },
        { "F1", "us", 122, 0, 0, false, false, u"F1" },
        { "F19 text", "us", 80, 0, 0, true, false, u"F19" },
        { "return glyph", "us", 36, 0, 0, false, false, u"\u21A9" },
        { "return text", "us", 36, 0, 0, true, false, u"Return" },
        { "space glyph form is the name", "us", 49, 0, 0, false, false, u"Space" },
        { "enter", "us", 52, 0, 0, false, false, u"\u2324" },
        { "keypad enter with keypad bit", "us", 76, 0x200000, 0, true, false, u"Keypad Enter" },
        { "fn", "us", 63, 0, 0, false, false, u"fn" },
        { "help glyph", "us", 114, 0, 0, false, false, u"?" },
        { "help text", "us", 114, 0, 0, true, false, u"Help" },
        { "eisu", "us", 102, 0, 0, true, false, u"\u82F1\u6570" },
        { "kana", "us", 104, 0, 0, false, false, u"\u304B\u306A" },
        { "shift key with shift", "us", 56, 0x20000, 0, false, false, u"\u21E7\u21E7" },
        { "right command gives nothing", "us", 54, 0, 0, false, false, std::nullopt },
        { "dead key gives nothing", "fr", 33, 0, 0, false, false, std::nullopt },
        { "dead key keeps the modifiers", "fr", 33, 0x40000, 0, false, false, u"\u2303" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(plat::Keyboard::setCurrentInputSource(row.layout));
        auto text = _keyEquivalentForKeyCodeUsingKeyboardID(
            row.keyCode, row.mask, row.keyboardID, row.textOnly, row.keepCase);
        // A missing text and an empty one are different results, so the missing case is compared
        // with nullopt explicitly.
        if (row.text)
            EXPECT_EQ(text, utf8(*row.text));
        else
            EXPECT_EQ(text, std::nullopt);
    }
    // The last row leaves the French layout selected. There key 0 would give "Q" instead of "A",
    // and key 18 would not give the digit.
    ASSERT_TRUE(plat::Keyboard::setCurrentInputSource("us"));
    EXPECT_EQ(_keyEquivalentForKeyCode(18, 0x100000, false), utf8(u"\u23181"));
    EXPECT_EQ(_keyEquivalentForKeyCode(0, 0, false), "A");
}

TEST_F(HCKeyMapTest, AbbreviatedNamesOfModifierKeys)
{
    EXPECT_EQ(_abbreviatedKeyEquivalentForKeyCode(55), "cmd");
    EXPECT_EQ(_abbreviatedKeyEquivalentForKeyCode(56), "shift");
    EXPECT_EQ(_abbreviatedKeyEquivalentForKeyCode(57), "caps");
    EXPECT_EQ(_abbreviatedKeyEquivalentForKeyCode(58), "opt");
    EXPECT_EQ(_abbreviatedKeyEquivalentForKeyCode(59), "ctrl");
    // Only codes 55 to 59 have short names. The right-hand Command (54) and Shift (60) are not
    // treated as their left-hand twins, and ordinary keys such as 0 give nullopt.
    EXPECT_EQ(_abbreviatedKeyEquivalentForKeyCode(54), std::nullopt);
    EXPECT_EQ(_abbreviatedKeyEquivalentForKeyCode(60), std::nullopt);
    EXPECT_EQ(_abbreviatedKeyEquivalentForKeyCode(0), std::nullopt);
}

TEST_F(HCKeyMapTest, KeyEquivalentForCharacter)
{
    struct Row {
        const char* name;
        char16_t character;
        plat::ModifierFlags mask;
        bool textOnly;
        std::u16string_view text;
    };
    // Unlike the key code form, this one leaves letters as given: "a" with Command stays in lower
    // case, where key 0 with Command shows "A". It needs no layout, since the character is already
    // known. An unnamed function character is shown as itself, and character 0 with no modifiers
    // gives an empty text.
    static constexpr Row rows[] = {
        { "letter keeps its case", u'a', 0, false, u"a" },
        { "letter with command", u'a', 0x100000, false, u"\u2318a" },
        { "F1 text", 0xF704, 0, true, u"F1" },
        { "F35 glyph", 0xF726, 0, false, u"F35" },
        { "space glyph", u' ', 0, false, u"Space" },
        { "space text", u' ', 0, true, u"Space" },
        { "digit on the keypad", u'1', 0x200000, true, u"Keypad 1" },
        { "arrow without prefix", 0xF702, 0xA00000, false, u"\u21E0" },
        { "arrow text", 0xF700, 0, true, u"Up Arrow" },
        { "delete", 0x7F, 0, false, u"\u232B" },
        { "forward delete", 0xF728, 0, true, u"Forward Delete" },
        { "enter on the keypad", 0x03, 0x200000, false, u"Keypad \u2324" },
        { "return", 0x0D, 0x40000, false, u"\u2303\u21A9" },
        { "escape text", 0x1B, 0, true, u"Esc" },
        { "help", 0xF746, 0, false, u"?" },
        { "clear", 0xF739, 0, false, u"\u2327" },
        { "unnamed function key as itself", 0xF727, 0, false, u"\uF727" },
        { "no character", 0, 0, false, u"" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(_keyEquivalentForCharacter(row.character, row.mask, row.textOnly), utf8(row.text));
    }
}

TEST_F(HCKeyMapTest, ModifierUpdates)
{
    // The mask is the state before the key, and the result is the state after the bits belonging
    // to that key have been set or cleared.
    struct KeyRow {
        const char* name;
        std::uint16_t keyCode;
        plat::ModifierFlags mask;
        plat::ModifierFlags result;
    };
    // Held modifiers survive while the bits describing the key are replaced. Up arrow with Command
    // is 0x100000 + 0xA00000 = 0xB00000, because arrows carry both the keypad and function bits.
    // F1 swaps keypad (0x200000) for function (0x800000). A letter only loses the function bit, so
    // 0x900000 becomes 0x100000, and a code without a key, such as 200, behaves the same way.
    static constexpr KeyRow keyRows[] = {
        { "command adds command", 55, 0, 0x100000 },
        { "caps lock adds caps lock", 57, 0, 0x10000 },
        { "right command adds command", 54, 0x20000, 0x120000 },
        { "fn drops the function bit", 63, 0x800000, 0 },
        { "left arrow", 123, 0, 0xA00000 },
        { "up arrow with command", 126, 0x100000, 0xB00000 },
        { "F1 loses keypad", 122, 0x200000, 0x800000 },
        { "clear is a function key", 71, 0x200000, 0x800000 },
        { "keypad enter", 76, 0, 0x200000 },
        { "keypad 1 keeps keypad", 83, 0, 0x200000 },
        { "help adds help", 114, 0, 0x400000 },
        { "letter drops the function bit", 0, 0x900000, 0x100000 },
        { "unassigned code", 200, 0x820000, 0x20000 },
    };
    for (const KeyRow& row : keyRows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(_updateModifiersForKeyCode(row.keyCode, row.mask), row.result);
    }

    struct CharacterRow {
        const char* name;
        char16_t character;
        plat::ModifierFlags mask;
        plat::ModifierFlags result;
    };
    // The same rules with a character in place of a key code. The function range ends at 0xF747,
    // so 0xF748 loses the function bit like a letter. A digit cannot tell which key typed it, so
    // "1" keeps a keypad bit that was already set.
    static constexpr CharacterRow characterRows[] = {
        { "left arrow", 0xF702, 0, 0xA00000 },
        { "up arrow keeps command", 0xF700, 0x100000, 0xB00000 },
        { "F1 loses keypad", 0xF704, 0x200000, 0x800000 },
        { "last named key", 0xF747, 0, 0x800000 },
        { "enter", 0x03, 0x800000, 0x200000 },
        { "letter", u'a', 0x800000, 0 },
        { "letter keeps keypad", u'1', 0x200000, 0x200000 },
        { "after the named keys", 0xF748, 0x800000, 0 },
    };
    for (const CharacterRow& row : characterRows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(_updateModifiersForCharacter(row.character, row.mask), row.result);
    }
}

TEST_F(HCKeyMapTest, EmbeddedKeypad)
{
    // A result of 255 means that no key matches. The keyboard type decides whether letters double
    // as keypad keys.
    struct Row {
        const char* name;
        std::uint16_t keyCode;
        plat::ModifierFlags mask;
        std::int32_t keyboardType;
        std::uint16_t result;
    };
    // Without the keypad bit the code comes back untouched, even 300. With it, J (38) becomes
    // keypad 1 (83) on type 37 but stays 38 on type 40, while Delete, Enter and the arrows are
    // remapped on types such as 40 and 41 too. Only the low 7 bits are looked up: 38 + 128 = 166,
    // and 166 & 127 = 38, so the answer is again 83.
    static constexpr Row rows[] = {
        { "J on an embedded keypad", 38, 0x200000, 37, 83 },
        { "J elsewhere", 38, 0x200000, 40, 38 },
        { "J without the bit", 38, 0, 37, 38 },
        { "M on the last listed type", 46, 0x200000, 207, 82 },
        { "delete becomes forward delete", 51, 0x200000, 40, 117 },
        { "enter becomes keypad 0x6E", 52, 0x200000, 40, 110 },
        { "left becomes home", 123, 0x200000, 41, 115 },
        { "up becomes page up", 126, 0x200000, 202, 116 },
        { "return becomes keypad enter", 36, 0x200000, 38, 76 },
        { "right command has no key", 54, 0x200000, 37, 255 },
        { "right command has no key elsewhere", 54, 0x200000, 40, 255 },
        { "keypad keys have no key", 83, 0x200000, 40, 255 },
        { "low 7 bits index the table", 38 + 128, 0x200000, 37, 83 },
        { "no bit, any code", 300, 0x100000, 37, 300 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(_keyCodeModifiedForEmbeddedKeyPadIfNecessary(row.keyCode, row.mask, row.keyboardType), row.result);
    }
}

TEST_F(HCKeyMapTest, EventFlagsOfKeys)
{
    // isKey is false for modifier keys, and flag is the event flag that the function writes
    // through its pointer.
    struct Row {
        const char* name;
        std::uint16_t keyCode;
        bool isKey;
        std::uint32_t flag;
    };
    // Left and right keys share the high bit and differ in the low ones: Command is 0x100008 on
    // the left and 0x100010 on the right. Keypad Clear (71) gets no keypad bit although its
    // neighbours on the pad do.
    static constexpr Row rows[] = {
        { "right command", 54, false, 0x100010 },
        { "command", 55, false, 0x100008 },
        { "shift", 56, false, 0x20002 },
        { "caps lock", 57, false, 0x10000 },
        { "option", 58, false, 0x80020 },
        { "control", 59, false, 0x40001 },
        { "right shift", 60, false, 0x20004 },
        { "right option", 61, false, 0x80040 },
        { "right control", 62, false, 0x42000 },
        { "fn", 63, false, 0x800000 },
        { "keypad decimal", 65, true, 0x200000 },
        { "keypad clear", 71, true, 0 },
        { "keypad enter", 76, true, 0x200000 },
        { "keypad 9", 92, true, 0x200000 },
        { "F20", 90, true, 0 },
        { "help", 114, true, 0x400000 },
        { "up", 126, true, 0x200000 },
        { "A", 0, true, 0 },
        { "beyond", 127, true, 0 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // No row expects this starting value, so a call that forgot to write the flag would fail
        // even where 0 is expected.
        std::uint32_t flag = 0xDEAD;
        EXPECT_EQ(QorEventFlagForVirtualKeyCode(row.keyCode, &flag), row.isKey);
        EXPECT_EQ(flag, row.flag);
    }
    // A caller that only wants the yes or no may pass a null pointer for the flag.
    EXPECT_FALSE(QorEventFlagForVirtualKeyCode(55, nullptr));

    // The modifier bits move up by eight: 0x0100 becomes 0x100000 only through a mapping per bit,
    // not a plain shift, while the full set 0x1F00 becomes 0x1F0000.
    EXPECT_EQ(EventModifiersToCGSFlags(0x1F00), 0x1F0000u);
    EXPECT_EQ(EventModifiersToCGSFlags(0x0100), 0x100000u);
    EXPECT_EQ(EventModifiersToCGSFlags(0x0800), 0x80000u);
    // 0xE0FF holds every bit of the 16 except the five in 0x1F00, so nothing outside those five
    // may leak into the result.
    EXPECT_EQ(EventModifiersToCGSFlags(0xE0FF), 0u);

    static constexpr std::pair<std::uint16_t, plat::ModifierFlags> masks[]
        = { { 54, 0 }, { 55, 0x100000 }, { 56, 0x20000 }, { 57, 0 }, { 58, 0x80000 }, { 59, 0x40000 }, { 60, 0 },
              { 61, 0 }, { 62, 0 }, { 63, 0x200000 }, { 64, 0 }, { 0, 0 } };
    for (auto [keyCode, mask] : masks) {
        EXPECT_EQ(_modifierMaskForKeyCode(keyCode), mask) << keyCode;
        // Being a modifier cannot be read off the mask: Caps Lock (57) is a modifier with mask 0.
        // The right-hand keys 54 and 60 to 62 are not counted as modifiers here, and fn (63) is.
        bool modifier = (keyCode >= 55 && keyCode <= 59) || keyCode == 63;
        EXPECT_EQ(_isKeyCodeAModifier(keyCode), modifier) << keyCode;
    }
}

TEST_F(HCKeyMapTest, KeyMapExistsWhenTheKeyboardHasKeyCapData)
{
    EXPECT_FALSE(KeyMapExists(123));
    plat::Keyboard::setKeyCapData(123, plat::Data { 1, 2, 3, 4 });
    EXPECT_TRUE(KeyMapExists(123));
    // The fixture's TearDown does not remove key cap data, so the test takes its own entry out
    // again. That also shows that the answer follows the current data and is not remembered.
    plat::Keyboard::setKeyCapData(123, std::nullopt);
    EXPECT_FALSE(KeyMapExists(123));
}

TEST_F(HCKeyMapTest, CharactersIgnoringAllModifiers)
{
    // The events carry Shift and the same text in both character fields. Since the expected
    // results differ from that text, they show that the answer comes from the key code and the
    // layout.
    auto key = [](std::uint16_t keyCode, const char* characters) {
        return plat::Event::keyEvent(plat::EventType::KeyDown, {}, plat::ModifierFlag::Shift, 0, 0, characters,
            characters, plat::KeyRepeat::No, keyCode);
    };
    EXPECT_EQ(charactersIgnoringAllModifiers(*key(51, "\b")), "\x7F");
    EXPECT_EQ(charactersIgnoringAllModifiers(*key(0, "A")), "a");
    EXPECT_EQ(charactersIgnoringAllModifiers(*key(122, "")), utf8(u"\uF704"));
    ASSERT_TRUE(plat::Keyboard::setCurrentInputSource("fr"));
    EXPECT_EQ(charactersIgnoringAllModifiers(*key(0, "Q")), "q");
    // On the French layout key 18 gives "&" without Shift, although the event says "1".
    EXPECT_EQ(charactersIgnoringAllModifiers(*key(18, "1")), "&");

    // Keys that give no character are reported in the log as well as by an empty string. Both
    // messages are announced before the calls that cause them: 33 is a dead key on this layout and
    // 56 is Shift.
    test::LogCapture log;
    log.expect("Key code 33 gives no text on the keyboard layout \"fr\"; the key is not handled");
    log.expect("Key code 56 gives no text on the keyboard layout \"fr\"; the key is not handled");
    EXPECT_EQ(charactersIgnoringAllModifiers(*key(33, "")), "");
    EXPECT_EQ(charactersIgnoringAllModifiers(*key(56, "")), "");
}

} // namespace
