#pragma once

#include "Framework/Controls/HCTextFieldCell.h"

#include <string_view>

/// The text field cell of pane-cap labels, named for interface files; it has nothing of its own.
class HCPaneCapLabelCell : public HCTextFieldCell {
    PLAT_OBJECT(HCPaneCapLabelCell, HCTextFieldCell)
public:
    static plat::Ref<HCPaneCapLabelCell> create() { return createTextCell(""); }
    static plat::Ref<HCPaneCapLabelCell> createTextCell(std::string_view text);
    static plat::Ref<HCPaneCapLabelCell> createWithCoder(plat::Coder& coder);

protected:
    HCPaneCapLabelCell() = default;
};
