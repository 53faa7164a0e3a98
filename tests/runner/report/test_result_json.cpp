// A run's result through JSON and back, as a child process hands it to the runner.

#include <QtTest>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <cmath>

#include "runner/report/result_json.h"
#include "sample_result.h"

using namespace tb::run;
using tb::run::test::sample;
using Verdict = ScenarioResult::Verdict;

namespace {

// QCOMPARE and QVERIFY return from the function they stand in, so the first difference ends this
// helper but not the test that called it; the failure is still recorded against that test.
void compareResults(const ScenarioResult& a, const ScenarioResult& b) {
    QCOMPARE(a.name, b.name);
    QCOMPARE(a.file, b.file);
    QCOMPARE(a.description, b.description);
    QCOMPARE(a.controller, b.controller);
    QCOMPARE(a.controllerName, b.controllerName);
    QCOMPARE(a.verdict, b.verdict);
    QCOMPARE(a.wallSeconds, b.wallSeconds);
    QCOMPARE(a.clock, b.clock);
    QCOMPARE(a.simulatedSeconds, b.simulatedSeconds);
    QCOMPARE(a.figures.size(), b.figures.size());
    // The size check above has already returned if the lists differ in length, so b can be indexed
    // over a's range.
    for (std::size_t i = 0; i < a.figures.size(); ++i) {
        QCOMPARE(a.figures[i].first, b.figures[i].first);
        const double x = a.figures[i].second, y = b.figures[i].second;
        // NaN is not equal to itself, so two unknown figures need their own condition. Plain == is
        // used because QCOMPARE lets doubles differ by a small relative amount, which would hide
        // digits lost in the text.
        QVERIFY2((std::isnan(x) && std::isnan(y)) || x == y, a.figures[i].first.c_str());  // bit for bit
    }
    QCOMPARE(a.failedStep, b.failedStep);
    QCOMPARE(a.failedLine, b.failedLine);
    QCOMPARE(a.message, b.message);
    QCOMPARE(a.outputDir, b.outputDir);
    QCOMPARE(a.faults, b.faults);
    QCOMPARE(a.segments.size(), b.segments.size());
    for (std::size_t i = 0; i < a.segments.size(); ++i) {
        QCOMPARE(a.segments[i].mark, b.segments[i].mark);
        QCOMPARE(a.segments[i].inConditions, b.segments[i].inConditions);
        QCOMPARE(a.segments[i].figures.size(), b.segments[i].figures.size());
        // The inner lists also had their sizes compared first, so index j is valid on both sides.
        for (std::size_t j = 0; j < a.segments[i].figures.size(); ++j) {
            const double x = a.segments[i].figures[j].second, y = b.segments[i].figures[j].second;
            QCOMPARE(a.segments[i].figures[j].first, b.segments[i].figures[j].first);
            QVERIFY((std::isnan(x) && std::isnan(y)) || x == y);
        }
    }
    QCOMPARE(a.baseline, b.baseline);
    QCOMPARE(a.tolerances, b.tolerances);
    QCOMPARE(a.baselineChanges.size(), b.baselineChanges.size());
    for (std::size_t i = 0; i < a.baselineChanges.size(); ++i) {
        const FigureChange &x = a.baselineChanges[i], &y = b.baselineChanges[i];
        QCOMPARE(x.figure, y.figure);
        // Either side of a change may be unknown. NaN matches only NaN here, so a number that
        // comes back as unknown, or the reverse, fails.
        QVERIFY((std::isnan(x.before) && std::isnan(y.before)) || x.before == y.before);
        QVERIFY((std::isnan(x.after) && std::isnan(y.after)) || x.after == y.after);
        QCOMPARE(x.allowed, y.allowed);
        QCOMPARE(x.regressed, y.regressed);
    }
}

}  // namespace

class ResultJsonTest : public QObject {
    Q_OBJECT
private slots:
    // Through a file and back: every field, figures in their order, NaN kept as not known.
    void roundTrip() {
        QTemporaryDir dir;
        const QString path = dir.filePath("result.json");
        auto r = sample();
        // Replaces what sample() gives, so that the speed-up checked below has a known numerator.
        r.clock = "lockstep";
        r.simulatedSeconds = 2100;
        QString error;
        QVERIFY2(saveScenarioResult(path, r, &error), qPrintable(error));
        const auto back = loadScenarioResult(path, &error);
        // Ends the test with the loader's reason if nothing was read, before back is dereferenced.
        QVERIFY2(back, qPrintable(error));
        compareResults(*back, r);
        // The speed-up is looked up in the JSON: 2100 / 12.34 is about 170.18. The divisor has to
        // stay equal to the wall time that sample() sets.
        QCOMPARE(toJson(r).value("speed-up").toDouble(), 2100 / 12.34);  // simulated over wall time
        // The list is written by hand, so a verdict added to the enum is tested here only once it
        // is added to the list.
        for (const auto v : {Verdict::Pass, Verdict::Fail, Verdict::ExpectedFailure, Verdict::UnexpectedPass,
                             Verdict::Error, Verdict::Regressed}) {
            auto other = r;
            other.verdict = v;
            QCOMPARE(fromJson(toJson(other))->verdict, v);
        }
    }

    // Whatever a result file holds, reading it gives a result or a reason, never a crash.
    void badJson_data() {
        // Qt Test calls badJson once for each row. Apart from the broken text, the array and the
        // two verdict rows, the rows hold a valid verdict, so that the field under test is the
        // reason for refusal.
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("not JSON") << QByteArray("{\"name\": ");
        QTest::newRow("an array") << QByteArray("[1, 2]");
        QTest::newRow("no verdict") << QByteArray("{\"name\": \"a\"}");
        QTest::newRow("unknown verdict") << QByteArray("{\"verdict\": \"maybe\"}");
        QTest::newRow("name a number") << QByteArray("{\"verdict\": \"pass\", \"name\": 3}");
        QTest::newRow("step a fraction") << QByteArray("{\"verdict\": \"pass\", \"failed-step\": 1.5}");
        // Unlike 1.5 this has no fraction, but it lies far beyond the range of an integer type.
        QTest::newRow("step huge") << QByteArray("{\"verdict\": \"pass\", \"failed-step\": 1e300}");
        QTest::newRow("wall a string") << QByteArray("{\"verdict\": \"pass\", \"wall-seconds\": \"1\"}");
        QTest::newRow("figure value a string")
            << QByteArray("{\"verdict\": \"pass\", \"figures\": [{\"name\": \"on-sun\", \"value\": \"x\"}]}");
        QTest::newRow("figures not a list") << QByteArray("{\"verdict\": \"pass\", \"figures\": \"none\"}");
        QTest::newRow("figure not an object") << QByteArray("{\"verdict\": \"pass\", \"figures\": [7]}");
        QTest::newRow("fault a number") << QByteArray("{\"verdict\": \"pass\", \"faults\": [7]}");
        QTest::newRow("baseline change without values")
            << QByteArray("{\"verdict\": \"pass\", \"baseline-changes\": [{\"figure\": \"on-sun\"}]}");
        // The text is a string, as a tolerance must be, but a percentage is refused for this
        // figure.
        QTest::newRow("tolerance of a count")
            << QByteArray("{\"verdict\": \"pass\", \"tolerances\": {\"commands\": \"+5%\"}}");
        QTest::newRow("tolerance a number") << QByteArray("{\"verdict\": \"pass\", \"tolerances\": {\"on-sun\": 0.1}}");
    }
    void badJson() {
        QFETCH(QByteArray, json);
        QTemporaryDir dir;
        const QString path = dir.filePath("result.json");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(json);
        // Closing flushes QFile's buffer, so the loader below sees the whole text.
        f.close();
        QString error;
        QVERIFY(!loadScenarioResult(path, &error));
        // The reason must open with the path, so that a message read on its own still tells which
        // file was bad.
        QVERIFY2(error.startsWith(path + ": "), qPrintable(error));
    }

    void missingFile() {
        QString error;
        QVERIFY(!loadScenarioResult("/nonexistent/result.json", &error));
        QVERIFY(error.contains("/nonexistent/result.json"));
    }
};

// Supplies main() without creating an application object; the tests need no event loop.
QTEST_APPLESS_MAIN(ResultJsonTest)
#include "test_result_json.moc"
