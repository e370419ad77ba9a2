#pragma once

#include "Framework/Controls/HCPopUpButton.h"

#include <cstdint>

/// The cell of the tint pop-up: its swatches follow its control size.
class HCStandardTintColorPopUpButtonCell : public HCPopUpButtonCell {
    PLAT_OBJECT(HCStandardTintColorPopUpButtonCell, HCPopUpButtonCell)
public:
    static plat::Ref<HCStandardTintColorPopUpButtonCell> create();

    /// Then, on a tint menu, rebuilds the swatches for the font of the new size.
    void setControlSize(plat::ControlSize size) override;

protected:
    HCStandardTintColorPopUpButtonCell() = default;
};

/// A pop-up of the twelve standard tints, whose selected item's tag is the tint number, so that a
/// host binds or observes `standardColorTint` (observers hear every change of the selected item).
class HCStandardTintColorPopUpButton : public HCPopUpButton {
    PLAT_OBJECT(HCStandardTintColorPopUpButton, HCPopUpButton)
public:
    /// A button with a new tint menu (nothing selected yet).
    static plat::Ref<HCStandardTintColorPopUpButton> create(const plat::Rect& frame = {}, bool pullsDown = false);
    /// The archived button; a menu that is not a tint menu is replaced by a new tint menu.
    static plat::Ref<HCStandardTintColorPopUpButton> createWithCoder(plat::Coder& coder);
    /// `HCStandardTintColorPopUpButtonCell`.
    static const plat::Class& cellClass();
    /// Sets the class's cell class and its key-value declarations (once).
    static void initializeClass();

    /// The selected item's tag; 0 when none is selected.
    std::int64_t standardColorTint() const;
    /// Selects the item with the tag; a tag no item has leaves the selection as it is.
    void setStandardColorTint(std::int64_t tint);

protected:
    explicit HCStandardTintColorPopUpButton(const plat::Rect& frame)
        : HCPopUpButton(frame)
    {
    }

private:
    void ensureTintMenu();
};
