#pragma once

#include "Platform/Foundation/Forward.h"
#include "Platform/Foundation/NumberText.h"

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

namespace plat {

class Value;

using Data = std::vector<std::uint8_t>;
using Array = std::vector<Value>;
/// Keys sorted, so a dictionary written twice gives the same bytes.
using Dictionary = std::map<std::string, Value, std::less<>>;

/// A point in time as seconds since 2001-01-01 00:00:00 UTC, the epoch of property-list dates.
struct Date {
    double secondsSinceReferenceDate {};
    /// Seconds between 1970-01-01 and 2001-01-01.
    static constexpr double referenceDateOffsetFromUnix = 978307200.0;
    static Date fromUnix(double seconds) { return { seconds - referenceDateOffsetFromUnix }; }
    double unixSeconds() const { return secondsSinceReferenceDate + referenceDateOffsetFromUnix; }
    friend bool operator==(const Date&, const Date&) = default;
    friend auto operator<=>(const Date&, const Date&) = default;
};

/// The value of a property list, a user default, a dictionary entry or a key-value read: null,
/// bool, signed or unsigned 64-bit integer, real, string, data, date, array, dictionary, or an
/// object. Containers hold their elements by value, so copying a Value copies deeply; objects are
/// shared references.
class Value {
public:
    enum class Type { Null, Bool, Integer, Unsigned, Real, String, Data, Date, Array, Dictionary, Object };

    Value() = default;
    Value(const Value&) = default;
    Value(Value&&) noexcept = default;
    Value& operator=(const Value&) = default;
    /// An object moved over an object (results handed back in place of the last) skips the
    /// general variant assignment; the outcome is the same.
    Value& operator=(Value&& other) noexcept
    {
        auto* theirs = std::get_if<Ref<Object>>(&other.m_storage);
        auto* mine = std::get_if<Ref<Object>>(&m_storage);
        if (theirs && mine)
            *mine = std::move(*theirs);
        else
            m_storage = std::move(other.m_storage);
        return *this;
    }
    Value(std::nullptr_t) { }
    Value(bool v)
        : m_storage(v)
    {
    }
    Value(int v)
        : m_storage(std::int64_t(v))
    {
    }
    Value(long v)
        : m_storage(std::int64_t(v))
    {
    }
    Value(long long v)
        : m_storage(std::int64_t(v))
    {
    }
    Value(unsigned v)
        : m_storage(std::int64_t(v))
    {
    }
    /// Unsigned values that fit in a signed 64-bit integer are stored as signed ones.
    Value(unsigned long v) { setUnsigned(v); }
    Value(unsigned long long v) { setUnsigned(v); }
    Value(double v)
        : m_storage(v)
    {
    }
    Value(float v)
        : m_storage(double(v))
    {
    }
    /// A null pointer gives the null value.
    Value(const char* v)
    {
        if (v)
            m_storage = std::string(v);
    }
    Value(std::string_view v)
        : m_storage(std::string(v))
    {
    }
    Value(std::string v)
        : m_storage(std::move(v))
    {
    }
    Value(plat::Data v)
        : m_storage(std::move(v))
    {
    }
    Value(plat::Date v)
        : m_storage(v)
    {
    }
    Value(plat::Array v)
        : m_storage(std::move(v))
    {
    }
    Value(plat::Dictionary v)
        : m_storage(std::move(v))
    {
    }
    /// A null reference gives the null value.
    Value(Ref<Object> v)
    {
        if (v)
            m_storage.emplace<Ref<Object>>(std::move(v));
    }
    template <class T>
    requires std::is_base_of_v<Object, T> Value(Ref<T> v)
        : Value(Ref<Object>(std::move(v)))
    {
    }

    Type type() const { return static_cast<Type>(m_storage.index()); }
    static std::string_view typeName(Type);

    bool isNull() const { return type() == Type::Null; }
    bool isBool() const { return type() == Type::Bool; }
    /// Integer, unsigned, real or bool.
    bool isNumber() const;
    bool isInteger() const { return type() == Type::Integer || type() == Type::Unsigned; }
    bool isReal() const { return type() == Type::Real; }
    bool isString() const { return type() == Type::String; }
    bool isData() const { return type() == Type::Data; }
    bool isDate() const { return type() == Type::Date; }
    bool isArray() const { return type() == Type::Array; }
    bool isDictionary() const { return type() == Type::Dictionary; }
    bool isObject() const { return type() == Type::Object; }

    /// The stored alternative, or null when the value holds another kind.
    const std::string* stringIf() const { return std::get_if<std::string>(&m_storage); }
    const plat::Data* dataIf() const { return std::get_if<plat::Data>(&m_storage); }
    const plat::Date* dateIf() const { return std::get_if<plat::Date>(&m_storage); }
    const plat::Array* arrayIf() const { return std::get_if<plat::Array>(&m_storage); }
    plat::Array* arrayIf() { return std::get_if<plat::Array>(&m_storage); }
    const plat::Dictionary* dictionaryIf() const { return std::get_if<plat::Dictionary>(&m_storage); }
    plat::Dictionary* dictionaryIf() { return std::get_if<plat::Dictionary>(&m_storage); }
    Ref<Object> object() const;
    /// The stored object without taking a reference, or null.
    Object* objectIf() const
    {
        const auto* o = std::get_if<Ref<Object>>(&m_storage);
        return o ? o->get() : nullptr;
    }
    template <class T> Ref<T> objectAs() const { return std::dynamic_pointer_cast<T>(object()); }

    /// Neutral readings: the stored value when it is of the asked kind or a number that converts,
    /// otherwise the empty string, array or dictionary.
    std::string stringValue() const;
    const plat::Array& arrayValue() const;
    const plat::Dictionary& dictionaryValue() const;

    /// Numbers convert (reals truncate toward zero, saturating); strings are read by the
    /// platform's text rules (`plat::integerValueOfString`, `doubleValueOfString`); anything else is 0.
    std::int64_t integerValue() const;
    std::uint64_t unsignedValue() const;
    double doubleValue() const;
    /// Numbers: non-zero; strings: `boolValueOfString`; anything else NO.
    bool boolValue() const;
    /// The unsigned 32-bit reading of a number: a real gives its integer part, modulo 2^32.
    std::uint32_t unsigned32Value() const;

    /// Dictionary lookup; null when this is no dictionary or the key is absent.
    const Value* find(std::string_view key) const;
    const Value& operator[](std::string_view key) const;
    /// Array element; null value when out of range or not an array.
    const Value& operator[](std::size_t index) const;
    /// Count of an array or dictionary, length in bytes of data, otherwise 0.
    std::size_t count() const;

    /// Deep equality; numbers compare by value across integer, unsigned, real and bool.
    friend bool operator==(const Value& a, const Value& b);
    std::size_t hash() const;

    /// An old-style text form: strings quoted when needed, "{ key = value; }", "( a, b )".
    std::string description() const;

    static const Value& null();

private:
    void setUnsigned(unsigned long long v);
    std::variant<std::monostate, bool, std::int64_t, std::uint64_t, double, std::string, plat::Data, plat::Date,
        plat::Array, plat::Dictionary, Ref<Object>>
        m_storage;
};

/// Converts a value to a C++ type the way key-value coding sets properties: numbers and strings
/// convert by the neutral readings, objects by a checked cast (null when of another class).
template <class T> T valueCast(const Value& value)
{
    using U = std::remove_cvref_t<T>;
    if constexpr (std::is_same_v<U, Value>)
        return value;
    else if constexpr (std::is_same_v<U, bool>)
        return value.boolValue();
    else if constexpr (std::is_integral_v<U> && std::is_signed_v<U>)
        return static_cast<U>(value.integerValue());
    else if constexpr (std::is_integral_v<U>)
        return static_cast<U>(value.unsignedValue());
    else if constexpr (std::is_floating_point_v<U>)
        return static_cast<U>(value.doubleValue());
    else if constexpr (std::is_same_v<U, std::string>)
        return value.stringValue();
    else if constexpr (std::is_same_v<U, Array>)
        return value.arrayValue();
    else if constexpr (std::is_same_v<U, Dictionary>)
        return value.dictionaryValue();
    else if constexpr (std::is_same_v<U, Data>)
        return value.dataIf() ? *value.dataIf() : Data {};
    else
        return value.objectAs<typename U::element_type>();
}

/// The platform's reading of text as numbers and booleans.
/// integer: leading white space skipped, an optional sign, then the leading decimal digits
/// (saturating); 0 when there are none.
std::int64_t integerValueOfString(std::string_view text);
/// real: leading white space, then the longest prefix that reads as a decimal real; 0 otherwise.
double doubleValueOfString(std::string_view text);
/// boolean: after leading white space, an optional sign and leading zeros, YES when the next
/// character is Y, y, T, t or a digit 1-9.
bool boolValueOfString(std::string_view text);

/// "{w, h}" and "{x, y}" forms of sizes and points; reading answers nullopt when the text does
/// not hold two numbers in braces.
std::string stringFromPair(double a, double b);
std::optional<std::pair<double, double>> pairFromString(std::string_view text);
/// "{{x, y}, {w, h}}".
std::string stringFromQuad(double x, double y, double w, double h);
std::optional<std::array<double, 4>> quadFromString(std::string_view text);

} // namespace plat
