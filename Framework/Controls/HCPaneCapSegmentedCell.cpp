/*
 * Makes the segmented cells and controls of pane caps, new or from an archive, and copies the
 * cells with their pane-cap attributes. Cells are constructed first and then set up by the
 * initialiser that fits their content, segments or text.
 */
#include "Framework/Controls/HCPaneCapSegmentedCell.h"

#include "Framework/Core/HCClass.h"

HC_DEFINE_CLASS(HCPaneCapSegmentedCell)
HC_DEFINE_CLASS(HCPaneCapSegmentedControl)

plat::Ref<HCPaneCapSegmentedCell> HCPaneCapSegmentedCell::create()
{
    auto cell = plat::makeObject<HCPaneCapSegmentedCell>();
    cell->initSegmentedCell();
    return cell;
}

plat::Ref<HCPaneCapSegmentedCell> HCPaneCapSegmentedCell::createTextCell(std::string_view text)
{
    auto cell = plat::makeObject<HCPaneCapSegmentedCell>();
    cell->initTextCell(text);
    return cell;
}

plat::Ref<HCPaneCapSegmentedCell> HCPaneCapSegmentedCell::createWithCoder(plat::Coder& coder)
{
    // The pane-cap attributes are the container's to set; they are not archived.
    auto cell = plat::makeObject<HCPaneCapSegmentedCell>();
    return cell->initWithCoder(coder) ? cell : nullptr;
}

plat::Ref<plat::Object> HCPaneCapSegmentedCell::clone() const
{
    // The base class makes the copy; the cast is needed to reach the fields of this class.
    plat::Ref<HCPaneCapSegmentedCell> copy = objectCast<HCPaneCapSegmentedCell>(HCSegmentedCell::clone());
    if (!copy)
        return nullptr;
    // These three fields belong to this class, so a field added to it needs a line here as well.
    copy->m_paneCapStyle = m_paneCapStyle;
    copy->m_paneCapTint = m_paneCapTint;
    copy->m_menuIndicatorAlignment = m_menuIndicatorAlignment;
    return copy;
}

plat::Ref<HCPaneCapSegmentedControl> HCPaneCapSegmentedControl::create(const plat::Rect& frame)
{
    return makeControl<HCPaneCapSegmentedControl>(frame);
}

plat::Ref<HCPaneCapSegmentedControl> HCPaneCapSegmentedControl::createWithCoder(plat::Coder& coder)
{
    // The constructor needs a frame, so it gets a default one before the archive is read.
    auto control = plat::makeObject<HCPaneCapSegmentedControl>(plat::Rect {});
    return control->initWithCoder(coder) ? control : nullptr;
}
