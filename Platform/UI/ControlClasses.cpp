#include "Platform/Graphics/Forward.h"
#include "Platform/UI/Box.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/ColorWell.h"
#include "Platform/UI/ComboBox.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/LevelIndicator.h"
#include "Platform/UI/PathControl.h"
#include "Platform/UI/SearchField.h"
#include "Platform/UI/SegmentedControl.h"
#include "Platform/UI/TextField.h"
#include "Platform/UI/TokenField.h"

namespace plat {

void registerControlClasses()
{
    // Cells archive their fonts and colours.
    registerGraphicsClasses();
    for (const Class* cls : { &Cell::staticClass(), &Control::staticClass(), &ButtonCell::staticClass(),
             &Button::staticClass(), &ImageCell::staticClass(), &ImageView::staticClass(), &Box::staticClass(),
             &LevelIndicatorCell::staticClass(), &LevelIndicator::staticClass(), &TextFieldCell::staticClass(),
             &TextField::staticClass(), &SearchFieldCell::staticClass(), &SearchField::staticClass(),
             &ComboBoxCell::staticClass(), &ComboBox::staticClass(), &TokenFieldCell::staticClass(),
             &TokenField::staticClass(), &TokenAttachment::staticClass(), &TokenAttachmentCell::staticClass(),
             &SegmentedCell::staticClass(), &SegmentedControl::staticClass(), &PathComponentCell::staticClass(),
             &PathCell::staticClass(), &PathControl::staticClass() })
        ClassRegistry::registerClass(*cls);
    // Older archives and interface files know the text field cell by this name.
    ClassRegistry::registerAlias("NSTextFieldCell", TextFieldCell::staticClass());
    for (const Class* cls :
        { &View::staticClass(), &Cell::staticClass(), &Control::staticClass(), &ButtonCell::staticClass(),
            &ImageCell::staticClass(), &Box::staticClass(), &LevelIndicatorCell::staticClass(),
            &TextFieldCell::staticClass(), &TextField::staticClass(), &ComboBoxCell::staticClass(),
            &SegmentedCell::staticClass(), &PathComponentCell::staticClass(), &PathCell::staticClass() })
        cls->setVersion(1);
    Control::setCellClass(Control::staticClass(), &Cell::staticClass());
    Control::setCellClass(Button::staticClass(), &ButtonCell::staticClass());
    Control::setCellClass(ImageView::staticClass(), &ImageCell::staticClass());
    Control::setCellClass(LevelIndicator::staticClass(), &LevelIndicatorCell::staticClass());
    Control::setCellClass(TextField::staticClass(), &TextFieldCell::staticClass());
    Control::setCellClass(SearchField::staticClass(), &SearchFieldCell::staticClass());
    Control::setCellClass(ComboBox::staticClass(), &ComboBoxCell::staticClass());
    Control::setCellClass(TokenField::staticClass(), &TokenFieldCell::staticClass());
    Control::setCellClass(SegmentedControl::staticClass(), &SegmentedCell::staticClass());
    Control::setCellClass(PathControl::staticClass(), &PathCell::staticClass());
    ClassRegistry::registerClass(ColorWell::staticClass());
    // The standard action a click by keyboard or program sends.
    Control::staticClass().addAction(Selector("performClick:"), &Control::performClick);
    registerControlBindings();
}

} // namespace plat
