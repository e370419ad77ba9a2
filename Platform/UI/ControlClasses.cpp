#include "Platform/Graphics/Forward.h"
#include "Platform/UI/Box.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/LevelIndicator.h"
#include "Platform/UI/PathControl.h"
#include "Platform/UI/SegmentedControl.h"

namespace plat {

void registerControlClasses()
{
    // Cells archive their fonts and colours.
    registerGraphicsClasses();
    for (const Class* cls : { &Cell::staticClass(), &Control::staticClass(), &ButtonCell::staticClass(),
             &Button::staticClass(), &ImageCell::staticClass(), &ImageView::staticClass(), &Box::staticClass(),
             &LevelIndicatorCell::staticClass(), &LevelIndicator::staticClass(), &SegmentedCell::staticClass(),
             &SegmentedControl::staticClass(), &PathComponentCell::staticClass(), &PathCell::staticClass(),
             &PathControl::staticClass() })
        ClassRegistry::registerClass(*cls);
    for (const Class* cls :
        { &View::staticClass(), &Cell::staticClass(), &Control::staticClass(), &ButtonCell::staticClass(),
            &ImageCell::staticClass(), &Box::staticClass(), &LevelIndicatorCell::staticClass(),
            &SegmentedCell::staticClass(), &PathComponentCell::staticClass(), &PathCell::staticClass() })
        cls->setVersion(1);
    Control::setCellClass(Control::staticClass(), &Cell::staticClass());
    Control::setCellClass(Button::staticClass(), &ButtonCell::staticClass());
    Control::setCellClass(ImageView::staticClass(), &ImageCell::staticClass());
    Control::setCellClass(LevelIndicator::staticClass(), &LevelIndicatorCell::staticClass());
    Control::setCellClass(SegmentedControl::staticClass(), &SegmentedCell::staticClass());
    Control::setCellClass(PathControl::staticClass(), &PathCell::staticClass());
    // The standard action a click by keyboard or program sends.
    Control::staticClass().addAction(Selector("performClick:"), &Control::performClick);
}

} // namespace plat
