#pragma once

#include "Framework/Controls/HCTextFieldCell.h"
#include "Platform/Graphics/Image.h"

/// A text cell with an image before its text, for source lists: the image at the cell's left
/// edge, centred vertically; the text from the image's right edge plus a margin (3 points in a
/// source-list table, 4 elsewhere). Editing and selecting run in the text's rectangle; a click on
/// the image is a content hit. Without an image (and unless a subclass always makes room for
/// one) the cell is a plain text cell, though its size keeps the margin.
///
///     | image |m| text ...................... |
class HCImageAndTextCell : public HCTextFieldCell {
    PLAT_OBJECT(HCImageAndTextCell, HCTextFieldCell)
public:
    static plat::Ref<HCImageAndTextCell> create() { return createTextCell(""); }
    static plat::Ref<HCImageAndTextCell> createTextCell(std::string_view text);

    /// Keeps the cell a text cell; a copy shares the image.
    void setImage(plat::Ref<plat::Image> image) override { storeImage(std::move(image)); }

    plat::Size cellSize() const override;
    void drawWithFrame(const plat::Rect& cellFrame, plat::View* controlView) override;
    plat::CellHitResults hitTestForEvent(
        const plat::Ref<plat::Event>& event, const plat::Rect& cellFrame, plat::View* controlView) const override;
    void editWithFrame(const plat::Rect& frame, plat::View* controlView, const plat::Ref<plat::View>& editor,
        const plat::Ref<plat::Object>& delegate, const plat::Ref<plat::Event>& event) override;
    void selectWithFrame(const plat::Rect& frame, plat::View* controlView, const plat::Ref<plat::View>& editor,
        const plat::Ref<plat::Object>& delegate, std::size_t start, std::size_t length) override;

    /// Whether the image's room is kept without an image; NO.
    virtual bool _alwaysMakeSpaceForImage() const { return false; }
    /// 3 in a source-list table, else 4 (also for no view).
    double _imageRightMarginInView(const plat::View* view) const;
    /// Zero without an image; else at the frame's left edge, `ceil` of half the height to spare
    /// below its top, the image's width, the frame's height.
    plat::Rect _imageRectForCellRect(const plat::Rect& cellRect, const plat::View* view) const;
    /// The image's rectangle, and the frame right of it and its margin for the text.
    void _textRect(
        plat::Rect* textRect, plat::Rect* imageRect, const plat::Rect& fromRect, const plat::View* inView) const;

protected:
    HCImageAndTextCell() = default;

private:
    bool usesImageLayout() const { return image() || _alwaysMakeSpaceForImage(); }
    plat::Rect textRectFor(const plat::Rect& frame, const plat::View* view) const;
};
