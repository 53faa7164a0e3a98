// A run's files: one that cannot be written makes the run an error (never a failure of its
// controller), named with the reason, however well the run itself went; one cut short is not
// left in the run's folder.

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include "runner/run/scenario_run.h"
#include "runner/scenario/scenario_loader.h"
#include "support/full_file_system.h"

using namespace tb::run;

namespace {

const char* const kThreeCycles = "name: files\nsteps:\n  - delay: 3 cycles\n";

ScenarioResult runInto(const QString& out, const QString& scenarioDir, const char* text = kThreeCycles,
                       const QString& exchangeDir = {}) {
    const Scenario scenario = loadScenarioText(text, QDir(scenarioDir).filePath("files.yaml").toStdString());
    RunSettings settings;
    settings.outputDir = out;
    settings.exchangeDir = exchangeDir;
    settings.vcd = true;
    return runScenario(scenario, settings);
}

}  // namespace

class RunFilesTest : public QObject {
    Q_OBJECT
private slots:
    void fileThatCannotBeWritten_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("message");  // {path} for the file's path
        QTest::newRow("trace.vcd") << "trace.vcd" << "the waveforms could not be written: {path}: Is a directory";
        QTest::newRow("trace.csv") << "trace.csv" << "the trace could not be written: {path}: Is a directory";
        QTest::newRow("plot.png") << "plot.png" << "the plot could not be written: cannot write the plot {path}: ";
        QTest::newRow("final.png") << "final.png" << "the screenshot could not be written: {path}: ";
    }
    void fileThatCannotBeWritten() {
        QFETCH(QString, file);
        QFETCH(QString, message);
        QTemporaryDir root;
        const QString out = root.filePath("out");
        // A folder where the file goes: the run cannot open it.
        QVERIFY(QDir().mkpath(QDir(out).filePath(file)));
        const ScenarioResult r = runInto(out, root.path());
        QCOMPARE(r.verdict, ScenarioResult::Verdict::Error);
        const QString expected = message.replace("{path}", QDir(out).filePath(file));
        QVERIFY2(QString::fromStdString(r.message).contains(expected), r.message.c_str());
        // The folder is no file of the run's: it stays as it was.
        QVERIFY(QFileInfo(QDir(out).filePath(file)).isDir());
    }

    // A step that failed stays named beside the file that was lost; the verdict is still an error.
    void failedRunWithAFileLost() {
        QTemporaryDir root;
        const QString out = root.filePath("out");
        QVERIFY(QDir().mkpath(QDir(out).filePath("plot.png")));
        const ScenarioResult r =
            runInto(out, root.path(), "name: files\nsteps:\n  - delay: 2 cycles\n  - expect: \"pos-o > 5\"\n");
        QCOMPARE(r.verdict, ScenarioResult::Verdict::Error);
        QCOMPARE(r.failedStep, 1);
        QVERIFY2(r.message.starts_with("expect 'pos-o > 5': does not hold"), r.message.c_str());
        QVERIFY2(r.message.find("; the plot could not be written: ") != std::string::npos, r.message.c_str());
    }

    // The bench's own inp.txt, on either clock: a run whose controller was not given its inputs is
    // an error, never the controller's failure to answer them.
    void inputsThatCannotBeWritten_data() {
        QTest::addColumn<QString>("where");
        QTest::addColumn<QByteArray>("scenario");
        QTest::addColumn<QString>("reason");  // {dir} for the exchange directory
        const QByteArray real = kThreeCycles;
        // The controller never answers: a run that waited for it would fail, not err.
        const QByteArray lockstep = "name: files\nclock: lockstep\ncontroller: sleep 600\nsteps:\n  - delay: 3 cycles\n";
        const QString inTheWay = "(cannot put in place {dir}/inp.txt: Is a directory)";
        const QString noRoom = "(cannot write {dir}/.inp.txt.%1.tmp: No space left on device)";
        QTest::newRow("a folder at inp.txt, real time") << "folder" << real << inTheWay;
        QTest::newRow("a folder at inp.txt, lockstep") << "folder" << lockstep << inTheWay;
        QTest::newRow("a full disk, real time") << "full disk" << real << noRoom.arg(QCoreApplication::applicationPid());
        QTest::newRow("a full disk, lockstep") << "full disk" << lockstep << noRoom.arg(QCoreApplication::applicationPid());
    }
    void inputsThatCannotBeWritten() {
        QFETCH(QString, where);
        QFETCH(QByteArray, scenario);
        QFETCH(QString, reason);
        QTemporaryDir root;
        const QString out = root.filePath("out");
        QVERIFY(QDir().mkpath(out));
        tb::test::FullFileSystem disk(root.filePath("disk"));
        QString exchange = root.filePath("exchange");
        if (where == "full disk") {
            if (!disk.mounted()) QSKIP(qPrintable(disk.reason()));
            exchange = disk.filePath("exchange");
            QVERIFY(QDir().mkpath(exchange));
            QVERIFY(disk.fill());
        } else {
            QVERIFY(QDir().mkpath(QDir(exchange).filePath("inp.txt/in the way")));
        }
        const ScenarioResult r = runInto(out, root.path(), scenario.constData(), exchange);
        QCOMPARE(r.verdict, ScenarioResult::Verdict::Error);
        const QString expected = "the bench could not write " + exchange + "/inp.txt " + reason.replace("{dir}", exchange);
        QVERIFY2(QString::fromStdString(r.message).contains(expected), r.message.c_str());
        QVERIFY2(r.message.find("did not answer") == std::string::npos, r.message.c_str());
    }

    // On a full disk every file is lost: the verdict says so, and what was opened and cut short
    // (the trace, the waveforms) is gone, as are the pictures' temporary files.
    void fullDiskLeavesNoCutFile() {
        QTemporaryDir root;
        tb::test::FullFileSystem disk(root.filePath("disk"));
        if (!disk.mounted()) QSKIP(qPrintable(disk.reason()));
        const QString out = disk.filePath("out");
        QVERIFY(QDir().mkpath(out));
        QVERIFY(disk.fill());
        const ScenarioResult r = runInto(out, root.path());
        QCOMPARE(r.verdict, ScenarioResult::Verdict::Error);
        for (const char* what : {"the trace could not be written: ", "the waveforms could not be written: ",
                                 "the screenshot could not be written: ", "the plot could not be written: "})
            QVERIFY2(r.message.find(what) != std::string::npos, r.message.c_str());
        QVERIFY2(r.message.find("No space left on device (the cut file was removed)") != std::string::npos, r.message.c_str());
        QCOMPARE(QDir(out).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
    }
};

QTEST_MAIN(RunFilesTest)
#include "test_run_files.moc"
