// A run's result through JSON and back, as a child process hands it to the runner, and its
// console lines.

#include <QtTest>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <cmath>

#include "runner/report/scenario_result.h"

using namespace tb::run;
using Verdict = ScenarioResult::Verdict;

// Checks a result's two ways out: as JSON in a file that loads back to the same values, and as
// text for the console. sample builds a failed run that the round trip saves and that the summary
// tests alter before calling summaryLine, so the expected strings lean on its exact numbers.
// totals counts a list of verdicts with totalsLine and fixes which of them isSuccess accepts. The
// macro lets Verdict travel as a QVariant, which the data table of summary needs.
Q_DECLARE_METATYPE(ScenarioResult::Verdict)

namespace {

// The values include edge cases: error-p95 is NaN, and 0.1 + 0.2 is 0.30000000000000004, which
// survives the round trip only when written with 17 significant digits. Changing the wall time,
// the step, the message or a figure shown on the console also changes the lines expected in
// summary_data.
ScenarioResult sample() {
    ScenarioResult r;
    r.name = "morning acquisition";
    r.file = "scenarios/morning.yaml";
    r.verdict = Verdict::Fail;
    r.wallSeconds = 12.34;
    r.figures = {{"acquired-after", 4.26}, {"error-median", 2.126}, {"error-p95", std::nan("")},
                 {"on-sun", 0.9731}, {"reversals-o", 12}, {"commands", 0.1 + 0.2}};
    r.failedStep = 2;
    r.failedLine = 14;
    r.message = "condition 'error < 10' not met within 90s";
    r.outputDir = "/tmp/out/morning acquisition";
    r.faults = {"stuck-o"};
    return r;
}

void compareResults(const ScenarioResult& a, const ScenarioResult& b) {
    QCOMPARE(a.name, b.name);
    QCOMPARE(a.file, b.file);
    QCOMPARE(a.verdict, b.verdict);
    QCOMPARE(a.wallSeconds, b.wallSeconds);
    // Equal sizes are settled first; on a mismatch QCOMPARE leaves the helper before b is indexed
    // past its end.
    QCOMPARE(a.figures.size(), b.figures.size());
    for (std::size_t i = 0; i < a.figures.size(); ++i) {
        QCOMPARE(a.figures[i].first, b.figures[i].first);
        const double x = a.figures[i].second, y = b.figures[i].second;
        // Plain == shows a lost last digit that the tolerance of QCOMPARE would let through; NaN
        // needs its own branch because it never equals itself.
        QVERIFY2((std::isnan(x) && std::isnan(y)) || x == y, a.figures[i].first.c_str());  // bit for bit
    }
    QCOMPARE(a.failedStep, b.failedStep);
    QCOMPARE(a.failedLine, b.failedLine);
    QCOMPARE(a.message, b.message);
    QCOMPARE(a.outputDir, b.outputDir);
    QCOMPARE(a.faults, b.faults);
}

}  // namespace

class ScenarioResultTest : public QObject {
    Q_OBJECT
private slots:
    // Through a file and back: every field, figures in their order, NaN kept as not known.
    void roundTrip() {
        QTemporaryDir dir;
        const QString path = dir.filePath("result.json");
        const auto r = sample();
        QString error;
        QVERIFY2(saveScenarioResult(path, r, &error), qPrintable(error));
        const auto back = loadScenarioResult(path, &error);
        QVERIFY2(back, qPrintable(error));
        compareResults(*back, r);
        for (const auto v : {Verdict::Pass, Verdict::Fail, Verdict::ExpectedFailure, Verdict::UnexpectedPass,
                             Verdict::Error}) {
            auto other = r;
            other.verdict = v;
            QCOMPARE(fromJson(toJson(other))->verdict, v);
        }
    }

    // Whatever a result file holds, reading it gives a result or a reason, never a crash.
    void badJson_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("not JSON") << QByteArray("{\"name\": ");
        QTest::newRow("an array") << QByteArray("[1, 2]");
        QTest::newRow("no verdict") << QByteArray("{\"name\": \"a\"}");
        QTest::newRow("unknown verdict") << QByteArray("{\"verdict\": \"maybe\"}");
        // This row and those after it carry a verdict that can be read, which leaves the one
        // ill-typed field as the cause of the refusal.
        QTest::newRow("name a number") << QByteArray("{\"verdict\": \"pass\", \"name\": 3}");
        QTest::newRow("step a fraction") << QByteArray("{\"verdict\": \"pass\", \"failed-step\": 1.5}");
        QTest::newRow("step huge") << QByteArray("{\"verdict\": \"pass\", \"failed-step\": 1e300}");
        QTest::newRow("wall a string") << QByteArray("{\"verdict\": \"pass\", \"wall-seconds\": \"1\"}");
        QTest::newRow("figure value a string")
            << QByteArray("{\"verdict\": \"pass\", \"figures\": [{\"name\": \"on-sun\", \"value\": \"x\"}]}");
        QTest::newRow("figures not a list") << QByteArray("{\"verdict\": \"pass\", \"figures\": \"none\"}");
        QTest::newRow("figure not an object") << QByteArray("{\"verdict\": \"pass\", \"figures\": [7]}");
        QTest::newRow("fault a number") << QByteArray("{\"verdict\": \"pass\", \"faults\": [7]}");
    }
    void badJson() {
        QFETCH(QByteArray, json);
        QTemporaryDir dir;
        const QString path = dir.filePath("result.json");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(json);
        f.close();
        QString error;
        QVERIFY(!loadScenarioResult(path, &error));
        QVERIFY2(error.startsWith(path + ": "), qPrintable(error));
    }

    void missingFile() {
        QString error;
        QVERIFY(!loadScenarioResult("/nonexistent/result.json", &error));
        QVERIFY(error.contains("/nonexistent/result.json"));
    }

    // The console line of each verdict; expected failures and unexpected passes say so.
    void summary_data() {
        QTest::addColumn<ScenarioResult::Verdict>("verdict");
        QTest::addColumn<int>("failedStep");
        QTest::addColumn<QString>("line");
        // Each figure has its own number of decimals: 4.26 gives 4.3, 2.126 gives 2.13, 0.9731
        // gives 0.973 and 12 stays whole. error-p95 and commands are in the sample but not on the
        // line.
        const QString figures = "acquired-after=4.3 error-median=2.13 on-sun=0.973 reversals-o=12";
        // The sample's message is still set here, yet a passed run does not print it.
        QTest::newRow("pass") << Verdict::Pass << -1 << "morning acquisition  PASS  12.3 s  " + figures;
        // failedStep counts from zero and the console from one, so 2 is shown as step 3; the 14 is
        // failedLine as it stands.
        QTest::newRow("fail") << Verdict::Fail << 2
                              << "morning acquisition  FAIL  12.3 s  " + figures +
                                     "  step 3 (line 14): condition 'error < 10' not met within 90s";
        // With -1 there is no step to name: the line number goes too, although failedLine is still
        // 14, and the message stands alone.
        QTest::newRow("fail, no step") << Verdict::Fail << -1
                                       << "morning acquisition  FAIL  12.3 s  " + figures +
                                              "  condition 'error < 10' not met within 90s";
        QTest::newRow("expected failure")
            << Verdict::ExpectedFailure << 2
            << "morning acquisition  XFAIL  12.3 s  " + figures +
                   "  expected failure: step 3 (line 14): condition 'error < 10' not met within 90s";
        QTest::newRow("error") << Verdict::Error << -1
                               << "morning acquisition  ERROR  12.3 s  " + figures +
                                      "  condition 'error < 10' not met within 90s";
    }
    void summary() {
        QFETCH(ScenarioResult::Verdict, verdict);
        QFETCH(int, failedStep);
        auto r = sample();
        r.verdict = verdict;
        r.failedStep = failedStep;
        QTEST(QString::fromStdString(summaryLine(r)), "line");
    }

    void summaryDetails() {
        auto r = sample();
        r.verdict = Verdict::UnexpectedPass;
        r.failedStep = -1;
        r.message.clear();
        r.figures = {{"acquired-after", std::nan("")}};
        r.wallSeconds = 3;
        // The name has 19 characters and is padded to the width of 24, then come the usual two
        // spaces, 7 in all. Only acquired-after is in the list, as NaN, and the three missing
        // figures print n/a just like it.
        QCOMPARE(QString::fromStdString(summaryLine(r, 24)),
                 QString("morning acquisition       XPASS  3.0 s  acquired-after=n/a error-median=n/a on-sun=n/a "
                         "reversals-o=n/a  unexpected pass: marked as expected to fail, but passed"));
        // No figures (the run never started): none are shown.
        r.verdict = Verdict::Error;
        // An empty list differs from a list that lacks some names: the whole group is left out
        // instead of printed as n/a.
        r.figures.clear();
        r.message = "bench did not start";
        QCOMPARE(QString::fromStdString(summaryLine(r)), QString("morning acquisition  ERROR  3.0 s  bench did not start"));
    }

    void totals() {
        std::vector<ScenarioResult> results(7);
        const Verdict verdicts[] = {Verdict::Pass, Verdict::Pass, Verdict::Fail, Verdict::ExpectedFailure,
                                    Verdict::UnexpectedPass, Verdict::Error, Verdict::Error};
        for (std::size_t i = 0; i < results.size(); ++i) results[i].verdict = verdicts[i];
        QCOMPARE(QString::fromStdString(totalsLine(results)),
                 QString("7 scenarios: 2 passed, 1 failed, 1 expected failure, 1 unexpected pass, 2 errors"));
        // The first result, a pass, is left. Passed and failed are printed even at zero, the other
        // kinds are dropped when none occurred, and the noun turns singular.
        results.resize(1);
        QCOMPARE(QString::fromStdString(totalsLine(results)), QString("1 scenario: 1 passed, 0 failed"));
        QVERIFY(isSuccess(Verdict::Pass) && isSuccess(Verdict::ExpectedFailure));
        QVERIFY(!isSuccess(Verdict::Fail) && !isSuccess(Verdict::UnexpectedPass) && !isSuccess(Verdict::Error));
    }
};

QTEST_APPLESS_MAIN(ScenarioResultTest)
#include "test_scenario_result.moc"
