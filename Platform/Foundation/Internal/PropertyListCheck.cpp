/*
 * Walks the bytes of an XML or binary property list without building any values, and reports the
 * first fault it meets as either corrupt input or an exceeded limit. The XML side makes one
 * forward pass over the text, keeping a stack of open elements that decides which tag may come
 * next. The binary side reads the trailer first, because that gives the sizes and the offset table
 * needed to find an object, then walks the object graph from the top object. Both sides are
 * stricter than the format where libplist would read the same bytes differently, and both stop at
 * the first fault.
 */
#include "Platform/Foundation/Internal/PropertyListCheck.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <limits>
#include <vector>

namespace plat::detail {

namespace {

    using Fault = PropertyListFault;

    // Quotes a piece of input for an error text: at most 40 bytes, cut on a character boundary.
    std::string quote(std::string_view text)
    {
        constexpr std::size_t maximum = 40;
        std::string result = "\u201C";
        if (text.size() <= maximum) {
            result += text;
        } else {
            // Only text longer than 40 bytes gets here, so text[end] exists. Bytes of the form
            // 10xxxxxx continue a UTF-8 character, so the cut moves back to the byte that starts
            // one. With a two-byte character at positions 39 and 40, text[40] is a continuation
            // byte, end drops to 39 and the whole character is left out.
            std::size_t end = maximum;
            while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
                --end;
            result += text.substr(0, end);
            result += "\u2026";
        }
        return result + "\u201D";
    }

    bool isXmlSpace(char c)
    {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r';
    }
    bool isDigit(char c)
    {
        return c >= '0' && c <= '9';
    }
    // Bytes from 0x80 up are accepted without decoding them, so non-ASCII names pass here and are
    // turned down later as unknown elements. The cast matters because plain char may be signed,
    // which would make those bytes negative.
    bool isNameChar(char c)
    {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || isDigit(c) || c == '_' || c == ':' || c == '-'
            || c == '.' || static_cast<unsigned char>(c) >= 0x80;
    }

    std::string_view trimmed(std::string_view text)
    {
        while (!text.empty() && isXmlSpace(text.front()))
            text.remove_prefix(1);
        while (!text.empty() && isXmlSpace(text.back()))
            text.remove_suffix(1);
        return text;
    }

    // Folds only the first argument, so the second must already be lower case: ("NaN", "nan")
    // matches, while ("nan", "NaN") does not.
    bool equalsIgnoringCase(std::string_view a, std::string_view b)
    {
        return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
            return (x >= 'A' && x <= 'Z' ? x + 32 : x) == y;
        });
    }

    // Decimal without superfluous leading zeros (libplist would read "010" as octal), or unsigned
    // hexadecimal; within [-2^63, 2^64 - 1].
    bool isIntegerText(std::string_view text)
    {
        // A bare "0x" is too short for this branch and fails the digit test below. So does
        // "-0x10", since the sign keeps it out of here and the "x" is then no decimal digit.
        if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
            std::string_view digits = text.substr(2);
            std::uint64_t value = 0;
            auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value, 16);
            // from_chars reports a value beyond 64 bits through ec, and a stray character by
            // stopping before the end, so both results have to be tested. It also takes no sign
            // for an unsigned type, which refuses "0x-1".
            return ec == std::errc() && end == digits.data() + digits.size();
        }
        bool negative = false;
        if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
            negative = text[0] == '-';
            text.remove_prefix(1);
        }
        if (text.empty() || !std::all_of(text.begin(), text.end(), isDigit))
            return false;
        // Runs after the sign is gone, so "-010" is refused like "010", while a single "0" passes.
        if (text.size() > 1 && text[0] == '0')
            return false;
        std::uint64_t magnitude = 0;
        auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), magnitude);
        if (ec != std::errc() || end != text.data() + text.size())
            return false;
        // The magnitude is parsed unsigned, so the negative side needs its own bound:
        // "-9223372036854775808" is exactly 2^63 and passes, "-9223372036854775809" does not.
        // Without a minus sign the full unsigned range up to 18446744073709551615 is allowed.
        return !negative || magnitude <= (std::uint64_t(1) << 63);
    }

    // Accepts an optional sign, then a special word or a decimal number with an optional exponent.
    // Matching by hand keeps the result independent of the locale and refuses forms such as
    // hexadecimal floats.
    bool isRealText(std::string_view text)
    {
        if (!text.empty() && (text[0] == '+' || text[0] == '-'))
            text.remove_prefix(1);
        if (equalsIgnoringCase(text, "nan") || equalsIgnoringCase(text, "inf") || equalsIgnoringCase(text, "infinity"))
            return true;
        // Digits are counted on both sides of the point together, so "5." and ".5" pass while "."
        // and a lone sign fail.
        std::size_t i = 0, digits = 0;
        while (i < text.size() && isDigit(text[i]))
            ++i, ++digits;
        if (i < text.size() && text[i] == '.') {
            ++i;
            while (i < text.size() && isDigit(text[i]))
                ++i, ++digits;
        }
        if (digits == 0)
            return false;
        if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
            ++i;
            if (i < text.size() && (text[i] == '+' || text[i] == '-'))
                ++i;
            std::size_t exponentDigits = 0;
            while (i < text.size() && isDigit(text[i]))
                ++i, ++exponentDigits;
            // An exponent mark needs at least one digit after it: "1e+5" passes, "1e" and "1e+" do
            // not.
            if (exponentDigits == 0)
                return false;
        }
        // Whatever the steps above did not consume makes the text invalid, as in "1.5kg" or
        // "1.2.3".
        return i == text.size();
    }

    // "YYYY-MM-DDTHH:MM:SSZ", a real calendar day and time of day.
    bool isDateText(std::string_view text)
    {
        // In this pattern "d" stands for a digit and each other character for itself. The length
        // test comes first so that the loop can index both strings with the same i.
        static constexpr std::string_view shape = "dddd-dd-ddTdd:dd:ddZ";
        if (text.size() != shape.size())
            return false;
        for (std::size_t i = 0; i < shape.size(); ++i) {
            if (shape[i] == 'd' ? !isDigit(text[i]) : text[i] != shape[i])
                return false;
        }
        // Relies on the pattern loop having proved that these positions hold digits; it does no
        // checking of its own.
        auto number = [&](std::size_t at, std::size_t length) {
            int value = 0;
            for (std::size_t i = at; i < at + length; ++i)
                value = value * 10 + (text[i] - '0');
            return value;
        };
        int year = number(0, 4), month = number(5, 2), day = number(8, 2);
        int hour = number(11, 2), minute = number(14, 2), second = number(17, 2);
        // The month must be tested before it indexes daysInMonth below. A second of 60 is refused,
        // so leap seconds do not pass.
        if (month < 1 || month > 12 || day < 1 || hour > 23 || minute > 59 || second > 59)
            return false;
        static constexpr int daysInMonth[] = { 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 };
        // Years divisible by 100 are leap years only if 400 divides them too: 2000-02-29 passes,
        // 1900-02-29 does not.
        bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
        return day <= daysInMonth[month - 1] + (month == 2 && leap ? 1 : 0);
    }

    // Base64 as libplist decodes it: whole groups of four, padding only at the end.
    bool isBase64Text(std::string_view text)
    {
        std::size_t symbols = 0, padding = 0;
        for (char c : text) {
            if (isXmlSpace(c))
                continue;
            if (c == '=') {
                ++padding;
                continue;
            }
            bool alphabet = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || isDigit(c) || c == '+' || c == '/';
            // A symbol after the first "=" is refused here, which is what keeps padding at the
            // end.
            if (!alphabet || padding > 0)
                return false;
            ++symbols;
        }
        // "TQ==" has 2 symbols and 2 padding marks, which makes one group of four. "A===" also
        // adds up to four but has too much padding. Empty or blank text counts as zero groups and
        // passes, so an empty <data></data> is valid.
        return padding <= 2 && (symbols + padding) % 4 == 0;
    }

    // A single-use pass over XML text. step() handles one item between elements and hands tags to
    // startElement() or endElement(), which consume the text up to the end of what they read.
    // Names and keys are kept as views into the text, so the text must outlive the checker.
    class XmlChecker {
    public:
        XmlChecker(std::string_view text, PropertyListLimits limits)
            : m_text(text)
            , m_limits(limits)
        {
        }

        std::optional<Fault> run()
        {
            // Done before parsing, so the later steps never see a NUL and one is reported even if
            // it follows some other fault. moveTo() is called just to get the right line number
            // into the message.
            if (const void* nul = std::memchr(m_text.data(), 0, m_text.size())) {
                moveTo(static_cast<std::size_t>(static_cast<const char*>(nul) - m_text.data()));
                fail("the text holds a NUL byte");
                return m_fault;
            }
            // step() returns false both at a proper end and on failure; an empty m_fault is what
            // tells the two apart.
            while (step()) { }
            return m_fault;
        }

    private:
        enum class Frame { Plist, Array, Dict };
        // One element that is still open. Its line is kept so that a missing or wrong end tag can
        // be reported at the place where the element began.
        struct Open {
            Frame frame {};
            std::string_view name;
            int line {};
            bool hasValue {}; // <plist>: its root value has been seen
            bool keyPending {}; // <dict>: a key waits for its value
            // The key as written in the text, with entities and CDATA marks left undecoded; it
            // serves only for error messages.
            std::string_view key;
        };

        // Keeps the first fault and ignores later ones, using m_line as it stands at the moment of
        // the call. The result is always false, so a caller can write "return fail(...)" and the
        // pass unwinds.
        bool fail(std::string text)
        {
            if (!m_fault)
                m_fault = Fault { Fault::Kind::Corrupt, "line " + std::to_string(m_line) + ": " + std::move(text) };
            return false;
        }
        // Like fail(), but marks the input as too large or too deep instead of damaged, so the
        // caller can tell the two cases apart.
        bool exceed(std::string text)
        {
            if (!m_fault)
                m_fault
                    = Fault { Fault::Kind::LimitExceeded, "line " + std::to_string(m_line) + ": " + std::move(text) };
            return false;
        }

        bool atEnd() const { return m_pos >= m_text.size(); }
        bool startsWith(std::string_view prefix) const { return m_text.substr(m_pos).starts_with(prefix); }
        // Moves forward only: the line number grows by the newlines between the old and the new
        // position, so a target behind m_pos would give std::count a reversed range. Targets past
        // the end are cut to the end, which lets callers add a fixed length without checking.
        void moveTo(std::size_t pos)
        {
            pos = std::min(pos, m_text.size());
            m_line += static_cast<int>(std::count(m_text.begin() + static_cast<std::ptrdiff_t>(m_pos),
                m_text.begin() + static_cast<std::ptrdiff_t>(pos), '\n'));
            m_pos = pos;
        }
        void skipSpace()
        {
            std::size_t pos = m_pos;
            while (pos < m_text.size() && isXmlSpace(m_text[pos]))
                ++pos;
            moveTo(pos);
        }
        // Moves past the next `terminator`, or fails with "<what> is not closed" naming its first line.
        // The search starts at the opening "<", so a construct never ends later here than in libplist
        // (which could otherwise build elements this pass skipped); "<?>" and "<!-->" end at once.
        bool skipPast(std::string_view terminator, std::string_view what)
        {
            int line = m_line;
            std::size_t found = m_text.find(terminator, m_pos);
            if (found == std::string_view::npos) {
                m_line = line;
                return fail(std::string(what) + " is not closed");
            }
            moveTo(found + terminator.size());
            return true;
        }
        // Advances m_pos directly instead of through moveTo(), which is correct because a name
        // character is never a newline. Returns an empty view, without moving, if no name starts
        // here; callers use that to detect malformed markup.
        std::string_view readName()
        {
            std::size_t start = m_pos;
            while (m_pos < m_text.size() && isNameChar(m_text[m_pos]))
                ++m_pos;
            return m_text.substr(start, m_pos - start);
        }

        // Attributes, then ">" or "/>".
        bool finishStartTag(std::string_view name, bool& selfClosing)
        {
            // Each round reads either the end of the tag or one attribute. Attribute names and
            // values are checked for form and then dropped, so their meaning and any duplicates
            // are not looked at.
            for (;;) {
                skipSpace();
                if (atEnd())
                    return fail("the tag <" + std::string(name) + "> is not closed");
                if (m_text[m_pos] == '>') {
                    moveTo(m_pos + 1);
                    selfClosing = false;
                    return true;
                }
                if (startsWith("/>")) {
                    moveTo(m_pos + 2);
                    selfClosing = true;
                    return true;
                }
                // Also catches a "/" that is not followed by ">", since it is no name character.
                if (readName().empty())
                    return fail("malformed tag <" + std::string(name) + ">");
                skipSpace();
                if (atEnd() || m_text[m_pos] != '=')
                    return fail("malformed attribute in <" + std::string(name) + ">");
                moveTo(m_pos + 1);
                skipSpace();
                if (atEnd() || (m_text[m_pos] != '"' && m_text[m_pos] != '\''))
                    return fail("unquoted attribute value in <" + std::string(name) + ">");
                char quoteMark = m_text[m_pos];
                std::size_t close = m_text.find(quoteMark, m_pos + 1);
                if (close == std::string_view::npos)
                    return fail("an attribute value is not closed");
                // With no angle brackets inside, the tag ends where any reader ends it; libplist also
                // takes either quote mark inside a value for the end of it.
                std::string_view value = m_text.substr(m_pos + 1, close - m_pos - 1);
                if (value.find_first_of("<>") != std::string_view::npos)
                    return fail("an angle bracket inside an attribute value of <" + std::string(name) + ">");
                // The search for the closing mark already ended the value at its own kind of
                // quote, so what this finds is the other kind, as in "it's".
                if (value.find_first_of("\"'") != std::string_view::npos)
                    return fail("a quote mark inside an attribute value of <" + std::string(name) + ">");
                moveTo(close + 1);
            }
        }

        // At "</": the end tag of `name`.
        bool readEndTag(std::string_view name, int openLine)
        {
            // Skips "</" without testing for it, so the caller must have seen it. The name has to
            // match exactly, upper and lower case included. Space is allowed before the ">" but
            // not before the name.
            moveTo(m_pos + 2);
            std::string_view found = readName();
            skipSpace();
            if (found != name) {
                return fail("</" + std::string(found) + "> does not close <" + std::string(name) + "> (line "
                    + std::to_string(openLine) + ")");
            }
            if (atEnd() || m_text[m_pos] != '>')
                return fail("malformed end tag </" + std::string(name) + ">");
            moveTo(m_pos + 1);
            return true;
        }

        // Counts open arrays and dictionaries. The <plist> wrapper is on the stack too but is no
        // level, so the stack size cannot be used instead.
        int containerDepth() const { return m_containers; }

        // Must run before the content of a value is read, with endValue() following once the value
        // is complete. An empty stack is allowed as long as no root value has been read, so a root
        // value without a <plist> around it is accepted.
        bool beginValue(std::string_view name)
        {
            if (m_stack.empty()) {
                if (m_rootDone)
                    return fail("<" + std::string(name) + "> after the root value");
            } else {
                Open& top = m_stack.back();
                if (top.frame == Frame::Plist && top.hasValue)
                    return fail("<" + std::string(name) + "> after the root value");
                if (top.frame == Frame::Dict && !top.keyPending)
                    return fail("<" + std::string(name) + "> in a dictionary without a <key> before it");
            }
            // The value itself counts as a level, scalars included. With a limit of 2, a string
            // inside two nested arrays gives 2 + 1 = 3 and is refused, while two nested arrays
            // holding nothing pass.
            if (containerDepth() + 1 > m_limits.maximumDepth)
                return exceed("values nested deeper than " + std::to_string(m_limits.maximumDepth) + " levels");
            // Counted when a value begins, so an oversized document stops at the first value over
            // the limit instead of being read to its end.
            if (++m_values > m_limits.maximumValues)
                return exceed("more than " + std::to_string(m_limits.maximumValues) + " values");
            return true;
        }

        // Records a finished value in whatever encloses it. For an array or dictionary this must
        // be called after its own entry has left the stack, otherwise the container would update
        // itself and not its parent. An enclosing array has no state to update.
        void endValue()
        {
            if (m_stack.empty()) {
                m_rootDone = true;
                return;
            }
            Open& top = m_stack.back();
            if (top.frame == Frame::Plist)
                top.hasValue = true;
            else if (top.frame == Frame::Dict)
                top.keyPending = false;
        }

        // The content of <string> or <key>: text, entities, CDATA sections and comments.
        bool readTextContent(std::string_view name, int openLine)
        {
            // Jumps from one "<" or "&" to the next, since other characters, including a bare ">",
            // need no check. Leaves the position behind the end tag on success.
            for (;;) {
                std::size_t next = m_text.find_first_of("<&", m_pos);
                if (next == std::string_view::npos) {
                    // Reports the line where the element opened, not the point the search had
                    // reached.
                    m_line = openLine;
                    return fail("<" + std::string(name) + "> is not closed");
                }
                moveTo(next);
                if (m_text[m_pos] == '&') {
                    if (!readEntity())
                        return false;
                } else if (startsWith("<![CDATA[")) {
                    // Skipping the section as a whole keeps a "<" or "&" inside it from being
                    // taken for markup.
                    if (!skipPast("]]>", "a CDATA section"))
                        return false;
                } else if (startsWith("<!--")) {
                    // libplist ends the text at an end tag inside such a comment and reads on from there.
                    return fail("a comment inside <" + std::string(name) + ">");
                } else if (startsWith("</")) {
                    return readEndTag(name, openLine);
                } else {
                    return fail("markup inside <" + std::string(name) + ">");
                }
            }
        }

        // Called at an "&". Accepts the five predefined names and numeric references, and leaves
        // the position behind the semicolon.
        bool readEntity()
        {
            std::size_t semicolon = m_text.find(';', m_pos);
            // Bounding the distance keeps a stray "&" from pairing with a semicolon far away. The
            // longest reference without extra zeros, "&#x10FFFF;", has its semicolon 9 bytes after
            // the "&" and fits easily.
            if (semicolon == std::string_view::npos || semicolon - m_pos > 12)
                return fail("malformed entity " + quote(m_text.substr(m_pos, 12)));
            std::string_view entity = m_text.substr(m_pos + 1, semicolon - m_pos - 1);
            bool known = entity == "amp" || entity == "lt" || entity == "gt" || entity == "quot" || entity == "apos";
            if (!known && entity.size() > 1 && entity[0] == '#') {
                std::string_view digits = entity.substr(1);
                int base = 10;
                // The size test above guarantees a first digit to look at. Only a lower-case "x"
                // selects base 16; with "X" the decimal parse fails and the entity is refused.
                if (digits[0] == 'x') {
                    digits.remove_prefix(1);
                    base = 16;
                }
                std::uint32_t code = 0;
                auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), code, base);
                // Refuses numbers that stand for no usable character: zero, values above the
                // Unicode range and the surrogate range D800 to DFFF. Leftover characters are
                // refused too, as in "&#12a;".
                known = !digits.empty() && ec == std::errc() && end == digits.data() + digits.size() && code != 0
                    && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF);
            }
            if (!known)
                return fail("unknown entity " + quote(m_text.substr(m_pos, semicolon + 1 - m_pos)));
            moveTo(semicolon + 1);
            return true;
        }

        // The content of <integer>, <real>, <date> or <data>: plain text up to the end tag.
        bool readScalar(std::string_view name, int openLine)
        {
            // The content ends at the first "<" of any kind, so entities, CDATA and comments are
            // not interpreted here. An "&" in a number, date or base64 text simply fails the
            // format test.
            std::size_t lessThan = m_text.find('<', m_pos);
            if (lessThan == std::string_view::npos) {
                m_line = openLine;
                return fail("<" + std::string(name) + "> is not closed");
            }
            std::string_view raw = m_text.substr(m_pos, lessThan - m_pos);
            std::string_view text = trimmed(raw);
            // Expects one of the four scalar names. Another name would be treated as base64 here
            // and find no entry in the table of descriptions below.
            bool valid = name == "integer" ? isIntegerText(text)
                : name == "real"           ? isRealText(text)
                : name == "date"           ? isDateText(text)
                                           : isBase64Text(text);
            if (!valid) {
                static constexpr std::pair<std::string_view, std::string_view> kinds[] = {
                    { "integer", "an integer in the 64-bit range" },
                    { "real", "a real number" },
                    { "date", "a date of the form YYYY-MM-DDTHH:MM:SSZ" },
                    { "data", "base64 data" },
                };
                auto kind = std::find_if(std::begin(kinds), std::end(kinds), [&](auto& k) { return k.first == name; });
                return fail(
                    "<" + std::string(name) + "> holds " + quote(text) + ", which is not " + std::string(kind->second));
            }
            moveTo(lessThan);
            if (!startsWith("</"))
                return fail("markup inside <" + std::string(name) + ">");
            return readEndTag(name, openLine);
        }

        // Called at a "<" that begins neither an end tag nor a declaration. Reads the whole
        // element for scalars, strings and keys; for <plist>, <array> and <dict> it reads just the
        // start tag and pushes an entry that endElement() removes later.
        bool startElement()
        {
            // Taken before the tag is read, because attributes may spread over several lines.
            int line = m_line;
            moveTo(m_pos + 1);
            std::string_view name = readName();
            if (name.empty())
                return fail("unexpected \u201C<\u201D");
            bool selfClosing = false;
            if (!finishStartTag(name, selfClosing))
                return false;
            // Set once the first start tag is complete. From then on step() refuses processing
            // instructions and a <!DOCTYPE>.
            m_seenElement = true;

            if (name == "plist") {
                if (!m_stack.empty() || m_rootDone)
                    return fail("<plist> inside the property list");
                if (selfClosing)
                    return fail("the property list holds no value");
                m_stack.push_back({ Frame::Plist, name, line });
                return true;
            }
            if (name == "key") {
                if (m_stack.empty() || m_stack.back().frame != Frame::Dict)
                    return fail("<key> outside a dictionary");
                if (m_stack.back().keyPending)
                    return fail("the key " + quote(m_stack.back().key) + " has no value");
                // libplist refuses the self-closed form.
                if (selfClosing)
                    return fail("<key/> is not read; an empty key is written <key></key>");
                // Remembers where the content begins, so that the key can be cut out of the text
                // once its end tag is found.
                std::size_t start = m_pos;
                if (!readTextContent(name, line))
                    return false;
                m_stack.back().keyPending = true;
                m_stack.back().key = m_text.substr(start, m_pos - start);
                // The view still includes the end tag, so "Name</key>" is cut to "Name". Searching
                // from the back finds the real end tag even if a CDATA section in the key holds
                // "</".
                if (std::size_t end = m_stack.back().key.rfind("</"); end != std::string_view::npos)
                    m_stack.back().key = m_stack.back().key.substr(0, end);
                return true;
            }
            if (name == "array" || name == "dict") {
                if (!beginValue(name))
                    return false;
                // A self-closed container is complete at once: it is never pushed, so endValue()
                // already sees the parent on top of the stack.
                if (selfClosing) {
                    endValue();
                    return true;
                }
                ++m_containers;
                // The parent keeps its pending key while this container is open; endElement()
                // clears it through endValue().
                m_stack.push_back({ name == "dict" ? Frame::Dict : Frame::Array, name, line });
                return true;
            }
            if (name == "string") {
                if (!beginValue(name) || (!selfClosing && !readTextContent(name, line)))
                    return false;
                endValue();
                return true;
            }
            if (name == "integer" || name == "real" || name == "date" || name == "data") {
                if (!beginValue(name))
                    return false;
                // An empty number or date has no meaning, whereas empty data is simply zero bytes.
                if (selfClosing && name != "data")
                    return fail("empty <" + std::string(name) + ">");
                if (!selfClosing && !readScalar(name, line))
                    return false;
                endValue();
                return true;
            }
            if (name == "true" || name == "false") {
                if (!beginValue(name))
                    return false;
                // <true></true> is accepted like <true/>, with nothing but white space between the
                // tags.
                if (!selfClosing) {
                    skipSpace();
                    if (!startsWith("</"))
                        return fail("<" + std::string(name) + "> holds content");
                    if (!readEndTag(name, line))
                        return false;
                }
                endValue();
                return true;
            }
            return fail("unknown element <" + std::string(name) + ">");
        }

        // Closes the innermost open element, and that one alone, so wrongly interleaved tags fail
        // on the name.
        bool endElement()
        {
            if (m_stack.empty())
                return fail("unexpected end tag");
            // A copy, because the entry is still needed after pop_back() has removed it from the
            // stack.
            Open open = m_stack.back();
            if (!readEndTag(open.name, open.line))
                return false;
            if (open.frame == Frame::Dict && open.keyPending)
                return fail("the key " + quote(open.key) + " has no value");
            if (open.frame == Frame::Plist && !open.hasValue)
                return fail("the property list holds no value");
            // The entry has to go before endValue() runs, so that the enclosing element is the one
            // marked as having its value. A closed <plist> is no value itself and sets m_rootDone
            // directly.
            m_stack.pop_back();
            if (open.frame == Frame::Plist) {
                m_rootDone = true;
            } else {
                --m_containers;
                endValue();
            }
            return true;
        }

        // One item between elements; false when done or failed.
        bool step()
        {
            // White space between elements carries no meaning and is dropped, also inside
            // containers. A byte order mark is not white space here, so text starting with one is
            // reported as unexpected.
            skipSpace();
            if (atEnd()) {
                if (!m_stack.empty()) {
                    // Names the innermost element still open and the line where it began, which
                    // helps more than the last line of the text.
                    m_line = m_stack.back().line;
                    return fail("<" + std::string(m_stack.back().name) + "> is not closed");
                }
                // Tells a document that had an element but no value from input that shows no sign
                // of XML at all.
                if (!m_rootDone)
                    return fail(m_seenElement ? "the property list holds no value" : "no XML property list found");
                return false;
            }
            if (m_text[m_pos] != '<') {
                if (!m_seenElement && (m_text[m_pos] == '{' || m_text[m_pos] == '('))
                    return fail("property lists in the old text form are not read");
                return fail(
                    m_rootDone ? "text after the root value" : "unexpected text " + quote(m_text.substr(m_pos, 20)));
            }
            if (startsWith("<?")) {
                if (m_seenElement)
                    return fail("processing instruction after the root element began");
                return skipPast("?>", "a processing instruction");
            }
            // Comments and <!DOCTYPE> must be tested before the general "<!" case below, which
            // refuses the rest, including a CDATA section between elements.
            if (startsWith("<!--"))
                return skipPast("-->", "a comment");
            if (startsWith("<!DOCTYPE")) {
                if (m_seenElement)
                    return fail("<!DOCTYPE> after the root element began");
                // Ends at the first ">", quoted or not: never later than libplist ends it.
                std::size_t end = m_text.find_first_of(">[", m_pos);
                if (end == std::string_view::npos)
                    return fail("<!DOCTYPE> is not closed");
                if (m_text[end] == '[')
                    return fail("document type declarations with an internal subset are not read");
                moveTo(end + 1);
                return true;
            }
            if (startsWith("<!"))
                return fail("unexpected markup " + quote(m_text.substr(m_pos, 12)));
            if (startsWith("</"))
                return endElement();
            return startElement();
        }

        std::string_view m_text;
        PropertyListLimits m_limits;
        std::size_t m_pos {};
        int m_line { 1 };
        std::vector<Open> m_stack;
        int m_containers {};
        std::uint64_t m_values {};
        bool m_seenElement {};
        // True once the root value, or the <plist> around it, is complete. After that only white
        // space and comments may follow.
        bool m_rootDone {};
        std::optional<Fault> m_fault;
    };

    // A single-use pass over a binary property list. readTrailer() must succeed before anything
    // else, since each object lookup depends on the sizes and the table position it stores. walk()
    // then follows the references, using readObject() to prove that an object lies within bounds
    // before its content is touched.
    class BinaryChecker {
    public:
        BinaryChecker(std::span<const std::uint8_t> bytes, PropertyListLimits limits)
            : m_bytes(bytes)
            , m_limits(limits)
        {
        }

        std::optional<Fault> run()
        {
            if (!readTrailer() || !walk())
                return m_fault;
            return std::nullopt;
        }

    private:
        // Just as much detail as the walk needs: containers have children, strings may be
        // dictionary keys, and the rest is alike.
        enum class Kind { Scalar, String, Array, Dict };
        struct Object {
            Kind kind {};
            std::uint64_t count {};
            std::size_t refs {}; // position of the first reference of a container
        };
        // An object on the current path of the walk. "next" is the child to visit next; "values"
        // and "height" start at 1 for the object itself and grow as children are finished.
        struct Step {
            std::uint64_t index {};
            Object object;
            std::uint64_t next {};
            std::uint64_t values { 1 };
            int height { 1 };
        };
        // Open means the object is on the current path, so meeting it again is a cycle. Done means
        // its totals are stored and can be reused without another visit.
        enum State : std::uint8_t { Unvisited, Open, Done };

        bool fail(std::string text)
        {
            if (!m_fault)
                m_fault = Fault { Fault::Kind::Corrupt, std::move(text) };
            return false;
        }
        bool exceed(std::string text)
        {
            if (!m_fault)
                m_fault = Fault { Fault::Kind::LimitExceeded, std::move(text) };
            return false;
        }

        // Reads a big-endian number of at most 8 bytes: 0x01 0x02 gives 1 * 256 + 2 = 258. It
        // checks no bounds, so callers must have proved that the bytes exist.
        std::uint64_t readUnsigned(std::size_t pos, unsigned size) const
        {
            std::uint64_t value = 0;
            for (unsigned i = 0; i < size; ++i)
                value = value << 8 | m_bytes[pos + i];
            return value;
        }

        // Reads the fixed-size trailer at the end and proves that the offset table fits between
        // the header and the trailer. The content of the header is not examined here.
        bool readTrailer()
        {
            constexpr std::size_t headerSize = 8, trailerSize = 32;
            // The smallest possible file has the header, one object byte, one table byte and the
            // trailer: 8 + 1 + 1 + 32 = 42 bytes. This also keeps the subtraction below from
            // wrapping around.
            if (m_bytes.size() < headerSize + 1 + 1 + trailerSize)
                return fail("the file is too short to hold a binary property list");
            std::size_t trailer = m_bytes.size() - trailerSize;
            m_offsetSize = m_bytes[trailer + 6];
            m_refSize = m_bytes[trailer + 7];
            m_objectCount = readUnsigned(trailer + 8, 8);
            m_topObject = readUnsigned(trailer + 16, 8);
            std::uint64_t tableOffset = readUnsigned(trailer + 24, 8);
            // libplist itself writes three-byte offsets and references; it misreads five to seven.
            auto supportedSize = [](unsigned size) { return (size >= 1 && size <= 4) || size == 8; };
            if (!supportedSize(m_offsetSize) || !supportedSize(m_refSize))
                return fail("the trailer is damaged (offset size " + std::to_string(m_offsetSize) + ", reference size "
                    + std::to_string(m_refSize) + ")");
            if (m_objectCount == 0)
                return fail("the trailer is damaged (no objects)");
            if (m_topObject >= m_objectCount)
                return fail("the top object " + std::to_string(m_topObject) + " does not exist");
            // The order matters: the second test keeps "trailer - tableOffset" from wrapping, and
            // the size check above keeps the divisor from being zero. Dividing, rather than
            // multiplying the count by the size, avoids overflow with a huge count.
            if (tableOffset < headerSize + 1 || tableOffset > trailer
                || m_objectCount > (trailer - tableOffset) / m_offsetSize)
                return fail("the offset table lies outside the file");
            // walk() allocates its tables by this count, so the limit has to be enforced first.
            if (m_objectCount > m_limits.maximumValues)
                return exceed("the file holds " + std::to_string(m_objectCount) + " objects, more than "
                    + std::to_string(m_limits.maximumValues));
            m_tableOffset = static_cast<std::size_t>(tableOffset);
            return true;
        }

        // Reads and bounds-checks one object; its references are checked by the caller.
        bool readObject(std::uint64_t index, Object& object)
        {
            // Expects an index below m_objectCount; readTrailer() has shown that the table holds
            // that many entries.
            std::uint64_t offset
                = readUnsigned(m_tableOffset + static_cast<std::size_t>(index) * m_offsetSize, m_offsetSize);
            auto name = [index] { return "object " + std::to_string(index); };
            // Objects must start between the header and the offset table. Since the offset is
            // below m_tableOffset, pos is at most equal to it after the marker is read, and
            // available() cannot wrap.
            if (offset < 8 || offset >= m_tableOffset)
                return fail(name() + " lies outside the object area");
            std::size_t pos = static_cast<std::size_t>(offset);
            std::uint8_t marker = m_bytes[pos++];
            unsigned high = marker >> 4, low = marker & 0xF;
            auto available = [&] { return m_tableOffset - pos; };
            auto truncated = [&] { return fail(name() + " runs past the object area"); };
            std::uint64_t count = low;
            // A low half of 15 means the real count follows as an integer object. The bytes 0x5F
            // 0x10 0x14 begin an ASCII string of 20 characters: 0x10 announces a one-byte number,
            // and 0x14 is 20.
            if (low == 0xF && (high == 0x4 || high == 0x5 || high == 0x6 || high == 0xA || high == 0xD)) {
                if (available() < 1)
                    return truncated();
                std::uint8_t countMarker = m_bytes[pos++];
                if (countMarker >> 4 != 0x1 || (countMarker & 0xF) > 3)
                    return fail(name() + " has a malformed length");
                unsigned size = 1u << (countMarker & 0xF);
                if (available() < size)
                    return truncated();
                count = readUnsigned(pos, size);
                pos += size;
            }
            // Here pos is behind the marker and the count, so for a container it is the position
            // of the first reference.
            object = { Kind::Scalar, count, pos };
            std::uint64_t unit = 0;
            switch (high) {
            case 0x0:
                if (low != 0x8 && low != 0x9)
                    return unsupported(name(), marker);
                return true;
            case 0x1:
                // The low half is the power of two of the size, so 0 to 3 mean 1, 2, 4 or 8 bytes.
                // truncated() returns false, which makes the whole expression false after
                // recording the fault.
                if (low <= 3)
                    return available() >= (1u << low) || truncated();
                if (low != 4)
                    return unsupported(name(), marker);
                if (available() < 16)
                    return truncated();
                // libplist keeps the low 64 bits of a 128-bit integer.
                if (readUnsigned(pos, 8) != 0)
                    return fail(name() + " is an integer beyond 64 bits");
                return true;
            case 0x2:
                if (low != 2 && low != 3)
                    return unsupported(name(), marker);
                return available() >= (1u << low) || truncated();
            case 0x3:
                if (low != 3)
                    return unsupported(name(), marker);
                return available() >= 8 || truncated();
            case 0x4:
                unit = 1;
                break;
            case 0x5:
                unit = 1;
                object.kind = Kind::String;
                break;
            case 0x6:
                unit = 2;
                object.kind = Kind::String;
                break;
            case 0xA:
                unit = m_refSize;
                object.kind = Kind::Array;
                break;
            case 0xD:
                // A dictionary stores one key reference and one value reference for each entry.
                unit = 2 * std::uint64_t(m_refSize);
                object.kind = Kind::Dict;
                break;
            default:
                return unsupported(name(), marker);
            }
            // Dividing keeps a count near 2^64 from overflowing a multiplication. After this test,
            // reference() and the loops below can read the content without further checks.
            if (count > available() / unit)
                return truncated();
            // libplist copies ASCII bytes as they are, drops unpaired UTF-16 surrogates silently, cuts
            // strings at a NUL, and aborts the process on a dictionary key holding one.
            if (high == 0x5) {
                auto text = m_bytes.subspan(pos, static_cast<std::size_t>(count));
                if (std::any_of(text.begin(), text.end(), [](std::uint8_t byte) { return byte >= 0x80; }))
                    return fail(name() + " is an ASCII string with bytes beyond ASCII");
                if (std::find(text.begin(), text.end(), 0) != text.end())
                    return fail(name() + " is a string holding a NUL character");
            } else if (high == 0x6) {
                for (std::size_t i = 0; i < count; ++i) {
                    auto unit16 = static_cast<unsigned>(readUnsigned(pos + 2 * i, 2));
                    if (unit16 == 0)
                        return fail(name() + " is a string holding a NUL character");
                    bool highHalf = unit16 >= 0xD800 && unit16 <= 0xDBFF,
                         lowHalf = unit16 >= 0xDC00 && unit16 <= 0xDFFF;
                    // A high half must be followed directly by a low half; the pair is then
                    // skipped together. A high half at the very end, or a low half on its own,
                    // falls through to the failure below.
                    if (highHalf && i + 1 < count) {
                        auto next = static_cast<unsigned>(readUnsigned(pos + 2 * (i + 1), 2));
                        if (next >= 0xDC00 && next <= 0xDFFF) {
                            ++i;
                            continue;
                        }
                    }
                    if (highHalf || lowHalf)
                        return fail(name() + " is a string with an unpaired UTF-16 surrogate");
                }
            }
            return true;
        }

        bool unsupported(const std::string& name, std::uint8_t marker)
        {
            static constexpr char hex[] = "0123456789abcdef";
            return fail(name + " has a type that is not read (marker 0x" + hex[marker >> 4] + hex[marker & 0xF] + ")");
        }

        // Works for an array with i below the count, and for a dictionary with i below twice the
        // count, as readObject() has checked that much space.
        std::uint64_t reference(const Object& object, std::uint64_t i) const
        {
            return readUnsigned(object.refs + static_cast<std::size_t>(i) * m_refSize, m_refSize);
        }

        // Must pass before the target is used as an index into the offset table or into m_state.
        bool checkReference(std::uint64_t from, std::uint64_t to)
        {
            if (to < m_objectCount)
                return true;
            return fail("object " + std::to_string(from) + " refers to object " + std::to_string(to)
                + ", which does not exist");
        }

        // The children walked for depth and count: elements of an array, values of a dictionary.
        static std::uint64_t childCount(const Object& object)
        {
            return object.kind == Kind::Array || object.kind == Kind::Dict ? object.count : 0;
        }
        // All key references of a dictionary come before its value references. With 3 entries, the
        // keys are at 0 to 2 and the values at 3 to 5.
        static std::uint64_t childReference(const Object& object, std::uint64_t i)
        {
            return object.kind == Kind::Dict ? object.count + i : i;
        }

        // Dictionary keys are strings; they count as neither values nor levels.
        bool checkKeys(std::uint64_t index, const Object& object)
        {
            if (object.kind != Kind::Dict)
                return true;
            // Keys are read directly and not entered in m_state, so a string that serves as both
            // key and value is read again. They cannot close a cycle, because a string refers to
            // nothing.
            for (std::uint64_t i = 0; i < object.count; ++i) {
                std::uint64_t key = reference(object, i);
                Object keyObject;
                if (!checkReference(index, key) || !readObject(key, keyObject))
                    return false;
                if (keyObject.kind != Kind::String)
                    return fail("object " + std::to_string(index) + " is a dictionary with a key that is not a string");
            }
            return true;
        }

        // Opens an object as the new end of the path. Expects an existing index that is still
        // unvisited; it may move m_steps in memory, so references to its entries must not be used
        // afterwards.
        bool push(std::uint64_t index)
        {
            Object object;
            if (!readObject(index, object) || !checkKeys(index, object))
                return false;
            if (static_cast<int>(m_steps.size()) + 1 > m_limits.maximumDepth)
                return exceed("values nested deeper than " + std::to_string(m_limits.maximumDepth) + " levels");
            m_state[index] = Open;
            m_steps.push_back({ index, object });
            return true;
        }

        // Depth-first from the top object, each object read once; shared objects count once per reference.
        bool walk()
        {
            // The walk keeps its path in m_steps instead of recursing, so deep nesting costs no
            // call stack. Objects that the top object does not reach are never read, though they
            // did count toward the limit in readTrailer().
            m_state.assign(static_cast<std::size_t>(m_objectCount), Unvisited);
            m_values.assign(static_cast<std::size_t>(m_objectCount), 0);
            m_heights.assign(static_cast<std::size_t>(m_objectCount), 0);
            if (!push(m_topObject))
                return false;
            for (;;) {
                Step& step = m_steps.back();
                // Scalars and strings have no children and are finished on the first look.
                if (step.next == childCount(step.object)) {
                    auto index = static_cast<std::size_t>(step.index);
                    m_state[index] = Done;
                    m_values[index] = static_cast<std::uint32_t>(step.values);
                    m_heights[index] = static_cast<std::uint16_t>(step.height);
                    m_steps.pop_back();
                    if (m_steps.empty())
                        return true;
                    // The finished object has left the path, so the last entry is now its parent
                    // and receives its totals.
                    if (!add(m_steps.back(), index))
                        return false;
                    continue;
                }
                // "next" is advanced before push() is called, because push() may invalidate the
                // reference "step".
                std::uint64_t child = reference(step.object, childReference(step.object, step.next++));
                if (!checkReference(step.index, child))
                    return false;
                auto childIndex = static_cast<std::size_t>(child);
                if (m_state[childIndex] == Open)
                    return fail("object " + std::to_string(step.index) + " contains itself");
                // A shared object adds its stored totals again without being walked again. This
                // keeps the work small even if arrays that each hold the next one twice expand to
                // an exponential number of values.
                if (m_state[childIndex] == Done) {
                    if (!add(step, childIndex))
                        return false;
                    continue;
                }
                if (!push(child))
                    return false;
            }
        }

        // Adds a finished child to its parent, which must be the last entry of m_steps. An array
        // referring twice to the same string ends with 1 + 1 + 1 = 3 values.
        bool add(Step& parent, std::size_t child)
        {
            parent.values += m_values[child];
            parent.height = std::max(parent.height, m_heights[child] + 1);
            if (parent.values > m_limits.maximumValues)
                return exceed("more than " + std::to_string(m_limits.maximumValues) + " values");
            // push() checks only objects it opens, so a shared child met again at a deeper place
            // needs this test. With 3 entries on the path and a child of height 2, the parent's
            // height becomes 3, and 2 levels above it plus 3 make 5.
            if (static_cast<int>(m_steps.size()) - 1 + parent.height > m_limits.maximumDepth)
                return exceed("values nested deeper than " + std::to_string(m_limits.maximumDepth) + " levels");
            return true;
        }

        std::span<const std::uint8_t> m_bytes;
        PropertyListLimits m_limits;
        unsigned m_offsetSize {};
        unsigned m_refSize {};
        std::uint64_t m_objectCount {};
        std::uint64_t m_topObject {};
        std::size_t m_tableOffset {};
        std::vector<std::uint8_t> m_state;
        std::vector<std::uint32_t> m_values;
        std::vector<std::uint16_t> m_heights;
        std::vector<Step> m_steps;
        std::optional<Fault> m_fault;
    };

} // namespace

// Returns an empty optional if no fault was found. The text is expected to be XML already; the old
// text form is recognised just to give a clearer message.
std::optional<PropertyListFault> checkXmlPropertyList(std::string_view text, PropertyListLimits limits)
{
    return XmlChecker(text, limits).run();
}

// Returns an empty optional if no fault was found. Messages name objects by their index in the
// offset table, as there are no lines to refer to.
std::optional<PropertyListFault> checkBinaryPropertyList(std::span<const std::uint8_t> bytes, PropertyListLimits limits)
{
    return BinaryChecker(bytes, limits).run();
}

} // namespace plat::detail
