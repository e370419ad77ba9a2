#pragma once

#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/Object.h"
#include "Platform/Graphics/Forward.h"
#include "Platform/Graphics/Geometry.h"
#include "Platform/Graphics/GraphicsContext.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

/// Whether an image may keep a prepared copy for drawing, numbered as archives expect. Images here
/// draw from their representations each time; the mode is kept for the callers that set and read it.
enum class ImageCacheMode : int { Default = 0, Always = 1, BySize = 2, Never = 3 };

/// Whether an image drawn into a flipped context keeps its top at the top.
enum class ImageFlipping { RespectFlipped, IgnoreFlipped };

/// One representation of an image: something with a size in points that can draw itself into the
/// current graphics context. `Image` keeps a list of them. Subclasses implement `draw`; the rest
/// has defaults built on it.
class ImageRep : public Object {
    PLAT_OBJECT(ImageRep, Object)
public:
    Size size() const { return m_size; }
    void setSize(Size size) { m_size = size; }
    virtual std::size_t pixelsWide() const = 0;
    virtual std::size_t pixelsHigh() const = 0;
    virtual std::size_t bitsPerSample() const { return 8; }
    virtual bool hasAlpha() const { return true; }

    /// Called by the drawing calls below (and by hosts) with the current context set: draws the
    /// whole representation into (0, 0, size) of the context's user space. Answers whether it drew.
    virtual bool draw() = 0;
    /// Draws the part `from` (in the representation's points; an empty rect means all of it) into
    /// `to` of the current context with the operation and alpha. The default clips to `to`, maps
    /// `from` onto it and calls `draw`; nothing happens for empty rectangles or without a context.
    virtual bool drawInRect(const Rect& to, const Rect& from, CompositingOperation operation, double alpha,
        ImageFlipping flipping = ImageFlipping::RespectFlipped);
    bool drawInRect(const Rect& to) { return drawInRect(to, {}, CompositingOperation::SourceOver, 1.0); }

protected:
    explicit ImageRep(Size size)
        : m_size(size)
    {
    }

private:
    Size m_size;
};

/// A representation holding a bitmap image, drawn pixel for pixel over its size.
class BitmapImageRep : public ImageRep {
    PLAT_OBJECT(BitmapImageRep, ImageRep)
public:
    /// Null without an image. The size is the pixel size unless given.
    static Ref<BitmapImageRep> create(Ref<BitmapImage> image);
    static Ref<BitmapImageRep> create(Ref<BitmapImage> image, Size size);

    const Ref<BitmapImage>& bitmapImage() const { return m_image; }
    std::size_t pixelsWide() const override;
    std::size_t pixelsHigh() const override;
    std::size_t bitsPerSample() const override;
    bool hasAlpha() const override;
    bool draw() override;
    /// A new representation sharing the (immutable) bitmap.
    Ref<Object> clone() const override;

protected:
    BitmapImageRep(Ref<BitmapImage> image, Size size);

private:
    Ref<BitmapImage> m_image;
};

/// An image: a size in points and its representations, drawn through the first one. Images can be
/// drawn into (`lockFocus` … `unlockFocus`, or `createByDrawing`), which replaces the
/// representations with one bitmap of the drawing.
class Image : public Object {
    PLAT_OBJECT(Image, Object)
public:
    /// An empty image of that size, without representations.
    static Ref<Image> create(Size size);
    /// An image of the bitmap's pixel size holding it; null without a bitmap.
    static Ref<Image> createWithBitmapImage(Ref<BitmapImage> image);
    /// A PNG file; null with an error when it cannot be read.
    static Ref<Image> createWithContentsOfFile(const std::string& path, Error* error = nullptr);
    /// The bundle's PNG resource of that name ("Play", "Play.png" or "Icons/Play"); null when the
    /// bundle has none (no error then) or it cannot be read (with the reading error). A resource
    /// "Play@2x.png" beside it becomes a second representation of the same size in points, drawn
    /// where the destination has two pixels or more per point.
    static Ref<Image> imageForResource(const Bundle& bundle, std::string_view name, Error* error = nullptr);
    /// An image of `size` (rounded up to whole pixels) holding what `drawing` drew with the new
    /// context current; null for an empty size.
    static Ref<Image> createByDrawing(Size size, const std::function<void(GraphicsContext&)>& drawing,
        CoordinateOrigin origin = CoordinateOrigin::BottomLeft);

    Size size() const { return m_size; }
    void setSize(Size size) { m_size = size; }
    ImageCacheMode cacheMode() const { return m_cacheMode; }
    void setCacheMode(ImageCacheMode mode) { m_cacheMode = mode; }
    const std::vector<Ref<ImageRep>>& representations() const { return m_representations; }
    void addRepresentation(Ref<ImageRep> representation);
    void removeRepresentation(const ImageRep& representation);
    /// The first representation; null when there is none.
    Ref<ImageRep> bestRepresentation() const;
    /// The representation drawing uses at `scale` device pixels per point: the one of the fewest
    /// pixels per point that has at least `scale`, else the one of the most (the first among
    /// equals); null when there is none.
    Ref<ImageRep> bestRepresentationForScale(double scale) const;
    bool isValid() const { return !m_representations.empty(); }

    /// Makes a bitmap context of the image's size current, with the image's present drawing in it;
    /// `unlockFocus` makes the previous context current again and keeps the drawing as the
    /// image's only representation. Does nothing for an empty size. Calls nest in pairs.
    void lockFocus(CoordinateOrigin origin = CoordinateOrigin::BottomLeft);
    void unlockFocus();

    /// Draws `from` (in the image's points; empty means all) into `to` of the current context.
    void drawInRect(const Rect& to, const Rect& from = {},
        CompositingOperation operation = CompositingOperation::SourceOver, double fraction = 1.0,
        ImageFlipping flipping = ImageFlipping::RespectFlipped) const;
    void drawAtPoint(Point point, const Rect& from = {},
        CompositingOperation operation = CompositingOperation::SourceOver, double fraction = 1.0) const;

    /// A raster form: the first bitmap representation's image when its pixel size matches the
    /// image's size, else the image drawn into a new bitmap; null for an empty image.
    Ref<BitmapImage> bitmapImage() const;

    /// A new image with the same size, cache mode and (shared) representations.
    Ref<Object> clone() const override;

protected:
    explicit Image(Size size)
        : m_size(size)
    {
    }

private:
    Size m_size;
    ImageCacheMode m_cacheMode { ImageCacheMode::Default };
    std::vector<Ref<ImageRep>> m_representations;
    std::vector<Ref<GraphicsContext>> m_focusStack;
};

} // namespace plat
