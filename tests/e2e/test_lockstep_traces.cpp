// Every shipped scenario, run again and again in lockstep, gives the same trace to the byte with
// each reference controller: the runner, the bench on simulated time and the controllers
// together are deterministic, across restarts of the bench and of the controller too, whatever
// else the machine is doing.

#include <QCryptographicHash>
#include <algorithm>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

namespace {

constexpr int kRuns = 5;
constexpr char kMemoryDir[] = "/dev/shm";
// Runs side by side: enough to keep the test short, few enough to leave the other tests,
// some of them on the wall clock, cores of their own.
const int kJobs = std::clamp(QThread::idealThreadCount() / 3, 2, 4);

// The trace's hash. While the link is frozen the bench writes no inp.txt, so nothing paces the
// controller: it can tell that inputs stopped coming only by the wall clock, and how many cycles
// pass before it reacts differs from run to run (docs/controllers.md, "Lockstep"). Of a run with
// a frozen link, the rows before the freeze are what must repeat.
QByteArray traceHash(const QString& path) {
    QFile trace(path);
    if (!trace.open(QIODevice::ReadOnly)) return {};
    QByteArray kept;
    const QList<QByteArray> rows = trace.readAll().split('\n');
    const qsizetype faults = rows.value(0).split(',').indexOf("faults");
    for (const QByteArray& row : rows) {
        if (faults >= 0 && row.split(',').value(faults).contains("link frozen")) break;
        kept += row + '\n';
    }
    return QCryptographicHash::hash(kept, QCryptographicHash::Sha256).toHex();
}

QStringList shippedScenarios() {
    QStringList files;
    QDirIterator it(SCENARIOS_DIR, {"*.yaml"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) files << it.next();
    files.sort();
    // The whole day takes longest by far: started first, it does not end the test alone.
    std::stable_partition(files.begin(), files.end(), [](const QString& f) { return f.endsWith("/whole-day.yaml"); });
    return files;
}

}  // namespace

class LockstepTracesTest : public QObject {
    Q_OBJECT
private slots:
    void everyScenarioRepeatsItsTrace() {
        QTemporaryDir dir;
        const QString out = dir.filePath("out");
        QProcess runner;
        runner.setProcessChannelMode(QProcess::MergedChannels);
        // The exchange directories in memory where there is room for them: every cycle renames
        // two files, which costs a disk's file system far more kernel time.
        if (QFileInfo(kMemoryDir).isDir() && QFileInfo(kMemoryDir).isWritable()) {
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert("TMPDIR", kMemoryDir);
            runner.setProcessEnvironment(env);
        }
        const QStringList scenarios = shippedScenarios();
        QVERIFY(!scenarios.isEmpty());
        runner.start(TRACKER_BENCH_RUN_EXE,
                     QStringList{"--clock", "lockstep", "--repeat", QString::number(kRuns), "--jobs",
                                 QString::number(kJobs), "--no-html", "--out", out,
                                 "--controller", QString("cpp='%1' {dir}").arg(SUN_FOLLOWER_EXE), "--controller",
                                 QString("python=python3 '%1' {dir}").arg(SUN_FOLLOWER_PY)} +
                         scenarios);
        QVERIFY(runner.waitForFinished(-1));
        QVERIFY2(runner.exitCode() == 0, runner.readAll().constData());

        // controller/scenario -> the distinct hashes of its runs, and how many runs gave each
        QMap<QString, QMap<QByteArray, int>> hashes;
        QDirIterator it(out, {"trace.csv"}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QString run = QDir(out).relativeFilePath(QFileInfo(path).path());  // cpp/name/run-3
            ++hashes[run.section('/', 0, 1)][traceHash(path)];
        }
        QCOMPARE(hashes.size(), 2 * scenarios.size());
        for (auto at = hashes.cbegin(); at != hashes.cend(); ++at) {
            QVERIFY2(at->size() == 1, qPrintable(QString("%1: %2 traces in %3 runs").arg(at.key()).arg(at->size()).arg(kRuns)));
            QCOMPARE(at->first(), kRuns);
        }
    }
};

QTEST_GUILESS_MAIN(LockstepTracesTest)
#include "test_lockstep_traces.moc"
