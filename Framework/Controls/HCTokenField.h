#pragma once

#include "Platform/UI/TokenField.h"

/// The framework's token field cell: its tokens are the framework's token attachments, drawn by
/// `HCTokenAttachmentCell`s that know this cell. The text of the represented objects is made by
/// the platform's `_attributedStringForRepresentedObjects` with these kinds.
class HCTokenFieldCell : public plat::TokenFieldCell {
    PLAT_OBJECT(HCTokenFieldCell, plat::TokenFieldCell)
public:
    static plat::Ref<HCTokenFieldCell> create();
    static plat::Ref<HCTokenFieldCell> createWithCoder(plat::Coder& coder);

    /// An `HCTokenAttachment` with this cell as its delegate.
    plat::Ref<plat::TokenAttachment> _makeTokenAttachment() override;
    /// An `HCTokenAttachmentCell` of this cell.
    plat::Ref<plat::TokenAttachmentCell> _makeTokenAttachmentCell() override;

protected:
    HCTokenFieldCell() = default;
};

/// The framework's token field: `HCTokenFieldCell` is its cell class (for this class only), it
/// draws in the framework's token appearance, offers no completions and no touch bar.
class HCTokenField : public plat::TokenField {
    PLAT_OBJECT(HCTokenField, plat::TokenField)
public:
    static plat::Ref<HCTokenField> create(const plat::Rect& frame);
    static plat::Ref<HCTokenField> createWithCoder(plat::Coder& coder);
    /// `HCTokenFieldCell`.
    static const plat::Class& cellClass();

    plat::Ref<plat::TouchBar> touchBar() override { return nullptr; }

protected:
    explicit HCTokenField(const plat::Rect& frame)
        : TokenField(frame)
    {
    }
    /// The set-up that ends each way of making the field: no completion, the token appearance.
    void _HCSetUp();
};
