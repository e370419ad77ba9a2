/*
 * Answers questions about a possible table view by dynamic cast, so a null or other view gives
 * false.
 */
#include "Framework/Scrubbers/Internal/HCScrubberTableSupport.h"

#include "Platform/UI/TableView.h"

bool isTableView(const plat::View* view)
{
    return dynamic_cast<const plat::TableView*>(view) != nullptr;
}

bool tableEditsCellWithFrame(const plat::View* view, const plat::Rect& cellFrame)
{
    const auto* table = dynamic_cast<const plat::TableView*>(view);
    // A negative row or column means no edited cell, so no frame is requested.
    if (!table || table->editedRow() < 0 || table->editedColumn() < 0)
        return false;
    return table->frameOfCellAtColumn(table->editedColumn(), table->editedRow()) == cellFrame;
}
