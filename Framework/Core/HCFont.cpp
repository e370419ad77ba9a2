/*
 * Answers platform system fonts through the inherited font operations, turning a control size into
 * points first where one is given.
 */
#include "Framework/Core/HCFont.h"

#include "Framework/Core/HCClass.h"

HC_DEFINE_CLASS(HCFont)

using plat::Font;
using plat::Ref;

Ref<Font> HCFont::systemFontWithControlSize(plat::ControlSize size)
{
    return systemFontOfSize(systemFontSizeForControlSize(size));
}

Ref<Font> HCFont::boldSystemFontWithControlSize(plat::ControlSize size)
{
    return boldSystemFontOfSize(systemFontSizeForControlSize(size));
}

Ref<Font> HCFont::italicSystemFontOfSize(double size)
{
    // The italic is derived from the upright system font of that size.
    return systemFontOfSize(size)->withTraits(plat::ItalicFontMask);
}

Ref<Font> HCFont::listFont()
{
    return systemFontOfSize(12.0);
}
