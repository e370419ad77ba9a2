/*
 * Tests predicate format strings from parsing to evaluation. Accepted formats are evaluated
 * against a subject and compared with an expected truth value, while refused ones must raise with
 * a given reason. evaluate() joins the two steps and checkRows() runs a table of formats against
 * one subject, often the Clip from makeClip(), whose keys are declared once on its class. The
 * wildcard matcher is also called directly, against a plain reference table and on long inputs.
 */
#include "Platform/Foundation/Predicate.h"
#include "Platform/Foundation/Class.h"
#include "Platform/Foundation/Exception.h"
#include "Platform/Foundation/Internal/PredicateMatching.h"
#include "Platform/Foundation/Object.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

using plat::Predicate;
using plat::Value;

/// A subject with one key of each kind the comparisons meet.
class Clip : public plat::Object {
    PLAT_OBJECT(Clip, plat::Object)
public:
    static plat::Ref<Clip> create() { return plat::makeObject<Clip>(); }

    std::string name() const { return m_name; }
    void setName(std::string name) { m_name = std::move(name); }
    // A key without an entry gives a default Value, which predicates see as nil. That is how a
    // declared key such as "nothing" reads nil without raising.
    Value value(const std::string& key) const { return m_values.count(key) ? m_values.at(key) : Value(); }
    plat::Ref<Clip> child() const { return m_child; }
    void setChild(plat::Ref<Clip> child) { m_child = std::move(child); }

    // Public so that a test can change single entries after makeClip(), as the long-pattern test
    // does with "pattern".
    plat::Dictionary m_values;

protected:
    Clip() = default;

private:
    std::string m_name;
    plat::Ref<Clip> m_child;
};
PLAT_DEFINE_CLASS(Clip)

void declareClipKeys()
{
    // The lambda runs once, when the static is initialized. Properties belong to the class and not
    // to an instance, so declaring them for each new clip would repeat the same work on shared
    // state.
    static bool s_done = [] {
        const plat::Class& cls = Clip::staticClass();
        cls.addProperty("name", &Clip::name, &Clip::setName);
        cls.addProperty("child", &Clip::child, &Clip::setChild);
        // Each getter captures its own copy of the key pointer, which stays valid because it
        // points to a string literal. The cast inside relies on these properties being declared on
        // Clip, so that the object passed in is a Clip.
        for (const char* key : { "count", "ratio", "enabled", "tags", "info", "nothing", "accent", "pattern" })
            cls.addProperty(key, [key](const plat::Object& clip) { return static_cast<const Clip&>(clip).value(key); });
        // The return type is spelled out because the body has no return statement to deduce it
        // from. This getter lets a test tell an exception raised by a property from a key that is
        // merely unknown.
        cls.addProperty("exploding", [](const plat::Object&) -> Value {
            plat::Exception::raise(std::string(plat::ExceptionName::InvalidArgument), "exploding getter");
        });
        return true;
    }();
    (void)s_done;
}

plat::Ref<Clip> makeClip()
{
    // Comes first, since a predicate can find these keys only after they are declared on the
    // class.
    declareClipKeys();
    auto clip = Clip::create();
    clip->setName("Clip");
    // Covers an integer, a real, a bool, a mixed array, a nested dictionary and a string with a
    // two-byte character. The declared keys "nothing" and "pattern" are left out on purpose, so
    // they read nil until a test fills them.
    clip->m_values = {
        { "count", 3 },
        { "ratio", 0.5 },
        { "enabled", true },
        { "tags", plat::Array { "a", "b", 7 } },
        { "info", plat::Dictionary { { "kind", "video" }, { "rate", 25 } } },
        { "accent", "Caf\xC3\xA9" },
    };
    // The inner clip has a name but no values and no child, enough for key paths of two steps.
    auto inner = Clip::create();
    inner->setName("Inner");
    clip->setChild(inner);
    return clip;
}

bool evaluate(std::string_view format, const Value& object)
{
    // Parsing happens on every call, and a refused format raises before the object is looked at.
    // In a table of expected results such a row therefore ends the test with an exception instead
    // of counting as false.
    return Predicate::predicateWithFormat(format)->evaluateWithObject(object);
}

struct Row {
    const char* name;
    const char* format;
    bool expected;
};

// The subject is built once by the caller and shared by the rows, while each format is parsed
// afresh. The trace carries the format itself, since the row name alone would not show what
// failed.
void checkRows(const std::vector<Row>& rows, const Value& subject)
{
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.name) + ": " + row.format);
        EXPECT_EQ(evaluate(row.format, subject), row.expected);
    }
}

TEST(PredicateTest, LiteralsAndKeyPathsAgainstAnObject)
{
    // In the escapes row the left literal reaches the parser with backslash sequences still in it,
    // while the right one holds a real newline and a bare apostrophe, so equality proves the
    // parser resolved the escapes. A key path never fails for want of a value: an unknown key, a
    // step past nil and a step into a string such as name.length all read nil.
    checkRows(
        {
            // Literals.
            { "single-quoted string", "'abc' == \"abc\"", true },
            { "escapes", "'it\\'s\\n' == \"it's\n\"", true },
            { "integer and real", "1e3 == 1000", true },
            { "negative real", "-3.5 < -3", true },
            { "YES is TRUE and 1", "YES == TRUE AND yes == 1", true },
            { "NO is FALSE and 0", "NO == FALSE AND false == 0", true },
            { "nil is NULL", "nil == NULL", true },
            { "keywords in any case", "TruePredicate and not falsepredicate", true },
            // Key paths.
            { "string key", "name == 'Clip'", true },
            { "through an object", "child.name == 'Inner'", true },
            { "through a dictionary", "info.kind == 'video' AND info.rate == 25", true },
            { "SELF and a key", "SELF.name == 'Clip'", true },
            { "unknown key answers nil", "missing == nil", true },
            { "unknown key of an object on the way", "child.missing == nil", true },
            { "missing dictionary entry", "info.absent == nil", true },
            { "a step through a string", "name.length == nil", true },
            { "a step past nil", "nothing.deeper == nil", true },
            { "two key paths", "child.name != name", true },
        },
        makeClip());
}

// Operands of different kinds do not raise. They are unequal, so "name != 5" holds, and they have
// no order, so "count < 'a'" is false. Numbers are one kind, which makes 3 equal to 3.0 and true
// equal to 1.
TEST(PredicateTest, EveryOperatorWithItsOptions)
{
    // The options fold both sides: [c] removes case and [d] removes marks, whether é is one code
    // point or an e with a combining accent. Without options strings compare by units, so 'B' <
    // 'a' holds, but with [c] it becomes b against a and fails. BETWEEN includes its bounds, as
    // {3, 3} shows for 3. LIKE has to cover the whole string: 'Cli' does not match Clip, and ?
    // takes one code point, so 'Caf?' matches although é is two bytes.
    checkRows(
        {
            // Equality: numbers by value, strings by units, kinds never mix.
            { "==", "count == 3", true },
            { "=", "count = 3", true },
            { "!=", "count != 4", true },
            { "<>", "count <> 3", false },
            { "integer equals real", "count == 3.0", true },
            { "bool equals one", "enabled == 1", true },
            { "string is no number", "name == 5", false },
            { "string differs from number", "name != 5", true },
            { "arrays deeply", "tags == {'a', 'b', 7}", true },
            { "case differs", "name == 'clip'", false },
            { "[c]", "name ==[c] 'cLIP'", true },
            { "[d] ignores marks", "accent ==[d] 'Cafe'", true },
            { "marks count without [d]", "accent == 'Cafe'", false },
            { "[d] keeps case", "accent ==[d] 'cafe'", false },
            { "[cd]", "accent ==[cd] 'CAFE'", true },
            { "[dc]", "accent !=[dc] 'CAFE'", false },
            { "[d] drops combining marks", "'Cafe\xCC\x81' ==[d] 'Cafe'", true },
            // Order.
            { "<", "count < 4", true },
            { "< is strict", "count < 3", false },
            { "> is strict", "count > 3", false },
            { "<= from below", "count <= 2", false },
            { ">= from above", "count >= 4", false },
            { "<=", "count <= 3", true },
            { "=<", "count =< 2", false },
            { ">", "ratio > 0.25", true },
            { ">=", "ratio >= 0.5", true },
            { "=>", "count => 4", false },
            { "strings by units", "'B' < 'a'", true },
            { "strings with [c]", "'B' <[c] 'a'", false },
            { "no order between kinds", "count < 'a'", false },
            { "BETWEEN", "count BETWEEN {1, 5}", true },
            { "BETWEEN inclusive", "count BETWEEN {3, 3}", true },
            { "BETWEEN outside", "count BETWEEN {4, 5}", false },
            { "BETWEEN strings", "name BETWEEN {'A', 'D'}", true },
            { "BETWEEN a non-array key", "count BETWEEN name", false },
            // Collections and text.
            { "IN an aggregate", "count IN {1, 2, 3}", true },
            { "IN an array key", "'b' IN tags", true },
            { "IN a string", "'li' IN name", true },
            { "IN with [c]", "'LI' IN[c] name", true },
            { "IN a number", "3 IN count", false },
            { "CONTAINS element", "tags CONTAINS 7", true },
            { "CONTAINS substring", "name CONTAINS 'li'", true },
            { "CONTAINS [c]", "name CONTAINS[c] 'LI'", true },
            { "CONTAINS the empty string", "name CONTAINS ''", true },
            { "CONTAINS on a number", "count CONTAINS 3", false },
            { "BEGINSWITH", "name BEGINSWITH 'Cl'", true },
            { "BEGINSWITH [c]", "name BEGINSWITH[c] 'cl'", true },
            { "BEGINSWITH ''", "name BEGINSWITH ''", true },
            { "ENDSWITH", "name ENDSWITH 'ip'", true },
            { "ENDSWITH [cd]", "accent ENDSWITH[cd] 'FE'", true },
            { "ENDSWITH a number", "name ENDSWITH 1", false },
            // Wildcards.
            { "LIKE star", "name LIKE 'C*p'", true },
            { "LIKE question mark", "name LIKE 'C?ip'", true },
            { "LIKE is whole-string", "name LIKE 'Cli'", false },
            { "LIKE any", "name LIKE '*'", true },
            { "LIKE empty pattern", "name LIKE ''", false },
            { "LIKE empty against empty", "'' LIKE ''", true },
            { "LIKE stars in a row", "name LIKE '**i**'", true },
            { "LIKE several stars", "name LIKE 'C*i*p*'", true },
            { "LIKE case", "name LIKE 'c*'", false },
            { "LIKE [c]", "name LIKE[c] 'c*'", true },
            { "LIKE [d] on the pattern too", "'Cafe' LIKE[d] 'Caf\xC3\xA9'", true },
            { "LIKE one character is one code point", "accent LIKE 'Caf?'", true },
            { "LIKE a nil pattern", "'aXb' LIKE pattern", false },
            { "MATCHES wildcards", "name MATCHES 'C*'", true },
            { "MATCHES [c]", "name MATCHES[c] '?LIP'", true },
        },
        makeClip());
}

TEST(PredicateTest, PrecedenceOfNotAndOr)
{
    // The constants are chosen so that a wrong grouping shows. In the first row AND binds first,
    // giving TRUE OR FALSE, which is true; reading from left to right would give TRUE AND FALSE,
    // which is false. In "NOT SELF == 1" the nil subject makes the comparison false and NOT turns
    // it true, so NOT takes the whole comparison and not just SELF.
    checkRows(
        {
            { "AND before OR", "TRUEPREDICATE OR TRUEPREDICATE AND FALSEPREDICATE", true },
            { "AND before OR, other side", "FALSEPREDICATE AND TRUEPREDICATE OR TRUEPREDICATE", true },
            { "parentheses first", "(TRUEPREDICATE OR TRUEPREDICATE) AND FALSEPREDICATE", false },
            { "NOT before AND", "NOT TRUEPREDICATE AND FALSEPREDICATE", false },
            { "NOT before OR", "NOT FALSEPREDICATE OR FALSEPREDICATE", true },
            { "NOT of a group", "NOT (FALSEPREDICATE OR TRUEPREDICATE)", false },
            { "symbols", "! FALSEPREDICATE && TRUEPREDICATE || FALSEPREDICATE", true },
            { "double NOT", "NOT NOT TRUEPREDICATE", true },
            { "chains", "TRUEPREDICATE AND TRUEPREDICATE AND FALSEPREDICATE OR FALSEPREDICATE", false },
            { "NOT before a comparison", "NOT SELF == 1", true },
        },
        Value());
}

TEST(PredicateTest, NilOnEitherSide)
{
    auto clip = makeClip();
    // Nil takes part in equality but in no order: "nothing < 1" and "nothing >= 1" are both false,
    // so one is not the negation of the other. Text operators are false for nil even with '' or
    // '*', which accept any real string. IN compares by equality, so nil is found in an aggregate
    // that lists nil.
    checkRows(
        {
            { "nil equals nil", "nothing == nil", true },
            { "nil is not unequal to nil", "nothing != nil", false },
            { "nil is no zero", "nothing == 0", false },
            { "nil is no empty string", "nothing == ''", false },
            { "nil against a value", "nothing != 1", true },
            { "nil orders with nothing", "nothing < 1 OR nothing >= 1 OR 1 > nothing", false },
            { "nil BETWEEN", "nothing BETWEEN {0, 1}", false },
            { "nil IN", "nothing IN {1, 'a'}", false },
            { "nil in an aggregate with nil", "nothing IN {1, nil}", true },
            { "IN nil", "'a' IN nothing", false },
            { "nil CONTAINS", "nothing CONTAINS 'a'", false },
            { "nil BEGINSWITH", "nothing BEGINSWITH ''", false },
            { "nil ENDSWITH", "nothing ENDSWITH ''", false },
            { "nil LIKE", "nothing LIKE '*'", false },
            { "nil MATCHES", "nothing MATCHES '*'", false },
        },
        clip);
    // A nil subject: SELF is nil and every key reads nil.
    EXPECT_TRUE(evaluate("SELF == nil AND name == nil", Value()));
    // Inequality with nil on both sides is false as well, so it stays the exact opposite of
    // equality.
    EXPECT_FALSE(evaluate("SELF != nil", Value()));
}

TEST(PredicateTest, PlainAndDictionarySubjects)
{
    // The subject need not be an object with declared properties. SELF stands for the bare value,
    // and a dictionary answers with its own entries.
    EXPECT_TRUE(evaluate("SELF == 5", 5));
    EXPECT_TRUE(evaluate("SELF BEGINSWITH 'Time'", "Timeline"));
    EXPECT_TRUE(evaluate("kind == 'video' AND rate > 24", plat::Dictionary { { "kind", "video" }, { "rate", 25 } }));
    EXPECT_TRUE(evaluate("kind == nil", 5)); // no keys on a number
    // Integers beyond the signed range still order above every signed one.
    EXPECT_TRUE(evaluate("SELF > 9223372036854775807", Value(std::numeric_limits<std::uint64_t>::max())));
    // An integer and a real are compared by numeric value, and the sign must be kept: -1 read as
    // unsigned would be far above 0.5.
    EXPECT_TRUE(evaluate("SELF < 0.5", Value(-1)));
}

TEST(PredicateTest, KeepsItsFormatAndLetsOtherExceptionsThrough)
{
    auto predicate = Predicate::predicateWithFormat("name == 'Clip'");
    // The text comes back exactly as it was given, with its quotes and spacing, and description()
    // shows the same.
    EXPECT_EQ(predicate->predicateFormat(), "name == 'Clip'");
    EXPECT_EQ(predicate->description(), "name == 'Clip'");
    try {
        // Unknown keys read nil, but that leniency must not extend to errors from a getter that
        // exists. Its exception has to arrive with its own name instead of turning the comparison
        // into "nil == 1".
        evaluate("exploding == 1", makeClip());
        FAIL() << "a getter's own exception passes through";
    } catch (const plat::Exception& exception) {
        EXPECT_EQ(exception.name(), plat::ExceptionName::InvalidArgument);
    }
}

struct Refusal {
    const char* name;
    std::string format;
    // Only a part of the message, because the full reason also quotes the format and gives an
    // offset.
    const char* reason;
};

TEST(PredicateTest, RefusesWhatItDoesNotSupport)
{
    // Everything here has to be refused from the format alone, since no subject is given. That is
    // why MATCHES accepts only a quoted pattern: the text behind a key is not known yet and could
    // not be checked for regular-expression syntax. BETWEEN likewise refuses a literal number,
    // though a key is accepted and tested at evaluation. In the escape row the C++ literal yields
    // two backslashes, which the parser's own string escapes reduce to one before the d.
    const std::vector<Refusal> refusals = {
        // Calls and the forms built on them.
        { "FUNCTION", "FUNCTION(name, 'length') == 4", "function calls are not supported" },
        { "a call by name", "now() > 5", "function calls are not supported" },
        { "a call with a colon", "lowercase:(name) == 'a'", "function calls are not supported" },
        { "a call on the right", "count == sum:(tags)", "function calls are not supported" },
        { "SUBQUERY", "SUBQUERY(tags, $t, $t == 'a').@count > 0", "SUBQUERY is not supported" },
        { "CAST", "CAST('1', 'Number') == 1", "CAST is not supported" },
        { "ANY", "ANY tags == 'a'", "ANY, ALL, NONE and SOME are not supported" },
        { "NONE", "none tags == 'a'", "ANY, ALL, NONE and SOME are not supported" },
        // Substitution.
        { "a variable", "name == $NAME", "variables such as $name are not supported" },
        { "a format specifier", "name == %@", "format specifiers are not supported" },
        { "a key specifier", "%K == 1", "format specifiers are not supported" },
        // Regular expressions.
        { "dot star", "name MATCHES 'C.*'", "regular expressions are not supported" },
        { "anchor", "name MATCHES '^C'", "regular expressions are not supported" },
        { "class", "name MATCHES '[a-z]+'", "regular expressions are not supported" },
        { "alternation", "name MATCHES 'a|b'", "regular expressions are not supported" },
        { "escape", "name MATCHES 'a\\\\d'", "regular expressions are not supported" },
        { "a pattern from a key", "name MATCHES pattern", "MATCHES takes a quoted pattern" },
        // Expressions beyond operands.
        { "addition", "count + 1 == 4", "arithmetic is not supported" },
        { "multiplication", "count == 2 * 2", "arithmetic is not supported" },
        { "negated key", "count == -name", "arithmetic is not supported" },
        { "subscript", "tags[0] == 'a'", "subscripts are not supported" },
        { "subscript keyword", "tags[FIRST] == 'a'", "subscripts are not supported" },
        { "key-path operator", "tags.@count == 2", "key-path operators such as @count are not supported" },
        { "nested aggregate", "count IN {{1}}", "aggregates hold literal values only" },
        { "key in an aggregate", "count IN {name}", "aggregates hold literal values only" },
        { "BETWEEN one bound", "count BETWEEN {1}", "BETWEEN takes an aggregate of two bounds" },
        { "BETWEEN three bounds", "count BETWEEN {1, 2, 3}", "BETWEEN takes an aggregate of two bounds" },
        { "BETWEEN a number", "count BETWEEN 1", "BETWEEN takes an aggregate of two bounds" },
        // Plain syntax errors.
        { "empty", "", "expected a value instead of end of format" },
        { "no right side", "name ==", "expected a value instead of end of format" },
        { "no left side", "== 'x'", "expected a value instead of '=='" },
        { "no operator", "name", "expected a comparison operator instead of end of format" },
        { "doubled operator", "name = = 'x'", "expected a value instead of '='" },
        { "keyword as operand", "name == AND", "expected a value instead of 'AND'" },
        { "open parenthesis", "(name == 'x'", "expected ')' instead of end of format" },
        { "extra parenthesis", "name == 'x')", "unexpected ')'" },
        { "dangling AND", "name == 'x' AND", "expected a value instead of end of format" },
        { "lone NOT", "NOT", "expected a value instead of end of format" },
        { "unterminated string", "name == 'abc", "unterminated string" },
        { "unknown option", "name ==[x] 'a'", "unknown option 'x'" },
        { "open option", "name ==[c 'a'", "expected ']' instead of string" },
        { "empty option", "name ==[] 'a'", "expected the options c and d inside [ ]" },
        { "number out of range", "count == 1e999", "number out of range" },
        { "unknown symbol", "name ~ 'a'", "unexpected character" },
        { "non-ASCII key", "n\xC3\xA9 == 1", "unexpected character" },
        { "key after a dot", "child. == 1", "expected a key instead of '=='" },
    };
    for (const Refusal& refusal : refusals) {
        SCOPED_TRACE(std::string(refusal.name) + ": " + refusal.format);
        try {
            Predicate::predicateWithFormat(refusal.format);
            // Records the failure without leaving the loop, so one format that is wrongly accepted
            // does not keep the remaining ones from being tried.
            ADD_FAILURE() << "accepted";
        } catch (const plat::Exception& exception) {
            EXPECT_EQ(exception.name(), plat::ExceptionName::PredicateFormat);
            EXPECT_NE(exception.reason().find(refusal.reason), std::string::npos) << exception.reason();
        }
    }
}

TEST(PredicateTest, TheReasonQuotesTheFormatAndTheOffset)
{
    try {
        Predicate::predicateWithFormat("name == $x");
        FAIL();
    } catch (const plat::Exception& exception) {
        // Compared in full, unlike the table above, to fix the layout of the message. Offsets
        // count from zero: "name == " takes positions 0 to 7, so the $ is at 8.
        EXPECT_EQ(exception.reason(),
            "Unable to parse the format string \"name == $x\": variables such as $name are not supported (at offset "
            "8)");
    }
}

// Builds the opening text, one constant and the closing text: two levels of "!(" and ")" give
// "!(!(TRUEPREDICATE))". The closing text may be empty, as it is for a bare NOT.
std::string nested(int levels, const char* open, const char* close)
{
    std::string format;
    for (int i = 0; i < levels; ++i)
        format += open;
    format += "TRUEPREDICATE";
    for (int i = 0; i < levels; ++i)
        format += close;
    return format;
}

TEST(PredicateTest, BoundsTheFormatLengthAndTheNesting)
{
    // 4096 bytes are read, one more is refused before parsing.
    std::string longest = "name == '" + std::string(4096 - 10, 'x') + "'";
    // The text up to the opening quote is 9 bytes and the closing quote is 1, which leaves 4086
    // for the filler. This check ties the literal 4096 above to the limit in the class.
    ASSERT_EQ(longest.size(), Predicate::MaximumFormatBytes);
    // False only because the clip has another name; what matters is that parsing does not raise at
    // exactly the limit.
    EXPECT_FALSE(evaluate(longest, makeClip()));
    try {
        Predicate::predicateWithFormat(longest + " ");
        FAIL();
    } catch (const plat::Exception& exception) {
        EXPECT_EQ(exception.name(), plat::ExceptionName::PredicateFormat);
        // The message gives the size and leaves out the format, while other parse errors quote it.
        EXPECT_EQ(exception.reason(),
            "Unable to parse a format string of 4097 bytes: formats longer than 4096 bytes are refused");
    }

    struct Nesting {
        const char* name;
        std::string format;
        bool accepted;
    };
    // Parentheses and NOT draw on the same budget of 64 levels, one each. So 32 pairs of "!(" use
    // exactly 64 and are accepted, while 33 need 66 and are refused. Levels are given back when a
    // group closes, which is why two groups of 64 joined by AND still fit.
    const Nesting cases[] = {
        { "64 parentheses", nested(64, "(", ")"), true },
        { "65 parentheses", nested(65, "(", ")"), false },
        { "64 NOTs", nested(64, "NOT ", ""), true },
        { "65 NOTs", nested(65, "!", ""), false },
        { "32 NOTs of groups", nested(32, "!(", ")"), true },
        { "33 NOTs of groups", nested(33, "!(", ")"), false },
        { "siblings do not add up", nested(64, "(", ")") + " AND " + nested(64, "(", ")"), true },
    };
    for (const Nesting& row : cases) {
        SCOPED_TRACE(row.name);
        if (row.accepted) {
            // Only parsing is tested here, because the limit applies to reading the format and not
            // to evaluating it.
            EXPECT_NO_THROW(Predicate::predicateWithFormat(row.format));
            continue;
        }
        try {
            Predicate::predicateWithFormat(row.format);
            ADD_FAILURE() << "accepted";
        } catch (const plat::Exception& exception) {
            EXPECT_NE(exception.reason().find("nesting deeper than 64 levels"), std::string::npos);
        }
    }
}

// What the wildcard matcher must agree with: the obvious table over (pattern, text) prefixes.
bool referenceMatch(const std::u32string& pattern, const std::u32string& text)
{
    // Cell [p][t] tells whether the first p pattern characters match the first t text characters.
    // The extra row and column stand for the empty prefixes.
    std::vector<std::vector<char>> table(pattern.size() + 1, std::vector<char>(text.size() + 1, 0));
    // The empty pattern matches the empty text. The rest of row 0 stays 0, because an empty
    // pattern matches no longer text.
    table[0][0] = 1;
    // Each cell reads only the row above and the cell to its left, so filling by rising p and then
    // rising t finds its inputs ready.
    for (std::size_t p = 1; p <= pattern.size(); ++p) {
        for (std::size_t t = 0; t <= text.size(); ++t) {
            char32_t c = pattern[p - 1];
            // A star either matches nothing, which copies the cell above, or takes one more
            // character, which copies the cell to the left. For "*" against "ab" the 1 in column 0
            // comes from above and then spreads to columns 1 and 2.
            if (c == U'*')
                table[p][t] = table[p - 1][t] || (t > 0 && table[p][t - 1]);
            else
                table[p][t] = t > 0 && table[p - 1][t - 1] && (c == U'?' || c == text[t - 1]);
        }
    }
    // The last cell covers both strings in full, so a match of only part of the text does not
    // count.
    return table[pattern.size()][text.size()];
}

// Encodes just what the test alphabets contain: é becomes two bytes and any other character is cut
// to one. Adding another non-ASCII character to an alphabet means extending this function too.
std::string utf8(const std::u32string& text)
{
    std::string out;
    for (char32_t c : text)
        out += c == U'\u00E9' ? "\xC3\xA9" : std::string(1, static_cast<char>(c));
    return out;
}

TEST(PredicateTest, WildcardMatchingAgreesWithTheReferenceTable)
{
    // Fixed seed: the same few thousand pairs every run, over a small alphabet so matches happen.
    std::mt19937 random(32);
    // Only the pattern alphabet has the wildcards, so a star or question mark never occurs as
    // plain text here.
    const std::u32string patternAlphabet = U"ab\u00E9*?";
    const std::u32string textAlphabet = U"ab\u00E9";
    for (int round = 0; round < 4000; ++round) {
        std::u32string pattern, text;
        // Patterns have 0 to 8 characters and texts 0 to 11, so empty ones turn up on either side.
        // Plain remainders are used because the standard fixes the output of mt19937 but not that
        // of its distributions, which could draw other pairs with another library.
        for (int i = int(random() % 9); i > 0; --i)
            pattern += patternAlphabet[random() % patternAlphabet.size()];
        for (int i = int(random() % 12); i > 0; --i)
            text += textAlphabet[random() % textAlphabet.size()];
        SCOPED_TRACE(utf8(pattern) + " against " + utf8(text));
        // The matcher gets UTF-8 while the reference works on code points, so a ? that took one
        // byte instead of one character would show up as soon as it met é. The first disagreement
        // ends the test, and the trace names the pair.
        ASSERT_EQ(plat::predicate::WildcardPattern(utf8(pattern)).matches(utf8(text)), referenceMatch(pattern, text));
    }
}

TEST(PredicateTest, WildcardMatchingStaysLinearOnHostilePatterns)
{
    // A backtracking matcher takes exponential time on these; here each is one pass over the text.
    std::string text(200000, 'a');
    // The text holds no b, so no way of placing the stars can succeed, and trying them one after
    // another would be the worst case. The same pattern without the b has to match.
    EXPECT_FALSE(plat::predicate::WildcardPattern("*a*a*a*a*a*a*a*a*a*a*a*a*b").matches(text));
    EXPECT_TRUE(plat::predicate::WildcardPattern("*a*a*a*a*a*a*a*a*a*a*a*a").matches(text));
    // Patterns that cross 64-bit words.
    std::string wide(130, '?');
    // 130 question marks fill two words and two positions of a third. The next check offers one
    // character less and must fail, since each ? takes exactly one.
    EXPECT_TRUE(plat::predicate::WildcardPattern(wide).matches(std::string(130, 'z')));
    EXPECT_FALSE(plat::predicate::WildcardPattern(wide).matches(std::string(129, 'z')));
    // The star is the 64th pattern character and the b the 65th, so they sit on either side of a
    // word boundary. The star takes "xx", the b matches itself, and the 70 question marks take the
    // 70 c characters.
    EXPECT_TRUE(plat::predicate::WildcardPattern(std::string(63, 'a') + "*b" + std::string(70, '?'))
                    .matches(std::string(63, 'a') + "xxb" + std::string(70, 'c')));
}

TEST(PredicateTest, LongPatternsMatchNothing)
{
    auto clip = makeClip();
    // Name and pattern are equal, so only their length can make the match fail.
    clip->setName(std::string(4097, 'a'));
    // The pattern comes through a key because a literal of this length would exceed the format
    // limit and be refused while parsing. Here the format stays short, and the overlong pattern
    // gives false at evaluation instead of raising.
    clip->m_values["pattern"] = std::string(4097, 'a');
    EXPECT_FALSE(evaluate("name LIKE pattern", clip));
    clip->setName(std::string(4096, 'a'));
    // One character less on both sides is the longest pattern that still matches.
    clip->m_values["pattern"] = std::string(4096, 'a');
    EXPECT_TRUE(evaluate("name LIKE pattern", clip));
    // A run of stars counts as one.
    clip->m_values["pattern"] = std::string(4095, 'a') + "*****";
    // The pattern is 4100 characters as written but counts as 4096 once its five stars are merged.
    // The letters cover 4095 characters of the name, and the star takes the last one.
    EXPECT_TRUE(evaluate("name LIKE pattern", clip));
}

} // namespace
