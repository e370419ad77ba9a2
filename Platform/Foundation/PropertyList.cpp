#include "Platform/Foundation/PropertyList.h"

#include "Platform/Foundation/FileIO.h"
#include "Platform/Foundation/Internal/PropertyListCheck.h"

#include <plist/plist.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <locale.h>
#include <memory>
#include <span>

namespace plat {

namespace {

    constexpr std::string_view binaryMagic = "bplist00";

    struct NodeDeleter {
        void operator()(void* node) const { plist_free(node); }
    };
    using Node = std::unique_ptr<void, NodeDeleter>;

    // libplist formats and parses reals with the C library, which follows the thread's numeric
    // locale; a decimal comma there would corrupt every real.
    class ScopedCLocale {
    public:
        ScopedCLocale()
            : m_locale(::newlocale(LC_ALL_MASK, "C", nullptr))
        {
            if (m_locale)
                m_previous = ::uselocale(m_locale);
        }
        ~ScopedCLocale()
        {
            if (m_locale) {
                ::uselocale(m_previous);
                ::freelocale(m_locale);
            }
        }
        ScopedCLocale(const ScopedCLocale&) = delete;
        ScopedCLocale& operator=(const ScopedCLocale&) = delete;

    private:
        locale_t m_locale {};
        locale_t m_previous {};
    };

    Error makeError(PropertyList::ErrorCode code, std::string text)
    {
        return Error::make(std::string(ErrorDomain::PropertyList), code, std::move(text));
    }

    bool isValidUtf8(std::string_view text)
    {
        std::size_t i = 0;
        while (i < text.size()) {
            auto c = static_cast<unsigned char>(text[i]);
            if (c < 0x80) {
                ++i;
                continue;
            }
            std::size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 ? 2 : 0;
            if (length == 0 || c > 0xF4 || i + length > text.size())
                return false;
            std::uint32_t code = c & (0x3F >> (length - 1));
            for (std::size_t k = 1; k < length; ++k) {
                auto next = static_cast<unsigned char>(text[i + k]);
                if ((next & 0xC0) != 0x80)
                    return false;
                code = code << 6 | (next & 0x3F);
            }
            bool overlong = (length == 3 && code < 0x800) || (length == 4 && code < 0x10000);
            if (overlong || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
                return false;
            i += length;
        }
        return true;
    }

    // The binary form of one node on its own: libplist 2.2 keeps a date as an exact double and an
    // integer with a signed/unsigned mark, but its getters hand out a date as 32-bit seconds plus
    // microseconds and an integer without the mark. The binary encoding of the object carries both.
    std::optional<Data> encodeAlone(plist_t node)
    {
        char* bytes = nullptr;
        std::uint32_t length = 0;
        plist_to_bin(node, &bytes, &length);
        if (!bytes)
            return std::nullopt;
        Data data(bytes, bytes + length);
        plist_to_bin_free(bytes);
        return data;
    }

    std::uint64_t bigEndian(std::span<const std::uint8_t> bytes)
    {
        std::uint64_t value = 0;
        for (std::uint8_t byte : bytes)
            value = value << 8 | byte;
        return value;
    }

    // The reverse: a node made from the binary encoding of a single object.
    Node decodeAlone(std::span<const std::uint8_t> object)
    {
        Data bytes(binaryMagic.begin(), binaryMagic.end());
        bytes.insert(bytes.end(), object.begin(), object.end());
        std::size_t tableOffset = bytes.size();
        bytes.push_back(static_cast<std::uint8_t>(binaryMagic.size())); // the one object's offset
        std::uint8_t trailer[32] {};
        trailer[6] = 1; // offset size
        trailer[7] = 1; // reference size
        trailer[15] = 1; // one object, the top one is 0
        trailer[31] = static_cast<std::uint8_t>(tableOffset);
        bytes.insert(bytes.end(), std::begin(trailer), std::end(trailer));
        plist_t node = nullptr;
        plist_from_bin(reinterpret_cast<const char*>(bytes.data()), static_cast<std::uint32_t>(bytes.size()), &node);
        return Node(node);
    }

    Node makeDate(double seconds)
    {
        std::uint8_t object[9] = { 0x33 };
        auto bits = std::bit_cast<std::uint64_t>(seconds);
        for (int i = 0; i < 8; ++i)
            object[1 + i] = static_cast<std::uint8_t>(bits >> (56 - 8 * i));
        return decodeAlone(object);
    }

    Node makeUnsigned(std::uint64_t value)
    {
        std::uint8_t object[17] = { 0x14 };
        for (int i = 0; i < 8; ++i)
            object[9 + i] = static_cast<std::uint8_t>(value >> (56 - 8 * i));
        return decodeAlone(object);
    }

    // ---- Reading -----------------------------------------------------------------------------

    class Reader {
    public:
        std::optional<Value> convert(plist_t node, int depth)
        {
            if (depth > PropertyList::MaximumDepth)
                return fail(PropertyList::LimitExceeded,
                    "values nested deeper than " + std::to_string(PropertyList::MaximumDepth) + " levels");
            switch (plist_get_node_type(node)) {
            case PLIST_BOOLEAN: {
                std::uint8_t value = 0;
                plist_get_bool_val(node, &value);
                return Value(value != 0);
            }
            case PLIST_UINT:
                return integer(node);
            case PLIST_REAL: {
                double value = 0;
                plist_get_real_val(node, &value);
                return Value(value);
            }
            case PLIST_STRING: {
                std::uint64_t length = 0;
                const char* text = plist_get_string_ptr(node, &length);
                std::string value(text ? text : "", text ? static_cast<std::size_t>(length) : 0);
                if (!isValidUtf8(value))
                    return fail(PropertyList::Corrupt, "a string is not valid Unicode text");
                return Value(std::move(value));
            }
            case PLIST_DATA: {
                std::uint64_t length = 0;
                const auto* bytes = reinterpret_cast<const std::uint8_t*>(plist_get_data_ptr(node, &length));
                return Value(bytes ? Data(bytes, bytes + length) : Data());
            }
            case PLIST_DATE:
                return date(node);
            case PLIST_ARRAY:
                return array(node, depth);
            case PLIST_DICT:
                return dictionary(node, depth);
            case PLIST_UID:
                return fail(PropertyList::Corrupt, "keyed-archive references (UIDs) are not read");
            case PLIST_KEY:
            case PLIST_NONE:
                break;
            }
            return fail(PropertyList::Corrupt, "a value of unknown type");
        }

        Error error;

    private:
        std::nullopt_t fail(PropertyList::ErrorCode code, std::string text)
        {
            error = makeError(code, std::move(text));
            return std::nullopt;
        }

        std::optional<Value> integer(plist_t node)
        {
            std::uint64_t value = 0;
            plist_get_uint_val(node, &value);
            if (value <= std::uint64_t(std::numeric_limits<std::int64_t>::max()))
                return Value(static_cast<std::int64_t>(value));
            // A 16-byte encoding marks the value as unsigned; an 8-byte one as negative.
            auto encoded = encodeAlone(node);
            std::size_t at = binaryMagic.size();
            if (!encoded || encoded->size() <= at)
                return fail(PropertyList::Corrupt, "an integer could not be read");
            if ((*encoded)[at] == 0x14)
                return Value(static_cast<unsigned long long>(value));
            return Value(static_cast<long long>(value));
        }

        std::optional<Value> date(plist_t node)
        {
            auto encoded = encodeAlone(node);
            std::size_t at = binaryMagic.size();
            if (!encoded || encoded->size() < at + 9 || (*encoded)[at] != 0x33)
                return fail(PropertyList::Corrupt, "a date could not be read");
            auto bits = bigEndian(std::span(*encoded).subspan(at + 1, 8));
            return Value(Date { std::bit_cast<double>(bits) });
        }

        std::optional<Value> array(plist_t node, int depth)
        {
            Array result;
            result.reserve(plist_array_get_size(node));
            plist_array_iter iterator = nullptr;
            plist_array_new_iter(node, &iterator);
            std::unique_ptr<void, decltype(&std::free)> owner(iterator, &std::free);
            for (;;) {
                plist_t item = nullptr;
                plist_array_next_item(node, iterator, &item);
                if (!item)
                    break;
                auto value = convert(item, depth + 1);
                if (!value)
                    return std::nullopt;
                result.push_back(std::move(*value));
            }
            return Value(std::move(result));
        }

        std::optional<Value> dictionary(plist_t node, int depth)
        {
            Dictionary result;
            plist_dict_iter iterator = nullptr;
            plist_dict_new_iter(node, &iterator);
            std::unique_ptr<void, decltype(&std::free)> owner(iterator, &std::free);
            for (;;) {
                char* keyText = nullptr;
                plist_t item = nullptr;
                plist_dict_next_item(node, iterator, &keyText, &item);
                std::unique_ptr<char, decltype(&std::free)> keyOwner(keyText, &std::free);
                if (!item)
                    break;
                std::string key = keyText ? keyText : "";
                if (!isValidUtf8(key))
                    return fail(PropertyList::Corrupt, "a dictionary key is not valid Unicode text");
                auto value = convert(item, depth + 1);
                if (!value)
                    return std::nullopt;
                // A binary dictionary may repeat a key; the last one wins, as in XML.
                result.insert_or_assign(std::move(key), std::move(*value));
            }
            return Value(std::move(result));
        }
    };

    std::optional<Value> readBytes(const Data& bytes, PropertyList::Format* format, Error* error)
    {
        auto failWith = [&](PropertyList::ErrorCode code, std::string text) -> std::optional<Value> {
            setError(error, makeError(code, std::move(text)));
            return std::nullopt;
        };
        if (bytes.empty())
            return failWith(PropertyList::Corrupt, "The property list is empty.");
        if (bytes.size() > PropertyList::MaximumBytes)
            return failWith(PropertyList::LimitExceeded,
                "The property list is larger than " + std::to_string(PropertyList::MaximumBytes) + " bytes.");

        std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        detail::PropertyListLimits limits { PropertyList::MaximumDepth, PropertyList::MaximumValues };
        auto faultError = [&](const std::string& form, const detail::PropertyListFault& fault) {
            return failWith(fault.kind == detail::PropertyListFault::Kind::LimitExceeded ? PropertyList::LimitExceeded
                                                                                         : PropertyList::Corrupt,
                "The " + form + " property list cannot be read: " + fault.text + ".");
        };

        plist_t root = nullptr;
        std::string_view form;
        if (text.starts_with("bplist")) {
            form = "binary";
            if (format)
                *format = PropertyList::Format::Binary;
            if (!text.starts_with(binaryMagic))
                return failWith(PropertyList::Corrupt,
                    "The binary property list has a version that is not read (\u201C" + std::string(text.substr(0, 8))
                        + "\u201D).");
            // Without shared containers a binary file holds fewer values than bytes; shared ones
            // multiply, so a tiny file could otherwise stand for millions of values.
            limits.maximumValues = std::min<std::uint64_t>(limits.maximumValues, 8 * std::uint64_t(bytes.size()));
            if (auto fault = detail::checkBinaryPropertyList(bytes, limits))
                return faultError("binary", *fault);
            ScopedCLocale cLocale;
            plist_from_bin(text.data(), static_cast<std::uint32_t>(text.size()), &root);
        } else {
            form = "XML";
            if (format)
                *format = PropertyList::Format::XML;
            if (text.starts_with("\xEF\xBB\xBF"))
                text.remove_prefix(3);
            else if (text.starts_with("\xFF\xFE") || text.starts_with("\xFE\xFF"))
                return failWith(PropertyList::Corrupt, "The XML property list is in UTF-16, which is not read.");
            if (auto fault = detail::checkXmlPropertyList(text, limits))
                return faultError("XML", *fault);
            // A copy ends in a NUL, so nothing in libplist can read past the buffer.
            std::string terminated(text);
            ScopedCLocale cLocale;
            plist_from_xml(terminated.c_str(), static_cast<std::uint32_t>(terminated.size()), &root);
        }
        Node owner(root);
        if (!root)
            return failWith(PropertyList::Corrupt, "The " + std::string(form) + " property list cannot be read.");
        Reader reader;
        auto value = reader.convert(root, 1);
        if (!value) {
            setError(error,
                makeError(static_cast<PropertyList::ErrorCode>(reader.error.code()),
                    "The " + std::string(form) + " property list cannot be read: " + reader.error.localizedDescription()
                        + "."));
        }
        return value;
    }

    // ---- Writing -----------------------------------------------------------------------------

    // Years 1000 to 9999 as seconds since 2001: the range the XML form writes as YYYY.
    constexpr double earliestXmlDate = -31588531200.0;
    constexpr double latestXmlDate = 252423993599.0;

    class Writer {
    public:
        explicit Writer(PropertyList::Format format)
            : m_format(format)
        {
        }

        Node convert(const Value& value, int depth)
        {
            if (depth > PropertyList::MaximumDepth)
                return fail("values nested deeper than " + std::to_string(PropertyList::MaximumDepth) + " levels");
            if (++m_values > PropertyList::MaximumValues)
                return fail("more than " + std::to_string(PropertyList::MaximumValues) + " values");
            switch (value.type()) {
            case Value::Type::Null:
                return fail("a null value cannot be written");
            case Value::Type::Object:
                return fail("an object cannot be written");
            case Value::Type::Bool:
                return Node(plist_new_bool(value.boolValue() ? 1 : 0));
            case Value::Type::Integer:
                return Node(plist_new_uint(static_cast<std::uint64_t>(value.integerValue())));
            case Value::Type::Unsigned:
                return made(makeUnsigned(value.unsignedValue()));
            case Value::Type::Real:
                return Node(plist_new_real(value.doubleValue()));
            case Value::Type::String: {
                const std::string& text = *value.stringIf();
                if (!checkText(text, "a string"))
                    return nullptr;
                return Node(plist_new_string(text.c_str()));
            }
            case Value::Type::Data: {
                const Data& bytes = *value.dataIf();
                static const char none = 0;
                return Node(
                    plist_new_data(bytes.empty() ? &none : reinterpret_cast<const char*>(bytes.data()), bytes.size()));
            }
            case Value::Type::Date:
                return date(value.dateIf()->secondsSinceReferenceDate);
            case Value::Type::Array: {
                Node array(plist_new_array());
                const Array& elements = *value.arrayIf();
                for (std::size_t i = 0; i < elements.size(); ++i) {
                    Node item = convert(elements[i], depth + 1);
                    if (!item) {
                        m_where = "/" + std::to_string(i) + m_where;
                        return nullptr;
                    }
                    plist_array_append_item(array.get(), item.release());
                }
                return array;
            }
            case Value::Type::Dictionary: {
                Node dictionary(plist_new_dict());
                for (const auto& [key, element] : *value.dictionaryIf()) {
                    if (!checkText(key, "a dictionary key")) {
                        m_where = "/" + key + m_where;
                        return nullptr;
                    }
                    Node item = convert(element, depth + 1);
                    if (!item) {
                        m_where = "/" + key + m_where;
                        return nullptr;
                    }
                    plist_dict_set_item(dictionary.get(), key.c_str(), item.release());
                }
                return dictionary;
            }
            }
            return fail("a value of unknown type cannot be written");
        }

        /// What could not be written, and where: "/key/3" from the root.
        Error error() const
        {
            std::string text = "Cannot write the property list: " + m_fault;
            if (!m_where.empty())
                text += " (at \u201C" + m_where + "\u201D)";
            return makeError(PropertyList::Unwritable, text + ".");
        }

    private:
        Node fail(std::string text)
        {
            m_fault = std::move(text);
            return nullptr;
        }

        Node made(Node node)
        {
            if (!node)
                return fail("libplist could not make a value");
            return node;
        }

        bool checkText(const std::string& text, std::string_view what)
        {
            if (text.find('\0') != std::string::npos) {
                fail(std::string(what) + " holds a NUL character");
                return false;
            }
            if (!isValidUtf8(text)) {
                fail(std::string(what) + " is not valid UTF-8");
                return false;
            }
            // XML 1.0 has no way to write the other C0 controls.
            if (m_format == PropertyList::Format::XML) {
                for (char c : text) {
                    if (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n' && c != '\r') {
                        fail(std::string(what) + " holds a control character, which the XML form cannot hold");
                        return false;
                    }
                }
            }
            return true;
        }

        Node date(double seconds)
        {
            if (m_format == PropertyList::Format::XML) {
                // libplist would truncate toward zero; a calendar reading rounds down.
                seconds = std::floor(seconds);
                if (!(seconds >= earliestXmlDate && seconds <= latestXmlDate))
                    return fail("a date outside the years 1000 to 9999 cannot be written as XML");
            }
            return made(makeDate(seconds));
        }

        PropertyList::Format m_format;
        std::uint64_t m_values {};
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
    Error parseError;
    auto value = readBytes(*bytes, format, &parseError);
    if (!value && error) {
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
    Writer writer(format);
    Node root = writer.convert(value, 1);
    if (!root) {
        setError(error, writer.error());
        return std::nullopt;
    }
    char* bytes = nullptr;
    std::uint32_t length = 0;
    {
        ScopedCLocale cLocale;
        if (format == Format::XML)
            plist_to_xml(root.get(), &bytes, &length);
        else
            plist_to_bin(root.get(), &bytes, &length);
    }
    if (!bytes) {
        setError(error, makeError(Unwritable, "Cannot write the property list: libplist failed."));
        return std::nullopt;
    }
    Data data;
    if (format == Format::XML) {
        // libplist writes a carriage return as it is, and XML readers turn "\r\n" into "\n"; the
        // only carriage returns in its output are those of strings and keys.
        data.reserve(length);
        // The document-type line names an outside DTD that no reader needs; our files go without it.
        std::uint32_t start = 0;
        std::string_view text(bytes, length);
        if (auto doctype = text.find("<!DOCTYPE"); doctype != std::string_view::npos && doctype < 64) {
            auto end = text.find('>', doctype);
            if (end != std::string_view::npos) {
                data.assign(bytes, bytes + doctype);
                start = static_cast<std::uint32_t>(end + 1);
                if (start < length && bytes[start] == '\n')
                    ++start;
            }
        }
        for (std::uint32_t i = start; i < length; ++i) {
            if (bytes[i] == '\r')
                data.insert(data.end(), { '&', '#', '1', '3', ';' });
            else
                data.push_back(static_cast<std::uint8_t>(bytes[i]));
        }
        plist_to_xml_free(bytes);
    } else {
        data.assign(bytes, bytes + length);
        plist_to_bin_free(bytes);
    }
    return data;
}

bool PropertyList::writeFile(const std::string& path, const Value& value, Format format, Error* error)
{
    auto bytes = write(value, format, error);
    return bytes && writeFileAtomically(path, *bytes, error);
}

} // namespace plat
