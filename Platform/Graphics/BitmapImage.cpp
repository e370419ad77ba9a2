/*
 * Holds two kinds of pixel store: BitmapImage, fixed pixels in a described format, and Bitmap, a
 * cairo surface that can be drawn on. Formats are checked once in BitmapImage::create, and the
 * later pixel arithmetic relies on those checks. PNG input is decoded by cairo and repacked as
 * premultiplied ARGB; for drawing and PNG output an image is converted to an sRGB cairo surface on
 * first use and kept. Bitmap::makeImage links the two by copying the surface's pixels into a new
 * BitmapImage.
 */
#include "Platform/Graphics/BitmapImage.h"

#include "Platform/Foundation/FileIO.h"
#include "Platform/Graphics/Color.h"

#include <cairo.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <vector>

namespace plat {

PLAT_DEFINE_CLASS(BitmapImage)
PLAT_DEFINE_CLASS(Bitmap)

namespace {

    Error imageError(std::string text)
    {
        return Error::make(std::string(ErrorDomain::Graphics), 2, std::move(text));
    }

    bool alphaFirst(AlphaInfo info)
    {
        // Says where the colour samples start: with a leading alpha or skipped sample they begin
        // at index 1, otherwise at 0.
        return info == AlphaInfo::First || info == AlphaInfo::PremultipliedFirst || info == AlphaInfo::NoneSkipFirst;
    }

    bool hasExtraSample(AlphaInfo info)
    {
        // A skipped sample still takes up room in the pixel, so it counts towards the bits per
        // pixel although carriesAlpha says no for it.
        return info != AlphaInfo::None;
    }

    bool isPremultiplied(AlphaInfo info)
    {
        return info == AlphaInfo::PremultipliedFirst || info == AlphaInfo::PremultipliedLast;
    }

    bool carriesAlpha(AlphaInfo info)
    {
        return info == AlphaInfo::First || info == AlphaInfo::Last || isPremultiplied(info);
    }

    std::uint8_t premultiply(std::uint8_t c, std::uint8_t a)
    {
        // Adding 127 rounds to the nearest value: 200 at alpha 128 is 25727 / 255, so 100. Alpha
        // 255 leaves the colour as it is.
        return static_cast<std::uint8_t>((c * a + 127) / 255);
    }

    std::uint8_t unpremultiply(std::uint8_t c, std::uint8_t a)
    {
        // No colour can be recovered at alpha 0, and the check also avoids dividing by it.
        // Elsewhere the trip back may be off by one: 100 at alpha 128 gives 199, not the 200 it
        // came from. The cap catches colour samples larger than their alpha.
        if (a == 0)
            return 0;
        return static_cast<std::uint8_t>(std::min(255, (c * 255 + a / 2) / a));
    }

    // Reads sample `index` of the pixel starting at `p`, scaled to 8 bits.
    std::uint8_t sample8(const std::uint8_t* p, std::size_t index, std::size_t bitsPerComponent)
    {
        if (bitsPerComponent == 8)
            return p[index];
        // 16-bit samples are stored high byte first. The scaling rounds to nearest, so 0x8000
        // becomes 128 and 0xFFFF becomes 255.
        unsigned v = (unsigned(p[index * 2]) << 8) | p[index * 2 + 1];
        return static_cast<std::uint8_t>((v * 255 + 32767) / 65535);
    }

    // Keeps the full precision of 16-bit samples, which colorAtX needs and sample8 would lose.
    double sampleUnit(const std::uint8_t* p, std::size_t index, std::size_t bitsPerComponent)
    {
        if (bitsPerComponent == 8)
            return p[index] / 255.0;
        return ((unsigned(p[index * 2]) << 8) | p[index * 2 + 1]) / 65535.0;
    }

    struct CairoReader {
        std::span<const std::uint8_t> bytes;
        std::size_t offset {};
    };

    cairo_status_t readFromSpan(void* closure, unsigned char* data, unsigned int length)
    {
        auto* reader = static_cast<CairoReader*>(closure);
        // The offset never passes the size, so the subtraction cannot wrap. A short read fails as
        // a whole; nothing is copied in part.
        if (reader->bytes.size() - reader->offset < length)
            return CAIRO_STATUS_READ_ERROR;
        std::memcpy(data, reader->bytes.data() + reader->offset, length);
        reader->offset += length;
        return CAIRO_STATUS_SUCCESS;
    }

    cairo_status_t appendToData(void* closure, const unsigned char* data, unsigned int length)
    {
        auto* out = static_cast<Data*>(closure);
        out->insert(out->end(), data, data + length);
        return CAIRO_STATUS_SUCCESS;
    }

    std::uint32_t readBigEndian32(const std::uint8_t* p)
    {
        // Each byte is widened before its shift, since a top byte of 0x80 or more shifted by 24
        // would overflow a signed int.
        return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
    }

    // The surface's pixels as A, R, G, B bytes per pixel (cairo keeps native-endian 32-bit words).
    std::shared_ptr<Data> argbBytes(cairo_surface_t* surface, std::size_t width, std::size_t height)
    {
        // Pending drawing must reach memory before the pixels are read directly.
        cairo_surface_flush(surface);
        const unsigned char* base = cairo_image_surface_get_data(surface);
        auto stride = static_cast<std::size_t>(cairo_image_surface_get_stride(surface));
        auto bytes = std::make_shared<Data>(width * height * 4);
        std::uint8_t* out = bytes->data();
        for (std::size_t y = 0; y < height; ++y) {
            // Cairo's rows may be longer than width × 4, so each row is found by stride while the
            // output is packed without gaps. Shifting whole words gives the same byte order on any
            // machine: 0x80402010 becomes 80, 40, 20, 10.
            const auto* row = reinterpret_cast<const std::uint32_t*>(base + y * stride);
            for (std::size_t x = 0; x < width; ++x) {
                std::uint32_t v = row[x];
                *out++ = static_cast<std::uint8_t>(v >> 24);
                *out++ = static_cast<std::uint8_t>(v >> 16);
                *out++ = static_cast<std::uint8_t>(v >> 8);
                *out++ = static_cast<std::uint8_t>(v);
            }
        }
        return bytes;
    }

    BitmapFormat displayFormat(std::size_t width, std::size_t height)
    {
        // Describes exactly what argbBytes produces: 8-bit samples, alpha first, rows of width × 4
        // bytes. The two have to change together.
        return { width, height, 8, 32, width * 4, AlphaInfo::PremultipliedFirst, ColorSpace::sRGB() };
    }

} // namespace

BitmapImage::BitmapImage(BitmapFormat format, std::shared_ptr<const Data> pixels)
    : m_format(std::move(format))
    , m_pixels(std::move(pixels))
{
}

BitmapImage::~BitmapImage()
{
    // Null when no surface was asked for or the conversion failed.
    if (m_surface)
        cairo_surface_destroy(m_surface);
}

Ref<BitmapImage> BitmapImage::create(const BitmapFormat& f, std::shared_ptr<const Data> pixels, Error* error)
{
    if (f.width == 0 || f.height == 0) {
        setError(error, imageError("A bitmap image needs a width and a height."));
        return nullptr;
    }
    if (f.bitsPerComponent != 8 && f.bitsPerComponent != 16) {
        setError(error,
            imageError(
                "Bitmap images have 8 or 16 bits per component, not " + std::to_string(f.bitsPerComponent) + "."));
        return nullptr;
    }
    // An enum can hold a number outside its named values, so the range is checked before the
    // helpers above sort it into cases.
    if (static_cast<int>(f.alphaInfo) < 0
        || static_cast<int>(f.alphaInfo) > static_cast<int>(AlphaInfo::NoneSkipFirst)) {
        setError(error, imageError("Unknown alpha info " + std::to_string(static_cast<int>(f.alphaInfo)) + "."));
        return nullptr;
    }
    if (!f.colorSpace || f.colorSpace->model() == ColorSpaceModel::Pattern) {
        setError(error, imageError("A bitmap image needs a colour space with components."));
        return nullptr;
    }
    // Three colour components with an alpha or skipped sample make 4 samples, so 32 bits per pixel
    // at 8 bits each and 64 at 16.
    std::size_t samples = f.colorSpace->numberOfComponents() + (hasExtraSample(f.alphaInfo) ? 1 : 0);
    if (f.bitsPerPixel != samples * f.bitsPerComponent) {
        setError(error,
            imageError("The bits per pixel (" + std::to_string(f.bitsPerPixel) + ") should be "
                + std::to_string(samples * f.bitsPerComponent) + "."));
        return nullptr;
    }
    constexpr std::size_t limit = std::numeric_limits<std::size_t>::max() / 2;
    // Dividing first keeps width × bits from overflowing; a width that is too large yields the
    // limit itself, which the next check refuses.
    std::size_t rowBytes = f.width > limit / f.bitsPerPixel ? limit : (f.width * f.bitsPerPixel + 7) / 8;
    if (rowBytes >= limit || f.bytesPerRow < rowBytes) {
        setError(error, imageError("The rows of the bitmap image are too short."));
        return nullptr;
    }
    std::size_t needed;
    // The last row needs only its pixels, not its padding: 3 pixels of 32 bits in 2 rows of 16
    // bytes need 16 + 12 = 28 bytes. Both steps are checked for overflow, as a wrapped total would
    // let a short buffer through.
    if (__builtin_mul_overflow(f.bytesPerRow, f.height - 1, &needed)
        || __builtin_add_overflow(needed, rowBytes, &needed) || !pixels || pixels->size() < needed) {
        setError(error, imageError("The bitmap image's pixel data is shorter than its format needs."));
        return nullptr;
    }
    return makeObject<BitmapImage>(f, std::move(pixels));
}

Ref<BitmapImage> BitmapImage::createWithPNGData(std::span<const std::uint8_t> bytes, Error* error)
{
    static constexpr std::uint8_t signature[] = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n' };
    // 24 bytes cover the signature (8), the header chunk's length and type (8), and the width and
    // height (8), so the fixed offsets below stay inside the data.
    if (bytes.size() < 24 || std::memcmp(bytes.data(), signature, 8) != 0
        || std::memcmp(bytes.data() + 12, "IHDR", 4) != 0) {
        setError(error, imageError("The data is not a PNG image."));
        return nullptr;
    }
    std::uint64_t width = readBigEndian32(bytes.data() + 16);
    std::uint64_t height = readBigEndian32(bytes.data() + 20);
    // The size is read from the header and refused before decoding, so an oversized picture costs
    // no pixel memory. The product is taken in 64 bits, where two 32-bit sides cannot overflow.
    if (width == 0 || height == 0 || width > Bitmap::MaximumSide || height > Bitmap::MaximumSide
        || width * height > MaximumPixels) {
        setError(error,
            imageError("The PNG image's size (" + std::to_string(width) + " x " + std::to_string(height)
                + ") is not supported."));
        return nullptr;
    }
    // The PNG library allocates a chunk's stated length before reading it, so a small file that
    // claims a 2 GiB text chunk would take 2 GiB: every chunk must fit in the bytes that follow.
    for (std::size_t at = 8; at < bytes.size();) {
        // A chunk is its length (4), type (4), data and checksum (4), so 12 bytes besides the
        // data. The first test must come before the second, whose subtraction would otherwise
        // wrap.
        if (bytes.size() - at < 12 || readBigEndian32(bytes.data() + at) > bytes.size() - at - 12) {
            setError(error, imageError("The PNG data is damaged: a chunk runs past its end."));
            return nullptr;
        }
        std::uint64_t length = readBigEndian32(bytes.data() + at);
        // Stops at the end chunk, so bytes trailing after it are not taken for chunks.
        if (std::memcmp(bytes.data() + at + 4, "IEND", 4) == 0)
            break;
        at += static_cast<std::size_t>(length) + 12;
    }
    CairoReader reader { bytes };
    cairo_surface_t* decoded = cairo_image_surface_create_from_png_stream(readFromSpan, &reader);
    // Cairo reports failure through an error surface rather than null, so it must be destroyed on
    // this path as well.
    if (cairo_surface_status(decoded) != CAIRO_STATUS_SUCCESS) {
        setError(error,
            imageError(std::string("The PNG image could not be decoded: ")
                + cairo_status_to_string(cairo_surface_status(decoded))));
        cairo_surface_destroy(decoded);
        return nullptr;
    }
    // Every decoded form becomes premultiplied ARGB, so drawing and pixel reads see one layout.
    auto w = static_cast<std::size_t>(cairo_image_surface_get_width(decoded));
    auto h = static_cast<std::size_t>(cairo_image_surface_get_height(decoded));
    cairo_surface_t* argb = decoded;
    if (cairo_image_surface_get_format(decoded) != CAIRO_FORMAT_ARGB32) {
        argb = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(w), static_cast<int>(h));
        cairo_t* cr = cairo_create(argb);
        cairo_set_source_surface(cr, decoded, 0, 0);
        // SOURCE replaces the target's pixels instead of blending over them, so alpha is carried
        // across as it is; opaque formats come out with alpha 255.
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_paint(cr);
        cairo_destroy(cr);
        cairo_surface_destroy(decoded);
    }
    auto data = argbBytes(argb, w, h);
    cairo_surface_destroy(argb);
    return create(displayFormat(w, h), std::move(data), error);
}

Ref<BitmapImage> BitmapImage::createWithContentsOfFile(const std::string& path, Error* error)
{
    auto bytes = readFileContents(path, std::uint64_t(256) << 20, error);
    // No message is added for a failed read, as the same error pointer was already passed to it.
    if (!bytes)
        return nullptr;
    return createWithPNGData(*bytes, error);
}

bool BitmapImage::hasAlpha() const
{
    return carriesAlpha(m_format.alphaInfo);
}

Ref<Color> BitmapImage::colorAtX(std::size_t x, std::size_t y) const
{
    // Outside the image there is no colour, and the check keeps the address below within the
    // pixels that create measured.
    if (x >= m_format.width || y >= m_format.height)
        return nullptr;
    std::size_t n = m_format.colorSpace->numberOfComponents();
    std::size_t bpc = m_format.bitsPerComponent;
    const std::uint8_t* p = m_pixels->data() + y * m_format.bytesPerRow + x * (m_format.bitsPerPixel / 8);
    AlphaInfo info = m_format.alphaInfo;
    std::size_t first = alphaFirst(info) ? 1 : 0;
    double alpha = 1.0;
    if (carriesAlpha(info))
        alpha = sampleUnit(p, first ? 0 : n, bpc);
    std::vector<double> components(n);
    for (std::size_t k = 0; k < n; ++k) {
        // Colours are given straight, in the image's own space. Premultiplied samples 64 with
        // alpha 128 give 64 / 128 = 0.5; at alpha 0 the components are 0.
        double v = sampleUnit(p, first + k, bpc);
        if (isPremultiplied(info))
            v = alpha > 0 ? std::min(1.0, v / alpha) : 0.0;
        components[k] = v;
    }
    return Color::create(m_format.colorSpace, std::move(components), alpha);
}

Ref<BitmapImage> BitmapImage::copyWithColorSpace(const Ref<ColorSpace>& space) const
{
    // The samples are not converted, only read in another space, so the number of components must
    // match or each pixel would be cut up wrongly.
    if (!space || space->numberOfComponents() != m_format.colorSpace->numberOfComponents()
        || space->model() == ColorSpaceModel::Pattern)
        return nullptr;
    BitmapFormat format = m_format;
    format.colorSpace = space;
    // Shares the pixels with this image instead of copying them. Skipping create is possible
    // because the layout it checked has not changed.
    return makeObject<BitmapImage>(std::move(format), m_pixels);
}

cairo_surface_t* BitmapImage::cairoSurface() const
{
    // The first result is kept, failure included, so an image that cannot be converted returns
    // null at once on later calls. The surface belongs to the image and is destroyed with it;
    // callers only borrow it.
    if (m_triedSurface)
        return m_surface;
    m_triedSurface = true;
    const BitmapFormat& f = m_format;
    cairo_surface_t* surface
        = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(f.width), static_cast<int>(f.height));
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    std::size_t n = f.colorSpace->numberOfComponents();
    std::size_t bytesPerPixel = f.bitsPerPixel / 8;
    std::size_t first = alphaFirst(f.alphaInfo) ? 1 : 0;
    bool alpha = carriesAlpha(f.alphaInfo);
    bool premultiplied = isPremultiplied(f.alphaInfo);
    bool unchanged = f.colorSpace->convertsUnchangedToSRGB();
    std::vector<std::uint8_t> components(f.width * n);
    // Alphas start at 255 and are overwritten only when the format carries alpha, so other images,
    // including those with a skipped sample, come out opaque.
    std::vector<std::uint8_t> alphas(f.width, 255);
    std::vector<std::uint8_t> rgb(f.width * 3);
    unsigned char* base = cairo_image_surface_get_data(surface);
    auto stride = static_cast<std::size_t>(cairo_image_surface_get_stride(surface));
    for (std::size_t y = 0; y < f.height; ++y) {
        const std::uint8_t* row = m_pixels->data() + y * f.bytesPerRow;
        for (std::size_t x = 0; x < f.width; ++x) {
            const std::uint8_t* p = row + x * bytesPerPixel;
            if (alpha)
                alphas[x] = sample8(p, first ? 0 : n, f.bitsPerComponent);
            for (std::size_t k = 0; k < n; ++k) {
                std::uint8_t v = sample8(p, first + k, f.bitsPerComponent);
                // Converting between spaces needs straight colour; sRGB-like input stays premultiplied.
                components[x * n + k] = premultiplied && !unchanged ? unpremultiply(v, alphas[x]) : v;
            }
        }
        // Samples that already count as sRGB skip the conversion and keep their 8-bit values.
        // Other spaces are converted a row at a time, and one failed row abandons the surface.
        if (unchanged) {
            for (std::size_t x = 0; x < f.width; ++x)
                std::memcpy(&rgb[x * 3], &components[x * n], 3);
        } else if (!f.colorSpace->convertPixelsToSRGB(components.data(), rgb.data(), f.width)) {
            cairo_surface_destroy(surface);
            return nullptr;
        }
        auto* out = reinterpret_cast<std::uint32_t*>(base + y * stride);
        for (std::size_t x = 0; x < f.width; ++x) {
            std::uint8_t a = alphas[x];
            std::uint8_t c[3];
            for (int k = 0; k < 3; ++k) {
                std::uint8_t v = rgb[x * 3 + k];
                // Cairo expects no colour sample above its alpha. Samples still premultiplied are
                // just capped, so 200 at alpha 128 becomes 128, while straight ones are multiplied
                // and become 100.
                c[k] = premultiplied && unchanged ? std::min(v, a) : premultiply(v, a);
            }
            out[x] = (std::uint32_t(a) << 24) | (std::uint32_t(c[0]) << 16) | (std::uint32_t(c[1]) << 8) | c[2];
        }
    }
    // Cairo has to be told that the pixels were written behind its back, or it may go on using
    // what it had cached.
    cairo_surface_mark_dirty(surface);
    m_surface = surface;
    return m_surface;
}

std::optional<Data> BitmapImage::pngData(Error* error) const
{
    // Encodes the converted surface, not the stored samples, so the PNG is 8-bit sRGB even for a
    // 16-bit image or one in another space.
    cairo_surface_t* surface = cairoSurface();
    if (!surface) {
        setError(error, imageError("The image's colour space cannot be converted for PNG."));
        return std::nullopt;
    }
    Data out;
    if (cairo_surface_write_to_png_stream(surface, appendToData, &out) != CAIRO_STATUS_SUCCESS) {
        setError(error, imageError("The image could not be encoded as PNG."));
        return std::nullopt;
    }
    return out;
}

bool BitmapImage::writePNG(const std::string& path, Error* error) const
{
    auto bytes = pngData(error);
    // The test comes first so that a failed encoding writes no file.
    return bytes && writeFileAtomically(path, *bytes, error);
}

std::string BitmapImage::description() const
{
    // Both choices end up as a temporary string, which the const reference keeps alive to the end
    // of the function.
    const std::string& space = m_format.colorSpace->isICCBased() ? std::string("ICC") : m_format.colorSpace->name();
    std::string base = Object::description();
    // The last character of the base text is taken off so the size, bits and space can follow, and
    // a closing bracket is put back at the end: 20x10 8/32, then the space's name.
    base.pop_back();
    return base + " " + std::to_string(width()) + "x" + std::to_string(height()) + " "
        + std::to_string(bitsPerComponent()) + "/" + std::to_string(bitsPerPixel()) + " " + space + ">";
}

// Takes over the surface, which the destructor releases; create passes only one whose status is
// good.
Bitmap::Bitmap(std::size_t width, std::size_t height, cairo_surface_t* surface)
    : m_width(width)
    , m_height(height)
    , m_surface(surface)
{
}

Bitmap::~Bitmap()
{
    cairo_surface_destroy(m_surface);
}

Ref<Bitmap> Bitmap::create(std::size_t pixelsWide, std::size_t pixelsHigh)
{
    if (pixelsWide == 0 || pixelsHigh == 0 || pixelsWide > MaximumSide || pixelsHigh > MaximumSide)
        return nullptr;
    // Cairo fills a new image surface with zeros, so a fresh bitmap is fully transparent.
    cairo_surface_t* surface
        = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(pixelsWide), static_cast<int>(pixelsHigh));
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    return makeObject<Bitmap>(pixelsWide, pixelsHigh, surface);
}

std::array<std::uint8_t, 4> Bitmap::pixelAt(std::size_t x, std::size_t y) const
{
    // Outside the bitmap the result is four zeros, the same as a transparent pixel; colorAtX
    // returns null there and so tells the two apart.
    if (x >= m_width || y >= m_height)
        return {};
    cairo_surface_flush(m_surface);
    const unsigned char* base = cairo_image_surface_get_data(m_surface);
    auto stride = static_cast<std::size_t>(cairo_image_surface_get_stride(m_surface));
    std::uint32_t v = reinterpret_cast<const std::uint32_t*>(base + y * stride)[x];
    return { static_cast<std::uint8_t>(v >> 24), static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 8),
        static_cast<std::uint8_t>(v) };
}

Ref<Color> Bitmap::colorAtX(std::size_t x, std::size_t y) const
{
    if (x >= m_width || y >= m_height)
        return nullptr;
    auto p = pixelAt(x, y);
    double a = p[0] / 255.0;
    // Undoes the premultiplication: stored red 64 with alpha 128 gives 0.5. A transparent pixel
    // gives black at alpha 0 rather than a division by zero.
    auto straight = [&](std::uint8_t c) { return p[0] ? std::min(1.0, c / 255.0 / a) : 0.0; };
    return Color::sRGB(straight(p[1]), straight(p[2]), straight(p[3]), a);
}

void Bitmap::clear()
{
    cairo_t* cr = cairo_create(m_surface);
    // CLEAR sets colour and alpha to zero. Painting a transparent colour with the default operator
    // would leave the pixels unchanged.
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_paint(cr);
    cairo_destroy(cr);
}

Ref<BitmapImage> Bitmap::makeImage() const
{
    // The pixels are copied, so later drawing on the bitmap does not alter images made earlier.
    return BitmapImage::create(displayFormat(m_width, m_height), argbBytes(m_surface, m_width, m_height));
}

bool Bitmap::writePNG(const std::string& path, Error* error) const
{
    // Goes through a full copy of the pixels, so the file holds the bitmap as it stands at this
    // call.
    Ref<BitmapImage> image = makeImage();
    return image && image->writePNG(path, error);
}

} // namespace plat
