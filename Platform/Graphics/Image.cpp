/*
 * Draws images through interchangeable representations and lets callers draw into an image.
 * Image::drawInRect picks a representation by pixel density, converts the source rectangle to that
 * representation's points and hands over to ImageRep::drawInRect, which prepares the current
 * context and calls the virtual draw. The lockFocus and unlockFocus pair redirects the current
 * context to an offscreen bitmap and then makes that bitmap the sole representation. Both rest on
 * the shared stack of current contexts, so pushes and pops must stay balanced.
 */
#include "Platform/Graphics/Image.h"

#include "Platform/Foundation/Bundle.h"
#include "Platform/Graphics/BitmapImage.h"

#include <cmath>

namespace plat {

PLAT_DEFINE_CLASS(ImageRep)
PLAT_DEFINE_CLASS(BitmapImageRep)
PLAT_DEFINE_CLASS(Image)

namespace {

    bool isEmptySize(Size s)
    {
        // Written as negated comparisons so that a NaN side counts as empty, along with zero and
        // negative ones.
        return !(s.width > 0) || !(s.height > 0);
    }

    bool isEmptyRect(const Rect& r)
    {
        return isEmptySize(r.size);
    }

    std::size_t pixelsFor(double points)
    {
        // Rounds up so a fractional size still fits: 10.2 points need 11 pixels. The range test
        // comes before the cast, which would be undefined for NaN, negative or huge values; these
        // give 0, which callers treat as empty.
        return points > 0 && points < 1e9 ? static_cast<std::size_t>(std::ceil(points)) : 0;
    }

} // namespace

bool ImageRep::drawInRect(
    const Rect& to, const Rect& from, CompositingOperation operation, double alpha, ImageFlipping flipping)
{
    Ref<GraphicsContext> context = GraphicsContext::current();
    if (!context)
        return false;
    Rect source = isEmptyRect(from) ? Rect { { 0, 0 }, m_size } : from;
    // Empty rectangles count as success with nothing to do; false is left for a missing context or
    // a failed draw.
    if (isEmptyRect(to) || isEmptyRect(source))
        return true;
    context->saveGraphicsState();
    // Must come before the transforms below, since `to` is in the caller's coordinates. draw
    // paints the whole representation, and the clip hides what lies outside the source part.
    context->clipToRect(to);
    context->setCompositingOperation(operation);
    // Multiplies with the context's present alpha, so an image at 0.5 inside drawing already at
    // 0.5 comes out at 0.25.
    context->setAlpha(context->alpha() * alpha);
    // With `to` at y = 10 and 20 high, y becomes 40 - y: 10 and 30 change places and the rectangle
    // covers the same area, upside down.
    if (flipping == ImageFlipping::RespectFlipped && context->isFlipped()) {
        // Mirror about the destination's middle so the image's top stays at the top.
        context->translate(0, 2 * to.origin.y + to.size.height);
        context->scale(1, -1);
    }
    double sx = to.size.width / source.size.width;
    double sy = to.size.height / source.size.height;
    // Puts the source's origin on the destination's. For a source at x = 5, 10 wide, and a
    // destination at 100, 20 wide, sx is 2 and the shift is 90, so 5 maps to 90 + 5 · 2 = 100.
    context->translate(to.origin.x - source.origin.x * sx, to.origin.y - source.origin.y * sy);
    context->scale(sx, sy);
    bool drew = draw();
    context->restoreGraphicsState();
    return drew;
}

BitmapImageRep::BitmapImageRep(Ref<BitmapImage> image, Size size)
    : ImageRep(size)
    , m_image(std::move(image))
{
}

Ref<BitmapImageRep> BitmapImageRep::create(Ref<BitmapImage> image)
{
    if (!image)
        return nullptr;
    // Read before the image is moved into the new object below.
    Size size { static_cast<double>(image->width()), static_cast<double>(image->height()) };
    return makeObject<BitmapImageRep>(std::move(image), size);
}

Ref<BitmapImageRep> BitmapImageRep::create(Ref<BitmapImage> image, Size size)
{
    if (!image)
        return nullptr;
    return makeObject<BitmapImageRep>(std::move(image), size);
}

// The getters and draw dereference m_image unchecked; they rely on both create functions turning a
// null image away.
std::size_t BitmapImageRep::pixelsWide() const
{
    return m_image->width();
}

std::size_t BitmapImageRep::pixelsHigh() const
{
    return m_image->height();
}

std::size_t BitmapImageRep::bitsPerSample() const
{
    return m_image->bitsPerComponent();
}

bool BitmapImageRep::hasAlpha() const
{
    return m_image->hasAlpha();
}

bool BitmapImageRep::draw()
{
    Ref<GraphicsContext> context = GraphicsContext::current();
    if (!context)
        return false;
    context->drawImage(*m_image, { { 0, 0 }, size() });
    return true;
}

Ref<Object> BitmapImageRep::clone() const
{
    return create(m_image, size());
}

Ref<Image> Image::create(Size size)
{
    return makeObject<Image>(size);
}

Ref<Image> Image::createWithBitmapImage(Ref<BitmapImage> bitmap)
{
    Ref<BitmapImageRep> rep = BitmapImageRep::create(std::move(bitmap));
    if (!rep)
        return nullptr;
    Ref<Image> image = create(rep->size());
    image->addRepresentation(std::move(rep));
    return image;
}

Ref<Image> Image::createWithContentsOfFile(const std::string& path, Error* error)
{
    return createWithBitmapImage(BitmapImage::createWithContentsOfFile(path, error));
}

Ref<Image> Image::imageForResource(const Bundle& bundle, std::string_view name, Error* error)
{
    // Looks for a dot only after the last slash, so one in a folder name doesn't count as an
    // extension. Without a slash, npos + 1 wraps to 0 and the whole name is searched.
    bool hasExtension = name.find('.', name.empty() ? 0 : name.find_last_of('/') + 1) != std::string_view::npos;
    std::string path = bundle.pathForResource(name, hasExtension ? std::string_view() : std::string_view("png"));
    if (path.empty())
        return nullptr;
    Ref<Image> image = createWithContentsOfFile(path, error);
    if (!image || hasExtension)
        return image;
    // The double-density drawing of the same picture, when the bundle has one.
    std::string doublePath = bundle.pathForResource(std::string(name) + "@2x", "png");
    // The second bitmap takes the first one's size in points: 64 pixels over 32 points give a
    // density of 2. It is optional, so a failed read isn't reported and the image is returned with
    // one representation.
    if (Ref<BitmapImage> bitmap = doublePath.empty() ? nullptr : BitmapImage::createWithContentsOfFile(doublePath))
        image->addRepresentation(BitmapImageRep::create(std::move(bitmap), image->size()));
    return image;
}

Ref<Image> Image::createByDrawing(
    Size size, const std::function<void(GraphicsContext&)>& drawing, CoordinateOrigin origin)
{
    if (!pixelsFor(size.width) || !pixelsFor(size.height))
        return nullptr;
    Ref<Image> image = create(size);
    image->lockFocus(origin);
    // lockFocus pushes an entry even when it gets no context, so back() is valid here and the
    // unlockFocus below has its match.
    Ref<GraphicsContext> context = image->m_focusStack.back();
    if (context && drawing)
        drawing(*context);
    image->unlockFocus();
    return context ? image : nullptr;
}

// Ignores null, so the result of a create call can be passed straight in.
void Image::addRepresentation(Ref<ImageRep> representation)
{
    if (representation)
        m_representations.push_back(std::move(representation));
}

void Image::removeRepresentation(const ImageRep& representation)
{
    // Compares addresses, not contents, and drops every entry for that object if it was added more
    // than once.
    std::erase_if(m_representations, [&](const Ref<ImageRep>& r) { return r.get() == &representation; });
}

Ref<ImageRep> Image::bestRepresentation() const
{
    return m_representations.empty() ? nullptr : m_representations.front();
}

Ref<ImageRep> Image::bestRepresentationForScale(double scale) const
{
    Ref<ImageRep> enough, densest;
    double enoughDensity = 0, densestDensity = 0;
    for (const Ref<ImageRep>& rep : m_representations) {
        const double width = rep->size().width;
        const double density = width > 0 ? double(rep->pixelsWide()) / width : 0;
        // With densities 1, 2 and 3, a scale of 1.5 picks 2, and a scale of 4 finds none
        // sufficient and falls back to 3. The strict comparisons keep the earlier one among
        // equals.
        if (density >= scale && (!enough || density < enoughDensity)) {
            enough = rep;
            enoughDensity = density;
        }
        if (!densest || density > densestDensity) {
            densest = rep;
            densestDensity = density;
        }
    }
    return enough ? enough : densest;
}

void Image::lockFocus(CoordinateOrigin origin)
{
    Ref<Bitmap> bitmap = Bitmap::create(pixelsFor(m_size.width), pixelsFor(m_size.height));
    Ref<GraphicsContext> context = GraphicsContext::create(bitmap, origin, DrawingDestination::Offscreen);
    // Pushed even when null, so nested calls stay paired; unlockFocus then knows not to pop a
    // context that was never made current.
    m_focusStack.push_back(context);
    if (!context)
        return;
    GraphicsContext::push(context);
    drawInRect({ { 0, 0 }, m_size });
}

void Image::unlockFocus()
{
    if (m_focusStack.empty())
        return;
    Ref<GraphicsContext> context = std::move(m_focusStack.back());
    m_focusStack.pop_back();
    if (!context)
        return;
    GraphicsContext::pop();
    // The old representations last until this moment, so a nested lockFocus starts from them and
    // not from the outer unfinished drawing. The outer unlockFocus comes last and replaces the
    // inner result.
    m_representations.clear();
    addRepresentation(BitmapImageRep::create(context->bitmap()->makeImage(), m_size));
}

void Image::drawInRect(
    const Rect& to, const Rect& from, CompositingOperation operation, double fraction, ImageFlipping flipping) const
{
    Ref<GraphicsContext> context = GraphicsContext::current();
    const AffineTransform ctm = context ? context->ctm() : AffineTransform {};
    // Device pixels per point of the destination.
    const double scale = std::sqrt(std::abs(ctm.a * ctm.d - ctm.b * ctm.c));
    Ref<ImageRep> rep = bestRepresentationForScale(scale);
    // The size check also protects the divisions by m_size below.
    if (!rep || isEmptySize(m_size))
        return;
    Rect source = isEmptyRect(from) ? Rect { { 0, 0 }, m_size } : from;
    // The image's points to the representation's.
    double sx = rep->size().width / m_size.width;
    double sy = rep->size().height / m_size.height;
    Rect repSource { { source.origin.x * sx, source.origin.y * sy },
        { source.size.width * sx, source.size.height * sy } };
    rep->drawInRect(to, repSource, operation, fraction, flipping);
}

void Image::drawAtPoint(Point point, const Rect& from, CompositingOperation operation, double fraction) const
{
    Size size = isEmptyRect(from) ? m_size : from.size;
    drawInRect({ point, size }, from, operation, fraction);
}

Ref<BitmapImage> Image::bitmapImage() const
{
    std::size_t w = pixelsFor(m_size.width), h = pixelsFor(m_size.height);
    if (!w || !h)
        return nullptr;
    for (const Ref<ImageRep>& rep : m_representations) {
        auto* bitmapRep = dynamic_cast<const BitmapImageRep*>(rep.get());
        // An exact pixel match is shared without redrawing, wherever it stands in the list. A
        // double-density bitmap fails the test and is drawn down to size below.
        if (bitmapRep && bitmapRep->pixelsWide() == w && bitmapRep->pixelsHigh() == h)
            return bitmapRep->bitmapImage();
    }
    Ref<Bitmap> bitmap = Bitmap::create(w, h);
    Ref<GraphicsContext> context
        = GraphicsContext::create(bitmap, CoordinateOrigin::BottomLeft, DrawingDestination::Offscreen);
    if (!context)
        return nullptr;
    GraphicsContext::push(context);
    drawInRect({ { 0, 0 }, m_size });
    GraphicsContext::pop();
    return bitmap->makeImage();
}

Ref<Object> Image::clone() const
{
    // The focus stack isn't copied, so a clone made between lockFocus and unlockFocus has no
    // drawing pending. The representation objects are shared: resizing one affects both images,
    // adding one doesn't.
    Ref<Image> image = create(m_size);
    image->m_representations = m_representations;
    image->m_cacheMode = m_cacheMode;
    return image;
}

} // namespace plat
