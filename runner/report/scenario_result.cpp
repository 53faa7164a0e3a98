#include "runner/report/scenario_result.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>

#include "runner/scenario/text.h"

namespace tb::run {

namespace {

using Verdict = ScenarioResult::Verdict;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

struct VerdictNames {
    Verdict verdict;
    std::string_view json;
    std::string_view tag;  // on the console line
};
constexpr std::array<VerdictNames, 5> kVerdicts{{
    {Verdict::Pass, "pass", "PASS"},
    {Verdict::Fail, "fail", "FAIL"},
    {Verdict::ExpectedFailure, "expected-failure", "XFAIL"},
    {Verdict::UnexpectedPass, "unexpected-pass", "XPASS"},
    {Verdict::Error, "error", "ERROR"},
}};

const VerdictNames& namesOf(Verdict v) {
    for (const auto& n : kVerdicts)
        if (n.verdict == v) return n;
    return kVerdicts.back();
}

// The figures on a console line, with the decimals that matter to a reader.
struct ConsoleFigure {
    std::string_view name;
    int decimals;
};
constexpr std::array<ConsoleFigure, 4> kConsoleFigures{{
    {"acquired-after", 1},
    {"error-median", 2},
    {"on-sun", 3},
    {"reversals-o", 0},
}};

QString qs(const std::string& s) { return QString::fromStdString(s); }

bool fail(QString* error, const QString& why) {
    if (error) *error = why;
    return false;
}

}  // namespace

double ScenarioResult::figure(std::string_view figureName) const {
    for (const auto& [name, value] : figures)
        if (name == figureName) return value;
    return kNaN;
}

std::string_view verdictName(Verdict v) { return namesOf(v).json; }

std::optional<Verdict> verdictByName(std::string_view name) {
    for (const auto& n : kVerdicts)
        if (n.json == name) return n.verdict;
    return std::nullopt;
}

bool isSuccess(Verdict v) { return v == Verdict::Pass || v == Verdict::ExpectedFailure; }

QJsonObject toJson(const ScenarioResult& r) {
    QJsonArray figures;
    for (const auto& [name, value] : r.figures) {
        figures.append(QJsonObject{
            {"name", qs(name)},
            {"value", std::isfinite(value) ? QJsonValue(value) : QJsonValue(QJsonValue::Null)},
        });
    }
    QJsonArray faults;
    for (const auto& f : r.faults) faults.append(qs(f));
    return QJsonObject{
        {"name", qs(r.name)},
        {"file", qs(r.file)},
        {"verdict", QString::fromLatin1(verdictName(r.verdict).data(), qsizetype(verdictName(r.verdict).size()))},
        {"wall-seconds", r.wallSeconds},
        {"figures", figures},
        {"failed-step", r.failedStep},
        {"failed-line", r.failedLine},
        {"message", qs(r.message)},
        {"output-dir", qs(r.outputDir)},
        {"faults", faults},
    };
}

std::optional<ScenarioResult> fromJson(const QJsonObject& json, QString* error) {
    ScenarioResult r;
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
        if (!v.isDouble() || v.toDouble() != std::trunc(v.toDouble()) || std::fabs(v.toDouble()) > 1e9)
            return fail(error, QStringLiteral("\"%1\" is not a whole number").arg(QLatin1String(key)));
        into = v.toInt();
        return true;
    };
    if (!text("name", r.name) || !text("file", r.file) || !text("message", r.message) ||
        !text("output-dir", r.outputDir) || !integer("failed-step", r.failedStep) ||
        !integer("failed-line", r.failedLine))
        return std::nullopt;

    const auto verdict = verdictByName(json.value("verdict").toString().toStdString());
    if (!verdict) {
        fail(error, QStringLiteral("\"verdict\" is missing or unknown"));
        return std::nullopt;
    }
    r.verdict = *verdict;

    const auto wall = json.value("wall-seconds");
    if (!wall.isUndefined() && !wall.isDouble()) {
        fail(error, QStringLiteral("\"wall-seconds\" is not a number"));
        return std::nullopt;
    }
    r.wallSeconds = wall.toDouble();

    for (const char* key : {"figures", "faults"}) {
        const auto list = json.value(QLatin1String(key));
        if (!list.isUndefined() && !list.isArray()) {
            fail(error, QStringLiteral("\"%1\" is not a list").arg(QLatin1String(key)));
            return std::nullopt;
        }
    }
    for (const auto f : json.value("figures").toArray()) {
        const auto figure = f.toObject();
        const auto name = figure.value("name");
        const auto value = figure.value("value");
        if (!name.isString() || !(value.isDouble() || value.isNull())) {
            fail(error, QStringLiteral("a figure is not a name with a number or null"));
            return std::nullopt;
        }
        r.figures.emplace_back(name.toString().toStdString(), value.isNull() ? kNaN : value.toDouble());
    }
    for (const auto f : json.value("faults").toArray()) {
        if (!f.isString()) {
            fail(error, QStringLiteral("a fault is not a string"));
            return std::nullopt;
        }
        r.faults.push_back(f.toString().toStdString());
    }
    return r;
}

bool saveScenarioResult(const QString& path, const ScenarioResult& r, QString* error) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return fail(error, path + QStringLiteral(": ") + file.errorString());
    file.write(QJsonDocument(toJson(r)).toJson());
    if (!file.commit()) return fail(error, path + QStringLiteral(": ") + file.errorString());
    return true;
}

std::optional<ScenarioResult> loadScenarioResult(const QString& path, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        fail(error, path + QStringLiteral(": ") + file.errorString());
        return std::nullopt;
    }
    // A result is a few kilobytes; anything far larger is not one.
    constexpr qint64 kMaxResultSize = 16 * 1024 * 1024;
    if (file.size() > kMaxResultSize) {
        fail(error, path + QStringLiteral(": too large for a result"));
        return std::nullopt;
    }
    QJsonParseError parseError;
    const auto doc = QJsonDocument::fromJson(file.readAll(), &parseError);
    if (!doc.isObject()) {
        fail(error, path + QStringLiteral(": not a result: ") +
                        (parseError.error != QJsonParseError::NoError ? parseError.errorString()
                                                                      : QStringLiteral("not a JSON object")));
        return std::nullopt;
    }
    QString why;
    auto r = fromJson(doc.object(), &why);
    if (!r) fail(error, path + QStringLiteral(": ") + why);
    return r;
}

std::string failureText(const ScenarioResult& r) {
    std::string text;
    if (r.failedStep >= 0) {
        text = "step " + std::to_string(r.failedStep + 1);
        if (r.failedLine > 0) text += " (line " + std::to_string(r.failedLine) + ")";
        if (!r.message.empty()) text += ": ";
    }
    return text + r.message;
}

std::string summaryLine(const ScenarioResult& r, int nameWidth) {
    std::string line = r.name;
    if (static_cast<int>(line.size()) < nameWidth) line.resize(static_cast<std::size_t>(nameWidth), ' ');
    line += "  ";
    line += namesOf(r.verdict).tag;
    char wall[kNumberTextMax];
    const double seconds = std::isfinite(r.wallSeconds) && std::fabs(r.wallSeconds) < 1e9 ? r.wallSeconds : 0;
    line += "  " + std::string(wall, std::to_chars(wall, wall + sizeof wall, seconds, std::chars_format::fixed, 1).ptr) + " s";
    if (!r.figures.empty()) {
        line += ' ';
        for (const auto& f : kConsoleFigures) {
            const double v = r.figure(f.name);
            line += ' ';
            line += f.name;
            line += '=';
            line += std::isnan(v) ? std::string("n/a") : numberText(v, f.decimals);
        }
    }
    std::string why = failureText(r);
    switch (r.verdict) {
        case Verdict::Pass:
            return line;
        case Verdict::ExpectedFailure:
            why = "expected failure" + (why.empty() ? std::string() : ": " + why);
            break;
        case Verdict::UnexpectedPass:
            why = "unexpected pass" + (why.empty() ? std::string(": marked as expected to fail, but passed") : ": " + why);
            break;
        case Verdict::Fail:
        case Verdict::Error:
            break;
    }
    if (!why.empty()) line += "  " + why;
    return line;
}

std::string totalsLine(const std::vector<ScenarioResult>& results) {
    std::array<int, kVerdicts.size()> count{};
    for (const auto& r : results) ++count[static_cast<std::size_t>(r.verdict)];
    auto n = [&](Verdict v) { return count[static_cast<std::size_t>(v)]; };

    std::string line = std::to_string(results.size()) + (results.size() == 1 ? " scenario: " : " scenarios: ");
    line += std::to_string(n(Verdict::Pass)) + " passed, " + std::to_string(n(Verdict::Fail)) + " failed";
    if (n(Verdict::ExpectedFailure))
        line += ", " + std::to_string(n(Verdict::ExpectedFailure)) +
                (n(Verdict::ExpectedFailure) == 1 ? " expected failure" : " expected failures");
    if (n(Verdict::UnexpectedPass))
        line += ", " + std::to_string(n(Verdict::UnexpectedPass)) +
                (n(Verdict::UnexpectedPass) == 1 ? " unexpected pass" : " unexpected passes");
    if (n(Verdict::Error))
        line += ", " + std::to_string(n(Verdict::Error)) + (n(Verdict::Error) == 1 ? " error" : " errors");
    return line;
}

}  // namespace tb::run
