/*
 * Pins down how property lists are read and written in the XML and binary forms: which input gives
 * which value, and which error code and wording the refused input gives. The larger tests are
 * tables of rows run through one loop, with the row's name put on the trace. Fixture files come
 * from disk, XML rows are text in the table, and binary rows are put together object by object by
 * binaryPlist(). Values go through sameValue(), which compares types as well as contents. Two
 * limit tests call the inner readers with small limits, so that tiny inputs can cross them.
 */
#include "Platform/Foundation/PropertyList.h"
#include "Platform/Foundation/FileIO.h"
#include "Platform/Foundation/Internal/PropertyListForms.h"
#include "Platform/Foundation/Object.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

using plat::Array;
using plat::Data;
using plat::Date;
using plat::Dictionary;
using plat::PropertyList;
using plat::Value;
using Format = PropertyList::Format;

// A character pointer becomes a view that ends at the first NUL, so text with a NUL inside has to
// arrive as a string_view that knows its length.
Data bytesOf(std::string_view text)
{
    return Data(text.begin(), text.end());
}

// Equality that also insists on the same type at every level (Value's own == lets 1 equal true
// and 1.0), and lets NaN equal NaN.
::testing::AssertionResult sameValue(const Value& expected, const Value& actual, const std::string& path = "")
{
    // Failures carry the path from the root, built up by the recursion: the first element of
    // "list" inside "nested" shows as "/nested/list/0". The root itself has an empty path.
    auto differ = [&](const std::string& what) {
        return ::testing::AssertionFailure() << "at \"" << path << "\": " << what << "\n  expected "
                                             << expected.description() << "\n  actual   " << actual.description();
    };
    // This comes before the contents are looked at, because the default branch below falls back on
    // Value's loose ==. Past this point both sides have one type, so the typed getters suit both.
    if (expected.type() != actual.type()) {
        return differ(std::string("type ") + std::string(Value::typeName(expected.type())) + " vs "
            + std::string(Value::typeName(actual.type())));
    }
    switch (expected.type()) {
    case Value::Type::Real: {
        // Plain == calls -0.0 and 0.0 equal, so a lost sign passes here; NegativeZeroKeepsItsSign
        // looks at the sign bit instead.
        double a = expected.doubleValue(), b = actual.doubleValue();
        if (!(a == b || (std::isnan(a) && std::isnan(b))))
            return differ("real value");
        return ::testing::AssertionSuccess();
    }
    case Value::Type::Array: {
        if (expected.count() != actual.count())
            return differ("count");
        for (std::size_t i = 0; i < expected.count(); ++i) {
            auto result = sameValue(expected[i], actual[i], path + "/" + std::to_string(i));
            if (!result)
                return result;
        }
        return ::testing::AssertionSuccess();
    }
    case Value::Type::Dictionary: {
        const Dictionary& a = expected.dictionaryValue();
        const Dictionary& b = actual.dictionaryValue();
        for (const auto& [key, value] : a) {
            const Value* other = actual.find(key);
            if (!other)
                return differ("missing key \"" + key + "\"");
            auto result = sameValue(value, *other, path + "/" + key);
            if (!result)
                return result;
        }
        // Each expected key has been found by now, so a difference in size can only mean that the
        // actual dictionary holds keys beyond them.
        if (a.size() != b.size())
            return differ("extra keys");
        return ::testing::AssertionSuccess();
    }
    case Value::Type::Date: {
        double a = expected.dateIf()->secondsSinceReferenceDate, b = actual.dateIf()->secondsSinceReferenceDate;
        if (!(a == b || (std::isnan(a) && std::isnan(b))))
            return differ("date");
        return ::testing::AssertionSuccess();
    }
    default:
        if (!(expected == actual))
            return differ("value");
        return ::testing::AssertionSuccess();
    }
}

// Mirrors all_types() in tests/fixtures/plists/make_fixtures.py.
Value allTypesFixture(Format format)
{
    // The same array goes under two keys. A binary file can store it once and refer to it twice,
    // and the value read must still hold it whole in both places.
    Array shared { "shared", 2 };
    double inf = std::numeric_limits<double>::infinity();
    // Dates count seconds from 2001-01-01 00:00 UTC: -3187296000 is the start of 1900 and
    // -978307201 is one second before 1970. The last date depends on the form, since XML holds
    // whole seconds while binary keeps the quarter second. Several integers sit at the edges of
    // their widths, such as 2147483648, one past the 32-bit signed maximum, and the two unsigned
    // ones lie above the signed 64-bit range.
    return Dictionary {
        { "true", true },
        { "false", false },
        { "integers",
            Array { 0, 1, -1, 255, 65536, 2147483648LL, -2147483649LL, std::numeric_limits<std::int64_t>::max(),
                std::numeric_limits<std::int64_t>::min() } },
        { "unsigned", Array { 9223372036854775808ULL, 18446744073709551615ULL } },
        { "reals", Array { 0.5, -1.25, 0.1, 1e300, -2.5e-300, 3.141592653589793, inf, -inf } },
        { "dates",
            Array { Date { 0 }, Date { -3187296000.0 }, Date { -978307201.0 }, Date { 3138438645.0 },
                Date { format == Format::XML ? 611395200.0 : 611395200.25 } } },
        { "data",
            Array { Data {},
                [] {
                    // Holds each byte value from 0 to 255 once, in order, so that a byte lost or
                    // changed by base64 text or raw storage shows up.
                    Data all;
                    for (int i = 0; i < 256; ++i)
                        all.push_back(static_cast<std::uint8_t>(i));
                    return all;
                }() } },
        { "strings",
            Array { "", "plain", "na\u00efve \u2013 \u65e5\u672c\u8a9e \U0001F600", "a&b<c>\"d'", "tab\tline\nend" } },
        { "cl\u00e9 \U0001F511", "unicode key" },
        { "nested",
            Dictionary {
                { "list", Array { 1, Array { 2, Array { 3, Array {} } }, Dictionary {} } },
                { "empty", Dictionary {} },
                { "deeper", Dictionary { { "a", Dictionary { { "b", Dictionary { { "c", "bottom" } } } } } } },
            } },
        { "shared-1", shared },
        { "shared-2", shared },
    };
}

Value nestedArrays(int levels)
{
    // The innermost empty array is level one, so the loop adds levels - 1 wrappers:
    // nestedArrays(3) gives [[[]]]. A count below one still gives one array.
    Value value = Array {};
    for (int i = 1; i < levels; ++i)
        value = Array { value };
    return value;
}

// Names the expected value rather than holding it, because the fixture table is constexpr. Rows
// for refused files write {}, which is the first enumerator, and the loop doesn't look at it for
// them.
enum class Expect { AllTypesXml, AllTypesBinary, Deepest256, Small, StringArray };

Value expectedValue(Expect expect)
{
    switch (expect) {
    case Expect::AllTypesXml:
        return allTypesFixture(Format::XML);
    case Expect::AllTypesBinary:
        return allTypesFixture(Format::Binary);
    // One level more is refused, as the just-too-deep row shows, so this sits right on the depth
    // limit.
    case Expect::Deepest256:
        return nestedArrays(256);
    case Expect::Small:
        return Array { "a", 5 };
    case Expect::StringArray:
        return Array { "a", "b" };
    }
    return {};
}

// ---- Fixtures written by another writer, and hostile files -------------------------------

TEST(PropertyListFixtures, EachFileGivesItsExpectedAnswer)
{
    constexpr auto ok = std::int64_t(0);
    constexpr auto corrupt = std::int64_t(PropertyList::Corrupt);
    constexpr auto limit = std::int64_t(PropertyList::LimitExceeded);
    struct Row {
        const char* file;
        Format format;
        std::int64_t code; // 0: read
        Expect expect; // when read
        const char* text; // in the error's description
    };
    // Each text is a fragment that has to occur somewhere in the description, which leaves the
    // wording around it free to change. For refused files the code separates broken input
    // (Corrupt) from input that goes beyond a limit on depth or number of values (LimitExceeded).
    static constexpr Row rows[] = {
        // Read.
        { "all-types.xml.plist", Format::XML, ok, Expect::AllTypesXml, "" },
        { "all-types.binary.plist", Format::Binary, ok, Expect::AllTypesBinary, "" },
        { "deepest-allowed.binary.plist", Format::Binary, ok, Expect::Deepest256, "" },
        { "small.binary.plist", Format::Binary, ok, Expect::Small, "" },
        { "array-root.xml.plist", Format::XML, ok, Expect::StringArray, "" },
        // Beyond the limits.
        { "deep-nesting.xml.plist", Format::XML, limit, {}, "line 1: values nested deeper than 256 levels" },
        { "deep-nesting.binary.plist", Format::Binary, limit, {}, "nested deeper than 256 levels" },
        { "just-too-deep.binary.plist", Format::Binary, limit, {}, "nested deeper than 256 levels" },
        { "shared-expansion.binary.plist", Format::Binary, limit, {}, "more than 2600 values" },
        // Broken binary structure.
        { "truncated.binary.plist", Format::Binary, corrupt, {}, "The binary property list cannot be read" },
        { "offset-out-of-range.binary.plist", Format::Binary, corrupt, {}, "object 1 lies outside the object area" },
        { "offset-table-out-of-range.binary.plist", Format::Binary, corrupt, {}, "offset table lies outside" },
        { "bad-trailer.binary.plist", Format::Binary, corrupt, {}, "trailer is damaged (offset size 0" },
        { "top-out-of-range.binary.plist", Format::Binary, corrupt, {}, "top object 7 does not exist" },
        { "reference-out-of-range.binary.plist", Format::Binary, corrupt, {}, "refers to object 9" },
        { "cycle.binary.plist", Format::Binary, corrupt, {}, "object 1 contains itself" },
        { "huge-count.binary.plist", Format::Binary, corrupt, {}, "object 0 runs past the object area" },
        { "huge-string.binary.plist", Format::Binary, corrupt, {}, "object 0 runs past the object area" },
        { "wide-integer.binary.plist", Format::Binary, corrupt, {}, "integer beyond 64 bits" },
        { "nul-in-key.binary.plist", Format::Binary, corrupt, {}, "object 1 is a string holding a NUL character" },
        { "nul-in-utf16-key.binary.plist", Format::Binary, corrupt, {},
            "object 1 is a string holding a NUL character" },
        { "nul-in-string.binary.plist", Format::Binary, corrupt, {}, "object 1 is a string holding a NUL character" },
        { "non-string-key.binary.plist", Format::Binary, corrupt, {}, "key that is not a string" },
        { "nul-in-ascii-key.binary.plist", Format::Binary, corrupt, {}, "is a string holding a NUL character" },
        // Found by fuzzing command-set files: UTF-16 keys holding U+0000 deep inside a set.
        { "crash-nul-key-1.binary.plist", Format::Binary, corrupt, {}, "is a string holding a NUL character" },
        { "crash-nul-key-2.binary.plist", Format::Binary, corrupt, {}, "is a string holding a NUL character" },
        { "uid.binary.plist", Format::Binary, corrupt, {}, "type that is not read (marker 0x80)" },
        { "invalid-ascii-string.binary.plist", Format::Binary, corrupt, {}, "an ASCII string with bytes beyond ASCII" },
        { "unpaired-surrogate.binary.plist", Format::Binary, corrupt, {},
            "object 0 is a string with an unpaired UTF-16 surrogate" },
        { "version-15.binary.plist", Format::Binary, corrupt, {}, "version that is not read" },
        // Broken XML, or not XML at all.
        { "empty.plist", Format::XML, corrupt, {}, "The property list is empty." },
        { "garbage.plist", Format::XML, corrupt, {}, "The XML property list cannot be read: line " },
        { "old-text-form.plist", Format::XML, corrupt, {}, "old text form are not read" },
        { "utf16.xml.plist", Format::XML, corrupt, {}, "UTF-16" },
        { "root-is-key.xml.plist", Format::XML, corrupt, {}, "line 3: <key> outside a dictionary" },
        { "key-without-value.xml.plist", Format::XML, corrupt, {}, "line 5: the key \u201Ca\u201D has no value" },
        { "two-roots.xml.plist", Format::XML, corrupt, {}, "line 4: <false> after the root value" },
        { "octal-looking-integer.xml.plist", Format::XML, corrupt, {}, "<integer> holds \u201C010\u201D" },
        { "integer-out-of-range.xml.plist", Format::XML, corrupt, {}, "not an integer in the 64-bit range" },
        { "bad-date.xml.plist", Format::XML, corrupt, {}, "line 4: <date> holds \u201C2001-13-45T99:99:99Z\u201D" },
        { "bad-base64.xml.plist", Format::XML, corrupt, {}, "which is not base64 data" },
        { "unclosed.xml.plist", Format::XML, corrupt, {}, "line 5: <array> is not closed" },
        { "mismatched.xml.plist", Format::XML, corrupt, {}, "line 4: </dict> does not close <array> (line 3)" },
        { "unknown-element.xml.plist", Format::XML, corrupt, {}, "unknown element <set>" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.file);
        std::string path = test::fixturePath(std::string("plists/") + row.file);
        // Starts as the form the row doesn't name, so the check below passes only if readFile()
        // stored what it found, for refused files as well.
        Format format = row.format == Format::XML ? Format::Binary : Format::XML;
        plat::Error error;
        auto value = PropertyList::readFile(path, &format, &error);
        // A file with no bytes gives no sign of its form, so the reported form is left unchecked
        // for it.
        if (row.file != std::string_view("empty.plist")) {
            EXPECT_EQ(format, row.format);
        }
        if (row.code == ok) {
            // A failed ASSERT leaves the whole test, so the rows after it don't run; it is needed
            // here because the next line dereferences the value.
            ASSERT_TRUE(value) << error.localizedDescription();
            EXPECT_TRUE(sameValue(expectedValue(row.expect), *value));
            continue;
        }
        EXPECT_FALSE(value);
        EXPECT_EQ(error.domain(), plat::ErrorDomain::PropertyList);
        EXPECT_EQ(error.code(), row.code);
        EXPECT_NE(error.localizedDescription().find(row.text), std::string::npos) << error.localizedDescription();
        EXPECT_NE(error.localizedDescription().find(path), std::string::npos) << error.localizedDescription();
        // The path is expected twice: in the sentence for people, and on its own in the user info
        // for code that needs the file.
        EXPECT_EQ(error.userInfo().at(std::string(plat::Error::FilePathKey)).stringValue(), path);
    }
}

TEST(PropertyListFixtures, EveryPrefixOfABinaryFileIsRefusedCleanly)
{
    auto bytes = plat::readFileContents(test::fixturePath("plists/all-types.binary.plist"), 1 << 20);
    ASSERT_TRUE(bytes);
    // Stops one byte short of the full file, which would read. A binary list ends in a 32-byte
    // trailer that locates all the rest, so after a cut the reader takes other bytes for the
    // trailer, or has fewer than 32 bytes in all, and must still answer Corrupt.
    for (std::size_t length = 0; length < bytes->size(); ++length) {
        Data prefix(bytes->begin(), bytes->begin() + static_cast<std::ptrdiff_t>(length));
        plat::Error error;
        EXPECT_FALSE(PropertyList::read(prefix, nullptr, &error)) << length;
        EXPECT_EQ(error.code(), PropertyList::Corrupt) << length;
    }
}

TEST(PropertyListFixtures, EveryPrefixOfAnXmlFileIsRefusedCleanly)
{
    auto bytes = plat::readFileContents(test::fixturePath("plists/all-types.xml.plist"), 1 << 20);
    ASSERT_TRUE(bytes);
    // The last bytes are the newline after </plist>.
    std::size_t complete = std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()).rfind('>') + 1;
    // The longest prefix tried lacks only the final angle bracket. Going on to the full size would
    // fail the test, as a file without its last newline is still a whole document.
    for (std::size_t length = 0; length < complete; ++length) {
        Data prefix(bytes->begin(), bytes->begin() + static_cast<std::ptrdiff_t>(length));
        EXPECT_FALSE(PropertyList::read(prefix)) << length;
    }
}

TEST(PropertyListFixtures, ReadingAFileThatIsMissingGivesTheFileError)
{
    test::TempDir dir;
    plat::Error error;
    EXPECT_FALSE(PropertyList::readFile((dir / "absent.plist").string(), nullptr, &error));
    // The file can't be opened, so the system's error comes through and not a property list one.
    EXPECT_EQ(error.domain(), plat::ErrorDomain::Posix);
}

// ---- The XML reader: what it accepts, and the lines of its faults -------------------------

TEST(PropertyListXml, AcceptedFormsReadAsExpected)
{
    struct Row {
        const char* name;
        const char* xml;
        Value expected;
    };
    // Some expected values worked out: AAEC decodes to the bytes 0, 1, 2 and /w== to 255, with the
    // white space between them skipped. In the last row CR LF and a lone CR each become one line
    // feed, so CR CR LF gives two, while a carriage return written as an entity is kept. The end
    // tag inside the CDATA section is text and closes nothing. Integers above 9223372036854775807
    // must match unsigned values.
    const Row rows[] = {
        { "bare root without <plist>", "<array><true/></array>", Array { true } },
        { "bare scalar root", "<string>x</string>", "x" },
        { "byte-order mark", "\xEF\xBB\xBF<plist><integer>7</integer></plist>", 7 },
        { "comments and processing instructions",
            "<?xml version='1.0'?><!-- a --><plist><!-- b --><array><!-- c -->"
            "<true/></array></plist><!-- d -->",
            Array { true } },
        { "attributes and spaces in tags",
            "<plist version=\"1.0\" x='y' ><dict ><key >k</key ><false /></dict ></plist >",
            Dictionary { { "k", false } } },
        { "entities", "<plist><string>&amp;&lt;&gt;&quot;&apos;&#65;&#x42;&#x1F600;</string></plist>",
            "&<>\"'AB\U0001F600" },
        { "CDATA inside a string", "<plist><string>a<![CDATA[<&></string>]]>b</string></plist>", "a<&></string>b" },
        { "white space kept in strings", "<plist><string>  two\n lines\t</string></plist>", "  two\n lines\t" },
        { "empty forms", "<plist><array><string/><data/><dict/><array/><string></string><true></true></array></plist>",
            Array { "", Data {}, Dictionary {}, Array {}, "", true } },
        { "empty key", "<plist><dict><key></key><integer>2</integer></dict></plist>", Dictionary { { "", 2 } } },
        { "duplicate keys: the last wins",
            "<plist><dict><key>a</key><integer>1</integer><key>a</key><integer>2</integer></dict></plist>",
            Dictionary { { "a", 2 } } },
        { "integer forms",
            "<plist><array><integer> 12 </integer><integer>+5</integer><integer>-0</integer>"
            "<integer>0x1F</integer><integer>0XfF</integer><integer>0</integer></array></plist>",
            Array { 12, 5, 0, 31, 255, 0 } },
        { "integer limits",
            "<plist><array><integer>-9223372036854775808</integer><integer>9223372036854775807</integer>"
            "<integer>9223372036854775808</integer><integer>18446744073709551615</integer></array></plist>",
            Array { std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max(),
                9223372036854775808ULL, 18446744073709551615ULL } },
        { "real forms",
            "<plist><array><real>1</real><real>-.5</real><real>2.</real><real>1e3</real><real>1.5E-2</real>"
            "<real>+infinity</real><real>-inf</real></array></plist>",
            Array { 1.0, -0.5, 2.0, 1000.0, 0.015, std::numeric_limits<double>::infinity(),
                -std::numeric_limits<double>::infinity() } },
        { "dates at the ends of the years written",
            "<plist><array><date>1000-01-01T00:00:00Z</date>"
            "<date>9999-12-31T23:59:59Z</date><date>2000-02-29T12:00:00Z</date></array></plist>",
            Array { Date { -31588531200.0 }, Date { 252423993599.0 }, Date { -26481600.0 } } },
        { "base64 with white space", "<plist><data>\n  AAEC\n  /w==\n</data></plist>", Data { 0, 1, 2, 255 } },
        { "line ends in strings and keys read as line feeds",
            "<plist><dict><key>k\r\nl\rm</key><string>a\r\nb\rc\r\r\nd&#13;e</string></dict></plist>",
            Dictionary { { "k\nl\nm", "a\nb\nc\n\nd\re" } } },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        plat::Error error;
        Format format = Format::Binary;
        auto value = PropertyList::read(bytesOf(row.xml), &format, &error);
        ASSERT_TRUE(value) << error.localizedDescription();
        EXPECT_EQ(format, Format::XML);
        EXPECT_TRUE(sameValue(row.expected, *value));
    }
}

TEST(PropertyListXml, FaultsNameWhatAndWhere)
{
    using namespace std::literals;
    struct Row {
        const char* name;
        // A view and not a character pointer, because the first row has a NUL byte inside. The sv
        // suffix on that literal takes its full length; without it the text would stop after the
        // "a".
        std::string_view xml;
        const char* text;
    };
    static constexpr Row rows[] = {
        { "NUL byte", "<plist>\n<string>a\0b</string></plist>"sv, "line 2: the text holds a NUL byte" },
        { "U+FFFE", "<plist>\n<string>a\xEF\xBF\xBE</string></plist>", "line 2: the text holds U+FFFE" },
        { "raw control character", "<plist><string>\x07</string></plist>", "the control character U+0007" },
        { "invalid UTF-8", "<plist><string>caf\xE9</string></plist>", "the text is not valid UTF-8" },
        { "text outside values", "<plist>\nhello<true/></plist>",
            "line 2: unexpected text \u201Chello<true/></plist>\u201D" },
        { "text after the root", "<plist><true/></plist>\nmore", "line 2: text after the root value" },
        { "no value", "<plist>\n</plist>", "line 2: the property list holds no value" },
        { "self-closed plist", "<plist/>", "the property list holds no value" },
        { "only a declaration", "<?xml version='1.0'?>", "no XML property list found" },
        { "nested plist", "<plist><array><plist/></array></plist>", "<plist> inside the property list" },
        { "value without key", "<plist><dict>\n<true/></dict></plist>",
            "line 2: <true> in a dictionary without a <key>" },
        { "two keys", "<plist><dict><key>a</key>\n<key>b</key></dict></plist>",
            "line 2: the key \u201Ca\u201D has no value" },
        { "markup in a string", "<plist><string>a<b/></string></plist>", "markup inside <string>" },
        { "markup in an integer", "<plist><integer>1<!--c-->2</integer></plist>", "markup inside <integer>" },
        { "self-closed key", "<plist><dict><key/><true/></dict></plist>", "<key/> is not read" },
        { "content in true", "<plist><true>yes</true></plist>", "<true> holds content" },
        { "unknown entity", "<plist><string>&nbsp;</string></plist>", "unknown entity \u201C&nbsp;\u201D" },
        { "surrogate entity", "<plist><string>&#xD800;</string></plist>", "unknown entity" },
        { "NUL entity", "<plist><string>&#0;</string></plist>", "unknown entity" },
        { "unterminated entity", "<plist><string>a &amp b</string></plist>", "malformed entity" },
        { "empty integer", "<plist><integer/></plist>", "empty <integer>" },
        { "signed hexadecimal", "<plist><integer>-0x10</integer></plist>", "not an integer" },
        { "integer too large", "<plist><integer>18446744073709551616</integer></plist>", "not an integer" },
        { "integer too small", "<plist><integer>-9223372036854775809</integer></plist>", "not an integer" },
        { "decimal comma", "<plist><real>1,5</real></plist>",
            "<real> holds \u201C1,5\u201D, which is not a real number" },
        { "hexadecimal real", "<plist><real>0x1p3</real></plist>", "not a real number" },
        { "fractional seconds", "<plist><date>2001-01-01T00:00:00.5Z</date></plist>", "not a date" },
        { "February 29th of a common year", "<plist><date>2001-02-29T00:00:00Z</date></plist>", "not a date" },
        { "leap second", "<plist><date>2016-12-31T23:59:60Z</date></plist>", "not a date" },
        { "base64 without padding", "<plist><data>AAE</data></plist>", "not base64 data" },
        { "base64 with a bad character", "<plist><data>AA*=</data></plist>", "not base64 data" },
        { "unclosed comment", "<plist>\n<!-- never", "line 2: a comment is not closed" },
        { "unclosed CDATA", "<plist><string>\n<![CDATA[x</string></plist>", "line 2: a CDATA section is not closed" },
        { "unclosed tag", "<plist><array", "the tag <array> is not closed" },
        { "unquoted attribute", "<plist version=1><true/></plist>", "unquoted attribute value in <plist>" },
        { "angle bracket in an attribute", "<plist x=\"<array>\"><true/></plist>",
            "an angle bracket inside an attribute value of <plist>" },
        { "quote mark in an attribute", "<plist x='\"'><true/></plist>", "a quote mark inside an attribute value" },
        { "unclosed attribute", "<plist x=\"1><true/></plist>", "an attribute value is not closed" },
        { "comment inside a string", "<plist><string>a<!-- </string><array> --></string></plist>",
            "a comment inside <string>" },
        { "quoted angle bracket in DOCTYPE", "<!DOCTYPE x \"a><array>\"><plist><true/></plist>", "unexpected text" },
        { "internal DTD subset", "<!DOCTYPE plist [ <!ENTITY x 'y'> ]><plist><string>&x;</string></plist>",
            "internal subset are not read" },
        { "processing instruction late", "<plist><?pi x?><true/></plist>", "processing instruction after" },
        { "stray end tag", "</plist>", "unexpected end tag" },
        { "stray less-than", "<plist>< true/></plist>", "unexpected \u201C<\u201D" },
        { "old text form array", "( a, b )", "old text form" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        plat::Error error;
        EXPECT_FALSE(PropertyList::read(bytesOf(row.xml), nullptr, &error));
        // All of these are Corrupt, including numbers out of range; LimitExceeded is kept for
        // depth, value count and byte total.
        EXPECT_EQ(error.code(), PropertyList::Corrupt);
        EXPECT_NE(error.localizedDescription().find(row.text), std::string::npos) << error.localizedDescription();
    }
}

TEST(PropertyListXml, DepthAndCountLimits)
{
    // Levels count arrays only, as the plist element around them is no value: nestedXml(2) gives
    // two arrays, one inside the other.
    auto nestedXml = [](int levels) {
        std::string text = "<plist>";
        for (int i = 0; i < levels; ++i)
            text += "<array>";
        for (int i = 0; i < levels; ++i)
            text += "</array>";
        return text + "</plist>";
    };
    auto value = PropertyList::read(bytesOf(nestedXml(PropertyList::MaximumDepth)));
    ASSERT_TRUE(value);
    EXPECT_TRUE(sameValue(nestedArrays(PropertyList::MaximumDepth), *value));

    plat::Error error;
    EXPECT_FALSE(PropertyList::read(bytesOf(nestedXml(PropertyList::MaximumDepth + 1)), nullptr, &error));
    EXPECT_EQ(error.code(), PropertyList::LimitExceeded);

    // A scalar counts as a level too.
    std::string scalarTooDeep = nestedXml(PropertyList::MaximumDepth);
    // The first end tag closes the innermost array, so the scalar lands inside all 256 and becomes
    // level 257.
    scalarTooDeep.insert(scalarTooDeep.find("</array>"), "<true/>");
    EXPECT_FALSE(PropertyList::read(bytesOf(scalarTooDeep), nullptr, &error));
    EXPECT_EQ(error.code(), PropertyList::LimitExceeded);
}

TEST(PropertyListXml, ValueCountLimit)
{
    // The reader with a small limit stands for the real one, which needs a 30 MB input.
    plat::detail::PropertyListLimits limits { PropertyList::MaximumDepth, 4 };
    plat::detail::PropertyListFault fault;
    auto read = [&](std::string_view xml) { return plat::detail::readXmlPropertyList(xml, limits, fault); };
    // Keys are not values.
    EXPECT_TRUE(read("<plist><array><true/><dict><key>k</key><true/></dict></array></plist>"));
    // The array counts along with its four elements, which makes five. The text above comes to
    // exactly four: array, true, dictionary and the value under k.
    EXPECT_FALSE(read("<plist><array><true/><true/><true/><true/></array></plist>"));
    EXPECT_EQ(fault.kind, plat::detail::PropertyListFault::Kind::LimitExceeded);
    EXPECT_EQ(fault.text, "line 1: more than 4 values");
}

// A binary property list of raw objects (references already encoded, one byte each), with
// four-byte offsets.
Data binaryPlist(const std::vector<Data>& objects)
{
    // The header takes eight bytes, so the first object has offset 8.
    Data out = bytesOf("bplist00");
    std::vector<std::uint32_t> offsets;
    for (const Data& object : objects) {
        // Taken before the object is appended, since an offset is the place of the object's first
        // byte counted from the start of the file.
        offsets.push_back(static_cast<std::uint32_t>(out.size()));
        out.insert(out.end(), object.begin(), object.end());
    }
    // Appends the low size bytes of the value, highest first: 0x0102 in four bytes becomes 00 00
    // 01 02.
    auto bigEndian = [&](std::uint64_t value, int size) {
        for (int i = size; i-- > 0;)
            out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    };
    // Has to be read before the offsets are appended, as it is the place where their table begins;
    // the trailer needs it at the very end.
    const std::uint64_t table = out.size();
    for (std::uint32_t offset : offsets)
        bigEndian(offset, 4);
    // The trailer starts here and must be exactly 32 bytes: six zeros, two sizes and three
    // eight-byte numbers. It is found by counting back from the end of the file, so nothing may
    // follow it.
    out.insert(out.end(), 6, 0);
    out.push_back(4); // offset size
    out.push_back(1); // reference size
    bigEndian(objects.size(), 8);
    // The root is object 0, so callers put it first in the list.
    bigEndian(0, 8); // top object
    bigEndian(table, 8);
    return out;
}

// A head with a count that follows as a two- or four-byte integer object.
Data head(std::uint8_t marker, std::uint32_t count)
{
    // The low four bits set to F tell that the count follows as an integer object, with marker
    // 0x11 for two bytes and 0x12 for four. A count of 300 becomes 11 01 2C, and 1048576 becomes
    // 12 00 10 00 00. Small counts take this long way too, though 10 would fit the four bits.
    if (count <= 0xFFFF)
        return { static_cast<std::uint8_t>(marker | 0xF), 0x11, static_cast<std::uint8_t>(count >> 8),
            static_cast<std::uint8_t>(count) };
    return { static_cast<std::uint8_t>(marker | 0xF), 0x12, static_cast<std::uint8_t>(count >> 24),
        static_cast<std::uint8_t>(count >> 16), static_cast<std::uint8_t>(count >> 8),
        static_cast<std::uint8_t>(count) };
}

// An array of `count` references to object `to`.
Data arrayOf(std::uint32_t count, std::uint8_t to)
{
    Data array = head(0xA0, count);
    // Each reference is a single byte, matching the reference size in binaryPlist()'s trailer.
    array.insert(array.end(), count, to);
    return array;
}

TEST(PropertyListBinary, SharedObjectsCountTheirBytesOncePerReference)
{
    // Each reference to a shared string, data or key makes a copy of it, so a small file must not
    // stand for more bytes than the limit; the same bytes stored once each read.
    plat::detail::PropertyListLimits limits { PropertyList::MaximumDepth, 1000, 100 };
    // Ten bytes each time against a limit of 100: ten references come to exactly 100 and read,
    // eleven come to 110 and don't. The limit of 1000 values is far away, so only the byte total
    // can refuse a row.
    Data text10 = head(0x50, 10);
    text10.insert(text10.end(), 10, 'x');
    Data data10 = head(0x40, 10);
    data10.insert(data10.end(), 10, 7);
    Data utf16Text10 = head(0x60, 5); // five units, ten bytes
    // Each unit is U+00E9, which takes two bytes in UTF-16 and also in UTF-8, so the text is ten
    // bytes long whichever form is counted.
    for (int i = 0; i < 5; ++i)
        utf16Text10.insert(utf16Text10.end(), { 0x00, 0xE9 });
    // { "xxxxxxxxxx": true }
    Data dictionary { 0xD1, 2, 3 };
    struct Row {
        const char* what;
        std::vector<Data> objects;
        bool read;
    };
    // The place in the list is the object number that references use. In the key row, 0 is the
    // array, 1 the dictionary, 2 its key text and 3 the value true (0x09); D1 means a dictionary
    // with one pair, whose key reference comes before its value reference. The string of 101 bytes
    // is itself the root, so it goes over the limit with no sharing at all.
    const Row rows[] = {
        { "a string, 10 references", { arrayOf(10, 1), text10 }, true },
        { "a string, 11 references", { arrayOf(11, 1), text10 }, false },
        { "data, 11 references", { arrayOf(11, 1), data10 }, false },
        { "UTF-16 text, 11 references", { arrayOf(11, 1), utf16Text10 }, false },
        { "a dictionary key, 11 references", { arrayOf(11, 1), dictionary, text10, { 0x09 } }, false },
        { "a string of 101 bytes", { [] {
             Data text = head(0x50, 101);
             text.insert(text.end(), 101, 'x');
             return text;
         }() },
            false },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Data bytes = binaryPlist(row.objects);
        plat::detail::PropertyListFault fault;
        auto value = plat::detail::readBinaryPropertyList(bytes, limits, fault);
        EXPECT_EQ(value.has_value(), row.read) << fault.text;
        if (!row.read) {
            EXPECT_EQ(fault.kind, plat::detail::PropertyListFault::Kind::LimitExceeded);
            EXPECT_EQ(fault.text, "more than 100 bytes of strings and data");
        }
    }
}

TEST(PropertyListBinary, ASmallFileOfSharedDataCannotExpandBeyondTheInputLimit)
{
    // One mebibyte referenced 300 times: within the value limits, but 300 MiB once read.
    Data data = head(0x40, 1u << 20);
    data.insert(data.end(), 1u << 20, 0xAB);
    // The file holds the block once plus 300 one-byte references, so it is little over 1 MiB; the
    // expansion comes from the references alone.
    Data bytes = binaryPlist({ arrayOf(300, 1), data });
    plat::Error error;
    // Goes through the public reader, which takes no limits from the caller, so this checks the
    // real byte limit and not one chosen by the test.
    EXPECT_FALSE(PropertyList::read(bytes, nullptr, &error));
    EXPECT_EQ(error.code(), PropertyList::LimitExceeded);
    EXPECT_NE(error.localizedDescription().find("bytes of strings and data"), std::string::npos)
        << error.localizedDescription();
}

// ---- Writing ------------------------------------------------------------------------------

class Thing : public plat::Object {
    PLAT_OBJECT(Thing, plat::Object)
public:
    // The constructor is protected, so tests make a Thing through this call. An object can sit in
    // a Value, yet neither form can write it, which is all the writer test needs from this class.
    static plat::Ref<Thing> create() { return plat::makeObject<Thing>(); }

protected:
    Thing() = default;
};
PLAT_DEFINE_CLASS(Thing)

Value everyType(Format format)
{
    Value value = allTypesFixture(format);
    Dictionary more = value.dictionaryValue();
    double nan = std::numeric_limits<double>::quiet_NaN();
    // Doubles that text loses easily: 1.0 / 3.0 can need up to 17 digits to come back as the same
    // number, and denorm_min() is the smallest one above zero. NaN only matches itself through
    // sameValue()'s own rule.
    more["edge reals"] = Array { -0.0, nan, std::numeric_limits<double>::denorm_min(),
        std::numeric_limits<double>::max(), 1.0 / 3.0, 123456789.123456789 };
    // XML dates are limited to whole seconds in the years 1000 to 9999, so its list takes the
    // first and last second of that span. Binary stores the double itself, so fractions and
    // far-off dates must return unchanged.
    more["edge dates"] = format == Format::XML
        ? Array { Date { -31588531200.0 }, Date { 252423993599.0 }, Date { -1.0 } }
        : Array { Date { -0.5 }, Date { 1e-9 }, Date { -1e12 }, Date { 1e15 + 0.5 } };
    more["carriage return"] = "a\r\nb";
    // Too long for a two-byte count, which ends at 65535, so the binary form needs a wider one.
    more["long string"] = std::string(100000, 'x');
    // The dictionary around it is a level as well, so 255 arrays inside it reach exactly 256.
    more["deep"] = nestedArrays(PropertyList::MaximumDepth - 1);
    return more;
}

TEST(PropertyListWriting, RoundTripsEveryType)
{
    for (Format format : { Format::XML, Format::Binary }) {
        SCOPED_TRACE(format == Format::XML ? "XML" : "binary");
        Value value = everyType(format);
        plat::Error error;
        auto bytes = PropertyList::write(value, format, &error);
        ASSERT_TRUE(bytes) << error.localizedDescription();
        Format found = format == Format::XML ? Format::Binary : Format::XML;
        auto back = PropertyList::read(*bytes, &found, &error);
        ASSERT_TRUE(back) << error.localizedDescription();
        EXPECT_EQ(found, format);
        EXPECT_TRUE(sameValue(value, *back));
        // Scalars as the root, too.
        for (const Value& scalar : { Value(true), Value(-7), Value(18446744073709551615ULL), Value(2.5), Value("s"),
                 Value(Data { 1 }), Value(Date { 86400 }) }) {
            auto one = PropertyList::write(scalar, format);
            ASSERT_TRUE(one);
            auto read = PropertyList::read(*one);
            ASSERT_TRUE(read);
            EXPECT_TRUE(sameValue(scalar, *read));
        }
    }
}

TEST(PropertyListWriting, NegativeZeroKeepsItsSign)
{
    for (Format format : { Format::XML, Format::Binary }) {
        auto bytes = PropertyList::write(Array { -0.0, 0.0 }, format);
        ASSERT_TRUE(bytes);
        auto back = PropertyList::read(*bytes);
        ASSERT_TRUE(back);
        // sameValue() can't see this, as -0.0 == 0.0 holds. The second element guards the other
        // way: a plain zero must not gain a sign.
        EXPECT_TRUE(std::signbit((*back)[0].doubleValue())) << (format == Format::XML ? "XML" : "binary");
        EXPECT_FALSE(std::signbit((*back)[1].doubleValue()));
    }
    auto xml = PropertyList::write(-0.0, Format::XML);
    ASSERT_TRUE(xml);
    std::string text(xml->begin(), xml->end());
    // The sign has to be in the text itself, because a real read from a plain 0 comes back
    // positive.
    EXPECT_NE(text.find("<real>-0</real>"), std::string::npos) << text;
}

TEST(PropertyListWriting, XmlKeepsWholeSecondsRoundedDown)
{
    // Rounding goes down, not towards zero: -0.25 becomes -1, the last second of 2000, where
    // cutting off the fraction would give 0, the first second of 2001.
    auto bytes = PropertyList::write(Array { Date { 10.75 }, Date { -0.25 } }, Format::XML);
    ASSERT_TRUE(bytes);
    std::string text(bytes->begin(), bytes->end());
    EXPECT_NE(text.find("<date>2001-01-01T00:00:10Z</date>"), std::string::npos) << text;
    EXPECT_NE(text.find("<date>2000-12-31T23:59:59Z</date>"), std::string::npos) << text;
    auto back = PropertyList::read(*bytes);
    ASSERT_TRUE(back);
    EXPECT_TRUE(sameValue(Array { Date { 10 }, Date { -1 } }, *back));
}

TEST(PropertyListWriting, XmlEscapesCarriageReturnsSoOtherReadersKeepThem)
{
    auto bytes = PropertyList::write(Dictionary { { "a\rb", "c\r\nd" } }, Format::XML);
    ASSERT_TRUE(bytes);
    std::string text(bytes->begin(), bytes->end());
    // XML readers turn a raw carriage return into a line feed, so one left in the output would
    // change on reading. As an entity it survives, while line feeds can stay as they are.
    EXPECT_EQ(text.find('\r'), std::string::npos);
    EXPECT_NE(text.find("<key>a&#13;b</key>"), std::string::npos) << text;
    EXPECT_NE(text.find("<string>c&#13;\nd</string>"), std::string::npos) << text;
}

TEST(PropertyListWriting, WritesTheFormsAsked)
{
    auto xml = PropertyList::write(Dictionary { { "a", 1 } }, Format::XML);
    ASSERT_TRUE(xml);
    std::string text(xml->begin(), xml->end());
    EXPECT_TRUE(text.starts_with("<?xml version=\"1.0\" encoding=\"UTF-8\"?>")) << text;
    EXPECT_NE(text.find("<key>a</key>"), std::string::npos);
    auto binary = PropertyList::write(Dictionary { { "a", 1 } }, Format::Binary);
    ASSERT_TRUE(binary);
    // The first six letters mark the binary form and the two digits are its version, which the
    // reader checks.
    EXPECT_TRUE(std::string(binary->begin(), binary->end()).starts_with("bplist00"));
}

TEST(PropertyListWriting, RefusesWhatTheFormCannotHold)
{
    struct Row {
        const char* name;
        Value value;
        bool xml; // refused in XML
        bool binary; // refused in binary
        const char* text;
    };
    // The place in a message is a path of keys and indices: /a/1 is the second element of the
    // array under a. The XML-only refusals are characters that XML 1.0 has no way to hold, even as
    // entities, and dates outside the years written: -31588531201 and 252423993600 are one second
    // beyond the span at either end. NUL strings are built with a length, as a plain literal would
    // stop at the NUL. ED A0 80 is the surrogate U+D800 put into UTF-8 form, which valid UTF-8
    // forbids.
    const Row rows[] = {
        { "null", Dictionary { { "a", Array { 1, nullptr } } }, true, true,
            "a null value cannot be written (at \u201C/a/1\u201D)" },
        { "object", Array { Thing::create() }, true, true, "an object cannot be written (at \u201C/0\u201D)" },
        { "NUL in a string", std::string("a\0b", 3), true, true, "a string holds a NUL character" },
        { "NUL in a key", Dictionary { { std::string("k\0", 2), 1 } }, true, true, "a dictionary key holds a NUL" },
        { "invalid UTF-8", "caf\xE9", true, true, "a string is not valid UTF-8" },
        { "encoded surrogate", "\xED\xA0\x80", true, true, "not valid UTF-8" },
        { "control character", Dictionary { { "bell", "\a" } }, true, false,
            "a string holds a control character, which the XML form cannot hold (at \u201C/bell\u201D)" },
        { "U+FFFE", "a\xEF\xBF\xBE", true, false, "a string holds U+FFFE, which the XML form cannot hold" },
        { "U+FFFF in a key", Dictionary { { "\xEF\xBF\xBF", 1 } }, true, false,
            "a dictionary key holds U+FFFF, which the XML form cannot hold" },
        { "date before the year 1000", Date { -31588531201.0 }, true, false, "outside the years 1000 to 9999" },
        { "date after the year 9999", Date { 252423993600.0 }, true, false, "outside the years 1000 to 9999" },
        { "date not a number", Date { std::numeric_limits<double>::quiet_NaN() }, true, false, "outside the years" },
        { "too deep", nestedArrays(PropertyList::MaximumDepth + 1), true, true, "nested deeper than 256 levels" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        for (Format format : { Format::XML, Format::Binary }) {
            bool refused = format == Format::XML ? row.xml : row.binary;
            plat::Error error;
            auto bytes = PropertyList::write(row.value, format, &error);
            EXPECT_EQ(!bytes, refused) << (format == Format::XML ? "XML" : "binary");
            // A form that accepts the value must also give it back the same, so being written
            // isn't enough.
            if (bytes) {
                auto back = PropertyList::read(*bytes);
                ASSERT_TRUE(back);
                EXPECT_TRUE(sameValue(row.value, *back));
                continue;
            }
            EXPECT_EQ(error.domain(), plat::ErrorDomain::PropertyList);
            // The writer has this one code for all the refusals here, even for depth, where the
            // reader says LimitExceeded.
            EXPECT_EQ(error.code(), PropertyList::Unwritable);
            EXPECT_NE(error.localizedDescription().find(row.text), std::string::npos) << error.localizedDescription();
        }
    }
}

TEST(PropertyListWriting, WriteFileReplacesAtomicallyAndKeepsTheOldFileOnFailure)
{
    test::TempDir dir;
    std::string path = (dir / "settings.plist").string();
    Value first = Dictionary { { "version", 1 } };
    ASSERT_TRUE(PropertyList::writeFile(path, first, Format::XML));
    Format format = Format::Binary;
    auto read = PropertyList::readFile(path, &format);
    ASSERT_TRUE(read);
    EXPECT_EQ(format, Format::XML);
    EXPECT_TRUE(sameValue(first, *read));

    Value second = Dictionary { { "version", 2 } };
    // Goes over the XML file at the same path, so the reader must tell the form from the contents:
    // the name is the same for both.
    ASSERT_TRUE(PropertyList::writeFile(path, second, Format::Binary));
    read = PropertyList::readFile(path, &format);
    ASSERT_TRUE(read);
    EXPECT_EQ(format, Format::Binary);
    EXPECT_TRUE(sameValue(second, *read));

    plat::Error error;
    EXPECT_FALSE(PropertyList::writeFile(path, Array { nullptr }, Format::Binary, &error));
    EXPECT_EQ(error.code(), PropertyList::Unwritable);
    read = PropertyList::readFile(path);
    ASSERT_TRUE(read);
    EXPECT_TRUE(sameValue(second, *read));
    // Counts the directory's entries: just settings.plist may remain, so neither the two good
    // writes nor the refused one may leave a temporary file behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator()), 1);

    // The value is fine this time and the folder is what's absent, so the failure comes from the
    // file system and has its domain.
    EXPECT_FALSE(PropertyList::writeFile((dir / "missing" / "x.plist").string(), first, Format::XML, &error));
    EXPECT_EQ(error.domain(), plat::ErrorDomain::Posix);
}

} // namespace

TEST(PropertyListWrite, XMLGoesWithoutADocumentTypeAndReadsBack)
{
    plat::Value value(plat::Dictionary { { "a", 1 } });
    auto bytes = plat::PropertyList::write(value, plat::PropertyList::Format::XML);
    ASSERT_TRUE(bytes);
    std::string text(bytes->begin(), bytes->end());
    EXPECT_EQ(text.find("DOCTYPE"), std::string::npos);
    // rfind() with position 0 can only match at the very start, so this pins the opening exactly:
    // the declaration, one line feed, then the plist element, with nothing between.
    EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">", 0), 0u);
    auto back = plat::PropertyList::read(*bytes);
    ASSERT_TRUE(back);
    // Uses Value's own ==, so this test doesn't hold the number to its type; sameValue() does that
    // in the tests above.
    EXPECT_EQ(*back, value);
}
