/*
 * Adjusts the platform's split view in three places: the divider drag, the divider's look and the
 * appearance for source lists. Drags and small dividers still go through the platform's own code.
 */
#include "Framework/Controls/HCSplitView.h"

#include "Framework/Core/HCClass.h"
#include "Framework/Core/HCColor.h"
#include "Framework/Core/Halcyon.h"
#include "Platform/Graphics/Appearance.h"
#include "Platform/Graphics/BezierPath.h"
#include "Platform/Graphics/Color.h"
#include "Platform/Graphics/GraphicsContext.h"
#include "Platform/UI/LayoutConstraint.h"

HC_DEFINE_CLASS(HCSplitView)

void HCSplitView::mouseDown(const plat::Ref<plat::Event>& event)
{
    plat::Ref<HCSplitView> keep = selfAs<HCSplitView>();
    // The constant is the width at the moment of the press. The constraint must come off again
    // after the platform's handling, or the view would stay at that width when its surroundings
    // resize.
    plat::Ref<plat::LayoutConstraint> width = plat::LayoutConstraint::create(keep, plat::LayoutAttribute::Width,
        plat::LayoutRelation::Equal, nullptr, plat::LayoutAttribute::NotAnAttribute, 1.0, bounds().size.width);
    addConstraint(width);
    SplitView::mouseDown(event);
    removeConstraint(width);
}

void HCSplitView::drawDividerInRect(const plat::Rect& rect)
{
    // The length runs along the divider: a vertical one is measured by its height.
    const double length = isVertical() ? rect.size.height : rect.size.width;
    if (dividerThickness() < 6.0 || length < 36.0) {
        SplitView::drawDividerInRect(rect);
        return;
    }
    plat::Ref<plat::GraphicsContext> context = plat::GraphicsContext::current();
    if (!context)
        return;
    context->setFillColor(*HCColor::backgroundGrey22());
    context->fillRect(rect);
    context->setFillColor(*HCColor::backgroundGrey51());
    // Insetting only across the divider leaves a 1 point line of the first fill on both long
    // sides.
    context->fillRect(isVertical() ? plat::insetRect(rect, 1.0, 0) : plat::insetRect(rect, 0, 1.0));
    const plat::Point centre { plat::midX(rect), plat::midY(rect) };
    // For a vertical divider 8 wide and 100 high at (200, 0), the centre is (204, 50) and the grip
    // starts at (202, 35). The minimum length of 36 leaves at least 3 points beyond each end.
    const plat::Rect grip = isVertical() ? plat::makeRect(centre.x - 2, centre.y - 15, 4, 30)
                                         : plat::makeRect(centre.x - 15, centre.y - 2, 30, 4);
    context->setFillColor(*HCColor::backgroundGrey22());
    context->fillPath(plat::BezierPath::createWithRoundedRect(grip, 2.0, 2.0)->graphicsPath());
}

plat::Ref<plat::Appearance> HCSplitView::_appearanceForSourceListTableView() const
{
    plat::Ref<plat::Appearance> main = Halcyon::mainAppearance();
    if (const auto* composite = dynamic_cast<const plat::CompositeAppearance*>(main.get());
        composite && !composite->appearances().empty())
        return composite->appearances().front();
    return main;
}
