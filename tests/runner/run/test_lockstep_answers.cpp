// In lockstep each inp.txt is answered by one out.txt, credited to it: the ways a controller may
// put its answer in place, and those that are no answer, through the runner as users run it.

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

constexpr int kRuns = 3;  // of each passing case: the same trace every time

struct Run {
    int exitCode = -1;
    QString output;
    QByteArray traceHash;
    QByteArrayList outColumn;  // the commands in force, cycle by cycle
    double unanswered = -1;
    double late = -1;
    double inPlace = -1;
    double commands = -1;
    double badCommands = -1;
};

// One column of trace.csv, by its name in the header.
QByteArrayList traceColumn(const QByteArray& trace, const QByteArray& name) {
    QByteArrayList lines = trace.split('\n');
    if (lines.isEmpty()) return {};
    const qsizetype at = lines.takeFirst().split(',').indexOf(name);
    QByteArrayList column;
    for (const QByteArray& line : lines)
        if (!line.isEmpty() && at >= 0) column << line.split(',').value(at);
    return column;
}

double figure(const QString& outDir, const QString& name) {
    QFile f(QDir(outDir).filePath("answers/result.json"));
    if (!f.open(QIODevice::ReadOnly)) return -1;
    for (const auto v : QJsonDocument::fromJson(f.readAll()).object().value("figures").toArray())
        if (v.toObject().value("name").toString() == name) return v.toObject().value("value").toDouble();
    return -1;
}

Run runOnce(const QTemporaryDir& root, const QString& how, int delayMs, const QString& timeout, int run) {
    const QString scenario = root.filePath("answers.yaml");
    QFile s(scenario);
    if (!s.open(QIODevice::WriteOnly)) return {};
    s.write("name: answers\nclock: lockstep\nstart: {speed: 60}\nsteps:\n  - delay: 40 cycles\n");
    s.close();
    const QString out = root.filePath(QString("out-%1-%2").arg(how).arg(run));
    const QString controller = QString("'%1' %2 {dir} %3").arg(ANSWERING_CONTROLLER_EXE, how).arg(delayMs);
    QProcess p;
    p.start(TRACKER_BENCH_RUN_EXE, {"--out", out, "--no-html", "--answer-timeout", timeout, "--controller", controller, scenario});
    p.waitForFinished(120000);
    Run r;
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.output = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
    QFile trace(QDir(out).filePath("answers/trace.csv"));
    if (trace.open(QIODevice::ReadOnly)) {
        const QByteArray text = trace.readAll();
        r.traceHash = QCryptographicHash::hash(text, QCryptographicHash::Sha256);
        r.outColumn = traceColumn(text, "out");
    }
    r.unanswered = figure(out, "unanswered");
    r.late = figure(out, "late");
    r.inPlace = figure(out, "in-place");
    r.commands = figure(out, "commands");
    r.badCommands = figure(out, "bad-commands");
    return r;
}

}  // namespace

class LockstepAnswersTest : public QObject {
    Q_OBJECT
    QByteArrayList renamedCommands_;  // cycle by cycle, with every answer renamed in

private slots:
    void initTestCase() {
        QTemporaryDir root;
        const Run r = runOnce(root, "rename", 0, "2s", 0);
        QVERIFY2(r.exitCode == 0, qPrintable(r.output));
        renamedCommands_ = r.outColumn;
    }

    // Renamed in, linked in, or written in place and closed: every inp.txt answered in time, the
    // same trace on every run, however long the write in place takes, and each cycle under the
    // command it has when every answer is renamed in: no answer read half-written, none
    // credited to another cycle.
    void completeAnswersPass_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("delayMs");
        QTest::addColumn<bool>("inPlace");
        QTest::newRow("renamed in") << "rename" << 0 << false;
        QTest::newRow("linked in") << "link" << 0 << false;
        QTest::newRow("written in place") << "in-place" << 0 << true;
        QTest::newRow("written in place, slowly") << "in-place" << 20 << true;
        QTest::newRow("written in place in two parts") << "two-part" << 30 << true;
    }
    void completeAnswersPass() {
        QFETCH(QString, how);
        QFETCH(int, delayMs);
        QFETCH(bool, inPlace);
        QTemporaryDir root;
        QList<Run> runs;
        for (int i = 0; i < kRuns; ++i) runs << runOnce(root, how, delayMs, "2s", i);
        for (const Run& r : runs) {
            QVERIFY2(r.exitCode == 0, qPrintable(r.output));
            QCOMPARE(r.unanswered, 0.0);
            QCOMPARE(r.badCommands, 0.0);
            QCOMPARE(r.traceHash, runs[0].traceHash);
            QCOMPARE(r.outColumn, renamedCommands_);
            // Every answer taken counted as written in place, or none.
            QCOMPARE(r.inPlace, inPlace ? r.commands : 0.0);
        }
        // Each answer's command applied in the cycle after it, none lost or taken twice.
        QVERIFY2(runs[0].commands >= 39, qPrintable(QString::number(runs[0].commands)));
    }

    // What is no answer fails the run, and the figures count what the message says.
    void noAnswerFails_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("delayMs");
        QTest::addColumn<QString>("says");
        QTest::addColumn<double>("late");
        // One empty out.txt stays in place, since the bench cannot consume it: it answers once.
        QTest::newRow("an empty out.txt, left in place") << "empty" << 0 << "did not answer 5 inp.txt in a row" << 0.0;
        QTest::newRow("a symbolic link") << "symlink" << 0 << "out.txt was a symbolic link" << 0.0;
        // Each late answer belongs to its own inp.txt: never taken for the next one's.
        QTest::newRow("every answer late") << "late" << 150 << "5 of them answered late" << 5.0;
    }
    void noAnswerFails() {
        QFETCH(QString, how);
        QFETCH(int, delayMs);
        QFETCH(QString, says);
        QFETCH(double, late);
        QTemporaryDir root;
        const Run r = runOnce(root, how, delayMs, "100ms", 0);
        QVERIFY2(r.exitCode == 1 && r.output.contains("FAIL"), qPrintable(r.output));
        QVERIFY2(r.output.contains(says), qPrintable(r.output));
        QVERIFY2(r.output.contains("did not answer 5 inp.txt in a row within 0.1s"), qPrintable(r.output));
        QCOMPARE(r.unanswered, 5.0);
        QCOMPARE(r.late, late);
    }
};

QTEST_GUILESS_MAIN(LockstepAnswersTest)
#include "test_lockstep_answers.moc"
