#pragma once

#include "Platform/Foundation/Forward.h"

#include <string_view>

namespace plat {

struct AffineTransform;
struct EdgeInsets;
class ColorSpace;
class Color;
class PatternColor;
class BitmapImage;
class Bitmap;
class ImageRep;
class BitmapImageRep;
class Image;
class GraphicsPath;
class BezierPath;
class GraphicsContext;
class Font;
class AttributedString;
struct TextAttributes;
struct ParagraphStyle;
class TextAttachment;
class TextStorage;
class TextContainer;
class LayoutManager;
class Cursor;
class Appearance;
class CompositeAppearance;

namespace ErrorDomain {
    /// Images, colour profiles and other drawing resources that could not be read or made.
    inline constexpr std::string_view Graphics = "GraphicsErrorDomain";
} // namespace ErrorDomain

/// Makes the graphics classes that are looked up by name findable in the class registry.
void registerGraphicsClasses();

} // namespace plat
