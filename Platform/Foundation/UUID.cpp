/*
 * Makes, reads, prints and hashes 16-byte UUIDs. Random ones take their bytes from the kernel, or
 * from std::random_device if that gives too few, and then have their version and variant bits set.
 * Reading and printing share one text layout, so what uuidString makes reads back as the same
 * value.
 */
#include "Platform/Foundation/UUID.h"

#include "Platform/Foundation/Text.h"

#include <cerrno>
#include <cstring>
#include <random>
#include <sys/random.h>

namespace plat {

namespace {

    // 32 hexadecimal digits and 4 dashes.
    constexpr std::size_t TextLength = 36;

    constexpr bool isDashPosition(std::size_t i)
    {
        return i == 8 || i == 13 || i == 18 || i == 23;
    }

    void fillRandom(UUID::Bytes& bytes)
    {
        std::size_t filled = 0;
        // getrandom may return fewer bytes than asked or be interrupted by a signal, so it is
        // called again for the rest.
        while (filled < bytes.size()) {
            ssize_t n = ::getrandom(bytes.data() + filled, bytes.size() - filled, 0);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            filled += static_cast<std::size_t>(n);
        }
        if (filled == bytes.size())
            return;
        // Kernels without getrandom: the library's device, which reads /dev/urandom.
        std::random_device device;
        for (std::size_t i = 0; i < bytes.size(); i += 4) {
            std::uint32_t word = device();
            std::memcpy(bytes.data() + i, &word, 4);
        }
    }

} // namespace

UUID UUID::random()
{
    Bytes bytes;
    fillRandom(bytes);
    // Keeps the low four random bits: 0xAB becomes 0x4B.
    bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40); // version 4
    bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80); // RFC 4122 variant
    return UUID(bytes);
}

std::optional<UUID> UUID::fromString(std::string_view text)
{
    if (text.size() != TextLength)
        return std::nullopt;
    Bytes bytes {};
    std::size_t digit = 0;
    for (std::size_t i = 0; i < TextLength; ++i) {
        if (isDashPosition(i)) {
            if (text[i] != '-')
                return std::nullopt;
            continue;
        }
        int value = hexDigitValue(text[i]);
        if (value < 0)
            return std::nullopt;
        // Even digits fill the high half of a byte, odd ones the low half: '3' then 'F' give 0x30,
        // then 0x3F.
        bytes[digit / 2] = static_cast<std::uint8_t>(bytes[digit / 2] | (digit % 2 ? value : value << 4));
        ++digit;
    }
    return UUID(bytes);
}

std::string UUID::uuidString() const
{
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(TextLength);
    for (std::size_t i = 0; i < m_bytes.size(); ++i) {
        // Two digits a byte put these dashes at the text positions isDashPosition tests.
        if (i == 4 || i == 6 || i == 8 || i == 10)
            text += '-';
        text += hex[m_bytes[i] >> 4];
        text += hex[m_bytes[i] & 0xF];
    }
    return text;
}

std::size_t UUID::hash() const
{
    std::uint64_t high, low;
    std::memcpy(&high, m_bytes.data(), 8);
    std::memcpy(&low, m_bytes.data() + 8, 8);
    // Mixed rather than plainly XORed, which would give 0 whenever both halves are equal.
    return static_cast<std::size_t>(high ^ (low + 0x9E3779B97F4A7C15ull + (high << 6) + (high >> 2)));
}

} // namespace plat
