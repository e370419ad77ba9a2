/*
 * Makes the framework's control classes known to the platform's class registry and gives some of
 * them class-wide settings: archive versions and names, cell classes, selectors and keyed
 * properties. The public entry point registers the core and platform classes first, then its own
 * main list, and calls two local helpers for the segmented, slider, path and window families.
 * Within each family, registration comes before the class's set-up block, which is handed to
 * initializeOnce. Last come the settings that reach beyond one class, such as the menu look and
 * the provider that resolves colour names for the platform's control palette.
 */
#include "Framework/Controls/HCControlsClasses.h"

#include "Framework/Controls/HCApplication.h"
#include "Framework/Controls/HCBox.h"
#include "Framework/Controls/HCButton.h"
#include "Framework/Controls/HCButtonCell.h"
#include "Framework/Controls/HCCaptionSupportArbitrator.h"
#include "Framework/Controls/HCCircularProgressIndicatorLayer.h"
#include "Framework/Controls/HCColorControlsSegmentedCell.h"
#include "Framework/Controls/HCColorWell.h"
#include "Framework/Controls/HCComboBox.h"
#include "Framework/Controls/HCDFRController.h"
#include "Framework/Controls/HCDivider.h"
#include "Framework/Controls/HCDynamicUpdateMenuDelegate.h"
#include "Framework/Controls/HCHUDTitlebarAccessoryViewController.h"
#include "Framework/Controls/HCHyperlinkLabel.h"
#include "Framework/Controls/HCImageAndTextCell.h"
#include "Framework/Controls/HCLevelIndicatorCell.h"
#include "Framework/Controls/HCMenu.h"
#include "Framework/Controls/HCMenuLook.h"
#include "Framework/Controls/HCPaneCapLabelCell.h"
#include "Framework/Controls/HCPaneCapSegmentedCell.h"
#include "Framework/Controls/HCPaneCapView.h"
#include "Framework/Controls/HCPanel.h"
#include "Framework/Controls/HCPathControl.h"
#include "Framework/Controls/HCPopUpButton.h"
#include "Framework/Controls/HCScrollView.h"
#include "Framework/Controls/HCScroller.h"
#include "Framework/Controls/HCSearchField.h"
#include "Framework/Controls/HCSegmentedCell.h"
#include "Framework/Controls/HCSegmentedControl.h"
#include "Framework/Controls/HCSelectionMarqueeLayer.h"
#include "Framework/Controls/HCSlider.h"
#include "Framework/Controls/HCSlidingAnimation.h"
#include "Framework/Controls/HCSplitView.h"
#include "Framework/Controls/HCSyntheticUIElement.h"
#include "Framework/Controls/HCTabView.h"
#include "Framework/Controls/HCTableView.h"
#include "Framework/Controls/HCTearOffTabView.h"
#include "Framework/Controls/HCTextField.h"
#include "Framework/Controls/HCTextFieldCell.h"
#include "Framework/Controls/HCTextView.h"
#include "Framework/Controls/HCTokenAttachmentCell.h"
#include "Framework/Controls/HCTokenField.h"
#include "Framework/Controls/HCToolbar.h"
#include "Framework/Controls/HCWindow.h"
#include "Framework/Controls/HCWindowAnimation.h"
#include "Framework/Controls/HCZoomScroller.h"
#include "Framework/Core/HCColor.h"
#include "Framework/Core/HCCoreClasses.h"
#include "Platform/Foundation/Class.h"
#include "Platform/UI/ControlPalette.h"
#include "Platform/UI/Forward.h"

#include <algorithm>

namespace {

// The sliders, segmented controls, pane caps and path controls, with the class settings each class makes
// for itself alone when it is first initialised.
void registerSegmentedAndPaneCapClasses()
{
    // The lists are written by hand and nothing here discovers classes, so a new class of this
    // family must be added to be registered. The element type is deduced from the addresses, so
    // every entry has to be the same pointer type. No class stands in two of this file's lists.
    for (const plat::Class* cls :
        { &HCSegmentedCell::staticClass(), &HCSegmentedControl::staticClass(), &HCPaneCapSegmentedCell::staticClass(),
            &HCPaneCapSegmentedControl::staticClass(), &HCPaneCapView::staticClass(),
            &HCPaneCapLabelCell::staticClass(), &HCColorControlsSegmentedCell::staticClass(),
            &HCColorControlsPaneCapSegmentedCell::staticClass(), &HCPathControl::staticClass(),
            &HCPathCell::staticClass(), &HCPathComponentCell::staticClass(), &HCPaneCapPathControl::staticClass(),
            &HCPaneCapPathCell::staticClass(), &HCPaneCapPathComponentCell::staticClass() })
        plat::ClassRegistry::registerClass(*cls);
    // The block captures nothing and therefore fetches the class again by itself. The archived
    // name and the alias belong together: the first is the name the class goes by in archives, the
    // second leads from that name back to this class. Both use the same constant, so changing it
    // changes both sides at once, and archives made under the former name would then need an alias
    // of their own.
    HCSegmentedCell::staticClass().initializeOnce([] {
        const plat::Class& cls = HCSegmentedCell::staticClass();
        cls.setVersion(HCSegmentedCell::ClassVersion);
        cls.setArchivedName(std::string(HCSegmentedCell::ArchivedClassName));
        plat::ClassRegistry::registerAlias(HCSegmentedCell::ArchivedClassName, cls);
        // Ties the selector's name to the member function, so that a menu item's action, which is
        // sent by selector, can reach the cell.
        cls.addAction(plat::Selector(HCSegmentedCell::ItemActionName), &HCSegmentedCell::_paneCapPopUpMenuItemAction);
    });
    // The sliders form a second list with the same pattern. Of these five classes only HCSlider is
    // given a cell class below; the others are just registered.
    for (const plat::Class* cls : { &HCSliderCell::staticClass(), &HCCircularSliderCell::staticClass(),
             &HCHUDPopUpDisplayBackgroundView::staticClass(), &HCSlider::staticClass(),
             &HCReversedSlider::staticClass() })
        plat::ClassRegistry::registerClass(*cls);
    HCSlider::staticClass().initializeOnce(
        [] { plat::Control::setCellClass(HCSlider::staticClass(), &HCSliderCell::staticClass()); });
    HCSegmentedControl::staticClass().initializeOnce(
        [] { plat::Control::setCellClass(HCSegmentedControl::staticClass(), &HCSegmentedCell::staticClass()); });
    // The pane-cap control names its own cell class, so it does not depend on the pairing made for
    // HCSegmentedControl just above.
    HCPaneCapSegmentedControl::staticClass().initializeOnce([] {
        plat::Control::setCellClass(HCPaneCapSegmentedControl::staticClass(), &HCPaneCapSegmentedCell::staticClass());
    });
}

// Windows, panels and toolbars, the animations, touch-bar controllers, accessibility elements and
// layers, and the nib of the HUD title-bar accessory.
void registerWindowClasses()
{
    // These classes are only registered: none gets a version, an archived name or a cell class
    // here.
    for (const plat::Class* cls :
        { &HCWindow::staticClass(), &HCPanel::staticClass(), &HCKeyablePanel::staticClass(),
            &HCHUDTitlebarAccessoryViewController::staticClass(), &HCToolbar::staticClass(),
            &HCToolbarItem::staticClass(), &HCWindowAnimation::staticClass(), &HCWindowFadeAnimation::staticClass(),
            &HCWindowZoomAnimation::staticClass(), &HCSlidingView::staticClass(), &HCSlidingAnimation::staticClass(),
            &HCDFRController::staticClass(), &HCEmptyDFRController::staticClass(), &HCSyntheticUIElement::staticClass(),
            &HCSelectionMarqueeLayer::staticClass(), &_HCSelectionMarqueeOuterShadowLayer::staticClass(),
            &HCCircularProgressIndicatorLayer::staticClass(), &HCCaptionSupportArbitrator::staticClass() })
        plat::ClassRegistry::registerClass(*cls);
    // Comes after the loop, so the controller's class is already registered when its nib is.
    HCHUDTitlebarAccessoryViewController::registerNib();
}

} // namespace

// Calling this again repeats whatever stands outside the initializeOnce blocks: the registration
// loops, the secure coding switches, the menu look and the colour provider.
void registerControlsClasses()
{
    // Core and platform classes go first because the framework's controls build on them;
    // HCComboBox, for one, derives from the platform's combo box.
    registerCoreClasses();
    plat::registerUIClasses();
    for (const plat::Class* cls : { &HCApplication::staticClass(), &HCMenu::staticClass(), &HCMenuItem::staticClass(),
             &HCDynamicUpdateMenuDelegate::staticClass(), &HCButtonCell::staticClass(),
             &HCDisclosureButtonCell::staticClass(), &HCButton::staticClass(), &HCBox::staticClass(),
             &HCLevelIndicatorCell::staticClass(), &HCDivider::staticClass(), &HCScroller::staticClass(),
             &HCZoomScroller::staticClass(), &HCScrollView::staticClass(), &HCSplitView::staticClass(),
             &HCTabView::staticClass(), &HCTabViewItem::staticClass(), &HCTearOffTabView::staticClass(),
             &HCTextField::staticClass(), &HCTextFieldCell::staticClass(), &HCSearchField::staticClass(),
             &HCSearchFieldCell::staticClass(), &HCComboBox::staticClass(), &HCComboBoxCell::staticClass(),
             &HCTextView::staticClass(), &HCTokenField::staticClass(), &HCTokenFieldCell::staticClass(),
             &HCTokenAttachment::staticClass(), &HCTokenAttachmentCell::staticClass(), &HCHyperlinkLabel::staticClass(),
             &HCTableView::staticClass(), &HCOutlineView::staticClass(), &HCTableHeaderView::staticClass(),
             &HCTableColumn::staticClass(), &HCTableHeaderCell::staticClass(), &HCPopUpButtonCell::staticClass(),
             &HCPopUpButton::staticClass(), &HCTablePopUpButton::staticClass(),
             &HCPopUpButtonTableCellView::staticClass(), &HCImageAndTextCell::staticClass() })
        plat::ClassRegistry::registerClass(*cls);
    // The pop-up button keeps its set-up in a function of its own, called once the loop has
    // registered the class.
    HCPopUpButton::initializeClass();
    HCScroller::staticClass().initializeOnce([] { HCScroller::registerOverlayCompatibility(); });
    // Tab items carry the tab view's version in their archives; older archives know the item by
    // its older name, under which the sequential form records the item's own version.
    HCTabView::staticClass().initializeOnce([] { HCTabView::staticClass().setVersion(3); });
    HCTabViewItem::staticClass().initializeOnce([] {
        const plat::Class& item = HCTabViewItem::staticClass();
        // The item's own version is 2, apart from the 3 set on the tab view above; the two numbers
        // serve different archive forms and must not be merged.
        item.setVersion(2);
        item.setArchivedName("NSQorTabViewItem");
        // The string has to match the archived name set one line earlier, or the name in an
        // archive would not lead back to this class.
        plat::ClassRegistry::registerAlias("NSQorTabViewItem", item);
        // The tab modules reach the accessory view by key, and test for it by selector.
        item.addSelector(plat::Selector("accessoryView"));
        // The setter's selector is listed apart from the getter's, colon included, because each is
        // tested for by its own name.
        item.addSelector(plat::Selector("setAccessoryView:"));
        // The getter and setter receive a plain object and cast it without a check. That holds
        // because the property is added to the item's own class; the same pair added to an
        // unrelated class would be undefined behaviour.
        item.addProperty(
            "accessoryView",
            [](const plat::Object& o) { return plat::Value(static_cast<const HCTabViewItem&>(o).accessoryView()); },
            [](plat::Object& o, const plat::Value& v) {
                static_cast<HCTabViewItem&>(o).setAccessoryView(plat::objectCast<plat::View>(v.object()));
            });
    });
    // The two helpers cover families left out of the main list and can count on the core and
    // platform classes being registered by now.
    registerSegmentedAndPaneCapClasses();
    registerWindowClasses();
    HCMenu::staticClass().setSupportsSecureCoding(true);
    HCMenuItem::staticClass().setSupportsSecureCoding(true);
    installHCMenuLook();
    // Colour wells and pickers appear in none of the lists here; this call registers them and runs
    // their class initialisation.
    registerColorClasses();
    // For HCButton itself; its subclasses inherit it unless they declare their own.
    HCButton::staticClass().initializeOnce(
        [] { plat::Control::setCellClass(HCButton::staticClass(), &HCButtonCell::staticClass()); });
    // Asks the token field for its cell class instead of naming HCTokenFieldCell, so the choice
    // stays in one place.
    HCTokenField::staticClass().initializeOnce(
        [] { plat::Control::setCellClass(HCTokenField::staticClass(), &HCTokenField::cellClass()); });
    // The colour names the appearances give their controls are the catalogue's.
    plat::ControlPalette::setNamedColorProvider([](std::string_view name) -> plat::Ref<plat::Color> {
        // The catalogue's list is fetched on each lookup and searched from the start, so the
        // provider holds no copy that could go stale.
        const auto names = HCColor::catalogueNames();
        // Only an exact match counts: a catalogue name with one letter in the other case gives
        // null, and colorWithName is not asked.
        if (std::find(names.begin(), names.end(), name) == names.end())
            return nullptr;
        return HCColor::colorWithName(name);
    });
}
