#pragma once

#include "Platform/UI/LayoutConstraint.h"

namespace plat {

/// Layout priorities hosts use by name; anything from 1 to 1000 may be given.
namespace LayoutPriority {
    inline constexpr float Required = 1000;
    inline constexpr float DefaultHigh = 750;
    inline constexpr float DragThatCanResizeWindow = 510;
    inline constexpr float WindowSizeStayPut = 500;
    inline constexpr float DefaultLow = 250;
    inline constexpr float FittingSizeCompression = 50;
} // namespace LayoutPriority

enum class LayoutConstraintOrientation : int { Horizontal = 0, Vertical = 1 };

/// One attribute of a view as a handle that makes constraints against another of its kind; a
/// horizontal position pairs only with horizontal positions, a vertical one with vertical ones and
/// a dimension with dimensions, so an anchor cannot be related to one of the wrong axis. The view
/// is held weakly. Constraints come back inactive.
template <class Kind> class LayoutAnchorOf {
public:
    LayoutAnchorOf() = default;
    LayoutAnchorOf(const Ref<View>& view, LayoutAttribute attribute)
        : m_view(view)
        , m_attribute(attribute)
    {
    }
    Ref<View> item() const { return m_view.lock(); }
    LayoutAttribute attribute() const { return m_attribute; }

    Ref<LayoutConstraint> constraintEqualToAnchor(const Kind& anchor, double constant = 0) const
    {
        return make(LayoutRelation::Equal, anchor, 1, constant);
    }
    Ref<LayoutConstraint> constraintGreaterThanOrEqualToAnchor(const Kind& anchor, double constant = 0) const
    {
        return make(LayoutRelation::GreaterThanOrEqual, anchor, 1, constant);
    }
    Ref<LayoutConstraint> constraintLessThanOrEqualToAnchor(const Kind& anchor, double constant = 0) const
    {
        return make(LayoutRelation::LessThanOrEqual, anchor, 1, constant);
    }

protected:
    Ref<LayoutConstraint> make(LayoutRelation relation, const Kind& anchor, double multiplier, double constant) const
    {
        return LayoutConstraint::create(
            item(), m_attribute, relation, anchor.item(), anchor.attribute(), multiplier, constant);
    }

    Weak<View> m_view;
    LayoutAttribute m_attribute {};
};

class LayoutXAxisAnchor : public LayoutAnchorOf<LayoutXAxisAnchor> {
public:
    using LayoutAnchorOf::LayoutAnchorOf;
};

class LayoutYAxisAnchor : public LayoutAnchorOf<LayoutYAxisAnchor> {
public:
    using LayoutAnchorOf::LayoutAnchorOf;
};

/// A width or height: also against a constant, or another dimension times a multiplier.
class LayoutDimension : public LayoutAnchorOf<LayoutDimension> {
public:
    using LayoutAnchorOf::constraintEqualToAnchor;
    using LayoutAnchorOf::constraintGreaterThanOrEqualToAnchor;
    using LayoutAnchorOf::constraintLessThanOrEqualToAnchor;
    using LayoutAnchorOf::LayoutAnchorOf;

    Ref<LayoutConstraint> constraintEqualToConstant(double constant) const
    {
        return alone(LayoutRelation::Equal, constant);
    }
    Ref<LayoutConstraint> constraintGreaterThanOrEqualToConstant(double constant) const
    {
        return alone(LayoutRelation::GreaterThanOrEqual, constant);
    }
    Ref<LayoutConstraint> constraintLessThanOrEqualToConstant(double constant) const
    {
        return alone(LayoutRelation::LessThanOrEqual, constant);
    }
    Ref<LayoutConstraint> constraintEqualToAnchor(
        const LayoutDimension& anchor, double multiplier, double constant) const
    {
        return make(LayoutRelation::Equal, anchor, multiplier, constant);
    }

private:
    Ref<LayoutConstraint> alone(LayoutRelation relation, double constant) const
    {
        return LayoutConstraint::create(
            item(), m_attribute, relation, nullptr, LayoutAttribute::NotAnAttribute, 1, constant);
    }
};

} // namespace plat
