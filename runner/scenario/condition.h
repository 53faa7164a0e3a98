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
//   operand   := number | name [ "since" mark ]
//   mark      := name | a mark's text in single or double quotes
// Names are those of variables.h ("home-o" is one name: there is no arithmetic). A flag may stand
// alone and is then true when its value is != 0; any other name or number standing alone is an
// error, and so are chained comparisons (a < b < c). Comparisons follow IEEE rules: with a NaN
// ("not known yet") every comparison is false except "!="; equality is exact.
// "on-sun since acquired" is the figure over the stretch of the run that begins after the step
// that sets the mark "acquired" and ends at the next mark (or the end); only figures can be
// taken since a mark, and it is NaN until the mark is set.

#include <memory>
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
    bool holds(const Sample& s) const;

    // Finds the marks it takes figures since among `marks` (the scenario's, in the order of the
    // Sample's segments); a mark not among them is a ScenarioError at its place in the text.
    void bindMarks(const std::vector<std::string>& marks, const std::string& file);
    // A mark it takes figures since, with its figure, where it is written, and once bound its
    // place among the scenario's marks.
    struct MarkedFigure {
        std::string mark;
        Var figure = Var::OnSun;
        SourcePos pos;
        int segment = -1;
    };
    const std::vector<MarkedFigure>& markedFigures() const { return marked_; }
    // Its value in this cycle: NaN before the mark is set, or when not bound.
    static double valueOf(const MarkedFigure&, const Sample&);

    // The condition as written, for messages.
    const std::string& text() const { return text_; }
    // The names it reads of this cycle or of the whole run (not those since a mark), each once,
    // in the order they first appear.
    const std::vector<Var>& names() const { return names_; }

    // Each comparison of a name (or a figure since a mark) with a number, as that number: what a
    // plot draws as the condition's threshold on the name's scale.
    struct Threshold {
        Var var;
        double value;
    };
    std::vector<Threshold> thresholds() const;

private:
    friend class ConditionParser;
    Condition() = default;

    // The compiled form; it never changes once parsed, so copies of a condition share it.
    struct Tree;

    std::string text_;
    std::vector<Var> names_;
    std::vector<MarkedFigure> marked_;  // the tree's operands refer to these by index
    std::shared_ptr<const Tree> tree_;
};

}  // namespace tb::run
