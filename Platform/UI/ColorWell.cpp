/*
 * Implements a control that shows one colour and, while active, is tied to the shared colour
 * panel. Activation records the well in a weak list, makes it the panel's target and shows its
 * colour there; deactivation undoes the first two. Colour moves both ways: setColor on an active
 * well updates the panel, while a pick in the panel arrives through takeColorFromPanel, which
 * stores it directly and sends the well's action. Since that path skips setColor, a pick is not
 * echoed back to the panel. Archiving saves the colour and the border flag, but not the active
 * state.
 */
#include "Platform/UI/ColorWell.h"

#include "Platform/Foundation/Coder.h"
#include "Platform/Graphics/BitmapImage.h"
#include "Platform/Graphics/Checkerboard.h"
#include "Platform/Graphics/Color.h"
#include "Platform/Graphics/GraphicsContext.h"
#include "Platform/UI/Application.h"
#include "Platform/UI/ColorPanel.h"

#include <algorithm>
#include <vector>

namespace plat {

PLAT_DEFINE_CLASS(ColorWell)

namespace {

    constexpr std::string_view ColorKey = "NSColor";
    constexpr std::string_view BorderedKey = "NSIsBordered";

    // The active wells, weakly: a well that goes away leaves its entry to expire.
    std::vector<Weak<ColorWell>>& activeWells()
    {
        static auto* s_wells = new std::vector<Weak<ColorWell>>;
        return *s_wells;
    }

    // Removes entries whose well is gone along with the given one, which keeps the list from
    // collecting dead entries.
    void forgetActiveWell(const ColorWell* well)
    {
        std::erase_if(activeWells(), [well](const Weak<ColorWell>& entry) {
            Ref<ColorWell> live = entry.lock();
            return !live || live.get() == well;
        });
    }

} // namespace

ColorWell::ColorWell(const Rect& frame)
    : Control(frame)
    , m_color(Color::systemColorNamed("whiteColor"))
{
}

// Yields null if decoding fails, so a partly read well does not reach the caller.
Ref<ColorWell> ColorWell::createWithCoder(Coder& coder)
{
    auto well = makeObject<ColorWell>(Rect {});
    return well->initWithCoder(coder) ? well : nullptr;
}

void ColorWell::setColor(Ref<Color> color)
{
    if (!color)
        return;
    m_color = std::move(color);
    setNeedsDisplay(true);
    // The existence check keeps a colour change from creating the panel as a side effect.
    if (m_active && ColorPanel::sharedColorPanelExists())
        ColorPanel::sharedColorPanel()->setColor(m_color);
}

void ColorWell::setBordered(bool bordered)
{
    m_bordered = bordered;
    setNeedsDisplay(true);
}

// Makes the well the panel's target; with exclusive set, it first deactivates the others. Calling
// it on an already active well is allowed and points the panel at it again.
void ColorWell::activate(bool exclusive)
{
    Ref<ColorWell> keep = selfAs<ColorWell>();
    if (exclusive) {
        // Works on a copy, because deactivate() erases from the list and would upset a loop
        // running over it.
        const std::vector<Weak<ColorWell>> others = activeWells();
        for (const Weak<ColorWell>& entry : others) {
            Ref<ColorWell> other = entry.lock();
            if (other && other != keep)
                other->deactivate();
        }
    }
    // The guard keeps a well from being listed twice.
    if (!m_active) {
        m_active = true;
        activeWells().push_back(keep);
    }
    Ref<ColorPanel> panel = ColorPanel::sharedColorPanel();
    panel->setTargetWell({}, keep);
    panel->setColor(m_color);
    if (_shouldOrderFront())
        panel->orderFront(nullptr);
    setNeedsDisplay(true);
}

void ColorWell::deactivate()
{
    if (!m_active)
        return;
    m_active = false;
    forgetActiveWell(this);
    if (ColorPanel::sharedColorPanelExists()) {
        Ref<ColorPanel> panel = ColorPanel::sharedColorPanel();
        // Another well may have become the target since, after a Shift-click for example, and that
        // link must stay.
        if (panel->targetWell().get() == this)
            panel->setTargetWell({}, nullptr);
    }
    setNeedsDisplay(true);
}

void ColorWell::drawRect(const Rect&)
{
    Ref<GraphicsContext> context = GraphicsContext::current();
    if (!context)
        return;
    const Rect bounds = this->bounds();
    if (m_bordered) {
        // A raised bezel, pressed in while the well is active.
        context->saveGraphicsState();
        context->setFillColor(*Color::calibratedWhite(m_active ? 0.55 : 0.86));
        context->fillRect(bounds);
        context->setFillColor(*Color::calibratedWhite(isEnabled() ? 0.45 : 0.7));
        context->frameRect(bounds);
        context->restoreGraphicsState();
    }
    // The colour area starts further in when there is a bezel, 3 units against 2, so the fill
    // leaves the frame visible.
    drawWellInside(insetRect(bounds, m_bordered ? 3 : 2, m_bordered ? 3 : 2));
}

void ColorWell::drawWellInside(const Rect& insideRect)
{
    Ref<GraphicsContext> context = GraphicsContext::current();
    if (!context || !m_color || isEmpty(insideRect))
        return;
    context->saveGraphicsState();
    // A translucent colour is painted over a checkerboard so that its opacity can be seen; an
    // opaque one would hide the board, so none is made.
    if (m_color->alphaComponent() < 1) {
        CheckerboardParameters squares;
        squares.width = 4;
        squares.center = insideRect.origin;
        if (Ref<BitmapImage> board = makeCheckerboardImage(squares, integralRect(insideRect)))
            context->drawImage(*board, insideRect);
    }
    context->setFillColor(*m_color);
    context->fillRect(insideRect);
    context->restoreGraphicsState();
}

// A click toggles the well, and a plain click to activate is exclusive. Holding Shift leaves the
// other wells active. A well without a border does not react to clicks.
void ColorWell::mouseDown(const Ref<Event>& event)
{
    if (!isEnabled() || !m_bordered)
        return;
    if (m_active)
        deactivate();
    else
        activate((event->modifierFlags() & ModifierFlag::Shift) == 0);
}

// Accepts a sender that implements ColorSource, as ColorPanel does. A null sender, another kind of
// object or a null colour returns false and changes nothing.
bool ColorWell::_takeColorFrom(const Ref<Object>& sender, bool sendAction)
{
    Ref<ColorWell> keep = selfAs<ColorWell>();
    const auto* source = dynamic_cast<const ColorSource*>(sender.get());
    Ref<Color> color = source ? source->color() : nullptr;
    if (!color)
        return false;
    m_color = std::move(color);
    setNeedsDisplay(true);
    // Sent after m_color is set, so the action's receiver reads the new colour. The parameter
    // hides the method of the same name, hence the this-> in the call.
    if (sendAction)
        this->sendAction(action(), target());
    return true;
}

void ColorWell::takeColorFromPanel(Badge<ColorPanel>, const Ref<ColorPanel>& panel)
{
    _takeColorFrom(panel, true);
}

// Both forms must stay in step with initWithCoder: the same keys in the keyed form, and colour
// then border under the same "@c" types in the sequential one.
void ColorWell::encodeWithCoder(Coder& coder) const
{
    Control::encodeWithCoder(coder);
    Value color { Ref<Object>(m_color) };
    if (coder.allowsKeyedCoding()) {
        coder.encodeObject(color, ColorKey);
        coder.encodeBool(m_bordered, BorderedKey);
    } else {
        std::int8_t bordered = m_bordered ? 1 : 0;
        coder.encodeValues("@c", &color, &bordered);
    }
}

bool ColorWell::initWithCoder(Coder& coder)
{
    if (!Control::initWithCoder(coder))
        return false;
    Value color;
    if (coder.allowsKeyedCoding()) {
        color = coder.decodeObjectOfClass(Color::staticClass(), ColorKey);
        // An archive without the border key gives a bordered well, the same default the sequential
        // form starts from.
        m_bordered = coder.containsValueForKey(BorderedKey) ? coder.decodeBoolForKey(BorderedKey) : true;
    } else {
        std::int8_t bordered = 1;
        coder.decodeValues("@c", &color, &bordered);
        m_bordered = bordered != 0;
    }
    if (coder.failed())
        return false;
    // The sequential form does not check kinds; anything but a colour leaves the white.
    if (Ref<Color> decoded = objectCast<Color>(color.object()))
        m_color = std::move(decoded);
    return true;
}

} // namespace plat
