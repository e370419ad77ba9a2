#pragma once

#include "Platform/Graphics/BitmapImage.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace test {

using ARGB = std::array<std::uint8_t, 4>;

/// The legend the pixel pictures use: '.' transparent, 'K' black, 'W' white, 'R' red, 'G' green,
/// 'B' blue, all opaque.
inline const std::map<char, ARGB>& pixelLegend()
{
    static const std::map<char, ARGB> s_legend
        = { { '.', { 0, 0, 0, 0 } }, { 'K', { 255, 0, 0, 0 } }, { 'W', { 255, 255, 255, 255 } },
              { 'R', { 255, 255, 0, 0 } }, { 'G', { 255, 0, 255, 0 } }, { 'B', { 255, 0, 0, 255 } } };
    return s_legend;
}

/// Compares a bitmap with a picture, one string per row from the top.
inline ::testing::AssertionResult hasPixels(const plat::Bitmap& bitmap, const std::vector<std::string>& rows)
{
    if (rows.size() != bitmap.height())
        return ::testing::AssertionFailure() << "picture has " << rows.size() << " rows, bitmap " << bitmap.height();
    std::string actual;
    bool same = true;
    for (std::size_t y = 0; y < rows.size(); ++y) {
        for (std::size_t x = 0; x < bitmap.width(); ++x) {
            ARGB p = bitmap.pixelAt(x, y);
            char c = '?';
            for (const auto& [key, value] : pixelLegend()) {
                if (value == p)
                    c = key;
            }
            actual += c;
            if (x >= rows[y].size() || pixelLegend().at(rows[y][x]) != p)
                same = false;
        }
        actual += '\n';
    }
    if (same)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "bitmap is\n" << actual;
}

} // namespace test
