#include "Platform/Graphics/Forward.h"
#include "Platform/UI/Box.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/LevelIndicator.h"

namespace plat {

void registerControlClasses()
{
    // Cells archive their fonts and colours.
    registerGraphicsClasses();
    for (const Class* cls : { &Cell::staticClass(), &Control::staticClass(), &ButtonCell::staticClass(),
             &Button::staticClass(), &ImageCell::staticClass(), &ImageView::staticClass(), &Box::staticClass(),
             &LevelIndicatorCell::staticClass(), &LevelIndicator::staticClass() })
        ClassRegistry::registerClass(*cls);
    for (const Class* cls :
        { &View::staticClass(), &Cell::staticClass(), &Control::staticClass(), &ButtonCell::staticClass(),
            &ImageCell::staticClass(), &Box::staticClass(), &LevelIndicatorCell::staticClass() })
        cls->setVersion(1);
    Control::setCellClass(Control::staticClass(), &Cell::staticClass());
    Control::setCellClass(Button::staticClass(), &ButtonCell::staticClass());
    Control::setCellClass(ImageView::staticClass(), &ImageCell::staticClass());
    Control::setCellClass(LevelIndicator::staticClass(), &LevelIndicatorCell::staticClass());
    // The standard action a click by keyboard or program sends.
    Control::staticClass().addAction(Selector("performClick:"), &Control::performClick);
    registerControlBindings();
}

} // namespace plat
