#pragma once
// A scenario's condition, e.g. "error < 10 and not shaded", compiled once and then tested every
// cycle against that cycle's Sample.
//
// Grammar (loosest first):
//   or-expr   := and-expr { "or" and-expr }
//   and-expr  := not-expr { "and" not-expr }
//   not-expr  := "not" not-expr | primary
//   primary   := "(" or-expr ")" | operand [ cmp operand ] | flag-name
//   cmp       := "<" | "<=" | ">" | ">=" | "==" | "!="
//   operand   := number | name
// Names are those of variables.h ("home-o" is one name: there is no arithmetic). A flag may stand
// alone and is then true when its value is != 0; any other name or number standing alone is an
// error, and so are chained comparisons (a < b < c). Comparisons follow IEEE rules: with a NaN
// ("not known yet") every comparison is false except "!="; equality is exact.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "runner/scenario/source_pos.h"
#include "runner/scenario/variables.h"

namespace tb::run {

class Condition {
public:
    // Parses text. `where` is the place of the text's first character in `file`; errors are
    // ScenarioErrors at the offending token (same line, column shifted by the token's offset).
    static Condition parse(std::string_view text, SourcePos where, const std::string& file);

    // Whether the condition holds for this cycle's values. No allocation, no string work.
    bool holds(const Sample& s) const { return eval(root_, s); }

    // The condition as written, for messages.
    const std::string& text() const { return text_; }
    // The names it reads, each once, in the order they first appear.
    const std::vector<Var>& names() const { return names_; }

    enum class Op : std::uint8_t { Less, LessEq, Greater, GreaterEq, Equal, NotEqual };
    enum class Kind : std::uint8_t { Compare, Flag, Not, And, Or };
    struct Operand {
        bool isVar = false;
        Var var = Var::Cycle;
        double number = 0;
    };
    // One node of the compiled tree; And/Or own the range [first, first + count) of children_.
    struct Node {
        Kind kind = Kind::Flag;
        Op op = Op::Less;
        Var flag = Var::Cycle;
        Operand lhs, rhs;
        std::uint32_t first = 0, count = 0;  // children (And, Or) or the one child (Not: first)
    };

private:
    friend class ConditionParser;
    Condition() = default;

    bool eval(std::uint32_t node, const Sample& s) const;

    std::string text_;
    std::vector<Node> nodes_;
    std::vector<std::uint32_t> children_;
    std::vector<Var> names_;
    std::uint32_t root_ = 0;
};

}  // namespace tb::run
