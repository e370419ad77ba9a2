/*
 * Makes the colour controls known to the class registry and connects the messages they receive by
 * selector. The classes are registered first, then the pop-up button and the colour well do their
 * class-level setup, and last the selectors are bound to functions. Target-action senders and
 * delayed messages name these selectors as strings elsewhere, so a spelling changed here must be
 * changed there too.
 */
#include "Framework/Controls/HCColorWell.h"
#include "Framework/Controls/HCDiscreteColorPicker.h"
#include "Framework/Controls/HCStandardTintColorMenu.h"
#include "Framework/Controls/HCStandardTintColorPopUpButton.h"
#include "Framework/Controls/HCTransientColorPicker.h"
#include "Platform/Foundation/Class.h"
#include "Platform/Graphics/Appearance.h"
#include "Platform/UI/ColorPanel.h"

void registerColorClasses()
{
    for (const plat::Class* cls : { &HCColorWell::staticClass(), &HCTransientColorPickerView::staticClass(),
             &HCTransientColorPickerWindow::staticClass(), &HCStandardTintColorMenu::staticClass(),
             &HCStandardTintColorPopUpButton::staticClass(), &HCStandardTintColorPopUpButtonCell::staticClass(),
             &HCDiscreteColorPicker::staticClass(), &_HCDiscreteColorPickerButton::staticClass(),
             &_HCDiscreteTransparencyPickerButton::staticClass() })
        plat::ClassRegistry::registerClass(*cls);
    HCStandardTintColorPopUpButton::initializeClass();
    // Archives name the well by the name older versions wrote.
    plat::ClassRegistry::registerAlias("NSQorColorWell", HCColorWell::staticClass());
    // This goes through initializeOnce because the block clears settings shared by the whole
    // process; running it again would discard a sticky colour space that is in use.
    HCColorWell::staticClass().initializeOnce([] {
        HCColorWell::staticClass().setVersion(HCColorWell::ClassVersion);
        // HCColorWell::initWithCoder asks an unkeyed archive for the version under this same name,
        // so the two strings must agree.
        HCColorWell::staticClass().setArchivedName("NSQorColorWell");
        HCColorWell::_resetProcessState();
        // The panel keeps the standard light look whatever the host's appearance is.
        plat::ColorPanel::setSharedPanelAppearance(plat::Appearance::named(plat::Appearance::NameLight));
    });
    // Every object answers the start and end messages (doing nothing unless it has the interface).
    plat::Object::staticClass().addAction(
        plat::Selector("startColorChange:"), [](plat::Object& receiver, const plat::Ref<plat::Object>& well) {
            // A sender that is not a colour well, or is null, is ignored, since the cast then
            // gives null.
            if (auto* colorWell = dynamic_cast<HCColorWell*>(well.get()))
                startColorChange(receiver, *colorWell);
            return plat::Ref<plat::Object>();
        });
    plat::Object::staticClass().addAction(
        plat::Selector("endColorChange:"), [](plat::Object& receiver, const plat::Ref<plat::Object>& well) {
            if (auto* colorWell = dynamic_cast<HCColorWell*>(well.get()))
                endColorChange(receiver, *colorWell);
            return plat::Ref<plat::Object>();
        });
    const plat::Class& well = HCColorWell::staticClass();
    well.addAction(
        plat::Selector("takeColorFromTransientColorPicker:"), &HCColorWell::takeColorFromTransientColorPicker);
    // _takeColorFrom queues this selector on the main run loop to close a colour change, so the
    // end message depends on this binding.
    well.addAction(plat::Selector("_doEndColorChange"), &HCColorWell::_doEndColorChange);
    HCDiscreteColorPicker::staticClass().addAction(
        plat::Selector("_buttonAction:"), &HCDiscreteColorPicker::_buttonAction);
    HCTransientColorPickerView::staticClass().addAction(
        plat::Selector("updateColorFromCurrentMouse:"), &HCTransientColorPickerView::updateColorFromCurrentMouse);
}
