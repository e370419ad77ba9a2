#pragma once

#include "Platform/Graphics/Forward.h"
#include "Platform/UI/TokenAttachmentCell.h"

namespace plat {
class TokenFieldCell;
}

/// The text attachment that carries one token of the framework's token field.
class HCTokenAttachment : public plat::TokenAttachment {
    PLAT_OBJECT(HCTokenAttachment, plat::TokenAttachment)
public:
    static plat::Ref<HCTokenAttachment> create() { return createWithDelegate(nullptr); }
    static plat::Ref<HCTokenAttachment> createWithDelegate(const plat::Ref<plat::Object>& delegate)
    {
        return plat::makeObject<HCTokenAttachment>(delegate);
    }

protected:
    explicit HCTokenAttachment(const plat::Ref<plat::Object>& delegate)
        : TokenAttachment(delegate)
    {
    }
};

/// The cell that draws one token in the framework's token colours by its state, or filled with
/// a colour of its own. Its token field cell (weak) tells whether the field's window shows its
/// controls active. The command editor also draws one on its own as a command's drag image.
class HCTokenAttachmentCell : public plat::TokenAttachmentCell {
    PLAT_OBJECT(HCTokenAttachmentCell, plat::TokenAttachmentCell)
public:
    /// An empty token in the 9-point system font.
    static plat::Ref<HCTokenAttachmentCell> create();
    static plat::Ref<HCTokenAttachmentCell> createTextCell(std::string_view title);
    static plat::Ref<HCTokenAttachmentCell> createWithCoder(plat::Coder& coder);

    /// Fills the token whatever its state, when set.
    const plat::Ref<plat::Color>& tokenColor() const { return m_tokenColor; }
    void setTokenColor(plat::Ref<plat::Color> color) { m_tokenColor = std::move(color); }
    plat::Ref<plat::TokenFieldCell> tokenFieldCell() const { return m_tokenFieldCell.lock(); }
    void setTokenFieldCell(const plat::Ref<plat::TokenFieldCell>& cell) { m_tokenFieldCell = cell; }

    /// The token colour; else selected: `tokenSelected` (`tokenSelectedDisabled` when disabled);
    /// highlighted: `tokenBackgroundRollover`; else `tokenBackground` (`tokenBackgroundDisabled`).
    plat::Ref<plat::Color> tokenForegroundColor() const override;
    /// Outside a window with active controls `tokenEdgeInactive`; else selected: `tokenSelected`
    /// (`tokenSelectedDisabled`); highlighted: `tokenEdgeRollover`; else `tokenEdge`
    /// (`tokenEdgeDisabled`). The token colour leaves the edge alone.
    plat::Ref<plat::Color> tokenBackgroundColor() const override;
    /// The platform's rectangle with its edges rounded outward to whole points.
    plat::Rect pullDownRectForBounds(const plat::Rect& bounds) const override;
    /// The bounds 5 points in at the sides and 1 point down from the top.
    plat::Rect drawingRectForBounds(const plat::Rect& bounds) const override;
    /// The drawing rectangle across, the bounds up and down.
    plat::Rect titleRectForBounds(const plat::Rect& bounds) const override;

    /// A new image of the cell's size, 3 points higher, with the cell drawn into it from (0, 0)
    /// at that size in its control view.
    plat::Ref<plat::Image> dragImage();

    /// The copy carries the token colour and the token field cell.
    plat::Ref<plat::Object> clone() const override;

protected:
    HCTokenAttachmentCell() = default;

private:
    plat::Ref<plat::Color> m_tokenColor;
    plat::Weak<plat::TokenFieldCell> m_tokenFieldCell;
};
