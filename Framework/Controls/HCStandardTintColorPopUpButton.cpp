/*
 * Offers the standard tints in a pop-up and keeps the chosen tint nowhere but in the menu: the
 * selected item's tag is the tint number, so reading and setting both go through the selection.
 * Both factories of the button register the class first and hand out a button with a tint menu.
 * The cell brings that menu's items up to date whenever its control size is set.
 */
#include "Framework/Controls/HCStandardTintColorPopUpButton.h"

#include "Framework/Controls/HCStandardTintColorMenu.h"
#include "Framework/Core/HCClass.h"
#include "Platform/UI/Menu.h"

using namespace plat;

HC_DEFINE_CLASS(HCStandardTintColorPopUpButtonCell)
HC_DEFINE_CLASS(HCStandardTintColorPopUpButton)

namespace {

constexpr std::string_view StandardColorTintKey = "standardColorTint";

} // namespace

// Cell -------------------------------------------------------------------------------------------

Ref<HCStandardTintColorPopUpButtonCell> HCStandardTintColorPopUpButtonCell::create()
{
    auto cell = makeObject<HCStandardTintColorPopUpButtonCell>();
    cell->initPopUpCell("", false);
    return cell;
}

void HCStandardTintColorPopUpButtonCell::setControlSize(ControlSize size)
{
    // The size goes in first, so that font() below already answers for it. A menu of another kind
    // is left alone.
    HCPopUpButtonCell::setControlSize(size);
    if (Ref<HCStandardTintColorMenu> tints = objectCast<HCStandardTintColorMenu>(menu()))
        tints->_updateMenuWithStandardTintColorsForFont(font());
}

// Button -----------------------------------------------------------------------------------------

void HCStandardTintColorPopUpButton::initializeClass()
{
    staticClass().initializeOnce([] {
        Control::setCellClass(staticClass(), &cellClass());
        staticClass().addProperty(std::string(StandardColorTintKey), &HCStandardTintColorPopUpButton::standardColorTint,
            &HCStandardTintColorPopUpButton::setStandardColorTint);
        // Its notices come from the selected item's, however the tint is set.
        staticClass().setAutomaticallyNotifiesObservers(StandardColorTintKey, false);
        staticClass().setKeysAffectingValueForKey(
            std::string(StandardColorTintKey), { std::string(PopUpSelectedItemKey) });
    });
}

const Class& HCStandardTintColorPopUpButton::cellClass()
{
    return HCStandardTintColorPopUpButtonCell::staticClass();
}

Ref<HCStandardTintColorPopUpButton> HCStandardTintColorPopUpButton::create(const Rect& frame, bool pullsDown)
{
    initializeClass();
    Ref<HCStandardTintColorPopUpButton> button = makePopUp<HCStandardTintColorPopUpButton>(frame, pullsDown);
    button->setMenu(HCStandardTintColorMenu::create());
    return button;
}

Ref<HCStandardTintColorPopUpButton> HCStandardTintColorPopUpButton::createWithCoder(Coder& coder)
{
    initializeClass();
    auto button = makeObject<HCStandardTintColorPopUpButton>(Rect {});
    if (!button->initWithCoder(coder))
        return nullptr;
    button->ensureTintMenu();
    return button;
}

void HCStandardTintColorPopUpButton::ensureTintMenu()
{
    // Must run after the archive is read, when menu() is the restored one; a restored tint menu is
    // kept as it came.
    if (!objectCast<HCStandardTintColorMenu>(menu()))
        setMenu(HCStandardTintColorMenu::create());
}

std::int64_t HCStandardTintColorPopUpButton::standardColorTint() const
{
    // Grey is tint 0 as well, so a result of 0 does not tell grey from an empty selection.
    Ref<MenuItem> item = selectedItem();
    return item ? item->tag() : 0;
}

void HCStandardTintColorPopUpButton::setStandardColorTint(std::int64_t tint)
{
    // The change of selection is what reaches the observers, so nothing is announced here.
    selectItemWithTag(tint);
}
