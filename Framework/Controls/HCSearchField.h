#pragma once

#include "Platform/UI/SearchField.h"

/// The framework's search field cell: the platform's, with nothing of its own, for interface files.
class HCSearchFieldCell : public plat::SearchFieldCell {
    PLAT_OBJECT(HCSearchFieldCell, plat::SearchFieldCell)
public:
    static plat::Ref<HCSearchFieldCell> create();
    static plat::Ref<HCSearchFieldCell> createWithCoder(plat::Coder& coder);

protected:
    HCSearchFieldCell() = default;
};

/// The framework's search field: the platform's with automatic text completion off, made in code
/// or from an archive. The base of the command editor's search field.
class HCSearchField : public plat::SearchField {
    PLAT_OBJECT(HCSearchField, plat::SearchField)
public:
    static plat::Ref<HCSearchField> create(const plat::Rect& frame);
    static plat::Ref<HCSearchField> createWithCoder(plat::Coder& coder);

protected:
    explicit HCSearchField(const plat::Rect& frame)
        : SearchField(frame)
    {
    }
    /// The set-up that ends each way of making the field.
    void _HCSetUp();
};
