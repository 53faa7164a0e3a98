/*
 * Turns a ScenarioResult into a JSON object and back, and saves and loads that object as a file.
 * toJson() and fromJson() must agree on the keys and on how a value is spelt: an unknown figure
 * travels as null and comes back as NaN, a verdict and a tolerance travel as text. Reading checks
 * types as it goes and gives up at the first fault, with a reason that names the key or the kind
 * of entry; loadScenarioResult() and saveScenarioResult() put the path in front of it.
 */
#include "runner/report/result_json.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <cmath>
#include <limits>

#include "runner/report/output_file.h"
#include "runner/scenario/figure_direction.h"

namespace tb::run {

namespace {

using Verdict = ScenarioResult::Verdict;

QString qs(const std::string& s) { return QString::fromStdString(s); }

// Returns false so that a bool function can report and leave in one expression; functions that
// return an optional call it and then return nullopt themselves.
bool fail(QString* error, const QString& why) {
    if (error) *error = why;
    return false;
}

// Searches with the same verdictName() that toJson() writes with, so the two directions cannot
// drift apart.
std::optional<Verdict> verdictByName(std::string_view name) {
    for (const Verdict v : kAllVerdicts)
        if (verdictName(v) == name) return v;
    return std::nullopt;
}

// JSON has no NaN or infinity, so both become null; an infinite value therefore comes back as NaN.
QJsonValue numberOrNull(double v) { return std::isfinite(v) ? QJsonValue(v) : QJsonValue(QJsonValue::Null); }

// Turns anything but a number into NaN without complaint, so callers that must refuse other types
// check them first.
double numberOrNaN(const QJsonValue& v) { return v.isDouble() ? v.toDouble() : std::numeric_limits<double>::quiet_NaN(); }

// A list of objects rather than one map, since a QJsonObject sorts its keys and would lose the
// order of the figures.
QJsonArray figuresJson(const Figures& list) {
    QJsonArray figures;
    for (const auto& [name, value] : list) {
        figures.append(QJsonObject{
            {"name", qs(name)},
            {"value", numberOrNull(value)},
        });
    }
    return figures;
}

bool figuresFromJson(const QJsonArray& list, Figures& into, QString* error) {
    for (const auto f : list) {
        const auto figure = f.toObject();
        const auto name = figure.value("name");
        const auto value = figure.value("value");
        // An entry that is not an object reads as an empty one and fails here for want of a name.
        // A missing value is refused too: it is undefined, not null, and only null stands for a
        // figure that is not known.
        if (!name.isString() || !(value.isDouble() || value.isNull()))
            return fail(error, QStringLiteral("a figure is not a name with a number or null"));
        // Entries are added as they are read, so after a failure the list may be partly filled;
        // fromJson() then drops the whole result.
        into.emplace_back(name.toString().toStdString(), numberOrNaN(value));
    }
    return true;
}

QJsonArray changesJson(const std::vector<FigureChange>& changes) {
    QJsonArray list;
    for (const FigureChange& c : changes)
        list.append(QJsonObject{{"figure", qs(c.figure)}, {"before", numberOrNull(c.before)}, {"after", numberOrNull(c.after)},
                                {"allowed", qs(c.allowed)}, {"regressed", c.regressed}});
    return list;
}

bool changesFromJson(const QJsonValue& json, std::vector<FigureChange>& into, QString* error) {
    // A result without the key simply has no changes; an explicit null is not the same and is
    // refused below.
    if (json.isUndefined()) return true;
    if (!json.isArray()) return fail(error, QStringLiteral("\"baseline-changes\" is not a list"));
    for (const auto entry : json.toArray()) {
        const QJsonObject c = entry.toObject();
        // Null counts as known in form, since it is how a NaN side was written; a missing key does
        // not.
        const auto known = [](const QJsonValue& v) { return v.isDouble() || v.isNull(); };
        if (!c.value("figure").isString() || !known(c.value("before")) || !known(c.value("after")) ||
            !c.value("allowed").isString() || !c.value("regressed").isBool())
            return fail(error, QStringLiteral("a baseline change is not a figure with its values, tolerance and outcome"));
        into.push_back({c.value("figure").toString().toStdString(), numberOrNaN(c.value("before")),
                        numberOrNaN(c.value("after")), c.value("allowed").toString().toStdString(),
                        c.value("regressed").toBool()});
    }
    return true;
}

// {"on-sun": "-0.05", "error-median": "+20%"}: each signed as the reports show it.
QJsonObject tolerancesJson(const std::vector<FigureTolerance>& tolerances) {
    QJsonObject map;
    for (const FigureTolerance& t : tolerances)
        map.insert(qs(t.figure), qs(toleranceText(t.tolerance, betterWay(t.figure))));
    return map;
}

bool tolerancesFromJson(const QJsonValue& json, std::vector<FigureTolerance>& into, QString* error) {
    if (json.isUndefined()) return true;
    if (!json.isObject()) return fail(error, QStringLiteral("\"tolerances\" is not a map"));
    const QJsonObject map = json.toObject();
    // The entries come in the order of their keys, not in the order the scenario gave them.
    for (auto it = map.begin(); it != map.end(); ++it) {
        const std::string figure = it.key().toStdString();
        // The text is signed by the figure's better direction, so parsing needs the same
        // betterWay() that writing used.
        const auto t = parseTolerance(it.value().toString().toStdString(), betterWay(figure));
        // The type is checked as well because toString() turns a number or a list into an empty
        // string; whatever the parser makes of that, such an entry is refused.
        if (!it.value().isString() || !t) return fail(error, QStringLiteral("the tolerance of '%1' is not one").arg(it.key()));
        into.push_back({figure, *t});
    }
    return true;
}

}  // namespace

QJsonObject toJson(const ScenarioResult& r) {
    const QJsonArray figures = figuresJson(r.figures);
    QJsonArray segments;
    // All three keys are written even when their lists are empty, because fromJson() insists on
    // them in a segment.
    for (const SegmentResult& s : r.segments) {
        QJsonArray read;
        for (const auto& name : s.inConditions) read.append(qs(name));
        segments.append(QJsonObject{{"mark", qs(s.mark)}, {"figures", figuresJson(s.figures)}, {"in-conditions", read}});
    }
    QJsonArray faults;
    for (const auto& f : r.faults) faults.append(qs(f));
    const std::string_view verdict = verdictName(r.verdict);
    // The verdict's name is a string_view, which need not end in a null character, so its length
    // is passed along. The speed-up is worked out for whoever reads the file; fromJson() does not
    // take it back.
    return QJsonObject{
        {"name", qs(r.name)},
        {"file", qs(r.file)},
        {"description", qs(r.description)},
        {"controller", qs(r.controller)},
        {"controller-name", qs(r.controllerName)},
        {"verdict", QString::fromLatin1(verdict.data(), qsizetype(verdict.size()))},
        {"clock", qs(r.clock)},
        {"wall-seconds", r.wallSeconds},
        {"simulated-seconds", r.simulatedSeconds},
        {"speed-up", numberOrNull(r.speedUp())},
        {"figures", figures},
        {"segments", segments},
        {"failed-step", r.failedStep},
        {"failed-line", r.failedLine},
        {"message", qs(r.message)},
        {"output-dir", qs(r.outputDir)},
        {"faults", faults},
        {"tolerances", tolerancesJson(r.tolerances)},
        {"baseline", qs(r.baseline)},
        {"baseline-changes", changesJson(r.baselineChanges)},
    };
}

std::optional<ScenarioResult> fromJson(const QJsonObject& json, QString* error) {
    ScenarioResult r;
    // Leaves the member at its default when the key is absent, and fails only when the key holds
    // something other than a string.
    auto text = [&](const char* key, std::string& into) {
        const auto v = json.value(QLatin1String(key));
        if (v.isUndefined()) return true;  // optional
        if (!v.isString()) return fail(error, QStringLiteral("\"%1\" is not a string").arg(QLatin1String(key)));
        into = v.toString().toStdString();
        return true;
    };
    auto integer = [&](const char* key, int& into) {
        const auto v = json.value(QLatin1String(key));
        if (v.isUndefined()) return true;
        // JSON numbers are doubles, so wholeness and range are checked before the conversion: 3
        // passes, 3.5 and 2e9 do not. The limit of 1e9 lies well within a 32-bit int.
        if (!v.isDouble() || v.toDouble() != std::trunc(v.toDouble()) || std::fabs(v.toDouble()) > 1e9)
            return fail(error, QStringLiteral("\"%1\" is not a whole number").arg(QLatin1String(key)));
        into = v.toInt();
        return true;
    };
    // The chain stops at the first field that fails, so the error names that one and no later
    // check overwrites it.
    if (!text("name", r.name) || !text("file", r.file) || !text("message", r.message) || !text("clock", r.clock) ||
        !text("description", r.description) || !text("controller", r.controller) ||
        !text("controller-name", r.controllerName) || !text("baseline", r.baseline) ||
        !text("output-dir", r.outputDir) || !integer("failed-step", r.failedStep) ||
        !integer("failed-line", r.failedLine))
        return std::nullopt;

    // Unlike the text fields, the verdict is required: a missing key or a value that is not a
    // string leaves only an empty name to look up.
    const auto verdict = verdictByName(json.value("verdict").toString().toStdString());
    if (!verdict) {
        fail(error, QStringLiteral("\"verdict\" is missing or unknown"));
        return std::nullopt;
    }
    r.verdict = *verdict;

    // Pairs each key with the member it fills, so both times go through the same check. An absent
    // time is set to 0.
    for (const auto& [key, into] : {std::pair{"wall-seconds", &r.wallSeconds}, std::pair{"simulated-seconds", &r.simulatedSeconds}}) {
        const auto v = json.value(QLatin1String(key));
        if (!v.isUndefined() && !v.isDouble()) {
            fail(error, QStringLiteral("\"%1\" is not a number").arg(QLatin1String(key)));
            return std::nullopt;
        }
        *into = v.toDouble();
    }

    // Checked up front because toArray() gives an empty list for any other type, and a malformed
    // entry would pass for one with nothing in it. The changes and tolerances have this check in
    // their own readers.
    for (const char* key : {"figures", "faults", "segments"}) {
        const auto list = json.value(QLatin1String(key));
        if (!list.isUndefined() && !list.isArray()) {
            fail(error, QStringLiteral("\"%1\" is not a list").arg(QLatin1String(key)));
            return std::nullopt;
        }
    }
    if (!figuresFromJson(json.value("figures").toArray(), r.figures, error)) return std::nullopt;
    for (const auto s : json.value("segments").toArray()) {
        const auto segment = s.toObject();
        // A fresh segment for each entry, so moving it into the result below leaves nothing behind
        // for the next.
        SegmentResult into;
        // A segment has no optional parts: the mark and both lists must be there, though the lists
        // may be empty.
        if (!segment.value("mark").isString() || !segment.value("figures").isArray() ||
            !segment.value("in-conditions").isArray()) {
            fail(error, QStringLiteral("a segment is not a mark with its figures"));
            return std::nullopt;
        }
        into.mark = segment.value("mark").toString().toStdString();
        if (!figuresFromJson(segment.value("figures").toArray(), into.figures, error)) return std::nullopt;
        for (const auto name : segment.value("in-conditions").toArray()) into.inConditions.push_back(name.toString().toStdString());
        r.segments.push_back(std::move(into));
    }
    if (!changesFromJson(json.value("baseline-changes"), r.baselineChanges, error) ||
        !tolerancesFromJson(json.value("tolerances"), r.tolerances, error))
        return std::nullopt;
    for (const auto f : json.value("faults").toArray()) {
        // Checked one by one, as the test above only showed that the whole is a list.
        if (!f.isString()) {
            fail(error, QStringLiteral("a fault is not a string"));
            return std::nullopt;
        }
        r.faults.push_back(f.toString().toStdString());
    }
    return r;
}

bool saveScenarioResult(const QString& path, const ScenarioResult& r, QString* error) {
    QString why;
    // The right side runs only when the write failed. fail() then sets the message and returns
    // false, so the expression is true exactly when the file was written.
    return writeOutputFile(path, QJsonDocument(toJson(r)).toJson(), &why) || fail(error, path + QStringLiteral(": ") + why);
}

std::optional<ScenarioResult> loadScenarioResult(const QString& path, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        fail(error, path + QStringLiteral(": ") + file.errorString());
        return std::nullopt;
    }
    // A result is a few kilobytes; anything far larger is not one.
    constexpr qint64 kMaxResultSize = 16 * 1024 * 1024;
    // Tested before readAll(), so that an oversized file is never loaded into memory.
    if (file.size() > kMaxResultSize) {
        fail(error, path + QStringLiteral(": too large for a result"));
        return std::nullopt;
    }
    QJsonParseError parseError;
    const auto doc = QJsonDocument::fromJson(file.readAll(), &parseError);
    // Covers two cases: text that does not parse leaves a null document, and valid JSON may still
    // be something else. For "[1]" there is no parse error, so the message is "not a JSON object";
    // for a lone opening brace it is the parser's own.
    if (!doc.isObject()) {
        fail(error, path + QStringLiteral(": not a result: ") +
                        (parseError.error != QJsonParseError::NoError ? parseError.errorString()
                                                                      : QStringLiteral("not a JSON object")));
        return std::nullopt;
    }
    QString why;
    auto r = fromJson(doc.object(), &why);
    // fromJson() knows nothing of files, so the path is added here, as in: result.json: "verdict"
    // is missing or unknown.
    if (!r) fail(error, path + QStringLiteral(": ") + why);
    return r;
}

}  // namespace tb::run
