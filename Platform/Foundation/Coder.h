#pragma once

#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/Exception.h"
#include "Platform/Foundation/Object.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

namespace plat {

/// The interface objects archive themselves through, in two forms: keyed (values by key, any
/// order) and sequential (typed values in the order written). An "object" slot holds a `Value`:
/// null, a property-list value, or an archivable object (`encodeWithCoder` plus
/// `createWithCoder`). Decoders never fail by crashing: a bad archive sets `error()` and every
/// later read answers 0 or null.
class Coder : public Object {
    PLAT_OBJECT(Coder, Object)
public:
    virtual bool allowsKeyedCoding() const = 0;

    // Keyed writing.
    virtual void encodeBool(bool value, std::string_view key);
    virtual void encodeInt32(std::int32_t value, std::string_view key);
    virtual void encodeInt64(std::int64_t value, std::string_view key);
    void encodeInteger(std::int64_t value, std::string_view key) { encodeInt64(value, key); }
    virtual void encodeDouble(double value, std::string_view key);
    void encodeFloat(float value, std::string_view key) { encodeDouble(value, key); }
    virtual void encodeObject(const Value& object, std::string_view key);

    // Keyed reading: a missing key reads as 0, NO or null.
    virtual bool containsValueForKey(std::string_view key) const;
    virtual bool decodeBoolForKey(std::string_view key);
    virtual std::int32_t decodeInt32ForKey(std::string_view key);
    virtual std::int64_t decodeInt64ForKey(std::string_view key);
    std::int64_t decodeIntegerForKey(std::string_view key) { return decodeInt64ForKey(key); }
    virtual double decodeDoubleForKey(std::string_view key);
    float decodeFloatForKey(std::string_view key) { return static_cast<float>(decodeDoubleForKey(key)); }
    virtual Value decodeObjectForKey(std::string_view key);
    /// Only an object of `cls` (or a subclass) is accepted; anything else fails the decode.
    virtual Value decodeObjectOfClass(const Class& cls, std::string_view key);
    template <class T> Ref<T> decodeObjectOfClass(std::string_view key)
    {
        return objectCast<T>(decodeObjectOfClass(T::staticClass(), key).object());
    }

    // Sequential form. Type codes: c C (8-bit), s S (16), i I (32), q Q (64), f d, @ (object
    // slot, a `Value`). A group written at once may be read back piecewise and the other way round.
    virtual void encodeValueOfType(char type, const void* address);
    /// Writes the bytes of the type code; a bool is read as 0 or 1 only through `decodeValues`.
    virtual void decodeValueOfType(char type, void* address);
    template <class... T> void encodeValues(std::string_view types, const T*... addresses);
    template <class... T> void decodeValues(std::string_view types, T*... addresses);
    /// Sequential object slot.
    virtual void encodeObject(const Value& object);
    virtual Value decodeObject();
    /// What `versionForClassName` answers for a class the archive did not record: the not-found
    /// value (2^63 - 1), signed like the versions.
    static constexpr std::int64_t VersionNotFound = 9223372036854775807;
    /// The class version the archive recorded for the archived class name; `VersionNotFound` when none.
    virtual std::int64_t versionForClassName(std::string_view archivedName) const;

    /// Whether decoding has failed; the first failure's description.
    bool failed() const { return !m_error.isNull(); }
    const Error& error() const { return m_error; }
    /// Marks the decode as failed (first failure wins).
    void failWithError(const Error& error);

    /// Whether `T` may be written or read as type code `type`.
    template <class T> static constexpr bool typeMatches(char type);

protected:
    Coder() = default;
    [[noreturn]] void raiseUnsupported(std::string_view operation) const;

private:
    Error m_error;
};

template <class T> constexpr bool Coder::typeMatches(char type)
{
    using U = std::remove_cv_t<T>;
    switch (type) {
    case 'c':
        return std::is_integral_v<U> && sizeof(U) == 1 && (std::is_signed_v<U> || std::is_same_v<U, bool>);
    case 'C':
        return std::is_integral_v<U> && sizeof(U) == 1;
    case 's':
        return std::is_integral_v<U> && std::is_signed_v<U> && sizeof(U) == 2;
    case 'S':
        return std::is_integral_v<U> && std::is_unsigned_v<U> && sizeof(U) == 2;
    case 'i':
        return std::is_integral_v<U> && std::is_signed_v<U> && sizeof(U) == 4;
    case 'I':
        return std::is_integral_v<U> && std::is_unsigned_v<U> && sizeof(U) == 4;
    case 'q':
        return std::is_integral_v<U> && std::is_signed_v<U> && sizeof(U) == 8;
    case 'Q':
        return std::is_integral_v<U> && std::is_unsigned_v<U> && sizeof(U) == 8;
    case 'f':
        return std::is_same_v<U, float>;
    case 'd':
        return std::is_same_v<U, double>;
    case '@':
        return std::is_same_v<U, Value>;
    default:
        return false;
    }
}

template <class... T> void Coder::encodeValues(std::string_view types, const T*... addresses)
{
    if (types.size() != sizeof...(T))
        Exception::raise(std::string(ExceptionName::InvalidArgument),
            "encodeValues: type string \"" + std::string(types) + "\" does not match its arguments");
    std::size_t i = 0;
    auto one = [&](char type, auto* address) {
        if (!typeMatches<std::remove_pointer_t<decltype(address)>>(type))
            Exception::raise(std::string(ExceptionName::InvalidArgument),
                std::string("encodeValues: argument ") + std::to_string(i) + " is no '" + type + "'");
        encodeValueOfType(type, address);
        ++i;
    };
    (one(types[i], addresses), ...);
}

template <class... T> void Coder::decodeValues(std::string_view types, T*... addresses)
{
    if (types.size() != sizeof...(T))
        Exception::raise(std::string(ExceptionName::InvalidArgument),
            "decodeValues: type string \"" + std::string(types) + "\" does not match its arguments");
    std::size_t i = 0;
    auto one = [&](char type, auto* address) {
        using U = std::remove_pointer_t<decltype(address)>;
        if (!typeMatches<U>(type))
            Exception::raise(std::string(ExceptionName::InvalidArgument),
                std::string("decodeValues: argument ") + std::to_string(i) + " is no '" + type + "'");
        if constexpr (std::is_same_v<std::remove_cv_t<U>, bool>) {
            // The archive may hold any byte there; a bool must hold 0 or 1.
            std::uint8_t byte = 0;
            decodeValueOfType(type, &byte);
            if (!failed())
                *address = byte != 0;
        } else {
            decodeValueOfType(type, address);
        }
        ++i;
    };
    (one(types[i], addresses), ...);
}

} // namespace plat
