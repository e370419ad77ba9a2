/*
 * Turns XML property lists into Value trees and back. Reading runs on expat callbacks: start tags
 * push frames on a stack, text gathers in one buffer, and end tags pop a frame, build its value
 * and hand it to the parent. Small parsers turn the text of scalar elements into integers, reals,
 * dates and data. The first fault stops the parser; when expat itself refuses the input, the raw
 * text is looked at again to word the error. Writing is a recursive walk that shares the base64
 * alphabet and the calendar arithmetic with reading.
 */
#include "Platform/Foundation/Internal/PropertyListForms.h"

#include "Platform/Foundation/NumberText.h"
#include "Platform/Foundation/Text.h"

#include <expat.h>

#include <algorithm>
#include <charconv>
#include <cmath>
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
            // `text[end]` is the first byte left out. While it is a UTF-8 continuation byte the
            // cut would split a character, so it moves back: with a two-byte character at offsets
            // 39 and 40, 39 bytes are kept.
            std::size_t end = maximum;
            while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
                --end;
            result += text.substr(0, end);
            result += "\u2026";
        }
        return result + "\u201D";
    }

    // The four characters XML counts as white space. `std::isspace` would add vertical tab and
    // form feed and depend on the locale.
    bool isXmlSpace(char c)
    {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r';
    }
    bool isDigit(char c)
    {
        return c >= '0' && c <= '9';
    }
    // Picks names out of broken input for error texts; expat decides what a name really is. Bytes
    // from 0x80 up count, so a name with multi-byte UTF-8 characters is taken whole.
    bool isNameChar(char c)
    {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || isDigit(c) || c == '_' || c == ':' || c == '-'
            || c == '.' || static_cast<unsigned char>(c) >= 0x80;
    }
    bool isBlank(std::string_view text)
    {
        return std::all_of(text.begin(), text.end(), isXmlSpace);
    }

    // The result is a view into the caller's text, which must stay alive and unchanged while it is
    // used. Blank text gives an empty view.
    std::string_view trimmed(std::string_view text)
    {
        while (!text.empty() && isXmlSpace(text.front()))
            text.remove_prefix(1);
        while (!text.empty() && isXmlSpace(text.back()))
            text.remove_suffix(1);
        return text;
    }

    // Folds `a` alone, so `b` must be given in lower case.
    bool equalsIgnoringCase(std::string_view a, std::string_view b)
    {
        return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
            return (x >= 'A' && x <= 'Z' ? x + 32 : x) == y;
        });
    }

    // ---- Lexical forms ------------------------------------------------------------------------

    // Decimal without superfluous leading zeros (other readers take "010" for octal), or unsigned
    // hexadecimal; within [-2^63, 2^64 - 1].
    std::optional<Value> integerFrom(std::string_view text)
    {
        std::uint64_t magnitude = 0;
        // Succeeds when the digits are used up to the last one and fit 64 bits. `from_chars` takes
        // no plus sign, and no minus for an unsigned type, so "0x-1" fails here. The test for
        // empty digits refuses a lone "-".
        auto whole = [&](std::string_view digits, int base) {
            auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), magnitude, base);
            return !digits.empty() && ec == std::errc() && end == digits.data() + digits.size();
        };
        // "0x" alone falls through to the decimal form and fails there on the "x". So does
        // "-0x10", because the sign is taken off only further down.
        if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
            if (!whole(text.substr(2), 16))
                return std::nullopt;
            return Value(static_cast<unsigned long long>(magnitude));
        }
        bool negative = false;
        if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
            negative = text[0] == '-';
            text.remove_prefix(1);
        }
        // "0" passes; "00" and "-07" do not, as the sign is gone when the leading zero is looked
        // at.
        if (!std::all_of(text.begin(), text.end(), isDigit) || (text.size() > 1 && text[0] == '0') || !whole(text, 10))
            return std::nullopt;
        if (!negative)
            return Value(static_cast<unsigned long long>(magnitude));
        // The negative side reaches exactly 2^63, one more than the largest positive signed value.
        if (magnitude > (std::uint64_t(1) << 63))
            return std::nullopt;
        // Negating in unsigned arithmetic avoids signed overflow at the lower end: 0 - 2^63 wraps
        // to 2^63, and the cast makes that the lowest `long long`.
        return Value(static_cast<long long>(0 - magnitude));
    }

    // Decimal with an optional exponent, or the words for infinity and not-a-number.
    std::optional<double> realFrom(std::string_view text)
    {
        // The sign is taken off a second view used for checking; the conversion at the end still
        // gets the text with its sign.
        std::string_view unsignedText = text;
        bool negative = false;
        if (!unsignedText.empty() && (unsignedText[0] == '+' || unsignedText[0] == '-')) {
            negative = unsignedText[0] == '-';
            unsignedText.remove_prefix(1);
        }
        // A sign before "nan" is accepted and has no effect.
        if (equalsIgnoringCase(unsignedText, "nan"))
            return std::numeric_limits<double>::quiet_NaN();
        if (equalsIgnoringCase(unsignedText, "inf") || equalsIgnoringCase(unsignedText, "infinity"))
            return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
        // Digits before and after the point are counted together, so "5." and ".5" pass while "."
        // and "e5" have none and fail.
        std::size_t i = 0, digits = 0;
        while (i < unsignedText.size() && isDigit(unsignedText[i]))
            ++i, ++digits;
        if (i < unsignedText.size() && unsignedText[i] == '.') {
            ++i;
            while (i < unsignedText.size() && isDigit(unsignedText[i]))
                ++i, ++digits;
        }
        if (digits == 0)
            return std::nullopt;
        if (i < unsignedText.size() && (unsignedText[i] == 'e' || unsignedText[i] == 'E')) {
            ++i;
            if (i < unsignedText.size() && (unsignedText[i] == '+' || unsignedText[i] == '-'))
                ++i;
            std::size_t exponentDigits = 0;
            while (i < unsignedText.size() && isDigit(unsignedText[i]))
                ++i, ++exponentDigits;
            if (exponentDigits == 0)
                return std::nullopt;
        }
        // Whatever is left over refuses the text: "1.5x" stops at the "x", and so does "0x10". The
        // conversion below therefore sees nothing but the decimal grammar.
        if (i != unsignedText.size())
            return std::nullopt;
        return doubleValueOfString(text);
    }

    // Days from 1970-01-01 to a day of the proleptic Gregorian calendar, and back.
    std::int64_t daysFromCivil(std::int64_t year, unsigned month, unsigned day)
    {
        // Years are counted from March, which puts the leap day at the end of a year and lets one
        // formula give the days before a month. For 2001-01-01 the year becomes 2000, the era 5,
        // `yearOfEra` 0 and `dayOfYear` 306, so the result is 5 * 146097 + 306 - 719468 = 11323.
        year -= month <= 2;
        // Integer division rounds toward zero; the shift by 399 makes it round down. January of
        // year 0 counts as year -1, which gives era -1 and `yearOfEra` 399, not a negative number.
        std::int64_t era = (year >= 0 ? year : year - 399) / 400;
        auto yearOfEra = static_cast<unsigned>(year - era * 400);
        unsigned dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
        unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
        return era * 146097 + static_cast<std::int64_t>(dayOfEra) - 719468;
    }

    void civilFromDays(std::int64_t days, std::int64_t& year, unsigned& month, unsigned& day)
    {
        // Undoes `daysFromCivil`: 11323 becomes 730791, which is era 5 and `dayOfEra` 306. That is
        // `yearOfEra` 0 and month 10 counted from March, so January, and the year moves on from
        // 2000 to 2001.
        days += 719468;
        std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
        auto dayOfEra = static_cast<unsigned>(days - era * 146097);
        // The corrections take the leap days out before dividing by 365; otherwise days late in a
        // year would slip into the next one. The last term matters for day 146096 alone, the leap
        // day that ends the 400 years.
        unsigned yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
        unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
        unsigned shifted = (5 * dayOfYear + 2) / 153;
        day = dayOfYear - (153 * shifted + 2) / 5 + 1;
        month = shifted < 10 ? shifted + 3 : shifted - 9;
        year = static_cast<std::int64_t>(yearOfEra) + era * 400 + (month <= 2);
    }

    // `Date` counts seconds from this day while the calendar helpers count days from 1970, so
    // reading subtracts it and writing adds it back.
    constexpr std::int64_t referenceDay = 11323; // 2001-01-01

    // "YYYY-MM-DDTHH:MM:SSZ", a real calendar day and time of day.
    std::optional<Date> dateFrom(std::string_view text)
    {
        // A 'd' stands for a digit, the other characters for themselves. Once length and shape
        // agree, the fields can be read at fixed offsets without further checks.
        static constexpr std::string_view shape = "dddd-dd-ddTdd:dd:ddZ";
        if (text.size() != shape.size())
            return std::nullopt;
        for (std::size_t i = 0; i < shape.size(); ++i) {
            if (shape[i] == 'd' ? !isDigit(text[i]) : text[i] != shape[i])
                return std::nullopt;
        }
        auto number = [&](std::size_t at, std::size_t length) {
            int value = 0;
            for (std::size_t i = at; i < at + length; ++i)
                value = value * 10 + (text[i] - '0');
            return value;
        };
        int year = number(0, 4), month = number(5, 2), day = number(8, 2);
        int hour = number(11, 2), minute = number(14, 2), second = number(17, 2);
        // The month must be checked before it is used as an index into `daysInMonth`. A leap
        // second, written as 60, is refused.
        if (month < 1 || month > 12 || day < 1 || hour > 23 || minute > 59 || second > 59)
            return std::nullopt;
        static constexpr int daysInMonth[] = { 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 };
        // So 2000-02-29 is accepted and 1900-02-29 is not.
        bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
        if (day > daysInMonth[month - 1] + (month == 2 && leap ? 1 : 0))
            return std::nullopt;
        // 2001-01-02T00:00:10Z is day 1 and gives 86410 seconds; dates before 2001 come out
        // negative.
        std::int64_t days
            = daysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) - referenceDay;
        return Date { static_cast<double>(days * 86400 + hour * 3600 + minute * 60 + second) };
    }

    constexpr std::string_view base64Alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

    // Whole groups of four, white space anywhere, padding only at the end.
    std::optional<Data> dataFrom(std::string_view text)
    {
        Data bytes;
        // Enough for well-formed input; white space in the text only makes the estimate larger
        // than needed.
        bytes.reserve(text.size() / 4 * 3);
        std::uint32_t group = 0;
        std::size_t symbols = 0, padding = 0;
        for (char c : text) {
            if (isXmlSpace(c))
                continue;
            if (c == '=') {
                ++padding;
                continue;
            }
            // A symbol after a padding sign is refused here, which keeps padding at the end.
            std::size_t digit = base64Alphabet.find(c);
            if (digit == std::string_view::npos || padding > 0)
                return std::nullopt;
            // The group is not reset between rounds: older symbols are shifted out of the 32 bits
            // or cut off by the casts to a byte.
            group = group << 6 | static_cast<std::uint32_t>(digit);
            if (++symbols % 4 == 0) {
                bytes.push_back(static_cast<std::uint8_t>(group >> 16));
                bytes.push_back(static_cast<std::uint8_t>(group >> 8));
                bytes.push_back(static_cast<std::uint8_t>(group));
            }
        }
        // A single symbol left over would need three padding signs to fill its group, so the limit
        // of two refuses that case as well.
        if (padding > 2 || (symbols + padding) % 4 != 0)
            return std::nullopt;
        // "TQ==" leaves 19 << 6 | 16 = 1232, and 1232 >> 4 = 77 is its one byte. "TWE=" leaves
        // three symbols, 18 bits, whose two bytes sit above bit 10 and bit 2.
        std::size_t rest = symbols % 4; // 2 or 3 symbols before the padding: one or two bytes
        if (rest >= 2)
            bytes.push_back(static_cast<std::uint8_t>(group >> (rest == 2 ? 4 : 10)));
        if (rest == 3)
            bytes.push_back(static_cast<std::uint8_t>(group >> 2));
        return bytes;
    }

    // ---- Reading ------------------------------------------------------------------------------

    enum class Element { Plist, Array, Dict, Key, String, Integer, Real, Date, Data, True, False };

    struct ElementName {
        std::string_view name;
        Element element;
    };
    // `nameOf` uses the enum value as an index, so the rows must stay in the order of `Element`,
    // with one row for each enumerator.
    constexpr ElementName elementNames[] = {
        { "plist", Element::Plist },
        { "array", Element::Array },
        { "dict", Element::Dict },
        { "key", Element::Key },
        { "string", Element::String },
        { "integer", Element::Integer },
        { "real", Element::Real },
        { "date", Element::Date },
        { "data", Element::Data },
        { "true", Element::True },
        { "false", Element::False },
    };

    std::string_view nameOf(Element element)
    {
        return elementNames[static_cast<int>(element)].name;
    }

    // The text of these two is kept as it stands, white space included, and may hold CDATA
    // sections.
    bool holdsText(Element element)
    {
        return element == Element::Key || element == Element::String;
    }
    // The text of these is trimmed and parsed when the element ends.
    bool isScalar(Element element)
    {
        return element == Element::Integer || element == Element::Real || element == Element::Date
            || element == Element::Data;
    }
    bool isFlag(Element element)
    {
        return element == Element::True || element == Element::False;
    }

    // Serves one input, once. `run` hands the whole text to expat in a single call, so expat's
    // byte offsets are also offsets into `m_text`. The reader keeps a view of the text and a
    // reference to the fault, so both must outlive it.
    class XmlReader {
    public:
        XmlReader(std::string_view text, PropertyListLimits limits, Fault& fault)
            : m_text(text)
            , m_limits(limits)
            , m_fault(fault)
        {
        }

        std::optional<Value> run()
        {
            // The declared encoding is not followed: the form is UTF-8.
            XML_Parser parser = XML_ParserCreate("UTF-8");
            if (!parser) {
                fail("the XML parser could not be made");
                return std::nullopt;
            }
            m_parser = parser;
            XML_SetUserData(parser, this);
            XML_SetElementHandler(parser, &XmlReader::onStart, &XmlReader::onEnd);
            XML_SetCharacterDataHandler(parser, &XmlReader::onText);
            XML_SetCommentHandler(parser, &XmlReader::onComment);
            XML_SetProcessingInstructionHandler(parser, &XmlReader::onInstruction);
            XML_SetStartCdataSectionHandler(parser, &XmlReader::onCdata);
            XML_SetStartDoctypeDeclHandler(parser, &XmlReader::onDoctype);
            XML_SetSkippedEntityHandler(parser, &XmlReader::onSkippedEntity);
            XML_SetXmlDeclHandler(parser, &XmlReader::onDeclaration);
            // Whatever has no handler of its own still moves the mark that error texts start from.
            XML_SetDefaultHandlerExpand(parser, &XmlReader::onOther);
            bool parsed
                = XML_Parse(parser, m_text.data(), static_cast<int>(m_text.size()), XML_TRUE) != XML_STATUS_ERROR;
            // A handler that stops the parser makes `XML_Parse` return an error too, but then the
            // fault is already set. The description needs the parser's error code and position, so
            // it has to come before the parser is freed.
            if (!parsed && !m_failed)
                describeParserError();
            XML_ParserFree(parser);
            if (m_failed)
                return std::nullopt;
            return std::move(m_root);
        }

    private:
        // An open element. Containers gather their finished children here until the end tag turns
        // them into one `Value`. The line is that of the start tag, for faults that show up only
        // later.
        struct Frame {
            Element element {};
            int line {};
            bool hasValue {}; // <plist>: its root value has been seen
            bool keyPending {}; // <dict>: a key waits for its value
            std::string key;
            Array array;
            Dictionary dictionary;
        };

        // ---- Faults

        void fail(std::string text, std::optional<int> line = std::nullopt)
        {
            report(Fault::Kind::Corrupt, std::move(text), line);
        }
        void exceed(std::string text) { report(Fault::Kind::LimitExceeded, std::move(text), std::nullopt); }
        void report(Fault::Kind kind, std::string text, std::optional<int> line)
        {
            // The first fault wins; a later one would overwrite the cause with a consequence.
            if (m_failed)
                return;
            m_failed = true;
            int at = line ? *line : static_cast<int>(XML_GetCurrentLineNumber(m_parser));
            m_fault = Fault { kind, "line " + std::to_string(at) + ": " + std::move(text) };
            // `XML_FALSE` makes the stop final: the parse cannot be resumed, and `XML_Parse`
            // returns an error.
            XML_StopParser(m_parser, XML_FALSE);
        }

        // The line of a byte offset, counting line breaks as XML does (CR LF, CR and LF).
        int lineAt(std::size_t pos) const
        {
            int line = 1;
            for (std::size_t i = 0; i < pos && i < m_text.size(); ++i) {
                if (m_text[i] == '\n' || (m_text[i] == '\r' && (i + 1 >= m_text.size() || m_text[i + 1] != '\n')))
                    ++line;
            }
            return line;
        }

        // The bytes of the event being handled.
        std::string_view currentEvent() const
        {
            // Expat gives -1 when it has no position to report. Both clamps keep `substr` in
            // range, which would throw for a start past the end.
            auto at = static_cast<std::size_t>(std::max<XML_Index>(0, XML_GetCurrentByteIndex(m_parser)));
            auto count = static_cast<std::size_t>(std::max(0, XML_GetCurrentByteCount(m_parser)));
            return m_text.substr(std::min(at, m_text.size()), count);
        }
        // Every handler moves the mark past its event: a parser error lies in what follows it.
        void markEvent()
        {
            std::string_view event = currentEvent();
            // The event is a view into `m_text`, so the difference of the pointers is its offset.
            m_mark = static_cast<std::size_t>(event.data() - m_text.data()) + event.size();
        }

        // The pointer holds until the stack is next pushed or popped. Null means that no element
        // is open.
        Frame* top() { return m_stack.empty() ? nullptr : &m_stack.back(); }

        // Markup or text inside an element that holds none of it.
        bool refusedInside(bool comment)
        {
            // True means that a fault has been reported and the caller must stop. Outside the
            // root, and directly inside <plist>, <array> or <dict>, the answer is false.
            Frame* frame = top();
            if (!frame)
                return false;
            if (isFlag(frame->element)) {
                fail("<" + std::string(nameOf(frame->element)) + "> holds content");
                return true;
            }
            if (isScalar(frame->element) || (holdsText(frame->element) && !comment)) {
                fail("markup inside <" + std::string(nameOf(frame->element)) + ">");
                return true;
            }
            if (holdsText(frame->element)) {
                fail("a comment inside <" + std::string(nameOf(frame->element)) + ">");
                return true;
            }
            return false;
        }

        // ---- Handlers

        // A parser told to stop may still hand over an event or two; they are dropped.
        static XmlReader* live(void* data)
        {
            // Expat passes back the pointer given to `XML_SetUserData`. The handlers rely on null
            // after a fault: from then on the stack may lack the frame of a start tag that was
            // refused.
            auto* reader = static_cast<XmlReader*>(data);
            return reader->m_failed ? nullptr : reader;
        }

        static void XMLCALL onStart(void* data, const XML_Char* name, const XML_Char** attributes)
        {
            if (XmlReader* reader = live(data))
                reader->start(name, attributes);
        }
        static void XMLCALL onEnd(void* data, const XML_Char*)
        {
            if (XmlReader* reader = live(data))
                reader->end();
        }
        static void XMLCALL onText(void* data, const XML_Char* text, int length)
        {
            if (XmlReader* reader = live(data))
                reader->characters(std::string_view(text, static_cast<std::size_t>(length)));
        }
        static void XMLCALL onComment(void* data, const XML_Char*)
        {
            if (XmlReader* reader = live(data)) {
                // Between elements a comment is allowed and leaves no trace but the moved mark;
                // inside text, scalars and flags it is a fault.
                reader->markEvent();
                reader->refusedInside(true);
            }
        }
        static void XMLCALL onInstruction(void* data, const XML_Char*, const XML_Char*)
        {
            XmlReader* reader = live(data);
            if (!reader)
                return;
            reader->markEvent();
            // Instructions are accepted only ahead of the first element. `refusedInside` goes
            // first because it names the element that holds the instruction.
            if (!reader->refusedInside(false) && reader->m_seenElement)
                reader->fail("processing instruction after the root element began");
        }
        static void XMLCALL onCdata(void* data)
        {
            XmlReader* reader = live(data);
            if (!reader)
                return;
            reader->markEvent();
            // Kept for the case that the section is never closed: the parser then stops at the end
            // of the input, far from where the section began.
            reader->m_cdataLine = static_cast<int>(XML_GetCurrentLineNumber(reader->m_parser));
            Frame* frame = reader->top();
            // A section is welcome in keys and strings. Scalars and flags get their fault from
            // `refusedInside`, which leaves the containers for the message below.
            if (frame && !holdsText(frame->element) && !reader->refusedInside(false)) {
                std::string_view event = reader->currentEvent();
                reader->fail(
                    "unexpected markup " + quote(reader->m_text.substr(event.data() - reader->m_text.data(), 12)));
            }
        }
        static void XMLCALL onDoctype(void* data, const XML_Char*, const XML_Char*, const XML_Char*, int internalSubset)
        {
            XmlReader* reader = live(data);
            if (!reader)
                return;
            // A DOCTYPE that merely names an external definition passes. Nothing is loaded for it,
            // since no handler for external entities is set.
            reader->markEvent();
            // Declarations there could define entities that expand without bound.
            if (internalSubset)
                reader->fail("document type declarations with an internal subset are not read");
        }
        static void XMLCALL onSkippedEntity(void* data, const XML_Char* name, int)
        {
            // When the DOCTYPE names an external definition, expat does not treat an undeclared
            // entity as an error but reports it here. Without this handler the entity would
            // silently drop out of the text.
            if (XmlReader* reader = live(data))
                reader->fail("unknown entity " + quote("&" + std::string(name) + ";"));
        }
        static void XMLCALL onDeclaration(void* data, const XML_Char*, const XML_Char*, int)
        {
            if (XmlReader* reader = live(data))
                reader->markEvent();
        }
        static void XMLCALL onOther(void* data, const XML_Char*, int)
        {
            if (XmlReader* reader = live(data))
                reader->markEvent();
        }

        void start(std::string_view name, const XML_Char** attributes)
        {
            // Expat reports <array/> as a start and an end, just like <array></array>. Only the
            // raw bytes of the tag tell the two apart, so they are fetched here for the
            // `selfClosing` test.
            std::string_view tag = currentEvent();
            markEvent();
            int line = static_cast<int>(XML_GetCurrentLineNumber(m_parser));
            m_seenElement = true;
            if (refusedInside(false))
                return;
            // Other readers end a tag or a value at these, so such a file means different things
            // to different readers.
            for (const XML_Char** attribute = attributes; *attribute; attribute += 2) {
                // Expat hands over the value with references resolved, so a "&lt;" in the input is
                // caught here as well; a raw "<" is refused by expat itself.
                std::string_view value = attribute[1];
                if (value.find_first_of("<>") != std::string_view::npos)
                    return fail("an angle bracket inside an attribute value of <" + std::string(name) + ">");
                if (value.find_first_of("\"'") != std::string_view::npos)
                    return fail("a quote mark inside an attribute value of <" + std::string(name) + ">");
            }
            auto known = std::find_if(
                std::begin(elementNames), std::end(elementNames), [&](const ElementName& e) { return e.name == name; });
            if (known == std::end(elementNames))
                return fail("unknown element <" + std::string(name) + ">");
            Element element = known->element;
            bool selfClosing = tag.ends_with("/>");
            Frame* frame = top();
            switch (element) {
            case Element::Plist:
                // <plist> may only be the outermost element. It is optional: `deliver` also takes
                // a value that stands as the root by itself.
                if (frame || m_rootDone)
                    return fail("<plist> inside the property list");
                break;
            case Element::Key:
                if (!frame || frame->element != Element::Dict)
                    return fail("<key> outside a dictionary");
                if (frame->keyPending)
                    return fail("the key " + quote(frame->key) + " has no value");
                // Readers differ on it.
                if (selfClosing)
                    return fail("<key/> is not read; an empty key is written <key></key>");
                break;
            default:
                // A false result comes with a fault already reported, so leaving without pushing a
                // frame is fine.
                if (!beginValue(name))
                    return;
                // <data/> stands for empty data and <string/> for an empty string; integers, reals
                // and dates have no empty form.
                if (selfClosing && isScalar(element) && element != Element::Data)
                    return fail("empty <" + std::string(name) + ">");
                // Counted after `beginValue`, which adds one for the new value itself. `end` takes
                // it back.
                if (element == Element::Array || element == Element::Dict)
                    ++m_containers;
                break;
            }
            // One buffer is enough, because elements that gather text accept no child elements.
            // Clearing it here also gives it a known state after `end` has moved its contents
            // away.
            m_buffer.clear();
            // Growing the stack may move the frames in memory, so `frame` must not be used from
            // here on.
            Frame& opened = m_stack.emplace_back();
            opened.element = element;
            opened.line = line;
        }

        bool beginValue(std::string_view name)
        {
            // Runs before the new element has a frame, so the top one is its parent. Keys do not
            // come through here, which keeps them out of the depth and the count.
            if (Frame* frame = top()) {
                if (frame->element == Element::Plist && frame->hasValue) {
                    fail("<" + std::string(name) + "> after the root value");
                    return false;
                }
                if (frame->element == Element::Dict && !frame->keyPending) {
                    fail("<" + std::string(name) + "> in a dictionary without a <key> before it");
                    return false;
                }
            }
            // With a maximum depth of 2, an integer in an array passes (1 + 1), but one in an
            // array inside an array does not (2 + 1).
            if (m_containers + 1 > m_limits.maximumDepth) {
                exceed("values nested deeper than " + std::to_string(m_limits.maximumDepth) + " levels");
                return false;
            }
            if (++m_values > m_limits.maximumValues) {
                exceed("more than " + std::to_string(m_limits.maximumValues) + " values");
                return false;
            }
            return true;
        }

        void end()
        {
            markEvent();
            // There is a frame to pop: a start tag that pushed none has failed, and `live` drops
            // the events after that. It is popped first so that `deliver` finds the parent on top.
            Frame frame = std::move(m_stack.back());
            m_stack.pop_back();
            std::string_view name = nameOf(frame.element);
            switch (frame.element) {
            case Element::Plist:
                if (!frame.hasValue)
                    return fail("the property list holds no value");
                // With a <plist> the root is done at its end tag, not at its value: comments and
                // white space may still follow the value.
                m_rootDone = true;
                return;
            case Element::Key:
                // `start` opens a key only directly inside a dictionary, so the frame below is
                // that dictionary. The key waits there until `deliver` stores it with its value.
                m_stack.back().keyPending = true;
                m_stack.back().key = std::move(m_buffer);
                return;
            case Element::Array:
                --m_containers;
                return deliver(Value(std::move(frame.array)));
            case Element::Dict:
                --m_containers;
                if (frame.keyPending)
                    return fail("the key " + quote(frame.key) + " has no value");
                return deliver(Value(std::move(frame.dictionary)));
            case Element::String:
                return deliver(Value(std::move(m_buffer)));
            case Element::True:
            case Element::False:
                return deliver(Value(frame.element == Element::True));
            default:
                break;
            }
            // A view into `m_buffer`, which must therefore stay unchanged until the fault below
            // has quoted it.
            std::string_view text = trimmed(m_buffer);
            std::optional<Value> value;
            const char* kind = "";
            switch (frame.element) {
            case Element::Integer:
                value = integerFrom(text);
                kind = "an integer in the 64-bit range";
                break;
            case Element::Real:
                if (auto real = realFrom(text))
                    value = Value(*real);
                kind = "a real number";
                break;
            case Element::Date:
                if (auto date = dateFrom(text))
                    value = Value(*date);
                kind = "a date of the form YYYY-MM-DDTHH:MM:SSZ";
                break;
            // Of the elements that get this far, only <data> is left.
            default:
                if (auto bytes = dataFrom(text))
                    value = Value(std::move(*bytes));
                kind = "base64 data";
                break;
            }
            // The fault names the line of the start tag, since the text may run over several
            // lines.
            if (!value)
                return fail("<" + std::string(name) + "> holds " + quote(text) + ", which is not " + kind, frame.line);
            deliver(std::move(*value));
        }

        void deliver(Value value)
        {
            // Called with the finished element already popped. Text, scalar and flag elements
            // accept no children, so a parent that is neither <plist> nor <array> is a dictionary
            // with a key waiting.
            Frame* frame = top();
            if (!frame) {
                m_root = std::move(value);
                m_rootDone = true;
            } else if (frame->element == Element::Plist) {
                m_root = std::move(value);
                frame->hasValue = true;
            } else if (frame->element == Element::Array) {
                frame->array.push_back(std::move(value));
            } else {
                // A key given twice: the last one wins.
                frame->dictionary.insert_or_assign(frame->dictionary.end(), std::move(frame->key), std::move(value));
                // The next value in this dictionary needs a key of its own; `beginValue` refuses
                // it otherwise.
                frame->keyPending = false;
            }
        }

        void characters(std::string_view text)
        {
            // `text` comes with references resolved and line breaks made uniform. The event gives
            // the matching place in the raw input, which the fault below needs.
            std::string_view event = currentEvent();
            markEvent();
            Frame* frame = top();
            if (frame && (holdsText(frame->element) || isScalar(frame->element))) {
                // Appended, not assigned: expat may hand over one run of text in several calls,
                // for instance around line breaks and references.
                m_buffer += text;
                return;
            }
            // White space between elements is dropped. As this comes before the flag test, <true>
            // </true> is accepted too.
            if (isBlank(text))
                return;
            if (frame && isFlag(frame->element))
                return fail("<" + std::string(nameOf(frame->element)) + "> holds content");
            // Leading white space is skipped in the raw input, so that the quote and the line
            // belong to the first visible character and not to the line break before it.
            std::size_t at = static_cast<std::size_t>(event.data() - m_text.data());
            while (at < m_text.size() && isXmlSpace(m_text[at]))
                ++at;
            fail("unexpected text " + quote(m_text.substr(at, 20)), lineAt(at));
        }

        // ---- Parser errors: what the input holds where the parser stopped

        void describeParserError()
        {
            // Runs when expat refused the input and no handler had reported a fault. The tests go
            // from the specific to the general, and the first that fits gives the text, so their
            // order matters.
            XML_Error code = XML_GetErrorCode(m_parser);
            auto stop = static_cast<std::size_t>(std::max<XML_Index>(0, XML_GetCurrentByteIndex(m_parser)));
            int stopLine = static_cast<int>(XML_GetCurrentLineNumber(m_parser));
            // Comes first because a forbidden byte can stand in a tag, a comment or text, and
            // would otherwise be blamed on that markup.
            if (std::string reason = badCharacter(stop); !reason.empty())
                return fail(reason, stopLine);
            // Expat uses this code also when the input ends with elements still open. The
            // innermost of them is named, with the line where it began.
            if (code == XML_ERROR_NO_ELEMENTS && !m_stack.empty())
                return fail("<" + std::string(nameOf(m_stack.back().element)) + "> is not closed", m_stack.back().line);
            if (code == XML_ERROR_NO_ELEMENTS && !m_seenElement)
                return fail("no XML property list found", stopLine);
            if (code == XML_ERROR_UNCLOSED_CDATA_SECTION)
                return fail("a CDATA section is not closed", m_cdataLine);
            // What expat refused begins after the last handled event and the white space behind
            // it. The code below judges it by its first characters, so longer openings such as
            // "<!--" and "<!DOCTYPE" must be tried before the plain "<!".
            std::size_t at = std::min(m_mark, m_text.size());
            while (at < stop && isXmlSpace(m_text[at]))
                ++at;
            std::string_view rest = m_text.substr(at);
            int line = lineAt(at);
            if (code == XML_ERROR_JUNK_AFTER_DOC_ELEMENT) {
                if (rest.size() > 1 && rest[0] == '<' && isNameChar(rest[1]))
                    return fail("<" + std::string(nameAt(at + 1)) + "> after the root value", line);
                if (rest.starts_with("<!DOCTYPE"))
                    return fail("<!DOCTYPE> after the root element began", line);
                return fail("text after the root value", line);
            }
            if (rest.starts_with("<!--"))
                return fail(code == XML_ERROR_UNCLOSED_TOKEN ? "a comment is not closed" : "malformed comment", line);
            if (rest.starts_with("<?"))
                return fail(code == XML_ERROR_UNCLOSED_TOKEN ? "a processing instruction is not closed"
                                                             : "malformed processing instruction",
                    line);
            // These openings are sound in themselves and the trouble lies further in, so the quote
            // starts where the parser stopped.
            if (rest.starts_with("<!DOCTYPE") || rest.starts_with("<![CDATA["))
                return fail("unexpected text " + quote(m_text.substr(stop, 20)), stopLine);
            if (rest.starts_with("<!"))
                return fail("unexpected markup " + quote(rest.substr(0, 12)), line);
            if (rest.starts_with("</"))
                return describeEndTag(at, line);
            if (rest.size() > 1 && rest[0] == '<' && isNameChar(rest[1]))
                return fail(describeStartTag(at), line);
            if (rest.starts_with("<"))
                return fail("unexpected \u201C<\u201D", line);
            if (rest.starts_with("&"))
                return fail(describeEntity(at), line);
            // Braces and parentheses open the dictionaries and arrays of the older text form. The
            // hint is given only before the first element; later they are ordinary stray text.
            if (!m_seenElement && (rest.starts_with("{") || rest.starts_with("(")))
                return fail("property lists in the old text form are not read", line);
            if (m_rootDone)
                return fail("text after the root value", line);
            fail("unexpected text " + quote(rest.substr(0, 20)), line);
        }

        // A character XML cannot hold at `pos`, said in words; empty when the byte there is fine.
        std::string badCharacter(std::size_t pos) const
        {
            if (pos >= m_text.size())
                return {};
            auto byte = static_cast<unsigned char>(m_text[pos]);
            if (byte == 0)
                return "the text holds a NUL byte";
            // The two hexadecimal digits come from the halves of the byte: 0x0B gives U+000B. Tab,
            // line feed and carriage return are the control characters XML allows.
            if (byte < 0x20 && !isXmlSpace(static_cast<char>(byte)))
                return "the text holds the control character U+00" + std::string(1, "0123456789ABCDEF"[byte >> 4])
                    + "0123456789ABCDEF"[byte & 0xF] + ", which XML does not allow";
            if (byte < 0x80)
                return {};
            std::string_view rest = m_text.substr(pos, 4);
            // The length follows from the lead byte. A stray continuation byte is also given 2 and
            // left to `isValidUTF8`; a sequence cut off by the end of the text fails on its size.
            std::size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : 2;
            if (rest.size() < length || !isValidUTF8(rest.substr(0, length)))
                return "the text is not valid UTF-8";
            // These two are well-formed UTF-8, so the test above lets them through, yet XML
            // excludes both code points.
            if (rest.starts_with("\xEF\xBF\xBE") || rest.starts_with("\xEF\xBF\xBF"))
                return std::string("the text holds ") + (rest[2] == '\xBE' ? "U+FFFE" : "U+FFFF")
                    + ", which XML does not allow";
            return {};
        }

        std::string_view nameAt(std::size_t pos) const
        {
            // Gives an empty view when no name starts at `pos`. `pos` may equal the size of the
            // text but not exceed it, as `substr` would throw.
            std::size_t end = pos;
            while (end < m_text.size() && isNameChar(m_text[end]))
                ++end;
            return m_text.substr(pos, end - pos);
        }

        void describeEndTag(std::size_t at, int line)
        {
            std::string_view found = nameAt(at + 2);
            if (m_stack.empty())
                return fail("unexpected end tag", line);
            // The usual cause is a misspelt or missing end tag, so the text names both elements
            // and the line where the open one began.
            const Frame& open = m_stack.back();
            std::string_view name = nameOf(open.element);
            if (found != name)
                return fail("</" + std::string(found) + "> does not close <" + std::string(name) + "> (line "
                        + std::to_string(open.line) + ")",
                    line);
            // The names agree, so the trouble comes after the name, as in </dict x>.
            fail("malformed end tag </" + std::string(name) + ">", line);
        }

        // What is wrong with the start tag at `at`, which the parser refused.
        std::string describeStartTag(std::size_t at) const
        {
            std::string name(nameAt(at + 1));
            std::size_t pos = at + 1 + name.size();
            auto skipSpace = [&] {
                while (pos < m_text.size() && isXmlSpace(m_text[pos]))
                    ++pos;
            };
            // Steps over one attribute per round and returns at the first that breaks the form
            // name="value". A round that does not return moves `pos` forward, so the loop ends.
            for (;;) {
                skipSpace();
                if (pos >= m_text.size())
                    return "the tag <" + name + "> is not closed";
                // The attributes have the right shape up to the end of the tag, so the reason is
                // one this walk does not look for, such as an attribute given twice. Expat's own
                // words are used for it.
                if (m_text[pos] == '>' || m_text.substr(pos).starts_with("/>"))
                    return "malformed tag <" + name + "> (" + XML_ErrorString(XML_GetErrorCode(m_parser)) + ")";
                if (nameAt(pos).empty())
                    return "malformed tag <" + name + ">";
                pos += nameAt(pos).size();
                skipSpace();
                if (pos >= m_text.size() || m_text[pos] != '=')
                    return "malformed attribute in <" + name + ">";
                ++pos;
                skipSpace();
                if (pos >= m_text.size() || (m_text[pos] != '"' && m_text[pos] != '\''))
                    return "unquoted attribute value in <" + name + ">";
                std::size_t close = m_text.find(m_text[pos], pos + 1);
                if (close == std::string_view::npos)
                    return "an attribute value is not closed";
                std::string_view value = m_text.substr(pos + 1, close - pos - 1);
                // In <plist version="1.0> followed by <dict a="x">, the next quote mark is the one
                // after a=, so the value holds ">" before "<" and counts as unclosed. A value like
                // "a<b" has no ">" before its "<" and gets the other text.
                if (value.find('<') != std::string_view::npos) {
                    // A value running into the next tag was not closed where it was meant to be.
                    if (value.find('>') != std::string_view::npos && value.find('>') < value.find('<'))
                        return "an attribute value is not closed";
                    return "an angle bracket inside an attribute value of <" + name + ">";
                }
                pos = close + 1;
            }
        }

        std::string describeEntity(std::size_t at) const
        {
            // A semicolon more than 12 bytes away is taken to belong to other text, so a bare "&"
            // in a sentence is called malformed, while "&nbsp;" is called unknown and quoted
            // whole.
            std::size_t semicolon = m_text.find(';', at);
            if (semicolon == std::string_view::npos || semicolon - at > 12)
                return "malformed entity " + quote(m_text.substr(at, 12));
            return "unknown entity " + quote(m_text.substr(at, semicolon + 1 - at));
        }

        std::string_view m_text;
        PropertyListLimits m_limits;
        Fault& m_fault;
        XML_Parser m_parser {};
        std::vector<Frame> m_stack;
        std::string m_buffer; // the text of the open <key>, <string> or scalar
        std::optional<Value> m_root;
        // The byte offset just past the last handled event, where the search for a parser error
        // begins.
        std::size_t m_mark {};
        int m_cdataLine { 1 };
        // The number of open arrays and dictionaries; <plist> does not count toward the depth.
        int m_containers {};
        std::uint64_t m_values {};
        bool m_seenElement {};
        // Set at </plist>, or with the value itself when there is no <plist>. Text found after it
        // is described as following the root value.
        bool m_rootDone {};
        bool m_failed {};
    };

    // ---- Writing ------------------------------------------------------------------------------

    class XmlWriter {
    public:
        // Good for one call, since the output is moved out at the end. The root stands at the same
        // indent as <plist>, so its depth is 0.
        Data run(const Value& value)
        {
            append("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n");
            write(value, 0);
            append("</plist>\n");
            return std::move(m_out);
        }

    private:
        void append(std::string_view text) { m_out.insert(m_out.end(), text.begin(), text.end()); }
        void indent(int depth) { m_out.insert(m_out.end(), static_cast<std::size_t>(depth), '\t'); }

        // Texts of strings and keys are escaped; numbers and dates have nothing to escape.
        void element(int depth, std::string_view name, std::string_view text, bool escaped = false)
        {
            // The text stays on one line with both tags: a reader would take line breaks or tabs
            // inside <string> or <key> as part of the text.
            indent(depth);
            append("<");
            append(name);
            append(">");
            if (escaped)
                appendEscaped(text);
            else
                append(text);
            append("</");
            append(name);
            append(">\n");
        }

        // Carriage returns as references: a reader turns a raw one, or CR LF, into a line feed.
        void appendEscaped(std::string_view text)
        {
            // Marks the first byte not yet written, so stretches without special characters are
            // copied in one go. For "a<b" this writes "a", then "&lt;", moves to 2 and writes "b"
            // after the loop.
            std::size_t start = 0;
            for (std::size_t i = 0; i < text.size(); ++i) {
                std::string_view entity;
                switch (text[i]) {
                case '&':
                    entity = "&amp;";
                    break;
                case '<':
                    entity = "&lt;";
                    break;
                // Escaped because "]]>" may not appear in the text of an element.
                case '>':
                    entity = "&gt;";
                    break;
                case '\r':
                    entity = "&#13;";
                    break;
                default:
                    continue;
                }
                append(text.substr(start, i - start));
                append(entity);
                start = i + 1;
            }
            append(text.substr(start));
        }

        static std::string realText(double value)
        {
            // These words are ones `realFrom` accepts, so the special values survive being written
            // and read again.
            if (std::isnan(value))
                return "nan";
            if (std::isinf(value))
                return value < 0 ? "-infinity" : "+infinity";
            return formatReal(value);
        }

        static std::string dateText(double seconds)
        {
            // The form has no fractions, so they are dropped toward the earlier second: 1.5
            // becomes 1 and -0.5 becomes -1.
            auto whole = static_cast<std::int64_t>(std::floor(seconds));
            // Rounds down before the reference day too, so the second of the day stays in 0 to
            // 86399. For -1 the day is -1 and the second 86399, which is 2000-12-31T23:59:59Z.
            std::int64_t days = whole >= 0 ? whole / 86400 : (whole - 86399) / 86400;
            std::int64_t second = whole - days * 86400;
            std::int64_t year = 0;
            unsigned month = 0, day = 0;
            civilFromDays(days + referenceDay, year, month, day);
            char text[24];
            // Writes exactly two digits and so needs a value from 0 to 99; for the year this means
            // 0 to 9999, which the caller must have made sure of.
            auto two = [&](int at, std::int64_t value) {
                text[at] = static_cast<char>('0' + value / 10);
                text[at + 1] = static_cast<char>('0' + value % 10);
            };
            two(0, year / 100);
            two(2, year % 100);
            text[4] = '-';
            two(5, month);
            text[7] = '-';
            two(8, day);
            text[10] = 'T';
            two(11, second / 3600);
            text[13] = ':';
            two(14, second / 60 % 60);
            text[16] = ':';
            two(17, second % 60);
            text[19] = 'Z';
            // The array has no terminating NUL, so the length is given.
            return std::string(text, 20);
        }

        // Base64 in lines of sixty symbols, each on a line of its own at the element's depth.
        void data(int depth, const Data& bytes)
        {
            indent(depth);
            append("<data>\n");
            std::string line;
            // Each round takes up to three bytes and adds four symbols. Empty data skips the loop
            // and gives just the two tags.
            for (std::size_t i = 0; i < bytes.size(); i += 3) {
                std::uint32_t group = std::uint32_t(bytes[i]) << 16;
                std::size_t count = std::min<std::size_t>(3, bytes.size() - i);
                if (count > 1)
                    group |= std::uint32_t(bytes[i + 1]) << 8;
                if (count > 2)
                    group |= bytes[i + 2];
                // One byte needs two symbols and two bytes need three, hence `k <= count`; the
                // rest is padding. The single byte 77 gives the group 0x4D0000, the symbols 19 and
                // 16, and so "TQ==".
                for (std::size_t k = 0; k < 4; ++k)
                    line += k <= count ? base64Alphabet[(group >> (18 - 6 * k)) & 0x3F] : '=';
                // Sixty is a multiple of four, so the length hits it exactly after 45 bytes. The
                // second test writes out the last, shorter line.
                if (line.size() == 60 || i + 3 >= bytes.size()) {
                    indent(depth);
                    append(line);
                    append("\n");
                    line.clear();
                }
            }
            indent(depth);
            append("</data>\n");
        }

        void write(const Value& value, int depth)
        {
            // The type decides which accessor may be used: the pointers from the `...If` calls
            // below are dereferenced without a check.
            switch (value.type()) {
            case Value::Type::Bool:
                indent(depth);
                append(value.boolValue() ? "<true/>\n" : "<false/>\n");
                return;
            case Value::Type::Integer:
                return element(depth, "integer", std::to_string(value.integerValue()));
            case Value::Type::Unsigned:
                return element(depth, "integer", std::to_string(value.unsignedValue()));
            case Value::Type::Real:
                return element(depth, "real", realText(value.doubleValue()));
            case Value::Type::String:
                return element(depth, "string", *value.stringIf(), true);
            case Value::Type::Data:
                return data(depth, *value.dataIf());
            case Value::Type::Date:
                return element(depth, "date", dateText(value.dateIf()->secondsSinceReferenceDate));
            case Value::Type::Array: {
                const Array& elements = *value.arrayIf();
                indent(depth);
                // The short form is one the reader accepts for arrays and dictionaries alike.
                if (elements.empty())
                    return append("<array/>\n");
                append("<array>\n");
                for (const Value& item : elements)
                    write(item, depth + 1);
                indent(depth);
                return append("</array>\n");
            }
            case Value::Type::Dictionary: {
                const Dictionary& entries = *value.dictionaryIf();
                indent(depth);
                if (entries.empty())
                    return append("<dict/>\n");
                append("<dict>\n");
                // A key and its value go out as neighbours at the same depth; the reader pairs
                // them by this order alone.
                for (const auto& [key, item] : entries) {
                    element(depth + 1, "key", key, true);
                    write(item, depth + 1);
                }
                indent(depth);
                return append("</dict>\n");
            }
            // Types without an XML form write nothing. Inside a dictionary that would leave a key
            // without its value, so such values must be turned away before writing.
            default:
                return;
            }
        }

        Data m_out;
    };

} // namespace

std::optional<Value> readXmlPropertyList(std::string_view text, PropertyListLimits limits, PropertyListFault& fault)
{
    return XmlReader(text, limits, fault).run();
}

Data writeXmlPropertyList(const Value& value)
{
    return XmlWriter().run(value);
}

} // namespace plat::detail
