#pragma once

#include "Platform/UI/Cell.h"
#include "Platform/UI/View.h"

#include <string>
#include <string_view>

namespace plat {

// Box settings, numbered as archives and hosts expect.
enum class BoxType : int { Primary = 0, Separator = 2, Custom = 4 };
enum class TitlePosition : int {
    NoTitle = 0,
    AboveTop = 1,
    AtTop = 2,
    BelowTop = 3,
    AboveBottom = 4,
    AtBottom = 5,
    BelowBottom = 6,
};

/// A box: a titled, bordered group around a content view it owns, or a separator line. The title
/// is a text cell the box owns and draws. Custom boxes draw with their own fill and border colours,
/// width and corner radius; the others with the appearance's. Separator boxes draw through
/// `drawSeparator`, which subclasses may take over.
class Box : public View {
    PLAT_OBJECT(Box, View)
public:
    static Ref<Box> create(const Rect& frame);
    static Ref<Box> createWithCoder(Coder& coder);

    BoxType boxType() const { return m_boxType; }
    void setBoxType(BoxType type);
    std::string title() const { return m_titleCell->stringValue(); }
    void setTitle(std::string_view title);
    /// The small system font until set.
    const Ref<Font>& titleFont() const { return m_titleCell->font(); }
    void setTitleFont(Ref<Font> font);
    const Ref<Cell>& titleCell() const { return m_titleCell; }
    TitlePosition titlePosition() const { return m_titlePosition; }
    void setTitlePosition(TitlePosition position);
    /// Where the title is drawn; the zero rectangle when it is not.
    Rect titleRect() const;

    BorderType borderType() const { return m_borderType; }
    void setBorderType(BorderType type);
    /// The rectangle the border goes around (the bounds less the room a title outside it takes).
    Rect borderRect() const;
    /// A custom box's colours; null for the appearance's.
    const Ref<Color>& borderColor() const { return m_borderColor; }
    virtual void setBorderColor(Ref<Color> color);
    const Ref<Color>& fillColor() const { return m_fillColor; }
    void setFillColor(Ref<Color> color);
    double borderWidth() const { return m_borderWidth; }
    /// Negative and non-finite widths count as 0.
    void setBorderWidth(double width);
    double cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(double radius);
    /// Draws nothing, title included.
    bool isTransparent() const { return m_transparent; }
    void setTransparent(bool transparent);

    /// The view inside the border, sized with the box; the box's only subview by default.
    const Ref<View>& contentView() const { return m_contentView; }
    /// Replaces the content view; null leaves an empty one.
    void setContentView(Ref<View> view);
    /// The room between the border and the content view.
    Size contentViewMargins() const { return m_contentViewMargins; }
    void setContentViewMargins(Size margins);
    /// Sizes and places the box so its content view gets `contentFrame` (superview coordinates).
    void setFrameFromContentFrame(const Rect& contentFrame);
    /// Shrinks the box around its content view's subviews.
    void sizeToFit();

    void drawRect(const Rect& dirtyRect) override;
    void encodeWithCoder(Coder& coder) const override;

protected:
    explicit Box(const Rect& frame);
    /// Makes the title cell and the content view; every `create` runs it.
    void initBox();
    bool initWithCoder(Coder& coder);
    /// Replaces the title cell (null: a plain text cell), keeping the title's text.
    void setTitleCell(Ref<Cell> cell);
    /// Draws a separator box into `rect` (its border rectangle): a line along its long side.
    /// `drawRect` calls it for separator boxes; a hook that calls `drawRect` again gets the line.
    virtual void drawSeparator(const Rect& rect);
    void resizeSubviewsWithOldSize(Size oldSize) override;

private:
    void drawSeparatorLine(const Rect& rect);
    bool showsTitle() const;
    double titleHeight() const;
    Rect contentRect() const;
    void layOutContentView();

    Ref<Cell> m_titleCell;
    Ref<View> m_contentView;
    Ref<Color> m_borderColor;
    Ref<Color> m_fillColor;
    Size m_contentViewMargins { 5, 5 };
    double m_borderWidth { 1 };
    double m_cornerRadius { 5 };
    BoxType m_boxType { BoxType::Primary };
    TitlePosition m_titlePosition { TitlePosition::AtTop };
    BorderType m_borderType { BorderType::LineBorder };
    bool m_transparent {};
    bool m_drawingSeparator {};
};

} // namespace plat
