#pragma once

#include "Platform/Graphics/BitmapImage.h"
#include "Platform/Graphics/Image.h"

/// The image representation of every image made from a PSD document: it holds the decoded
/// bitmap image itself and draws it straight into the current context, with its own handling of
/// source rectangles, compositing, alpha, flipping and pixel alignment, so nothing caches a copy.
/// Shares the (immutable) bitmap image with its copies.
class HCCGImageRep : public plat::ImageRep {
    PLAT_OBJECT(HCCGImageRep, plat::ImageRep)
public:
    /// Null without an image. Size in points = the image's pixel size.
    static plat::Ref<HCCGImageRep> createWithImageRef(plat::Ref<plat::BitmapImage> image);
    static plat::Ref<HCCGImageRep> createWithCGImage(plat::Ref<plat::BitmapImage> image)
    {
        return createWithImageRef(std::move(image));
    }

    const plat::Ref<plat::BitmapImage>& imageRef() const { return m_image; }
    const plat::Ref<plat::BitmapImage>& CGImage() const { return m_image; }
    /// The held image, whatever the arguments.
    const plat::Ref<plat::BitmapImage>& CGImageForProposedRect(
        const plat::Rect* = nullptr, plat::GraphicsContext* = nullptr) const
    {
        return m_image;
    }
    bool _wantsToBeCached() const { return false; }
    bool _isValid() const { return true; }

    std::size_t pixelsWide() const override { return m_image->width(); }
    std::size_t pixelsHigh() const override { return m_image->height(); }
    std::size_t bitsPerSample() const override { return m_image->bitsPerComponent(); }
    bool hasAlpha() const override { return m_image->alphaInfo() != plat::AlphaInfo::None; }

    /// The whole image at the origin with the copy operation; answers true even when nothing is drawn.
    bool draw() override;
    /// The platform's drawing call: `_drawFromRect` without compositing; flipped when the context
    /// is and the caller respects that.
    bool drawInRect(const plat::Rect& to, const plat::Rect& from, plat::CompositingOperation operation, double alpha,
        plat::ImageFlipping flipping = plat::ImageFlipping::RespectFlipped) override;
    using plat::ImageRep::drawInRect;

    /// Draws `from` (points of the representation) into `to` of the current context. With
    /// `compositing` the image is placed on whole device pixels. Answers true, also when the
    /// rectangles are empty and nothing is drawn; `ignoreContext` is not used.
    bool _drawFromRect(const plat::Rect& from, const plat::Rect& to, plat::CompositingOperation operation, double alpha,
        bool compositing, bool flipped, bool ignoreContext);
    /// The whole image into `rect`, pixel-aligned.
    bool stretchToRect(const plat::Rect& rect, plat::CompositingOperation operation, double alpha, bool flipped);
    bool stretchToRect(const plat::Rect& rect)
    {
        return stretchToRect(rect, plat::CompositingOperation::SourceOver, 1.0, false);
    }

    plat::Ref<plat::Object> clone() const override;

protected:
    explicit HCCGImageRep(plat::Ref<plat::BitmapImage> image);

private:
    plat::Ref<plat::BitmapImage> m_image;
};
