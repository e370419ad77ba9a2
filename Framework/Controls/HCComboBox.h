#pragma once

#include "Platform/UI/ComboBox.h"

/// The framework's combo box cell: the platform's, with the roman-only setting kept in its
/// allowed input-source locales.
class HCComboBoxCell : public plat::ComboBoxCell {
    PLAT_OBJECT(HCComboBoxCell, plat::ComboBoxCell)
public:
    static plat::Ref<HCComboBoxCell> create();
    static plat::Ref<HCComboBoxCell> createWithCoder(plat::Coder& coder);

    /// YES exactly when the allowed locales are the one all-Roman entry.
    bool isRomanOnly() const;
    /// YES allows only Roman input sources, NO any; either replaces the list the cell held.
    void setRomanOnly(bool romanOnly);

protected:
    HCComboBoxCell() = default;
};

/// The framework's combo box; its roman-only setting is its cell's.
class HCComboBox : public plat::ComboBox {
    PLAT_OBJECT(HCComboBox, plat::ComboBox)
public:
    static plat::Ref<HCComboBox> create(const plat::Rect& frame);
    static plat::Ref<HCComboBox> createWithCoder(plat::Coder& coder);

    /// The cell's setting; NO for a cell that is no text field cell.
    bool isRomanOnly() const;
    void setRomanOnly(bool romanOnly);

protected:
    explicit HCComboBox(const plat::Rect& frame)
        : ComboBox(frame)
    {
    }
};
