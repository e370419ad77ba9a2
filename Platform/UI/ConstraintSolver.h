#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

namespace plat {

/// An incremental solver of linear equalities and inequalities with priorities, by the Cassowary
/// method: a simplex tableau kept in solved form, each optional constraint carried by weighted
/// error variables in the objective, the primal simplex after adding a constraint and the dual
/// simplex after a constant or an edit value changes, so a small change costs a few row updates
/// rather than a new solve.
///
///     Solver s;  auto x = s.addVariable();  auto w = s.addVariable();
///     s.addConstraint({{{x, 1}}, -10}, Relation::GreaterOrEqual);      // x - 10 >= 0
///     s.addConstraint({{{w, 1}}, -40}, Relation::Equal, 250);          // w == 40, weakly
///     s.value(x);  // 10
///
/// Priorities run from 0 to 1000. A constraint of priority 1000 is required: adding one that
/// cannot hold with the required constraints already there is refused (`Unsatisfiable`, with
/// the constraints it conflicts with). Below 1000 a constraint holds as far as the stronger ones
/// let it: each 125 points of priority weigh ten times more, so a priority 250 wish counts a
/// thousand times less than a priority 625 one for the same distance. Values are exact to about
/// 1e-8. Not for concurrent use.
class ConstraintSolver {
public:
    using Variable = std::uint32_t;
    using ConstraintID = std::uint32_t;
    static constexpr ConstraintID NoConstraint = std::numeric_limits<ConstraintID>::max();
    static constexpr double RequiredPriority = 1000;

    enum class Relation { LessOrEqual, Equal, GreaterOrEqual };

    struct Term {
        Variable variable {};
        double coefficient { 1 };
    };
    /// Σ coefficient·variable + constant; a constraint reads `expression relation 0`.
    struct Expression {
        std::vector<Term> terms;
        double constant {};
    };

    enum class Result {
        Added,
        /// A required constraint that contradicts the required ones in the solver; nothing changed.
        Unsatisfiable,
    };

    ConstraintSolver();
    ~ConstraintSolver();
    ConstraintSolver(const ConstraintSolver&) = delete;
    ConstraintSolver& operator=(const ConstraintSolver&) = delete;

    /// A new variable, 0 until constraints say otherwise.
    Variable addVariable();
    std::size_t variableCount() const;

    /// Adds `expression relation 0` at the priority (clamped to 0…1000); answers its identifier,
    /// or `NoConstraint` with `result` Unsatisfiable. Terms naming unknown variables are ignored.
    ConstraintID addConstraint(
        const Expression& expression, Relation relation, double priority = RequiredPriority, Result* result = nullptr);
    /// The constraints an `Unsatisfiable` addition conflicted with, oldest first.
    const std::vector<ConstraintID>& lastConflicts() const;
    /// Unknown or removed identifiers are ignored.
    void removeConstraint(ConstraintID constraint);
    bool hasConstraint(ConstraintID constraint) const;
    std::size_t constraintCount() const;
    /// Replaces the constant of a constraint's expression and re-solves incrementally. A required
    /// constraint that can no longer hold keeps its old constant and answers false.
    bool setConstant(ConstraintID constraint, double constant);
    double constant(ConstraintID constraint) const;

    /// Makes `variable` editable at the priority (below 1000; higher is clamped to 999): its value
    /// follows `suggestValue` as far as the other constraints let it. NO when it already is.
    bool addEditVariable(Variable variable, double priority);
    void removeEditVariable(Variable variable);
    bool hasEditVariable(Variable variable) const;
    /// Ignored for a variable that is not editable.
    void suggestValue(Variable variable, double value);

    /// The variable's value in the current solution.
    double value(Variable variable) const;

    /// Forgets every variable and constraint.
    void reset();

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace plat
