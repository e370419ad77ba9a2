/*
 * Turns the bytes of a strings table into a map of keys to values. StringsTable::load reads a file
 * and hands it to parse, which settles the encoding and form from the leading bytes: UTF-16 is
 * first converted to UTF-8, property lists go to fromPropertyList, and the rest goes to Parser.
 * Parser works on a view of text already checked as UTF-8, moving one position and one line
 * counter forward through it and keeping the first fault it meets. Failures come back as nullopt
 * with the error filled in, so a caller gets a complete table or none.
 */
#include "Platform/Foundation/StringsTable.h"

#include "Platform/Foundation/FileIO.h"
#include "Platform/Foundation/PropertyList.h"
#include "Platform/Foundation/Text.h"

#include <algorithm>
#include <span>
#include <string_view>

namespace plat {

namespace {

    // Faults found in the text come through here. The line goes in twice, in the message for
    // people and under LineKey for code, and the final period is added here, so callers pass a
    // text without one.
    Error makeError(std::string text, int line)
    {
        Dictionary info;
        info[std::string(Error::LocalizedDescriptionKey)]
            = "Strings table, line " + std::to_string(line) + ": " + text + ".";
        info[std::string(StringsTable::LineKey)] = line;
        return Error(std::string(ErrorDomain::PropertyList), PropertyList::Corrupt, std::move(info));
    }

    // Shortens long text for an error message. The limit counts bytes, so the cut could fall
    // inside a UTF-8 character: if a two-byte character fills bytes 39 and 40, end starts at 40,
    // sees a continuation byte and steps back to 39, leaving that character out whole.
    std::string quote(std::string_view text)
    {
        std::size_t end = std::min<std::size_t>(text.size(), 40);
        while (end < text.size() && end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
            --end;
        return "\u201C" + std::string(text.substr(0, end)) + (end < text.size() ? "\u2026" : "") + "\u201D";
    }

    // The caller must have ruled out lone surrogates and values above 0x10FFFF, because nothing is
    // checked here. The shifts bind tighter than the bitwise or: 0xE9 gives 0xC0 | 3 and 0x80 |
    // 0x29, the bytes C3 A9.
    void appendUtf8(std::string& out, std::uint32_t code)
    {
        if (code < 0x80) {
            out += static_cast<char>(code);
        } else if (code < 0x800) {
            out += static_cast<char>(0xC0 | code >> 6);
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            out += static_cast<char>(0xE0 | code >> 12);
            out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | code >> 18);
            out += static_cast<char>(0x80 | (code >> 12 & 0x3F));
            out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
    }

    bool isHighSurrogate(std::uint32_t unit)
    {
        return unit >= 0xD800 && unit <= 0xDBFF;
    }
    bool isLowSurrogate(std::uint32_t unit)
    {
        return unit >= 0xDC00 && unit <= 0xDFFF;
    }

    // UTF-16 after its byte-order mark, to UTF-8; faults name the line they are on.
    std::optional<std::string> decodeUtf16(std::span<const std::uint8_t> bytes, bool bigEndian, Error* error)
    {
        std::string out;
        // Only a first guess at the size: a two-byte unit can become three bytes of UTF-8, and the
        // string then grows by itself.
        out.reserve(bytes.size());
        int line = 1;
        auto unitAt = [&](std::size_t i) {
            return bigEndian ? std::uint32_t(bytes[i]) << 8 | bytes[i + 1]
                             : std::uint32_t(bytes[i + 1]) << 8 | bytes[i];
        };
        // Stops before an odd last byte, which would otherwise make unitAt read past the end; that
        // byte is reported after the loop.
        for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
            std::uint32_t unit = unitAt(i);
            // The bound makes sure both bytes of the second unit exist. A high surrogate at the
            // very end fails it and falls through to the unpaired check.
            if (isHighSurrogate(unit) && i + 3 < bytes.size() && isLowSurrogate(unitAt(i + 2))) {
                // Each half carries ten bits above the 0x10000 base: D83D DE00 gives 0x10000 +
                // (0x3D << 10) + 0x200 = 0x1F600. The extra step of two, added to the loop's own,
                // moves past both units.
                appendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (unitAt(i + 2) - 0xDC00));
                i += 2;
                continue;
            }
            if (isHighSurrogate(unit) || isLowSurrogate(unit)) {
                setError(error, makeError("the UTF-16 text holds an unpaired surrogate", line));
                return std::nullopt;
            }
            if (unit == '\n')
                ++line;
            appendUtf8(out, unit);
        }
        // Tested after the whole units, so an unpaired surrogate earlier in the text is the fault
        // that gets named.
        if (bytes.size() % 2 != 0) {
            setError(error, makeError("the UTF-16 text ends in half a character", line));
            return std::nullopt;
        }
        return out;
    }

    // The line of the first byte that is not part of well-formed UTF-8, or 0.
    int firstInvalidUtf8Line(std::string_view text)
    {
        // Lines count from 1, which leaves 0 free to mean that the whole text is valid.
        int line = 1;
        std::size_t i = 0;
        while (i < text.size()) {
            auto c = static_cast<unsigned char>(text[i]);
            if (c == '\n')
                ++line;
            if (c < 0x80) {
                ++i;
                continue;
            }
            // Bytes 0x80 to 0xC1 get length 0: they are continuation bytes out of place, or leads
            // that could only start an overlong two-byte form. That is why the overlong test below
            // needs no case for length 2.
            std::size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 ? 2 : 0;
            if (length == 0 || c > 0xF4 || i + length > text.size())
                return line;
            // The mask keeps the payload bits of the lead byte: 0x1F, 0x0F or 0x07 for lengths 2,
            // 3 and 4. For E2 82 AC, code goes from 2 to 0x82 to 0x20AC.
            std::uint32_t code = c & (0x3F >> (length - 1));
            for (std::size_t k = 1; k < length; ++k) {
                auto next = static_cast<unsigned char>(text[i + k]);
                if ((next & 0xC0) != 0x80)
                    return line;
                code = code << 6 | (next & 0x3F);
            }
            bool overlong = (length == 3 && code < 0x800) || (length == 4 && code < 0x10000);
            // Encoded surrogates are refused as well as overlong forms, so text that passes holds
            // only real code points.
            if (overlong || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
                return line;
            i += length;
        }
        return 0;
    }

    // Compares plain ASCII ranges, so the locale has no say and a key with an accented letter must
    // be quoted.
    bool isUnquotedChar(char c)
    {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '.'
            || c == '-' || c == '/' || c == ':' || c == '$';
    }
    bool isSpace(char c)
    {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
    }

    // A recursive-descent reader good for one run, since position and line are never reset. It
    // holds only a view, so the text must outlive it. The reading methods return false once a
    // fault is stored, and run turns that into nullopt through failed.
    class Parser {
    public:
        explicit Parser(std::string_view text)
            : m_text(text)
        {
        }

        std::optional<StringsTable::Map> run(Error* error)
        {
            StringsTable::Map table;
            // One entry per round, and the end of the text is accepted only here, between entries.
            // Anywhere else peek gives a NUL, which matches neither separator, so a last entry
            // without its semicolon is an error.
            for (;;) {
                if (!skipSpaceAndComments())
                    return failed(error);
                if (atEnd())
                    return table;
                std::string key;
                if (!readString(key, "a key"))
                    return failed(error);
                if (!skipSpaceAndComments())
                    return failed(error);
                if (peek() == ';') {
                    ++m_pos;
                    // A bare key is its own value. The copy must be made before key is moved into
                    // the table.
                    std::string value = key;
                    table.insert_or_assign(std::move(key), std::move(value));
                    continue;
                }
                if (peek() != '=') {
                    // Space and comments have been skipped by now, so m_line is the line of the
                    // unexpected character, which may be below the key's.
                    fail("expected \u201C=\u201D or \u201C;\u201D after the key " + quote(key), m_line);
                    return failed(error);
                }
                ++m_pos;
                std::string value;
                // The order matters and stops at the first false: space before the value, the
                // value, then space before the semicolon.
                if (!skipSpaceAndComments() || !readString(value, "a value after \u201C=\u201D")
                    || !skipSpaceAndComments())
                    return failed(error);
                if (peek() != ';') {
                    fail("expected \u201C;\u201D after the value of " + quote(key), m_line);
                    return failed(error);
                }
                ++m_pos;
                table.insert_or_assign(std::move(key), std::move(value));
            }
        }

    private:
        bool atEnd() const { return m_pos >= m_text.size(); }
        // Looking past the end is allowed and gives NUL. A NUL in the text looks the same, so code
        // that must tell the two apart asks atEnd.
        char peek(std::size_t ahead = 0) const { return m_pos + ahead < m_text.size() ? m_text[m_pos + ahead] : '\0'; }

        // Keeps the first fault and ignores later ones. It returns false so that a reader can
        // store the fault and give up in one statement.
        bool fail(std::string text, int line)
        {
            if (m_fault.isNull())
                m_fault = makeError(std::move(text), line);
            return false;
        }
        std::nullopt_t failed(Error* error)
        {
            setError(error, m_fault);
            return std::nullopt;
        }

        // Takes any run of space and comments in any mix, and returns false only for a block
        // comment left open. Each newline passed must be counted, or later faults would name the
        // wrong line.
        bool skipSpaceAndComments()
        {
            for (;;) {
                while (!atEnd() && isSpace(m_text[m_pos])) {
                    if (m_text[m_pos] == '\n')
                        ++m_line;
                    ++m_pos;
                }
                if (peek() == '/' && peek(1) == '/') {
                    // Stops on the newline without taking it, so the space loop of the next round
                    // counts it.
                    while (!atEnd() && m_text[m_pos] != '\n')
                        ++m_pos;
                } else if (peek() == '/' && peek(1) == '*') {
                    int startLine = m_line;
                    std::size_t end = m_text.find("*/", m_pos + 2);
                    if (end == std::string_view::npos)
                        return fail("the comment is not closed", startLine);
                    for (std::size_t i = m_pos; i < end; ++i)
                        m_line += m_text[i] == '\n';
                    m_pos = end + 2;
                } else {
                    return true;
                }
            }
        }

        // Reads a quoted or unquoted string; what names the expected item in the message. Both
        // callers pass an empty out, which the quoted path relies on because it appends.
        bool readString(std::string& out, std::string_view what)
        {
            if (peek() == '"')
                return readQuoted(out);
            std::size_t start = m_pos;
            while (!atEnd() && isUnquotedChar(m_text[m_pos])) {
                // A slash is a legal unquoted character, but a pair that opens a comment ends the
                // string: a/b is one key, while a//b is the key a followed by a comment.
                if (m_text[m_pos] == '/' && (peek(1) == '/' || peek(1) == '*'))
                    break;
                ++m_pos;
            }
            if (m_pos == start) {
                if (atEnd())
                    return fail("expected " + std::string(what) + " before the end", m_line);
                // Takes the whole character, continuation bytes included, so the message never
                // shows a broken one. This leans on the text having been checked as UTF-8.
                std::size_t length = 1;
                while (m_pos + length < m_text.size()
                    && (static_cast<unsigned char>(m_text[m_pos + length]) & 0xC0) == 0x80)
                    ++length;
                return fail("expected " + std::string(what) + ", found " + quote(m_text.substr(m_pos, length)), m_line);
            }
            out.assign(m_text.substr(start, m_pos - start));
            return true;
        }

        bool readQuoted(std::string& out)
        {
            // An unclosed string runs to the end of the text, so the fault names the line of the
            // opening quote, where the mistake is easier to find.
            int startLine = m_line;
            ++m_pos;
            for (;;) {
                // Plain stretches are copied in one piece between the bytes that need handling.
                // All three are ASCII and cannot occur inside a multi-byte UTF-8 character. A
                // newline is legal in the string and stops the search only to be counted.
                std::size_t next = m_text.find_first_of("\"\\\n", m_pos);
                if (next == std::string_view::npos)
                    return fail("the quoted string is not closed", startLine);
                out.append(m_text.substr(m_pos, next - m_pos));
                m_pos = next;
                char c = m_text[m_pos++];
                if (c == '"')
                    return true;
                if (c == '\n') {
                    ++m_line;
                    out += '\n';
                    continue;
                }
                if (!readEscape(out, startLine))
                    return false;
            }
        }

        // After a backslash.
        bool readEscape(std::string& out, int startLine)
        {
            if (atEnd())
                return fail("the quoted string is not closed", startLine);
            char c = m_text[m_pos++];
            switch (c) {
            case 'n':
                out += '\n';
                return true;
            case 't':
                out += '\t';
                return true;
            case 'r':
                out += '\r';
                return true;
            case 'a':
                out += '\a';
                return true;
            case 'b':
                out += '\b';
                return true;
            case 'f':
                out += '\f';
                return true;
            case 'v':
                out += '\v';
                return true;
            case 'U':
            case 'u': {
                std::uint32_t unit = 0;
                if (!readHexUnit(unit))
                    return false;
                // A low half can only follow a high one, so meeting it first is a fault; the pair
                // is read as a unit below.
                if (isLowSurrogate(unit))
                    return fail("the escape \\U" + hex(unit) + " is half of a surrogate pair", m_line);
                if (isHighSurrogate(unit)) {
                    std::uint32_t low = 0;
                    // The second half must follow at once as another escape. Any other text
                    // between the two leaves the first half unpaired.
                    if (peek() != '\\' || (peek(1) != 'U' && peek(1) != 'u'))
                        return fail("the escape \\U" + hex(unit) + " is half of a surrogate pair", m_line);
                    m_pos += 2;
                    if (!readHexUnit(low))
                        return false;
                    if (!isLowSurrogate(low))
                        return fail("the escape \\U" + hex(unit) + " is half of a surrogate pair", m_line);
                    unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
                }
                appendUtf8(out, unit);
                return true;
            }
            default:
                break;
            }
            // Up to three octal digits give a code point, not a raw byte, so the output stays
            // UTF-8: \351 is 3 * 64 + 5 * 8 + 1 = 233, written as C3 A9. The largest, \777, is 511
            // and takes two bytes.
            if (c >= '0' && c <= '7') {
                std::uint32_t code = static_cast<std::uint32_t>(c - '0');
                for (int digits = 1; digits < 3 && peek() >= '0' && peek() <= '7'; ++digits)
                    code = code * 8 + static_cast<std::uint32_t>(m_text[m_pos++] - '0');
                appendUtf8(out, code);
                return true;
            }
            // \" \\ \' and anything else: the character itself.
            if (c == '\n')
                ++m_line;
            // For a multi-byte character this adds only the first byte; readQuoted copies the rest
            // with its next plain stretch.
            out += c;
            return true;
        }

        // Takes as many digits as it finds, up to four, so a short escape swallows hex digits that
        // follow it: \U41 is A, but \U41B is the single unit 0x41B.
        bool readHexUnit(std::uint32_t& unit)
        {
            int digits = 0;
            unit = 0;
            while (digits < 4 && hexDigitValue(peek()) >= 0) {
                unit = unit * 16 + static_cast<std::uint32_t>(hexDigitValue(m_text[m_pos++]));
                ++digits;
            }
            if (digits == 0)
                return fail("\\U is not followed by hexadecimal digits", m_line);
            return true;
        }

        // Fills four digits from the right, padded with zeros. The units passed in come from at
        // most four hex digits, so nothing is cut off.
        static std::string hex(std::uint32_t unit)
        {
            static constexpr char digits[] = "0123456789ABCDEF";
            std::string text(4, '0');
            for (int i = 3; i >= 0; --i, unit >>= 4)
                text[static_cast<std::size_t>(i)] = digits[unit & 0xF];
            return text;
        }

        std::string_view m_text;
        std::size_t m_pos {};
        // The line that m_pos is on; code that moves m_pos over a newline must raise it too.
        int m_line { 1 };
        Error m_fault;
    };

    // A property-list dictionary whose values are all strings.
    std::optional<StringsTable::Map> fromPropertyList(const Data& bytes, Error* error)
    {
        auto value = PropertyList::read(bytes, nullptr, error);
        if (!value)
            return std::nullopt;
        // For a well-formed property list of the wrong shape. The message names the type found,
        // and the key where there is one, rather than a line.
        auto refuse = [&](std::string text) -> std::optional<StringsTable::Map> {
            setError(
                error, Error::make(std::string(ErrorDomain::PropertyList), PropertyList::Corrupt, std::move(text)));
            return std::nullopt;
        };
        const Dictionary* dictionary = value->dictionaryIf();
        if (!dictionary)
            return refuse("The strings table is a property list whose root is "
                + std::string(Value::typeName(value->type())) + ", not a dictionary.");
        StringsTable::Map table;
        for (const auto& [key, element] : *dictionary) {
            // One value of another type refuses the whole table, so the caller never gets a
            // partial one.
            if (!element.isString())
                return refuse("The strings table has a value for " + quote(key) + " of type "
                    + std::string(Value::typeName(element.type())) + ", not a string.");
            table.emplace(key, *element.stringIf());
        }
        return table;
    }

} // namespace

std::optional<StringsTable::Map> StringsTable::parse(const Data& bytes, Error* error)
{
    if (bytes.size() > MaximumBytes) {
        setError(error,
            Error::make(std::string(ErrorDomain::PropertyList), PropertyList::LimitExceeded,
                "The strings table is larger than " + std::to_string(MaximumBytes) + " bytes."));
        return std::nullopt;
    }
    std::span<const std::uint8_t> view(bytes);
    std::string decoded;
    // Views either decoded or the caller's bytes. Both live until parse returns, as the parser
    // needs.
    std::string_view text;
    if (view.size() >= 2 && ((view[0] == 0xFF && view[1] == 0xFE) || (view[0] == 0xFE && view[1] == 0xFF))) {
        // FE first means the high byte comes first. The mark is cut off here, so it never reaches
        // the output as a character.
        auto utf8 = decodeUtf16(view.subspan(2), view[0] == 0xFE, error);
        if (!utf8)
            return std::nullopt;
        decoded = std::move(*utf8);
        text = decoded;
    } else {
        text = std::string_view(reinterpret_cast<const char*>(view.data()), view.size());
        // Must come before the UTF-8 check, which the bytes of a binary property list would
        // normally fail.
        if (text.starts_with("bplist"))
            return fromPropertyList(bytes, error);
        if (text.starts_with("\xEF\xBB\xBF"))
            text.remove_prefix(3);
        // A nonzero result is both the sign of a fault and its line.
        if (int line = firstInvalidUtf8Line(text)) {
            setError(error, makeError("the text is not valid UTF-8", line));
            return std::nullopt;
        }
    }
    // The text form never begins with markup, so this is an XML property list.
    std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first != std::string_view::npos && text[first] == '<') {
        // After UTF-16 the property-list reader gets the converted text; otherwise it gets the
        // original bytes, with any UTF-8 mark still in place. A nonempty decoded tells the two
        // apart, since a character was just found in text.
        if (!decoded.empty())
            return fromPropertyList(Data(decoded.begin(), decoded.end()), error);
        return fromPropertyList(bytes, error);
    }
    // Empty text, or text of only space and comments, gives an empty table and no error.
    return Parser(text).run(error);
}

std::optional<StringsTable::Map> StringsTable::load(const std::string& path, Error* error)
{
    auto bytes = readFileContents(path, MaximumBytes, error);
    if (!bytes)
        return std::nullopt;
    // A local error catches the fault so that it can be rebuilt with the path before it reaches
    // the caller.
    Error parseError;
    auto table = parse(*bytes, &parseError);
    if (!table && error) {
        // Starts from a copy of the parse error's details, so an entry such as LineKey survives
        // next to the new path and message.
        Dictionary info = parseError.userInfo();
        info[std::string(Error::LocalizedDescriptionKey)]
            = "\u201C" + path + "\u201D: " + parseError.localizedDescription();
        info[std::string(Error::FilePathKey)] = path;
        *error = Error(parseError.domain(), parseError.code(), std::move(info));
    }
    return table;
}

} // namespace plat
