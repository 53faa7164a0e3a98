// Every figure of the figure table, walked through every output that shows or judges figures:
// a row added to the table appears in each of them, with the same decimals everywhere.

#include <QtTest>
#include <QJsonArray>
#include <QJsonDocument>

#include "runner/compare/baseline.h"
#include "runner/compare/comparison.h"
#include "runner/compare/comparison_html.h"
#include "runner/compare/comparison_text.h"
#include "runner/figures/figure_table.h"
#include "runner/report/console_lines.h"
#include "runner/report/controller_matrix.h"
#include "runner/report/html_report.h"
#include "runner/report/junit_writer.h"
#include "runner/report/batch_result_json.h"
#include "runner/scenario/condition.h"
#include "runner/scenario/scenario_error.h"
#include "support/batch_of.h"

using namespace tb::run;
using Verdict = ScenarioResult::Verdict;

namespace {

// A value whose every decimal shows, so that the decimals each output uses can be told apart.
constexpr double kValue = 1.23456;
constexpr const char* kValueText = "1.23456";
// Every other figure's, told apart from it.
constexpr double kOther = 7;
// Far worse than any default tolerance allows, the way the figure gets worse.
constexpr double kMuchWorse = 1000;

const FigureRow& rowOf(const QString& name) { return *figureRow(name.toStdString()); }

// The value as a reader sees it with the row's decimals, written independently of the code.
QString shown(const FigureRow& row, double v) { return QString::number(v, 'f', row.decimals); }

// A run of scenario "s" whose every figure is kOther but `figure`, which is `value`.
ScenarioResult runWith(const std::string& figure, double value, const std::string& controller = "alice") {
    ScenarioResult r;
    r.name = "s";
    r.file = "s.yaml";
    r.controllerName = controller;
    r.controller = controller;
    r.verdict = Verdict::Pass;
    r.clock = "lockstep";
    for (const FigureRow& row : kFigureTable) r.figures.emplace_back(std::string(row.name), row.name == figure ? value : kOther);
    return r;
}

double worse(const FigureRow& row) { return row.better == Better::Higher ? kValue - kMuchWorse : kValue + kMuchWorse; }

bool has(const std::string& text, const QString& part) { return QString::fromStdString(text).contains(part); }

// The words of the first line of `text` whose first word is `first`.
QStringList wordsOf(const std::string& text, const QString& first) {
    for (const QString& line : QString::fromStdString(text).split('\n')) {
        const QStringList words = line.split(' ', Qt::SkipEmptyParts);
        if (!words.isEmpty() && words.front() == first) return words;
    }
    return {};
}

}  // namespace

class FigureTableTest : public QObject {
    Q_OBJECT
private slots:
    void everyOutput_data() {
        QTest::addColumn<QString>("figure");
        for (const FigureRow& row : kFigureTable) QTest::newRow(row.name.data()) << QString::fromLatin1(row.name.data());
    }

    // The console line, the page's table, results.json and JUnit.
    void everyOutput() {
        QFETCH(QString, figure);
        const FigureRow& row = rowOf(figure);
        const BatchResult batch = tb::test::batchOfSingleRuns({runWith(row.name.data(), kValue)});
        const std::string name(row.name);

        const std::string line = summaryLine(batch.scenarios.front().representative());
        QCOMPARE(has(line, ' ' + figure + '=' + shown(row, kValue)), bool(row.shown & kOnConsoleLine));
        QCOMPARE(has(line, ' ' + figure + '='), bool(row.shown & kOnConsoleLine));

        const std::string page = HtmlReport(batch, "/tmp").page();
        QCOMPARE(has(page, "<th data-numeric>" + figure + "</th>"), bool(row.shown & kInPageTable));
        QCOMPARE(has(page, "\">" + shown(row, kValue) + "</td>"), bool(row.shown & kInPageTable));

        // The files keep every digit: they are for machines.
        const QJsonArray figures = toJson(batch).value("scenarios")[0]["runs"][0]["figures"].toArray();
        QVERIFY(std::any_of(figures.begin(), figures.end(), [&](const QJsonValue& f) {
            return f["name"].toString() == figure && f["value"].toDouble() == kValue;
        }));
        const QString junit = QString::fromUtf8(junitXml(batch.scenarios));
        QVERIFY2(junit.contains(figure + '=' + kValueText + '\n') && junit.count(kValueText) == 1, qPrintable(junit));

        // Conditions read it, and "since" a mark too; but those measured of the controller's
        // processes are of the whole run, and the processes it left are known only at its end.
        const Var var = *varByName(name);
        if (var == Var::Reaped) QVERIFY_THROWS_EXCEPTION(ScenarioError, Condition::parse(name + " >= 0", {1, 1}, "s.yaml"));
        else QVERIFY(Condition::parse(name + " >= 0", {1, 1}, "s.yaml").names().front() == var);
        if (isProcessFigure(var))
            QVERIFY_THROWS_EXCEPTION(ScenarioError, Condition::parse(name + " since m >= 0", {1, 1}, "s.yaml"));
        else QVERIFY(Condition::parse(name + " since m >= 0", {1, 1}, "s.yaml").markedFigures().size() == 1);
        if (row.kind == FigureKind::Flag) QVERIFY(isFlag(*varByName(name)));
        else QVERIFY_THROWS_EXCEPTION(ScenarioError, Condition::parse("not " + name, {1, 1}, "s.yaml"));
    }

    void judged_data() { everyOutput_data(); }

    // A baseline and compare judge it the way it gets better, under its default tolerance (none
    // for the health of the controller's processes: CPU time is noisy), and show its values
    // with its decimals.
    void judged() {
        QFETCH(QString, figure);
        const FigureRow& row = rowOf(figure);
        const std::string name(row.name);
        const BatchResult before = tb::test::batchOfSingleRuns({runWith(name, kValue)});
        BatchResult after = tb::test::batchOfSingleRuns({runWith(name, worse(row))});

        judgeAgainstBaseline(before, after.scenarios);
        const ScenarioResult& judged = after.scenarios.front().representative();
        // A figure without a default tolerance is never held against a baseline.
        const bool compared = row.tolerance.has_value();
        QCOMPARE(judged.verdict, compared ? Verdict::Regressed : Verdict::Pass);
        QCOMPARE(std::any_of(judged.baselineChanges.begin(), judged.baselineChanges.end(),
                             [&](const FigureChange& c) { return c.figure == name; }),
                 compared);
        if (compared) {
            QVERIFY2(has(judged.message, figure + ' ' + shown(row, kValue) + " → " + shown(row, worse(row))),
                     judged.message.c_str());
            QCOMPARE(*defaultTolerance(name), *row.tolerance);
        }

        const std::vector<BatchResult> batches{before, tb::test::batchOfSingleRuns({runWith(name, worse(row))})};
        const Comparison c = compareBatches(batches);
        QCOMPARE(c.worse(), compared);
        const std::string text = comparisonText(c, {"a", "b"}, CompareShown::All);
        const QStringList words = wordsOf(text, figure);
        QVERIFY2(words.size() >= 3, text.c_str());
        QCOMPARE(words[1], shown(row, kValue));
        QCOMPARE(words[2], shown(row, worse(row)));
        const std::string page = comparisonPage(c, batches, {"a", "b"});
        QVERIFY(has(page, figure) && has(page, shown(row, worse(row))));
    }

    void ranked_data() { everyOutput_data(); }

    // The matrix and the ranking: the better controller first, the figure with its decimals.
    void ranked() {
        QFETCH(QString, figure);
        const FigureRow& row = rowOf(figure);
        const std::string name(row.name);
        const double low = kValue, high = kValue + 1;
        BatchResult batch = tb::test::batchOfSingleRuns({runWith(name, low, "low"), runWith(name, high, "high")});
        batch.rankBy = name;
        const ControllerMatrix m(batch);
        const std::string first = row.better == Better::Higher ? "high" : "low";
        QCOMPARE(m.ranking().front().name, first);
        QCOMPARE(m.ranking().front().place, 1);
        QCOMPARE(m.ranking().back().place, row.better == Better::Neither ? 1 : 2);
        std::string lines;
        for (const std::string& l : m.lines()) lines += l + '\n';
        QCOMPARE(wordsOf(lines, "s"), (QStringList{"s", "pass", shown(row, low), "pass", shown(row, high)}));
        QCOMPARE(wordsOf(lines, "1.").back(), shown(row, first == "low" ? low : high));
    }
};

QTEST_MAIN(FigureTableTest)
#include "test_figure_table.moc"
