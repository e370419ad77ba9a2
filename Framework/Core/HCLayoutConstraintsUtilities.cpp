/*
 * Builds layout constraints from small parameter lists and either installs them on a view or holds
 * them back for one joint activation. The public builders fix the attributes and the order of
 * candidate containers, then go directly or through toSuperview, size or pair to
 * addConstraintToItem, where the constraint is made. A shared nesting depth decides its fate
 * there: at zero it goes to the first non-null container, otherwise into a shared list that
 * HCCoalesceConstraintsCreation empties when its outermost call ends. The functions at the end
 * work the other way, searching the constraints a view already holds for those that mention an
 * item, and removal is built on that same walk.
 */
#include "Framework/Core/HCLayoutConstraintsUtilities.h"

#include "Platform/Foundation/AssertionHandler.h"
#include "Platform/Foundation/Text.h"

#include <exception>
#include <vector>

using plat::LayoutAttribute;
using plat::LayoutConstraint;
using plat::LayoutRelation;
using plat::Ref;
using plat::View;

namespace {

// Handed to the assertions in place of __FILE__, so the reported path does not depend on where the
// sources are built.
constexpr std::string_view SourcePath = "Framework/HCLayoutConstraintsUtilities";

// Nesting depth of HCCoalesceConstraintsCreation calls; non-zero means collecting. It is a count
// rather than a flag so that the end of an inner call does not end the collecting of the outer
// one. It and the list below are shared by all callers without a lock, so builders and coalescing
// calls have to run on one thread.
std::int64_t s_coalescing = 0;

// Constraints waiting for activation, in creation order. The list owns a reference to each, which
// keeps them alive after the builder that made them has returned.
std::vector<Ref<LayoutConstraint>>& collected()
{
    static std::vector<Ref<LayoutConstraint>> s_constraints;
    return s_constraints;
}

// Which view holds the constraint outside the collecting mode: the first of the choices that is
// not null.
struct Containers {
    Ref<View> first;
    Ref<View> second;
    Ref<View> third;
    // Every builder in this file puts the item among the choices, so once the item has passed its
    // null check this finds a container.
    Ref<View> pick() const { return first ? first : second ? second : third; }
};

// The one place where constraints are made. The constant and multiplier go through unchanged, so
// the caller gives the sign the equation needs: to end 8 short of a second edge at 200 with
// multiplier 1, the constant is -8, giving 200 × 1 - 8 = 192.
void addConstraintToItem(double constant, LayoutAttribute attribute, LayoutRelation relation, double multiplier,
    const Ref<View>& item, const Ref<View>& secondItem, LayoutAttribute secondAttribute, const Containers& containers,
    const HCConstraintCallback& callback)
{
    if (!item) {
        plat::assertionFailureInFunction("_AddConstraintToItem", SourcePath, __LINE__, "invalid value for item!");
        return;
    }
    Ref<LayoutConstraint> constraint
        = LayoutConstraint::create(item, attribute, relation, secondItem, secondAttribute, multiplier, constant);
    // Without a constraint there is nothing to hold, and the callback is not called either.
    if (!constraint)
        return;
    // While collecting, the containers are ignored: activation later receives the constraints
    // alone.
    if (s_coalescing != 0)
        collected().push_back(constraint);
    else if (Ref<View> container = containers.pick())
        container->addConstraint(constraint);
    // Runs after the constraint is stored, so while collecting it sees one that this code has not
    // activated yet. To use the constraint after the builder returns, the callback has to copy the
    // reference, since its argument refers to a local variable.
    if (callback)
        callback(constraint);
}

// The builders that relate the item to its superview.
void toSuperview(double constant, LayoutAttribute attribute, LayoutRelation relation, double multiplier,
    const Ref<View>& item, const HCConstraintCallback& callback)
{
    // Checked here as well as in addConstraintToItem because the superview is read from the item
    // on the next step.
    if (!item) {
        plat::assertionFailureInFunction("_AddConstraintToItem", SourcePath, __LINE__, "invalid value for item!");
        return;
    }
    Ref<View> superview = item->superview();
    if (!superview) {
        plat::assertionFailureInFunction("_AddConstraintToItem", SourcePath, __LINE__, "invalid value for superview!");
        return;
    }
    // The superview is known to be non-null here, so it is the container that gets picked; the
    // item after it is never reached.
    addConstraintToItem(
        constant, attribute, relation, multiplier, item, superview, attribute, { superview, item, {} }, callback);
}

void size(double constant, LayoutAttribute attribute, LayoutRelation relation, double multiplier, const Ref<View>& item,
    const HCConstraintCallback& callback)
{
    // With no second view, the equation is left with the item's attribute, the relation and the
    // constant.
    addConstraintToItem(constant, attribute, relation, multiplier, item, nullptr, LayoutAttribute::NotAnAttribute,
        { item, {}, {} }, callback);
}

void pair(double constant, LayoutAttribute attribute, LayoutRelation relation, double multiplier, const Ref<View>& item,
    const Ref<View>& secondItem, LayoutAttribute secondAttribute, const HCConstraintCallback& callback)
{
    // A null item gives a null superview here instead of a crash, and addConstraintToItem then
    // reports it. An item without a superview is accepted, unlike in toSuperview: the second item
    // becomes the container.
    Ref<View> superview = item ? item->superview() : nullptr;
    addConstraintToItem(constant, attribute, relation, multiplier, item, secondItem, secondAttribute,
        { superview, secondItem, item }, callback);
}

} // namespace

void HCAddLeadingConstraintToItem(double constant, LayoutRelation relation, double multiplier, const Ref<View>& item,
    const HCConstraintCallback& callback)
{
    toSuperview(constant, LayoutAttribute::Leading, relation, multiplier, item, callback);
}

void HCAddTrailingConstraintToItem(double constant, LayoutRelation relation, double multiplier, const Ref<View>& item,
    const HCConstraintCallback& callback)
{
    toSuperview(constant, LayoutAttribute::Trailing, relation, multiplier, item, callback);
}

void HCAddTopConstraintToItem(double constant, LayoutRelation relation, double multiplier, const Ref<View>& item,
    const HCConstraintCallback& callback)
{
    toSuperview(constant, LayoutAttribute::Top, relation, multiplier, item, callback);
}

void HCAddBottomConstraintToItem(double constant, LayoutRelation relation, double multiplier, const Ref<View>& item,
    const HCConstraintCallback& callback)
{
    toSuperview(constant, LayoutAttribute::Bottom, relation, multiplier, item, callback);
}

void HCAddCenterXConstraintToItem(double constant, LayoutRelation relation, double multiplier, const Ref<View>& item,
    const HCConstraintCallback& callback)
{
    toSuperview(constant, LayoutAttribute::CenterX, relation, multiplier, item, callback);
}

void HCAddCenterYConstraintToItem(double constant, LayoutRelation relation, double multiplier, const Ref<View>& item,
    const HCConstraintCallback& callback)
{
    toSuperview(constant, LayoutAttribute::CenterY, relation, multiplier, item, callback);
}

void HCAddWidthConstraintToItem(double constant, LayoutRelation relation, double multiplier, const Ref<View>& item,
    const HCConstraintCallback& callback)
{
    size(constant, LayoutAttribute::Width, relation, multiplier, item, callback);
}

void HCAddHeightConstraintToItem(double constant, LayoutRelation relation, double multiplier, const Ref<View>& item,
    const HCConstraintCallback& callback)
{
    size(constant, LayoutAttribute::Height, relation, multiplier, item, callback);
}

// With a multiplier of 1 the constant is the gap between the two views: a second right edge at 100
// and a constant of 8 put the item's left edge at 108.
void HCAddLeftConstraintToItemToRightOfItem(double constant, LayoutRelation relation, double multiplier,
    const Ref<View>& item, const Ref<View>& secondItem, const HCConstraintCallback& callback)
{
    pair(constant, LayoutAttribute::Left, relation, multiplier, item, secondItem, LayoutAttribute::Right, callback);
}

// Here a gap needs a negative constant: a second left edge at 100 and a constant of -8 put the
// item's right edge at 92.
void HCAddRightConstraintToItemToLeftOfItem(double constant, LayoutRelation relation, double multiplier,
    const Ref<View>& item, const Ref<View>& secondItem, const HCConstraintCallback& callback)
{
    pair(constant, LayoutAttribute::Right, relation, multiplier, item, secondItem, LayoutAttribute::Left, callback);
}

void HCAddTopConstraintToItemToBottomOfItem(double constant, LayoutRelation relation, double multiplier,
    const Ref<View>& item, const Ref<View>& secondItem, const HCConstraintCallback& callback)
{
    pair(constant, LayoutAttribute::Top, relation, multiplier, item, secondItem, LayoutAttribute::Bottom, callback);
}

void HCAddBottomConstraintToItemToTopOfItem(double constant, LayoutRelation relation, double multiplier,
    const Ref<View>& item, const Ref<View>& secondItem, const HCConstraintCallback& callback)
{
    pair(constant, LayoutAttribute::Bottom, relation, multiplier, item, secondItem, LayoutAttribute::Top, callback);
}

void HCAddCenterXConstraintToItemToCenterOfItem(double constant, LayoutRelation relation, double multiplier,
    const Ref<View>& item, const Ref<View>& secondItem, const HCConstraintCallback& callback)
{
    pair(
        constant, LayoutAttribute::CenterX, relation, multiplier, item, secondItem, LayoutAttribute::CenterX, callback);
}

void HCAddCenterYConstraintToItemToCenterOfItem(double constant, LayoutRelation relation, double multiplier,
    const Ref<View>& item, const Ref<View>& secondItem, const HCConstraintCallback& callback)
{
    pair(
        constant, LayoutAttribute::CenterY, relation, multiplier, item, secondItem, LayoutAttribute::CenterY, callback);
}

void HCAddBaselineConstraintToItemToBaselineOfItem(double constant, LayoutRelation relation, double multiplier,
    const Ref<View>& item, const Ref<View>& secondItem, const HCConstraintCallback& callback)
{
    pair(constant, LayoutAttribute::Baseline, relation, multiplier, item, secondItem, LayoutAttribute::Baseline,
        callback);
}

void HCAddWidthConstraintToItemToWidthOfItem(double constant, LayoutRelation relation, double multiplier,
    const Ref<View>& item, const Ref<View>& secondItem, const HCConstraintCallback& callback)
{
    addConstraintToItem(constant, LayoutAttribute::Width, relation, multiplier, item, secondItem,
        LayoutAttribute::Width, { item, {}, {} }, callback);
}

void HCAddHeightConstraintToItemToHeightOfItem(double constant, LayoutRelation relation, double multiplier,
    const Ref<View>& item, const Ref<View>& secondItem, const HCConstraintCallback& callback)
{
    addConstraintToItem(constant, LayoutAttribute::Height, relation, multiplier, item, secondItem,
        LayoutAttribute::Height, { item, {}, {} }, callback);
}

// The multiplier is width over height: 1.5 with a second height of 100 and a constant of 0 gives a
// width of 150. Passing the same view twice ties its own two sizes together.
void HCAddWidthConstraintToItemToHeightOfItem(double constant, LayoutRelation relation, double multiplier,
    const Ref<View>& item, const Ref<View>& secondItem, const HCConstraintCallback& callback)
{
    addConstraintToItem(constant, LayoutAttribute::Width, relation, multiplier, item, secondItem,
        LayoutAttribute::Height, { secondItem, item, {} }, callback);
}

// The multiplier is height over width, the inverse of the builder above: 0.5 with a second width
// of 200 gives a height of 100.
void HCAddHeightConstraintToItemToWidthOfItem(double constant, LayoutRelation relation, double multiplier,
    const Ref<View>& item, const Ref<View>& secondItem, const HCConstraintCallback& callback)
{
    addConstraintToItem(constant, LayoutAttribute::Height, relation, multiplier, item, secondItem,
        LayoutAttribute::Width, { secondItem, item, {} }, callback);
}

void HCAddLeftConstraintToItemToLeftOfItem(double constant, LayoutRelation relation, double multiplier,
    const Ref<View>& item, const Ref<View>& secondItem, const Ref<View>& container,
    const HCConstraintCallback& callback)
{
    // The item's superview is not looked up here, so a null container falls back straight to the
    // second item. This allows views with different superviews to be related through a container
    // the caller chooses.
    addConstraintToItem(constant, LayoutAttribute::Left, relation, multiplier, item, secondItem, LayoutAttribute::Left,
        { container, secondItem, item }, callback);
}

void HCAddRightConstraintToItemToRightOfItem(double constant, LayoutRelation relation, double multiplier,
    const Ref<View>& item, const Ref<View>& secondItem, const Ref<View>& container,
    const HCConstraintCallback& callback)
{
    addConstraintToItem(constant, LayoutAttribute::Right, relation, multiplier, item, secondItem,
        LayoutAttribute::Right, { container, secondItem, item }, callback);
}

void HCAddTopConstraintToItemToTopOfItem(double constant, LayoutRelation relation, double multiplier,
    const Ref<View>& item, const Ref<View>& secondItem, const Ref<View>& container,
    const HCConstraintCallback& callback)
{
    addConstraintToItem(constant, LayoutAttribute::Top, relation, multiplier, item, secondItem, LayoutAttribute::Top,
        { container, secondItem, item }, callback);
}

void HCAddBottomConstraintToItemToBottomOfItem(double constant, LayoutRelation relation, double multiplier,
    const Ref<View>& item, const Ref<View>& secondItem, const Ref<View>& container,
    const HCConstraintCallback& callback)
{
    addConstraintToItem(constant, LayoutAttribute::Bottom, relation, multiplier, item, secondItem,
        LayoutAttribute::Bottom, { container, secondItem, item }, callback);
}

void HCCoalesceConstraintsCreation(const std::function<void()>& callback)
{
    // Returns before the depth changes, so a null callback activates nothing, even if constraints
    // are waiting.
    if (!callback)
        return;
    // The depth comes back on every way out, so one failed layout does not leave every later
    // builder collecting.
    struct DepthGuard {
        DepthGuard() { ++s_coalescing; }
        ~DepthGuard()
        {
            // The depth must drop before the test, so that zero means this was the outermost call.
            // An inner call that throws leaves the list alone; if the outer callback catches the
            // exception, what was collected so far is still activated at the end.
            --s_coalescing;
            if (s_coalescing == 0 && std::uncaught_exceptions() > exceptions)
                collected().clear();
        }
        // The count on entry, set before the constructor body runs. Comparing with it, rather than
        // with zero, tells a throw out of this callback from unwinding already under way: entered
        // with 1 and left with 1 is a normal exit, left with 2 is a failure.
        int exceptions { std::uncaught_exceptions() };
    };
    {
        // The inner block makes the guard restore the depth before the check below; otherwise the
        // outermost call would still see 1 and activate nothing.
        DepthGuard guard;
        callback();
    }
    if (s_coalescing == 0 && !collected().empty()) {
        // The shared list is emptied before activation, so builders or coalescing calls reached
        // from there start with an empty list, and no constraint is activated twice.
        std::vector<Ref<LayoutConstraint>> constraints;
        constraints.swap(collected());
        LayoutConstraint::activateConstraints(constraints);
    }
}

void HCEnumerateConstraintsOfItem(const Ref<View>& item, const Ref<View>& view, const HCConstraintEnumerator& callback)
{
    if (!callback || !item)
        return;
    Ref<View> holder = view ? view : item->superview();
    if (!holder)
        return;
    // The walk goes over a copy, so the callback may add or remove constraints on the holder
    // without upsetting the loop. The indexes then still refer to the list as it was at the start.
    const std::vector<Ref<LayoutConstraint>> constraints = holder->constraints();
    bool stop = false;
    for (std::size_t i = 0; i < constraints.size() && !stop; ++i) {
        // Constraints that do not mention the item are skipped but still counted: if only the
        // second and third of three mention it, the callback gets 1 and 2.
        if (constraints[i]->mentions(*item))
            callback(constraints[i], i, &stop);
    }
}

std::uint64_t HCIndexOfConstraintsPassingTestOfItem(
    const Ref<View>& item, const Ref<View>& view, const HCConstraintTest& test)
{
    std::uint64_t found = plat::NotFound;
    if (!test)
        return found;
    HCEnumerateConstraintsOfItem(
        item, view, [&](const Ref<LayoutConstraint>& constraint, std::uint64_t index, bool* stop) {
            // The test shares the walk's stop flag, so it can end the search itself; if it does so
            // while answering false, the result stays NotFound.
            if (test(constraint, index, stop)) {
                found = index;
                *stop = true;
            }
        });
    return found;
}

void HCRemoveSuperviewConstraintsOfItem(const Ref<View>& item)
{
    Ref<View> superview = item ? item->superview() : nullptr;
    if (!superview)
        return;
    // Matches are gathered first and removed in one call. Constraints held by other views stay,
    // such as a width that the item holds itself.
    std::vector<Ref<LayoutConstraint>> mentioning;
    HCEnumerateConstraintsOfItem(item, superview,
        [&](const Ref<LayoutConstraint>& constraint, std::uint64_t, bool*) { mentioning.push_back(constraint); });
    superview->removeConstraints(mentioning);
}
