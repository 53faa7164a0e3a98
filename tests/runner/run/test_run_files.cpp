// A run's files: one that cannot be written fails the run, named with the reason, however well
// the run itself went.

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include "runner/run/scenario_run.h"
#include "runner/scenario/scenario_loader.h"

using namespace tb::run;

class RunFilesTest : public QObject {
    Q_OBJECT
private slots:
    void fileThatCannotBeWritten_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("message");  // {path} for the file's path
        QTest::newRow("trace.vcd") << "trace.vcd" << "the waveforms could not be written: {path}: Is a directory";
        QTest::newRow("trace.csv") << "trace.csv" << "the trace could not be written: {path}: Is a directory";
    }
    void fileThatCannotBeWritten() {
        QFETCH(QString, file);
        QFETCH(QString, message);
        QTemporaryDir root;
        const QString out = root.filePath("out");
        // A folder where the file goes: the run cannot open it.
        QVERIFY(QDir().mkpath(QDir(out).filePath(file)));
        const Scenario scenario = loadScenarioText("name: files\nsteps:\n  - delay: 3 cycles\n",
                                                   root.filePath("files.yaml").toStdString());
        RunSettings settings;
        settings.outputDir = out;
        settings.vcd = true;
        const ScenarioResult r = runScenario(scenario, settings);
        QCOMPARE(r.verdict, ScenarioResult::Verdict::Fail);
        const QString expected = message.replace("{path}", QDir(out).filePath(file));
        QVERIFY2(QString::fromStdString(r.message).contains(expected), r.message.c_str());
    }
};

QTEST_MAIN(RunFilesTest)
#include "test_run_files.moc"
