/*
 * Builds text cells that answer each request for text attributes with one stored set, and hands
 * the font and alignment of that set to the field editor when it is set up. A clone carries the
 * set along.
 */
#include "Framework/Scrubbers/HCDisplaySegmentedScrubberTextFieldCell.h"

#include "Framework/Core/HCClass.h"
#include "Platform/UI/TextView.h"

HC_DEFINE_CLASS(HCDisplaySegmentedScrubberTextFieldCell)

plat::Ref<HCDisplaySegmentedScrubberTextFieldCell> HCDisplaySegmentedScrubberTextFieldCell::create()
{
    return createTextCell("");
}

plat::Ref<HCDisplaySegmentedScrubberTextFieldCell> HCDisplaySegmentedScrubberTextFieldCell::createTextCell(
    std::string_view text)
{
    auto cell = plat::makeObject<HCDisplaySegmentedScrubberTextFieldCell>();
    cell->initTextCell(text);
    return cell;
}

plat::TextAttributes HCDisplaySegmentedScrubberTextFieldCell::_textAttributes(plat::View*) const
{
    return m_displayAttributes;
}

plat::Ref<plat::View> HCDisplaySegmentedScrubberTextFieldCell::setUpFieldEditorAttributes(
    const plat::Ref<plat::View>& editorView)
{
    HCTextFieldCell::setUpFieldEditorAttributes(editorView);
    plat::Ref<plat::TextView> editor = plat::objectCast<plat::TextView>(editorView);
    // The base setup has already run, so the display font and alignment replace what it chose.
    // Without a display font, or with an editor that is not a TextView, both are skipped,
    // alignment included, and the base setup stands.
    if (editor && m_displayAttributes.font) {
        editor->setFont(m_displayAttributes.font);
        editor->setAlignment(m_displayAttributes.paragraphStyle.alignment);
    }
    return editorView;
}

plat::Ref<plat::Object> HCDisplaySegmentedScrubberTextFieldCell::clone() const
{
    plat::Ref<HCDisplaySegmentedScrubberTextFieldCell> copy
        = plat::objectCast<HCDisplaySegmentedScrubberTextFieldCell>(HCTextFieldCell::clone());
    if (copy)
        copy->m_displayAttributes = m_displayAttributes;
    return copy;
}
