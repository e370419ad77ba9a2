/*
 * Decides whether a parsed condition holds for a value. A predicate keeps its source text and an
 * immutable tree; evaluating walks the tree from the root, and each comparison it reaches reads
 * both operands, from a constant, the object itself or a key path, before applying its operator. A
 * missing key becomes null, and values without a common order make the ordering operators false.
 * Strings are folded by the comparison's options before they are compared.
 */
#include "Platform/Foundation/Predicate.h"

#include "Platform/Foundation/Exception.h"
#include "Platform/Foundation/Internal/PredicateTree.h"
#include "Platform/Foundation/Text.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace plat {

PLAT_DEFINE_CLASS(Predicate)

namespace predicate {

    namespace {

        // A key path has to hold at least one key, since the first is read unconditionally. The
        // walk stops at the first null, so for `a.b.c` a null `b` ends it without asking for `c`.
        Value read(const Operand& operand, const Value& object)
        {
            switch (operand.kind) {
            case Operand::Kind::Constant:
                return operand.constant;
            case Operand::Kind::Self:
                return object;
            case Operand::Kind::KeyPath:
                break;
            }
            Value value = valueForKeyOf(object, operand.keys.front());
            for (std::size_t i = 1; i < operand.keys.size() && !value.isNull(); ++i)
                value = valueForKeyOf(value, operand.keys[i]);
            return value;
        }

        // Folding applies only when both sides are strings. Any other pair is left to the `==` of
        // Value, so the options do not reach strings nested in arrays.
        bool equal(const Value& a, const Value& b, Folding folding)
        {
            if (a.isString() && b.isString())
                return fold(*a.stringIf(), folding) == fold(*b.stringIf(), folding);
            return a == b;
        }

        int sign(auto a, auto b)
        {
            return a < b ? -1 : a > b ? 1 : 0;
        }

        // A missing order fails every test, so neither `<` nor `>=` holds for a number and a
        // string; the two are not negations of each other.
        bool holds(std::optional<int> ordering, bool (*test)(int))
        {
            return ordering && test(*ordering);
        }

        bool anyEqual(const Array& elements, const Value& value, Folding folding)
        {
            return std::any_of(
                elements.begin(), elements.end(), [&](const Value& element) { return equal(element, value, folding); });
        }

        /// Whether `needle` occurs in `text`, both strings; false for anything else.
        bool occursIn(const Value& needle, const Value& text, Folding folding)
        {
            if (!needle.isString() || !text.isString())
                return false;
            return fold(*text.stringIf(), folding).find(fold(*needle.stringIf(), folding)) != std::string::npos;
        }

        bool compareValues(const Node& node, const Value& left, const Value& right)
        {
            const Folding folding = node.folding;
            switch (node.op) {
            case Operator::Equal:
                return equal(left, right, folding);
            case Operator::NotEqual:
                return !equal(left, right, folding);
            case Operator::Less:
                return holds(orderOfValues(left, right, folding), [](int o) { return o < 0; });
            case Operator::LessOrEqual:
                return holds(orderOfValues(left, right, folding), [](int o) { return o <= 0; });
            case Operator::Greater:
                return holds(orderOfValues(left, right, folding), [](int o) { return o > 0; });
            case Operator::GreaterOrEqual:
                return holds(orderOfValues(left, right, folding), [](int o) { return o >= 0; });
            // Both bounds are included, and a right side that is not an array of exactly two
            // answers false. For 5 and {1, 10} the orders are 1 and -1, so both tests pass.
            case Operator::Between:
                return right.isArray() && right.count() == 2
                    && holds(orderOfValues(left, right[std::size_t(0)], folding), [](int o) { return o >= 0; })
                    && holds(orderOfValues(left, right[std::size_t(1)], folding), [](int o) { return o <= 0; });
            // An array on the right is searched for an equal element; substring search is tried
            // only when there is no array. `Contains` does the same with the sides swapped.
            case Operator::In:
                if (const Array* elements = right.arrayIf())
                    return anyEqual(*elements, left, folding);
                return occursIn(left, right, folding);
            case Operator::Contains:
                if (const Array* elements = left.arrayIf())
                    return anyEqual(*elements, right, folding);
                return occursIn(right, left, folding);
            case Operator::BeginsWith:
                return left.isString() && right.isString()
                    && fold(*left.stringIf(), folding).starts_with(fold(*right.stringIf(), folding));
            case Operator::EndsWith:
                return left.isString() && right.isString()
                    && fold(*left.stringIf(), folding).ends_with(fold(*right.stringIf(), folding));
            case Operator::Like:
            case Operator::Matches:
                if (!left.isString())
                    return false;
                // A ready pattern is used as it stands while the text is folded, so it has to be
                // made from folded characters. Without one, the right value is folded and compiled
                // anew on each evaluation.
                if (node.pattern)
                    return node.pattern->matches(fold(*left.stringIf(), folding));
                return right.isString()
                    && WildcardPattern(fold(*right.stringIf(), folding)).matches(fold(*left.stringIf(), folding));
            }
            return false;
        }

        // Recurses through the tree and stops as soon as an And or Or is decided, so later
        // children may not be read. An And without children is true, an Or without children false;
        // a Not needs a child.
        bool evaluate(const Node& node, const Value& object)
        {
            switch (node.kind) {
            case Node::Kind::True:
                return true;
            case Node::Kind::False:
                return false;
            case Node::Kind::Not:
                return !evaluate(*node.children.front(), object);
            case Node::Kind::And:
                return std::all_of(node.children.begin(), node.children.end(),
                    [&](const auto& child) { return evaluate(*child, object); });
            case Node::Kind::Or:
                return std::any_of(node.children.begin(), node.children.end(),
                    [&](const auto& child) { return evaluate(*child, object); });
            case Node::Kind::Comparison:
                return compareValues(node, read(node.left, object), read(node.right, object));
            }
            return false;
        }

    } // namespace

    // Takes one step of a key path. Only the undefined-key exception turns into null; others are
    // rethrown, so a failing getter is not mistaken for a missing key.
    Value valueForKeyOf(const Value& value, const std::string& key)
    {
        if (Object* object = value.objectIf()) {
            try {
                return object->valueForKey(key);
            } catch (const Exception& exception) {
                if (exception.name() != ExceptionName::UndefinedKey)
                    throw;
                return {};
            }
        }
        if (const Value* entry = value.find(key))
            return *entry;
        return {};
    }

    // The result's sign gives the order; nullopt means the two have no common order, as with a
    // number and a date, or that one of them is NaN.
    std::optional<int> orderOfValues(const Value& a, const Value& b, Folding folding)
    {
        if (a.isNumber() && b.isNumber()) {
            // Integers are compared as integers, because above 2^53 two different ones can become
            // the same double.
            if (!a.isReal() && !b.isReal()) {
                // Unsigned values are stored as such only beyond the signed range.
                bool aUnsigned = a.type() == Value::Type::Unsigned;
                bool bUnsigned = b.type() == Value::Type::Unsigned;
                // A lone unsigned value is therefore the greater one: 9223372036854775808 against
                // -1 gives 1, without a conversion that would wrap the -1.
                if (aUnsigned || bUnsigned)
                    return aUnsigned && bUnsigned ? sign(a.unsignedValue(), b.unsignedValue()) : aUnsigned ? 1 : -1;
                return sign(a.integerValue(), b.integerValue());
            }
            double x = a.doubleValue();
            double y = b.doubleValue();
            if (std::isnan(x) || std::isnan(y))
                return std::nullopt;
            return sign(x, y);
        }
        if (a.isString() && b.isString())
            return static_cast<int>(compare(fold(*a.stringIf(), folding), fold(*b.stringIf(), folding)));
        if (a.isDate() && b.isDate())
            return sign(a.dateIf()->secondsSinceReferenceDate, b.dateIf()->secondsSinceReferenceDate);
        return std::nullopt;
    }

} // namespace predicate

// `root` must not be null: evaluating dereferences it without a test.
Predicate::Predicate(std::string format, std::shared_ptr<const predicate::Node> root)
    : m_format(std::move(format))
    , m_root(std::move(root))
{
}

Ref<Predicate> Predicate::predicateWithFormat(std::string_view format)
{
    // Parsing comes first, so a format that raises creates no object.
    std::shared_ptr<const predicate::Node> root = predicate::parse(format);
    return makeObject<Predicate>(std::string(format), std::move(root));
}

bool Predicate::evaluateWithObject(const Value& object) const
{
    return predicate::evaluate(*m_root, object);
}

std::string Predicate::description() const
{
    return m_format;
}

} // namespace plat
