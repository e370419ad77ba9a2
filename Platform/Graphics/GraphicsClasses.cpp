/*
 * Enters the graphics classes in the class registry, adds a second lookup name for one of them and
 * marks colours as supporting secure coding.
 */
#include "Platform/Foundation/Class.h"
#include "Platform/Graphics/Appearance.h"
#include "Platform/Graphics/BezierPath.h"
#include "Platform/Graphics/BitmapImage.h"
#include "Platform/Graphics/Cursor.h"
#include "Platform/Graphics/Font.h"
#include "Platform/Graphics/Image.h"
#include "Platform/Graphics/LayoutManager.h"
#include "Platform/Graphics/PatternColor.h"
#include "Platform/Graphics/TextAttachment.h"
#include "Platform/Graphics/TextContainer.h"
#include "Platform/Graphics/TextStorage.h"

namespace plat {

void registerGraphicsClasses()
{
    // An initializer list cannot hold references, so it carries pointers to the class objects. A
    // new graphics class that has to be found by name must be added here.
    for (const Class* cls : { &Appearance::staticClass(), &CompositeAppearance::staticClass(), &Color::staticClass(),
             &PatternColor::staticClass(), &ColorSpace::staticClass(), &Image::staticClass(), &ImageRep::staticClass(),
             &BitmapImageRep::staticClass(), &BitmapImage::staticClass(), &BezierPath::staticClass(),
             &Font::staticClass(), &Cursor::staticClass(), &TextStorage::staticClass(), &LayoutManager::staticClass(),
             &TextContainer::staticClass(), &TextAttachment::staticClass() })
        ClassRegistry::registerClass(*cls);
    // The alias differs from the C++ class name, so a lookup by this string depends on this entry.
    ClassRegistry::registerAlias("NSCompositeAppearance", CompositeAppearance::staticClass());
    // A colour reads only plain values (a space name or profile, components, alpha).
    Color::staticClass().setSupportsSecureCoding(true);
}

} // namespace plat
