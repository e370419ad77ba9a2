#pragma once

#include "Platform/Foundation/Forward.h"
#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Value.h"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace plat {

namespace predicate {
    struct Node;
}

/// A condition parsed from predicate-format text and evaluated against a value: an object (whose
/// keys are read by key-value coding), a dictionary (read by key) or a plain value. Formats come
/// from outside the program (states files of hosts and layouts), so the language is a small one:
///
///   literals     'text' or "text" (escapes \\ \' \" \n \t \r), 12, -3.5, 1e3, YES NO TRUE FALSE,
///                nil NULL, and aggregates of literals {1, 'a', nil}
///   operands     literals, SELF, key paths (name, name.sub, SELF.name)
///   comparisons  == = != <> < <= =< > >= => BETWEEN IN CONTAINS BEGINSWITH ENDSWITH LIKE MATCHES,
///                each optionally followed by [c] (case-insensitive), [d] (diacritic-insensitive)
///                or [cd]
///   compounds    NOT (!) binds tightest, then AND (&&), then OR (||); parentheses group;
///                TRUEPREDICATE and FALSEPREDICATE
///
/// Keywords are case-insensitive. Everything else is refused with a predicate-format exception:
/// function calls, SUBQUERY, CAST, ANY/ALL/NONE/SOME, variables ($name), format specifiers (%@),
/// arithmetic, subscripts, key-path operators (@count), regular expressions (MATCHES takes the
/// wildcard patterns of LIKE, as a quoted string of plain characters, "*" and "?"), formats longer
/// than `MaximumFormatBytes` and nesting (parentheses and NOTs) deeper than `MaximumNesting`.
///
/// Evaluation raises nothing for the data it meets:
/// - each step of a key path reads an object's key, or a dictionary's entry; a key the object does
///   not know, a missing entry and a step through any other value give nil (exceptions other than
///   the undefined-key one, from a getter that raises, pass through);
/// - == holds for nil and nil, numbers of equal value (YES is 1), strings of equal UTF-16 units
///   after the options' folding, and otherwise deeply equal values (objects by `isEqual`); != is
///   its negation;
/// - < <= > >= order numbers, strings (by UTF-16 units, after folding) and dates; anything else,
///   nil included, is false; BETWEEN {low, high} holds for low <= value <= high;
/// - IN holds when an array on the right holds the left value, or the left string occurs in the
///   right one; CONTAINS the other way round; BEGINSWITH and ENDSWITH take strings; the empty
///   string occurs in, begins and ends every string;
/// - LIKE and MATCHES match the whole string: "*" any run of characters, "?" one character. The
///   cost is linear in the text, never backtracking; patterns longer than 4096 characters
///   match nothing.
///
/// Immutable; safe to evaluate from any thread on values that thread may read.
class Predicate : public Object {
    PLAT_OBJECT(Predicate, Object)
public:
    static constexpr std::size_t MaximumFormatBytes = 4096;
    static constexpr int MaximumNesting = 64;

    /// Parses `format`. A refused format raises `ExceptionName::PredicateFormat` with a reason that
    /// quotes the format and says what was wrong at which byte offset.
    static Ref<Predicate> predicateWithFormat(std::string_view format);

    /// The text the predicate was made from.
    const std::string& predicateFormat() const { return m_format; }
    bool evaluateWithObject(const Value& object) const;

    /// The format.
    std::string description() const override;

protected:
    Predicate(std::string format, std::shared_ptr<const predicate::Node> root);

private:
    std::string m_format;
    std::shared_ptr<const predicate::Node> m_root;
};

} // namespace plat
