#pragma once

#include "Platform/UI/Button.h"

/// The framework's button; its cell class is `HCButtonCell` (for this class only: a subclass
/// keeps the cell class it declares). The roman-only setting lives on text cells; a button has
/// none.
class HCButton : public plat::Button {
    PLAT_OBJECT(HCButton, plat::Button)
public:
    static plat::Ref<HCButton> create(const plat::Rect& frame) { return makeControl<HCButton>(frame); }
    static plat::Ref<HCButton> createWithCoder(plat::Coder& coder);

    bool isRomanOnly() const { return false; }
    void setRomanOnly(bool) { }

protected:
    explicit HCButton(const plat::Rect& frame)
        : Button(frame)
    {
    }
};
