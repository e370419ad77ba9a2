#pragma once

#include "Platform/Foundation/Object.h"
#include "Platform/UI/Forward.h"

#include <string>
#include <vector>

namespace plat {

/// Constrained attributes of a view, numbered as archives and hosts expect.
enum class LayoutAttribute : int {
    NotAnAttribute = 0,
    Left = 1,
    Right = 2,
    Top = 3,
    Bottom = 4,
    Leading = 5,
    Trailing = 6,
    Width = 7,
    Height = 8,
    CenterX = 9,
    CenterY = 10,
    Baseline = 11,
};

enum class LayoutRelation : int { LessThanOrEqual = -1, Equal = 0, GreaterThanOrEqual = 1 };

/// One linear relation between view attributes:
///     first.attribute  relation  second.attribute × multiplier + constant
/// A size attribute may stand alone (no second item, `NotAnAttribute`). Items are held weakly; the
/// view that holds an active constraint owns it.
class LayoutConstraint : public Object {
    PLAT_OBJECT(LayoutConstraint, Object)
public:
    static constexpr float RequiredPriority = 1000;

    /// Null (after an assertion report) without a first item, for a position attribute without a
    /// second item, or for an attribute outside the list.
    static Ref<LayoutConstraint> create(const Ref<View>& firstItem, LayoutAttribute firstAttribute,
        LayoutRelation relation, const Ref<View>& secondItem, LayoutAttribute secondAttribute, double multiplier,
        double constant);

    Ref<View> firstItem() const { return m_firstItem.lock(); }
    LayoutAttribute firstAttribute() const { return m_firstAttribute; }
    LayoutRelation relation() const { return m_relation; }
    Ref<View> secondItem() const { return m_secondItem.lock(); }
    LayoutAttribute secondAttribute() const { return m_secondAttribute; }
    double multiplier() const { return m_multiplier; }
    double constant() const { return m_constant; }
    /// An active constraint's new constant is solved for incrementally at the next layout.
    void setConstant(double constant);
    /// Clamped to 1…1000; 1000 is required.
    float priority() const { return m_priority; }
    void setPriority(float priority);
    const std::string& identifier() const { return m_identifier; }
    void setIdentifier(std::string identifier) { m_identifier = std::move(identifier); }

    /// Whether a view holds the constraint.
    bool isActive() const { return !m_holder.expired(); }
    /// Activating adds it to the nearest common ancestor of its items; deactivating removes it.
    void setActive(bool active);
    /// The view holding it; null while inactive.
    Ref<View> holder() const { return m_holder.lock(); }
    static void activateConstraints(const std::vector<Ref<LayoutConstraint>>& constraints);
    static void deactivateConstraints(const std::vector<Ref<LayoutConstraint>>& constraints);

    /// Whether `view` is the first or the second item (identity).
    bool mentions(const View& view) const;
    /// "first.width == second.height × 2 + 10".
    std::string description() const override;

    static bool isSizeAttribute(LayoutAttribute attribute);

protected:
    LayoutConstraint(const Ref<View>& firstItem, LayoutAttribute firstAttribute, LayoutRelation relation,
        const Ref<View>& secondItem, LayoutAttribute secondAttribute, double multiplier, double constant);

private:
    friend class View;

    Weak<View> m_firstItem;
    LayoutAttribute m_firstAttribute {};
    LayoutRelation m_relation {};
    Weak<View> m_secondItem;
    LayoutAttribute m_secondAttribute {};
    double m_multiplier { 1 };
    double m_constant {};
    float m_priority { RequiredPriority };
    std::string m_identifier;
    Weak<View> m_holder;
};

} // namespace plat
