/*
 * Adapts pop-up buttons to table rows. The cell shifts its rectangles by offsets looked up from
 * the table's row height. The table button selects its row before it handles a click. The cell
 * view lays out the button with constraints it keeps track of, and lets go of the menu items'
 * represented objects when it is emptied or reused.
 */
#include "Framework/Controls/HCPopUpButton.h"

#include "Framework/Core/HCClass.h"
#include "Platform/UI/Menu.h"
#include "Platform/UI/TableView.h"
#include "Platform/UI/Window.h"

#include <array>
#include <cmath>

HC_DEFINE_CLASS(HCPopUpButtonCell)
HC_DEFINE_CLASS(HCPopUpButton)
HC_DEFINE_CLASS(HCTablePopUpButton)
HC_DEFINE_CLASS(HCPopUpButtonTableCellView)

namespace {

// Shifts in points: the first is subtracted from the drawing rectangle's y, the second added to
// the title rectangle's y.
struct RowOffsets {
    double drawing;
    double title;
};

// Indexed by the row height less 17, for rows 17 to 26 points high.
constexpr std::array<RowOffsets, 10> s_rowOffsets { { { 1, 3 }, { 0, 0 }, { 0, 0 }, { 2, 3 }, { 0, 0 }, { 2, 4 },
    { 0, 0 }, { 0, 0 }, { 0, 0 }, { 3, 7 } } };

// The offsets for the table the cell is drawn in; none outside a table or for other heights.
RowOffsets rowOffsetsFor(const plat::Cell& cell)
{
    plat::Ref<plat::TableView> table = plat::objectCast<plat::TableView>(cell.controlView());
    if (!table)
        return { 0, 0 };
    // The fraction is dropped, so a height of 17.9 counts as 17. The check below then keeps the
    // index between 0 and 9, within the ten entries.
    const double height = std::trunc(table->rowHeight());
    if (height < 17 || height > 26)
        return { 0, 0 };
    // A 22-point row gives index 5, so the shifts are 2 and 4; an 18-point row gives index 1,
    // whose zeros move nothing.
    return s_rowOffsets[static_cast<std::size_t>(height - 17)];
}

} // namespace

// Cell -------------------------------------------------------------------------------------------

plat::Ref<HCPopUpButtonCell> HCPopUpButtonCell::createTextCell(std::string_view title, bool pullsDown)
{
    auto cell = plat::makeObject<HCPopUpButtonCell>();
    cell->initPopUpCell(title, pullsDown);
    return cell;
}

plat::Rect HCPopUpButtonCell::drawingRectForBounds(const plat::Rect& bounds) const
{
    plat::Rect rect = PopUpButtonCell::drawingRectForBounds(bounds);
    rect.origin.y -= rowOffsetsFor(*this).drawing;
    return rect;
}

plat::Rect HCPopUpButtonCell::titleRectForBounds(const plat::Rect& bounds) const
{
    plat::Rect rect = PopUpButtonCell::titleRectForBounds(bounds);
    // Only right-aligned titles move left, to leave room for the arrow. The origin alone changes;
    // the width stays as the platform gave it.
    if (alignment() == plat::TextAlignment::Right)
        rect.origin.x -= _customArrowSpacingForControlSize(controlSize());
    // In a 26-point row this adds 7, so a title at y 4 moves to y 11.
    rect.origin.y += rowOffsetsFor(*this).title;
    return rect;
}

double HCPopUpButtonCell::_customArrowSpacingForControlSize(plat::ControlSize size)
{
    switch (size) {
    case plat::ControlSize::Small:
        return 4.0;
    case plat::ControlSize::Mini:
        return 3.0;
    // Takes in the regular size and any other not named above.
    default:
        return 5.0;
    }
}

// Buttons ----------------------------------------------------------------------------------------

void HCPopUpButton::initializeClass()
{
    // Ties the button class to its cell class, so that controls of this class get an
    // HCPopUpButtonCell.
    staticClass().initializeOnce(
        [] { plat::Control::setCellClass(HCPopUpButton::staticClass(), &HCPopUpButtonCell::staticClass()); });
}

plat::Ref<HCPopUpButton> HCPopUpButton::create(const plat::Rect& frame, bool pullsDown)
{
    return makePopUp<HCPopUpButton>(frame, pullsDown);
}

void HCTablePopUpButton::mouseDown(const plat::Ref<plat::Event>& event)
{
    // Keeps the button alive to the end of the method, since changing the selection or handling
    // the click could lead to its removal from the table.
    plat::Ref<HCTablePopUpButton> keep = selfAs<HCTablePopUpButton>();
    // The walk expects button, cell view, row view and table, each directly inside the next. If
    // one is missing or of another class, the table is null and the click is handled as in any
    // pop-up button.
    plat::Ref<plat::TableCellView> cellView = plat::objectCast<plat::TableCellView>(superview());
    plat::Ref<plat::TableRowView> rowView
        = cellView ? plat::objectCast<plat::TableRowView>(cellView->superview()) : nullptr;
    plat::Ref<plat::TableView> table = rowView ? plat::objectCast<plat::TableView>(rowView->superview()) : nullptr;
    if (table) {
        if (plat::Ref<plat::Window> window = table->window())
            window->makeFirstResponder(table);
        const std::int64_t row = table->rowForView(*cellView);
        // A negative row must not reach the cast, which would turn it into a huge index. A row
        // already selected is left alone, so the click does not disturb the selection.
        if (row >= 0 && !table->isRowSelected(row))
            table->selectRowIndexes(plat::IndexSet(static_cast<std::uint64_t>(row)), false);
        // Marks the row view itself if the selection change has not done so.
        if (!rowView->isSelected())
            rowView->setSelected(true);
    }
    // Comes last, so that the row is selected before the button handles the click.
    HCPopUpButton::mouseDown(event);
}

// Cell view --------------------------------------------------------------------------------------

void HCPopUpButtonTableCellView::setPopupButton(const plat::Ref<HCTablePopUpButton>& button)
{
    // Giving the button already held changes nothing, so its constraints are not added twice. The
    // field is a weak reference and has to be locked to compare.
    if (button == m_popupButton.lock())
        return;
    // The list holds only constraints made in this method, so others on the view stay.
    removeConstraints(m_centring);
    m_centring.clear();
    m_popupButton = button;
    if (!button)
        return;
    // Without this, constraints made from the button's autoresizing mask could conflict with the
    // three below.
    button->setTranslatesAutoresizingMaskIntoConstraints(false);
    const plat::Ref<plat::View> self = selfAs<plat::View>();
    using plat::LayoutAttribute;
    using plat::LayoutConstraint;
    using plat::LayoutRelation;
    // The button fills the view's width and sits one point off its centre: with the view's centre
    // at y 10, the button's is 10 * 1.0 - 1.0 = 9. Adding the button as a subview is left to the
    // caller.
    m_centring = {
        LayoutConstraint::create(
            button, LayoutAttribute::CenterY, LayoutRelation::Equal, self, LayoutAttribute::CenterY, 1.0, -1.0),
        LayoutConstraint::create(
            button, LayoutAttribute::Leading, LayoutRelation::Equal, self, LayoutAttribute::Leading, 1.0, 0),
        LayoutConstraint::create(
            button, LayoutAttribute::Trailing, LayoutRelation::Equal, self, LayoutAttribute::Trailing, 1.0, 0),
    };
    addConstraints(m_centring);
}

// The items themselves stay in the menu; only their represented objects are let go. Without a
// button or a menu there is nothing to do.
void HCPopUpButtonTableCellView::clearRepresentedObjects()
{
    plat::Ref<HCTablePopUpButton> button = popupButton();
    plat::Ref<plat::Menu> menu = button ? button->menu() : nullptr;
    if (!menu)
        return;
    for (const plat::Ref<plat::MenuItem>& item : menu->items())
        item->setRepresentedObject(nullptr);
}

void HCPopUpButtonTableCellView::setObjectValue(const plat::Value& value)
{
    // Null means the view is being emptied; any other value leaves the items' objects in place.
    if (value.isNull())
        clearRepresentedObjects();
    TableCellView::setObjectValue(value);
}

void HCPopUpButtonTableCellView::prepareForReuse()
{
    // Drops the last row's objects before the view serves another row.
    clearRepresentedObjects();
    TableCellView::prepareForReuse();
}
