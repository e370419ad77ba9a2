#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace plat {

/// An interned message name in its colon form ("applyLayout:"). Two selectors with the same text
/// are the same selector, so comparison and hashing cost a pointer.
class Selector {
public:
    Selector() = default;
    /// Interns the text; the empty text is the null selector.
    explicit Selector(std::string_view name);

    const std::string& name() const;
    bool isNull() const { return m_name == nullptr; }
    explicit operator bool() const { return m_name != nullptr; }

    /// Number of arguments the colon form implies ("a:b:" takes two).
    std::size_t argumentCount() const;

    friend bool operator==(Selector a, Selector b) { return a.m_name == b.m_name; }
    friend bool operator<(Selector a, Selector b) { return a.name() < b.name(); }
    std::size_t hash() const { return std::hash<const void*> {}(m_name); }

private:
    const std::string* m_name {};
};

/// Shorthand for `Selector("name:")`.
inline Selector sel(std::string_view name)
{
    return Selector(name);
}

} // namespace plat

template <> struct std::hash<plat::Selector> {
    std::size_t operator()(plat::Selector s) const noexcept { return s.hash(); }
};
