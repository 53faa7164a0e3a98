// The grade sheet: a row per controller, a column per scenario with the verdict and why it
// failed, the passes, the score (weighed and graded by a rubric) and the rank; and a rubric
// file's mistakes refused.

#include <QTemporaryDir>
#include <QtTest>

#include "runner/report/grade_sheet.h"
#include "sample_result.h"
#include "support/batch_of.h"

using namespace tb::run;
using Verdict = ScenarioResult::Verdict;

namespace {

struct Run {
    const char* scenario;
    const char* controller;
    Verdict verdict;
    const char* kind;
    double onSun;
};

BatchResult batchOf(const std::vector<Run>& runs) {
    std::vector<ScenarioResult> results;
    for (const Run& run : runs) {
        ScenarioResult r = test::sample();
        r.name = run.scenario;
        r.file = std::string(run.scenario) + ".yaml";
        r.controllerName = run.controller;
        r.verdict = run.verdict;
        r.failureKind = run.kind;
        r.figures = {{"on-sun", run.onSun}};
        results.push_back(r);
    }
    return tb::test::batchOfSingleRuns(results);
}

// ada passes both, ben passes "day" worse and crashes in "wind", cleo times out in "day".
const std::vector<Run> kClass = {
    {"day", "ada", Verdict::Pass, "", 1},        {"day", "ben", Verdict::Pass, "", 0.5},
    {"day", "cleo", Verdict::Timeout, "timeout", 1}, {"wind", "ada", Verdict::Pass, "", 0.8},
    {"wind", "ben", Verdict::Fail, "crashed (SIGFPE)", 1}, {"wind", "cleo", Verdict::Pass, "", 0.8},
};

// The health columns, each the worst of a controller's runs; not known in runs without them.
const QString kHealthHead =
    "worst unanswered,worst late,worst in-place,worst controller-cpu,worst printed-bytes,worst reaped";
const QString kNoHealth = ",n/a,n/a,n/a,n/a,n/a,n/a";

}  // namespace

class GradeSheetTest : public QObject {
    Q_OBJECT
private slots:
    void scoresAndRanks_data() {
        QTest::addColumn<QString>("rubric");
        QTest::addColumn<QString>("sheet");
        const QString head = "controller,day,wind,passed,score,rank," + kHealthHead + "\r\n";
        // Equal scores: the ranking's tie-break, on-sun over passed runs (cleo's 0.8, ben's 0.5).
        QTest::newRow("no rubric") << QString() << head + "ada,pass,pass,2/2,100,1" + kNoHealth + "\r\n"
                                                        "ben,pass,fail: crashed (SIGFPE),1/2,50,3" + kNoHealth + "\r\n"
                                                        "cleo,timeout,pass,1/2,50,2" + kNoHealth + "\r\n";
        // cleo's one pass outweighs ben's; ben's "day" counts half, against ada's on-sun.
        QTest::newRow("weights and a figure")
            << QString("scenarios:\n  day: {grade-by: on-sun}\n  wind: {weight: 3}\n")
            << head + "ada,pass,pass,2/2,100,1" + kNoHealth + "\r\nben,pass,fail: crashed (SIGFPE),1/2,12.5,3" + kNoHealth +
                   "\r\ncleo,timeout,pass,1/2,75,2" + kNoHealth + "\r\n";
    }
    void scoresAndRanks() {
        QFETCH(QString, rubric);
        QFETCH(QString, sheet);
        QTemporaryDir dir;
        Rubric weights;
        if (!rubric.isEmpty()) {
            QFile f(dir.filePath("rubric.yaml"));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(rubric.toUtf8());
            f.close();
            weights = loadRubric(f.fileName().toStdString(), {"day", "wind"});
        }
        QCOMPARE(QString::fromUtf8(gradeSheetCsv(batchOf(kClass), weights)), sheet);
    }

    // A busy loop in one scenario, a flood in another, a daemon left in a third: each
    // controller's worst run shows in its row, whichever scenario it was.
    void healthColumns() {
        std::vector<ScenarioResult> runs;
        const auto run = [&](const char* scenario, const char* controller, double cpu, double printed, double reaped) {
            ScenarioResult r = test::sample();
            r.name = scenario;
            r.file = std::string(scenario) + ".yaml";
            r.controllerName = controller;
            r.verdict = Verdict::Pass;
            r.figures = {{"unanswered", 0}, {"controller-cpu", cpu}, {"printed-bytes", printed}, {"reaped", reaped}};
            runs.push_back(r);
        };
        run("day", "ada", 0.004, 0, 0);
        run("day", "kim", 0.981, 120, 0);
        run("wind", "ada", 0.002, 52428800, 1);
        run("wind", "kim", 0.9, 0, 0);
        const QStringList rows = QString::fromUtf8(gradeSheetCsv(tb::test::batchOfSingleRuns(runs))).split("\r\n");
        QCOMPARE(rows[0], "controller,day,wind,passed,score,rank," + kHealthHead);
        QCOMPARE(rows[1], QString("ada,pass,pass,2/2,100,1,0,n/a,n/a,0.004,52428800,1"));
        QCOMPARE(rows[2], QString("kim,pass,pass,2/2,100,1,0,n/a,n/a,0.981,120,0"));
    }

    void rubricMistakes_data() {
        QTest::addColumn<QString>("rubric");
        QTest::addColumn<QString>("message");
        QTest::newRow("no such scenario") << "scenarios:\n  night: {weight: 2}\n" << ":2: no scenario is named 'night'";
        QTest::newRow("unknown key") << "scenarios:\n  day: {points: 2}\n" << "unknown key 'points'";
        QTest::newRow("no figure") << "scenarios:\n  day: {grade-by: luck}\n" << "grade-by takes a figure";
        QTest::newRow("negative weight") << "scenarios:\n  day: {weight: -1}\n" << "a weight is a number, 0 or more";
        QTest::newRow("not a map") << "- day\n" << "a rubric is a map";
    }
    void rubricMistakes() {
        QFETCH(QString, rubric);
        QFETCH(QString, message);
        QTemporaryDir dir;
        QFile f(dir.filePath("rubric.yaml"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(rubric.toUtf8());
        f.close();
        try {
            loadRubric(f.fileName().toStdString(), {"day", "wind"});
            QFAIL("accepted");
        } catch (const std::invalid_argument& e) {
            QVERIFY2(QString(e.what()).contains(message), e.what());
        }
    }

    // A spreadsheet never takes a scenario's name for a formula, and commas and quotes stay
    // inside their field.
    void fieldsStayText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("field");
        QTest::newRow("plain") << "whole day" << "whole day";
        QTest::newRow("formula") << "=HYPERLINK(\"x\")" << "\"'=HYPERLINK(\"\"x\"\")\"";
        QTest::newRow("minus") << "-1+2" << "'-1+2";
        QTest::newRow("comma") << "wind, then calm" << "\"wind, then calm\"";
    }
    void fieldsStayText() {
        QFETCH(QString, text);
        QFETCH(QString, field);
        QCOMPARE(QString::fromStdString(csvField(text.toStdString())), field);
    }
};

QTEST_APPLESS_MAIN(GradeSheetTest)
#include "test_grade_sheet.moc"
