#pragma once

#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/Object.h"
#include "Platform/Graphics/ColorSpace.h"
#include "Platform/Graphics/Forward.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

typedef struct _cairo_surface cairo_surface_t;

namespace plat {

/// Where alpha sits in a pixel and whether the colour samples are multiplied by it, numbered as
/// drawing code and archives expect ("skip" pixels carry an unused sample in the alpha place).
enum class AlphaInfo : int {
    None = 0,
    PremultipliedLast = 1,
    PremultipliedFirst = 2,
    Last = 3,
    First = 4,
    NoneSkipLast = 5,
    NoneSkipFirst = 6,
};

/// The layout of a bitmap image's pixels.
struct BitmapFormat {
    std::size_t width {};
    std::size_t height {};
    /// 8 or 16; 16-bit samples are stored most significant byte first.
    std::size_t bitsPerComponent { 8 };
    /// (colour components + 1 when alpha or a skipped sample is present) × bitsPerComponent.
    std::size_t bitsPerPixel { 32 };
    /// At least width × bitsPerPixel / 8; rows run from the top of the image down.
    std::size_t bytesPerRow {};
    AlphaInfo alphaInfo { AlphaInfo::PremultipliedFirst };
    Ref<ColorSpace> colorSpace;
};

/// An immutable raster image: a format and pixel bytes shared between copies. Drawing converts it
/// once to the display's form (premultiplied sRGB) and keeps that copy. Images made by drawing
/// (`Bitmap::makeImage`) and read from PNG are 8-bit premultiplied alpha-first sRGB, samples in the
/// order A, R, G, B.
class BitmapImage : public Object {
    PLAT_OBJECT(BitmapImage, Object)
public:
    ~BitmapImage() override;

    /// Null, with an error saying which rule failed, when the format is inconsistent (zero size,
    /// unsupported depth, unknown alpha info, a colour space that is missing or the pattern space, bits per pixel that
    /// do not match, rows too short) or `pixels` holds fewer bytes than the format needs.
    static Ref<BitmapImage> create(
        const BitmapFormat& format, std::shared_ptr<const Data> pixels, Error* error = nullptr);
    /// Reads PNG bytes. Refuses (null and an error) undecodable data and images of more than
    /// `MaximumPixels` pixels, before decoding them.
    static Ref<BitmapImage> createWithPNGData(std::span<const std::uint8_t> bytes, Error* error = nullptr);
    static Ref<BitmapImage> createWithContentsOfFile(const std::string& path, Error* error = nullptr);
    static constexpr std::size_t MaximumPixels = std::size_t(1) << 26;

    const BitmapFormat& format() const { return m_format; }
    std::size_t width() const { return m_format.width; }
    std::size_t height() const { return m_format.height; }
    std::size_t bitsPerComponent() const { return m_format.bitsPerComponent; }
    std::size_t bitsPerPixel() const { return m_format.bitsPerPixel; }
    std::size_t bytesPerRow() const { return m_format.bytesPerRow; }
    AlphaInfo alphaInfo() const { return m_format.alphaInfo; }
    bool hasAlpha() const;
    const Ref<ColorSpace>& colorSpace() const { return m_format.colorSpace; }
    const std::shared_ptr<const Data>& data() const { return m_pixels; }

    /// The pixel at column x and row y (row 0 at the top) as a colour of the image's space, alpha
    /// undone when premultiplied; null outside the image.
    Ref<Color> colorAtX(std::size_t x, std::size_t y) const;

    /// The same pixels tagged with another space of as many components; null otherwise.
    Ref<BitmapImage> copyWithColorSpace(const Ref<ColorSpace>& space) const;

    /// PNG bytes of the image (8-bit RGBA); nullopt with an error when the image cannot be converted.
    std::optional<Data> pngData(Error* error = nullptr) const;
    /// Writes the PNG form atomically.
    [[nodiscard]] bool writePNG(const std::string& path, Error* error = nullptr) const;

    /// "<BitmapImage: 0x… 32x16 8/32 sRGB>".
    std::string description() const override;

    /// The image as a premultiplied sRGB cairo surface, made on first use and owned by the image;
    /// null when its space cannot be converted or a side is larger than cairo draws (32767), and
    /// then the image draws nothing.
    cairo_surface_t* cairoSurface() const;

protected:
    BitmapImage(BitmapFormat format, std::shared_ptr<const Data> pixels);

private:
    BitmapFormat m_format;
    std::shared_ptr<const Data> m_pixels;
    mutable cairo_surface_t* m_surface {};
    mutable bool m_triedSurface {};
};

/// A mutable bitmap to draw into: premultiplied 8-bit sRGB with alpha, every pixel transparent
/// black when made. Graphics contexts draw into it; `makeImage` takes an immutable snapshot.
class Bitmap : public Object {
    PLAT_OBJECT(Bitmap, Object)
public:
    ~Bitmap() override;

    /// Null for a zero width or height or a side larger than `MaximumSide`.
    static Ref<Bitmap> create(std::size_t pixelsWide, std::size_t pixelsHigh);
    static constexpr std::size_t MaximumSide = 32767;

    std::size_t width() const { return m_width; }
    std::size_t height() const { return m_height; }

    /// The premultiplied samples at column x and row y (row 0 at the top) as {A, R, G, B}; zeros outside.
    std::array<std::uint8_t, 4> pixelAt(std::size_t x, std::size_t y) const;
    /// The pixel as an sRGB colour with alpha undone; null outside.
    Ref<Color> colorAtX(std::size_t x, std::size_t y) const;
    /// Every pixel back to transparent black.
    void clear();

    /// A snapshot of the current pixels (A, R, G, B premultiplied, sRGB).
    Ref<BitmapImage> makeImage() const;
    [[nodiscard]] bool writePNG(const std::string& path, Error* error = nullptr) const;

    cairo_surface_t* cairoSurface() const { return m_surface; }

protected:
    Bitmap(std::size_t width, std::size_t height, cairo_surface_t* surface);

private:
    std::size_t m_width {};
    std::size_t m_height {};
    cairo_surface_t* m_surface {};
};

} // namespace plat
