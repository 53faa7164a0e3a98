// The same lockstep run twice gives the same trace to the byte, with each reference controller:
// the runner, the bench on simulated time and the controllers together are deterministic,
// whatever else the machine is doing.

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

class LockstepTracesTest : public QObject {
    Q_OBJECT
private slots:
    void sameTraceEveryRun_data() {
        QTest::addColumn<QString>("controller");
        QTest::newRow("C++") << QString("'%1' {dir}").arg(SUN_FOLLOWER_EXE);
        QTest::newRow("Python") << QString("python3 '%1' {dir}").arg(SUN_FOLLOWER_PY);
    }
    void sameTraceEveryRun() {
        QFETCH(QString, controller);
        QTemporaryDir dir;
        QByteArray hashes[2];
        for (int run = 0; run < 2; ++run) {
            const QString out = dir.filePath(QString("run-%1").arg(run));
            QProcess runner;
            runner.setProcessChannelMode(QProcess::MergedChannels);
            // The cloud passes over the sun: acquisition, holding still in the shade, and finding
            // the sun again, with the sun's ticks falling between cycles all along.
            runner.start(TRACKER_BENCH_RUN_EXE, {"--clock", "lockstep", "--controller", controller, "--out", out,
                                                 SCENARIOS_DIR "/cloud-passes.yaml"});
            QVERIFY(runner.waitForFinished(120000));
            QVERIFY2(runner.exitCode() == 0, runner.readAll().constData());
            QFile trace(QDir(out).filePath("cloud-passes-over-the-sun/trace.csv"));
            QVERIFY2(trace.open(QIODevice::ReadOnly), qPrintable(trace.fileName()));
            hashes[run] = QCryptographicHash::hash(trace.readAll(), QCryptographicHash::Sha256).toHex();
        }
        QCOMPARE(hashes[1], hashes[0]);
    }
};

QTEST_GUILESS_MAIN(LockstepTracesTest)
#include "test_lockstep_traces.moc"
