#pragma once

#include "Platform/UI/Cell.h"
#include "Platform/UI/View.h"

namespace plat {

/// A view that shows and edits its value through a cell it owns. The themed controls of the
/// framework derive from it.
class Control : public View {
    PLAT_OBJECT(Control, View)
public:
    static Ref<Control> create(const Rect& frame) { return makeObject<Control>(frame); }

    /// The cell; a plain cell until another is set.
    const Ref<Cell>& cell() const { return m_cell; }
    virtual void setCell(Ref<Cell> cell) { m_cell = cell ? std::move(cell) : Cell::create(); }

protected:
    explicit Control(const Rect& frame);

private:
    Ref<Cell> m_cell;
};

} // namespace plat
