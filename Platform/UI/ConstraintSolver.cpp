/*
 * Solves linear equalities and inequalities with priorities by keeping a simplex tableau up to
 * date instead of starting afresh. addConstraint turns an expression into a row, finds a basic
 * symbol for it and lowers the objective, the weighted sum of the optional constraints' errors.
 * removeConstraint takes the marker out and optimizes again; setConstant and suggestValue shift
 * constants in the rows and repair them with the dual method. These steps rely on restricted basic
 * symbols being at least 0, up to rounding, between calls. value reads a variable straight from
 * its row's constant.
 */
#include "Platform/UI/ConstraintSolver.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <utility>

namespace plat {

namespace {

    // The tableau's symbols: the caller's variables (unrestricted), slacks of inequalities and
    // errors of optional constraints (both at least 0), and dummies that mark required equalities
    // (always 0). Symbol 0 stands for none.
    enum class SymbolType : std::uint8_t { None, External, Slack, Error, Dummy };
    using Symbol = std::uint32_t;
    constexpr Symbol NoSymbol = 0;

    constexpr double Epsilon = 1e-8;
    bool nearZero(double value)
    {
        return std::abs(value) < Epsilon;
    }

    // A linear row `constant + Σ coefficient·symbol`, its cells sorted by symbol. As a row of the
    // tableau it gives the value of its basic symbol; while being built it reads `0 = row`.
    class Row {
    public:
        using Cell = std::pair<Symbol, double>;

        double constant {};
        // Holds one cell for each symbol, in order: find searches by halves and the merge in
        // insert walks both lists in step, so a cell added out of order breaks both.
        std::vector<Cell> cells;

        double coefficientFor(Symbol symbol) const
        {
            auto it = find(symbol);
            return it != cells.end() && it->first == symbol ? it->second : 0.0;
        }
        void insert(Symbol symbol, double coefficient)
        {
            auto it = find(symbol);
            if (it != cells.end() && it->first == symbol) {
                it->second += coefficient;
                if (nearZero(it->second))
                    cells.erase(it);
            } else if (!nearZero(coefficient)) {
                cells.insert(it, { symbol, coefficient });
            }
        }
        // Adds `coefficient × other` in one merge of the two sorted cell lists.
        void insert(const Row& other, double coefficient)
        {
            constant += other.constant * coefficient;
            if (other.cells.empty())
                return;
            std::vector<Cell> merged;
            merged.reserve(cells.size() + other.cells.size());
            auto a = cells.begin();
            auto b = other.cells.begin();
            while (a != cells.end() || b != other.cells.end()) {
                // The smaller symbol goes next and equal symbols combine. Cells {1: 1, 3: 3} plus
                // 3 times {2: 1, 3: -1} give {1: 1, 2: 3}, as symbol 3 cancels out.
                if (b == other.cells.end() || (a != cells.end() && a->first < b->first)) {
                    merged.push_back(*a++);
                } else if (a == cells.end() || b->first < a->first) {
                    const double value = b->second * coefficient;
                    if (!nearZero(value))
                        merged.emplace_back(b->first, value);
                    ++b;
                } else {
                    const double value = a->second + b->second * coefficient;
                    if (!nearZero(value))
                        merged.emplace_back(a->first, value);
                    ++a;
                    ++b;
                }
            }
            cells = std::move(merged);
        }
        void remove(Symbol symbol)
        {
            auto it = find(symbol);
            if (it != cells.end() && it->first == symbol)
                cells.erase(it);
        }
        void reverseSign()
        {
            constant = -constant;
            for (Cell& cell : cells)
                cell.second = -cell.second;
        }
        // `0 = row` becomes `symbol = row'`.
        void solveFor(Symbol symbol)
        {
            // The symbol must be in the row, or this divides by 0. With 0 = -10 + 2x the factor is
            // -0.5 and the result x = 5.
            const double factor = -1.0 / coefficientFor(symbol);
            remove(symbol);
            constant *= factor;
            for (Cell& cell : cells)
                cell.second *= factor;
        }
        // `lhs = row` becomes `rhs = row'`.
        void solveFor(Symbol lhs, Symbol rhs)
        {
            // The row s = 100 - x is first read as 0 = 100 - x - s, then solved for x, giving x =
            // 100 - s.
            insert(lhs, -1.0);
            solveFor(rhs);
        }
        // Replaces `symbol` by the row that gives its value; answers whether it was there.
        bool substitute(Symbol symbol, const Row& row)
        {
            auto it = find(symbol);
            if (it == cells.end() || it->first != symbol)
                return false;
            // The coefficient is saved and the cell erased before the merge, which replaces the
            // cell list. With x = 5 - s, the row 2x + 1 turns into 11 - 2s.
            const double coefficient = it->second;
            cells.erase(it);
            insert(row, coefficient);
            return true;
        }

    private:
        std::vector<Cell>::iterator find(Symbol symbol)
        {
            return std::lower_bound(
                cells.begin(), cells.end(), symbol, [](const Cell& cell, Symbol s) { return cell.first < s; });
        }
        std::vector<Cell>::const_iterator find(Symbol symbol) const
        {
            return std::lower_bound(
                cells.begin(), cells.end(), symbol, [](const Cell& cell, Symbol s) { return cell.first < s; });
        }
    };

    // The symbols that carry one constraint: its marker (slack, error or dummy) and, for an optional
    // equality, the second error.
    struct Tag {
        Symbol marker = NoSymbol;
        Symbol other = NoSymbol;
    };

    // Records are kept after removal with alive false, so an id stays an index into constraints
    // and is not given out again until reset.
    struct ConstraintRecord {
        ConstraintSolver::Expression expression;
        ConstraintSolver::Relation relation {};
        double priority {};
        double weight {};
        Tag tag;
        bool alive {};
    };

    // Each 125 points of priority weigh ten times more; below 1 nothing is wished at all.
    double weightForPriority(double priority)
    {
        // Priority 0 weighs 1, 125 weighs 10 and 250 weighs 100. The weighted errors are summed
        // into one number, so many weak wishes can together outweigh a stronger one.
        return std::pow(10.0, std::clamp(priority, 0.0, 999.999) / 125.0);
    }

    bool isRequired(double priority)
    {
        return priority >= ConstraintSolver::RequiredPriority;
    }

} // namespace

// symbolTypes, symbolOwners and symbolsUsed are indexed by symbol and grow together in makeSymbol;
// their first entries fill the place of NoSymbol. A symbol is basic when it is a key of rows and
// parametric otherwise. Parametric symbols count as 0, so a row's constant is the value of its
// basic symbol. A basic symbol must not appear in the cells of a row or of the objective, which
// substitute sees to.
struct ConstraintSolver::Impl {
    std::vector<SymbolType> symbolTypes { SymbolType::None };
    std::vector<ConstraintID> symbolOwners { NoConstraint };
    // Whether the symbol was ever in a row of the tableau or the objective: a symbol that never
    // was needs no search of the rows when it becomes basic, which is the common case of a new
    // variable settled by its first constraint.
    std::vector<bool> symbolsUsed { false };
    std::vector<Symbol> variableSymbols;
    std::unordered_map<Symbol, Row> rows;
    std::vector<ConstraintRecord> constraints;
    std::unordered_map<Variable, ConstraintID> edits;
    // Basic symbols whose constants fell below 0. Entries can be out of date or repeated, so
    // dualOptimize checks each one again.
    std::vector<Symbol> infeasible;
    std::vector<ConstraintID> conflicts;
    Row objective;
    // The objective of phase one while a constraint enters through an artificial variable.
    std::unique_ptr<Row> artificial;
    std::size_t liveConstraints {};

    SymbolType type(Symbol symbol) const { return symbolTypes[symbol]; }
    bool isRestricted(Symbol symbol) const { return type(symbol) != SymbolType::External; }

    Symbol makeSymbol(SymbolType type, ConstraintID owner)
    {
        symbolTypes.push_back(type);
        symbolOwners.push_back(owner);
        symbolsUsed.push_back(false);
        return static_cast<Symbol>(symbolTypes.size() - 1);
    }

    // The constraint as a row over the parametric symbols, with its marker (and error) symbols.
    Row createRow(ConstraintID id, Tag& tag)
    {
        const ConstraintRecord& record = constraints[id];
        Row row;
        row.constant = record.expression.constant;
        for (const Term& term : record.expression.terms) {
            if (term.variable >= variableSymbols.size() || nearZero(term.coefficient))
                continue;
            const Symbol symbol = variableSymbols[term.variable];
            // A basic symbol left in the new row would break the tableau's form, so its own row is
            // put in its place.
            if (auto it = rows.find(symbol); it != rows.end())
                row.insert(it->second, term.coefficient);
            else
                row.insert(symbol, term.coefficient);
        }
        const bool required = isRequired(record.priority);
        if (record.relation == Relation::Equal) {
            if (required) {
                tag.marker = makeSymbol(SymbolType::Dummy, id);
                row.insert(tag.marker, 1.0);
            } else {
                tag.marker = makeSymbol(SymbolType::Error, id);
                tag.other = makeSymbol(SymbolType::Error, id);
                // For a wish of x = 50 the row reads 0 = x - 50 - marker + other: at x = 60 the
                // marker is 10, at x = 45 the other error is 5. Both weigh the same, so the cost
                // grows with the distance on either side.
                row.insert(tag.marker, -1.0);
                row.insert(tag.other, 1.0);
                objective.insert(tag.marker, record.weight);
                objective.insert(tag.other, record.weight);
                symbolsUsed[tag.marker] = symbolsUsed[tag.other] = true;
            }
        } else {
            // x - 100 <= 0 becomes 0 = x - 100 + slack, while a relation the other way subtracts
            // the slack. When optional, an error of the opposite sign takes up the overshoot, at
            // its weight.
            const double coefficient = record.relation == Relation::LessOrEqual ? 1.0 : -1.0;
            tag.marker = makeSymbol(SymbolType::Slack, id);
            row.insert(tag.marker, coefficient);
            if (!required) {
                tag.other = makeSymbol(SymbolType::Error, id);
                row.insert(tag.other, -coefficient);
                objective.insert(tag.other, record.weight);
                symbolsUsed[tag.other] = true;
            }
        }
        // The row equals 0, so its sign is free. A constant of at least 0 lets a restricted symbol
        // with a negative coefficient become basic with a valid value.
        if (row.constant < 0)
            row.reverseSign();
        return row;
    }

    // The coefficient of the marker in the constraint's own equation `0 = expression + μ·marker`.
    static double markerCoefficient(const ConstraintRecord& record)
    {
        if (record.relation == Relation::Equal)
            return isRequired(record.priority) ? 1.0 : -1.0;
        return record.relation == Relation::LessOrEqual ? 1.0 : -1.0;
    }

    Symbol chooseSubject(const Row& row, const Tag& tag) const
    {
        // A variable may take any value, so it is the easiest subject. Failing that, one of the
        // constraint's own new symbols will do when its coefficient is negative, as it then solves
        // to a value of at least 0. An optional constraint brings two symbols of opposite sign, so
        // one of them fits.
        for (const Row::Cell& cell : row.cells) {
            if (type(cell.first) == SymbolType::External)
                return cell.first;
        }
        for (Symbol candidate : { tag.marker, tag.other }) {
            if (candidate != NoSymbol && (type(candidate) == SymbolType::Slack || type(candidate) == SymbolType::Error)
                && row.coefficientFor(candidate) < 0)
                return candidate;
        }
        return NoSymbol;
    }

    bool allDummies(const Row& row) const
    {
        return std::all_of(row.cells.begin(), row.cells.end(),
            [this](const Row::Cell& cell) { return type(cell.first) == SymbolType::Dummy; });
    }

    // Names the required constraints whose symbols stand in the row. Optional ones are left out,
    // since they can give way; variables and the artificial symbol have no owner.
    void noteConflicts(const Row& row, ConstraintID adding)
    {
        for (const Row::Cell& cell : row.cells) {
            const ConstraintID owner = symbolOwners[cell.first];
            if (owner != NoConstraint && owner != adding && constraints[owner].alive
                && isRequired(constraints[owner].priority))
                conflicts.push_back(owner);
        }
    }

    void markUsed(const Row& row)
    {
        for (const Row::Cell& cell : row.cells)
            symbolsUsed[cell.first] = true;
    }

    void substitute(Symbol symbol, const Row& row)
    {
        // Marking comes before the early return, as the row's symbols enter the tableau through
        // the caller either way. Rows pushed below 0 are just noted here; the caller decides
        // whether to repair them or drop the list.
        markUsed(row);
        if (!symbolsUsed[symbol])
            return;
        for (auto& [basic, other] : rows) {
            if (other.substitute(symbol, row) && isRestricted(basic) && other.constant < 0)
                infeasible.push_back(basic);
        }
        objective.substitute(symbol, row);
        if (artificial)
            artificial->substitute(symbol, row);
    }

    void pivot(Symbol leaving, Symbol entering)
    {
        // The leaving row is taken out of the map and solved for the entering symbol, which must
        // have a coefficient in it. substitute runs before the move, because it reads the row.
        auto it = rows.find(leaving);
        Row row = std::move(it->second);
        rows.erase(it);
        row.solveFor(leaving, entering);
        substitute(entering, row);
        rows.emplace(entering, std::move(row));
    }

    // Primal simplex: pivots until no symbol of the objective can lower it. Entering symbols are
    // taken lowest first and ties of the ratio test broken by the lowest symbol, so it cannot cycle.
    void optimize(const Row& goal)
    {
        for (;;) {
            // goal is the objective or the artificial row inside this object, and pivot rewrites
            // it in place, so each round sees new coefficients. A copy would keep the old ones and
            // the loop would not notice its progress.
            Symbol entering = NoSymbol;
            for (const Row::Cell& cell : goal.cells) {
                // A restricted symbol at 0 can only grow, so a negative coefficient means that its
                // growth lowers the goal. Dummies must stay 0 and may not enter.
                if (type(cell.first) != SymbolType::Dummy && cell.second < 0) {
                    entering = cell.first;
                    break;
                }
            }
            if (entering == NoSymbol)
                return;
            Symbol leaving = NoSymbol;
            double ratio = std::numeric_limits<double>::max();
            for (const auto& [basic, row] : rows) {
                if (!isRestricted(basic))
                    continue;
                const double coefficient = row.coefficientFor(entering);
                if (coefficient >= 0)
                    continue;
                // How far the entering symbol can grow before this row reaches 0: 30 - 2e allows
                // 15 and 10 - e allows 10, so the second row leaves. Growing to 15 would send it
                // to -5.
                const double r = -row.constant / coefficient;
                if (r < ratio || (r == ratio && basic < leaving)) {
                    ratio = r;
                    leaving = basic;
                }
            }
            // An objective without a bound below cannot come from constraints of this form.
            if (leaving == NoSymbol)
                return;
            pivot(leaving, entering);
        }
    }

    // Dual simplex: restores the rows whose restricted basic symbol went below zero after a
    // constant changed, keeping the objective optimal. Answers false when a row cannot be made
    // feasible (the required constraints contradict one another).
    bool dualOptimize()
    {
        while (!infeasible.empty()) {
            const Symbol leaving = infeasible.back();
            infeasible.pop_back();
            auto it = rows.find(leaving);
            if (it == rows.end() || it->second.constant >= 0 || nearZero(it->second.constant))
                continue;
            Symbol entering = NoSymbol;
            double ratio = std::numeric_limits<double>::max();
            for (const Row::Cell& cell : it->second.cells) {
                if (cell.second <= 0 || type(cell.first) == SymbolType::Dummy)
                    continue;
                // A positive coefficient is needed to lift a negative row. For -10 + 2a + b with
                // objective coefficients 10 and 1 the ratios are 5 and 1, so b enters; entering a
                // would leave b with -4 in the objective, which would no longer be optimal.
                const double r = objective.coefficientFor(cell.first) / cell.second;
                if (r < ratio || (r == ratio && cell.first < entering)) {
                    ratio = r;
                    entering = cell.first;
                }
            }
            if (entering == NoSymbol) {
                infeasible.clear();
                return false;
            }
            pivot(leaving, entering);
        }
        return true;
    }

    // Adds a row that has no easy subject through an artificial variable driven to zero by
    // phase one. Answers false (the tableau as before, up to an equivalent basis) when the
    // artificial variable cannot reach zero.
    bool addWithArtificialVariable(const Row& row, ConstraintID id)
    {
        // The artificial symbol starts out basic with the row as its value, which createRow made
        // at least 0, so phase one begins from a feasible tableau.
        const Symbol art = makeSymbol(SymbolType::Slack, NoConstraint);
        markUsed(row);
        symbolsUsed[art] = true;
        rows.emplace(art, row);
        artificial = std::make_unique<Row>(row);
        optimize(*artificial);
        // With a required x <= 100 in place, a required x >= 120 gives the row 20 + s + t. No
        // coefficient is negative, so the least value is 20 and not 0, and the owner of s is noted
        // as a conflict.
        const bool success = nearZero(artificial->constant);
        if (!success)
            noteConflicts(*artificial, id);
        artificial.reset();
        if (!success) {
            // Take the artificial variable out again with its row, so the constraint leaves no trace.
            if (rows.find(art) == rows.end()) {
                const Symbol leaving = markerLeavingRow(art);
                if (leaving != NoSymbol)
                    pivot(leaving, art);
            }
            rows.erase(art);
            for (auto& [basic, other] : rows)
                other.remove(art);
            objective.remove(art);
            return false;
        }
        // The symbol may still be basic at 0. A row without cells says nothing more and is
        // dropped; otherwise a slack or error takes its place, which moves the values by no more
        // than rounding because the constant is near 0.
        if (auto it = rows.find(art); it != rows.end()) {
            Row artRow = std::move(it->second);
            rows.erase(it);
            if (!artRow.cells.empty()) {
                Symbol entering = NoSymbol;
                for (const Row::Cell& cell : artRow.cells) {
                    if (type(cell.first) == SymbolType::Slack || type(cell.first) == SymbolType::Error) {
                        entering = cell.first;
                        break;
                    }
                }
                if (entering == NoSymbol)
                    return false;
                artRow.solveFor(art, entering);
                substitute(entering, artRow);
                rows.emplace(entering, std::move(artRow));
            }
        }
        for (auto& [basic, other] : rows)
            other.remove(art);
        objective.remove(art);
        return true;
    }

    // The row to pivot a parametric marker into the basis with, keeping every restricted row
    // feasible: the tightest row where the marker's coefficient is negative, else the tightest
    // where it is positive, else a row of an unrestricted symbol.
    Symbol markerLeavingRow(Symbol marker) const
    {
        // Ties go to the lowest symbol, so that the choice does not depend on the order in which
        // the hash map is walked.
        double r1 = std::numeric_limits<double>::max();
        double r2 = r1;
        Symbol first = NoSymbol;
        Symbol second = NoSymbol;
        Symbol third = NoSymbol;
        for (const auto& [basic, row] : rows) {
            const double c = row.coefficientFor(marker);
            if (c == 0)
                continue;
            if (!isRestricted(basic)) {
                if (third == NoSymbol || basic < third)
                    third = basic;
            } else if (c < 0) {
                const double r = -row.constant / c;
                if (r < r1 || (r == r1 && basic < first)) {
                    r1 = r;
                    first = basic;
                }
            } else {
                const double r = row.constant / c;
                if (r < r2 || (r == r2 && basic < second)) {
                    r2 = r;
                    second = basic;
                }
            }
        }
        return first != NoSymbol ? first : second != NoSymbol ? second : third;
    }

    void removeMarkerEffects(Symbol marker, double weight)
    {
        // The error's weight went into the objective when the error was made. If the error is
        // basic, its row stands there in its place, so that row is taken back instead; this must
        // happen before the row is erased or pivoted.
        if (auto it = rows.find(marker); it != rows.end())
            objective.insert(it->second, -weight);
        else
            objective.insert(marker, -weight);
    }

    // Moves the constant of constraint `id` by `delta` in place: the marker stands for the
    // shifted one, so only the rows that hold it change.
    void shiftConstant(ConstraintID id, double delta)
    {
        const ConstraintRecord& record = constraints[id];
        // A required x - 10 = 0 stands as x = 10 - d. Setting the constant to -15 gives a delta
        // and a shift of -5; the marker's coefficient in the row is -1, so the row's constant
        // rises by 5 to 15.
        const double shift = delta / markerCoefficient(record);
        const Symbol marker = record.tag.marker;
        if (auto it = rows.find(marker); it != rows.end()) {
            it->second.constant -= shift;
            if (it->second.constant < 0)
                infeasible.push_back(marker);
            return;
        }
        if (record.tag.other != NoSymbol) {
            // The error of an optional constraint carries the marker's opposite sign.
            if (auto it = rows.find(record.tag.other); it != rows.end()) {
                it->second.constant += shift;
                if (it->second.constant < 0)
                    infeasible.push_back(record.tag.other);
                return;
            }
        }
        for (auto& [basic, row] : rows) {
            const double c = row.coefficientFor(marker);
            if (c == 0)
                continue;
            row.constant += c * shift;
            if (isRestricted(basic) && row.constant < 0)
                infeasible.push_back(basic);
        }
    }

    void pushAllInfeasible()
    {
        infeasible.clear();
        for (const auto& [basic, row] : rows) {
            if (isRestricted(basic) && row.constant < 0 && !nearZero(row.constant))
                infeasible.push_back(basic);
        }
        // dualOptimize takes from the back, so descending order hands it the lowest symbol first,
        // whatever order the map was walked in.
        std::sort(infeasible.begin(), infeasible.end(), std::greater<>());
    }
};

ConstraintSolver::ConstraintSolver()
    : m_impl(std::make_unique<Impl>())
{
}

ConstraintSolver::~ConstraintSolver() = default;

ConstraintSolver::Variable ConstraintSolver::addVariable()
{
    const auto variable = static_cast<Variable>(m_impl->variableSymbols.size());
    m_impl->variableSymbols.push_back(m_impl->makeSymbol(SymbolType::External, NoConstraint));
    return variable;
}

std::size_t ConstraintSolver::variableCount() const
{
    return m_impl->variableSymbols.size();
}

ConstraintSolver::ConstraintID ConstraintSolver::addConstraint(
    const Expression& expression, Relation relation, double priority, Result* result)
{
    Impl& d = *m_impl;
    d.conflicts.clear();
    const auto id = static_cast<ConstraintID>(d.constraints.size());
    // NaN would pass through the clamp unchanged, so it is caught first and counts as 0.
    const double clamped = std::isnan(priority) ? 0.0 : std::clamp(priority, 0.0, RequiredPriority);
    d.constraints.push_back({ expression, relation, clamped, weightForPriority(clamped), {}, true });
    Tag tag;
    Row row = d.createRow(id, tag);
    d.constraints[id].tag = tag;

    // The record stays in the list, marked dead. A conflict may have been noted twice, from the
    // row and again after phase one, so the list is sorted and made unique.
    auto refuse = [&] {
        d.constraints[id].alive = false;
        for (Symbol symbol : { tag.marker, tag.other }) {
            if (symbol != NoSymbol && d.type(symbol) == SymbolType::Error)
                d.objective.remove(symbol);
        }
        d.conflicts.erase(std::remove(d.conflicts.begin(), d.conflicts.end(), id), d.conflicts.end());
        std::sort(d.conflicts.begin(), d.conflicts.end());
        d.conflicts.erase(std::unique(d.conflicts.begin(), d.conflicts.end()), d.conflicts.end());
        if (result)
            *result = Result::Unsatisfiable;
        return NoConstraint;
    };

    Symbol subject = d.chooseSubject(row, tag);
    // Such a row is left when required equalities already settle everything in it. After x = 10,
    // adding x = 20 leaves a constant of 10 and is refused; adding x = 10 again leaves 0 and
    // enters with its own dummy as the basic symbol, so it can still be removed by its id.
    if (subject == NoSymbol && d.allDummies(row)) {
        if (!nearZero(row.constant)) {
            d.noteConflicts(row, id);
            return refuse();
        }
        subject = tag.marker;
    }
    if (subject == NoSymbol) {
        d.noteConflicts(row, id);
        if (!d.addWithArtificialVariable(row, id))
            return refuse();
        d.conflicts.clear();
    } else {
        row.solveFor(subject);
        d.substitute(subject, row);
        d.rows.emplace(subject, std::move(row));
    }
    d.optimize(d.objective);
    // Primal pivots keep every row feasible; what `substitute` noted on the way is rounding.
    d.infeasible.clear();
    ++d.liveConstraints;
    if (result)
        *result = Result::Added;
    return id;
}

const std::vector<ConstraintSolver::ConstraintID>& ConstraintSolver::lastConflicts() const
{
    // The next addConstraint, also one made by addEditVariable, empties this list and reset
    // destroys it; callers that need it longer must copy it.
    return m_impl->conflicts;
}

bool ConstraintSolver::hasConstraint(ConstraintID constraint) const
{
    return constraint < m_impl->constraints.size() && m_impl->constraints[constraint].alive;
}

std::size_t ConstraintSolver::constraintCount() const
{
    return m_impl->liveConstraints;
}

void ConstraintSolver::removeConstraint(ConstraintID constraint)
{
    Impl& d = *m_impl;
    if (!hasConstraint(constraint))
        return;
    ConstraintRecord& record = d.constraints[constraint];
    record.alive = false;
    --d.liveConstraints;
    for (Symbol symbol : { record.tag.marker, record.tag.other }) {
        if (symbol != NoSymbol && d.type(symbol) == SymbolType::Error)
            d.removeMarkerEffects(symbol, record.weight);
    }
    const Symbol marker = record.tag.marker;
    if (auto it = d.rows.find(marker); it != d.rows.end()) {
        d.rows.erase(it);
    } else if (const Symbol leaving = d.markerLeavingRow(marker); leaving != NoSymbol) {
        // A parametric marker may stand in several rows. Making it basic gathers it into one row,
        // which is then not stored again, and the constraint goes with it.
        auto row = d.rows.find(leaving);
        Row taken = std::move(row->second);
        d.rows.erase(row);
        taken.solveFor(leaving, marker);
        d.substitute(marker, taken);
    }
    d.optimize(d.objective);
    d.infeasible.clear();
}

bool ConstraintSolver::setConstant(ConstraintID constraint, double constant)
{
    Impl& d = *m_impl;
    if (!hasConstraint(constraint) || !std::isfinite(constant))
        return false;
    const double delta = constant - d.constraints[constraint].expression.constant;
    if (delta == 0)
        return true;
    d.shiftConstant(constraint, delta);
    if (d.dualOptimize()) {
        d.constraints[constraint].expression.constant = constant;
        return true;
    }
    // shiftConstant works whether the marker is basic or not, so the opposite shift takes the
    // change back even after pivots altered the basis. The stored constant was not touched yet.
    // Every row is checked again because the failed run emptied the list.
    d.shiftConstant(constraint, -delta);
    d.pushAllInfeasible();
    d.dualOptimize();
    return false;
}

double ConstraintSolver::constant(ConstraintID constraint) const
{
    return constraint < m_impl->constraints.size() ? m_impl->constraints[constraint].expression.constant : 0.0;
}

bool ConstraintSolver::addEditVariable(Variable variable, double priority)
{
    Impl& d = *m_impl;
    if (variable >= d.variableSymbols.size() || d.edits.contains(variable))
        return false;
    // An edit must stay optional, so that a value outside what the required constraints allow
    // leaves an error and not a contradiction.
    const double clamped = std::min(std::isnan(priority) ? 0.0 : priority, RequiredPriority - 1);
    const ConstraintID id = addConstraint({ { { variable, 1.0 } }, 0.0 }, Relation::Equal, clamped);
    d.edits.emplace(variable, id);
    return true;
}

void ConstraintSolver::removeEditVariable(Variable variable)
{
    auto it = m_impl->edits.find(variable);
    if (it == m_impl->edits.end())
        return;
    const ConstraintID id = it->second;
    m_impl->edits.erase(it);
    removeConstraint(id);
}

bool ConstraintSolver::hasEditVariable(Variable variable) const
{
    return m_impl->edits.contains(variable);
}

void ConstraintSolver::suggestValue(Variable variable, double value)
{
    auto it = m_impl->edits.find(variable);
    // The edit reads variable + constant = 0, so wishing for 40 means the constant -40. Without an
    // edit for the variable the call does nothing.
    if (it != m_impl->edits.end())
        setConstant(it->second, -value);
}

double ConstraintSolver::value(Variable variable) const
{
    if (variable >= m_impl->variableSymbols.size())
        return 0.0;
    auto it = m_impl->rows.find(m_impl->variableSymbols[variable]);
    // A variable without a row is parametric and so 0, as is one that no constraint mentions.
    return it == m_impl->rows.end() ? 0.0 : it->second.constant;
}

void ConstraintSolver::reset()
{
    // Variables and ids handed out before no longer hold; numbering starts anew.
    m_impl = std::make_unique<Impl>();
}

} // namespace plat
