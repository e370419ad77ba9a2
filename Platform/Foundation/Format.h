#pragma once

#include "Platform/Foundation/Forward.h"
#include "Platform/Foundation/Value.h"

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

namespace plat {

/// Something with a text form for %@: objects, values and small value types.
template <class T>
concept Describable = requires(const T& t)
{
    {
        t.description()
        } -> std::convertible_to<std::string>;
};

/// One argument of `format`, borrowed for the call: it refers to the caller's string, value or
/// object without copying. Each C++ type maps to one kind, and each conversion accepts certain
/// kinds (see `format`).
class FormatArgument {
public:
    enum class Kind : std::uint8_t { Signed, Unsigned, Real, Text, Pointer, Described };

    template <class T>
    requires(std::is_integral_v<T> || std::is_enum_v<T>) FormatArgument(T value)
    noexcept
    {
        using U = typename std::conditional_t<std::is_enum_v<T>, std::underlying_type<T>, std::type_identity<T>>::type;
        if constexpr (std::is_signed_v<U>) {
            m_kind = Kind::Signed;
            m_bits = static_cast<std::uint64_t>(static_cast<std::int64_t>(static_cast<U>(value)));
        } else {
            m_kind = Kind::Unsigned;
            m_bits = static_cast<std::uint64_t>(static_cast<U>(value));
        }
    }
    FormatArgument(double value) noexcept
        : m_kind(Kind::Real)
        , m_real(value)
    {
    }
    FormatArgument(float value) noexcept
        : m_kind(Kind::Real)
        , m_real(value)
    {
    }
    FormatArgument(long double value) noexcept
        : m_kind(Kind::Real)
        , m_real(static_cast<double>(value))
    {
    }
    /// A null C string prints "(null)".
    FormatArgument(const char* text) noexcept
        : m_kind(Kind::Text)
        , m_text(text ? text : std::string_view())
        , m_isNull(!text)
    {
    }
    FormatArgument(std::string_view text) noexcept
        : m_kind(Kind::Text)
        , m_text(text)
    {
    }
    FormatArgument(const std::string& text) noexcept
        : m_kind(Kind::Text)
        , m_text(text)
    {
    }
    FormatArgument(std::nullptr_t) noexcept
        : m_kind(Kind::Pointer)
        , m_hasAddress(true)
        , m_isNull(true)
    {
    }
    /// A pointer: its address for %p; for %@ the pointee's description when it has one.
    template <class T>
    requires(!std::is_same_v<std::remove_cv_t<T>, char>) FormatArgument(T* pointer)
    noexcept
        : m_kind(Kind::Pointer)
        , m_item(pointer)
        , m_address(pointer)
        , m_hasAddress(true)
        , m_isNull(!pointer)
    {
        if constexpr (Describable<std::remove_cv_t<T>>) {
            m_kind = Kind::Described;
            m_describe = &describeThrough<std::remove_cv_t<T>>;
        }
    }
    /// Numbers and strings act as their contents (a string value unquoted); other values print
    /// their description for %@.
    FormatArgument(const Value& value) noexcept;
    /// An object: its description for %@ ("(null)" when empty), its address for %p.
    template <Describable T>
    FormatArgument(const Ref<T>& object) noexcept
        : m_kind(Kind::Described)
        , m_item(object.get())
        , m_address(object.get())
        , m_describe(&describeThrough<T>)
        , m_hasAddress(true)
        , m_isNull(!object)
    {
    }
    /// A value type with a description (passed by reference, so no address for %p).
    template <class T>
    requires(!std::is_same_v<T, Value> && Describable<T>) FormatArgument(const T& item)
    noexcept
        : m_kind(Kind::Described)
        , m_item(&item)
        , m_describe(&describeThrough<T>)
    {
    }

    Kind kind() const noexcept { return m_kind; }
    bool isNull() const noexcept { return m_isNull; }
    std::int64_t signedValue() const noexcept { return static_cast<std::int64_t>(m_bits); }
    std::uint64_t unsignedValue() const noexcept { return m_bits; }
    double realValue() const noexcept { return m_real; }
    std::string_view text() const noexcept { return m_text; }
    /// For %p: pointers, objects and values holding objects have one.
    bool hasAddress() const noexcept { return m_hasAddress; }
    const void* address() const noexcept { return m_address; }
    /// The %@ text of any kind.
    std::string description() const;

private:
    template <class T> static std::string describeThrough(const void* item)
    {
        return static_cast<const T*>(item)->description();
    }
    static std::string describeValue(const void* value);

    Kind m_kind {};
    std::uint64_t m_bits {};
    double m_real {};
    std::string_view m_text;
    const void* m_item {};
    const void* m_address {};
    std::string (*m_describe)(const void*) {};
    bool m_hasAddress {};
    bool m_isNull {};
};

/// printf-style formatting with typed arguments; the engine behind `format`.
///
/// Conversions: d i (signed), u o x X (unsigned), c (a Latin-1 character; %lc a code point),
/// C (a UTF-16 unit), s (text), @ (description), f F e E g G a A (real), p (address), %%.
/// Flags - + space # 0, a width and a precision (numbers or *, taken from integer arguments),
/// and the length modifiers hh h l ll q z j t L. Integers take the width the length modifier
/// names (no modifier: 32 bits, so %d of 2^32 + 5 prints 5); reals print with "." whatever the
/// process locale. Widths and precisions of texts count UTF-16 units and never split a character.
///
/// Never undefined: a conversion whose argument is of the wrong kind prints "(bad)", one whose
/// argument is missing prints "(missing)", extra arguments are ignored, an incomplete or unknown
/// conversion (also %n) is copied as it stands, and widths and precisions are capped at 10000.
/// Integer conversions accept integers, bools, enums and number values; real conversions reals;
/// %s texts (a null C string prints "(null)"); %@ anything (objects, values, texts, numbers);
/// %p pointers and objects ("0x0" when null); %c and %C integers.
std::string formatArguments(std::string_view format, std::span<const FormatArgument> arguments);

/// `plat::format("%@: index (%d) beyond bounds (%d)", name, index, count)`.
template <class... A> std::string format(std::string_view fmt, const A&... args)
{
    if constexpr (sizeof...(A) == 0) {
        return formatArguments(fmt, {});
    } else {
        const FormatArgument list[] { FormatArgument(args)... };
        return formatArguments(fmt, list);
    }
}

} // namespace plat
