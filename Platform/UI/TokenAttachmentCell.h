#pragma once

#include "Platform/Graphics/TextAttachment.h"
#include "Platform/UI/Cell.h"

namespace plat {

/// The attachment that carries one token in a token field's text. Its delegate (weak) is the
/// token field cell that made it; `needsSeparator` says whether the token's plain text is
/// followed by the tokenizing character (every token but the last of a list).
class TokenAttachment : public TextAttachment {
    PLAT_OBJECT(TokenAttachment, TextAttachment)
public:
    static Ref<TokenAttachment> create() { return createWithDelegate(nullptr); }
    static Ref<TokenAttachment> createWithDelegate(const Ref<Object>& delegate)
    {
        return makeObject<TokenAttachment>(delegate);
    }

    Ref<Object> delegate() const { return m_delegate.lock(); }
    bool needsSeparator() const { return m_needsSeparator; }
    void setNeedsSeparator(bool needs) { m_needsSeparator = needs; }

protected:
    explicit TokenAttachment(const Ref<Object>& delegate)
        : TextAttachment(nullptr)
        , m_delegate(delegate)
    {
    }

private:
    Weak<Object> m_delegate;
    bool m_needsSeparator {};
};

/// The cell that draws one token: its title in a rounded capsule, filled with
/// `tokenForegroundColor` and edged with `tokenBackgroundColor` (the hooks subclasses colour
/// tokens with), selected while the field editor's selection covers it. The represented object
/// is the object the token stands for.
class TokenAttachmentCell : public Cell, public TextAttachmentCell {
    PLAT_OBJECT(TokenAttachmentCell, Cell)
public:
    static Ref<TokenAttachmentCell> create();
    static Ref<TokenAttachmentCell> createTextCell(std::string_view title);
    /// The cell's archive; the selection is no part of it.
    static Ref<TokenAttachmentCell> createWithCoder(Coder& coder);

    /// Whether the token is selected in its field.
    bool isTokenSelected() const { return m_tokenSelected; }
    void setTokenSelected(bool selected);

    /// The capsule's fill: the appearance's token background, the accent colour when selected.
    virtual Ref<Color> tokenForegroundColor() const;
    /// The capsule's edge: the appearance's token edge.
    virtual Ref<Color> tokenBackgroundColor() const;
    /// Where a pull-down arrow would go: the end of the token, three quarters of its height wide.
    virtual Rect pullDownRectForBounds(const Rect& bounds) const;

    Rect drawingRectForBounds(const Rect& bounds) const override;
    Rect titleRectForBounds(const Rect& bounds) const override;
    /// The title's width and padding; one line of the font high and a point more.
    Size cellSizeForBounds(const Rect& bounds) const override;
    Size cellSize() const override { return cellSizeForBounds({}); }
    /// The capsule reaches below the baseline as far as the font's descender and two points.
    Point cellBaselineOffset() const override;
    void drawWithFrame(const Rect& cellFrame, View* controlView) override;
    void drawInteriorWithFrame(const Rect& cellFrame, View* controlView) override;
    void drawWithFrame(const Rect& frame, Object* controlView) override;

    /// The copy carries the selection flag.
    Ref<Object> clone() const override;

protected:
    TokenAttachmentCell() = default;
    /// The colours of the appearance the token is drawn in: its control view's, else the current one.
    const ControlPalette& palette() const;
    Ref<Color> textColor(View* controlView) const override;

private:
    bool m_tokenSelected {};
};

} // namespace plat
