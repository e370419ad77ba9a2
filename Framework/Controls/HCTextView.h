#pragma once

#include "Platform/UI/TextView.h"

/// The framework's text view: light grey text on a near-black background, without automatic
/// text completion, made in code or from an archive (which the set-up's colours override).
class HCTextView : public plat::TextView {
    PLAT_OBJECT(HCTextView, plat::TextView)
public:
    static plat::Ref<HCTextView> create(const plat::Rect& frame);
    static plat::Ref<HCTextView> createWithCoder(plat::Coder& coder);

    /// The text colour the set-up gives: a new RGB colour of 0.702 grey. Subclasses may answer another.
    virtual plat::Ref<plat::Color> defaultTextColor() const;
    /// The background the set-up gives: a new RGB colour of 0.086 grey.
    virtual plat::Ref<plat::Color> defaultBackgroundColor() const;

protected:
    explicit HCTextView(const plat::Rect& frame)
        : TextView(frame)
    {
    }
    /// The set-up that ends each way of making the view: text colour, background, no completion.
    void _HCSetUp();
};
