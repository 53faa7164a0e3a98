#include "runner/report/html_reason.h"

#include <QRegularExpression>
#include <cmath>
#include <optional>

#include "runner/figures/figure_table.h"

namespace tb::run {

namespace {

using Verdict = ScenarioResult::Verdict;

// A failed condition's step as a run's message gives it: "wait-until 'error < 10' (timeout
// 90s): not met within 90s (error=91.98)". The last bracket holds the values it read.
const QRegularExpression kConditionStep(R"(^[a-z-]+ '(.*?)'(?: \(.*?\))?: .*\(([^()]*)\)$)");
// A condition that compares one name with a number: "error < 10", "on-sun since calm >= 0.9".
const QRegularExpression kComparison(R"(^\s*([a-z][a-z-]*(?: since (?:'[^']*'|\S+))?)\s*(<=|>=|==|!=|<|>)\s*(-?[0-9.]+)\s*$)");

// The values name a mark in quotes, the condition as it was written.
QString unquoted(QString name) { return name.remove('\''); }

std::string shown(const std::string& name, double value) {
    return figureText(value, figureDecimals(name));
}

// "error 91.98 > 10": the value read, beside the bound as the condition writes it, with the sign
// that holds between them.
std::string brokenBound(const std::string& name, double value, const QString& boundText, double bound) {
    const char* sign = value > bound ? " > " : value < bound ? " < " : " = ";
    return name + ' ' + shown(name, value) + sign + boundText.toStdString();
}

// The value the run read for `name`, from its "name=value" pairs.
std::optional<double> valueRead(const QString& name, const QStringList& pairs) {
    for (const QString& pair : pairs) {
        const qsizetype equals = pair.lastIndexOf('=');
        if (equals < 0 || unquoted(pair.left(equals)) != unquoted(name)) continue;
        bool number = false;
        const double value = pair.mid(equals + 1).toDouble(&number);
        if (number) return value;
    }
    return std::nullopt;
}

bool holds(double value, const QString& op, double bound) {
    if (op == "<") return value < bound;
    if (op == "<=") return value <= bound;
    if (op == ">") return value > bound;
    if (op == ">=") return value >= bound;
    if (op == "==") return value == bound;
    return value != bound;
}

// The figures that broke the condition, each against its bound: of one comparison, or of those
// comparisons joined by "and" that did not hold. The step's own words for any other condition.
std::string whatBroke(const std::string& message) {
    const auto step = kConditionStep.match(QString::fromStdString(message));
    if (!step.hasMatch()) return message;
    const QString condition = step.captured(1);
    const QStringList pairs = step.captured(2).split(", ");
    const std::string inFull = "'" + condition.toStdString() + "' with " + step.captured(2).toStdString();
    const QStringList clauses = condition.split(" and ");
    std::string broken;
    for (const QString& clause : clauses) {
        const auto comparison = kComparison.match(clause);
        if (!comparison.hasMatch()) return inFull;
        const QString name = comparison.captured(1), op = comparison.captured(2), boundText = comparison.captured(3);
        bool boundNumber = false;
        const double bound = boundText.toDouble(&boundNumber);
        const std::optional<double> value = valueRead(name, pairs);
        if (!value || !boundNumber) return inFull;
        // A lone comparison is what failed, even where the value as printed seems to hold it.
        if (clauses.size() > 1 && holds(*value, op, bound)) continue;
        broken += (broken.empty() ? "" : ", ") + brokenBound(name.toStdString(), *value, boundText, bound);
    }
    return broken.empty() ? inFull : broken;
}

}  // namespace

std::string runReason(const ScenarioResult& r) {
    if (r.verdict == Verdict::Pass) return {};
    std::string reason;
    if (r.verdict == Verdict::UnexpectedPass) reason = "passed, but marked to fail";
    else if (r.verdict == Verdict::Regressed) reason = "regressed against the baseline";
    else if (r.failureKind.empty() || r.failureKind == kBehaviourKind) reason = whatBroke(r.message);
    else reason = r.failureKind;
    if (r.verdict == Verdict::UnexpectedPass || r.verdict == Verdict::Regressed) return reason;
    reason += " at " + figureText(r.simulatedSeconds, 1) + " s";
    if (r.failedStep >= 0) {
        reason += ", step " + std::to_string(r.failedStep + 1);
        if (r.failedLine > 0) reason += " (line " + std::to_string(r.failedLine) + ")";
    }
    return reason;
}

}  // namespace tb::run
