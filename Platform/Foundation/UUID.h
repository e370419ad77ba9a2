#pragma once

#include <array>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace plat {

/// A 128-bit universally unique identifier, as a small value. The default value is the nil UUID
/// (all zero). Equality, ordering (by bytes, unsigned) and hashing follow the 16 bytes.
class UUID {
public:
    using Bytes = std::array<std::uint8_t, 16>;

    constexpr UUID() = default;
    constexpr explicit UUID(const Bytes& bytes)
        : m_bytes(bytes)
    {
    }

    /// A random (version 4) UUID from the kernel's random source.
    static UUID random();
    /// Reads the canonical form "8-4-4-4-12" of hexadecimal digits in either case; nullopt for
    /// anything else (braces, a "urn:uuid:" prefix, blanks, missing or misplaced dashes).
    static std::optional<UUID> fromString(std::string_view text);

    /// The canonical form in upper case: "342F13CA-83D5-4C8D-9C32-BC1FA25805D8".
    std::string uuidString() const;
    constexpr const Bytes& bytes() const { return m_bytes; }
    constexpr bool isNil() const { return m_bytes == Bytes {}; }
    std::size_t hash() const;

    friend constexpr bool operator==(const UUID&, const UUID&) = default;
    friend constexpr auto operator<=>(const UUID&, const UUID&) = default;

private:
    Bytes m_bytes {};
};

} // namespace plat

template <> struct std::hash<plat::UUID> {
    std::size_t operator()(const plat::UUID& uuid) const noexcept { return uuid.hash(); }
};
