#pragma once

#include "Platform/UI/Cell.h"

#include <string>
#include <string_view>

namespace plat {

/// Button behaviours, numbered as archives and hosts expect.
enum class ButtonType : int {
    MomentaryLight = 0,
    PushOnPushOff = 1,
    Toggle = 2,
    Switch = 3,
    Radio = 4,
    MomentaryChange = 5,
    OnOff = 6,
    MomentaryPushIn = 7,
};

/// Bezel shapes, numbered as archives and hosts expect.
enum class BezelStyle : int {
    Rounded = 1,
    RegularSquare = 2,
    Disclosure = 5,
    ShadowlessSquare = 6,
    Circular = 7,
    SmallSquare = 10,
};

/// Where a button's image goes against its title.
enum class CellImagePosition : int {
    NoImage = 0,
    ImageOnly = 1,
    ImageLeft = 2,
    ImageRight = 3,
    ImageBelow = 4,
    ImageAbove = 5,
    ImageOverlaps = 6,
};

/// How a button shows that it is pressed or on: bits.
using CellStyleMask = std::uint64_t;
namespace CellStyle {
    inline constexpr CellStyleMask None = 0;
    /// The alternate title and image.
    inline constexpr CellStyleMask Contents = 1;
    /// The bezel drawn pressed in.
    inline constexpr CellStyleMask PushIn = 2;
    /// The bezel lit (the accent colour for the on state).
    inline constexpr CellStyleMask ChangeGray = 4;
    inline constexpr CellStyleMask ChangeBackground = 8;
} // namespace CellStyle

/// The cell of buttons: push buttons, on/off buttons, check boxes (switches) and radio buttons,
/// with a title, an image and their alternates, a bezel, a key equivalent and repeats while held.
/// The button type sets how a press and the on state show (`highlightsBy`, `showsStateBy`) and
/// whether a click changes the state. Check boxes and radio buttons draw their own marks when
/// they have no image.
class ButtonCell : public Cell {
    PLAT_OBJECT(ButtonCell, Cell)
public:
    /// A push button titled "Button".
    static Ref<ButtonCell> create();
    static Ref<ButtonCell> createTextCell(std::string_view title);
    /// A push button showing only the image.
    static Ref<ButtonCell> createImageCell(Ref<Image> image);
    static Ref<ButtonCell> createWithCoder(Coder& coder);

    /// The type last set (a momentary light button until then); it sets the two masks below, the
    /// bezel and, for check boxes and radio buttons, the image position and alignment.
    ButtonType buttonType() const { return m_buttonType; }
    virtual void setButtonType(ButtonType type);
    CellStyleMask highlightsBy() const { return m_highlightsBy; }
    void setHighlightsBy(CellStyleMask mask);
    CellStyleMask showsStateBy() const { return m_showsStateBy; }
    void setShowsStateBy(CellStyleMask mask);

    /// A button's value is its state.
    void setObjectValue(const Value& value) override;
    void setState(std::int64_t state) override;
    void setFont(Ref<Font> font) override;
    void setControlSize(ControlSize size) override;

    std::string title() const override { return m_title; }
    void setTitle(std::string_view title) override;
    const std::string& alternateTitle() const { return m_alternateTitle; }
    void setAlternateTitle(std::string_view title);
    /// Keeps the cell a text cell: a button shows its image next to its title.
    void setImage(Ref<Image> image) override;
    const Ref<Image>& alternateImage() const { return m_alternateImage; }
    virtual void setAlternateImage(Ref<Image> image);
    CellImagePosition imagePosition() const { return m_imagePosition; }
    void setImagePosition(CellImagePosition position);
    ImageScaling imageScaling() const { return m_imageScaling; }
    void setImageScaling(ImageScaling scaling);
    bool imageDimsWhenDisabled() const { return m_imageDimsWhenDisabled; }
    void setImageDimsWhenDisabled(bool dims) { m_imageDimsWhenDisabled = dims; }

    BezelStyle bezelStyle() const { return m_bezelStyle; }
    void setBezelStyle(BezelStyle style);
    /// Draws nothing, tracks as usual.
    bool isTransparent() const { return m_transparent; }
    void setTransparent(bool transparent);
    /// The bezel shows only while the pointer is over the button (the button tracks it).
    bool showsBorderOnlyWhileMouseInside() const { return m_showsBorderOnlyWhileMouseInside; }
    void setShowsBorderOnlyWhileMouseInside(bool shows);
    bool isMouseInsideBorder() const { return m_mouseInside; }
    /// Fills the bezel instead of the appearance's colour; null for the appearance's.
    const Ref<Color>& backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(Ref<Color> color);

    /// The key (one character; "\r" for Return) and modifier flags that click the button.
    const std::string& keyEquivalent() const { return m_keyEquivalent; }
    void setKeyEquivalent(std::string key);
    ModifierFlags keyEquivalentModifierMask() const { return m_keyEquivalentModifierMask; }
    void setKeyEquivalentModifierMask(ModifierFlags mask) { m_keyEquivalentModifierMask = mask; }
    /// Whether a key-down is the key equivalent: its characters ignoring modifiers, and exactly
    /// the mask's modifiers among Shift, Control, Option and Command (Shift may come with an
    /// upper-case key).
    bool matchesKeyEquivalent(const Event& event) const;

    /// The wait before the first repeat and between repeats of a button that sends its action
    /// periodically (`sendActionOn` with `EventType::Periodic`). 0.4 s and 0.075 s by default.
    void setPeriodicDelay(double delay, double interval);
    void getPeriodicDelay(double* delay, double* interval) const override;

    /// Momentary buttons keep their state; the others advance it; a radio button turns on.
    std::int64_t nextState() const override;
    std::int64_t cellAttribute(CellAttribute attribute) const override;
    void setCellAttribute(CellAttribute attribute, std::int64_t value) override;

    Size cellSizeForBounds(const Rect& bounds) const override;
    /// The bezel's inside, less the room the title keeps from its edges.
    Rect drawingRectForBounds(const Rect& bounds) const override;
    Rect titleRectForBounds(const Rect& bounds) const override;
    Rect imageRectForBounds(const Rect& bounds) const override;

    void drawWithFrame(const Rect& cellFrame, View* controlView) override;
    void drawInteriorWithFrame(const Rect& cellFrame, View* controlView) override;
    /// The bezel of the bezel style for the state, pressed when highlighted.
    virtual void drawBezelWithFrame(const Rect& frame, View* controlView);
    virtual void drawImage(const Ref<Image>& image, const Rect& frame, View* controlView);
    /// Draws the title in `frame`; answers where it went.
    virtual Rect drawTitle(std::string_view title, const Rect& frame, View* controlView);
    /// The bezel's shape (or the check box's); the ring goes around it.
    GraphicsPath focusRingMaskPathForFrame(const Rect& cellFrame, View* controlView) const override;

    /// The pointer entering or leaving the button (from its tracking area).
    virtual void mouseEntered(const Ref<Event>& event);
    virtual void mouseExited(const Ref<Event>& event);

    Ref<Object> clone() const override;
    void encodeWithCoder(Coder& coder) const override;

protected:
    ButtonCell();
    void initTextCell(std::string_view title);
    void initImageCell(Ref<Image> image);
    bool initWithCoder(Coder& coder);

    Ref<Color> textColor(View* controlView) const override;

private:
    /// Check boxes and radio buttons without an image draw their marks.
    bool drawsMark() const;
    /// The rectangle the bezel of a push button takes in `frame`.
    Rect bezelRectForFrame(const Rect& frame) const;
    /// Whether the bezel is drawn now.
    bool showsBezel() const;
    /// Whether the lit (on) look applies: pressed with `ChangeGray` highlighting, or on with it
    /// showing the state.
    bool isLit() const;
    /// The title and image shown for the state and highlight.
    const std::string& shownTitle() const;
    const Ref<Image>& shownImage() const;
    void layOutContent(const Rect& content, Rect* imageRect, Rect* titleRect) const;
    Size markSize() const;
    void drawMark(const Rect& rect, View* controlView);
    void drawMarkShape(const Rect& rect, const ControlPalette& palette) const;
    void measureTitle();

    ButtonType m_buttonType { ButtonType::MomentaryLight };
    std::string m_title;
    std::string m_alternateTitle;
    Ref<Image> m_alternateImage;
    Ref<Color> m_backgroundColor;
    std::string m_keyEquivalent;
    // Measured on every change of the title or font, so drawing need not.
    Size m_titleSize;
    Size m_alternateTitleSize;
    ModifierFlags m_keyEquivalentModifierMask {};
    CellStyleMask m_highlightsBy { CellStyle::PushIn | CellStyle::ChangeGray | CellStyle::ChangeBackground };
    CellStyleMask m_showsStateBy { CellStyle::None };
    CellImagePosition m_imagePosition { CellImagePosition::NoImage };
    ImageScaling m_imageScaling { ImageScaling::ProportionallyDown };
    BezelStyle m_bezelStyle { BezelStyle::Rounded };
    double m_periodicDelay { 0.4 };
    double m_periodicInterval { 0.075 };
    bool m_transparent {};
    bool m_showsBorderOnlyWhileMouseInside {};
    bool m_mouseInside {};
    bool m_imageDimsWhenDisabled { true };
};

} // namespace plat
