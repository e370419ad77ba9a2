#pragma once

#include "Platform/UI/Cell.h"
#include "Platform/UI/Control.h"

namespace plat {

/// Where an image sits in an image cell's frame when it does not fill it.
enum class ImageAlignment : int {
    Center = 0,
    Top = 1,
    TopLeft = 2,
    TopRight = 3,
    Left = 4,
    Bottom = 5,
    BottomLeft = 6,
    BottomRight = 7,
    Right = 8,
};

/// The frame drawn around an image view's image.
enum class ImageFrameStyle : int { None = 0, Photo = 1, GrayBezel = 2, Groove = 3, Button = 4 };

/// The cell of image views: an image scaled, aligned and framed in its frame.
class ImageCell : public Cell {
    PLAT_OBJECT(ImageCell, Cell)
public:
    /// An image cell without an image.
    static Ref<ImageCell> create();
    static Ref<ImageCell> createImageCell(Ref<Image> image);
    static Ref<ImageCell> createWithCoder(Coder& coder);

    ImageScaling imageScaling() const { return m_imageScaling; }
    void setImageScaling(ImageScaling scaling);
    ImageAlignment imageAlignment() const { return m_imageAlignment; }
    void setImageAlignment(ImageAlignment alignment);
    ImageFrameStyle imageFrameStyle() const { return m_imageFrameStyle; }
    void setImageFrameStyle(ImageFrameStyle style);

    /// The frame less the frame style's border.
    Rect drawingRectForBounds(const Rect& bounds) const override;
    /// Where the image goes: scaled, then aligned in the drawing rectangle.
    Rect imageRectForBounds(const Rect& bounds) const override;
    Size cellSizeForBounds(const Rect& bounds) const override;
    void drawWithFrame(const Rect& cellFrame, View* controlView) override;
    void drawInteriorWithFrame(const Rect& cellFrame, View* controlView) override;

    Ref<Object> clone() const override;
    void encodeWithCoder(Coder& coder) const override;

protected:
    ImageCell() = default;
    bool initWithCoder(Coder& coder);

private:
    double frameInset() const;

    ImageScaling m_imageScaling { ImageScaling::ProportionallyDown };
    ImageAlignment m_imageAlignment { ImageAlignment::Center };
    ImageFrameStyle m_imageFrameStyle { ImageFrameStyle::None };
};

/// A control that shows one image through its `ImageCell`.
class ImageView : public Control {
    PLAT_OBJECT(ImageView, Control)
public:
    static Ref<ImageView> create(const Rect& frame) { return makeControl<ImageView>(frame); }
    static Ref<ImageView> createWithCoder(Coder& coder);

    Ref<ImageCell> imageCell() const { return objectCast<ImageCell>(cell()); }
    const Ref<Image>& image() const { return cell()->image(); }
    void setImage(Ref<Image> image) { cell()->setImage(std::move(image)); }
    ImageScaling imageScaling() const;
    void setImageScaling(ImageScaling scaling);
    ImageAlignment imageAlignment() const;
    void setImageAlignment(ImageAlignment alignment);
    ImageFrameStyle imageFrameStyle() const;
    void setImageFrameStyle(ImageFrameStyle style);

protected:
    explicit ImageView(const Rect& frame)
        : Control(frame)
    {
    }
};

} // namespace plat
