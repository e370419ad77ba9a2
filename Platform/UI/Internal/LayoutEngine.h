#pragma once

#include "Platform/UI/ConstraintSolver.h"
#include "Platform/UI/View.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace plat {

/// The constraints of one view tree in a solver. The tree's root view owns it. A pass reads what
/// changed since the last one: after a change of structure (constraints added or removed, views
/// moved, intrinsic sizes, priorities) the whole tree is read again and only the differences go
/// to the solver; a changed constant, or a moved view that keeps its frame, touches only its own
/// constraints. Views that keep their frames (`translatesAutoresizingMaskIntoConstraints`) enter as
/// fixed rectangles; the root always does.
class LayoutEngine {
public:
    LayoutEngine() = default;
    LayoutEngine(const LayoutEngine&) = delete;
    LayoutEngine& operator=(const LayoutEngine&) = delete;

    void setNeedsUpdateConstraints() { m_structureChanged = true; }
    bool needsUpdateConstraints() const { return m_structureChanged; }
    void constantChanged(const LayoutConstraint& constraint);
    void frameChanged(const View& view);
    bool needsPass() const { return m_structureChanged || !m_changedConstants.empty() || !m_movedViews.empty(); }
    /// A view of the tree asked for `layout`.
    void requestLayout() { m_layoutRequested = true; }
    bool takeLayoutRequest() { return std::exchange(m_layoutRequested, false); }

    /// Reads the changes, solves and sets the frames of the views the constraints place.
    void layout(View& root);

    const ConstraintSolver& solver() const { return m_solver; }

private:
    using Variable = ConstraintSolver::Variable;
    using ConstraintID = ConstraintSolver::ConstraintID;
    using Expression = ConstraintSolver::Expression;

    struct ViewRecord {
        Weak<View> view;
        Variable x {}, y {}, width {}, height {};
        std::size_t depth {};
        bool fixed {};
        ConstraintID frame[4] { ConstraintSolver::NoConstraint, ConstraintSolver::NoConstraint,
            ConstraintSolver::NoConstraint, ConstraintSolver::NoConstraint };
        // Hugging and compression resistance, width then height; with the size and priorities
        // they were made for.
        ConstraintID intrinsic[4] { ConstraintSolver::NoConstraint, ConstraintSolver::NoConstraint,
            ConstraintSolver::NoConstraint, ConstraintSolver::NoConstraint };
        Size intrinsicSize { View::NoIntrinsicMetric, View::NoIntrinsicMetric };
        float priorities[4] {};
        std::uint64_t generation {};
    };

    struct ConstraintRecord {
        Weak<LayoutConstraint> constraint;
        ConstraintID id { ConstraintSolver::NoConstraint };
        Expression expression;
        ConstraintSolver::Relation relation {};
        float priority {};
        std::uint64_t generation {};
        // Refused as contradicting the required constraints; tried again when it changes.
        bool broken {};
    };

    void readStructure(View& root);
    void updateConstraint(const LayoutConstraint& constraint, View& root);
    void updateFrame(ViewRecord& record, const View& view);
    void updateIntrinsic(ViewRecord& record, const View& view);
    void removeView(ViewRecord& record);
    void apply();

    ViewRecord& record(View& view, View& root);
    // `attribute` of `view` in the coordinates of `space` (the view itself or an ancestor):
    // horizontal from the left of the space's bounds, vertical downwards from its top.
    bool attributeExpression(View& view, LayoutAttribute attribute, View& space, View& root, Expression& out);
    bool expressionFor(const LayoutConstraint& constraint, View& root, Expression& out);
    void install(ConstraintRecord& record, const LayoutConstraint& constraint, Expression expression);
    ConstraintID addOrReport(const Expression& expression, ConstraintSolver::Relation relation, float priority,
        const std::string& description);
    std::string describe(ConstraintID id) const;

    ConstraintSolver m_solver;
    std::unordered_map<std::uint64_t, ViewRecord> m_views;
    std::unordered_map<std::uint64_t, ConstraintRecord> m_constraints;
    std::vector<std::uint64_t> m_placed; // views the constraints place, parents first
    std::vector<Weak<LayoutConstraint>> m_changedConstants;
    std::vector<Weak<View>> m_movedViews;
    std::uint64_t m_generation {};
    bool m_structureChanged { true };
    bool m_layoutRequested {};
};

} // namespace plat
