#pragma once

#include "Platform/UI/TextFieldCell.h"

#include <string_view>

/// The framework's text field cell: the platform's, with the roman-only setting kept in its
/// allowed input-source locales. The base of the scrubber cells, the image-and-text cell, the
/// pane-cap label cell and the command editor's cells.
class HCTextFieldCell : public plat::TextFieldCell {
    PLAT_OBJECT(HCTextFieldCell, plat::TextFieldCell)
public:
    static plat::Ref<HCTextFieldCell> create();
    static plat::Ref<HCTextFieldCell> createTextCell(std::string_view text);
    static plat::Ref<HCTextFieldCell> createWithCoder(plat::Coder& coder);

    /// YES exactly when the allowed locales are the one all-Roman entry.
    bool isRomanOnly() const;
    /// YES allows only Roman input sources, NO any; either replaces the list the cell held.
    void setRomanOnly(bool romanOnly);

protected:
    HCTextFieldCell() = default;
};
