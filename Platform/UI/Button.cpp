/*
 * Builds the common kinds of button, passes button settings to the cell, and handles key
 * equivalents, radio groups and hover tracking. The settings live in the cell; the button itself
 * keeps only its hover tracking area. Forwarding methods look the cell up on each call, so
 * replacing the cell takes effect at once; with a cell of another kind, getters return a fixed
 * answer and setters do nothing. Actions pass through `sendAction`, which settles the radio group
 * before the control sends them.
 */
#include "Platform/UI/Button.h"

#include "Platform/Foundation/Coder.h"

namespace plat {

PLAT_DEFINE_CLASS(Button)

Button::Button(const Rect& frame)
    : Control(frame)
{
}

// Starts with an empty frame and gives null when decoding fails, so no half-read button reaches
// the caller.
Ref<Button> Button::createWithCoder(Coder& coder)
{
    auto button = makeObject<Button>(Rect {});
    return button->initWithCoder(coder) ? button : nullptr;
}

// Shared by the push button, check box and radio button makers, which differ only in the type they
// pass. Sizing comes last so that it measures the button with its final type and title.
Ref<Button> Button::makeTitled(std::string_view title, ButtonType type, const Ref<Object>& target, Selector action)
{
    Ref<Button> button = create({});
    if (Ref<ButtonCell> cell = button->buttonCell())
        cell->setButtonType(type);
    button->setTitle(title);
    button->setTarget(target);
    button->setAction(action);
    button->sizeToFit();
    return button;
}

Ref<Button> Button::buttonWithTitle(std::string_view title, const Ref<Object>& target, Selector action)
{
    return makeTitled(title, ButtonType::MomentaryPushIn, target, action);
}

Ref<Button> Button::checkboxWithTitle(std::string_view title, const Ref<Object>& target, Selector action)
{
    return makeTitled(title, ButtonType::Switch, target, action);
}

Ref<Button> Button::radioButtonWithTitle(std::string_view title, const Ref<Object>& target, Selector action)
{
    return makeTitled(title, ButtonType::Radio, target, action);
}

Ref<Button> Button::buttonWithImage(Ref<Image> image, const Ref<Object>& target, Selector action)
{
    // The empty title is what makes `buttonWithTitleImage` choose the image-only position.
    return buttonWithTitleImage({}, std::move(image), target, action);
}

Ref<Button> Button::buttonWithTitleImage(
    std::string_view title, Ref<Image> image, const Ref<Object>& target, Selector action)
{
    Ref<Button> button = create({});
    if (Ref<ButtonCell> cell = button->buttonCell()) {
        cell->setButtonType(ButtonType::MomentaryPushIn);
        // With a title the image goes to its left; without one no title space is wanted. This is
        // set before `sizeToFit`, which has to measure the final arrangement.
        cell->setImagePosition(title.empty() ? CellImagePosition::ImageOnly : CellImagePosition::ImageLeft);
    }
    button->setTitle(title);
    button->setImage(std::move(image));
    button->setTarget(target);
    button->setAction(action);
    button->sizeToFit();
    return button;
}

// A button given another kind of cell keeps the plain cell's answers for these.

std::string Button::alternateTitle() const
{
    Ref<ButtonCell> c = buttonCell();
    return c ? c->alternateTitle() : std::string();
}

void Button::setAlternateTitle(std::string_view title)
{
    // With another kind of cell the value is dropped, and the getter goes on returning an empty
    // string.
    if (Ref<ButtonCell> c = buttonCell())
        c->setAlternateTitle(title);
}

Ref<Image> Button::alternateImage() const
{
    Ref<ButtonCell> c = buttonCell();
    return c ? c->alternateImage() : nullptr;
}

void Button::setAlternateImage(Ref<Image> image)
{
    if (Ref<ButtonCell> c = buttonCell())
        c->setAlternateImage(std::move(image));
}

CellImagePosition Button::imagePosition() const
{
    Ref<ButtonCell> c = buttonCell();
    // NoImage is returned even if such a cell holds an image, since `image()` asks the cell
    // directly and this does not.
    return c ? c->imagePosition() : CellImagePosition::NoImage;
}

void Button::setImagePosition(CellImagePosition position)
{
    if (Ref<ButtonCell> c = buttonCell())
        c->setImagePosition(position);
}

void Button::setButtonType(ButtonType type)
{
    if (Ref<ButtonCell> c = buttonCell())
        c->setButtonType(type);
}

BezelStyle Button::bezelStyle() const
{
    Ref<ButtonCell> c = buttonCell();
    return c ? c->bezelStyle() : BezelStyle::Rounded;
}

void Button::setBezelStyle(BezelStyle style)
{
    if (Ref<ButtonCell> c = buttonCell())
        c->setBezelStyle(style);
}

bool Button::isTransparent() const
{
    Ref<ButtonCell> c = buttonCell();
    return c && c->isTransparent();
}

void Button::setTransparent(bool transparent)
{
    if (Ref<ButtonCell> c = buttonCell())
        c->setTransparent(transparent);
}

bool Button::showsBorderOnlyWhileMouseInside() const
{
    Ref<ButtonCell> c = buttonCell();
    return c && c->showsBorderOnlyWhileMouseInside();
}

void Button::setShowsBorderOnlyWhileMouseInside(bool shows)
{
    if (Ref<ButtonCell> c = buttonCell())
        c->setShowsBorderOnlyWhileMouseInside(shows);
}

std::string Button::keyEquivalent() const
{
    Ref<ButtonCell> c = buttonCell();
    return c ? c->keyEquivalent() : std::string();
}

void Button::setKeyEquivalent(std::string key)
{
    if (Ref<ButtonCell> c = buttonCell())
        c->setKeyEquivalent(std::move(key));
}

ModifierFlags Button::keyEquivalentModifierMask() const
{
    Ref<ButtonCell> c = buttonCell();
    // Zero means no modifiers, in keeping with the empty key that `keyEquivalent` returns in the
    // same case.
    return c ? c->keyEquivalentModifierMask() : 0;
}

void Button::setKeyEquivalentModifierMask(ModifierFlags mask)
{
    if (Ref<ButtonCell> c = buttonCell())
        c->setKeyEquivalentModifierMask(mask);
}

void Button::setPeriodicDelay(double delay, double interval)
{
    // Setting needs a button cell, whereas `getPeriodicDelay` reads from whatever cell the button
    // has.
    if (Ref<ButtonCell> c = buttonCell())
        c->setPeriodicDelay(delay, interval);
}

// Events -----------------------------------------------------------------------------------------

bool Button::performKeyEquivalent(const Ref<Event>& event)
{
    Ref<ButtonCell> c = buttonCell();
    // The null tests come first because the event and cell are dereferenced at the end of the
    // condition. Returning false reports the key as unhandled, so a disabled or hidden button does
    // not claim it.
    if (!event || !c || !isEnabled() || isHiddenOrHasHiddenAncestor() || !c->matchesKeyEquivalent(*event))
        return false;
    performClick(self());
    return true;
}

bool Button::sendAction(Selector action, const Ref<Object>& to)
{
    // The group is changed only when this button is On as its action goes out, and before the
    // target is called, so the target finds the other buttons already off. Other button types go
    // straight to the control.
    if (Ref<ButtonCell> c = buttonCell(); c && c->buttonType() == ButtonType::Radio && state() == ControlStateValue::On)
        turnOffRadioGroup();
    return Control::sendAction(action, to);
}

void Button::turnOffRadioGroup()
{
    Ref<View> parent = superview();
    // A button without an action has no group; without this test all siblings lacking an action
    // would compare equal and switch each other off.
    if (!parent || !action())
        return;
    // Works on a copy of the list, so changes to the superview's children during the loop cannot
    // invalidate it.
    for (const Ref<View>& sibling : std::vector<Ref<View>>(parent->subviews())) {
        Ref<Button> other = objectCast<Button>(sibling);
        // Only the action is compared, not the target: two radio buttons sending the same action
        // to different targets still form one group. The button's own action counts here, not the
        // one passed to `sendAction`.
        if (!other || other.get() == this || other->action() != action())
            continue;
        // Check boxes and push buttons that share the action keep their state.
        if (Ref<ButtonCell> c = other->buttonCell(); c && c->buttonType() == ButtonType::Radio)
            other->setState(ControlStateValue::Off);
    }
}

// The area is created with the bounds of the moment, so it is replaced on each update instead of
// adjusted. Removing the old one first prevents duplicates and also covers the case where hovering
// is no longer wanted or the button has left its window.
void Button::updateTrackingAreas()
{
    Ref<ButtonCell> c = buttonCell();
    const bool wanted = c && c->showsBorderOnlyWhileMouseInside() && window();
    if (m_hoverArea)
        removeTrackingArea(m_hoverArea);
    m_hoverArea = nullptr;
    if (wanted) {
        m_hoverArea = TrackingArea::create(bounds(),
            TrackingAreaOption::MouseEnteredAndExited | TrackingAreaOption::ActiveAlways, selfAs<Responder>());
        addTrackingArea(m_hoverArea);
    }
    Control::updateTrackingAreas();
}

void Button::mouseEntered(const Ref<Event>& event)
{
    // A button may carry further tracking areas; events from those go to the control's handling,
    // so they do not make the cell react as if the pointer had entered the button.
    if (Ref<ButtonCell> c = buttonCell(); c && event && event->trackingArea() == m_hoverArea)
        c->mouseEntered(event);
    else
        Control::mouseEntered(event);
}

void Button::mouseExited(const Ref<Event>& event)
{
    // Uses the same test as `mouseEntered`, so the cell gets the exit that matches each entry it
    // was told of.
    if (Ref<ButtonCell> c = buttonCell(); c && event && event->trackingArea() == m_hoverArea)
        c->mouseExited(event);
    else
        Control::mouseExited(event);
}

} // namespace plat
