#pragma once

#include "Platform/Foundation/Internal/PredicateMatching.h"
#include "Platform/Foundation/Value.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace plat::predicate {

/// One side of a comparison: a constant, the object evaluated (SELF) or a key path read from it.
struct Operand {
    enum class Kind : std::uint8_t { Constant, Self, KeyPath };
    Kind kind { Kind::Constant };
    Value constant;
    /// The keys of a key path, first to last.
    std::vector<std::string> keys;
};

enum class Operator : std::uint8_t {
    Equal,
    NotEqual,
    Less,
    LessOrEqual,
    Greater,
    GreaterOrEqual,
    Between,
    In,
    Contains,
    BeginsWith,
    EndsWith,
    Like,
    Matches,
};

/// A node of the parsed tree. Compounds hold their operands in order (NOT exactly one); a
/// comparison holds its two sides and, when its pattern is a constant, the pattern compiled once.
struct Node {
    enum class Kind : std::uint8_t { True, False, Not, And, Or, Comparison };
    Kind kind { Kind::True };
    std::vector<std::unique_ptr<Node>> children;
    Operator op { Operator::Equal };
    Folding folding;
    Operand left;
    Operand right;
    std::optional<WildcardPattern> pattern;
};

/// Parses a format into a tree; raises a predicate-format exception when the format is refused.
std::unique_ptr<Node> parse(std::string_view format);

} // namespace plat::predicate
