/*
 * Turns the constraints, fixed frames and intrinsic sizes of a view tree into linear expressions
 * for an incremental solver, then writes the solved values back as view frames. A recorded view
 * has four solver variables, its x, y, width and height in its superview's coordinates, and an
 * expression stands for "terms plus constant, compared with 0". Changes are only noted when they
 * happen; layout() later either rereads the whole tree or patches just the noted entries, and then
 * applies the result. Records carry the generation of the last reading that touched them, by which
 * a full reading finds the stale ones.
 */
#include "Platform/UI/Internal/LayoutEngine.h"

#include "Platform/Foundation/Log.h"

#include <algorithm>
#include <cmath>

namespace plat {

namespace {

    using Relation = ConstraintSolver::Relation;
    using Expression = ConstraintSolver::Expression;

    // Solved values land on a grid of 1/4096 point, so rounding noise never moves a view.
    double snapped(double value)
    {
        // For example 10.00001 times 4096 is about 40960.04, which rounds to 40960 and comes back
        // as exactly 10.
        return std::round(value * 4096) / 4096;
    }

    bool isHorizontal(LayoutAttribute attribute)
    {
        switch (attribute) {
        case LayoutAttribute::Left:
        case LayoutAttribute::Right:
        case LayoutAttribute::Leading:
        case LayoutAttribute::Trailing:
        case LayoutAttribute::CenterX:
        case LayoutAttribute::Width:
            return true;
        // Whatever is not listed counts as vertical, Baseline included.
        default:
            return false;
        }
    }

    Relation relationFor(LayoutRelation relation)
    {
        switch (relation) {
        case LayoutRelation::LessThanOrEqual:
            return Relation::LessOrEqual;
        case LayoutRelation::GreaterThanOrEqual:
            return Relation::GreaterOrEqual;
        default:
            return Relation::Equal;
        }
    }

    // Terms merged by variable and sorted, so two expressions compare by value.
    void normalize(Expression& e)
    {
        std::sort(e.terms.begin(), e.terms.end(), [](const auto& a, const auto& b) { return a.variable < b.variable; });
        std::vector<ConstraintSolver::Term> merged;
        for (const auto& term : e.terms) {
            if (!merged.empty() && merged.back().variable == term.variable)
                merged.back().coefficient += term.coefficient;
            else
                merged.push_back(term);
        }
        // Variables can cancel out: the top edges of two siblings in an unflipped space both
        // contain the space's height, which disappears at multiplier 1. Left in with a coefficient
        // near 0, it would lengthen the row and spoil the comparison in sameTerms.
        std::erase_if(merged, [](const auto& term) { return std::abs(term.coefficient) < 1e-12; });
        e.terms = std::move(merged);
    }

    // Leaves the constants out on purpose, so that install() can tell a mere change of constant
    // from a new shape. Both expressions must have been normalized, as terms are compared in order
    // and coefficients exactly.
    bool sameTerms(const Expression& a, const Expression& b)
    {
        return std::equal(a.terms.begin(), a.terms.end(), b.terms.begin(), b.terms.end(),
            [](const auto& x, const auto& y) { return x.variable == y.variable && x.coefficient == y.coefficient; });
    }

    void add(Expression& e, ConstraintSolver::Variable variable, double coefficient)
    {
        e.terms.push_back({ variable, coefficient });
    }

    void scale(Expression& e, double factor)
    {
        e.constant *= factor;
        for (auto& term : e.terms)
            term.coefficient *= factor;
    }

    // Counts up to the top of the hierarchy, not just to the layout root; the depths only serve to
    // order views against each other.
    std::size_t depthOf(const View& view)
    {
        std::size_t depth = 0;
        for (Ref<View> up = view.superview(); up; up = up->superview())
            ++depth;
        return depth;
    }

    // The search starts at `a` itself, so `a` is the answer when `b` lies inside it.
    Ref<View> commonAncestor(const Ref<View>& a, const Ref<View>& b)
    {
        for (Ref<View> candidate = a; candidate; candidate = candidate->superview()) {
            if (b->isDescendantOf(*candidate))
                return candidate;
        }
        return nullptr;
    }

} // namespace

// Only queues the constraint; the next layout() rebuilds its expression, so several changes before
// then cost one solve.
void LayoutEngine::constantChanged(const LayoutConstraint& constraint)
{
    m_changedConstants.push_back(std::const_pointer_cast<LayoutConstraint>(constraint.selfAs<LayoutConstraint>()));
}

void LayoutEngine::frameChanged(const View& view)
{
    auto it = m_views.find(view.objectID());
    // Just fixed frames are input to the solver. The frame of any other view is its output, so the
    // frames apply() writes are not queued as changes.
    if (it != m_views.end() && it->second.fixed)
        m_movedViews.push_back(std::const_pointer_cast<View>(view.selfAs<View>()));
}

// Finds the view's record or creates it with fresh solver variables, and in both cases stamps it
// as used in this generation, which keeps it through the sweep in readStructure.
LayoutEngine::ViewRecord& LayoutEngine::record(View& view, View&)
{
    auto [it, inserted] = m_views.try_emplace(view.objectID());
    ViewRecord& r = it->second;
    if (inserted) {
        r.view = view.selfAs<View>();
        r.x = m_solver.addVariable();
        r.y = m_solver.addVariable();
        r.width = m_solver.addVariable();
        r.height = m_solver.addVariable();
    }
    r.generation = m_generation;
    return r;
}

// Writes the attribute as a distance from the left or top edge of `space`, growing rightwards and
// downwards however the views are flipped. It starts with a coordinate in the superview, carries
// it up one view at a time and converts it at the end. The answer is false when `space` is not
// reached on the way up.
bool LayoutEngine::attributeExpression(View& view, LayoutAttribute attribute, View& space, View& root, Expression& out)
{
    out = {};
    // This reference is held while later calls to record() may insert other views, so m_views must
    // be a container whose references survive insertion.
    const ViewRecord& own = record(view, root);
    // Lengths do not depend on where a view lies, so they need no walk through the superviews.
    if (attribute == LayoutAttribute::Width || attribute == LayoutAttribute::Height) {
        add(out, attribute == LayoutAttribute::Width ? own.width : own.height, 1);
        return true;
    }
    const bool horizontal = isHorizontal(attribute);
    if (&view == &space) {
        // The space's own edges: 0 at its left and top.
        switch (attribute) {
        case LayoutAttribute::Right:
        case LayoutAttribute::Trailing:
            add(out, own.width, 1);
            break;
        case LayoutAttribute::CenterX:
            add(out, own.width, 0.5);
            break;
        case LayoutAttribute::Bottom:
            add(out, own.height, 1);
            break;
        case LayoutAttribute::CenterY:
            add(out, own.height, 0.5);
            break;
        case LayoutAttribute::Baseline:
            add(out, own.height, 1);
            out.constant = -view.baselineOffsetFromBottom();
            break;
        default:
            break;
        }
        return true;
    }
    Ref<View> parent = view.superview();
    if (!parent)
        return false;
    // The attribute as a coordinate of the superview's bounds.
    if (horizontal) {
        add(out, own.x, 1);
        if (attribute == LayoutAttribute::Right || attribute == LayoutAttribute::Trailing)
            add(out, own.width, 1);
        else if (attribute == LayoutAttribute::CenterX)
            add(out, own.width, 0.5);
    } else {
        // The frame's y is the top edge in a flipped superview and the bottom edge otherwise. In
        // an unflipped one, a view with y 10 and height 20 has its top at 30 and its bottom at 10.
        const bool flipped = parent->isFlipped();
        add(out, own.y, 1);
        switch (attribute) {
        case LayoutAttribute::Top:
            if (!flipped)
                add(out, own.height, 1);
            break;
        case LayoutAttribute::Bottom:
            if (flipped)
                add(out, own.height, 1);
            break;
        case LayoutAttribute::CenterY:
            add(out, own.height, 0.5);
            break;
        default: // baseline
            if (flipped) {
                add(out, own.height, 1);
                out.constant -= view.baselineOffsetFromBottom();
            } else {
                out.constant += view.baselineOffsetFromBottom();
            }
            break;
        }
    }
    // Up through the superviews to the space.
    Ref<View> current = parent;
    while (current.get() != &space) {
        Ref<View> up = current->superview();
        if (!up)
            return false;
        // The views passed on the way need records too, because their positions become part of the
        // expression.
        const ViewRecord& r = record(*current, root);
        if (horizontal) {
            // First the bounds origin comes off, giving a distance from the view's own edge, and
            // then the view's position is added. The origin enters as a plain number, as it stands
            // at this moment, not as a variable.
            out.constant -= current->bounds().origin.x;
            add(out, r.x, 1);
        } else {
            out.constant -= current->bounds().origin.y;
            // When the two directions differ, the distance is measured from the opposite edge
            // instead: 30 from one end of a view 100 high is 70 from the other. The bounds origin
            // has to be gone by now, or it would be negated along with the rest.
            if (current->isFlipped() != up->isFlipped()) {
                scale(out, -1);
                add(out, r.height, 1);
            }
            add(out, r.y, 1);
        }
        current = up;
    }
    // From the space's bounds to distances from its left and top edges.
    const ViewRecord& s = record(space, root);
    if (horizontal) {
        out.constant -= space.bounds().origin.x;
    } else if (space.isFlipped()) {
        out.constant -= space.bounds().origin.y;
    } else {
        out.constant -= space.bounds().origin.y;
        // In an unflipped space 200 high, a coordinate of 150 above the bottom becomes 50 below
        // the top.
        scale(out, -1);
        add(out, s.height, 1);
    }
    return true;
}

// Moves everything to one side: first minus multiplier times second minus constant. A width equal
// to 2 times another width plus 10 becomes w1 - 2 * w2 - 10, compared with 0. False means the
// constraint cannot take part under this root, for instance because an item has left the tree.
bool LayoutEngine::expressionFor(const LayoutConstraint& constraint, View& root, Expression& out)
{
    Ref<View> first = constraint.firstItem();
    Ref<View> second = constraint.secondItem();
    if (!first || !first->isDescendantOf(root) || (second && !second->isDescendantOf(root)))
        return false;
    // Without a second item the view serves as its own space, which is enough for a width or a
    // height.
    Ref<View> space = second ? commonAncestor(first, second) : first;
    if (!space)
        return false;
    if (!attributeExpression(*first, constraint.firstAttribute(), *space, root, out))
        return false;
    out.constant -= constraint.constant();
    if (second) {
        Expression other;
        if (!attributeExpression(*second, constraint.secondAttribute(), *space, root, other))
            return false;
        // The multiplier applies to distances from the space's left or top. A Bottom equal to 0.5
        // times the space's Bottom therefore lands halfway down in flipped and unflipped spaces
        // alike.
        for (const auto& term : other.terms)
            add(out, term.variable, -term.coefficient * constraint.multiplier());
        out.constant -= other.constant * constraint.multiplier();
    }
    normalize(out);
    return true;
}

// Finds the owner of a solver id by searching the records one by one, which is acceptable because
// it only runs when a conflict is logged. An id in neither search gives "?".
std::string LayoutEngine::describe(ConstraintID id) const
{
    for (const auto& [key, r] : m_constraints) {
        if (r.id == id) {
            if (Ref<LayoutConstraint> c = r.constraint.lock())
                return c->description();
        }
    }
    static constexpr const char* parts[] = { "minX", "minY", "width", "height" };
    for (const auto& [key, r] : m_views) {
        for (int i = 0; i < 4; ++i) {
            if (r.frame[i] == id) {
                Ref<View> view = r.view.lock();
                return (view ? view->className() : std::string("nil")) + ".frame." + parts[i] + " fixed";
            }
        }
    }
    return "?";
}

// On a conflict the solver's other constraints stay in force and NoConstraint comes back, which
// callers store in place of an id.
ConstraintSolver::ConstraintID LayoutEngine::addOrReport(
    const Expression& expression, Relation relation, float priority, const std::string& description)
{
    ConstraintSolver::Result result {};
    const ConstraintID id = m_solver.addConstraint(expression, relation, priority, &result);
    if (result == ConstraintSolver::Result::Added)
        return id;
    // Every constraint that can contradict another is required, so the newest of them, the one
    // being added, is the one broken.
    log("Unable to simultaneously satisfy constraints:");
    for (ConstraintID conflict : m_solver.lastConflicts())
        log("    " + describe(conflict));
    log("    " + description);
    log("Will attempt to recover by breaking constraint");
    log("    " + description);
    return ConstraintSolver::NoConstraint;
}

// Does the least work that brings the solver up to date: nothing if the expression is unchanged, a
// new constant if only that differs, and otherwise removal and a fresh addition.
void LayoutEngine::install(ConstraintRecord& r, const LayoutConstraint& constraint, Expression expression)
{
    const Relation relation = relationFor(constraint.relation());
    const float priority = constraint.priority();
    const bool sameShape = r.relation == relation && r.priority == priority && sameTerms(r.expression, expression);
    // A broken constraint counts as handled as well. While its expression stays the same it is not
    // tried again, so one conflict is not logged on each pass; a new constant gives it another try
    // below.
    if (sameShape && (r.id != ConstraintSolver::NoConstraint || r.broken)) {
        if (r.expression.constant == expression.constant)
            return;
        if (r.id != ConstraintSolver::NoConstraint && m_solver.setConstant(r.id, expression.constant)) {
            r.expression = std::move(expression);
            return;
        }
    }
    if (r.id != ConstraintSolver::NoConstraint)
        m_solver.removeConstraint(r.id);
    r.relation = relation;
    r.priority = priority;
    r.expression = std::move(expression);
    r.id = addOrReport(r.expression, relation, priority, constraint.description());
    r.broken = r.id == ConstraintSolver::NoConstraint;
}

void LayoutEngine::updateFrame(ViewRecord& r, const View& view)
{
    // A view that is not fixed must be free to move, so any equations that pinned its frame are
    // taken out.
    if (!r.fixed) {
        for (ConstraintID& id : r.frame) {
            m_solver.removeConstraint(id);
            id = ConstraintSolver::NoConstraint;
        }
        return;
    }
    const Rect& frame = view.frame();
    const Variable variables[4] = { r.x, r.y, r.width, r.height };
    const double values[4] = { frame.origin.x, frame.origin.y, frame.size.width, frame.size.height };
    static constexpr const char* parts[] = { "minX", "minY", "width", "height" };
    for (int i = 0; i < 4; ++i) {
        // Changing the constant in place spares the solver a removal and an addition while a view
        // is moved or resized. An x of 12 is held as x - 12 = 0, hence the negated value.
        if (r.frame[i] != ConstraintSolver::NoConstraint && m_solver.setConstant(r.frame[i], -values[i]))
            continue;
        // The id may be NoConstraint here, so the solver has to accept that as nothing to remove.
        m_solver.removeConstraint(r.frame[i]);
        r.frame[i] = addOrReport({ { { variables[i], 1 } }, -values[i] }, Relation::Equal,
            LayoutConstraint::RequiredPriority, view.className() + ".frame." + parts[i] + " fixed");
    }
}

void LayoutEngine::updateIntrinsic(ViewRecord& r, const View& view)
{
    // The frame of a fixed view already settles its size, so its content has no say.
    const Size size = r.fixed ? Size { View::NoIntrinsicMetric, View::NoIntrinsicMetric } : view.intrinsicContentSize();
    // The order matters: hugging then resistance, for width and then height. The loop below finds
    // them at axis * 2 and axis * 2 + 1, and r.intrinsic is laid out the same way.
    const float priorities[4] = {
        view.contentHuggingPriorityForOrientation(LayoutConstraintOrientation::Horizontal),
        view.contentCompressionResistancePriorityForOrientation(LayoutConstraintOrientation::Horizontal),
        view.contentHuggingPriorityForOrientation(LayoutConstraintOrientation::Vertical),
        view.contentCompressionResistancePriorityForOrientation(LayoutConstraintOrientation::Vertical),
    };
    if (size == r.intrinsicSize && std::equal(priorities, priorities + 4, r.priorities))
        return;
    for (ConstraintID& id : r.intrinsic) {
        m_solver.removeConstraint(id);
        id = ConstraintSolver::NoConstraint;
    }
    r.intrinsicSize = size;
    std::copy(priorities, priorities + 4, r.priorities);
    const double lengths[2] = { size.width, size.height };
    const Variable variables[2] = { r.width, r.height };
    static constexpr const char* names[] = { "width", "height" };
    for (int axis = 0; axis < 2; ++axis) {
        // An axis without a natural length is passed over, as is NaN; the other axis can still get
        // its pair.
        if (!(lengths[axis] >= 0))
            continue;
        // One expression serves both directions. A natural width of 80 gives width <= 80 at the
        // hugging priority and width >= 80 at the resistance priority, so a stronger constraint
        // can stretch or squeeze the view past either one.
        const Expression e { { { variables[axis], 1 } }, -lengths[axis] };
        const std::string what = view.className() + ".intrinsic " + names[axis] + " " + std::to_string(lengths[axis]);
        r.intrinsic[axis * 2] = addOrReport(e, Relation::LessOrEqual, priorities[axis * 2], what + " (hugging)");
        r.intrinsic[axis * 2 + 1]
            = addOrReport(e, Relation::GreaterOrEqual, priorities[axis * 2 + 1], what + " (compression resistance)");
    }
}

// Takes out only what the view itself put in; constraints relating it to other views are dropped
// by the sweep over m_constraints.
void LayoutEngine::removeView(ViewRecord& r)
{
    for (ConstraintID id : r.frame)
        m_solver.removeConstraint(id);
    for (ConstraintID id : r.intrinsic)
        m_solver.removeConstraint(id);
}

void LayoutEngine::readStructure(View& root)
{
    // From here on each existing record is stale until something below stamps it again.
    ++m_generation;
    // The views and constraints of the tree, parents first.
    std::vector<Ref<LayoutConstraint>> constraints;
    std::vector<Ref<View>> stack { root.selfAs<View>() };
    while (!stack.empty()) {
        Ref<View> view = std::move(stack.back());
        stack.pop_back();
        // Views placed by their autoresizing mask get a record only if a constraint names them or
        // passes through them, which keeps the solver small.
        if (!view->translatesAutoresizingMaskIntoConstraints())
            record(*view, root);
        for (const Ref<LayoutConstraint>& c : view->constraints())
            constraints.push_back(c);
        const auto& subviews = view->subviews();
        // Pushed in reverse so that the first subview is popped first. Constraints then arrive in
        // tree order, which the stable sort keeps among equals, so the same one loses a conflict
        // each time.
        for (auto it = subviews.rbegin(); it != subviews.rend(); ++it)
            stack.push_back(*it);
    }
    // Expressions must be built before the sweep over the views, since building them creates and
    // stamps the records of the views they use.
    std::vector<std::pair<Ref<LayoutConstraint>, Expression>> expressions;
    for (const Ref<LayoutConstraint>& c : constraints) {
        Expression e;
        if (expressionFor(*c, root, e))
            expressions.emplace_back(c, std::move(e));
    }
    // Views first: fixed frames and intrinsic sizes go in before the constraints that read them.
    for (auto it = m_views.begin(); it != m_views.end();) {
        ViewRecord& r = it->second;
        Ref<View> view = r.view.lock();
        if (r.generation != m_generation || !view) {
            removeView(r);
            it = m_views.erase(it);
            continue;
        }
        // The root's frame is given from outside, so it is an input even when the root itself opts
        // into constraints.
        const bool fixed = view.get() == &root || view->translatesAutoresizingMaskIntoConstraints();
        // A view that changes sides starts without frame equations; updateFrame adds them again if
        // it is now fixed.
        if (fixed != r.fixed) {
            r.fixed = fixed;
            for (ConstraintID& id : r.frame) {
                m_solver.removeConstraint(id);
                id = ConstraintSolver::NoConstraint;
            }
        }
        r.depth = depthOf(*view);
        updateFrame(r, *view);
        updateIntrinsic(r, *view);
        ++it;
    }
    // Constraints of few variables first: a size or a fixed edge settles a variable before the
    // constraints relating it to others arrive, so the tableau's rows stay short.
    std::stable_sort(expressions.begin(), expressions.end(),
        [](const auto& a, const auto& b) { return a.second.terms.size() < b.second.terms.size(); });
    for (auto& [c, e] : expressions) {
        ConstraintRecord& r = m_constraints[c->objectID()];
        r.constraint = c;
        r.generation = m_generation;
        install(r, *c, std::move(e));
    }
    // What is left unstamped has left the tree or no longer yields an expression.
    for (auto it = m_constraints.begin(); it != m_constraints.end();) {
        if (it->second.generation != m_generation) {
            m_solver.removeConstraint(it->second.id);
            it = m_constraints.erase(it);
        } else {
            ++it;
        }
    }
    m_placed.clear();
    for (const auto& [key, r] : m_views) {
        if (!r.fixed)
            m_placed.push_back(key);
    }
    // Superviews come before their subviews, because setting a superview's frame may resize what
    // is inside it and the solved frame has to be written last. Equal depths fall back to the id
    // to keep the order repeatable.
    std::sort(m_placed.begin(), m_placed.end(), [this](std::uint64_t a, std::uint64_t b) {
        const ViewRecord& ra = m_views.at(a);
        const ViewRecord& rb = m_views.at(b);
        return ra.depth != rb.depth ? ra.depth < rb.depth : a < b;
    });
    // The full reading has just taken in the current constants and frames, so the queued changes
    // are already covered.
    m_structureChanged = false;
    m_changedConstants.clear();
    m_movedViews.clear();
}

void LayoutEngine::updateConstraint(const LayoutConstraint& constraint, View& root)
{
    auto it = m_constraints.find(constraint.objectID());
    Expression e;
    // A constraint that is not recorded yet, or whose items no longer fit under the root, cannot
    // be patched alone, so a full reading is asked for.
    if (it == m_constraints.end() || !expressionFor(constraint, root, e)) {
        m_structureChanged = true;
        return;
    }
    install(it->second, constraint, std::move(e));
}

// Writes frames only for the views the solver places. A setFrame here can shift fixed views below,
// which frameChanged then queues for another round.
void LayoutEngine::apply()
{
    for (std::uint64_t key : m_placed) {
        const ViewRecord& r = m_views.at(key);
        Ref<View> view = r.view.lock();
        if (!view)
            continue;
        const Rect frame = makeRect(snapped(m_solver.value(r.x)), snapped(m_solver.value(r.y)),
            snapped(m_solver.value(r.width)), snapped(m_solver.value(r.height)));
        view->setFrame(frame);
    }
}

// The limit of four rounds ends the work even if placing views keeps stirring up new changes;
// whatever is still pending then waits for the next call.
void LayoutEngine::layout(View& root)
{
    // Placing views may move the fixed views under them (autoresizing), which the next round reads.
    for (int round = 0; round < 4 && needsPass(); ++round) {
        if (m_structureChanged) {
            readStructure(root);
        } else {
            // The queue is emptied before the work starts, so changes noted while it runs land in
            // a new list and are neither lost nor added to the one being walked.
            auto constants = std::exchange(m_changedConstants, {});
            for (const Weak<LayoutConstraint>& weak : constants) {
                if (Ref<LayoutConstraint> c = weak.lock())
                    updateConstraint(*c, root);
            }
            auto moved = std::exchange(m_movedViews, {});
            for (const Weak<View>& weak : moved) {
                Ref<View> view = weak.lock();
                auto it = view ? m_views.find(view->objectID()) : m_views.end();
                if (it != m_views.end())
                    updateFrame(it->second, *view);
            }
            // A patch above may have found that it was not enough. The full reading then happens
            // in the same round, before any frame is written from a half-updated solver.
            if (m_structureChanged)
                readStructure(root);
        }
        apply();
    }
}

} // namespace plat
