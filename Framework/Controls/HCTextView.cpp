/*
 * Builds the text view from a frame or an archive and then applies the default colours and turns
 * completion off, so both ways end in the same look.
 */
#include "Framework/Controls/HCTextView.h"

#include "Framework/Core/HCClass.h"
#include "Platform/Graphics/Color.h"

HC_DEFINE_CLASS(HCTextView)

plat::Ref<HCTextView> HCTextView::create(const plat::Rect& frame)
{
    auto view = plat::makeObject<HCTextView>(frame);
    view->_HCSetUp();
    return view;
}

plat::Ref<HCTextView> HCTextView::createWithCoder(plat::Coder& coder)
{
    auto view = plat::makeObject<HCTextView>(plat::Rect {});
    if (!view->initWithCoder(coder))
        return nullptr;
    view->_HCSetUp();
    return view;
}

plat::Ref<plat::Color> HCTextView::defaultTextColor() const
{
    return plat::Color::calibratedRGB(0.702, 0.702, 0.702, 1.0);
}

plat::Ref<plat::Color> HCTextView::defaultBackgroundColor() const
{
    return plat::Color::calibratedRGB(0.086, 0.086, 0.086, 1.0);
}

void HCTextView::_HCSetUp()
{
    // The colours come from virtual methods, so this is called on the finished object; from the
    // base constructor a subclass's colours would be missed.
    setTextColor(defaultTextColor());
    setBackgroundColor(defaultBackgroundColor());
    setAutomaticTextCompletionEnabled(false);
}
