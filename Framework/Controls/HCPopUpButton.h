#pragma once

#include "Platform/UI/LayoutConstraint.h"
#include "Platform/UI/PopUpButton.h"
#include "Platform/UI/TableRowView.h"

#include <vector>

/// The framework's pop-up cell: inside a table its bezel and title move by fixed amounts for the
/// common row heights, so that they sit on the row's centre line; a right-aligned title keeps
/// clear of the arrows by the control size's spacing.
///
///     row height          17  18  19  20  21  22  23  24  25  26
///     drawing y reduced    1   0   0   2   0   2   0   0   0   3
///     title y increased    3   0   0   3   0   4   0   0   0   7
class HCPopUpButtonCell : public plat::PopUpButtonCell {
    PLAT_OBJECT(HCPopUpButtonCell, plat::PopUpButtonCell)
public:
    static plat::Ref<HCPopUpButtonCell> create() { return createTextCell("", false); }
    static plat::Ref<HCPopUpButtonCell> createTextCell(std::string_view title, bool pullsDown = false);

    plat::Rect drawingRectForBounds(const plat::Rect& bounds) const override;
    plat::Rect titleRectForBounds(const plat::Rect& bounds) const override;
    /// 5 regular, 4 small, 3 mini (5 for any other size).
    static double _customArrowSpacingForControlSize(plat::ControlSize size);

protected:
    HCPopUpButtonCell() = default;
};

/// The framework's pop-up button, with an `HCPopUpButtonCell`.
class HCPopUpButton : public plat::PopUpButton {
    PLAT_OBJECT(HCPopUpButton, plat::PopUpButton)
public:
    static plat::Ref<HCPopUpButton> create(const plat::Rect& frame, bool pullsDown = false);
    /// Sets the class's cell class (once).
    static void initializeClass();

protected:
    explicit HCPopUpButton(const plat::Rect& frame)
        : PopUpButton(frame)
    {
    }
    template <class T> static plat::Ref<T> makePopUp(const plat::Rect& frame, bool pullsDown)
    {
        initializeClass();
        plat::Ref<T> button = makeControl<T>(frame);
        if (plat::Ref<plat::PopUpButtonCell> cell = button->popUpButtonCell())
            cell->setPullsDown(pullsDown);
        return button;
    }
};

/// A pop-up button in a cell view of a view-based table: a click first gives the table the focus
/// and selects the button's row alone (a row already selected keeps the selection as it is),
/// then opens the menu.
class HCTablePopUpButton : public HCPopUpButton {
    PLAT_OBJECT(HCTablePopUpButton, HCPopUpButton)
public:
    static plat::Ref<HCTablePopUpButton> create(const plat::Rect& frame, bool pullsDown = false)
    {
        return makePopUp<HCTablePopUpButton>(frame, pullsDown);
    }

    void mouseDown(const plat::Ref<plat::Event>& event) override;

protected:
    explicit HCTablePopUpButton(const plat::Rect& frame)
        : HCPopUpButton(frame)
    {
    }
};

/// A table cell view that shows a pop-up button centred on it (1 point above the middle) and as
/// wide as it. The items' represented objects are cleared when the cell is reused or given no
/// value, so that a reused menu holds nothing of the row it showed before.
class HCPopUpButtonTableCellView : public plat::TableCellView {
    PLAT_OBJECT(HCPopUpButtonTableCellView, plat::TableCellView)
public:
    static plat::Ref<HCPopUpButtonTableCellView> create(const plat::Rect& frame = {})
    {
        return plat::makeObject<HCPopUpButtonTableCellView>(frame);
    }

    /// Not owned (the button is a subview).
    plat::Ref<HCTablePopUpButton> popupButton() const { return m_popupButton.lock(); }
    /// Replaces the centring constraints by three for the new button.
    void setPopupButton(const plat::Ref<HCTablePopUpButton>& button);
    const std::vector<plat::Ref<plat::LayoutConstraint>>& centringConstraints() const { return m_centring; }

    void setObjectValue(const plat::Value& value) override;
    void prepareForReuse() override;

protected:
    explicit HCPopUpButtonTableCellView(const plat::Rect& frame)
        : TableCellView(frame)
    {
    }

private:
    void clearRepresentedObjects();

    plat::Weak<HCTablePopUpButton> m_popupButton;
    std::vector<plat::Ref<plat::LayoutConstraint>> m_centring;
};
