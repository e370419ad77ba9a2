#pragma once

#include "Framework/Controls/HCButton.h"
#include "Platform/Graphics/Forward.h"
#include "Platform/UI/View.h"

#include <cstdint>
#include <optional>
#include <vector>

/// A swatch of the discrete colour picker: a disc of its colour, ringed when on
/// or pressed, at half strength in the mixed state. Its six images are made on
/// first need and dropped when the colour changes.
class _HCDiscreteColorPickerButton : public HCButton {
    PLAT_OBJECT(_HCDiscreteColorPickerButton, HCButton)
public:
    static plat::Ref<_HCDiscreteColorPickerButton> create(const plat::Rect& frame);

    /// 1 on, 0 off, −1 mixed.
    std::int64_t colorState() const { return m_colorState; }
    void setColorState(std::int64_t state);
    const plat::Ref<plat::Color>& color() const { return m_color; }
    void setColor(const plat::Ref<plat::Color>& color);
    /// 14 × 14 points.
    plat::Size intrinsicContentSize() const override { return { 14, 14 }; }

    /// A new swatch image: the disc (2.5, 2.5, w − 5, h − 5), then, unless off
    /// and not pressed, the ring (1, 1, w − 2, h − 2), 2 wide when pressed and 1
    /// when not.
    virtual plat::Ref<plat::Image> colorImage(
        const plat::Ref<plat::Color>& color, std::int64_t state, plat::Size size, bool pressed) const;
    void _updateButtonImage();

protected:
    explicit _HCDiscreteColorPickerButton(const plat::Rect& frame);
    /// Fills the disc, at half strength in the mixed state.
    static void fillDisc(const plat::Ref<plat::Color>& color, std::int64_t state, plat::Size size);
    /// The ring of the on, mixed and pressed images.
    static void strokeRing(std::int64_t state, plat::Size size, bool pressed);
    static plat::Rect discRect(plat::Size size);

private:
    std::int64_t m_colorState {};
    plat::Ref<plat::Color> m_color;
    plat::Ref<plat::Image> m_onImage, m_offImage, m_mixedImage;
    plat::Ref<plat::Image> m_onImagePressed, m_offImagePressed, m_mixedImagePressed;
};

/// The swatch of a colour that is not opaque: its disc shows the checkerboard
/// through the colour.
class _HCDiscreteTransparencyPickerButton : public _HCDiscreteColorPickerButton {
    PLAT_OBJECT(_HCDiscreteTransparencyPickerButton, _HCDiscreteColorPickerButton)
public:
    static plat::Ref<_HCDiscreteTransparencyPickerButton> create(const plat::Rect& frame);
    /// 10 × 10 points of 2-point squares, made once for the process.
    static plat::Ref<plat::Image> sharedCheckerboard();
    plat::Ref<plat::Image> colorImage(
        const plat::Ref<plat::Color>& color, std::int64_t state, plat::Size size, bool pressed) const override;

protected:
    using _HCDiscreteColorPickerButton::_HCDiscreteColorPickerButton;
};

/// A one-row palette of round swatches laid out by constraints: 3 points of
/// margin, 5 between swatches, so n colours take 3 + 14n + 5(n − 1) + 3 points.
/// One selected swatch shows on, several show mixed. A click selects the swatch
/// alone and sends the action to the target (never along the responder chain).
/// The target is weak.
class HCDiscreteColorPicker : public plat::View {
    PLAT_OBJECT(HCDiscreteColorPicker, plat::View)
public:
    static plat::Ref<HCDiscreteColorPicker> create(const plat::Rect& frame);

    /// Height 15; width 15 without colours, else none of its own.
    plat::Size intrinsicContentSize() const override;
    const std::vector<plat::Ref<plat::Color>>& colorsArray() const { return m_colorsArray; }
    /// Rebuilds the row when the number of colours changes, then gives each
    /// swatch its colour.
    void setColorsArray(std::vector<plat::Ref<plat::Color>> colors);
    /// None until set.
    const std::optional<std::vector<std::int64_t>>& selectedIndexes() const { return m_selectedIndexes; }
    /// A list equal to the one held does nothing. Indexes outside the row are
    /// ignored.
    void setSelectedIndexes(std::vector<std::int64_t> indexes);
    void setSelectedIndex(std::int64_t index) { setSelectedIndexes({ index }); }
    /// An index at or beyond the number of swatches is ignored.
    void setAccessibilityLabel(const std::string& label, std::size_t index);
    plat::Ref<plat::Object> target() const { return m_target.lock(); }
    void setTarget(const plat::Ref<plat::Object>& target) { m_target = target; }
    plat::Selector action() const { return m_action; }
    void setAction(plat::Selector action) { m_action = action; }
    /// The swatch buttons, in the colours' order.
    const std::vector<plat::Ref<_HCDiscreteColorPickerButton>>& controls() const { return m_controls; }

    void _buttonAction(const plat::Ref<plat::Object>& sender);

protected:
    explicit HCDiscreteColorPicker(const plat::Rect& frame);

private:
    /// The stored selection onto the swatches: all off, then the selected ones on
    /// or mixed.
    void applySelection();

    std::vector<plat::Ref<plat::Color>> m_colorsArray;
    std::vector<plat::Ref<_HCDiscreteColorPickerButton>> m_controls;
    std::optional<std::vector<std::int64_t>> m_selectedIndexes;
    plat::Selector m_action;
    plat::Weak<plat::Object> m_target;
};
