#include "Framework/Controls/HCControlsClasses.h"

#include "Framework/Controls/HCApplication.h"
#include "Framework/Controls/HCBox.h"
#include "Framework/Controls/HCButton.h"
#include "Framework/Controls/HCButtonCell.h"
#include "Framework/Controls/HCColorControlsSegmentedCell.h"
#include "Framework/Controls/HCColorWell.h"
#include "Framework/Controls/HCComboBox.h"
#include "Framework/Controls/HCDivider.h"
#include "Framework/Controls/HCDynamicUpdateMenuDelegate.h"
#include "Framework/Controls/HCHyperlinkLabel.h"
#include "Framework/Controls/HCLevelIndicatorCell.h"
#include "Framework/Controls/HCMenu.h"
#include "Framework/Controls/HCMenuLook.h"
#include "Framework/Controls/HCPaneCapLabelCell.h"
#include "Framework/Controls/HCPaneCapSegmentedCell.h"
#include "Framework/Controls/HCPaneCapView.h"
#include "Framework/Controls/HCPathControl.h"
#include "Framework/Controls/HCSearchField.h"
#include "Framework/Controls/HCSegmentedCell.h"
#include "Framework/Controls/HCSegmentedControl.h"
#include "Framework/Controls/HCTextField.h"
#include "Framework/Controls/HCTextFieldCell.h"
#include "Framework/Controls/HCTextView.h"
#include "Framework/Controls/HCTokenAttachmentCell.h"
#include "Framework/Controls/HCTokenField.h"
#include "Framework/Core/HCColor.h"
#include "Framework/Core/HCCoreClasses.h"
#include "Platform/Foundation/Class.h"
#include "Platform/UI/ControlPalette.h"
#include "Platform/UI/Forward.h"

#include <algorithm>

namespace {

// The segmented controls, pane caps and path controls, with the class settings each class makes
// for itself alone when it is first initialised.
void registerSegmentedAndPaneCapClasses()
{
    for (const plat::Class* cls :
        { &HCSegmentedCell::staticClass(), &HCSegmentedControl::staticClass(), &HCPaneCapSegmentedCell::staticClass(),
            &HCPaneCapSegmentedControl::staticClass(), &HCPaneCapView::staticClass(),
            &HCPaneCapLabelCell::staticClass(), &HCColorControlsSegmentedCell::staticClass(),
            &HCColorControlsPaneCapSegmentedCell::staticClass(), &HCPathControl::staticClass(),
            &HCPathCell::staticClass(), &HCPathComponentCell::staticClass(), &HCPaneCapPathControl::staticClass(),
            &HCPaneCapPathCell::staticClass(), &HCPaneCapPathComponentCell::staticClass() })
        plat::ClassRegistry::registerClass(*cls);
    HCSegmentedCell::staticClass().initializeOnce([] {
        const plat::Class& cls = HCSegmentedCell::staticClass();
        cls.setVersion(HCSegmentedCell::ClassVersion);
        cls.setArchivedName(std::string(HCSegmentedCell::ArchivedClassName));
        plat::ClassRegistry::registerAlias(HCSegmentedCell::ArchivedClassName, cls);
        cls.addAction(plat::Selector(HCSegmentedCell::ItemActionName), &HCSegmentedCell::_paneCapPopUpMenuItemAction);
    });
    HCSegmentedControl::staticClass().initializeOnce(
        [] { plat::Control::setCellClass(HCSegmentedControl::staticClass(), &HCSegmentedCell::staticClass()); });
    HCPaneCapSegmentedControl::staticClass().initializeOnce([] {
        plat::Control::setCellClass(HCPaneCapSegmentedControl::staticClass(), &HCPaneCapSegmentedCell::staticClass());
    });
}

} // namespace

void registerControlsClasses()
{
    registerCoreClasses();
    plat::registerUIClasses();
    for (const plat::Class* cls : { &HCApplication::staticClass(), &HCMenu::staticClass(), &HCMenuItem::staticClass(),
             &HCDynamicUpdateMenuDelegate::staticClass(), &HCButtonCell::staticClass(),
             &HCDisclosureButtonCell::staticClass(), &HCButton::staticClass(), &HCBox::staticClass(),
             &HCLevelIndicatorCell::staticClass(), &HCDivider::staticClass(), &HCTextField::staticClass(),
             &HCTextFieldCell::staticClass(), &HCSearchField::staticClass(), &HCSearchFieldCell::staticClass(),
             &HCComboBox::staticClass(), &HCComboBoxCell::staticClass(), &HCTextView::staticClass(),
             &HCTokenField::staticClass(), &HCTokenFieldCell::staticClass(), &HCTokenAttachment::staticClass(),
             &HCTokenAttachmentCell::staticClass(), &HCHyperlinkLabel::staticClass() })
        plat::ClassRegistry::registerClass(*cls);
    registerSegmentedAndPaneCapClasses();
    HCMenu::staticClass().setSupportsSecureCoding(true);
    HCMenuItem::staticClass().setSupportsSecureCoding(true);
    installHCMenuLook();
    registerColorClasses();
    // For HCButton itself; its subclasses inherit it unless they declare their own.
    HCButton::staticClass().initializeOnce(
        [] { plat::Control::setCellClass(HCButton::staticClass(), &HCButtonCell::staticClass()); });
    HCTokenField::staticClass().initializeOnce(
        [] { plat::Control::setCellClass(HCTokenField::staticClass(), &HCTokenField::cellClass()); });
    // The colour names the appearances give their controls are the catalogue's.
    plat::ControlPalette::setNamedColorProvider([](std::string_view name) -> plat::Ref<plat::Color> {
        const auto names = HCColor::catalogueNames();
        if (std::find(names.begin(), names.end(), name) == names.end())
            return nullptr;
        return HCColor::colorWithName(name);
    });
}
