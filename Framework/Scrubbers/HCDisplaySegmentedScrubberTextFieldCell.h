#pragma once

#include "Framework/Controls/HCTextFieldCell.h"

/// The editing cell of a display-style segmented scrubber whose text is scaled to fit: the field
/// editor lays the edited text out with the display attributes and the older typesetter
/// behaviour, so it takes the glyphs and the baseline of the drawn text.
class HCDisplaySegmentedScrubberTextFieldCell : public HCTextFieldCell {
    PLAT_OBJECT(HCDisplaySegmentedScrubberTextFieldCell, HCTextFieldCell)
public:
    static plat::Ref<HCDisplaySegmentedScrubberTextFieldCell> create();
    static plat::Ref<HCDisplaySegmentedScrubberTextFieldCell> createTextCell(std::string_view text);

    const plat::TextAttributes& displayAttributes() const { return m_displayAttributes; }
    void setDisplayAttributes(plat::TextAttributes attributes) { m_displayAttributes = std::move(attributes); }

    /// The display attributes, whatever the state or the control view.
    plat::TextAttributes _textAttributes(plat::View* controlView) const override;
    /// 4, the older behaviour the drawn text is laid out with.
    int _typesetterBehavior() const override { return 4; }
    /// Also the display font and alignment for the editor, when there are display attributes.
    plat::Ref<plat::View> setUpFieldEditorAttributes(const plat::Ref<plat::View>& editor) override;

    plat::Ref<plat::Object> clone() const override;

protected:
    HCDisplaySegmentedScrubberTextFieldCell() = default;

private:
    plat::TextAttributes m_displayAttributes;
};
