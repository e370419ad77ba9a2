/*
 * Checks new constraints, finds the view that should hold an active one, and tells that view when
 * the constraint changes. create() refuses combinations that cannot form a relation, so a
 * constraint built through it starts out well formed but inactive. setActive() hands it to a
 * holder view, and isActive() and holder() both read that one weak link. The setters store the new
 * value first and notify the holder only if there is one.
 */
#include "Platform/UI/LayoutConstraint.h"

#include "Platform/Foundation/AssertionHandler.h"
#include "Platform/UI/View.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace plat {

PLAT_DEFINE_CLASS(LayoutConstraint)

namespace {

    constexpr std::string_view SourcePath = "Platform/UI/LayoutConstraint";

    // The enum has int as its fixed underlying type, so a cast number outside the list is a valid
    // value of it. That is why the range needs testing at run time.
    bool isKnown(LayoutAttribute attribute)
    {
        const int value = static_cast<int>(attribute);
        return value >= 0 && value <= 11;
    }

    std::string_view attributeName(LayoutAttribute attribute)
    {
        // Indexed by the attribute's number, so the order has to follow LayoutAttribute; the
        // bounds test below keeps a foreign number from reading past the end.
        static constexpr std::string_view names[] = { "notAnAttribute", "left", "right", "top", "bottom", "leading",
            "trailing", "width", "height", "centerX", "centerY", "baseline" };
        const int value = static_cast<int>(attribute);
        return value >= 0 && value <= 11 ? names[value] : "unknown";
    }

    std::string number(double value)
    {
        char buffer[32];
        // to_chars without a format gives the shortest text that reads back as the same double,
        // whatever the locale: 10.0 becomes "10" and 0.5 stays "0.5". 32 characters hold the
        // longest such text.
        auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
        return ec == std::errc {} ? std::string(buffer, end) : std::string("?");
    }

} // namespace

bool LayoutConstraint::isSizeAttribute(LayoutAttribute attribute)
{
    return attribute == LayoutAttribute::Width || attribute == LayoutAttribute::Height;
}

Ref<LayoutConstraint> LayoutConstraint::create(const Ref<View>& firstItem, LayoutAttribute firstAttribute,
    LayoutRelation relation, const Ref<View>& secondItem, LayoutAttribute secondAttribute, double multiplier,
    double constant)
{
    // The first failed test names the problem. A width with no second item and NotAnAttribute
    // passes; a left edge without a second item fails the third test, and so does a width that
    // names a second attribute but no second item.
    const char* problem = nullptr;
    if (!firstItem)
        problem = "a constraint needs a first item";
    else if (!isKnown(firstAttribute) || !isKnown(secondAttribute) || firstAttribute == LayoutAttribute::NotAnAttribute)
        problem = "a constraint needs known attributes";
    else if (!secondItem && !(isSizeAttribute(firstAttribute) && secondAttribute == LayoutAttribute::NotAnAttribute))
        problem = "a constraint on a position needs a second item and attribute";
    else if (secondItem && secondAttribute == LayoutAttribute::NotAnAttribute)
        problem = "a constraint with a second item needs its attribute";
    if (problem) {
        assertionFailureInMethod("constraintWithItem:attribute:relatedBy:toItem:attribute:multiplier:constant:",
            nullptr, SourcePath, __LINE__, problem);
        return nullptr;
    }
    return makeObject<LayoutConstraint>(
        firstItem, firstAttribute, relation, secondItem, secondAttribute, multiplier, constant);
}

LayoutConstraint::LayoutConstraint(const Ref<View>& firstItem, LayoutAttribute firstAttribute, LayoutRelation relation,
    const Ref<View>& secondItem, LayoutAttribute secondAttribute, double multiplier, double constant)
    : m_firstItem(firstItem)
    , m_firstAttribute(firstAttribute)
    , m_relation(relation)
    , m_secondItem(secondItem)
    , m_secondAttribute(secondAttribute)
    , m_multiplier(multiplier)
    , m_constant(constant)
{
}

void LayoutConstraint::setConstant(double constant)
{
    // An equal constant returns early, so the holder is not notified for nothing. NaN equals
    // nothing and would get past that comparison; the finite test drops it and infinities, keeping
    // the old constant.
    if (constant == m_constant || !std::isfinite(constant))
        return;
    m_constant = constant;
    if (Ref<View> view = holder())
        view->constraintConstantChanged(*this);
}

void LayoutConstraint::setPriority(float priority)
{
    // NaN is handled before the clamp, because its comparisons are false and clamp would hand it
    // back. 0 becomes 1, 2000 becomes 1000.
    priority = std::isnan(priority) ? RequiredPriority : std::clamp(priority, 1.0f, RequiredPriority);
    if (priority == m_priority)
        return;
    m_priority = priority;
    if (Ref<View> view = holder())
        view->setNeedsUpdateConstraints(true);
}

void LayoutConstraint::setActive(bool active)
{
    if (active == isActive())
        return;
    // The holder owns an active constraint, so removing it may release the last other reference;
    // this one keeps the object alive until the method returns.
    Ref<LayoutConstraint> keep = selfAs<LayoutConstraint>();
    if (!active) {
        holder()->removeConstraint(keep);
        return;
    }
    Ref<View> first = firstItem();
    Ref<View> second = secondItem();
    if (!first)
        return;
    // The nearest view both items are inside of holds the constraint.
    Ref<View> holderView = first;
    if (second) {
        holderView = nullptr;
        // The walk starts at the first item itself, so a first item that contains the second
        // becomes the holder. For two siblings it goes one step further, to their shared
        // superview.
        for (Ref<View> candidate = first; candidate; candidate = candidate->superview()) {
            if (second->isDescendantOf(*candidate)) {
                holderView = candidate;
                break;
            }
        }
    }
    if (!holderView) {
        assertionFailureInMethod(
            "setActive:", this, SourcePath, __LINE__, "the items of a constraint have no common ancestor");
        return;
    }
    holderView->addConstraint(keep);
}

void LayoutConstraint::activateConstraints(const std::vector<Ref<LayoutConstraint>>& constraints)
{
    for (const Ref<LayoutConstraint>& constraint : constraints) {
        if (constraint)
            constraint->setActive(true);
    }
}

void LayoutConstraint::deactivateConstraints(const std::vector<Ref<LayoutConstraint>>& constraints)
{
    for (const Ref<LayoutConstraint>& constraint : constraints) {
        if (constraint)
            constraint->setActive(false);
    }
}

bool LayoutConstraint::mentions(const View& view) const
{
    // An item that has gone away locks to null, which never equals the address of a live view.
    return firstItem().get() == &view || secondItem().get() == &view;
}

std::string LayoutConstraint::description() const
{
    auto itemName = [](const Ref<View>& view) { return view ? view->className() : std::string("nil"); };
    std::string text = itemName(firstItem()) + "." + std::string(attributeName(m_firstAttribute));
    // The second part is left out when there is no second item, giving text such as ".width >=
    // 100" after the class name. A negative constant after a second item reads "+ -10".
    text += m_relation == LayoutRelation::Equal         ? " == "
        : m_relation == LayoutRelation::LessThanOrEqual ? " <= "
                                                        : " >= ";
    if (Ref<View> second = secondItem())
        text += itemName(second) + "." + std::string(attributeName(m_secondAttribute)) + " × " + number(m_multiplier)
            + " + ";
    text += number(m_constant);
    return text;
}

} // namespace plat
