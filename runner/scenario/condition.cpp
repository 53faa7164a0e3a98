/*
 * Parses a scenario's written conditions into trees and evaluates them against samples.
 * Condition::parse() runs a ConditionParser once: it cuts the text into tokens, then descends from
 * "or" through "and" and "not" to comparisons and flags, adding each node after its children.
 * Figures taken since a mark are kept in the Condition beside the tree, so that bindMarks() can
 * tie them to segments once the marks are known, without touching the tree. That must come before
 * holds() if those figures are to have values. Faults in the text or its marks are thrown as
 * ScenarioError with their position.
 */
#include "runner/scenario/condition.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <utility>

#include "runner/scenario/scenario_error.h"
#include "runner/text/text.h"

namespace tb::run {

namespace {

enum class Op : std::uint8_t { Less, LessEq, Greater, GreaterEq, Equal, NotEqual };
enum class Kind : std::uint8_t { Compare, Flag, Not, And, Or };

// One side of a comparison: a literal in number when isVar is false, otherwise a name in var, read
// straight from the sample unless marked is 0 or more.
struct Operand {
    bool isVar = false;
    Var var = Var::Cycle;
    double number = 0;
    int marked = -1;  // a figure since a mark: its index among the condition's marked figures
};

// One node of the tree; And/Or own the range [first, first + count) of the tree's children.
struct Node {
    Kind kind = Kind::Flag;
    Op op = Op::Less;
    Var flag = Var::Cycle;
    Operand lhs, rhs;
    std::uint32_t first = 0, count = 0;  // children (And, Or) or the one child (Not: first)
};

enum class Tok { Number, Name, Quoted, And, Or, Not, Since, Cmp, Open, Close, End };

// text is a view into the condition being parsed, except for End, and offset counts bytes from its
// start, which is what error positions are worked out from.
struct Token {
    Tok kind = Tok::End;
    std::string_view text;
    std::size_t offset = 0;
    double number = 0;
    Op op = Op::Less;
};

// The cast matters: the <cctype> functions are undefined for negative values, which the bytes of
// non-ASCII characters are where char is signed.
bool isNameStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
// The hyphen belongs to names, so "a-3" is one name and not a subtraction.
bool isNameChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-';
}
bool isOperatorChar(char c) { return c == '<' || c == '>' || c == '=' || c == '!'; }

std::optional<Op> comparison(std::string_view s) {
    if (s == "<") return Op::Less;
    if (s == "<=") return Op::LessEq;
    if (s == ">") return Op::Greater;
    if (s == ">=") return Op::GreaterEq;
    if (s == "==") return Op::Equal;
    if (s == "!=") return Op::NotEqual;
    return std::nullopt;
}

// The character a condition cannot start a token with, whole even when it takes several bytes,
// and what to write instead where that is clear.
std::string unexpected(std::string_view rest) {
    static constexpr std::pair<std::string_view, std::string_view> kInstead[] = {
        {"\u2265", "'>='"}, {"\u2264", "'<='"}, {"\u2260", "'!='"}, {"\u2212", "'-'"},
        {"\u2227", "'and'"}, {"\u2228", "'or'"}, {"\u00ac", "'not'"},
        {"&", "'and', 'or', 'not'"}, {"|", "'and', 'or', 'not'"},
    };
    // At least one byte is taken, so that the message still shows something where utf8Length()
    // gives 0.
    const std::string_view c = rest.substr(0, std::max<std::size_t>(utf8Length(rest), 1));
    std::string message = "unexpected character " + inQuotes(c);
    for (const auto& [character, instead] : kInstead)
        if (c == character) message += std::string("; use ") + std::string(instead);
    return message;
}

// Edit distance, for "did you mean" on a misspelt name; only ever run on an error.
std::size_t distance(std::string_view a, std::string_view b) {
    // A single row of the usual edit distance table, overwritten for each character of a. Before
    // an inner step, row[j] still holds the value from the row above, row[j - 1] is already new,
    // and diag keeps the value above and to the left. A swap of two neighbouring letters counts as
    // two changes.
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diag = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t up = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diag + (a[i - 1] != b[j - 1] ? 1 : 0)});
            diag = up;
        }
    }
    return row[b.size()];
}

}  // namespace

// Nodes refer to each other by index, not by pointer, so the vectors may grow while the tree is
// built.
struct Condition::Tree {
    std::vector<Node> nodes;
    std::vector<std::uint32_t> children;
    std::uint32_t root = 0;

    bool eval(std::uint32_t node, const Sample& s, const std::vector<Condition::MarkedFigure>& marked) const;
};

// Recursive descent over the tokens of one condition; builds the Condition's tree.
class ConditionParser {
public:
    // Keeps a view of the text and a reference to the file name, so both must outlive the parser;
    // parse() uses it within one expression. It is good for one run(), which moves its results
    // out.
    ConditionParser(std::string_view text, SourcePos where, const std::string& file)
        : text_(text), where_(where), file_(file) {}

    Condition run() {
        tokenize();
        if (tokens_.front().kind == Tok::End) fail(tokens_.front(), "the condition is empty");
        // The Condition takes its own copy, since the parser's view ends with the caller's text.
        c_.text_ = std::string(text_);
        tree_.root = orExpr();
        // orExpr() stops at the first token it cannot use, so anything but End here is an error.
        // "1 < x < 3" ends up here with the second "<" left over.
        const Token& t = peek();
        if (t.kind == Tok::Close) fail(t, "')' without a matching '('");
        if (t.kind == Tok::Cmp)
            fail(t, "chained comparisons are not supported; join them with 'and'");
        if (t.kind != Tok::End)
            fail(t, "expected 'and', 'or' or the end of the condition, found " + inQuotes(t.text));
        c_.tree_ = std::make_shared<const Condition::Tree>(std::move(tree_));
        return std::move(c_);
    }

private:
    static constexpr int kMaxDepth = 64;  // parentheses and "not" nested; bounds the recursion
    // A condition up to this long is quoted whole in its errors; a longer one by the part around
    // the error, so many bytes either side, with a caret under the error.
    static constexpr std::size_t kQuotedWhole = 80;
    static constexpr std::size_t kExcerptSide = 30;

    [[noreturn]] void fail(const Token& t, const std::string& message) const {
        failAt(t.offset, message);
    }
    [[noreturn]] void failAt(std::size_t offset, const std::string& message) const {
        SourcePos p = where_;
        // Offsets are bytes from the condition's first character, whose column where_ gives:
        // column 12 and offset 5 make column 17. An unknown position stays unknown.
        if (p.known()) p.column += static_cast<int>(offset);
        if (text_.size() <= kQuotedWhole) throw ScenarioError(file_, p, "condition " + inQuotes(text_) + ": " + message);
        throw ScenarioError(file_, p, "condition of " + counted(static_cast<long long>(text_.size()), "byte") + ": " +
                                          message + excerpt(offset));
    }

    // The part of the text around offset on a line of its own, and a caret under offset.
    std::string excerpt(std::size_t offset) const {
        // Bytes of the form 10xxxxxx continue a UTF-8 character. Both ends of the excerpt are
        // moved inwards past them, so that no character is cut in half.
        const auto inCharacter = [&](std::size_t i) { return (static_cast<unsigned char>(text_[i]) & 0xc0) == 0x80; };
        std::size_t from = offset > kExcerptSide ? offset - kExcerptSide : 0;
        std::size_t to = std::min(text_.size(), offset + kExcerptSide);
        while (from < offset && inCharacter(from)) ++from;
        while (to < text_.size() && to > offset && inCharacter(to)) --to;
        const std::string before = (from > 0 ? "..." : "") + escaped(text_.substr(from, offset - from));
        const std::string after = escaped(text_.substr(offset, to - offset)) + (to < text_.size() ? "..." : "");
        // Counted over the text as it is printed, with its "..." and its escapes, so the caret
        // still lines up. With offset 100 in 200 plain bytes, the excerpt covers 70 to 130 and the
        // caret stands after 3 + 30 characters.
        std::size_t column = 0;  // of the caret, in characters
        for (std::string_view rest = before; !rest.empty(); ++column)
            rest.remove_prefix(std::max<std::size_t>(utf8Length(rest), 1));
        return "\n    " + before + after + "\n    " + std::string(column, ' ') + "^";
    }

    void tokenize() {
        std::size_t i = 0;
        while (true) {
            while (i < text_.size() && std::isspace(static_cast<unsigned char>(text_[i]))) ++i;
            if (i < text_.size()) {
                i = readToken(i);
                continue;
            }
            // A closing End token lets the parser look at the current token, and one past a name
            // or "since", without checking bounds. Its offset is the text's length, so an error
            // there points just behind the text.
            Token t;
            t.offset = i;
            t.kind = Tok::End;
            t.text = "the end";
            tokens_.push_back(t);
            return;
        }
    }

    // Adds the token that begins at offset i; returns where the next one may begin.
    std::size_t readToken(std::size_t i) {
        const std::size_t n = text_.size();
        Token t;
        t.offset = i;
        const char c = text_[i];
        std::size_t j = i + 1;
        if (c == '(' || c == ')') {
            t.kind = c == '(' ? Tok::Open : Tok::Close;
        } else if (c == '\'' || c == '"') {
            // There are no escapes inside quotes: the next quote of the same kind closes the text.
            // The other kind may appear within it.
            const std::size_t close = text_.find(c, j);
            if (close == std::string_view::npos) failAt(i, "missing the closing " + std::string(1, c));
            t.kind = Tok::Quoted;
            j = close + 1;
        } else if (isOperatorChar(c)) {
            while (j < n && isOperatorChar(text_[j])) ++j;
            // The whole run of operator characters is taken first, so "=<" is reported as one bad
            // operator rather than as two tokens.
            const auto op = comparison(text_.substr(i, j - i));
            if (!op) failAt(i, "bad operator " + inQuotes(text_.substr(i, j - i)) + "; use < <= > >= == !=");
            t.kind = Tok::Cmp;
            t.op = *op;
        } else if (startsNumber(i)) {
            // Tried before names and after operators, so in "x <-5" the sign goes with the number.
            // Two numbers written "3-2" become 3 and -2, and the parser then misses an operator.
            j = numberEnd(i);
            t.kind = Tok::Number;
            t.number = numberAt(i, j);
        } else if (isNameStart(c)) {
            while (j < n && isNameChar(text_[j])) ++j;
            const std::string_view w = text_.substr(i, j - i);
            t.kind = w == "and" ? Tok::And : w == "or" ? Tok::Or : w == "not" ? Tok::Not
                   : w == "since" ? Tok::Since : Tok::Name;
        } else {
            failAt(i, unexpected(text_.substr(i)));
        }
        t.text = text_.substr(i, j - i);
        tokens_.push_back(t);
        return j;
    }

    // A digit or a point, or a sign before one.
    bool startsNumber(std::size_t i) const {
        const auto digitOrPoint = [&](std::size_t k) {
            return k < text_.size() && (std::isdigit(static_cast<unsigned char>(text_[k])) || text_[k] == '.');
        };
        return digitOrPoint(i) || ((text_[i] == '-' || text_[i] == '+') && digitOrPoint(i + 1));
    }

    // A number's end: the longest run from i that could belong to one, checked whole by numberAt().
    std::size_t numberEnd(std::size_t i) const {
        // Letters are taken in on purpose: "10ms" is read as one piece and refused as a bad
        // number, rather than split into 10 and a name. A sign is taken only after e or E, as in
        // 1e-5.
        std::size_t j = i + 1;
        while (j < text_.size() && (std::isalnum(static_cast<unsigned char>(text_[j])) || text_[j] == '.' ||
                                    ((text_[j] == '-' || text_[j] == '+') && (text_[j - 1] == 'e' || text_[j - 1] == 'E'))))
            ++j;
        return j;
    }

    double numberAt(std::size_t i, std::size_t j) const {
        std::string_view s = text_.substr(i, j - i);
        // std::from_chars accepts a minus sign but no plus.
        if (s.front() == '+') s.remove_prefix(1);
        double v = 0;
        const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
        // The number must use up the whole piece; a value out of double's range, such as 1e999, is
        // refused too.
        if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v))
            failAt(i, "bad number " + inQuotes(text_.substr(i, j - i)));
        return v;
    }

    const Token& peek() const { return tokens_[pos_]; }
    // Called only on tokens other than End, so pos_ never passes the last one. The reference stays
    // good, as tokens_ no longer changes after tokenize().
    const Token& next() { return tokens_[pos_++]; }

    std::uint32_t add(const Node& node) {
        tree_.nodes.push_back(node);
        return static_cast<std::uint32_t>(tree_.nodes.size() - 1);
    }

    // An and/or chain becomes one node with all its operands as children, so that a long chain
    // does not make a deep tree.
    std::uint32_t chain(Tok joiner, Kind kind, std::uint32_t (ConditionParser::*part)()) {
        // The parts are gathered here first because nested chains add to tree_.children while they
        // are parsed, and a node's children must lie side by side. For "a or b and c or d" with
        // four flags, the "and" stores [1, 2], then the "or" appends [0, 3, 4] and gets first = 2,
        // count = 3.
        std::vector<std::uint32_t> parts{(this->*part)()};
        while (peek().kind == joiner) {
            next();
            parts.push_back((this->*part)());
        }
        // A lone operand needs no And or Or node; its own index is passed up.
        if (parts.size() == 1) return parts.front();
        Node node;
        node.kind = kind;
        node.first = static_cast<std::uint32_t>(tree_.children.size());
        node.count = static_cast<std::uint32_t>(parts.size());
        tree_.children.insert(tree_.children.end(), parts.begin(), parts.end());
        return add(node);
    }

    std::uint32_t orExpr() { return chain(Tok::Or, Kind::Or, &ConditionParser::andExpr); }
    std::uint32_t andExpr() { return chain(Tok::And, Kind::And, &ConditionParser::notExpr); }

    // Binds looser than a comparison and tighter than "and": "not x < 5 and y" means (not (x < 5))
    // and y. Each "not" recurses, so it shares the depth limit with the parentheses.
    std::uint32_t notExpr() {
        if (peek().kind != Tok::Not) return primary();
        const Token& t = next();
        if (++depth_ > kMaxDepth) fail(t, "nested too deeply");
        Node node;
        node.kind = Kind::Not;
        // Here first is the index of the child node itself, not a place in the children list.
        node.first = notExpr();
        --depth_;
        return add(node);
    }

    // A parenthesised condition, a comparison or a flag standing alone. Parentheses leave no node
    // behind; their content's index is returned as it is.
    std::uint32_t primary() {
        const Token& t = peek();
        if (t.kind == Tok::Open) {
            next();
            if (++depth_ > kMaxDepth) fail(t, "nested too deeply");
            const std::uint32_t inner = orExpr();
            // Not undone when an error is thrown, which does no harm as the parser is given up
            // then.
            --depth_;
            const Token& close = peek();
            if (close.kind != Tok::Close) {
                if (close.kind == Tok::Cmp)
                    fail(close, "chained comparisons are not supported; join them with 'and'");
                if (close.kind == Tok::End) fail(close, "missing ')' for the '(' at column " +
                                                            std::to_string(column(t)));
                fail(close, "expected ')', found " + inQuotes(close.text));
            }
            next();
            return inner;
        }
        if (t.kind == Tok::Cmp) fail(t, "missing operand before " + inQuotes(t.text));
        const Operand lhs = operand("missing operand");
        const Token& opTok = peek();
        if (opTok.kind != Tok::Cmp) {
            // A flag is accepted without looking at what follows; a stray token after it is
            // reported by the caller. For other operands the checks below pick the message that
            // fits best.
            if (lhs.isVar && isFlag(lhs.var)) {
                Node node;
                node.kind = Kind::Flag;
                node.flag = lhs.var;
                return add(node);
            }
            const Token& alone = t;
            if (opTok.kind == Tok::Number || opTok.kind == Tok::Name)
                fail(opTok, "missing operator before " + inQuotes(opTok.text));
            if (lhs.isVar)
                fail(alone, inQuotes(alone.text) + " is not a flag and cannot stand alone; compare it, e.g. " +
                                std::string(alone.text) + " < 10");
            fail(alone, "a number cannot stand alone; compare it with a name");
        }
        next();
        Node node;
        node.kind = Kind::Compare;
        node.lhs = lhs;
        node.op = opTok.op;
        // Only one operator is read; a second one is left for the caller, which reports it as a
        // chained comparison.
        node.rhs = operand("missing operand after " + inQuotes(opTok.text));
        return add(node);
    }

    // Reads a number or a name, with its "since" part if there is one, and moves past it. The
    // caller's text for a missing operand is used when something else stands there.
    Operand operand(const std::string& missing) {
        const Token& t = peek();
        Operand o;
        if (t.kind == Tok::Number) {
            o.number = t.number;
        } else if (t.kind == Tok::Name) {
            const auto v = varByName(t.text);
            if (!v) fail(t, unknownName(t.text));
            if (*v == Var::Reaped)
                fail(t, "'reaped' is counted when the run has ended, after every condition; no condition can read it");
            o.isVar = true;
            o.var = *v;
            if (tokens_[pos_ + 1].kind == Tok::Since) {
                next();
                // Called with "since" as the current token; it ends on the mark, which the next()
                // at the end of this method then passes.
                sinceMark(t, o);
            } else if (std::find(c_.names_.begin(), c_.names_.end(), *v) == c_.names_.end()) {
                // Lists each name once, and only where it is read directly; a figure since a mark
                // is recorded in marked_ instead.
                c_.names_.push_back(*v);
            }
        } else if (t.kind == Tok::Since) {
            fail(t, "'since' follows a figure, e.g. on-sun since acquired");
        } else if (t.kind == Tok::End) {
            fail(t, missing);
        } else {
            fail(t, missing + ", found " + inQuotes(t.text));
        }
        next();
        return o;
    }

    // After "<figure> since": the mark, a name or quoted text.
    void sinceMark(const Token& figure, Operand& o) {
        if (!isFigure(o.var))
            fail(figure, inQuotes(figure.text) + " is not a figure; only figures can be taken since a mark");
        if (isProcessFigure(o.var))
            fail(figure, inQuotes(figure.text) + " is measured over the whole run; it cannot be taken since a mark");
        const Token& m = tokens_[pos_ + 1];
        std::string_view mark = m.text;
        // A quoted token's text includes its quotes, which are taken off here. Quoting allows
        // marks with blanks, or ones spelt like "and".
        if (m.kind == Tok::Quoted) mark = mark.substr(1, mark.size() - 2);
        else if (m.kind != Tok::Name) fail(m, "missing the mark after 'since'");
        if (mark.empty()) fail(m, "the mark after 'since' is empty");
        next();
        SourcePos p = where_;
        if (p.known()) p.column += static_cast<int>(m.offset);
        // The index is taken before the push, so it points at the entry added next. That entry's
        // segment is -1 until bindMarks() sets it, and its position lets a wrong mark be reported
        // where it was written.
        o.marked = static_cast<int>(c_.marked_.size());
        c_.marked_.push_back({std::string(mark), o.var, p, -1});
    }

    static std::string unknownName(std::string_view name) {
        std::string message = "unknown name " + inQuotes(name);
        std::string_view best;
        // Only candidates at most two edits away are suggested. The comparison is strict, so the
        // first of equally close names wins.
        std::size_t bestDistance = 3;
        for (const std::string_view candidate : kVarNames) {
            const std::size_t d = distance(name, candidate);
            if (d < bestDistance) {
                bestDistance = d;
                best = candidate;
            }
        }
        if (!best.empty()) message += "; did you mean " + inQuotes(best) + "?";
        return message;
    }

    // The column shown in a message; without a known position it counts from 1 within the
    // condition itself.
    int column(const Token& t) const {
        return where_.known() ? where_.column + static_cast<int>(t.offset)
                              : static_cast<int>(t.offset) + 1;
    }

    std::string_view text_;
    SourcePos where_;
    const std::string& file_;
    std::vector<Token> tokens_;
    std::size_t pos_ = 0;
    int depth_ = 0;
    Condition c_;
    Condition::Tree tree_;
};

Condition Condition::parse(std::string_view text, SourcePos where, const std::string& file) {
    return ConditionParser(text, where, file).run();
}

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// A literal, a value straight from the sample, or a figure since its mark, in that order of tests.
inline double operandValue(const Operand& o, const Sample& s, const std::vector<Condition::MarkedFigure>& marked) {
    if (!o.isVar) return o.number;
    return o.marked < 0 ? s[o.var] : Condition::valueOf(marked[static_cast<std::size_t>(o.marked)], s);
}

}  // namespace

// A figure's segment is its mark's place in marks, so the sample's segments must follow the same
// order. If a name occurs twice, the first place counts. Binding again overwrites the earlier
// segments.
void Condition::bindMarks(const std::vector<std::string>& marks, const std::string& file) {
    for (MarkedFigure& m : marked_) {
        const auto at = std::find(marks.begin(), marks.end(), m.mark);
        if (at == marks.end()) {
            std::string message = "condition " + inQuotes(text_) + ": no step sets the mark " + inQuotes(m.mark);
            if (!marks.empty()) {
                message += "; the marks are";
                for (std::size_t i = 0; i < marks.size(); ++i) message += (i ? ", " : " ") + inQuotes(marks[i]);
            }
            throw ScenarioError(file, m.pos, message);
        }
        m.segment = static_cast<int>(at - marks.begin());
    }
}

// The segments are stored one after another, each with kFigureCount values: with five figures,
// figure 3 of segment 2 would be at 2 * 5 + 3 = 13. An unbound mark, or a segment the sample does
// not reach, gives NaN.
double Condition::valueOf(const MarkedFigure& m, const Sample& s) {
    if (m.segment < 0) return kNaN;
    const auto at = static_cast<std::size_t>(m.segment) * kFigureCount + static_cast<std::size_t>(figureIndex(m.figure));
    return at < s.segments.size() ? s.segments[at] : kNaN;
}

// The numbers that names are compared with, whichever side they stand on: "x < 10" and "10 > x"
// both give x with 10. The operator is not kept, and neither is a "not" around the comparison.
std::vector<Condition::Threshold> Condition::thresholds() const {
    std::vector<Threshold> found;
    for (const Node& n : tree_->nodes) {
        // Equal isVar means two names or two numbers, neither of which is a name against a fixed
        // number.
        if (n.kind != Kind::Compare || n.lhs.isVar == n.rhs.isVar) continue;
        const Operand& name = n.lhs.isVar ? n.lhs : n.rhs;
        found.push_back({name.var, n.lhs.isVar ? n.rhs.number : n.lhs.number});
    }
    return found;
}

bool Condition::holds(const Sample& s) const { return tree_->eval(tree_->root, s, marked_); }

// Walks the tree from the given node; And and Or stop at the first child that settles the result.
// The recursion is bounded by the parser's depth limit, and a long chain is a loop here.
bool Condition::Tree::eval(std::uint32_t index, const Sample& s, const std::vector<MarkedFigure>& marked) const {
    const Node& n = nodes[index];
    switch (n.kind) {
        case Kind::Compare: {
            // Either value may be NaN, for a figure without a value since its mark. Then != holds
            // and the other five operators do not, so a "not" around one of those gives true.
            const double a = operandValue(n.lhs, s, marked), b = operandValue(n.rhs, s, marked);
            switch (n.op) {
                case Op::Less: return a < b;
                case Op::LessEq: return a <= b;
                case Op::Greater: return a > b;
                case Op::GreaterEq: return a >= b;
                case Op::Equal: return a == b;
                case Op::NotEqual: return a != b;
            }
            return false;
        }
        case Kind::Flag: return s[n.flag] != 0;
        case Kind::Not: return !eval(n.first, s, marked);
        case Kind::And:
            for (std::uint32_t i = 0; i < n.count; ++i)
                if (!eval(children[n.first + i], s, marked)) return false;
            return true;
        case Kind::Or:
            for (std::uint32_t i = 0; i < n.count; ++i)
                if (eval(children[n.first + i], s, marked)) return true;
            return false;
    }
    return false;
}

}  // namespace tb::run
