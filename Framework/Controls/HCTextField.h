#pragma once

#include "Platform/UI/TextField.h"

/// The framework's text field: the platform's with automatic text completion off, made in code
/// or from an archive. The roman-only setting lives on its cell; the field's own answers NO and
/// its setter does nothing. The base of the scrubbers and the hyperlink label.
class HCTextField : public plat::TextField {
    PLAT_OBJECT(HCTextField, plat::TextField)
public:
    static plat::Ref<HCTextField> create(const plat::Rect& frame);
    static plat::Ref<HCTextField> createWithCoder(plat::Coder& coder);

    bool isRomanOnly() const { return false; }
    void setRomanOnly(bool) { }

protected:
    explicit HCTextField(const plat::Rect& frame)
        : TextField(frame)
    {
    }
    /// The set-up that ends each way of making the field.
    void _HCSetUp();
};
