#include "Platform/Foundation/Class.h"
#include "Platform/Graphics/Appearance.h"
#include "Platform/Graphics/BezierPath.h"
#include "Platform/Graphics/BitmapImage.h"
#include "Platform/Graphics/Cursor.h"
#include "Platform/Graphics/Font.h"
#include "Platform/Graphics/Image.h"
#include "Platform/Graphics/PatternColor.h"

namespace plat {

void registerGraphicsClasses()
{
    for (const Class* cls : { &Appearance::staticClass(), &CompositeAppearance::staticClass(), &Color::staticClass(),
             &PatternColor::staticClass(), &ColorSpace::staticClass(), &Image::staticClass(), &ImageRep::staticClass(),
             &BitmapImageRep::staticClass(), &BitmapImage::staticClass(), &BezierPath::staticClass(),
             &Font::staticClass(), &Cursor::staticClass() })
        ClassRegistry::registerClass(*cls);
    ClassRegistry::registerAlias("NSCompositeAppearance", CompositeAppearance::staticClass());
}

} // namespace plat
