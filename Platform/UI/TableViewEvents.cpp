// The table's drawing, clicks, keys and cell editing.
#include "Platform/Display/WindowServer.h"
#include "Platform/Foundation/Exception.h"
#include "Platform/Foundation/Format.h"
#include "Platform/Foundation/Text.h"
#include "Platform/Graphics/Color.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/ControlPalette.h"
#include "Platform/UI/Internal/CellDrawing.h"
#include "Platform/UI/Internal/KnobTracking.h"
#include "Platform/UI/TableView.h"
#include "Platform/UI/Window.h"

#include <algorithm>
#include <cmath>

namespace plat {

namespace {

    constexpr double SourceListInset = 4;
    constexpr double SourceListRadius = 4;

} // namespace

// Drawing ----------------------------------------------------------------------------------------

void TableView::drawRect(const Rect& dirtyRect)
{
    // The order is the stacking: background, selection, cell contents, then grid lines over them.
    // View-based tables skip the middle part because their row views carry the selection state and
    // contents.
    drawBackgroundInClipRect(dirtyRect);
    if (!isViewBased()) {
        highlightSelectionInClipRect(dirtyRect);
        const Range rows = rowsInRect(dirtyRect);
        for (std::uint64_t row = rows.location; row < maxRange(rows); ++row)
            drawRow(static_cast<std::int64_t>(row), dirtyRect);
    }
    drawGridInClipRect(dirtyRect);
}

// Fills with one colour, or paints stripes whose colour follows the parity of the row number. Past
// the last row a virtual row number goes on counting, so the alternation does not break where the
// data ends.
void TableView::drawBackgroundInClipRect(const Rect& clipRect)
{
    if (!m_alternatingRows) {
        detail::fillRect(clipRect, *backgroundColor());
        return;
    }
    const ControlPalette& palette = ControlPalette::forAppearance(effectiveAppearance());
    const Ref<Color> colors[2] = { palette.color(ControlPalette::Role::ListBackground),
        palette.color(ControlPalette::Role::ListAlternateRow) };
    const Range rows = rowsInRect(clipRect);
    for (std::uint64_t row = rows.location; row < maxRange(rows); ++row)
        detail::fillRect(intersectionRect(rectOfRow(static_cast<std::int64_t>(row)), clipRect), *colors[row % 2]);
    // Below the last row the stripes go on at the row height, so the table looks the same
    // however many rows it has.
    const double step = m_rowHeight + m_intercellSpacing.height;
    double y = m_rowOffsets.back();
    std::uint64_t index = static_cast<std::uint64_t>(numberOfRows());
    // Whole stripes above the clip are jumped over, and the index moves by the same number to keep
    // the colours right. With five rows ending at 100, a step of 20 and a clip starting at 165,
    // skipped is 3, so painting starts at 160 with index 8, the first colour.
    if (y < minY(clipRect)) {
        const double skipped = std::floor((minY(clipRect) - y) / step);
        y += skipped * step;
        index += static_cast<std::uint64_t>(skipped);
    }
    for (; y < maxY(clipRect); y += step, ++index)
        detail::fillRect(
            intersectionRect(makeRect(minX(clipRect), y, clipRect.size.width, step), clipRect), *colors[index % 2]);
}

void TableView::highlightSelectionInClipRect(const Rect& clipRect)
{
    if (m_highlightStyle == TableViewSelectionHighlightStyle::None || m_selection.isEmpty())
        return;
    const ControlPalette& palette = ControlPalette::forAppearance(effectiveAppearance());
    const Ref<Color>& color = palette.color(
        isEmphasized() ? ControlPalette::Role::ListSelection : ControlPalette::Role::ListInactiveSelection);
    const Range rows = rowsInRect(clipRect);
    for (std::uint64_t row = rows.location; row < maxRange(rows); ++row) {
        if (!m_selection.containsIndex(row))
            continue;
        // The whole row rectangle is used, not its part inside the clip, because rounding a
        // clipped piece would put corners in the middle of the row.
        const Rect rect = rectOfRow(static_cast<std::int64_t>(row));
        if (m_highlightStyle == TableViewSelectionHighlightStyle::SourceList)
            detail::fillPath(detail::roundedRectPath(insetRect(rect, SourceListInset, 1), SourceListRadius), *color);
        else
            detail::fillRect(rect, *color);
    }
}

// Vertical lines run through the full height of the clip, also below the last row, while
// horizontal lines stop with the rows. Both lie just inside the far edge: a column from 0 to 80
// gets its line from 79 to 80.
void TableView::drawGridInClipRect(const Rect& clipRect)
{
    if (m_gridStyleMask == TableViewGrid::None)
        return;
    const ControlPalette& palette = ControlPalette::forAppearance(effectiveAppearance());
    const Color& grid = *palette.color(ControlPalette::Role::ListGrid);
    if (m_gridStyleMask & TableViewGrid::SolidVertical) {
        for (std::int64_t column : shownColumns()) {
            const Rect rect = rectOfColumn(column);
            detail::fillRect(
                intersectionRect(makeRect(maxX(rect) - 1, minY(clipRect), 1, clipRect.size.height), clipRect), grid);
        }
    }
    if (m_gridStyleMask & TableViewGrid::SolidHorizontal) {
        const Range rows = rowsInRect(clipRect);
        for (std::uint64_t row = rows.location; row < maxRange(rows); ++row) {
            const Rect rect = rectOfRow(static_cast<std::int64_t>(row));
            detail::fillRect(
                intersectionRect(makeRect(minX(clipRect), maxY(rect) - 1, clipRect.size.width, 1), clipRect), grid);
        }
    }
}

// The cell from preparedCellAtColumn is shared by the rows of a column, so it is drawn at once,
// before the next preparation overwrites its value.
void TableView::drawRow(std::int64_t row, const Rect& clipRect)
{
    for (std::int64_t column : shownColumns()) {
        if (!intersectsRect(rectOfColumn(column), clipRect))
            continue;
        // The field editor stands over the edited cell.
        if (row == m_editedRow && column == m_editedColumn)
            continue;
        if (Ref<Cell> cell = preparedCellAtColumn(column, row))
            cell->drawWithFrame(frameOfCellAtColumn(column, row), this);
    }
}

// Clicks -----------------------------------------------------------------------------------------

Ref<View> TableView::hitTest(Point point)
{
    Ref<View> hit = View::hitTest(point);
    if (!hit || hit.get() == this)
        return hit;
    // Inside a row, only controls that take clicks get them (buttons, pop-ups, editable fields)
    // and the field editor; a click anywhere else chooses the row.
    for (Ref<View> view = hit; view && view.get() != this; view = view->superview()) {
        // The climb looks at the hit view and its ancestors below the table, yet returns the
        // original hit, so a view nested in a button still gets the click. For a plain label the
        // loop runs out and the table takes the click.
        if (objectCast<TextView>(view) || objectCast<Button>(view))
            return hit;
        if (Ref<Control> control = objectCast<Control>(view);
            control && control->isEnabled() && (control->cell()->isEditable() || control->cell()->isSelectable()))
            return hit;
    }
    return selfAs<View>();
}

// Turns a click, drag step or key move into a new selection. Command alone toggles the row, Shift
// selects from anchor to row, both together add that range, and no modifier replaces the
// selection. Without multiple selection or an anchor, Shift acts like a plain click. The row must
// not be negative, since it is cast to unsigned.
void TableView::selectForClick(std::int64_t row, ModifierFlags modifiers, std::int64_t anchor)
{
    const bool toggle = (modifiers & ModifierFlag::Command) && !(modifiers & ModifierFlag::Shift);
    const bool range = (modifiers & ModifierFlag::Shift) && m_allowsMultipleSelection && anchor >= 0;
    if (toggle && isRowSelected(row)) {
        if (m_selection.count() > 1 || m_allowsEmptySelection)
            deselectRow(row);
        return;
    }
    IndexSet proposed;
    if (toggle && m_allowsMultipleSelection)
        proposed = m_selection;
    if (range) {
        if (modifiers & ModifierFlag::Command)
            proposed = m_selection;
        // Sorting the ends lets a range run upwards: anchor 7 and row 3 give lo 3, hi 7 and a
        // length of 5, which covers rows 3 to 7.
        const auto lo = static_cast<std::uint64_t>(std::min(anchor, row));
        const auto hi = static_cast<std::uint64_t>(std::max(anchor, row));
        proposed.addIndexesInRange({ lo, hi - lo + 1 });
    } else {
        proposed.addIndex(static_cast<std::uint64_t>(row));
    }
    IndexSet allowed = filteredSelection(proposed);
    // A row the delegate will not let be chosen leaves the selection as it was.
    if (allowed.isEmpty() && !proposed.isEmpty())
        return;
    applySelection(std::move(allowed), row, true);
}

// Handles a press from start to end: commit an open edit, find the row, select, follow the drag,
// then send the action, which therefore sees the settled selection. A press on empty space clears
// the selection unless Shift or Command is held.
void TableView::mouseDown(const Ref<Event>& event)
{
    if (!event)
        return;
    // Callbacks and actions may release the table, so this reference keeps it alive until the
    // method returns.
    Ref<TableView> keep = selfAs<TableView>();
    // Committing can change the data and with it the rows, so it comes before the point is turned
    // into a row.
    if (m_editingCell)
        endEditing(true);
    const Point point = detail::locationInView(*event, *this);
    const std::int64_t row = rowAtPoint(point);
    const std::int64_t column = row >= 0 ? columnAtPoint(point) : -1;
    m_clickedRow = row;
    m_clickedColumn = column;
    const ModifierFlags flags = event->modifierFlags();
    if (event->clickCount() >= 2 && row >= 0) {
        // The first click chose the row; the second one does the double action, or else edits.
        if (m_doubleAction) {
            detail::trackDrag(*this, [](Point) {});
            sendAction(m_doubleAction, target());
            return;
        }
        detail::trackDrag(*this, [](Point) {});
        if (!isViewBased() && column >= 0)
            editColumn(column, row, event, true);
        return;
    }
    if (row < 0) {
        if (!(flags & (ModifierFlag::Shift | ModifierFlag::Command)))
            deselectAll(nullptr);
        detail::trackDrag(*this, [](Point) {});
        sendAction(action(), target());
        return;
    }
    const std::int64_t anchor = (flags & ModifierFlag::Shift) && m_anchor >= 0 ? m_anchor : row;
    selectForClick(row, flags, anchor);
    // A row the click could not choose is no anchor.
    if (!(flags & ModifierFlag::Shift) && isRowSelected(row))
        m_anchor = row;
    // Dragging over rows selects those between the anchor and the pointer.
    const bool dragSelects = m_allowsMultipleSelection && !(flags & ModifierFlag::Command);
    std::int64_t last = row;
    detail::trackDrag(*this, [&](Point at) {
        // With Command held, selectForClick would start from the current selection, and rows
        // passed over would stay selected when the pointer came back.
        if (!dragSelects)
            return;
        // A pointer above the table counts as row 0 and one below the rows as the last row, so a
        // drag past either end still reaches that end.
        const std::int64_t over = std::clamp<std::int64_t>(
            rowAtPoint(at) < 0 ? (at.y < 0 ? 0 : numberOfRows() - 1) : rowAtPoint(at), 0, numberOfRows() - 1);
        if (over == last)
            return;
        last = over;
        // Shift makes the range start again from the fixed anchor: from anchor 3, dragging to 6
        // selects 3 to 6, and coming back to 4 leaves 3 to 4.
        selectForClick(over, flags | ModifierFlag::Shift, anchor);
        scrollRowToVisible(over);
    });
    sendAction(action(), target());
}

// Keys -------------------------------------------------------------------------------------------

void TableView::keyDown(const Ref<Event>& event)
{
    interpretKeyEvents({ event });
}

// Shared step of the four arrow commands. The direction must be 1 or -1, as 0 would loop forever
// on a refused row. With nothing selected, moving down starts at row 0 and moving up at the last
// row. Running past either end changes nothing.
void TableView::moveSelection(int direction, bool extend)
{
    const std::int64_t rows = numberOfRows();
    if (rows == 0)
        return;
    const std::int64_t from = selectedRow();
    // With five rows, row 1 selected and row 2 refused, moving down tries 2 and settles on 3.
    std::int64_t to = from < 0 ? (direction > 0 ? 0 : rows - 1) : from + direction;
    // Rows the delegate will not let be chosen are stepped over.
    while (to >= 0 && to < rows && !isRowSelected(to) && !_shouldSelectRow(to))
        to += direction;
    if (to < 0 || to >= rows)
        return;
    // Extending selects from the unmoved anchor to the new row; a plain move makes the reached row
    // the anchor for later Shift steps.
    if (extend && m_allowsMultipleSelection && m_anchor >= 0) {
        selectForClick(to, ModifierFlag::Shift, m_anchor);
    } else {
        selectForClick(to, 0, to);
        m_anchor = to;
    }
    scrollRowToVisible(to);
}

void TableView::moveUp(const Ref<Object>&)
{
    moveSelection(-1, false);
}

void TableView::moveDown(const Ref<Object>&)
{
    moveSelection(1, false);
}

void TableView::moveUpAndModifySelection(const Ref<Object>&)
{
    moveSelection(-1, true);
}

void TableView::moveDownAndModifySelection(const Ref<Object>&)
{
    moveSelection(1, true);
}

void TableView::moveToBeginningOfDocument(const Ref<Object>&)
{
    if (numberOfRows() == 0)
        return;
    selectForClick(0, 0, 0);
    m_anchor = 0;
    scrollRowToVisible(0);
}

void TableView::moveToEndOfDocument(const Ref<Object>&)
{
    // An empty table gives -1 here, which selectForClick would cast to a huge unsigned index.
    const std::int64_t last = numberOfRows() - 1;
    if (last < 0)
        return;
    selectForClick(last, 0, last);
    m_anchor = last;
    scrollRowToVisible(last);
}

void TableView::scrollToBeginningOfDocument(const Ref<Object>&)
{
    scrollRowToVisible(0);
}

void TableView::scrollToEndOfDocument(const Ref<Object>&)
{
    scrollRowToVisible(numberOfRows() - 1);
}

void TableView::scrollPageUp(const Ref<Object>&)
{
    if (Ref<ScrollView> scrollView = enclosingScrollView())
        scrollView->scrollByPages(0, -1);
}

void TableView::scrollPageDown(const Ref<Object>&)
{
    if (Ref<ScrollView> scrollView = enclosingScrollView())
        scrollView->scrollByPages(0, 1);
}

bool TableView::becomeFirstResponder()
{
    Control::becomeFirstResponder();
    // The emphasis is passed in because isEmphasized asks the window for its first responder,
    // which need not be this table yet while the focus is changing.
    setRowViewsNeedSelectionUpdate(window() && window()->isKeyWindow());
    setNeedsDisplay(true);
    if (Ref<ScrollView> scrollView = enclosingScrollView())
        scrollView->setNeedsDisplay(true);
    return true;
}

bool TableView::resignFirstResponder()
{
    Control::resignFirstResponder();
    // Editing keeps the emphasis: the field editor inside the table takes the focus.
    setRowViewsNeedSelectionUpdate(m_editingCell != nullptr);
    setNeedsDisplay(true);
    if (Ref<ScrollView> scrollView = enclosingScrollView())
        scrollView->setNeedsDisplay(true);
    return true;
}

void TableView::_windowChangedKeyState()
{
    Control::_windowChangedKeyState();
    setRowViewsNeedSelectionUpdate();
}

// Editing ----------------------------------------------------------------------------------------

void TableView::editColumn(std::int64_t column, std::int64_t row, const Ref<Event>& event, bool select)
{
    checkRow(row, "editColumn:row:withEvent:select:");
    // A bad column raises a range exception, while a cell that may not be edited is skipped
    // quietly, before the current edit or the selection is touched.
    if (column < 0 || column >= numberOfColumns())
        Exception::raise(std::string(ExceptionName::Range),
            format("%@: index (%d) beyond bounds (%d)", "editColumn:row:withEvent:select:", column, numberOfColumns()));
    Ref<Window> w = window();
    TableColumn* tableColumn = m_columns[static_cast<std::size_t>(column)].get();
    if (!w || isViewBased() || !tableColumn->isEditable() || !_shouldEditColumnRow(tableColumn, row))
        return;
    Ref<TableView> keep = selfAs<TableView>();
    endEditing(true);
    if (!isRowSelected(row))
        selectRowIndexes(IndexSet(static_cast<std::uint64_t>(row)), false);
    scrollRowToVisible(row);
    // The column's cell draws every row; the edit has a copy of its own, which the column says
    // may be edited.
    Ref<Cell> prepared = preparedCellAtColumn(column, row);
    Ref<Cell> cell = prepared ? objectCast<Cell>(prepared->clone()) : nullptr;
    Ref<TextView> editor = w->fieldEditor(true, self());
    if (!cell || !editor)
        return;
    cell->setEditable(true);
    cell->setHighlighted(false);
    cell->setControlView(selfAs<View>());
    // Set before the editor starts, because the text callbacks below recognise a cell edit by
    // m_editingCell.
    m_editingCell = cell;
    m_editedRow = row;
    m_editedColumn = column;
    const Rect frame = cell->titleRectForBounds(frameOfCellAtColumn(column, row));
    // Without an event, or when select is set, the whole text is selected, with its length counted
    // in UTF-16 units rather than bytes. Otherwise the cell gets the event that began the edit.
    if (select || !event)
        cell->selectWithFrame(
            frame, this, editor, self(), 0, static_cast<std::size_t>(utf16Length(cell->stringValue())));
    else
        cell->editWithFrame(frame, this, editor, self(), event);
    if (currentEditor() != editor) {
        // The editor would not take the focus: no edit.
        m_editingCell = nullptr;
        m_editedRow = m_editedColumn = -1;
    }
    setNeedsDisplayInRect(frameOfCellAtColumn(column, row));
}

bool TableView::textShouldBeginEditing(TextView& textView)
{
    if (!m_editingCell)
        return Control::textShouldBeginEditing(textView);
    return m_editingCell->isEditable();
}

bool TableView::textShouldEndEditing(TextView& textView)
{
    if (!m_editingCell)
        return Control::textShouldEndEditing(textView);
    // The told flag comes back true when the refusal was already reported, so the beep is left for
    // silent refusals. Returning false refuses to end the edit.
    bool told = false;
    if (!m_editingCell->_validateEntryString(textView.string(), &told)) {
        if (!told)
            WindowServer::shared().beep();
        return false;
    }
    return true;
}

bool TableView::textViewShouldChangeTextInRange(TextView& textView, Range range, std::string_view replacement)
{
    if (!m_editingCell)
        return Control::textViewShouldChangeTextInRange(textView, range, replacement);
    // The local reference keeps the cell alive if the call ends the edit and clears m_editingCell.
    Ref<Cell> cell = m_editingCell;
    return cell->textViewShouldChangeTextInRange(textView, range, replacement);
}

bool TableView::textViewDoCommandBySelector(TextView& textView, Selector command)
{
    if (!m_editingCell)
        return Control::textViewDoCommandBySelector(textView, command);
    Ref<Cell> cell = m_editingCell;
    return cell->_controlView(this, textView.selfAs<View>(), command);
}

// Finishes a cell edit when the field editor reports its end: store the value, announce it, take
// the focus back, and perhaps open the next cell. Notifications from another editor go to Control.
void TableView::textDidEndEditing(const Notification& notification)
{
    Ref<TextView> editor = objectCast<TextView>(notification.object());
    if (!m_editingCell || !editor || editor != currentEditor()) {
        Control::textDidEndEditing(notification);
        return;
    }
    Ref<TableView> keep = selfAs<TableView>();
    // Other is assumed when the notification does not say how the edit ended, and that commits;
    // Cancel alone drops the text.
    auto movement = TextMovement::Other;
    if (auto it = notification.userInfo().find(std::string(TextMovementUserInfoKey));
        it != notification.userInfo().end())
        movement = static_cast<TextMovement>(it->second.integerValue());
    // Copied now because endEditing resets both members to -1 and the Tab search still needs them.
    const std::int64_t row = m_editedRow;
    const std::int64_t column = m_editedColumn;
    endEditing(movement != TextMovement::Cancel);
    Dictionary info = notification.userInfo();
    info[std::string(FieldEditorUserInfoKey)] = Value(editor);
    NotificationCenter::defaultCenter()->post(ControlTextDidEndEditingNotification, self(), std::move(info));
    if (Ref<Window> w = window())
        w->makeFirstResponder(keep);
    // Tab and Backtab go on to the next editable cell of the row.
    if (movement != TextMovement::Tab && movement != TextMovement::Backtab)
        return;
    const int step = movement == TextMovement::Tab ? 1 : -1;
    // From column 1 of 4, Tab tries 2, then 3, and Backtab tries 0. The search stays in this row
    // and does not wrap.
    for (std::int64_t next = column + step; next >= 0 && next < numberOfColumns(); next += step) {
        TableColumn* tableColumn = m_columns[static_cast<std::size_t>(next)].get();
        if (!tableColumn->isHidden() && tableColumn->isEditable() && _shouldEditColumnRow(tableColumn, row)) {
            editColumn(next, row, nullptr, true);
            return;
        }
    }
}

// Closes the cell edit, storing the text if commit is true and the cell accepts it. With no cell
// edit open it does nothing, so callers need not check first.
void TableView::endEditing(bool commit)
{
    // The cell is moved out and the position reset before other code runs, so a nested call during
    // the close finds no edit and returns.
    Ref<Cell> cell = std::move(m_editingCell);
    if (!cell)
        return;
    Ref<TableView> keep = selfAs<TableView>();
    const std::int64_t row = m_editedRow;
    const std::int64_t column = m_editedColumn;
    m_editedRow = -1;
    m_editedColumn = -1;
    Ref<TextView> editor = currentEditor();
    // The text is taken while the editor still serves this cell, before cell->endEditing lets it
    // go.
    const bool taken = commit && editor && cell->_takeFieldEditorValue(*editor);
    if (editor)
        cell->endEditing(editor);
    setNeedsDisplay(true);
    // Rows or columns can have gone since the edit began, so a position that no longer exists
    // drops the value. The value is handed over last, when the editing state is already clear.
    if (taken && row >= 0 && row < numberOfRows() && column >= 0 && column < numberOfColumns())
        _setObjectValueForColumnRow(cell->objectValue(), m_columns[static_cast<std::size_t>(column)].get(), row);
}

// Stores the current text while the edit goes on, unlike endEditing. Upper bounds are enough here,
// since row and column are not negative while m_editingCell is set.
void TableView::validateEditing()
{
    Ref<TextView> editor = currentEditor();
    if (!m_editingCell || !editor) {
        Control::validateEditing();
        return;
    }
    if (m_editingCell->_takeFieldEditorValue(*editor) && m_editedRow < numberOfRows()
        && m_editedColumn < numberOfColumns())
        _setObjectValueForColumnRow(
            m_editingCell->objectValue(), m_columns[static_cast<std::size_t>(m_editedColumn)].get(), m_editedRow);
}

// Drops the typed text: endEditing gets false, so no value is stored, and the focus returns to the
// table.
bool TableView::abortEditing()
{
    if (!m_editingCell)
        return Control::abortEditing();
    endEditing(false);
    if (Ref<Window> w = window())
        w->makeFirstResponder(selfAs<TableView>());
    return true;
}

} // namespace plat
