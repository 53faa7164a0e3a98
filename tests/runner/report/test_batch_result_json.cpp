// A whole invocation through results.json and back, as a baseline or a comparison reads it.

#include <QtTest>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <sys/stat.h>

#include "runner/report/batch_result_json.h"
#include "sample_result.h"

using namespace tb::run;
using tb::run::test::sample;
using Verdict = ScenarioResult::Verdict;

namespace {

// Two scenarios: one run twice by alice on the lockstep clock, one run once by an unnamed
// controller on the real clock, which failed.
BatchResult sampleBatch() {
    ScenarioResult a = sample();
    a.verdict = Verdict::Pass;
    a.clock = "lockstep";
    // Copied after the verdict and the clock are set, so both runs pass in lockstep and differ
    // only in wall time, the 1.5 s by which the round trip knows the second run.
    ScenarioResult a2 = a;
    a2.wallSeconds = 1.5;
    ScenarioResult b = sample();
    b.name = "wind";
    // With the name empty, only the command is left to tell this controller by. The clock stays at
    // its default, which makes the batch's clock mixed beside the lockstep runs.
    b.controllerName.clear();
    b.controller = "./mine {dir}";
    BatchResult batch;
    batch.started = "2026-12-24T02:40:00Z";
    batch.wallSeconds = 42.5;
    batch.version = "1.2.3";
    batch.scenarios = {RepeatSummary({a, a2}), RepeatSummary({b})};
    return batch;
}

// QVERIFY returns from this helper only, so after a failed open the caller still goes on, though
// the test is already marked as failed. The QFile closes as it leaves scope, which hands over the
// bytes before the caller reads them back.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

}  // namespace

// Qt Test runs each private slot as a test; a slot whose name ends in _data runs first and fills
// the rows for the slot it is named after, which then runs once per row.
class ResultsJsonTest : public QObject {
    Q_OBJECT

private slots:
    void roundTripThroughTheOutFolder() {
        QTemporaryDir dir;
        QString error;
        QVERIFY2(saveBatchResult(dir.filePath("results.json"), sampleBatch(), &error), qPrintable(error));
        // Saved under a file name but loaded by its folder, so loadBatchResult must find
        // results.json inside by itself; badFiles passes it the file's own path instead.
        const auto back = loadBatchResult(dir.path(), &error);
        QVERIFY2(back, qPrintable(error));
        QCOMPARE(back->started, "2026-12-24T02:40:00Z");
        QCOMPARE(back->wallSeconds, 42.5);
        QCOMPARE(back->version, "1.2.3");
        QCOMPARE(back->scenarios.size(), 2u);
        QCOMPARE(back->scenarios[0].count(), 2);
        QCOMPARE(back->scenarios[0].runs()[1].wallSeconds, 1.5);
        QCOMPARE(back->scenarios[1].verdict(), Verdict::Fail);
        // JSON has no NaN, so an unknown figure has to come back as unknown, not as 0 or some
        // other number.
        QVERIFY(std::isnan(back->scenarios[1].representative().figure("error-p95")));
        QCOMPARE(back->scenarios[1].representative().segments.size(), 2u);
    }

    // "failed-step" counts steps as the console does (its step 4 is 4; 0 for none), and a file
    // of the first format, which counted from 0, still reads as it meant.
    void failedStepAsTheConsoleCountsIt_data() {
        QTest::addColumn<int>("version");
        QTest::addColumn<int>("written");  // -1: none written
        QTest::addColumn<int>("index");    // what the run reads back
        // Version 2 writes the index plus one, so 4 reads back as index 3, while 0 or no key at
        // all reads as -1. Version 1 wrote the index itself: there 3 is index 3.
        QTest::newRow("step 4") << 2 << 4 << 3;
        QTest::newRow("step 1") << 2 << 1 << 0;
        QTest::newRow("none") << 2 << 0 << -1;
        QTest::newRow("none, not written") << 2 << -1 << -1;
        QTest::newRow("version 1, step 4") << 1 << 3 << 3;
        QTest::newRow("version 1, none") << 1 << -1 << -1;
    }
    void failedStepAsTheConsoleCountsIt() {
        QFETCH(int, version);
        QFETCH(int, written);
        QFETCH(int, index);
        QJsonObject run{{"name", "x"}, {"verdict", "fail"}};
        if (written != -1 || version == 1) run.insert("failed-step", written);
        if (version == 1 && written == -1) run.remove("failed-step");
        const QJsonObject file{{"format", "tracker-bench-results"}, {"format-version", version},
                               {"scenarios", QJsonArray{QJsonObject{{"runs", QJsonArray{run}}}}}};
        QString error;
        const auto batch = batchFromJson(file, &error);
        QVERIFY2(batch, qPrintable(error));
        QCOMPARE(batch->scenarios[0].representative().failedStep, index);
        // Written again as the console counts it, whichever version it came in.
        const QJsonObject again = toJson(*batch).value("scenarios")[0]["runs"][0].toObject();
        // Index 3 is written as 4 and -1 as 0. toInt gives 0 for an absent key too, so for no
        // failed step this accepts either form.
        QCOMPARE(again.value("failed-step").toInt(), index + 1);
        // A batch read from version 1 must be written as version 2, since its step has been
        // converted: labelled 1, a written 4 would be read as index 4 instead of 3.
        QCOMPARE(toJson(*batch).value("format-version").toInt(), 2);
    }

    // What the header says of the whole: the controllers once each, a clock, the totals.
    void summaryOfTheWhole() {
        const BatchResult batch = sampleBatch();
        using Controllers = std::vector<std::pair<std::string, std::string>>;
        QCOMPARE(batch.controllers(),
                 (Controllers{{"alice", "python3 examples/follower.py {dir}"}, {"", "./mine {dir}"}}));
        QCOMPARE(batch.clock(), "mixed");
        const QJsonObject json = toJson(batch);
        // Totals count scenarios, not runs: alice's two passing runs add one pass.
        QCOMPARE(json.value("totals").toObject().value("pass").toInt(), 1);
        QCOMPARE(json.value("totals").toObject().value("fail").toInt(), 1);
        QCOMPARE(json.value("totals").toObject().value("error").toInt(), 0);
        QCOMPARE(json.value("scenarios").toArray()[0].toObject().value("controller-name").toString(), "alice");
        BatchResult lockstep = batch;
        lockstep.scenarios.pop_back();
        // With the second scenario gone only lockstep runs remain; a batch of no runs counts as
        // real.
        QCOMPARE(lockstep.clock(), "lockstep");
        QCOMPARE(BatchResult{}.clock(), "real");
    }

    // Whatever a file holds, reading it gives a batch or a reason naming the file.
    void badFiles_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("why");
        QTest::newRow("not JSON") << QByteArray("{\"format\": ") << "not JSON";
        QTest::newRow("a run's result.json") << QByteArray("{\"verdict\": \"pass\"}") << "not the results";
        QTest::newRow("a later format")
            << QByteArray("{\"format\": \"tracker-bench-results\", \"format-version\": 9}") << "format-version";
        QTest::newRow("no scenarios")
            << QByteArray("{\"format\": \"tracker-bench-results\", \"format-version\": 1}") << "\"scenarios\"";
        QTest::newRow("a scenario without runs")
            << QByteArray("{\"format\": \"tracker-bench-results\", \"format-version\": 1, \"scenarios\": [{}]}")
            << "no \"runs\"";
        QTest::newRow("a bad run") << QByteArray(
            "{\"format\": \"tracker-bench-results\", \"format-version\": 1,"
            " \"scenarios\": [{\"name\": \"x\", \"runs\": [{\"verdict\": \"maybe\"}]}]}")
                                   << "a run of 'x'";
        QTest::newRow("an unknown run verdict") << QByteArray(
            "{\"format\": \"tracker-bench-results\", \"format-version\": 1,"
            " \"scenarios\": [{\"name\": \"x\", \"runs\": [{\"verdict\": \"maybe\"}]}]}")
                                   << "'maybe' is not a verdict";
        QTest::newRow("an unknown scenario verdict") << QByteArray(
            "{\"format\": \"tracker-bench-results\", \"format-version\": 1,"
            " \"scenarios\": [{\"name\": \"x\", \"verdict\": \"great\", \"runs\": [{\"verdict\": \"pass\"}]}]}")
                                   << "the verdict of 'x' is not one: great";
        // These scenarios have no name of their own, so the match is made from their runs' name
        // and controller; the differing verdicts do not make them two.
        QTest::newRow("the same scenario twice") << QByteArray(
            "{\"format\": \"tracker-bench-results\", \"format-version\": 1, \"scenarios\": ["
            "{\"runs\": [{\"name\": \"x\", \"controller-name\": \"a\", \"verdict\": \"pass\"}]},"
            "{\"runs\": [{\"name\": \"x\", \"controller-name\": \"a\", \"verdict\": \"fail\"}]}]}")
                                   << "the scenario 'x (a)' is in it twice";
        // The length is given because a QByteArray made from a plain C string would stop at the
        // NUL. The key, colon, space and value fill offsets 1 to 33 after the brace, so the NUL is
        // at 34 and the closing brace at 35, 36 bytes in all.
        QTest::newRow("a NUL byte") << QByteArray("{\"format\": \"tracker-bench-results\"\0}", 36) << "a NUL byte at offset 34";
        QTest::newRow("a string for a number") << QByteArray(
            "{\"format\": \"tracker-bench-results\", \"format-version\": 1, \"scenarios\": ["
            "{\"runs\": [{\"name\": \"x\", \"verdict\": \"pass\", \"simulated-seconds\": \"12\"}]}]}")
                                   << "\"simulated-seconds\" is a string where a number is wanted";
    }
    void badFiles() {
        QFETCH(QByteArray, json);
        QFETCH(QString, why);
        QTemporaryDir dir;
        const QString path = dir.filePath("results.json");
        writeFile(path, json);
        QString error;
        QVERIFY(!loadBatchResult(path, &error));
        QVERIFY2(error.startsWith(path + ": ") && error.contains(why), qPrintable(error));
    }

    // A folder without results, or a pipe in its place, is refused at once, never waited on.
    void notAFileOfResults() {
        QTemporaryDir dir;
        QString error;
        QVERIFY(!loadBatchResult(dir.path(), &error));
        QVERIFY2(error.contains("results.json"), qPrintable(error));
        // Opening a pipe for reading normally blocks until something opens it for writing, and
        // nothing here does, so a plain open would hang the test. The pipe takes the file's name,
        // so the empty folder has to be tried first.
        QVERIFY(::mkfifo(QFile::encodeName(dir.filePath("results.json")).constData(), 0600) == 0);
        QVERIFY(!loadBatchResult(dir.path(), &error));
        QVERIFY2(error.contains("results.json"), qPrintable(error));
    }
};

QTEST_APPLESS_MAIN(ResultsJsonTest)
#include "test_batch_result_json.moc"
