// The real bench stopped by TERM, INT or HUP, as a service manager, a terminal's Ctrl+C or a
// closed terminal stops it: it ends as when its window is closed, with exit status 0, and
// leaves a whole inp.txt and no temporary behind.

#include <signal.h>
#include <sys/stat.h>

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

ino_t inodeOf(const QString& path) {
    struct stat st {};
    return ::stat(path.toLocal8Bit().constData(), &st) == 0 ? st.st_ino : 0;
}

}  // namespace

class StopSignalsTest : public QObject {
    Q_OBJECT
private slots:
    void endsAsWhenClosed_data() {
        QTest::addColumn<int>("signalNumber");
        QTest::newRow("TERM") << int(SIGTERM);
        QTest::newRow("INT") << int(SIGINT);
        QTest::newRow("HUP") << int(SIGHUP);
    }
    void endsAsWhenClosed() {
        QFETCH(int, signalNumber);
        QTemporaryDir dir;
        // The bench keeps its exchange files beside its executable, so it runs from a copy.
        const QString exe = dir.filePath("tracker-bench");
        QVERIFY(QFile::copy(QStringLiteral(TRACKER_BENCH_EXE), exe));
        QVERIFY(QFile::setPermissions(exe, QFile::permissions(exe) | QFile::ExeOwner));
        QProcess bench;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        bench.setProcessEnvironment(environment);
        bench.setProcessChannelMode(QProcess::ForwardedChannels);
        bench.start(exe, {});
        QVERIFY(bench.waitForStarted());
        const auto stopAnyway = qScopeGuard([&] {
            bench.kill();
            bench.waitForFinished();
        });

        const QString inp = dir.filePath("inp.txt");
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(inp), 10000);
        QCOMPARE(::kill(pid_t(bench.processId()), signalNumber), 0);
        QVERIFY(bench.waitForFinished(5000));
        QCOMPARE(bench.exitStatus(), QProcess::NormalExit);
        QCOMPARE(bench.exitCode(), 0);

        const QByteArray last = readFile(inp);
        QVERIFY(last.startsWith("INP PORT= "));
        QCOMPARE(last.count("\r\n"), 5);
        const ino_t lastInode = inodeOf(inp);
        QTest::qWait(200);  // several cycle periods: nothing is left running that writes
        QCOMPARE(readFile(inp), last);
        QCOMPARE(inodeOf(inp), lastInode);
        const QStringList stray = QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden).filter(".tmp");
        QVERIFY2(stray.isEmpty(), qPrintable(stray.join(' ')));
    }
};

QTEST_GUILESS_MAIN(StopSignalsTest)
#include "test_stop_signals.moc"
