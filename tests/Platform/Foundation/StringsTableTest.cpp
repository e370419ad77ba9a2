/*
 * Checks the parser for strings tables, which turns the bytes of a text or a property list into a
 * map from keys to values. The helpers build the input bytes, as UTF-8 unchanged or as UTF-16 in
 * either byte order, and the tests compare the parsed map or the reported error. A fault in the
 * text form names the line it was found on, both in the message and under LineKey in the error's
 * user info. Loading from a path goes through the same checks and adds the file to the error.
 */
#include "Platform/Foundation/StringsTable.h"
#include "Platform/Foundation/PropertyList.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

using namespace std::literals;
using plat::Data;
using plat::StringsTable;
using Map = StringsTable::Map;

// Copies the bytes one for one without checking them, so invalid UTF-8 reaches the parser as
// written.
Data bytesOf(std::string_view text)
{
    return Data(text.begin(), text.end());
}

// UTF-8 to UTF-16 with a byte-order mark.
Data utf16(std::string_view text, bool bigEndian)
{
    // Decodes each code point and encodes it again. It does not check the input, so the text must
    // be valid UTF-8: a truncated last character would read past the end.
    std::u16string units;
    for (std::size_t i = 0; i < text.size();) {
        // A plain char can be negative, and a lead byte such as 0xC3 would then compare as less
        // than 0x80.
        auto c = static_cast<unsigned char>(text[i]);
        // The lead byte gives the length of the sequence: below 0xE0 two bytes, below 0xF0 three,
        // otherwise four.
        std::size_t length = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        // Keeps the payload bits of the lead byte: the mask is 0x1F for two bytes, 0x0F for three
        // and 0x07 for four. Each continuation byte then adds six bits, so C3 96 becomes 3 << 6 |
        // 0x16, which is U+00D6.
        char32_t code = length == 1 ? c : c & (0x3F >> (length - 1));
        for (std::size_t k = 1; k < length; ++k)
            code = code << 6 | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        i += length;
        if (code >= 0x10000) {
            // Code points from 0x10000 up need a surrogate pair. U+1F600 leaves 0xF600, whose
            // upper bits 0x3D give D83D and whose lower ten bits 0x200 give DE00.
            units += static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10));
            units += static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF));
        } else {
            units += static_cast<char16_t>(code);
        }
    }
    Data bytes;
    // The mark goes through the same byte split as the text, so it comes out as FE FF or FF FE and
    // tells the parser the order.
    for (char16_t unit : u"\uFEFF"s + units) {
        auto high = static_cast<std::uint8_t>(unit >> 8), low = static_cast<std::uint8_t>(unit & 0xFF);
        bytes.push_back(bigEndian ? high : low);
        bytes.push_back(bigEndian ? low : high);
    }
    return bytes;
}

TEST(StringsTable, ParsesTheTextForm)
{
    struct Row {
        const char* name;
        std::string_view text;
        Map expected;
    };
    // A numeric escape ends at its digit limit or at the first character that is not a digit, so
    // "\1011" is "A" followed by "1", and "\U41" needs no padding. Octal values are code points,
    // not bytes: "\351" gives U+00E9. The expected text with "\0" carries the s suffix, because a
    // plain literal would be cut off at the zero. An unquoted word may contain a slash, but a
    // comment opener ends it.
    const Row rows[] = {
        // Entries.
        { "quoted", R"("greeting" = "Hello";)", { { "greeting", "Hello" } } },
        { "unquoted", "key = value;\nA.b-c/d:e$f_1 = 42;", { { "key", "value" }, { "A.b-c/d:e$f_1", "42" } } },
        { "bare key means key = key", "\"Cancel\";\nOK;", { { "Cancel", "Cancel" }, { "OK", "OK" } } },
        { "the last of two entries wins", "\"a\" = \"1\";\n\"a\" = \"2\";", { { "a", "2" } } },
        { "empty strings", "\"\" = \"\";", { { "", "" } } },
        { "non-ASCII text", "\"Open\" = \"\u00D6ffnen \U0001F600\";", { { "Open", "\u00D6ffnen \U0001F600" } } },
        { "value over several lines", "\"a\" = \"one\ntwo\";", { { "a", "one\ntwo" } } },
        // Nothing.
        { "empty", "", {} },
        { "only comments and white space", " /* a */\n// b\r\n\t", {} },
        { "byte-order mark", "\xEF\xBB\xBF\"a\" = \"b\";", { { "a", "b" } } },
        // Comments.
        { "comments between tokens", "/* c */ \"a\" /* d\n e */ = // f\n \"b\" ; // g", { { "a", "b" } } },
        { "comment right after an unquoted key", "a// c\n= b/* d */;", { { "a", "b" } } },
        { "comment markers inside quotes", "\"/* x */\" = \"// y\";", { { "/* x */", "// y" } } },
        { "a slash in an unquoted value", "path = a/b;", { { "path", "a/b" } } },
        // Escapes.
        { "single-letter escapes", R"("e" = "\n\t\r\"\\\'\a\b\f\v";)", { { "e", "\n\t\r\"\\'\a\b\f\v" } } },
        { "octal escapes", R"("o" = "\101\60\351\0x";)", { { "o", "A0\u00E9\0x"s } } },
        { "octal escape of at most three digits", R"("o" = "\1011";)", { { "o", "A1" } } },
        { "\\U and \\u escapes", R"("u" = "\U00e9\u20AC\U41";)",
            { { "u",
                "\u00E9\u20AC"
                "A" } } },
        { "escaped surrogate pair", R"("u" = "\UD83D\uDE00";)", { { "u", "\U0001F600" } } },
        { "other escaped characters stand for themselves", R"("q" = "\q\%";)", { { "q", "q%" } } },
        { "escaped line break", "\"n\" = \"a\\\nb\";", { { "n", "a\nb" } } },
        { "escapes in keys", R"("\Ufeff\"k\"" = v;)", { { "\uFEFF\"k\"", "v" } } },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        plat::Error error;
        auto table = StringsTable::parse(bytesOf(row.text), &error);
        // Stops the test here on failure, since the next line dereferences the table.
        ASSERT_TRUE(table) << error.localizedDescription();
        EXPECT_EQ(*table, row.expected);
    }
}

TEST(StringsTable, FaultsNameTheirLine)
{
    struct Row {
        const char* name;
        std::string_view text;
        // Lines count from 1. An unclosed string or comment is reported where it opens, not where
        // the text ends. A missing semicolon is reported where the next token stands, so the first
        // row gives 2.
        int line;
        const char* message;
    };
    // Surrogates are refused one by one but accepted as a pair, so "\UD83D" fails both before a
    // closing quote and before "\U0041". The bytes ED A0 80 would decode to U+D800, which UTF-8
    // does not allow, and E2 82 is a three-byte sequence without its last byte.
    static constexpr Row rows[] = {
        { "missing semicolon", "\"a\" = \"b\"\n\"c\" = \"d\";", 2,
            "expected \u201C;\u201D after the value of \u201Ca\u201D" },
        { "missing semicolon at the end", "\"a\" = \"b\"", 1,
            "expected \u201C;\u201D after the value of \u201Ca\u201D" },
        { "missing value", "\"a\" =\n;", 2, "expected a value after \u201C=\u201D, found \u201C;\u201D" },
        { "end after =", "\"a\" =", 1, "expected a value after \u201C=\u201D before the end" },
        { "missing =", "\"a\" \"b\";", 1, "expected \u201C=\u201D or \u201C;\u201D after the key \u201Ca\u201D" },
        { "unclosed string", "\n\"a\" = \"b;\n\n", 2, "the quoted string is not closed" },
        { "unclosed string after a backslash", "\"a\" = \"b\\", 1, "the quoted string is not closed" },
        { "unclosed comment", "\"a\" = \"b\";\n/* never", 2, "the comment is not closed" },
        { "stray character", "\"a\" = \"b\";\n\n@", 3, "expected a key, found \u201C@\u201D" },
        { "stray non-ASCII character", "\u00E9 = x;", 1, "expected a key, found \u201C\u00E9\u201D" },
        { "stray semicolon", "\"a\" = \"b\";;", 1, "expected a key, found \u201C;\u201D" },
        { "array value", "\"a\" = ( \"b\" );", 1, "expected a value after \u201C=\u201D, found \u201C(\u201D" },
        { "lone high surrogate", "\"a\" = \"\\UD83D\";", 1, "the escape \\UD83D is half of a surrogate pair" },
        { "high surrogate then another character", "\"a\" = \"\\UD83D\\U0041\";", 1,
            "the escape \\UD83D is half of a surrogate pair" },
        { "lone low surrogate", "\n\"a\" = \"\\uDE00\";", 2, "the escape \\UDE00 is half of a surrogate pair" },
        { "\\U without digits", "\"a\" = \"\\Uxyz\";", 1, "\\U is not followed by hexadecimal digits" },
        { "line counted through a multi-line value", "\"a\" = \"1\n2\n3\"\n\"b\";", 4,
            "expected \u201C;\u201D after the value of \u201Ca\u201D" },
        { "invalid UTF-8", "a = b;\n\"\xFF\" = c;", 2, "the text is not valid UTF-8" },
        { "UTF-8 encoded surrogate", "a = \"\xED\xA0\x80\";", 1, "the text is not valid UTF-8" },
        { "truncated UTF-8", "a = \"\xE2\x82", 1, "the text is not valid UTF-8" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        plat::Error error;
        EXPECT_FALSE(StringsTable::parse(bytesOf(row.text), &error));
        EXPECT_EQ(error.domain(), plat::ErrorDomain::PropertyList);
        EXPECT_EQ(error.code(), plat::PropertyList::Corrupt);
        // at() throws when the key is missing, so an error without a line fails the test too.
        EXPECT_EQ(error.userInfo().at(std::string(StringsTable::LineKey)).integerValue(), row.line);
        EXPECT_EQ(
            error.localizedDescription(), "Strings table, line " + std::to_string(row.line) + ": " + row.message + ".");
    }
}

TEST(StringsTable, ReadsUtf16WithAByteOrderMark)
{
    // Mixes characters of one unit, a surrogate pair and a numeric escape, so both the decoding
    // and the escapes are exercised in each byte order.
    std::string_view text = "/* \u00FCber */\n\"Open\" = \"\u00D6ffnen \U0001F600\";\nClose = \"\\U00DF\";";
    Map expected { { "Open", "\u00D6ffnen \U0001F600" }, { "Close", "\u00DF" } };
    for (bool bigEndian : { false, true }) {
        SCOPED_TRACE(bigEndian ? "big-endian" : "little-endian");
        plat::Error error;
        auto table = StringsTable::parse(utf16(text, bigEndian), &error);
        ASSERT_TRUE(table) << error.localizedDescription();
        EXPECT_EQ(*table, expected);

        // Lines count in the decoded text.
        EXPECT_FALSE(StringsTable::parse(utf16("a = b;\n\nc = d", bigEndian), &error));
        EXPECT_EQ(error.userInfo().at(std::string(StringsTable::LineKey)).integerValue(), 3);

        Data odd = utf16("a = b;", bigEndian);
        odd.push_back(0);
        EXPECT_FALSE(StringsTable::parse(odd, &error));
        EXPECT_EQ(error.localizedDescription(), "Strings table, line 1: the UTF-16 text ends in half a character.");

        // A high surrogate followed by a quote mark, on line 2.
        Data unpaired = utf16("a = b;\n\"", bigEndian);
        // Two bytes before the end is where the final quote mark starts. The inserted bytes are
        // the unit D83D in the text's own order, so the high surrogate is followed by 0022 instead
        // of a low one.
        unpaired.insert(
            unpaired.end() - 2, { std::uint8_t(bigEndian ? 0xD8 : 0x3D), std::uint8_t(bigEndian ? 0x3D : 0xD8) });
        EXPECT_FALSE(StringsTable::parse(unpaired, &error));
        EXPECT_EQ(error.localizedDescription(), "Strings table, line 2: the UTF-16 text holds an unpaired surrogate.");
    }
}

TEST(StringsTable, ReadsPropertyListDictionariesOfStrings)
{
    struct Row {
        const char* file;
        bool read;
        const char* message;
    };
    // The format does not matter, the content does: the root must be a dictionary and its values
    // strings. A single integer value makes the whole table fail instead of being left out.
    static constexpr Row rows[] = {
        { "strings.xml.plist", true, "" },
        { "strings.binary.plist", false,
            "The strings table has a value for \u201CCount\u201D of type integer, not a string." },
        { "array-root.xml.plist", false,
            "The strings table is a property list whose root is array, not a dictionary." },
        { "truncated.binary.plist", false, "The binary property list cannot be read" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.file);
        plat::Error error;
        auto table = StringsTable::load(test::fixturePath(std::string("plists/") + row.file), &error);
        EXPECT_EQ(bool(table), row.read) << error.localizedDescription();
        if (table) {
            // Only the first row gets here, so its content can be written out.
            EXPECT_EQ(*table, (Map { { "Open", "\u00D6ffnen" }, { "Close", "Schlie\u00DFen" } }));
        } else {
            // Looks for part of the message, because the error also carries the file, which the
            // next check looks for.
            EXPECT_NE(error.localizedDescription().find(row.message), std::string::npos)
                << error.localizedDescription();
            EXPECT_NE(error.localizedDescription().find(row.file), std::string::npos) << error.localizedDescription();
        }
    }

    // An XML property list in UTF-16 reads too: the text is decoded first.
    auto table = StringsTable::parse(utf16("<plist><dict><key>a</key><string>\u00E9</string></dict></plist>", true));
    ASSERT_TRUE(table);
    EXPECT_EQ(*table, (Map { { "a", "\u00E9" } }));
}

TEST(StringsTable, LoadNamesTheFileAndRefusesLargeInputs)
{
    test::TempDir dir;
    // The second line has no value before its semicolon, so the whole load fails although the
    // first entry is fine.
    std::string path = dir.write("en.lproj/Localizable.strings", "\"a\" = \"b\";\n\"c\" = ;\n");
    plat::Error error;
    EXPECT_FALSE(StringsTable::load(path, &error));
    EXPECT_EQ(error.localizedDescription(),
        "\u201C" + path + "\u201D: Strings table, line 2: expected a value after \u201C=\u201D, found \u201C;\u201D.");
    EXPECT_EQ(error.userInfo().at(std::string(StringsTable::LineKey)).integerValue(), 2);
    // The path is kept as a value of its own as well, so callers need not take it out of the
    // message.
    EXPECT_EQ(error.userInfo().at(std::string(plat::Error::FilePathKey)).stringValue(), path);

    // A file that cannot be opened is a system error, not a damaged table, so the domain differs.
    EXPECT_FALSE(StringsTable::load((dir / "absent.strings").string(), &error));
    EXPECT_EQ(error.domain(), plat::ErrorDomain::Posix);

    // One byte over the limit. Blanks alone would parse as an empty table, so the size is the
    // reason for the refusal, and the code is LimitExceeded rather than Corrupt.
    Data large(StringsTable::MaximumBytes + 1, ' ');
    EXPECT_FALSE(StringsTable::parse(large, &error));
    EXPECT_EQ(error.code(), plat::PropertyList::LimitExceeded);
}

} // namespace
