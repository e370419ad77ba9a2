#pragma once

#include "Platform/Foundation/Object.h"
#include "Platform/Graphics/Geometry.h"

namespace plat {

/// What draws an attachment that stands in a line of text: its size and its drawing. Cells that
/// live in text (token cells) implement it beside their cell class; the text system finds it on
/// the attachment's cell with `dynamic_cast`.
class TextAttachmentCell {
public:
    virtual ~TextAttachmentCell() = default;
    /// The room the attachment takes in its line, in points.
    virtual Size cellSize() const = 0;
    /// Where the cell's bottom-left corner sits from the start of the baseline; a negative y
    /// lowers the cell below the baseline. (0, 0) by default.
    virtual Point cellBaselineOffset() const { return {}; }
    /// Draws the cell into the current context in `frame`, given in the coordinates the text is
    /// drawn in. `controlView` is the view drawing the text, or null.
    virtual void drawWithFrame(const Rect& frame, Object* controlView) = 0;
};

/// An object that stands in text as one character (`Character`, U+FFFC) and is drawn by its
/// cell. The text holds its attachments; an attachment holds its cell. Without a cell that
/// implements `TextAttachmentCell`, the character takes no room and draws nothing.
class TextAttachment : public Object {
    PLAT_OBJECT(TextAttachment, Object)
public:
    static Ref<TextAttachment> create(Ref<Object> cell = nullptr)
    {
        return makeObject<TextAttachment>(std::move(cell));
    }

    /// The object replacement character that carries an attachment in text.
    static constexpr char32_t Character = 0xFFFC;

    const Ref<Object>& attachmentCell() const { return m_cell; }
    void setAttachmentCell(Ref<Object> cell) { m_cell = std::move(cell); }
    /// The cell's drawing interface; null when there is no cell or it has none.
    TextAttachmentCell* cellInterface() const { return dynamic_cast<TextAttachmentCell*>(m_cell.get()); }

protected:
    explicit TextAttachment(Ref<Object> cell)
        : m_cell(std::move(cell))
    {
    }

private:
    Ref<Object> m_cell;
};

} // namespace plat
