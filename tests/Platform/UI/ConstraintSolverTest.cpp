/*
 * Checks the solver alone, without views. A constraint compares an expression with zero, so a
 * target of 100 for x is written as x - 100, with the constant -100. Constraints without a
 * priority are required and must hold, or they are refused; those with a lower priority are wishes
 * that give way to required ones and to stronger wishes. Values are read straight after each
 * change, with no separate solve step. The last test compares a solver changed step by step with
 * one built afresh.
 */
#include "Platform/UI/ConstraintSolver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

using plat::ConstraintSolver;
using Relation = ConstraintSolver::Relation;
using Expression = ConstraintSolver::Expression;
// The conflict test passes it explicitly because the result pointer comes after the priority in
// the argument list.
constexpr double Required = ConstraintSolver::RequiredPriority;

// a·x + b·y + c
Expression line(ConstraintSolver::Variable x, double a, double c)
{
    // One term and a constant, read as a·x + c. The other overload adds a second term; expressions
    // with three are written out where they are used.
    return { { { x, a } }, c };
}
Expression line(ConstraintSolver::Variable x, double a, ConstraintSolver::Variable y, double b, double c)
{
    return { { { x, a }, { y, b } }, c };
}

// The three constraints leave a choice: y may be anything from 5 to 30, with x always 5 more. The
// test therefore checks the relations and not particular values.
TEST(ConstraintSolverTest, RequiredEqualitiesAndInequalitiesHold)
{
    ConstraintSolver s;
    const auto x = s.addVariable();
    const auto y = s.addVariable();
    s.addConstraint(line(x, 1, y, -1, -5), Relation::Equal); // x == y + 5
    s.addConstraint(line(y, 1, -30), Relation::LessOrEqual); // y <= 30
    s.addConstraint(line(x, 1, -10), Relation::GreaterOrEqual); // x >= 10
    EXPECT_NEAR(s.value(x) - s.value(y), 5, 1e-9);
    EXPECT_GE(s.value(x), 10 - 1e-9);
    EXPECT_LE(s.value(y), 30 + 1e-9);
    EXPECT_EQ(s.constraintCount(), 3u);
}

// The weak wish has priority 250 and the strong one 750. They are not averaged: in the first row x
// goes all the way to 0 and the wish for 100 is given up.
TEST(ConstraintSolverTest, StrongerWishesWinAndRequiredBoundsCut)
{
    struct Row {
        const char* name;
        double weakTarget, strongTarget, lowerBound;
        double expected;
    };
    // In the second row x must be at least 50. The strong wish for 0 cannot be met, but it still
    // decides: x stops at 50, as near to 0 as it can get, and not at 100.
    static constexpr Row rows[] = {
        { "strong wish beats weak wish", 100, 0, -1000, 0 },
        { "a required bound cuts the strong wish", 100, 0, 50, 50 },
        { "a bound below both leaves the strong wish", 100, 20, 10, 20 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ConstraintSolver s;
        const auto x = s.addVariable();
        s.addConstraint(line(x, 1, -row.weakTarget), Relation::Equal, 250);
        s.addConstraint(line(x, 1, -row.strongTarget), Relation::Equal, 750);
        s.addConstraint(line(x, 1, -row.lowerBound), Relation::GreaterOrEqual);
        EXPECT_NEAR(s.value(x), row.expected, 1e-9);
    }
}

TEST(ConstraintSolverTest, ContradictoryRequiredConstraintsAreRefusedWithTheirConflicts)
{
    struct Row {
        const char* name;
        Relation firstRelation;
        double firstConstant;
        Relation secondRelation;
        double secondConstant;
    };
    // With the signs turned round, the pairs are x == 10 with x == 20, x >= 10 with x <= 5, and x
    // == 10 with x >= 11.
    static constexpr Row rows[] = {
        { "two equalities", Relation::Equal, -10, Relation::Equal, -20 },
        { "two inequalities", Relation::GreaterOrEqual, -10, Relation::LessOrEqual, -5 },
        { "an equality, then an inequality", Relation::Equal, -10, Relation::GreaterOrEqual, -11 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ConstraintSolver s;
        const auto x = s.addVariable();
        const auto y = s.addVariable();
        // A constraint on another variable that has no part in the conflict. It must not be listed
        // among the conflicts, and its value must not change.
        s.addConstraint(line(y, 1, -1), Relation::Equal);
        const auto first = s.addConstraint(line(x, 1, row.firstConstant), row.firstRelation);
        // Read before the refused addition, since with an inequality alone the solver may choose
        // x; whatever it chose must still be there afterwards.
        const double before = s.value(x);
        ConstraintSolver::Result result {};
        const auto second = s.addConstraint(line(x, 1, row.secondConstant), row.secondRelation, Required, &result);
        EXPECT_EQ(result, ConstraintSolver::Result::Unsatisfiable);
        EXPECT_EQ(second, ConstraintSolver::NoConstraint);
        // Only the constraint already in place is reported. The refused one has no ID to report,
        // as NoConstraint was returned for it.
        EXPECT_EQ(s.lastConflicts(), std::vector<ConstraintSolver::ConstraintID> { first });
        EXPECT_EQ(s.constraintCount(), 2u);
        // Nothing of the refused constraint stays behind.
        EXPECT_NEAR(s.value(x), before, 1e-9);
        EXPECT_NEAR(s.value(y), 1, 1e-9);
        // With its opponent gone the same constraint is accepted, so the refusal came from the
        // conflict and left no lasting mark.
        s.removeConstraint(first);
        EXPECT_NE(s.addConstraint(line(x, 1, row.secondConstant), row.secondRelation), ConstraintSolver::NoConstraint);
    }
}

// Even at priority 999 a constraint is a wish: it is added although x is held at 10, and it stays
// unmet in place of being refused.
TEST(ConstraintSolverTest, OptionalConstraintsNeverConflict)
{
    ConstraintSolver s;
    const auto x = s.addVariable();
    s.addConstraint(line(x, 1, -10), Relation::Equal);
    ConstraintSolver::Result result {};
    s.addConstraint(line(x, 1, -20), Relation::Equal, 999, &result);
    EXPECT_EQ(result, ConstraintSolver::Result::Added);
    EXPECT_NEAR(s.value(x), 10, 1e-9);
}

// The wish for 40 is overruled by the floor of 100, but it is not forgotten: when the floor goes,
// x falls back to 40.
TEST(ConstraintSolverTest, RemovingConstraintsRestoresTheEarlierSolution)
{
    ConstraintSolver s;
    const auto x = s.addVariable();
    s.addConstraint(line(x, 1, -40), Relation::Equal, 250);
    const auto floor = s.addConstraint(line(x, 1, -100), Relation::GreaterOrEqual);
    EXPECT_NEAR(s.value(x), 100, 1e-9);
    s.removeConstraint(floor);
    EXPECT_NEAR(s.value(x), 40, 1e-9);
    EXPECT_FALSE(s.hasConstraint(floor));
    s.removeConstraint(floor); // twice is harmless
    // An ID that was never handed out is ignored as well, so the count stays at the one wish.
    s.removeConstraint(12345);
    EXPECT_EQ(s.constraintCount(), 1u);
}

// An edit variable is one whose wished value can be changed repeatedly by suggestValue(), here
// with priority 750 against the 500 of the left edge.
TEST(ConstraintSolverTest, EditVariablesFollowSuggestionsWithinRequiredBounds)
{
    ConstraintSolver s;
    const auto left = s.addVariable();
    const auto width = s.addVariable();
    const auto right = s.addVariable();
    s.addConstraint(line(right, 1, left, -1, 0), Relation::GreaterOrEqual); // right >= left
    s.addConstraint({ { { right, 1 }, { left, -1 }, { width, -1 } }, 0 }, Relation::Equal); // width = right - left
    s.addConstraint(line(right, 1, -300), Relation::LessOrEqual); // right <= 300
    s.addConstraint(line(left, 1, 0), Relation::GreaterOrEqual); // left >= 0
    s.addConstraint(line(left, 1, -20), Relation::Equal, 500); // left wants 20
    ASSERT_TRUE(s.addEditVariable(width, 750));
    // A variable can be edited only once at a time; the second request is refused and the first
    // stays in force.
    EXPECT_FALSE(s.addEditVariable(width, 750));
    EXPECT_TRUE(s.hasEditVariable(width));
    struct Step {
        double suggestion, width, left;
    };
    // The width is the stronger wish: it pushes the left edge from its place as far as it may.
    static constexpr Step steps[] = { { 120, 120, 20 }, { 290, 290, 10 }, { 400, 300, 0 }, { 10, 10, 20 } };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.suggestion);
        s.suggestValue(width, step.suggestion);
        EXPECT_NEAR(s.value(width), step.width, 1e-9);
        EXPECT_NEAR(s.value(left), step.left, 1e-9);
    }
    s.removeEditVariable(width);
    EXPECT_FALSE(s.hasEditVariable(width));
    // Without the edit variable there is no wish to change, and the left edge keeps its own wish
    // of 20.
    s.suggestValue(width, 99); // ignored
    EXPECT_NEAR(s.value(left), 20, 1e-9);
}

// The wish for 0 presses x down on the floor, so the value of x shows which floor is in force
// after every step.
TEST(ConstraintSolverTest, AConstantThatBreaksARequiredConstraintIsKeptAsItWas)
{
    ConstraintSolver s;
    const auto x = s.addVariable();
    s.addConstraint(line(x, 1, -50), Relation::LessOrEqual); // x <= 50
    const auto floor = s.addConstraint(line(x, 1, -10), Relation::GreaterOrEqual); // x >= 10
    s.addConstraint(line(x, 1, 0), Relation::Equal, 250);
    EXPECT_NEAR(s.value(x), 10, 1e-9);
    // The constant carries the opposite sign of the bound: -40 means x >= 40, which still fits
    // under the limit of 50.
    EXPECT_TRUE(s.setConstant(floor, -40));
    EXPECT_NEAR(s.value(x), 40, 1e-9);
    // A floor of 60 cannot go with x <= 50. The call returns false and both the constant and the
    // solution stay as they were, so the caller need not undo anything.
    EXPECT_FALSE(s.setConstant(floor, -60));
    EXPECT_EQ(s.constant(floor), -40);
    EXPECT_NEAR(s.value(x), 40, 1e-9);
    // A refused change does not block later ones: the floor drops to 5 and x follows it.
    EXPECT_TRUE(s.setConstant(floor, -5));
    EXPECT_NEAR(s.value(x), 5, 1e-9);
}

// Incremental constant changes reach the same optimum as solving the changed system afresh.
// A row of boxes: x₀ = margin; xᵢ ≥ xᵢ₋₁ + wᵢ₋₁ + gap (required); wᵢ wishes its target (each at its
// own priority) and is at least its minimum; the last right edge stays inside the container.
struct BoxRow {
    // The lists run in parallel with one entry per box. The entry gaps[i] is the space between box
    // i - 1 and box i.
    std::vector<double> targets, minimums, gaps;
    double margin {}, container {};
};

// Keeps the IDs that the test later passes to setConstant(). As the first box has no gap before
// it, gapConstraints[i - 1] belongs to box i.
struct Built {
    std::vector<ConstraintSolver::Variable> x, w;
    std::vector<ConstraintSolver::ConstraintID> gapConstraints, targetConstraints;
    ConstraintSolver::ConstraintID containerConstraint {};
};

// Needs at least one box, since the first and the last are used without a check. The incremental
// and the fresh solver both go through here, so they differ only in how their constants came
// about.
Built build(ConstraintSolver& s, const BoxRow& row)
{
    Built b;
    const std::size_t n = row.targets.size();
    // The variables of x and w are made in step, so index i means the same box in both lists.
    for (std::size_t i = 0; i < n; ++i) {
        b.x.push_back(s.addVariable());
        b.w.push_back(s.addVariable());
    }
    s.addConstraint(line(b.x[0], 1, -row.margin), Relation::Equal);
    for (std::size_t i = 0; i < n; ++i) {
        s.addConstraint(line(b.w[i], 1, -row.minimums[i]), Relation::GreaterOrEqual);
        // The priorities rise from box to box and stay under 900: for three boxes they are 200,
        // about 433 and about 667. When space runs short, the first boxes therefore give up their
        // targets first, and no two wishes tie.
        b.targetConstraints.push_back(s.addConstraint(line(b.w[i], 1, -row.targets[i]), Relation::Equal,
            200 + 700.0 * static_cast<double>(i) / static_cast<double>(n)));
        // Each box wishes to sit as far left as it can, so the positions are decided.
        s.addConstraint(line(b.x[i], 1, 0), Relation::Equal, 50 + static_cast<double>(i));
        // The first box has no neighbour to its left; its place is fixed by the margin above.
        if (i > 0)
            b.gapConstraints.push_back(s.addConstraint(
                { { { b.x[i], 1 }, { b.x[i - 1], -1 }, { b.w[i - 1], -1 } }, -row.gaps[i] }, Relation::GreaterOrEqual));
    }
    // Written as x + w - container <= 0 for the last box, and required, so it is this bound that
    // forces widths below their targets.
    b.containerConstraint = s.addConstraint(line(b.x[n - 1], 1, b.w[n - 1], 1, -row.container), Relation::LessOrEqual);
    return b;
}

// After every change a second solver is built from the same numbers, and both must agree on every
// position and width. A trace of what the incremental solver failed to update would show up as a
// difference.
TEST(ConstraintSolverTest, IncrementalChangesMatchAFreshSolve)
{
    // The fixed seed makes the engine give the same sequence on every run, so a failing trial can
    // be repeated.
    std::mt19937 random(20240611);
    std::uniform_real_distribution<double> size(10, 60);
    for (int trial = 0; trial < 20; ++trial) {
        SCOPED_TRACE(trial);
        BoxRow row;
        // Gives rows of three to nine boxes.
        const std::size_t n = 3 + trial % 7;
        for (std::size_t i = 0; i < n; ++i) {
            row.targets.push_back(std::round(size(random)));
            row.minimums.push_back(std::round(size(random) / 4));
            row.gaps.push_back(std::round(size(random) / 6));
        }
        row.margin = 8;
        // The starting row can always be solved: minimums are at most 15 and gaps at most 10, so n
        // boxes need no more than 8 + 15n + 10(n - 1), which is under 40n. For three boxes that is
        // 73 against 120.
        row.container = 40.0 * static_cast<double>(n);
        ConstraintSolver incremental;
        Built b = build(incremental, row);
        // Six steps take each of the three kinds of change twice, and the changes add up within a
        // trial.
        for (int step = 0; step < 6; ++step) {
            std::size_t i = random() % n;
            switch (step % 3) {
            case 0:
                row.targets[i] = std::round(size(random));
                // A target is only a wish, so changing it can never be refused.
                ASSERT_TRUE(incremental.setConstant(b.targetConstraints[i], -row.targets[i]));
                break;
            case 1:
                // Box 0 has no gap constraint, and i - 1 would run below zero for it.
                if (i == 0)
                    i = 1;
                row.gaps[i] = std::round(size(random) / 6);
                ASSERT_TRUE(incremental.setConstant(b.gapConstraints[i - 1], -row.gaps[i]));
                break;
            default: {
                // The row must describe what the incremental solver really holds. If a change is
                // refused, the old width goes back, or the fresh solver would be built from other
                // numbers.
                const double old = row.container;
                row.container = std::round(row.container * (0.8 + 0.1 * step));
                // Too narrow for the minimums: refused, and the old width stays.
                if (!incremental.setConstant(b.containerConstraint, -row.container))
                    row.container = old;
                break;
            }
            }
            ConstraintSolver fresh;
            Built f = build(fresh, row);
            for (std::size_t k = 0; k < n; ++k) {
                // Values are compared by box and not by variable, as each solver hands out its
                // own. The tolerance is wider than in the other tests because rounding can build
                // up over the steps.
                EXPECT_NEAR(incremental.value(b.x[k]), fresh.value(f.x[k]), 1e-6) << "x" << k;
                EXPECT_NEAR(incremental.value(b.w[k]), fresh.value(f.w[k]), 1e-6) << "w" << k;
            }
        }
    }
}

} // namespace
