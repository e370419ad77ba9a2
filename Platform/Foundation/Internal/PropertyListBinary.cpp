/*
 * Reads and writes binary property lists: object bytes, a table of their offsets, then a fixed
 * trailer that locates the table. Reading starts at the trailer and follows numbered references
 * down from the top object, building Values; a problem is recorded in the caller's fault and
 * unwinds the walk as false or nullopt. Containers may share objects, so a state and a subtree
 * size are kept for each object, to refuse cycles and to count a shared object once per reference.
 * Writing makes one depth-first pass that notes offsets, then appends table and trailer.
 */
#include "Platform/Foundation/Internal/PropertyListForms.h"

#include "Platform/Foundation/Text.h"

#include <algorithm>
#include <bit>
#include <vector>

namespace plat::detail {

namespace {

    using Fault = PropertyListFault;

    // The object area starts right after the magic, so this must equal its length; the reader
    // refuses offsets below it.
    constexpr std::size_t headerSize = 8;
    constexpr std::size_t trailerSize = 32;
    constexpr std::string_view magic = "bplist00";

    // Object markers: the high four bits name the type, the low four a size or a count (15: the
    // count follows as an integer object).
    enum Marker : std::uint8_t {
        False = 0x08,
        True = 0x09,
        // For Int and Real the low bits are an exponent: Int | 2 is an integer of 1 << 2 = 4
        // bytes, Real | 3 a double of 8.
        Int = 0x10,
        Real = 0x20,
        // Already complete, with the size exponent 3 in it, since dates are read and written only
        // as eight-byte doubles.
        DateMarker = 0x33,
        DataMarker = 0x40,
        AsciiString = 0x50,
        Utf16String = 0x60,
        ArrayMarker = 0xA0,
        DictMarker = 0xD0,
    };

    // Bounds are checked in one place: readObject validates the head and the extent of an object,
    // and scalar, text and reference then index m_bytes without checks of their own. They must
    // therefore only be given an Object that readObject accepted. An instance serves one run.
    class BinaryReader {
    public:
        BinaryReader(std::span<const std::uint8_t> bytes, PropertyListLimits limits, Fault& fault)
            : m_bytes(bytes)
            , m_limits(limits)
            , m_fault(fault)
        {
            // So the bytes of every subtree within it fit its record.
            m_limits.maximumBytes = std::min<std::uint64_t>(m_limits.maximumBytes, UINT32_MAX);
        }

        std::optional<Value> run()
        {
            if (!readTrailer())
                return std::nullopt;
            // readTrailer has held the count against the table's room and the value limit, so
            // these allocations are bounded by the input and the limits.
            m_state.assign(static_cast<std::size_t>(m_objectCount), Unvisited);
            m_sizes.assign(static_cast<std::size_t>(m_objectCount), {});
            Object top;
            // The top object passes the same checks as a child, and marking it open lets a
            // reference back to it be recognised as a cycle.
            if (!open(m_topObject, 1, top))
                return std::nullopt;
            return read(m_topObject, top, 1);
        }

    private:
        // Scalar also covers data: like numbers and dates it has no references to follow and
        // cannot serve as a key.
        enum class Kind { Scalar, String, Array, Dict };
        struct Object {
            Kind kind {};
            std::uint8_t marker {};
            // A real length only for data, strings, arrays and dictionaries; for other types it is
            // just the low half of the marker.
            std::uint64_t count {};
            std::size_t start {}; // of the contents: bytes, units or references
        };
        // Unvisited, being read (on the path from the top), or read with its subtree.
        enum State : std::uint8_t { Unvisited, Open, Done };
        // What an object read stands for: values, stored bytes of its strings, data and keys, and
        // levels; while it is read, and once done.
        struct Size {
            std::uint64_t values {};
            std::uint64_t bytes {};
            int height {};
        };
        // The narrow form of Size that is stored for each object in the file; read fills it in
        // once the subtree is finished.
        struct Subtree {
            std::uint32_t values {};
            std::uint32_t bytes {};
            std::uint16_t height {};
        };

        // Answers false so that a check can record the fault and leave in one statement. exceed
        // does the same for input that is well formed but larger than the caller allows.
        bool fail(std::string text)
        {
            m_fault = Fault { Fault::Kind::Corrupt, std::move(text) };
            return false;
        }
        bool exceed(std::string text)
        {
            m_fault = Fault { Fault::Kind::LimitExceeded, std::move(text) };
            return false;
        }
        bool tooDeep()
        {
            return exceed("values nested deeper than " + std::to_string(m_limits.maximumDepth) + " levels");
        }
        bool tooManyBytes()
        {
            return exceed("more than " + std::to_string(m_limits.maximumBytes) + " bytes of strings and data");
        }

        // Big-endian: the bytes 01 2C give 1 * 256 + 44 = 300. The caller must have checked that
        // `size` bytes lie at `pos`; a size above 8 would shift the first bytes out.
        std::uint64_t readUnsigned(std::size_t pos, unsigned size) const
        {
            std::uint64_t value = 0;
            for (unsigned i = 0; i < size; ++i)
                value = value << 8 | m_bytes[pos + i];
            return value;
        }

        bool readTrailer()
        {
            // The smallest file has one object byte and one table byte between header and trailer.
            // The fixed trailer positions read below depend on this check.
            if (m_bytes.size() < headerSize + 1 + 1 + trailerSize)
                return fail("the file is too short to hold a binary property list");
            std::size_t trailer = m_bytes.size() - trailerSize;
            m_offsetSize = m_bytes[trailer + 6];
            m_refSize = m_bytes[trailer + 7];
            m_objectCount = readUnsigned(trailer + 8, 8);
            m_topObject = readUnsigned(trailer + 16, 8);
            std::uint64_t tableOffset = readUnsigned(trailer + 24, 8);
            // Other writers use three-byte offsets and references; five to seven are not written.
            auto supportedSize = [](unsigned size) { return (size >= 1 && size <= 4) || size == 8; };
            // Has to come before the table check, which divides by the offset size.
            if (!supportedSize(m_offsetSize) || !supportedSize(m_refSize))
                return fail("the trailer is damaged (offset size " + std::to_string(m_offsetSize) + ", reference size "
                    + std::to_string(m_refSize) + ")");
            if (m_objectCount == 0)
                return fail("the trailer is damaged (no objects)");
            if (m_topObject >= m_objectCount)
                return fail("the top object " + std::to_string(m_topObject) + " does not exist");
            // The room is divided instead of the count multiplied, because a huge count times the
            // size could overflow. With 10 bytes of room and two-byte offsets, up to 5 objects
            // fit.
            if (tableOffset < headerSize + 1 || tableOffset > trailer
                || m_objectCount > (trailer - tableOffset) / m_offsetSize)
                return fail("the offset table lies outside the file");
            if (m_objectCount > m_limits.maximumValues)
                return exceed("the file holds " + std::to_string(m_objectCount) + " objects, more than "
                    + std::to_string(m_limits.maximumValues));
            m_tableOffset = static_cast<std::size_t>(tableOffset);
            return true;
        }

        // Reads and bounds-checks the head of one object; references are checked by the caller.
        bool readObject(std::uint64_t index, Object& object)
        {
            // The index must be below the object count; readTrailer made sure that the whole table
            // lies in front of the trailer.
            std::uint64_t offset
                = readUnsigned(m_tableOffset + static_cast<std::size_t>(index) * m_offsetSize, m_offsetSize);
            auto name = [index] { return "object " + std::to_string(index); };
            if (offset < headerSize || offset >= m_tableOffset)
                return fail(name() + " lies outside the object area");
            std::size_t pos = static_cast<std::size_t>(offset);
            std::uint8_t marker = m_bytes[pos++];
            unsigned high = marker >> 4, low = marker & 0xF;
            // Cannot wrap: the offset is below the table, so `pos` is at most m_tableOffset after
            // the marker, and it moves on only after a check of the bytes left.
            auto available = [&] { return m_tableOffset - pos; };
            auto truncated = [&] { return fail(name() + " runs past the object area"); };
            std::uint64_t count = low;
            // A string of 20 ASCII characters starts 5F 10 14: low half 15, then a one-byte
            // integer holding 20. For the types not listed here, 15 is not a length but an
            // unsupported size, refused below.
            if (low == 0xF && (high == 0x4 || high == 0x5 || high == 0x6 || high == 0xA || high == 0xD)) {
                if (available() < 1)
                    return truncated();
                std::uint8_t countMarker = m_bytes[pos++];
                // Only the integer markers 0x10 to 0x13 are taken, for lengths of 1, 2, 4 or 8
                // bytes.
                if (countMarker >> 4 != 0x1 || (countMarker & 0xF) > 3)
                    return fail(name() + " has a malformed length");
                unsigned size = 1u << (countMarker & 0xF);
                if (available() < size)
                    return truncated();
                count = readUnsigned(pos, size);
                pos += size;
            }
            // Filled in before the extent is checked, so the caller may use it only when this
            // method answers true.
            object = { Kind::Scalar, marker, count, pos };
            std::uint64_t unit = 0;
            switch (high) {
            case 0x0:
                if (low != 0x8 && low != 0x9)
                    return unsupported(name(), marker);
                return true;
            case 0x1:
                // The low half is the exponent of the size. truncated() records the fault and
                // answers false, so the expression is the result either way.
                if (low <= 3)
                    return available() >= (1u << low) || truncated();
                if (low != 4)
                    return unsupported(name(), marker);
                if (available() < 16)
                    return truncated();
                // Sixteen-byte integers are accepted only when the upper half is zero; scalar then
                // reads the lower half as unsigned.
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
                // Each entry has two references, one in the block of keys and one in the block of
                // values.
                unit = 2 * std::uint64_t(m_refSize);
                object.kind = Kind::Dict;
                break;
            default:
                return unsupported(name(), marker);
            }
            // `count` can be any 64-bit number here, so the room is divided by the unit; count *
            // unit might wrap and pass. After this check the count also fits a size_t.
            if (count > available() / unit)
                return truncated();
            // Text holds no NUL (keys and strings end at one in other readers) and no stray bytes.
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
                    // A proper pair is stepped over as a whole. A high half at the very end, or
                    // followed by anything but a low half, falls through to the failure below.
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

        // The caller keeps `i` below the count, or below twice the count for a dictionary;
        // readObject has checked that this many references fit.
        std::uint64_t reference(const Object& object, std::uint64_t i) const
        {
            return readUnsigned(object.start + static_cast<std::size_t>(i) * m_refSize, m_refSize);
        }

        // Must pass before a number from the file is used to index the offset table or m_state.
        bool checkReference(std::uint64_t from, std::uint64_t to)
        {
            if (to < m_objectCount)
                return true;
            return fail("object " + std::to_string(from) + " refers to object " + std::to_string(to)
                + ", which does not exist");
        }

        // Reads the head of an unvisited object at `depth` and marks it open; keys of a dictionary
        // must be strings.
        bool open(std::uint64_t index, int depth, Object& object)
        {
            if (!readObject(index, object))
                return false;
            if (object.kind == Kind::Dict) {
                // read and readAgain fetch keys without testing them again and rely on this loop
                // having accepted every one.
                for (std::uint64_t i = 0; i < object.count; ++i) {
                    std::uint64_t key = reference(object, i);
                    Object keyObject;
                    if (!checkReference(index, key) || !readObject(key, keyObject))
                        return false;
                    if (keyObject.kind != Kind::String)
                        return fail(
                            "object " + std::to_string(index) + " is a dictionary with a key that is not a string");
                }
            }
            // Stops the recursion before read goes down another level, which also bounds the stack
            // used.
            if (depth > m_limits.maximumDepth)
                return tooDeep();
            m_state[static_cast<std::size_t>(index)] = Open;
            return true;
        }

        std::string text(const Object& object) const
        {
            if (object.marker >> 4 == 0x5)
                return std::string(reinterpret_cast<const char*>(m_bytes.data() + object.start),
                    static_cast<std::size_t>(object.count));
            std::u16string units(static_cast<std::size_t>(object.count), u'\0');
            for (std::size_t i = 0; i < units.size(); ++i)
                units[i] = static_cast<char16_t>(readUnsigned(object.start + 2 * i, 2));
            // readObject has refused unpaired surrogates, so the units are well-formed UTF-16
            // here.
            return fromUTF16(units);
        }

        Value scalar(const Object& object) const
        {
            unsigned high = object.marker >> 4, low = object.marker & 0xF;
            std::size_t pos = object.start;
            switch (high) {
            case 0x0:
                return Value(object.marker == True);
            case 0x1: {
                // The upper eight bytes are known to be zero, so the value starts eight bytes in.
                // Unsigned keeps numbers above the signed range.
                if (low == 4)
                    return Value(static_cast<unsigned long long>(readUnsigned(pos + 8, 8)));
                // Eight bytes are signed; fewer never reach the sign bit.
                return Value(static_cast<long long>(readUnsigned(pos, 1u << low)));
            }
            case 0x2:
                if (low == 2)
                    return Value(double(std::bit_cast<float>(static_cast<std::uint32_t>(readUnsigned(pos, 4)))));
                return Value(std::bit_cast<double>(readUnsigned(pos, 8)));
            case 0x3:
                return Value(Date { std::bit_cast<double>(readUnsigned(pos, 8)) });
            default: {
                auto bytes = m_bytes.subspan(pos, static_cast<std::size_t>(object.count));
                return Value(Data(bytes.begin(), bytes.end()));
            }
            }
        }

        // The children walked for depth and count: elements of an array, values of a dictionary.
        static std::uint64_t childReference(const Object& object, std::uint64_t i)
        {
            // A dictionary stores all its keys first and then all its values: with 3 entries, the
            // value of entry 1 is reference 3 + 1 = 4.
            return object.kind == Kind::Dict ? object.count + i : i;
        }

        // Reads an object opened at `depth`, and everything below it.
        std::optional<Value> read(std::uint64_t index, const Object& object, int depth)
        {
            auto at = static_cast<std::size_t>(index);
            // An object counts as one value and one level by itself; the children are added to
            // this as they are finished.
            Size size { 1, storedBytes(object), 1 };
            // add tests the limits only when there is a child, so a single large string or data
            // object has to be tested here.
            if (size.bytes > m_limits.maximumBytes) {
                tooManyBytes();
                return std::nullopt;
            }
            std::optional<Value> result;
            if (object.kind == Kind::Scalar) {
                result = scalar(object);
            } else if (object.kind == Kind::String) {
                result = Value(text(object));
            } else {
                Array array;
                Dictionary dictionary;
                if (object.kind == Kind::Array)
                    array.reserve(static_cast<std::size_t>(object.count));
                for (std::uint64_t i = 0; i < object.count; ++i) {
                    std::uint64_t child = reference(object, childReference(object, i));
                    if (!checkReference(index, child))
                        return std::nullopt;
                    auto childAt = static_cast<std::size_t>(child);
                    // An open object lies on the path from the top to this one, so the reference
                    // closes a loop and following it would never end.
                    if (m_state[childAt] == Open) {
                        fail("object " + std::to_string(index) + " contains itself");
                        return std::nullopt;
                    }
                    Object key;
                    if (object.kind == Kind::Dict) {
                        // open has already accepted this key, so the result is not tested. Keys
                        // count towards the bytes but not towards the values; the add for this
                        // entry holds the new total against the limit.
                        readObject(reference(object, i), key);
                        size.bytes += storedBytes(key);
                    }
                    std::optional<Value> element;
                    // Thirty nested arrays that each refer twice to the next object would expand
                    // to more than a thousand million values. The recorded sizes let add refuse
                    // that before readAgain copies anything.
                    if (m_state[childAt] == Done) {
                        // Shared: its size is known, so the limits hold before it is copied out.
                        if (!add(size, childAt, depth))
                            return std::nullopt;
                        element = readAgain(child);
                    } else {
                        Object childObject;
                        if (!open(child, depth + 1, childObject))
                            return std::nullopt;
                        element = read(child, childObject, depth + 1);
                        // The order matters: add takes the child's size from m_sizes, which read
                        // fills in as its last step.
                        if (!element || !add(size, childAt, depth))
                            return std::nullopt;
                    }
                    if (object.kind == Kind::Array) {
                        array.push_back(std::move(*element));
                    } else {
                        // A key given twice: the last one wins, as in XML.
                        dictionary.insert_or_assign(dictionary.end(), text(key), std::move(*element));
                    }
                }
                result = object.kind == Kind::Array ? Value(std::move(array)) : Value(std::move(dictionary));
            }
            // Set only once the whole subtree has passed, because from here on other references
            // copy it through readAgain without checks. After a failure the object stays Open,
            // which does no harm as the entire read ends.
            m_state[at] = Done;
            m_sizes[at] = { static_cast<std::uint32_t>(size.values), static_cast<std::uint32_t>(size.bytes),
                static_cast<std::uint16_t>(size.height) };
            return result;
        }

        // The bytes a string or data object stores, which its value holds at least.
        static std::uint64_t storedBytes(const Object& object)
        {
            // The count of a UTF-16 string is in units of two bytes. This measures the size in the
            // file, not the length of the UTF-8 text made from it.
            if (object.kind == Kind::String)
                return object.marker >> 4 == 0x6 ? 2 * object.count : object.count;
            return object.marker >> 4 == 0x4 ? object.count : 0;
        }

        // Counts a child read in full into its parent's size.
        bool add(Size& size, std::size_t child, int depth)
        {
            const Subtree& subtree = m_sizes[child];
            size.values += subtree.values;
            size.bytes += subtree.bytes;
            // The height is that of the tallest child plus this level, so siblings do not add up.
            size.height = std::max(size.height, subtree.height + 1);
            if (size.values > m_limits.maximumValues)
                return exceed("more than " + std::to_string(m_limits.maximumValues) + " values");
            if (size.bytes > m_limits.maximumBytes)
                return tooManyBytes();
            // `depth` is the parent's level: at level 3 with a child two levels high, height is 3
            // and the deepest value sits at 3 - 1 + 3 = 5. A shared object needs this test again,
            // since it may have been read first at a shallower place.
            if (depth - 1 + size.height > m_limits.maximumDepth)
                return tooDeep();
            return true;
        }

        // A shared object read before, with everything below it already checked.
        Value readAgain(std::uint64_t index)
        {
            // Needs no checks or state: the object is Done, so its head, keys and references have
            // all been accepted, and add has approved the size of the copy. Only the head is
            // parsed again, to find the contents.
            Object object;
            readObject(index, object);
            if (object.kind == Kind::Scalar)
                return scalar(object);
            if (object.kind == Kind::String)
                return Value(text(object));
            if (object.kind == Kind::Array) {
                Array array;
                array.reserve(static_cast<std::size_t>(object.count));
                for (std::uint64_t i = 0; i < object.count; ++i)
                    array.push_back(readAgain(reference(object, i)));
                return Value(std::move(array));
            }
            Dictionary dictionary;
            for (std::uint64_t i = 0; i < object.count; ++i) {
                Object key;
                readObject(reference(object, i), key);
                dictionary.insert_or_assign(
                    dictionary.end(), text(key), readAgain(reference(object, object.count + i)));
            }
            return Value(std::move(dictionary));
        }

        std::span<const std::uint8_t> m_bytes;
        PropertyListLimits m_limits;
        Fault& m_fault;
        unsigned m_offsetSize {};
        unsigned m_refSize {};
        std::uint64_t m_objectCount {};
        std::uint64_t m_topObject {};
        std::size_t m_tableOffset {};
        std::vector<std::uint8_t> m_state;
        // Of each object read: its subtree's values and bytes (a shared object's counted once per
        // reference) and its levels. Each is within its limit, so fits.
        std::vector<Subtree> m_sizes;
    };

    // ---- Writing ------------------------------------------------------------------------------

    unsigned bytesFor(std::uint64_t largest)
    {
        // The sizes are powers of two, which appendInteger needs to form its marker: 255 takes one
        // byte, 256 takes two.
        return largest <= 0xFF ? 1 : largest <= 0xFFFF ? 2 : largest <= 0xFFFFFFFF ? 4 : 8;
    }

    // Objects get their numbers in depth-first order, the top one 0; a container's bytes follow
    // those of its elements, so the numbers of the elements are known when it is written.
    class BinaryWriter {
    public:
        // The count must be at least 1. References need room only for the largest number, count -
        // 1, so 256 objects still fit one-byte references and 257 need two.
        explicit BinaryWriter(std::uint64_t objectCount)
            : m_refSize(bytesFor(objectCount - 1))
        {
            // Sized in full beforehand because place fills it out of order: a container's number
            // is taken before those of its elements, but its offset is known after theirs.
            m_offsets.resize(static_cast<std::size_t>(objectCount));
        }

        Data run(const Value& value)
        {
            m_out.assign(magic.begin(), magic.end());
            // For {"a": [true]} the dictionary is object 0, the key 1, the array 2 and true 3. The
            // bytes come out as key at 8, true at 10, array at 11, dictionary at 13, and the table
            // starts at 16.
            write(value);
            std::uint64_t tableOffset = m_out.size();
            // Every object starts before the table, so a size that holds the table's offset holds
            // all the others.
            unsigned offsetSize = bytesFor(tableOffset);
            for (std::uint64_t offset : m_offsets)
                appendBigEndian(offset, offsetSize);
            // The trailer: six unused bytes, the two sizes, the object count, the top object, the table.
            m_out.insert(m_out.end(), 6, 0);
            m_out.push_back(static_cast<std::uint8_t>(offsetSize));
            m_out.push_back(static_cast<std::uint8_t>(m_refSize));
            appendBigEndian(m_offsets.size(), 8);
            // The top object is number 0, because the write above took the first number for it.
            appendBigEndian(0, 8);
            appendBigEndian(tableOffset, 8);
            // A member is not moved out by a plain return; without the move the whole output would
            // be copied. The writer is used up afterwards.
            return std::move(m_out);
        }

    private:
        void appendBigEndian(std::uint64_t value, unsigned size)
        {
            // Counts down from the highest byte; testing before the decrement lets the unsigned
            // index end at 0 without wrapping.
            for (unsigned i = size; i-- > 0;)
                m_out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
        }

        void appendHead(std::uint8_t marker, std::uint64_t count)
        {
            // 15 itself is the sign that a length follows, so a count of 14 still fits the marker
            // (5E for ASCII) while 15 is written as 5F 10 0F.
            if (count < 15) {
                m_out.push_back(static_cast<std::uint8_t>(marker | count));
                return;
            }
            m_out.push_back(static_cast<std::uint8_t>(marker | 0xF));
            appendInteger(count);
        }

        void appendInteger(std::uint64_t value)
        {
            unsigned size = bytesFor(value);
            // The marker holds the exponent of the size: 300 needs 2 bytes, whose exponent is 1,
            // giving 11 01 2C.
            m_out.push_back(static_cast<std::uint8_t>(Int | std::countr_zero(size)));
            appendBigEndian(value, size);
        }

        std::uint64_t begin() { return m_next++; }
        // Records the current end of the output, so it has to be called directly before the
        // object's own head is appended.
        void place(std::uint64_t index) { m_offsets[static_cast<std::size_t>(index)] = m_out.size(); }

        void appendString(const std::string& text)
        {
            // One byte per character is possible only for pure ASCII, and the reader refuses other
            // bytes under this marker; any other text goes out as UTF-16.
            if (std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
                appendHead(AsciiString, text.size());
                m_out.insert(m_out.end(), text.begin(), text.end());
                return;
            }
            std::u16string units = toUTF16(text).value_or(std::u16string());
            appendHead(Utf16String, units.size());
            for (char16_t unit : units)
                appendBigEndian(unit, 2);
        }

        // Each key becomes an object of its own, even when the same text occurs elsewhere, and
        // takes a number like any value.
        std::uint64_t writeString(const std::string& text)
        {
            std::uint64_t index = begin();
            place(index);
            appendString(text);
            return index;
        }

        std::uint64_t write(const Value& value)
        {
            // Taken before the elements are written, which gives a container a lower number than
            // everything in it.
            std::uint64_t index = begin();
            switch (value.type()) {
            case Value::Type::Array: {
                const Array& elements = *value.arrayIf();
                std::vector<std::uint64_t> refs;
                refs.reserve(elements.size());
                for (const Value& element : elements)
                    refs.push_back(write(element));
                // Placed after the elements have been appended; any earlier, the offset would
                // point at the first element's bytes.
                place(index);
                appendHead(ArrayMarker, refs.size());
                for (std::uint64_t ref : refs)
                    appendBigEndian(ref, m_refSize);
                return index;
            }
            case Value::Type::Dictionary: {
                const Dictionary& entries = *value.dictionaryIf();
                std::vector<std::uint64_t> refs;
                refs.reserve(2 * entries.size());
                // All keys are written before any value, so `refs` has the layout the reader
                // expects. Both loops must walk the entries in the same order, as a key and its
                // value are matched by position alone.
                for (const auto& entry : entries)
                    refs.push_back(writeString(entry.first));
                for (const auto& entry : entries)
                    refs.push_back(write(entry.second));
                place(index);
                appendHead(DictMarker, entries.size());
                for (std::uint64_t ref : refs)
                    appendBigEndian(ref, m_refSize);
                return index;
            }
            default:
                break;
            }
            place(index);
            switch (value.type()) {
            case Value::Type::Bool:
                m_out.push_back(value.boolValue() ? True : False);
                break;
            case Value::Type::Integer:
                // The reader takes shorter integers as non-negative, so a negative number needs
                // the full eight bytes: -1 becomes 13 and eight bytes FF.
                if (value.integerValue() < 0) {
                    m_out.push_back(Int | 3);
                    appendBigEndian(static_cast<std::uint64_t>(value.integerValue()), 8);
                } else {
                    appendInteger(static_cast<std::uint64_t>(value.integerValue()));
                }
                break;
            // Eight bytes would read back as a negative number, since the reader takes that size
            // as signed.
            case Value::Type::Unsigned:
                // Beyond the signed range: sixteen bytes, the upper eight zero.
                m_out.push_back(Int | 4);
                appendBigEndian(0, 8);
                appendBigEndian(value.unsignedValue(), 8);
                break;
            case Value::Type::Real:
                // Written as a double in every case; the four-byte form is only read. The bit
                // pattern is stored unchanged, so the number survives a round trip exactly.
                m_out.push_back(Real | 3);
                appendBigEndian(std::bit_cast<std::uint64_t>(value.doubleValue()), 8);
                break;
            case Value::Type::Date:
                m_out.push_back(DateMarker);
                appendBigEndian(std::bit_cast<std::uint64_t>(value.dateIf()->secondsSinceReferenceDate), 8);
                break;
            case Value::Type::Data: {
                const Data& bytes = *value.dataIf();
                appendHead(DataMarker, bytes.size());
                m_out.insert(m_out.end(), bytes.begin(), bytes.end());
                break;
            }
            case Value::Type::String:
                appendString(*value.stringIf());
                break;
            default:
                break;
            }
            return index;
        }

        unsigned m_refSize;
        std::vector<std::uint64_t> m_offsets;
        std::uint64_t m_next {};
        Data m_out;
    };

} // namespace

// `fault` is written only when the answer is nullopt; on success it keeps whatever the caller had
// in it.
std::optional<Value> readBinaryPropertyList(
    std::span<const std::uint8_t> bytes, PropertyListLimits limits, PropertyListFault& fault)
{
    return BinaryReader(bytes, limits, fault).run();
}

// objectCount must match the tree exactly, with one for every value, containers included, and one
// for every dictionary key: {"a": [true]} counts 4. The offset table is sized by it and not grown,
// so a smaller count would make place write past its end.
Data writeBinaryPropertyList(const Value& value, std::uint64_t objectCount)
{
    return BinaryWriter(objectCount).run(value);
}

} // namespace plat::detail
