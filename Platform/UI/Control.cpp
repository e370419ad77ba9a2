#include "Platform/UI/Control.h"

namespace plat {

PLAT_DEFINE_CLASS(Control)

Control::Control(const Rect& frame)
    : View(frame)
    , m_cell(Cell::create())
{
}

} // namespace plat
