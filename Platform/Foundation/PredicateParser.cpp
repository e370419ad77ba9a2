/*
 * Turns the text of a predicate format into a tree of Node objects in two passes. Constructing a
 * Parser splits the whole text into tokens, closed by an End token; parseWhole then descends
 * through OR, AND, NOT and primary expressions down to single comparisons and their operands. Both
 * passes share m_tokens, and m_next marks the next token to be read, so the lexer must finish
 * before any grammar method runs. Syntax that is recognised but not supported, such as variables,
 * function calls or arithmetic, gets its own message. Errors leave by a raised exception carrying
 * a byte offset, so no partial tree reaches the caller.
 */
#include "Platform/Foundation/Exception.h"
#include "Platform/Foundation/Format.h"
#include "Platform/Foundation/Internal/PredicateTree.h"
#include "Platform/Foundation/Predicate.h"

#include <array>
#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace plat::predicate {

namespace {

    struct Token {
        enum class Kind : std::uint8_t { End, Name, String, Number, Symbol };
        Kind kind { Kind::End };
        // A name or symbol as written; the contents of a string with its escapes resolved.
        std::string text;
        // Filled in for Number tokens only. It never carries a sign, because a minus is lexed as a
        // symbol of its own and applied later by parseLiteral.
        Value number;
        // Byte position in the format where the token begins, used in error messages; for End it
        // is the length of the format.
        std::size_t offset {};
    };

    // Longest first, so "<=" is not read as "<" then "=".
    constexpr auto symbols = std::to_array<std::string_view>({ "==", "!=", "<>", "<=", "=<", ">=", "=>", "&&", "||",
        "=", "<", ">", "!", "(", ")", "{", "}", ",", "[", "]", ".", "-", "+", "*", "/", "$", "%", "@", "#", ":" });

    // Only ASCII letters and the underscore count, whatever the locale. A byte of a non-ASCII
    // character outside a string therefore ends up in lexSymbol and is refused.
    bool isNameStart(char c)
    {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
    }

    bool isDigit(char c)
    {
        return c >= '0' && c <= '9';
    }

    // Used to match words without regard to case, so "and", "And" and "AND" are the same word.
    // Bytes outside a to z are left as they are, and the token keeps its original spelling for key
    // names.
    std::string uppercaseASCII(std::string_view text)
    {
        std::string upper(text);
        for (char& c : upper) {
            if (c >= 'a' && c <= 'z')
                c = static_cast<char>(c - 'a' + 'A');
        }
        return upper;
    }

    // Words with a meaning of their own, never read as key names.
    constexpr auto reservedWords = std::to_array<std::string_view>({ "AND", "OR", "NOT", "IN", "BETWEEN", "CONTAINS",
        "BEGINSWITH", "ENDSWITH", "LIKE", "MATCHES", "TRUEPREDICATE", "FALSEPREDICATE", "YES", "NO", "TRUE", "FALSE",
        "NIL", "NULL", "SELF", "ANY", "ALL", "NONE", "SOME", "SUBQUERY", "FUNCTION", "CAST" });

    // Used for one format and then dropped. It keeps only a view of the text, so the caller's
    // string must outlive it.
    class Parser {
    public:
        explicit Parser(std::string_view format)
            : m_format(format)
        {
            lex();
        }

        std::unique_ptr<Node> parseWhole()
        {
            // The grammar stops at the first token it cannot use, so leftovers have to be refused
            // here. In "a = 1 b" the comparison ends after 1, and the name b raises the error.
            auto root = parseOr();
            if (peek().kind != Token::Kind::End)
                fail("unexpected " + describe(peek()));
            return root;
        }

    private:
        // Does not return, which is why value-returning methods may end in a call to it. The lexer
        // must use this overload with an explicit offset: the shorter one asks peek(), which needs
        // at least one token in the list.
        [[noreturn]] void fail(std::string_view what, std::size_t offset) const
        {
            Exception::raise(std::string(ExceptionName::PredicateFormat),
                plat::format("Unable to parse the format string \"%@\": %@ (at offset %lu)", m_format, what, offset));
        }
        [[noreturn]] void fail(std::string_view what) const { fail(what, peek().offset); }

        // Lexing.

        void lex()
        {
            // Each branch returns or sets the index just after what it consumed, so the loop
            // always moves forward. Whitespace produces no token, so later stages cannot tell "-
            // 5" from "-5".
            std::size_t i = 0;
            while (i < m_format.size()) {
                char c = m_format[i];
                if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
                    ++i;
                } else if (c == '\'' || c == '"') {
                    i = lexString(i);
                } else if (isDigit(c)) {
                    i = lexNumber(i);
                } else if (isNameStart(c)) {
                    // A name starts with a letter or underscore and may go on with digits. Because
                    // digits are tested first, "9abc" becomes the number 9 followed by the name
                    // abc.
                    std::size_t end = i + 1;
                    while (end < m_format.size() && (isNameStart(m_format[end]) || isDigit(m_format[end])))
                        ++end;
                    m_tokens.push_back({ Token::Kind::Name, std::string(m_format.substr(i, end - i)), {}, i });
                    i = end;
                } else {
                    i = lexSymbol(i);
                }
            }
            // The closing End token keeps m_tokens from being empty, which peek() and take() rely
            // on when they clamp to the last element.
            m_tokens.push_back({ Token::Kind::End, {}, {}, m_format.size() });
        }

        // Takes the index of the opening quote and returns the index after the closing one. The
        // other kind of quote may appear unescaped inside, as in "it's".
        std::size_t lexString(std::size_t start)
        {
            char quote = m_format[start];
            std::string text;
            std::size_t i = start + 1;
            while (i < m_format.size() && m_format[i] != quote) {
                char c = m_format[i++];
                // The backslash and the character after it are consumed together, so an escaped
                // quote does not reach the loop's test and cannot end the string. Letters other
                // than n, t and r stand for themselves, as do quotes and backslashes.
                if (c == '\\' && i < m_format.size()) {
                    char escaped = m_format[i++];
                    c = escaped == 'n' ? '\n' : escaped == 't' ? '\t' : escaped == 'r' ? '\r' : escaped;
                }
                text.push_back(c);
            }
            if (i >= m_format.size())
                fail("unterminated string", start);
            m_tokens.push_back({ Token::Kind::String, std::move(text), {}, start });
            return i + 1;
        }

        std::size_t lexNumber(std::size_t start)
        {
            std::size_t i = start;
            auto digits = [&] {
                while (i < m_format.size() && isDigit(m_format[i]))
                    ++i;
            };
            digits();
            bool real = false;
            // The point belongs to the number only when a digit follows. "1.5" is one real, while
            // "1.x" gives the number 1, the symbol "." and the name x.
            if (i + 1 < m_format.size() && m_format[i] == '.' && isDigit(m_format[i + 1])) {
                real = true;
                ++i;
                digits();
            }
            if (i < m_format.size() && (m_format[i] == 'e' || m_format[i] == 'E')) {
                // Remembers where the e stood so that it can be given back. "12e3" is a real, but
                // in "12e+" no digit follows, so the number ends at 12 and the e starts a name.
                std::size_t mark = i++;
                if (i < m_format.size() && (m_format[i] == '+' || m_format[i] == '-'))
                    ++i;
                if (i < m_format.size() && isDigit(m_format[i])) {
                    real = true;
                    digits();
                } else {
                    i = mark;
                }
            }
            const char* first = m_format.data() + start;
            const char* last = m_format.data() + i;
            Value number;
            std::int64_t integer = 0;
            // Whole numbers stay 64-bit integers when they fit. 9223372036854775807 does;
            // 9223372036854775808 fails this conversion and is read again below as a double.
            if (!real && std::from_chars(first, last, integer).ec == std::errc()) {
                number = integer;
            } else {
                double value = 0;
                auto result = std::from_chars(first, last, value);
                if (result.ec != std::errc())
                    fail("number out of range", start);
                number = value;
            }
            m_tokens.push_back({ Token::Kind::Number, std::string(first, last), std::move(number), start });
            return i;
        }

        std::size_t lexSymbol(std::size_t start)
        {
            // The first match wins, which makes the order of the table matter. substr shortens
            // itself at the end of the text, so testing a two-character symbol against the last
            // character is harmless. A lone "&" or "|" matches nothing and is refused.
            for (std::string_view symbol : symbols) {
                if (m_format.substr(start, symbol.size()) == symbol) {
                    m_tokens.push_back({ Token::Kind::Symbol, std::string(symbol), {}, start });
                    return start + symbol.size();
                }
            }
            fail("unexpected character", start);
        }

        // Tokens.

        const Token& peek(std::size_t ahead = 0) const
        {
            // Reading past the end keeps yielding the End token, so callers may look ahead without
            // checking bounds. The token list does not change after lexing, so references returned
            // here and by take() stay valid while parsing goes on.
            return m_tokens[std::min(m_next + ahead, m_tokens.size() - 1)];
        }
        const Token& take() { return m_tokens[std::min(m_next++, m_tokens.size() - 1)]; }
        bool isSymbol(const Token& token, std::string_view symbol) const
        {
            return token.kind == Token::Kind::Symbol && token.text == symbol;
        }
        bool isWord(const Token& token, std::string_view word) const
        {
            return token.kind == Token::Kind::Name && uppercaseASCII(token.text) == word;
        }
        // Advances only on a match and otherwise leaves the position alone, so alternatives can be
        // tried one after another. takeWord works the same way.
        bool takeSymbol(std::string_view symbol)
        {
            if (!isSymbol(peek(), symbol))
                return false;
            ++m_next;
            return true;
        }
        bool takeWord(std::string_view word)
        {
            if (!isWord(peek(), word))
                return false;
            ++m_next;
            return true;
        }
        std::string describe(const Token& token) const
        {
            switch (token.kind) {
            case Token::Kind::End:
                return "end of format";
            // The contents are left out of the message, unlike names, numbers and symbols, which
            // are quoted as written.
            case Token::Kind::String:
                return "string";
            default:
                return "'" + token.text + "'";
            }
        }

        void enterNesting()
        {
            // Bounds the recursion through parentheses and NOT, so a long run of either cannot
            // exhaust the call stack. Callers lower m_depth again once the inner part is parsed,
            // which makes it the current depth and not a total: "(a = 1) AND (b = 2)" never goes
            // beyond 1.
            if (++m_depth > Predicate::MaximumNesting)
                fail(plat::format("nesting deeper than %d levels", Predicate::MaximumNesting));
        }

        // Predicates.

        std::unique_ptr<Node> compound(Node::Kind kind, std::unique_ptr<Node> first)
        {
            auto node = std::make_unique<Node>();
            node->kind = kind;
            node->children.push_back(std::move(first));
            return node;
        }

        // One precedence level: operands joined by the level's word or symbol, in one node.
        std::unique_ptr<Node> parseChain(
            Node::Kind kind, std::string_view word, std::string_view symbol, std::unique_ptr<Node> (Parser::*operand)())
        {
            // A lone operand is returned as it is, without a wrapping node. "a = 1 OR b = 2 || c =
            // 3" gives one Or node with three children, since the word and the symbol are
            // interchangeable. Long chains are handled by the loop and add no nesting.
            auto first = (this->*operand)();
            if (!isWord(peek(), word) && !isSymbol(peek(), symbol))
                return first;
            auto node = compound(kind, std::move(first));
            while (takeWord(word) || takeSymbol(symbol))
                node->children.push_back((this->*operand)());
            return node;
        }

        // Each level takes the next tighter one as its operand, so AND binds before OR: "a = 1 OR
        // b = 2 AND c = 3" becomes an Or of the first comparison and an And of the other two.
        std::unique_ptr<Node> parseOr() { return parseChain(Node::Kind::Or, "OR", "||", &Parser::parseAnd); }
        std::unique_ptr<Node> parseAnd() { return parseChain(Node::Kind::And, "AND", "&&", &Parser::parseNot); }

        std::unique_ptr<Node> parseNot()
        {
            // NOT binds tighter than AND, so "NOT a = 1 AND b = 2" negates only the first
            // comparison. It calls itself for its operand, which lets "NOT NOT a = 1" nest, each
            // NOT counting as one level.
            if (!takeWord("NOT") && !takeSymbol("!"))
                return parsePrimary();
            enterNesting();
            auto node = compound(Node::Kind::Not, parseNot());
            --m_depth;
            return node;
        }

        std::unique_ptr<Node> parsePrimary()
        {
            // A parenthesis here always groups a predicate, never an operand, so "(a) = 1" is
            // refused. The group leaves no node of its own; only the shape of the tree records it.
            if (takeSymbol("(")) {
                enterNesting();
                auto inner = parseOr();
                if (!takeSymbol(")"))
                    fail("expected ')' instead of " + describe(peek()));
                --m_depth;
                return inner;
            }
            for (auto [word, kind] : { std::pair { "TRUEPREDICATE", Node::Kind::True },
                     std::pair { "FALSEPREDICATE", Node::Kind::False } }) {
                if (takeWord(word)) {
                    auto node = std::make_unique<Node>();
                    node->kind = kind;
                    return node;
                }
            }
            return parseComparison();
        }

        // Reads left operand, operator, options and right operand in that fixed order, then checks
        // what can be known before evaluation. A negated membership test has to be written "NOT a
        // IN b", since NOT is not accepted between the operands.
        std::unique_ptr<Node> parseComparison()
        {
            auto node = std::make_unique<Node>();
            node->kind = Node::Kind::Comparison;
            node->left = parseOperand();
            node->op = parseOperator();
            node->folding = parseOptions();
            // Saved before the operand is consumed, because the checks below run when peek() has
            // already moved past it and would point at the wrong place.
            std::size_t rightOffset = peek().offset;
            node->right = parseOperand();

            const Value& constant = node->right.constant;
            bool constantRight = node->right.kind == Operand::Kind::Constant;
            // Only a literal aggregate can be counted now: {1, 5} passes and {1, 2, 3} is refused.
            // A key path on the right passes here, since its value is not known yet.
            if (node->op == Operator::Between && constantRight && (!constant.isArray() || constant.count() != 2))
                fail("BETWEEN takes an aggregate of two bounds, {low, high}", rightOffset);
            if (node->op == Operator::Matches) {
                if (!constantRight || !constant.isString())
                    fail("MATCHES takes a quoted pattern", rightOffset);
                // The wildcards * and ? are missing from this list on purpose, being the only
                // special characters allowed. A pattern such as 'a.*' is refused for its point
                // instead of being matched with another meaning.
                if (constant.stringIf()->find_first_of(".^$+()[]{}|\\") != std::string::npos)
                    fail(
                        "regular expressions are not supported; MATCHES takes the wildcards * and ? only", rightOffset);
            }
            // The pattern is prepared once, from text folded with the comparison's own options.
            // With LIKE and a key path on the right there is no fixed text, so node->pattern stays
            // empty.
            if ((node->op == Operator::Like || node->op == Operator::Matches) && constantRight && constant.isString())
                node->pattern.emplace(fold(*constant.stringIf(), node->folding));
            return node;
        }

        Operator parseOperator()
        {
            // The order of these entries does not matter: tokens are compared whole, so "<" cannot
            // match a "<=" token. Telling the two apart is done earlier, in lexSymbol.
            static constexpr std::pair<std::string_view, Operator> symbolOperators[] = {
                { "==", Operator::Equal },
                { "=", Operator::Equal },
                { "!=", Operator::NotEqual },
                { "<>", Operator::NotEqual },
                { "<", Operator::Less },
                { "<=", Operator::LessOrEqual },
                { "=<", Operator::LessOrEqual },
                { ">", Operator::Greater },
                { ">=", Operator::GreaterOrEqual },
                { "=>", Operator::GreaterOrEqual },
            };
            static constexpr std::pair<std::string_view, Operator> wordOperators[] = {
                { "BETWEEN", Operator::Between },
                { "IN", Operator::In },
                { "CONTAINS", Operator::Contains },
                { "BEGINSWITH", Operator::BeginsWith },
                { "ENDSWITH", Operator::EndsWith },
                { "LIKE", Operator::Like },
                { "MATCHES", Operator::Matches },
            };
            for (const auto& [symbol, op] : symbolOperators) {
                if (takeSymbol(symbol))
                    return op;
            }
            for (const auto& [word, op] : wordOperators) {
                if (takeWord(word))
                    return op;
            }
            fail("expected a comparison operator instead of " + describe(peek()));
        }

        Folding parseOptions()
        {
            Folding folding;
            if (!takeSymbol("["))
                return folding;
            // The letters arrive as one name token, so "[cd]" works while "[c d]" and "[]" are
            // refused. Only lowercase letters are accepted, and a repeated letter changes nothing.
            const Token& letters = take();
            if (letters.kind != Token::Kind::Name)
                fail("expected the options c and d inside [ ]", letters.offset);
            for (char letter : letters.text) {
                if (letter == 'c')
                    folding.caseInsensitive = true;
                else if (letter == 'd')
                    folding.diacriticInsensitive = true;
                else
                    fail(plat::format("unknown option '%c'", letter), letters.offset);
            }
            if (!takeSymbol("]"))
                fail("expected ']' instead of " + describe(peek()));
            return folding;
        }

        // Operands.

        Operand parseOperand()
        {
            Operand operand = parseBareOperand();
            // Options follow the operator, as in "a ==[c] 'x'", so a bracket directly after an
            // operand can only be a subscript. The same check on the next token catches "a + 1"
            // before it turns into a vaguer error about a missing operator.
            if (isSymbol(peek(), "["))
                fail("subscripts are not supported");
            for (std::string_view symbol : { "+", "-", "*", "/" }) {
                if (isSymbol(peek(), symbol))
                    fail("arithmetic is not supported");
            }
            return operand;
        }

        Operand parseBareOperand()
        {
            const Token& token = peek();
            if (token.kind == Token::Kind::Symbol && token.text == "{")
                return constant(parseAggregate());
            if (token.kind == Token::Kind::Name && !isLiteralWord(token)) {
                std::string upper = uppercaseASCII(token.text);
                // SELF alone means the evaluated object. In "SELF.name" the prefix is dropped and
                // the result is the same key path as for "name".
                if (upper == "SELF") {
                    ++m_next;
                    if (!isSymbol(peek(), "."))
                        return { Operand::Kind::Self, {}, {} };
                    ++m_next;
                    return keyPath(parseKey());
                }
                // Only the first name of a path is checked against the reserved words. Names after
                // a point go through parseKey, which takes any name, so "range.in" is a valid
                // path.
                refuseWord(token, upper);
                return keyPath(parseKey());
            }
            return constant(parseLiteral());
        }

        static Operand constant(Value value) { return { Operand::Kind::Constant, std::move(value), {} }; }

        Operand keyPath(std::string first)
        {
            // "a.b.c" is stored as the keys a, b and c, in that order. A following "(" or ":"
            // would make the last name a function, so it is refused here.
            Operand operand { Operand::Kind::KeyPath, {}, { std::move(first) } };
            while (takeSymbol("."))
                operand.keys.push_back(parseKey());
            if (isSymbol(peek(), "(") || isSymbol(peek(), ":"))
                fail("function calls are not supported");
            return operand;
        }

        std::string parseKey()
        {
            // The token is consumed before it is judged, so the errors below pass its own offset
            // instead of that of the next token.
            const Token& token = take();
            if (token.kind == Token::Kind::Name)
                return token.text;
            if (isSymbol(token, "@"))
                fail("key-path operators such as @count are not supported", token.offset);
            fail("expected a key instead of " + describe(token), token.offset);
        }

        // Returns normally when the name may be used as a key. The specific messages come first,
        // since those words are also in reservedWords and would otherwise get only the general
        // one.
        void refuseWord(const Token& token, const std::string& upper) const
        {
            if (upper == "FUNCTION")
                fail("function calls are not supported", token.offset);
            if (upper == "SUBQUERY" || upper == "CAST")
                fail(upper + " is not supported", token.offset);
            if (upper == "ANY" || upper == "ALL" || upper == "NONE" || upper == "SOME")
                fail("ANY, ALL, NONE and SOME are not supported", token.offset);
            for (std::string_view word : reservedWords) {
                if (upper == word)
                    fail("expected a value instead of " + describe(token), token.offset);
            }
        }

        bool isLiteralWord(const Token& token) const
        {
            for (std::string_view word : { "YES", "NO", "TRUE", "FALSE", "NIL", "NULL" }) {
                if (isWord(token, word))
                    return true;
            }
            return false;
        }

        Value parseLiteral()
        {
            const Token& token = take();
            switch (token.kind) {
            case Token::Kind::String:
                return token.text;
            case Token::Kind::Number:
                return token.number;
            case Token::Kind::Name:
                if (isLiteralWord(token)) {
                    std::string upper = uppercaseASCII(token.text);
                    if (upper == "YES" || upper == "TRUE")
                        return true;
                    if (upper == "NO" || upper == "FALSE")
                        return false;
                    return {};
                }
                break;
            case Token::Kind::Symbol:
                // The only place a sign is accepted, and only directly before a number token.
                // "--5" is refused as arithmetic, because the second minus is not a number.
                if (token.text == "-" && peek().kind == Token::Kind::Number)
                    return negated(take());
                if (token.text == "$")
                    fail("variables such as $name are not supported", token.offset);
                if (token.text == "%")
                    fail("format specifiers are not supported", token.offset);
                if (token.text == "@")
                    fail("key-path operators such as @count are not supported", token.offset);
                if (token.text == "-" || token.text == "+" || token.text == "*" || token.text == "/")
                    fail("arithmetic is not supported", token.offset);
                break;
            case Token::Kind::End:
                break;
            }
            fail("expected a value instead of " + describe(token), token.offset);
        }

        static Value negated(const Token& number)
        {
            // Digits beyond the integer range were read as a real, so an integer here negates safely.
            if (number.number.isReal())
                return -number.number.doubleValue();
            return Value(-number.number.integerValue());
        }

        Value parseAggregate()
        {
            take(); // {
            Array elements;
            // "{}" is a valid empty aggregate and has to be caught before the loop, which demands
            // at least one element.
            if (takeSymbol("}"))
                return elements;
            // After a comma another literal must follow, so "{1, }" fails on the closing brace.
            // Elements may be of mixed types. Nested braces and key paths are refused, which also
            // keeps this method free of recursion.
            do {
                if (isSymbol(peek(), "{"))
                    fail("aggregates hold literal values only");
                const Token& start = peek();
                if (start.kind == Token::Kind::Name && !isLiteralWord(start))
                    fail("aggregates hold literal values only");
                elements.push_back(parseLiteral());
            } while (takeSymbol(","));
            if (!takeSymbol("}"))
                fail("expected '}' instead of " + describe(peek()));
            return elements;
        }

        std::string_view m_format;
        std::vector<Token> m_tokens;
        std::size_t m_next {};
        // Parentheses and NOTs currently open. It is not restored when an error is raised, since
        // the parser is abandoned then.
        int m_depth {};
    };

} // namespace

// The length is checked before any token is made, which bounds the work and memory of both passes.
// A format of exactly MaximumFormatBytes is still accepted, and the message names the size instead
// of repeating the text.
std::unique_ptr<Node> parse(std::string_view format)
{
    if (format.size() > Predicate::MaximumFormatBytes) {
        Exception::raise(std::string(ExceptionName::PredicateFormat),
            plat::format("Unable to parse a format string of %lu bytes: formats longer than %lu bytes are refused",
                format.size(), Predicate::MaximumFormatBytes));
    }
    return Parser(format).parseWhole();
}

} // namespace plat::predicate
