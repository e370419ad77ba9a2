/*
 * Shows a row of round colour swatches that share one selection. The picker holds the list of
 * selected indexes and pushes it onto the swatches as on, off or mixed states; each swatch turns
 * its state and colour into a normal and a pressed image, which it caches. A click reaches the
 * picker through the swatch's target and action, and the picker stores the new index before
 * sending its own action, so the receiver can already read the new selection.
 */
#include "Framework/Controls/HCDiscreteColorPicker.h"

#include "Framework/Core/HCClass.h"
#include "Platform/Graphics/BezierPath.h"
#include "Platform/Graphics/BitmapImage.h"
#include "Platform/Graphics/Checkerboard.h"
#include "Platform/Graphics/Color.h"
#include "Platform/Graphics/GraphicsContext.h"
#include "Platform/Graphics/Image.h"
#include "Platform/UI/Accessibility.h"
#include "Platform/UI/Application.h"
#include "Platform/UI/ButtonCell.h"
#include "Platform/UI/LayoutAnchor.h"

#include <algorithm>

using namespace plat;

HC_DEFINE_CLASS(_HCDiscreteColorPickerButton)
HC_DEFINE_CLASS(_HCDiscreteTransparencyPickerButton)
HC_DEFINE_CLASS(HCDiscreteColorPicker)

// Swatch buttons
// -----------------------------------------------------------------------------------

_HCDiscreteColorPickerButton::_HCDiscreteColorPickerButton(const Rect& frame)
    : HCButton(frame)
{
    // The picker places its swatches with constraints; ones derived from the frame would conflict
    // with them.
    setTranslatesAutoresizingMaskIntoConstraints(false);
}

Ref<_HCDiscreteColorPickerButton> _HCDiscreteColorPickerButton::create(const Rect& frame)
{
    return makeControl<_HCDiscreteColorPickerButton>(frame);
}

Ref<_HCDiscreteTransparencyPickerButton> _HCDiscreteTransparencyPickerButton::create(const Rect& frame)
{
    return makeControl<_HCDiscreteTransparencyPickerButton>(frame);
}

void _HCDiscreteColorPickerButton::setColorState(std::int64_t state)
{
    // A new swatch is already at 0, so setting 0 on it draws nothing; its first image comes with
    // its colour.
    if (state == m_colorState)
        return;
    m_colorState = state;
    _updateButtonImage();
}

void _HCDiscreteColorPickerButton::setColor(const Ref<Color>& color)
{
    // The first test covers the same object and two nulls, so isEqual only runs with a colour on
    // both sides.
    if (color == m_color || (color && m_color && color->isEqual(*m_color)))
        return;
    // All six images were drawn in the old colour, and the update below would reuse any that
    // remained. It redraws only the pair for the current state; the others wait until their state
    // is set.
    m_onImage = m_offImage = m_mixedImage = nullptr;
    m_onImagePressed = m_offImagePressed = m_mixedImagePressed = nullptr;
    m_color = color;
    _updateButtonImage();
}

void _HCDiscreteColorPickerButton::_updateButtonImage()
{
    // These point at the cache slots of the chosen state, so the code after the switch can fill
    // either slot in place.
    Ref<Image>* image = nullptr;
    Ref<Image>* pressed = nullptr;
    switch (m_colorState) {
    case 1:
        image = &m_onImage;
        pressed = &m_onImagePressed;
        break;
    case 0:
        image = &m_offImage;
        pressed = &m_offImagePressed;
        break;
    case -1:
        image = &m_mixedImage;
        pressed = &m_mixedImagePressed;
        break;
    // Any other state, such as 2, shows no image and leaves the cached ones alone.
    default:
        setImage(nullptr);
        setAlternateImage(nullptr);
        return;
    }
    // The size is the fixed intrinsic one, not the bounds, so images can be made before layout and
    // stay valid when the button is resized.
    const Size size = intrinsicContentSize();
    if (!*image)
        *image = colorImage(m_color, m_colorState, size, false);
    if (!*pressed)
        *pressed = colorImage(m_color, m_colorState, size, true);
    setImage(*image);
    setAlternateImage(*pressed);
}

Rect _HCDiscreteColorPickerButton::discRect(Size size)
{
    // For 14 × 14 the outer square is (1.5, 1.5, 11, 11) and the disc (2.5, 2.5, 9, 9). The ring's
    // path runs 1 point inside the edge, so a 1-point line covers 0.5 to 1.5 and leaves a gap of 1
    // point before the disc; the pressed 2-point line covers 0 to 2 and leaves 0.5.
    const Rect outer = makeRect(1.5, 1.5, std::max(0.0, size.width - 3), std::max(0.0, size.height - 3));
    return insetRect(outer, 1, 1);
}

void _HCDiscreteColorPickerButton::fillDisc(const Ref<Color>& color, std::int64_t state, Size size)
{
    if (!color)
        return;
    Ref<GraphicsContext> context = GraphicsContext::current();
    if (context && state == -1)
        context->setAlpha(0.5);
    color->setFill();
    BezierPath::createWithOvalInRect(discRect(size))->fill();
    // Back to full strength, or the ring drawn next would be faded as well.
    if (context)
        context->setAlpha(1);
}

void _HCDiscreteColorPickerButton::strokeRing(std::int64_t state, Size size, bool pressed)
{
    Ref<BezierPath> ring = BezierPath::createWithOvalInRect(insetRect(makeRect(0, 0, size.width, size.height), 1, 1));
    ring->setLineWidth(pressed ? 2 : 1);
    // Callers skip the ring for a swatch that is off and not pressed, so grey is left for the
    // mixed, unpressed one.
    if (state == 1 || pressed)
        Color::systemColorNamed("whiteColor")->setStroke();
    else
        Color::calibratedWhite(0.66, 1)->setStroke();
    ring->stroke();
}

Ref<Image> _HCDiscreteColorPickerButton::colorImage(
    const Ref<Color>& color, std::int64_t state, Size size, bool pressed) const
{
    return Image::createByDrawing(size, [&](GraphicsContext&) {
        fillDisc(color, state, size);
        if (state != 0 || pressed)
            strokeRing(state, size, pressed);
    });
}

Ref<Image> _HCDiscreteTransparencyPickerButton::sharedCheckerboard()
{
    static const Ref<Image> s_checkerboard = [] {
        CheckerboardParameters parameters;
        parameters.width = 2.0;
        return Image::createWithBitmapImage(makeCheckerboardImage(parameters, makeRect(0, 0, 10, 10)));
    }();
    return s_checkerboard;
}

Ref<Image> _HCDiscreteTransparencyPickerButton::colorImage(
    const Ref<Color>& color, std::int64_t state, Size size, bool pressed) const
{
    return Image::createByDrawing(size, [&](GraphicsContext&) {
        fillDisc(color, state, size);
        const Rect disc = discRect(size);
        // The board shows only where the disc is painted, as strongly as the disc's
        // alpha.
        if (Ref<Image> board = sharedCheckerboard()) {
            // Resizing happens on a clone because the board is shared by all transparent swatches.
            Ref<Image> sized = objectCast<Image>(board->clone());
            sized->setSize(size);
            sized->drawInRect(disc, {}, CompositingOperation::SourceAtop, 1.0);
        }
        // Drawn in every state, so even a nearly clear colour has a visible edge, and after the
        // board, which would otherwise paint over it.
        Ref<BezierPath> outline = BezierPath::createWithOvalInRect(disc);
        outline->setLineWidth(1);
        Color::systemColorNamed("grayColor")->setStroke();
        outline->stroke();
        if (state != 0 || pressed)
            strokeRing(state, size, pressed);
    });
}

// Picker
// -------------------------------------------------------------------------------------------

HCDiscreteColorPicker::HCDiscreteColorPicker(const Rect& frame)
    : View(frame)
{
    setTranslatesAutoresizingMaskIntoConstraints(false);
}

Ref<HCDiscreteColorPicker> HCDiscreteColorPicker::create(const Rect& frame)
{
    return makeObject<HCDiscreteColorPicker>(frame);
}

Size HCDiscreteColorPicker::intrinsicContentSize() const
{
    // With colours the constraints set the width: three swatches take 3 + 42 + 10 + 3 = 58 points.
    // An empty row has no such chain, hence the fixed 15.
    return { m_colorsArray.empty() ? 15.0 : NoIntrinsicMetric, 15 };
}

void HCDiscreteColorPicker::setColorsArray(std::vector<Ref<Color>> colors)
{
    Ref<HCDiscreteColorPicker> keep = selfAs<HCDiscreteColorPicker>();
    // A change in number replaces every button. Accessibility labels are stored on the buttons
    // alone, so they must be set again afterwards.
    if (colors.size() != m_colorsArray.size()) {
        for (const Ref<_HCDiscreteColorPickerButton>& button : m_controls)
            button->removeFromSuperview();
        m_controls.clear();
        std::vector<Ref<LayoutConstraint>> constraints;
        for (std::size_t i = 0; i < colors.size(); ++i) {
            // A null colour counts as opaque, as does an alpha of exactly 1.
            const bool transparent = colors[i] && colors[i]->alphaComponent() < 1.0;
            Ref<_HCDiscreteColorPickerButton> button = transparent
                ? _HCDiscreteTransparencyPickerButton::create(makeRect(0, 0, 12, 12))
                : _HCDiscreteColorPickerButton::create(makeRect(0, 0, 12, 12));
            button->setBordered(false);
            if (Ref<ButtonCell> cell = button->buttonCell())
                cell->setHighlightsBy(CellStyle::PushIn);
            button->setBezelStyle(BezelStyle::RegularSquare);
            button->setImagePosition(CellImagePosition::ImageOnly);
            button->setTarget(keep);
            button->setAction(Selector("_buttonAction:"));
            addSubview(button);
            // The button joins m_controls only at the end of the pass, so back() is still the
            // swatch to its left.
            if (m_controls.empty())
                constraints.push_back(button->leadingAnchor().constraintEqualToAnchor(leadingAnchor(), 3));
            else
                constraints.push_back(
                    button->leadingAnchor().constraintEqualToAnchor(m_controls.back()->trailingAnchor(), 5));
            constraints.push_back(centerYAnchor().constraintEqualToAnchor(button->centerYAnchor()));
            // Only the last swatch is tied to the picker's trailing edge; this closes the chain
            // and so fixes the picker's width.
            if (i + 1 == colors.size())
                constraints.push_back(trailingAnchor().constraintEqualToAnchor(button->trailingAnchor(), 3));
            m_controls.push_back(button);
        }
        LayoutConstraint::activateConstraints(constraints);
        // New swatches show what is stored, so the row and the selection agree.
        if (m_selectedIndexes)
            applySelection();
        invalidateIntrinsicContentSize();
    }
    m_colorsArray = std::move(colors);
    // Rebuilt or not, the row now has one button per colour, so the index is in range. Swatches
    // whose colour is equal to the old one keep their images.
    for (std::size_t i = 0; i < m_controls.size(); ++i)
        m_controls[i]->setColor(m_colorsArray[i]);
}

void HCDiscreteColorPicker::applySelection()
{
    // Clears swatches that have left the selection. Callers make sure that m_selectedIndexes is
    // set before it is dereferenced below.
    for (const Ref<_HCDiscreteColorPickerButton>& button : m_controls)
        button->setColorState(0);
    const std::vector<std::int64_t>& indexes = *m_selectedIndexes;
    // The length of the list decides, even if some indexes lie outside the row: with three
    // swatches, { 1 } turns swatch 1 on, while { 1, 9 } shows it mixed.
    const std::int64_t state = indexes.size() < 2 ? 1 : -1;
    for (std::int64_t index : indexes) {
        if (index >= 0 && std::size_t(index) < m_controls.size())
            m_controls[std::size_t(index)]->setColorState(state);
    }
}

void HCDiscreteColorPicker::setSelectedIndexes(std::vector<std::int64_t> indexes)
{
    // An empty list set for the first time is still stored, since unset and empty differ. Order
    // counts too: { 0, 2 } and { 2, 0 } are not equal.
    if (m_selectedIndexes && *m_selectedIndexes == indexes)
        return;
    // Indexes are stored unfiltered, so one beyond the present row takes effect if a longer list
    // of colours later rebuilds it.
    m_selectedIndexes = std::move(indexes);
    applySelection();
}

void HCDiscreteColorPicker::setAccessibilityLabel(const std::string& label, std::size_t index)
{
    if (index < m_controls.size())
        m_controls[index]->accessibilitySetOverrideValue(Value(label), AccessibilityAttribute::Description);
}

void HCDiscreteColorPicker::_buttonAction(const Ref<Object>& sender)
{
    Ref<HCDiscreteColorPicker> keep = selfAs<HCDiscreteColorPicker>();
    const auto found = std::find_if(m_controls.begin(), m_controls.end(),
        [&](const Ref<_HCDiscreteColorPickerButton>& button) { return button == sender; });
    if (found == m_controls.end())
        return;
    const auto index = std::int64_t(found - m_controls.begin());
    // Clicking the only selected swatch sends no action. With { 0, 2 } selected, a click on 0 goes
    // through and leaves { 0 }.
    if (m_selectedIndexes && m_selectedIndexes->size() == 1 && m_selectedIndexes->front() == index)
        return;
    setSelectedIndex(index);
    Ref<Object> target = m_target.lock();
    // A null target would send the action along the responder chain, so it is tested too. If the
    // target is gone, the selection has still changed.
    if (!m_action.isNull() && target)
        Application::shared()->sendAction(m_action, target, keep);
}
