#pragma once

// What the PSD benchmarks share: writing the documents they read (big-endian numbers, PackBits
// rows, zlib streams, the header and layer records) and reading this process's memory figures.

#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace psdbench {

inline void put16(std::string& out, unsigned v)
{
    out += char((v >> 8) & 0xFF);
    out += char(v & 0xFF);
}

inline void put32(std::string& out, std::uint32_t v)
{
    put16(out, v >> 16);
    put16(out, v & 0xFFFF);
}

/// One row in PackBits: repeat runs for three or more equal bytes, literals between them.
inline std::string packBits(const char* row, unsigned int n)
{
    std::string out;
    unsigned int i = 0;
    while (i < n) {
        unsigned int j = i;
        while (j + 1 < n && row[j + 1] == row[i] && j - i < 127)
            ++j;
        if (j - i >= 2) {
            out += char(1 - int(j - i + 1));
            out += row[i];
            i = j + 1;
            continue;
        }
        unsigned int start = i;
        while (i < n && i - start < 128 && !(i + 2 < n && row[i] == row[i + 1] && row[i] == row[i + 2]))
            ++i;
        out += char(i - start - 1);
        out.append(row + start, i - start);
    }
    return out;
}

inline std::string deflate(const std::string& raw)
{
    uLongf size = compressBound(raw.size());
    std::string out(size, '\0');
    compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(raw.data()), raw.size(), 6);
    out.resize(size);
    return out;
}

/// The header of an RGB document, then empty colour-mode data and image resources.
inline std::string documentStart(unsigned int channels, std::uint32_t width, std::uint32_t height, unsigned int depth)
{
    std::string out = "8BPS";
    put16(out, 1);
    out += std::string(6, '\0');
    put16(out, channels);
    put32(out, height);
    put32(out, width);
    put16(out, depth);
    put16(out, 3);
    put32(out, 0);
    put32(out, 0);
    return out;
}

struct ChannelEntry {
    int id;
    std::uint32_t length;
};

/// A layer record named "Lyr" of normal blending, fully opaque, with `blocks` (tagged layer
/// information) after its name.
inline std::string layerRecord(std::int32_t top, std::int32_t left, std::int32_t bottom, std::int32_t right,
    const std::vector<ChannelEntry>& channels, const std::string& blocks = {})
{
    std::string out;
    put32(out, std::uint32_t(top));
    put32(out, std::uint32_t(left));
    put32(out, std::uint32_t(bottom));
    put32(out, std::uint32_t(right));
    put16(out, static_cast<unsigned>(channels.size()));
    for (const ChannelEntry& c : channels) {
        put16(out, static_cast<unsigned>(c.id) & 0xFFFF);
        put32(out, c.length);
    }
    out += "8BIMnorm";
    out += std::string("\xff\0\0\0", 4);
    std::string extra;
    put32(extra, 0); // mask data
    put32(extra, 0); // blending ranges
    extra += std::string("\x03Lyr", 4);
    extra += blocks;
    put32(out, static_cast<std::uint32_t>(extra.size()));
    return out + extra;
}

/// The layer-and-mask section of `count` records (a negative count: with transparency) and
/// their channel data, its length first.
inline std::string layerSection(int count, const std::string& records, const std::string& data)
{
    std::string info;
    put16(info, static_cast<unsigned>(count) & 0xFFFF);
    info += records;
    info += data;
    if (info.size() % 2)
        info += '\0';
    std::string section;
    put32(section, static_cast<std::uint32_t>(info.size() + 8));
    put32(section, static_cast<std::uint32_t>(info.size()));
    section += info;
    put32(section, 0); // global layer mask information
    return section;
}

/// A figure of /proc/self/status in KiB ("VmRSS:", "VmHWM:").
inline std::uint64_t statusKiB(const char* field)
{
    FILE* status = std::fopen("/proc/self/status", "r");
    char line[256];
    std::uint64_t value = 0;
    while (status && std::fgets(line, sizeof line, status)) {
        if (std::strncmp(line, field, std::strlen(field)) == 0)
            value = std::strtoull(line + std::strlen(field), nullptr, 10);
    }
    if (status)
        std::fclose(status);
    return value;
}

} // namespace psdbench
