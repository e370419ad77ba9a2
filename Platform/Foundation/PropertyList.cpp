/*
 * Reads property lists in binary or XML form into Value trees and writes them back, leaving the
 * encoding itself to the detail functions. Reading picks the form from the first bytes, sets
 * limits on depth, values and size, and turns a reader's fault into an Error. Writing first walks
 * the whole tree with WritableCheck, and only a tree that passes reaches a writer. The file
 * variants wrap these same paths and add the file access.
 */
#include "Platform/Foundation/PropertyList.h"

#include "Platform/Foundation/FileIO.h"
#include "Platform/Foundation/Internal/PropertyListForms.h"
#include "Platform/Foundation/Text.h"

#include <algorithm>
#include <cmath>

namespace plat {

namespace {

    constexpr std::string_view binaryMagic = "bplist00";

    Error makeError(PropertyList::ErrorCode code, std::string text)
    {
        return Error::make(std::string(ErrorDomain::PropertyList), code, std::move(text));
    }

    std::optional<Value> readBytes(const Data& bytes, PropertyList::Format* format, Error* error)
    {
        // Gives each failure below one expression that both fills in the error and yields the
        // empty result.
        auto failWith = [&](PropertyList::ErrorCode code, std::string text) -> std::optional<Value> {
            setError(error, makeError(code, std::move(text)));
            return std::nullopt;
        };
        if (bytes.empty())
            return failWith(PropertyList::Corrupt, "The property list is empty.");
        if (bytes.size() > PropertyList::MaximumBytes)
            return failWith(PropertyList::LimitExceeded,
                "The property list is larger than " + std::to_string(PropertyList::MaximumBytes) + " bytes.");

        // A view onto the caller's bytes, not a copy, so it is valid only as long as they are.
        std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        detail::PropertyListLimits limits { PropertyList::MaximumDepth, PropertyList::MaximumValues,
            PropertyList::MaximumBytes };
        detail::PropertyListFault fault;
        std::optional<Value> value;
        std::string_view form;
        // Matches the prefix without the version, so a binary file of another version gets a
        // message about its version and is not tried as XML. The format is reported before
        // parsing, so a caller learns it even when reading fails.
        if (text.starts_with("bplist")) {
            form = "binary";
            if (format)
                *format = PropertyList::Format::Binary;
            if (!text.starts_with(binaryMagic))
                return failWith(PropertyList::Corrupt,
                    "The binary property list has a version that is not read (\u201C" + std::string(text.substr(0, 8))
                        + "\u201D).");
            // Without shared objects a binary file holds fewer values than bytes; shared ones
            // multiply, so a tiny file could otherwise stand for millions of values.
            limits.maximumValues = std::min<std::uint64_t>(limits.maximumValues, 8 * std::uint64_t(bytes.size()));
            // By the limit above, a file of 100 bytes may yield at most 800 values, or fewer if
            // MaximumValues is lower.
            value = detail::readBinaryPropertyList(bytes, limits, fault);
        } else {
            form = "XML";
            if (format)
                *format = PropertyList::Format::XML;
            // A UTF-8 byte order mark is skipped so that the reader starts at the markup itself.
            // The two UTF-16 marks are recognised only to give a clearer message.
            if (text.starts_with("\xEF\xBB\xBF"))
                text.remove_prefix(3);
            else if (text.starts_with("\xFF\xFE") || text.starts_with("\xFE\xFF"))
                return failWith(PropertyList::Corrupt, "The XML property list is in UTF-16, which is not read.");
            value = detail::readXmlPropertyList(text, limits, fault);
        }
        if (!value) {
            return failWith(fault.kind == detail::PropertyListFault::Kind::LimitExceeded ? PropertyList::LimitExceeded
                                                                                         : PropertyList::Corrupt,
                "The " + std::string(form) + " property list cannot be read: " + fault.text + ".");
        }
        return value;
    }

    // ---- Writing -----------------------------------------------------------------------------

    // Years 1000 to 9999 as seconds since 2001: the range the XML form writes as YYYY.
    constexpr double earliestXmlDate = -31588531200.0;
    // The last second of 9999. The bound is inclusive, because checkDate drops fractions before
    // comparing.
    constexpr double latestXmlDate = 252423993599.0;

    // Finds what the form cannot hold, and counts what the binary form will make of the rest.
    class WritableCheck {
    public:
        explicit WritableCheck(PropertyList::Format format)
            : m_format(format)
        {
        }

        // Walks the tree depth first and stops at the first fault. The root is depth 1, and each
        // array or dictionary adds one level for its contents. On failure every enclosing call
        // adds its own step to the path through at().
        bool check(const Value& value, int depth)
        {
            if (depth > PropertyList::MaximumDepth)
                return fail("values nested deeper than " + std::to_string(PropertyList::MaximumDepth) + " levels");
            // Containers count as values too, while dictionary keys count only as objects. A
            // dictionary with two string entries makes 3 values and 5 objects.
            if (++m_values > PropertyList::MaximumValues)
                return fail("more than " + std::to_string(PropertyList::MaximumValues) + " values");
            ++m_objects;
            switch (value.type()) {
            case Value::Type::Null:
                return fail("a null value cannot be written");
            case Value::Type::Object:
                return fail("an object cannot be written");
            case Value::Type::String:
                return checkText(*value.stringIf(), "a string");
            case Value::Type::Date:
                return checkDate(value.dateIf()->secondsSinceReferenceDate);
            case Value::Type::Array: {
                const Array& elements = *value.arrayIf();
                for (std::size_t i = 0; i < elements.size(); ++i) {
                    if (!check(elements[i], depth + 1))
                        return at(std::to_string(i));
                }
                return true;
            }
            case Value::Type::Dictionary:
                for (const auto& [key, element] : *value.dictionaryIf()) {
                    ++m_objects;
                    // The key is tested before its element. Either fault is located by the key, so
                    // a bad key is named by itself.
                    if (!checkText(key, "a dictionary key") || !check(element, depth + 1))
                        return at(key);
                }
                return true;
            default:
                return true;
            }
        }

        /// After a successful check: the objects of the binary form, one per value and per key.
        /// The reader refuses more objects than values it allows.
        bool checkObjectCount()
        {
            if (m_format == PropertyList::Format::Binary && m_objects > PropertyList::MaximumValues)
                return fail("more than " + std::to_string(PropertyList::MaximumValues)
                    + " objects (values and dictionary keys)");
            return true;
        }
        // Meaningful only after check() has succeeded, since a failed walk stops counting early.
        std::uint64_t objects() const { return m_objects; }

        /// What could not be written, and where: "/key/3" from the root.
        Error error() const
        {
            std::string text = "Cannot write the property list: " + m_fault;
            // The path is empty when the root itself is at fault or when the object count is too
            // high, so no place is named then.
            if (!m_where.empty())
                text += " (at \u201C" + m_where + "\u201D)";
            return makeError(PropertyList::Unwritable, text + ".");
        }

    private:
        bool fail(std::string text)
        {
            m_fault = std::move(text);
            return false;
        }

        // Steps are put in front because the calls unwind from the inside out. For element 3 of
        // the array under "a", the path is first "/3" and then "/a/3".
        bool at(const std::string& step)
        {
            m_where = "/" + step + m_where;
            return false;
        }

        bool checkText(const std::string& text, std::string_view what)
        {
            // NUL characters and invalid UTF-8 are refused for both forms; the tests after the
            // format check apply to XML alone.
            if (text.find('\0') != std::string::npos)
                return fail(std::string(what) + " holds a NUL character");
            if (!isValidUTF8(text))
                return fail(std::string(what) + " is not valid UTF-8");
            if (m_format != PropertyList::Format::XML)
                return true;
            // XML 1.0 has no way to write the other C0 controls, nor the two noncharacters U+FFFE
            // and U+FFFF; readers refuse a file holding them.
            for (char c : text) {
                // The cast is needed where char is signed: bytes of non-ASCII characters would be
                // negative there and pass for control characters.
                if (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n' && c != '\r')
                    return fail(std::string(what) + " holds a control character, which the XML form cannot hold");
            }
            // Searching for raw bytes is sound only because the text was found to be valid UTF-8
            // above, where such a sequence cannot straddle two characters.
            for (std::string_view nonCharacter : { "\xEF\xBF\xBE", "\xEF\xBF\xBF" }) {
                if (text.find(nonCharacter) != std::string::npos)
                    return fail(std::string(what) + " holds U+" + (nonCharacter[2] == '\xBE' ? "FFFE" : "FFFF")
                        + ", which the XML form cannot hold");
            }
            return true;
        }

        bool checkDate(double seconds)
        {
            if (m_format == PropertyList::Format::XML) {
                // Whole seconds, rounded down as a calendar reading does.
                seconds = std::floor(seconds);
                // Written as a negated range test so that NaN, for which both comparisons are
                // false, is refused as well. A time of 252423993599.7 is floored to the bound and
                // passes. The binary form takes any date here.
                if (!(seconds >= earliestXmlDate && seconds <= latestXmlDate))
                    return fail("a date outside the years 1000 to 9999 cannot be written as XML");
            }
            return true;
        }

        PropertyList::Format m_format;
        std::uint64_t m_values {};
        std::uint64_t m_objects {};
        std::string m_fault;
        std::string m_where;
    };

} // namespace

std::optional<Value> PropertyList::read(const Data& bytes, Format* format, Error* error)
{
    return readBytes(bytes, format, error);
}

std::optional<Value> PropertyList::readFile(const std::string& path, Format* format, Error* error)
{
    auto bytes = readFileContents(path, MaximumBytes, error);
    if (!bytes)
        return std::nullopt;
    // Parsing reports into a separate error so that the path can be put before its description. A
    // failure to read the file itself has already been reported through the caller's error.
    Error parseError;
    auto value = readBytes(*bytes, format, &parseError);
    if (!value && error) {
        // Starts from the existing details, so other entries survive; only the description and the
        // path are replaced. Domain and code also stay the same.
        Dictionary info = parseError.userInfo();
        info[std::string(Error::LocalizedDescriptionKey)]
            = "\u201C" + path + "\u201D: " + parseError.localizedDescription();
        info[std::string(Error::FilePathKey)] = path;
        *error = Error(parseError.domain(), parseError.code(), std::move(info));
    }
    return value;
}

std::optional<Data> PropertyList::write(const Value& value, Format format, Error* error)
{
    WritableCheck check(format);
    // The order matters: the object count is complete only once the walk has succeeded, and the
    // short circuit ensures that.
    if (!check.check(value, 1) || !check.checkObjectCount()) {
        setError(error, check.error());
        return std::nullopt;
    }
    if (format == Format::XML)
        return detail::writeXmlPropertyList(value);
    // The count gathered by the check is handed on, so the writer is told the number of values and
    // keys in advance.
    return detail::writeBinaryPropertyList(value, check.objects());
}

bool PropertyList::writeFile(const std::string& path, const Value& value, Format format, Error* error)
{
    auto bytes = write(value, format, error);
    // A value that cannot be written fails before the file function is called, so the file at that
    // path is not touched in that case.
    return bytes && writeFileAtomically(path, *bytes, error);
}

} // namespace plat
