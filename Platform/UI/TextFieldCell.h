#pragma once

#include "Platform/Graphics/AttributedString.h"
#include "Platform/UI/Cell.h"

#include <string>
#include <string_view>
#include <vector>

namespace plat {

/// The bezel of a bezeled text field, numbered as archives expect.
enum class TextFieldBezelStyle : int { Square = 0, Rounded = 1 };

/// The one entry of a cell's allowed input-source locales that allows only the input sources
/// writing Roman letters.
inline constexpr std::string_view AllRomanInputSourcesLocaleIdentifier = "NSAllRomanInputSourcesLocaleIdentifier";

/// The cell of text fields and labels: one line of text (or wrapped lines, by the line-break
/// mode) in a bezel or border, over a background it may fill, with a placeholder while empty.
/// Registered under "NSTextFieldCell" too, the name older archives know it by.
///
/// Geometry: the title rectangle is where the field editor goes while the text is edited. The
/// editor lays its line out with a line-fragment padding of 2 points, so the cell draws its text
/// 2 points in from the title rectangle's left edge, at its top: edited and drawn text stand on
/// the same pixels. A one-line title rectangle is one line high, at the top of the drawing
/// rectangle or centred in it (`_setVerticallyCentered`).
class TextFieldCell : public Cell {
    PLAT_OBJECT(TextFieldCell, Cell)
public:
    /// An empty text cell.
    static Ref<TextFieldCell> create();
    static Ref<TextFieldCell> createTextCell(std::string_view text);
    static Ref<TextFieldCell> createWithCoder(Coder& coder);

    // Look ---------------------------------------------------------------------------------------
    /// The text colour; null (the default) takes the appearance's control text colour.
    const Ref<Color>& textColor() const { return m_textColor; }
    void setTextColor(Ref<Color> color);
    /// The background colour; null (the default) takes the appearance's text background.
    const Ref<Color>& backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(Ref<Color> color);
    bool drawsBackground() const { return m_drawsBackground; }
    void setDrawsBackground(bool draws);
    TextFieldBezelStyle bezelStyle() const { return m_bezelStyle; }
    void setBezelStyle(TextFieldBezelStyle style);
    /// Clipping (the default) keeps one line; the wrapping modes wrap to the title rectangle's
    /// width; the truncating modes keep one line and end it with an ellipsis.
    LineBreakMode lineBreakMode() const { return m_lineBreakMode; }
    void setLineBreakMode(LineBreakMode mode);

    /// The input sources the user may type into the cell with, by locale identifier; empty
    /// allows every one. The field editor takes the list while it edits the cell.
    const std::vector<std::string>& allowedInputSourceLocales() const { return m_allowedInputSourceLocales; }
    void setAllowedInputSourceLocales(std::vector<std::string> locales)
    {
        m_allowedInputSourceLocales = std::move(locales);
    }

    // Hooks ------------------------------------------------------------------------------------------
    /// The typesetter behaviour the cell's text is laid out with (see `LayoutManager`); the
    /// latest (-1) by default.
    virtual int _typesetterBehavior() const;
    /// The attributes the cell draws its text with: its font, its colour for its state in
    /// `controlView`'s appearance (null: the control view's), its alignment and line-break mode.
    virtual TextAttributes _textAttributes(View* controlView) const;
    /// Whether a one-line title rectangle is centred in the drawing rectangle rather than at its
    /// top. NO by default.
    bool _isVerticallyCentered() const { return m_verticallyCentered; }
    void _setVerticallyCentered(bool centered);
    /// What the event's pointer hits of the text: the editable-text area over the title
    /// rectangle of a selectable cell, the content area elsewhere in the frame, nothing outside.
    virtual CellHitResults _textHitTest(const Ref<Event>& event, const Rect& cellFrame, View* controlView) const;

    // Cell ---------------------------------------------------------------------------------------
    /// Only a selectable field takes the focus.
    bool acceptsFirstResponder() const override;
    Rect drawingRectForBounds(const Rect& bounds) const override;
    Rect titleRectForBounds(const Rect& bounds) const override;
    Size cellSizeForBounds(const Rect& bounds) const override;
    CellHitResults hitTestForEvent(const Ref<Event>& event, const Rect& cellFrame, View* controlView) const override;
    /// Background, bezel or border, the text (not while it is edited: the editor shows it) and
    /// the focus ring.
    void drawWithFrame(const Rect& cellFrame, View* controlView) override;
    void drawInteriorWithFrame(const Rect& cellFrame, View* controlView) override;
    /// A rounded bezel's ring is rounded too.
    GraphicsPath focusRingMaskPathForFrame(const Rect& cellFrame, View* controlView) const override;
    /// The ring lies inside the frame, over the bezel's edge: the bezel reaches the view's edges,
    /// beyond which nothing is drawn.
    Rect _focusRingFrameForFrame(const Rect& frame, const Rect& cellFrame) const override;
    /// While the cell is edited the ring goes around it as long as its window is key.
    bool _shouldDrawFocusRing(View* controlView) const override;
    /// Also: no background of the editor's own (the cell draws it), and the allowed input sources.
    Ref<View> setUpFieldEditorAttributes(const Ref<View>& editor) override;

    /// The copy carries the colours, background flag, bezel style, line-break mode, centring and
    /// allowed input sources.
    Ref<Object> clone() const override;
    void encodeWithCoder(Coder& coder) const override;

protected:
    TextFieldCell() = default;
    bool initWithCoder(Coder& coder);
    Ref<Color> textColor(View* controlView) const override;

    /// The text to show, or the placeholder in its colour while the text is empty; empty text
    /// when there is neither.
    virtual AttributedString shownText(View* controlView) const;

private:
    Ref<Color> resolvedBackground(View* controlView) const;
    void drawBezel(const Rect& cellFrame, View* controlView) const;
    /// The size of one line of `text` in the cell's font, measured again only when the text or
    /// the font differ from the last line drawn: laying a line out costs many times drawing it.
    Size drawnLineSize(std::string_view text);

    struct MeasuredLine {
        std::string text;
        Ref<Font> font;
        Size size;
    };

    Ref<Color> m_textColor;
    Ref<Color> m_backgroundColor;
    std::vector<std::string> m_allowedInputSourceLocales;
    TextFieldBezelStyle m_bezelStyle { TextFieldBezelStyle::Square };
    LineBreakMode m_lineBreakMode { LineBreakMode::ByClipping };
    MeasuredLine m_drawnLine;
    bool m_drawsBackground {};
    bool m_verticallyCentered {};
};

} // namespace plat
