#pragma once

#include "Platform/Graphics/Font.h"

/// The system font in the sizes the framework's controls use. Class operations only; they answer
/// plain platform fonts.
class HCFont : public plat::Font {
    PLAT_OBJECT(HCFont, plat::Font)
public:
    /// The system font at the control size's font size (13, 11 and 9 points).
    static plat::Ref<plat::Font> systemFontWithControlSize(plat::ControlSize size);
    static plat::Ref<plat::Font> boldSystemFontWithControlSize(plat::ControlSize size);
    static plat::Ref<plat::Font> italicSystemFontOfSize(double size);
    /// The system font at 12 points, for lists.
    static plat::Ref<plat::Font> listFont();

private:
    HCFont() = delete;
};
