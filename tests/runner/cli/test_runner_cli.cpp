// tracker-bench-run as a user runs it: exit codes, messages, the files of a run, the JUnit
// report, and that neither a controller process nor an exchange directory outlives a run,
// whether it passed, failed or was interrupted.

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>
#include <csignal>
#include <map>
#include <fcntl.h>
#include <linux/capability.h>
#include <linux/magic.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/vfs.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "support/full_file_system.h"
#include "support/vcd_dump.h"

namespace {

// A controller that drives the horizontal axis away from home, then back, and once it is home
// sends a command that is no number; it notes its process id so that the test can tell whether
// it still runs.
const char* const kShuttle =
    "#!/bin/sh\n"
    "cd \"$1\" || exit 2\n"
    "echo $$ > ../controller.pid.$$ && mv ../controller.pid.$$ ../controller.pid\n"
    "put() { printf '%s\\r\\n' \"$1\" > out.tmp && mv out.tmp out.txt; }\n"
    "put S=2; sleep 0.5; put S=1\n"
    "until grep -qs 'PORT= [1357]' inp.txt; do sleep 0.05; done\n"  // back home: port bit 0
    "put junk; exec sleep 600\n";

// Controllers for lockstep: each takes an inp.txt away as it answers it, so that the next one is
// new. One answers every cycle; the other answers the first only.
const char* const kAnswersEvery =
    "#!/bin/sh\n"
    "cd \"$1\" || exit 2\n"
    "echo $$ > ../controller.pid.$$ && mv ../controller.pid.$$ ../controller.pid\n"
    "while :; do\n"
    "  if [ -e inp.txt ]; then rm -f inp.txt; printf 'S=10\\r\\n' > out.tmp && mv out.tmp out.txt; fi\n"
    "  sleep 0.002\n"
    "done\n";
const char* const kAnswersOnce =
    "#!/bin/sh\n"
    "cd \"$1\" || exit 2\n"
    "echo $$ > ../controller.pid.$$ && mv ../controller.pid.$$ ../controller.pid\n"
    "until [ -e inp.txt ]; do sleep 0.01; done\n"
    "printf 'S=10\\r\\n' > out.tmp && mv out.tmp out.txt\n"
    "exec sleep 600\n";

// A short lockstep run with a controller that answers every cycle alike.
const char* const kSteady = "name: steady\ncontroller: ./answers-every.sh {dir}\nclock: lockstep\nstart: {speed: 60}\n"
                            "steps:\n  - wait-until: {condition: \"pos-o >= 30\", timeout: 10s}\n";

// A value of a run's result.json.
QJsonValue resultValue(const QString& outDir, const QString& scenario, const QString& key) {
    QFile f(QDir(outDir).filePath(scenario + "/result.json"));
    f.open(QIODevice::ReadOnly);
    return QJsonDocument::fromJson(f.readAll()).object().value(key);
}

double resultFigure(const QString& outDir, const QString& scenario, const QString& name) {
    for (const auto figure : resultValue(outDir, scenario, "figures").toArray())
        if (figure.toObject().value("name").toString() == name) return figure.toObject().value("value").toDouble();
    return std::nan("");
}

struct RunnerFixture {
    QTemporaryDir root;
    QString tmp = root.filePath("tmp");  // $TMPDIR of the runner: its exchange directories
    QString out = root.filePath("out");
    bool onTmpfs = false;  // the runner's default place for exchange directories, not $TMPDIR

    RunnerFixture() {
        QDir().mkpath(tmp);
        for (const auto& [name, text] : {std::pair{"shuttle.sh", kShuttle}, std::pair{"answers-every.sh", kAnswersEvery},
                                         std::pair{"answers-once.sh", kAnswersOnce}}) {
            write(name, text);
            QFile::setPermissions(root.filePath(name), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
    }
    QString write(const QString& name, const QByteArray& text) {
        QFile f(root.filePath(name));
        f.open(QIODevice::WriteOnly);
        f.write(text);
        return f.fileName();
    }
    QString scenario(const QString& name, const QByteArray& steps, const QByteArray& extra = {}) {
        return write(name + ".yaml", "name: " + name.toUtf8() + "\ncontroller: ./shuttle.sh {dir}\nstart:\n  speed: 10\n" +
                                         extra + "steps:\n" + steps);
    }
    // The environment the runner sees: this one, but not in a GitHub Actions job, which adds
    // annotations to what the runner prints.
    static QProcessEnvironment plainEnvironment() {
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.remove("GITHUB_ACTIONS");
        return e;
    }
    QProcess* start(const QStringList& args, const QProcessEnvironment& env = plainEnvironment()) {
        auto* p = new QProcess;
        QProcessEnvironment e = env;
        e.insert("TMPDIR", tmp);
        // Qt makes a runtime directory of its own when none is set; not under $TMPDIR here.
        QDir().mkpath(root.filePath("runtime"));
        QFile::setPermissions(root.filePath("runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        e.insert("XDG_RUNTIME_DIR", root.filePath("runtime"));
        p->setProcessEnvironment(e);
        p->setWorkingDirectory(root.path());
        // The runs' exchange directories under $TMPDIR, where the test controllers note their
        // process ids beside them and where nothing may be left behind.
        p->start(TRACKER_BENCH_RUN_EXE, QStringList{"--out", out} + (onTmpfs ? QStringList{} : QStringList{"--no-tmpfs"}) + args);
        return p;
    }
    struct Result {
        int exitCode;
        QString output;
    };
    Result run(const QStringList& args, const QProcessEnvironment& env = plainEnvironment()) {
        std::unique_ptr<QProcess> p(start(args, env));
        p->waitForFinished(120000);
        return {p->exitStatus() == QProcess::NormalExit ? p->exitCode() : -1,
                QString::fromUtf8(p->readAllStandardOutput() + p->readAllStandardError())};
    }
    // Nothing left behind: no exchange directory under $TMPDIR, and no controller running.
    void verifyNothingLeft() const {
        // The test controllers note their pid in controller.pid.PID and rename it to
        // controller.pid, so that a note is never read half-written; one stopped before the
        // rename leaves the first, its pid in its name.
        QStringList left = QDir(tmp).entryList(QDir::NoDotAndDotDot | QDir::AllEntries);
        QList<pid_t> controllers;
        for (const QString& name : QStringList(left)) {
            if (name == "controller.pid") {
                QFile note(QDir(tmp).filePath(name));
                QVERIFY(note.open(QIODevice::ReadOnly));
                controllers << note.readAll().trimmed().toInt();
            } else if (name.startsWith("controller.pid.")) {
                controllers << name.mid(int(qstrlen("controller.pid."))).toInt();
            } else {
                continue;
            }
            left.removeAll(name);
        }
        QVERIFY2(left.isEmpty(), qPrintable(left.join(", ")));
        for (const pid_t pid : controllers) {
            QVERIFY(pid > 0);
            QVERIFY2(::kill(pid, 0) != 0 && errno == ESRCH, "the controller still runs");
        }
    }
    QList<QStringList> trace(const QString& scenario) const {
        QFile f(QDir(out).filePath(scenario + "/trace.csv"));
        f.open(QIODevice::ReadOnly);
        QList<QStringList> rows;
        for (const QByteArray& line : f.readAll().split('\n'))
            if (!line.isEmpty()) rows << QString::fromUtf8(line).split(',');
        return rows;
    }
};

// The process id a file holds; 0 while it holds none.
pid_t pidIn(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll().trimmed().toInt() : 0;
}

// The parent of a process, from /proc; 0 when it is not known.
pid_t parentOf(pid_t pid) {
    QFile status(QString("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("PPid:")) return line.mid(5).trimmed().toInt();
    return 0;
}

// Whether a process has a handler of its own for a signal, from /proc.
bool catches(pid_t pid, int signalNumber) {
    QFile status(QString("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) return false;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("SigCgt:")) return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (signalNumber - 1)) & 1;
    return false;
}

// The read end of a new pipe at `path`, opened without waiting for a writer; -1 on failure.
int readEndOfNewFifo(const QString& path) {
    if (::mkfifo(QFile::encodeName(path).constData(), 0600) != 0) return -1;
    return ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK);
}

// Everything a pipe's writers send until the last has closed it, waited for without a timeout
// of its own (the test's runner process ends first).
QByteArray readToEnd(int fd) {
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    QByteArray all;
    char buffer[65536];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) all.append(buffer, n);
    return all;
}

// A JUnit report's testcases, and the "name=value" lines of their output (the figures and the
// run's facts), all cases' together.
struct JUnitCases {
    int testcases = 0;
    std::map<QString, QString> facts;
    QString error;
};
JUnitCases junitCases(const QString& path) {
    JUnitCases cases;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {0, {}, "cannot read " + path};
    QXmlStreamReader xml(&file);
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement()) continue;
        if (xml.name() == u"testcase") ++cases.testcases;
        if (xml.name() != u"system-out") continue;
        for (const QString& line : xml.readElementText().split('\n'))
            if (const qsizetype eq = line.indexOf('='); eq > 0 && !line.startsWith("output: ")) cases.facts[line.left(eq)] = line.mid(eq + 1);
    }
    if (xml.hasError()) cases.error = xml.errorString();
    return cases;
}

// Whether XML is well formed to its end.
bool isWholeXml(const QByteArray& text) {
    QXmlStreamReader xml(text);
    while (!xml.atEnd()) xml.readNext();
    return !xml.hasError() && !text.isEmpty();
}

// Ended: no such process, or one that has ended and waits to be reaped.
bool isGone(pid_t pid) {
    QFile stat(QString("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return true;
    const QByteArray text = stat.readAll();
    const qsizetype state = text.lastIndexOf(')') + 2;
    return state >= 2 && state < text.size() && text[state] == 'Z';
}

}  // namespace

class RunnerCliTest : public QObject {
    Q_OBJECT
private slots:
    void usageAndFileErrorsRunNothing_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QByteArray>("scenario");  // written as bad.yaml when not empty
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message");
        const QByteArray ok = "name: fine\nsteps: []\n";
        QTest::newRow("help") << QStringList{"--help"} << QByteArray() << 0 << "Usage:";
        QTest::newRow("version") << QStringList{"--version"} << QByteArray() << 0 << "tracker-bench-run 1.";
        QTest::newRow("no scenario") << QStringList{} << QByteArray() << 2 << "no scenario given";
        QTest::newRow("unknown option") << QStringList{"--fast", "bad.yaml"} << ok << 2 << "Unknown option 'fast'";
        QTest::newRow("shard out of range") << QStringList{"--shard", "3/2", "bad.yaml"} << ok << 2 << "--shard";
        QTest::newRow("jobs zero") << QStringList{"--jobs", "0", "bad.yaml"} << ok << 2 << "--jobs";
        for (const char* n : {"0", "1001", "3x"})
            QTest::addRow("repeat %s", n) << QStringList{"--repeat", n, "bad.yaml"} << ok << 2
                                          << "--repeat takes a number from 1 to 1000";
        QTest::newRow("not yaml") << QStringList{"bad.yaml"} << QByteArray("name: [unclosed\n") << 2 << "bad.yaml:";
        QTest::newRow("unknown step") << QStringList{"bad.yaml"} << QByteArray("name: x\nsteps:\n  - jump: 3\n") << 2
                                      << "bad.yaml:3:5: unknown step";
        QTest::newRow("bad condition") << QStringList{"bad.yaml"}
                                       << QByteArray("name: x\nsteps:\n  - expect: \"error <\"\n") << 2 << "bad.yaml:3:";
        QTest::newRow("no such controller") << QStringList{"bad.yaml"}
                                            << QByteArray("name: x\ncontroller: ./nowhere {dir}\nsteps: []\n") << 2
                                            << "bad.yaml:2:";
        QTest::newRow("no such --controller") << QStringList{"--controller", "./nowhere", "bad.yaml"} << ok << 2
                                              << "nowhere";
        QTest::newRow("missing file") << QStringList{"absent.yaml"} << QByteArray() << 2 << "absent.yaml";
        QTest::newRow("--html empty") << QStringList{"--html", "", "bad.yaml"} << ok << 2 << "--html needs a file name";
        QTest::newRow("--summary empty") << QStringList{"--summary", "", "bad.yaml"} << ok << 2
                                         << "--summary needs a file name";
        QTest::newRow("unknown --annotate") << QStringList{"--annotate", "gitlab", "bad.yaml"} << ok << 2
                                            << "--annotate takes github or none";
        QTest::newRow("--html and --no-html") << QStringList{"--html", "page.html", "--no-html", "bad.yaml"} << ok << 2
                                              << "--html and --no-html exclude each other";
        QTest::newRow("unknown --link") << QStringList{"--link", "tcp", "bad.yaml"} << ok << 2
                                        << "--link takes files, modbus or modbus-rtu";
        QTest::newRow("unknown --clock") << QStringList{"--clock", "fast", "bad.yaml"} << ok << 2
                                         << "--clock takes real or lockstep";
        QTest::newRow("--answer-timeout in cycles") << QStringList{"--answer-timeout", "3 cycles", "bad.yaml"} << ok << 2
                                                    << "--answer-timeout: bad answer timeout '3 cycles'";
        QTest::newRow("--link modbus, no {port}") << QStringList{"--link", "modbus", "bad.yaml"}
                                                  << QByteArray("name: x\ncontroller: sh {dir}\nsteps: []\n") << 2
                                                  << "bad.yaml:2:13: 'link: modbus' runs the gateway on a free port";
    }
    void usageAndFileErrorsRunNothing() {
        QFETCH(QStringList, args);
        QFETCH(QByteArray, scenario);
        QFETCH(int, exitCode);
        QFETCH(QString, message);
        RunnerFixture f;
        if (!scenario.isEmpty()) f.write("bad.yaml", scenario);
        const auto r = f.run(args);
        QCOMPARE(r.exitCode, exitCode);
        QVERIFY2(r.output.contains(message), qPrintable(r.output));
        QVERIFY(!QFileInfo::exists(QDir(f.out).filePath("fine")));  // nothing ran
        f.verifyNothingLeft();
    }

    void outThatCannotBeWritten() {
        RunnerFixture f;
        f.write("out", "a file where the directory should be");
        const auto r = f.run({f.scenario("fine", "  []\n")});
        QCOMPARE(r.exitCode, 2);
        QVERIFY2(r.output.contains(f.out), qPrintable(r.output));
        f.verifyNothingLeft();
    }

    void showWithoutDisplay() {
        RunnerFixture f;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) env.remove(name);
        const auto r = f.run({"--show", f.scenario("fine", "  []\n")}, env);
        QCOMPARE(r.exitCode, 2);
        QVERIFY2(r.output.contains("needs a display"), qPrintable(r.output));
    }

    // With no scenario, --show --dir runs the bench itself with its exchange files in DIR.
    void showWithDirRunsTheBench() {
        RunnerFixture f;
        const QString dir = f.root.filePath("bench");
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");  // a window, on the screen the tests have
        std::unique_ptr<QProcess> p(f.start({"--show", "--dir", dir}, env));
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(QDir(dir).filePath("inp.txt")), 20000);
        ::kill(static_cast<pid_t>(p->processId()), SIGTERM);  // closes the window, as the bench does
        QVERIFY(p->waitForFinished(20000));
        QCOMPARE(p->exitCode(), 0);
        QVERIFY(p->readAllStandardOutput().contains(dir.toUtf8()));
    }

    // A run that passes: its line, its files, and figures that agree with its own trace.
    void passingRunAndItsFiles() {
        RunnerFixture f;
        const QString file = f.scenario("shuttle",
                                        "  - wait-until: {condition: \"pos-o > 10\", timeout: 10s}\n"
                                        "  - mark: out\n"
                                        "  - wait-until: {condition: \"bad-commands == 1\", timeout: 10s}\n"
                                        "  - delay: 5 cycles\n"
                                        "  - expect: \"commands == 3 and reversals-o == 1 and home-o\"\n");
        const auto r = f.run({file, "--junit", f.root.filePath("junit.xml")});
        QCOMPARE(r.exitCode, 0);
        QVERIFY2(QRegularExpression("shuttle +PASS").match(r.output).hasMatch(), qPrintable(r.output));
        QVERIFY(r.output.contains("1 scenario: 1 passed"));
        for (const char* name : {"trace.csv", "plot.png", "final.png", "result.json"})
            QVERIFY2(QFileInfo(QDir(f.out).filePath(QString("shuttle/") + name)).size() > 0, name);
        QVERIFY(QFileInfo::exists(QDir(f.out).filePath("shuttle/controller.log")));
        // The run's peak memory ends its log, in KiB: a Qt program offscreen needs well over 10 MiB.
        QFile log(QDir(f.out).filePath("shuttle/runner.log"));
        QVERIFY(log.open(QIODevice::ReadOnly));
        const auto peak = QRegularExpression("peak resident memory: (\\d+) KiB\\n$").match(QString::fromUtf8(log.readAll()));
        QVERIFY2(peak.hasMatch() && peak.captured(1).toLong() > 10 * 1024, qPrintable(peak.captured(0)));

        const QList<QStringList> rows = f.trace("shuttle");
        QVERIFY(rows.size() > 20);
        const QStringList header = rows[0];
        auto column = [&](const char* name) { return header.indexOf(name); };
        // Steps, reversals and end-stop cycles counted again from the trace's own positions.
        long steps = 0, reversals = 0, endStop = 0;
        int lastDirection = 0;
        double previous = 0;
        bool marked = false;
        for (qsizetype i = 1; i < rows.size(); ++i) {
            const double pos = rows[i][column("pos-o")].toDouble();
            if (pos != previous) {
                const int direction = pos > previous ? 1 : -1;
                if (lastDirection && direction != lastDirection) ++reversals;
                lastDirection = direction;
                ++steps;
            }
            if (previous == 0 && rows[i][column("out0")] == "1") ++endStop;
            previous = pos;
            marked = marked || rows[i].last() == "out";
        }
        const QStringList& last = rows.last();
        QCOMPARE(last[column("steps-o")].toLong(), steps);
        QCOMPARE(last[column("reversals-o")].toLong(), reversals);
        QCOMPARE(reversals, 1L);
        QCOMPARE(last[column("end-stop-cycles")].toLong(), endStop);
        QVERIFY(marked);

        const JUnitCases junit = junitCases(f.root.filePath("junit.xml"));
        QVERIFY2(junit.error.isEmpty(), qPrintable(junit.error));
        QCOMPARE(junit.testcases, 1);
        for (const char* name : {"acquired-after", "error-median", "error-p95", "error-max", "on-sun", "steps-o",
                                 "reversals-v", "end-stop-cycles", "commands", "bad-commands"})
            QVERIFY2(junit.facts.count(name), name);
        f.verifyNothingLeft();
    }

    // The trace holds what the controller read: its last row is the last inp.txt written.
    void traceMatchesTheFilesWritten() {
        RunnerFixture f;
        const QString dir = f.root.filePath("exchange");
        const auto r = f.run({"--dir", dir, f.scenario("short", "  - delay: 30 cycles\n")});
        QCOMPARE(r.exitCode, 0);
        QFile inp(QDir(dir).filePath("inp.txt"));
        QVERIFY(inp.open(QIODevice::ReadOnly));
        const QList<QStringList> rows = f.trace("short");
        const QStringList& last = rows.last();
        auto value = [&](const char* name) { return last[rows[0].indexOf(name)]; };
        const QString expected = QStringLiteral("INP PORT= %1\r\nCDAS1=%2\r\nCDAS2=%3\r\nCDAS3=%4\r\nCDAS4=%5\r\n")
                                     .arg(value("port"), value("cdas1"), value("cdas2"), value("cdas3"), value("cdas4"));
        QCOMPARE(QString::fromLatin1(inp.readAll()), expected);
    }

    // Failures: the step and its line, why in a word, exit status 1, and nothing left running.
    void failuresAreReported_data() {
        QTest::addColumn<QByteArray>("controller");
        QTest::addColumn<QByteArray>("steps");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("kind");
        QTest::newRow("step fails") << QByteArray("./shuttle.sh {dir}")
                                    << QByteArray("  - delay: 5 cycles\n  - expect: \"pos-o > 1000\"\n")
                                    << "step 2 (line 7): expect 'pos-o > 1000': does not hold (pos-o=" << "behaviour";
        QTest::newRow("controller exits at once") << QByteArray("/bin/sh -c 'echo giving up; exit 3'")
                                                  << QByteArray("  - delay: 5s\n") << "exit status 3" << "exited (status 3)";
        QTest::newRow("controller crashes") << QByteArray("/bin/sh -c 'sleep 0.2; kill -FPE $$'") << QByteArray("  - delay: 5s\n")
                                            << "ended by signal SIGFPE (Floating point exception)" << "crashed (SIGFPE)";
        QTest::newRow("controller writes garbage")
            << QByteArray("/bin/sh -c 'cd \"$0\" && while :; do head -c 300 /dev/urandom > out.txt; sleep 0.02; done' {dir}")
            << QByteArray("  - delay: 40 cycles\n  - expect: \"bad-commands == 0\"\n") << "does not hold (bad-commands="
            << "protocol";
    }
    void failuresAreReported() {
        QFETCH(QByteArray, controller);
        QFETCH(QByteArray, steps);
        QFETCH(QString, message);
        QFETCH(QString, kind);
        RunnerFixture f;
        const QString file = f.write("failing.yaml", "name: failing\ncontroller: " + controller +
                                                          "\nstart:\n  speed: 10\nsteps:\n" + steps);
        const auto r = f.run({file, "--junit", f.root.filePath("junit.xml")});
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.output.contains("FAIL") && r.output.contains(message), qPrintable(r.output));
        QCOMPARE(resultValue(f.out, "failing", "failure-kind").toString(), kind);
        QFile junit(f.root.filePath("junit.xml"));
        QVERIFY(junit.open(QIODevice::ReadOnly));
        QVERIFY(junit.readAll().contains("<failure"));
        f.verifyNothingLeft();
    }

    // Ctrl+C or TERM: the runner stops its children, they stop their controllers and clean up.
    void interruptLeavesNothing_data() {
        QTest::addColumn<int>("signalNumber");
        QTest::newRow("INT") << SIGINT;
        QTest::newRow("TERM") << SIGTERM;
        QTest::newRow("HUP") << SIGHUP;
    }
    void interruptLeavesNothing() {
        QFETCH(int, signalNumber);
        RunnerFixture f;
        std::unique_ptr<QProcess> p(f.start({f.scenario("long", "  - delay: 10min\n")}));
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(QDir(f.tmp).filePath("controller.pid")), 20000);
        ::kill(static_cast<pid_t>(p->processId()), signalNumber);
        QVERIFY(p->waitForFinished(30000));
        QCOMPARE(p->exitCode(), 130);
        f.verifyNothingLeft();
    }

    // A stop signal at any moment ends the invocation with 130, and each report is either whole
    // or named as not written: before the runs (the scenario still being read), during them (the
    // scenario not started listed as skipped), while the JUnit report is written (its pipe full)
    // and while the page is written.
    void stopSignalAtAnyMoment_data() {
        QTest::addColumn<QString>("moment");
        QTest::addColumn<int>("signalNumber");
        QTest::newRow("before the runs, HUP") << "before" << SIGHUP;
        QTest::newRow("during the runs, TERM") << "runs" << SIGTERM;
        QTest::newRow("during the JUnit report, TERM") << "junit" << SIGTERM;
        QTest::newRow("during the page, INT") << "page" << SIGINT;
        QTest::newRow("during the page, HUP") << "page" << SIGHUP;
    }
    void stopSignalAtAnyMoment() {
        QFETCH(QString, moment);
        QFETCH(int, signalNumber);
        RunnerFixture f;
        const QByteArray quick = "steps:\n  - delay: 3 cycles\n";
        QStringList args;
        QString junit = f.root.filePath("junit.xml"), page = QDir(f.out).filePath("report.html");
        int pipe = -1;
        if (moment == "before") {
            args << "/dev/stdin";
        } else if (moment == "runs") {
            args << "--jobs" << "1" << f.scenario("long", "  - delay: 10min\n") << f.write("second.yaml", "name: second\n" + quick);
        } else {
            // Pages of three scenarios are more than a pipe holds.
            for (const char* name : {"one", "two", "three"}) args << f.write(QString(name) + ".yaml", "name: " + QByteArray(name) + "\n" + quick);
            QString& report = moment == "junit" ? junit : page;
            report = f.root.filePath(moment == "junit" ? "junit-pipe" : "page-pipe");
            pipe = readEndOfNewFifo(report);
            QVERIFY(pipe >= 0);
            if (moment == "junit") {
                // Full before the report comes: its writing waits until the test reads.
                const int writer = ::open(QFile::encodeName(report).constData(), O_WRONLY | O_NONBLOCK);
                const QByteArray block(4096, 'x');
                while (::write(writer, block.constData(), block.size()) > 0) {}
                ::close(writer);
            }
            args << "--html" << page;
        }
        std::unique_ptr<QProcess> p(f.start(args << "--junit" << junit));
        const pid_t runner = static_cast<pid_t>(p->processId());
        if (moment == "before") QTRY_VERIFY_WITH_TIMEOUT(catches(runner, signalNumber), 20000);
        if (moment == "runs") QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(QDir(f.tmp).filePath("controller.pid")), 20000);
        if (moment == "junit") QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(QDir(f.out).filePath("results.json")), 60000);
        if (moment == "page") {
            pollfd readable{pipe, POLLIN, 0};
            QVERIFY(::poll(&readable, 1, 60000) == 1);
        }
        ::kill(runner, signalNumber);
        if (moment == "before") {
            p->write("name: piped\n" + quick);
            p->closeWriteChannel();
        }
        QByteArray piped;
        if (pipe >= 0) {
            piped = readToEnd(pipe);
            ::close(pipe);
        }
        QVERIFY(p->waitForFinished(60000));
        const QString output = QString::fromUtf8(p->readAllStandardOutput() + p->readAllStandardError());
        QVERIFY2(p->exitStatus() == QProcess::NormalExit && p->exitCode() == 130, qPrintable(output));

        // Each report whole, or named in the last lines as not written.
        auto whole = [&](const QString& path) {
            // After what filled the pipe, if anything.
            if (path.endsWith("-pipe")) return piped.contains("<") ? piped.mid(piped.indexOf('<')) : QByteArray();
            QFile file(path);
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        };
        const QByteArray results = whole(QDir(f.out).filePath("results.json"));
        QVERIFY2(QJsonDocument::fromJson(results).isObject(), qPrintable(output));
        const QByteArray report = whole(junit);
        const bool junitNamed = output.contains("interrupted: the JUnit report was not written (" + junit + ")");
        QVERIFY2(junitNamed != isWholeXml(report), qPrintable(output));
        const QByteArray html = whole(page);
        const bool pageNamed = output.contains("interrupted: the HTML report was not written (" + page + ")");
        QVERIFY2(pageNamed != html.trimmed().endsWith("</html>"), qPrintable(output));
        if (moment == "page") QVERIFY2(!pageNamed && !junitNamed, qPrintable(output));

        // What never started is skipped, and said so on the console.
        if (moment == "before" || moment == "runs") {
            const QString skipped = moment == "before" ? "piped" : "second";
            QVERIFY2(report.contains("<testcase name=\"" + skipped.toUtf8() + "\""), report.constData());
            QVERIFY2(report.contains("<skipped>not started: the invocation was interrupted</skipped>"), report.constData());
            QVERIFY2(output.contains("not started, interrupted: " + skipped), qPrintable(output));
        }
        if (moment == "runs") QVERIFY2(report.contains("<error message=\"interrupted\""), report.constData());
        f.verifyNothingLeft();
    }

    // A scenario's faults in its files: the trace's column of active faults, and the faults
    // named in the JUnit report.
    void faultsInTraceAndReport() {
        RunnerFixture f;
        const QString file = f.scenario("faulty", "  - fault: {sensor: 1, stuck: 7}\n  - fault: {link: deaf}\n"
                                                  "  - delay: 5 cycles\n  - clear-fault: {sensor: 1}\n"
                                                  "  - delay: 5 cycles\n  - expect: \"fault-active and cdas1 == true-cdas1\"\n"
                                                  "  - clear-faults: all\n  - delay: 2 cycles\n  - expect: \"not fault-active\"\n");
        const auto r = f.run({file, "--junit", f.root.filePath("junit.xml")});
        QCOMPARE(r.exitCode, 0);
        const QList<QStringList> rows = f.trace("faulty");
        const qsizetype faults = rows[0].indexOf("faults"), cdas1 = rows[0].indexOf("cdas1");
        QCOMPARE(faults, rows[0].size() - 2);  // before the marks
        QStringList seen;
        for (qsizetype i = 1; i < rows.size(); ++i) {
            if (seen.isEmpty() || seen.last() != rows[i][faults]) seen << rows[i][faults];
            if (rows[i][faults].startsWith("sensor 1")) QCOMPARE(rows[i][cdas1], QString("7"));
        }
        QCOMPARE(seen, (QStringList{"", "sensor 1 stuck 7", "sensor 1 stuck 7; link deaf", "link deaf", ""}));
        QFile junit(f.root.filePath("junit.xml"));
        QVERIFY(junit.open(QIODevice::ReadOnly));
        const QByteArray xml = junit.readAll();
        QVERIFY2(xml.contains("\nfaults=sensor 1 stuck 7; link deaf\n"), xml.constData());
        QVERIFY(xml.contains("fault: link deaf"));
        f.verifyNothingLeft();
    }

    // --vcd: trace.vcd beside trace.csv, as GTKWave's converters read it: every signal with its
    // width, and in every cycle the trace's values, faults and last mark. A run without --vcd
    // leaves no trace.vcd of an earlier one.
    void waveformsMatchTheTrace() {
        using tb::test::VcdDump;
        if (!VcdDump::converterInstalled()) QSKIP("gtkwave (vcd2fst, fst2vcd) is not installed");
        RunnerFixture f;
        const QString scenario = f.write(
            "waves.yaml", "name: waves\ncontroller: ./answers-every.sh {dir}\nclock: lockstep\nstart: {speed: 10}\n"
                          "steps:\n  - delay: 5 cycles\n  - mark: faults on\n  - fault: {sensor: 1, stuck: 7}\n"
                          "  - fault: {axis: V, stall: true}\n  - delay: 10 cycles\n  - clear-faults: all\n"
                          "  - mark: all clear\n  - wait-until: {condition: \"pos-o >= 30\", timeout: 10s}\n");
        auto r = f.run({scenario, "--vcd"});
        QVERIFY2(r.exitCode == 0, qPrintable(r.output));
        QString why;
        const auto dump = VcdDump::throughGtkwave(QDir(f.out).filePath("waves/trace.vcd"), &why);
        QVERIFY2(dump, qPrintable(why));
        const std::tuple<const char*, const char*, int> kNumbers[] = {
            {"home-o", "in", 1},       {"home-v", "in", 1},       {"wind", "in", 1},         {"port", "in", 3},
            {"out0", "out", 1},        {"out1", "out", 1},        {"out2", "out", 1},        {"out3", "out", 1},
            {"cdas1", "sensors", 8},   {"cdas2", "sensors", 8},   {"cdas3", "sensors", 8},   {"cdas4", "sensors", 8},
            {"pos-o", "axes", 12},     {"pos-v", "axes", 11}};
        for (const auto& [name, scope, width] : kNumbers) {
            const QString path = QString("bench.%1.%2").arg(scope, name);
            QVERIFY2(dump->declared().contains(path), qPrintable(path));
            QCOMPARE(dump->declared().value(path).width, width);
        }
        const QList<QStringList> rows = f.trace("waves");
        const QStringList& header = rows[0];
        const qsizetype timeColumn = header.indexOf("time"), faultsColumn = header.indexOf("faults");
        QString lastMark;
        for (qsizetype i = 1; i < rows.size(); ++i) {
            const QStringList& row = rows[i];
            const qint64 t = qRound64(row[timeColumn].toDouble() * 1e6);
            for (const auto& [name, scope, width] : kNumbers)
                QCOMPARE(dump->numberAt(QString("bench.%1.%2").arg(scope, name), t), row[header.indexOf(name)].toLongLong());
            const QString faults = row[faultsColumn];
            QCOMPARE(dump->textAt("bench.faults.active", t), faults);
            QCOMPARE(dump->numberAt("bench.faults.sensor-1", t), qint64(faults.contains("sensor 1")));
            QCOMPARE(dump->numberAt("bench.faults.axis-v", t), qint64(faults.contains("axis V")));
            QCOMPARE(dump->numberAt("bench.faults.axis-o", t), 0);
            if (!row.last().isEmpty()) lastMark = row.last();
            QCOMPARE(dump->textAt("bench.marks", t), lastMark);
        }
        QCOMPARE(lastMark, QString("all clear"));
        r = f.run({scenario});
        QVERIFY2(r.exitCode == 0, qPrintable(r.output));
        QVERIFY(!QFileInfo::exists(QDir(f.out).filePath("waves/trace.vcd")));
        f.verifyNothingLeft();
    }

    // expect-failure: a failure is expected (exit 0, skipped in JUnit), a pass is not (exit 1);
    // with --runxfail the mark is set aside and the scenario judged as any other.
    void expectedFailures_data() {
        QTest::addColumn<QByteArray>("steps");
        QTest::addColumn<bool>("runxfail");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("verdict");
        QTest::addColumn<QByteArray>("junit");
        const QByteArray failing("  - expect: \"pos-o > 1000\"\n"), passing("  - delay: 3 cycles\n");
        QTest::newRow("fails as expected") << failing << false << 0 << "XFAIL" << QByteArray("<skipped");
        QTest::newRow("passes unexpectedly") << passing << false << 1 << "XPASS" << QByteArray("type=\"unexpected-pass\"");
        QTest::newRow("--runxfail, fails") << failing << true << 1 << "FAIL" << QByteArray("<failure");
        QTest::newRow("--runxfail, passes") << passing << true << 0 << "PASS" << QByteArray("<testcase");
    }
    void expectedFailures() {
        QFETCH(QByteArray, steps);
        QFETCH(bool, runxfail);
        QFETCH(int, exitCode);
        QFETCH(QString, verdict);
        QFETCH(QByteArray, junit);
        RunnerFixture f;
        QStringList args{f.scenario("marked", steps, "expect-failure: true\n"), "--junit", f.root.filePath("junit.xml")};
        if (runxfail) args << "--runxfail";
        const auto r = f.run(args);
        QCOMPARE(r.exitCode, exitCode);
        QVERIFY2(r.output.contains(verdict), qPrintable(r.output));
        QFile report(f.root.filePath("junit.xml"));
        QVERIFY(report.open(QIODevice::ReadOnly));
        QVERIFY(report.readAll().contains(junit));
        f.verifyNothingLeft();
    }

    // A controller runs where it was named from, so that a relative argument means what it
    // meant there: the file's directory for its controller:, the invocation's for --controller.
    void controllerRunsWhereItWasNamed_data() {
        QTest::addColumn<QByteArray>("inFile");     // the file's controller:
        QTest::addColumn<QStringList>("options");
        QTest::newRow("controller:") << QByteArray("/bin/sh ../shuttle.sh {dir}") << QStringList{};
        QTest::newRow("--controller") << QByteArray("/bin/false")
                                      << QStringList{"--controller", "/bin/sh shuttle.sh {dir}"};
    }
    void controllerRunsWhereItWasNamed() {
        QFETCH(QByteArray, inFile);
        QFETCH(QStringList, options);
        RunnerFixture f;
        QVERIFY(QDir(f.root.path()).mkdir("sub"));
        const QString file = f.write("sub/moving.yaml", "name: moving\ncontroller: " + inFile + "\nstart:\n  speed: 10\n"
                                     "steps:\n  - wait-until: {condition: \"pos-o > 0\", timeout: 20s}\n");
        const auto r = f.run(options << file);
        QVERIFY2(r.exitCode == 0, qPrintable(r.output));
        f.verifyNothingLeft();
    }

    // The runs start with the longest (by their scenarios' simulated length), whatever the
    // command line's order, which the results keep.
    void longestRunsFirst() {
        RunnerFixture f;
        const QStringList files{f.scenario("short", "  - delay: 10 cycles\n"), f.scenario("long", "  - delay: 20 cycles\n"),
                                f.scenario("middle", "  - delay: 15 cycles\n")};
        const auto r = f.run(QStringList{"--jobs", "1"} + files);
        QVERIFY2(r.exitCode == 0, qPrintable(r.output));
        const qsizetype atLong = r.output.indexOf("long  PASS"), atMiddle = r.output.indexOf("middle  PASS"),
                        atShort = r.output.indexOf("short  PASS");
        QVERIFY2(atLong >= 0 && atLong < atMiddle && atMiddle < atShort, qPrintable(r.output));
        QFile results(QDir(f.out).filePath("results.json"));
        QVERIFY(results.open(QIODevice::ReadOnly));
        QStringList names;
        for (const auto s : QJsonDocument::fromJson(results.readAll()).object().value("scenarios").toArray())
            names << s.toObject().value("name").toString();
        QCOMPARE(names, (QStringList{"short", "long", "middle"}));
        f.verifyNothingLeft();
    }

    // --shard gives runs that take as long as each other to the shards in turn; --jobs runs them
    // side by side.
    void shardsAndJobs() {
        RunnerFixture f;
        QStringList files;
        for (int i = 1; i <= 5; ++i) files << f.scenario(QString("s%1").arg(i), "  - delay: 10 cycles\n");
        const auto r = f.run(QStringList{"--jobs", "3", "--shard", "2/2"} + files);
        QCOMPARE(r.exitCode, 0);
        QVERIFY2(r.output.contains("2 scenarios: 2 passed"), qPrintable(r.output));
        QVERIFY(QFileInfo::exists(QDir(f.out).filePath("s2/trace.csv")));
        QVERIFY(QFileInfo::exists(QDir(f.out).filePath("s4/trace.csv")));
        QVERIFY(!QFileInfo::exists(QDir(f.out).filePath("s1")));
        QVERIFY(!QFileInfo::exists(QDir(f.out).filePath("s3")));
        // The whole invocation in one file: this shard's scenarios and their runs.
        QFile results(QDir(f.out).filePath("results.json"));
        QVERIFY(results.open(QIODevice::ReadOnly));
        const QJsonObject batch = QJsonDocument::fromJson(results.readAll()).object();
        QCOMPARE(batch.value("totals").toObject().value("pass").toInt(), 2);
        QStringList names;
        for (const auto s : batch.value("scenarios").toArray()) names << s.toObject().value("name").toString();
        names.sort();
        QCOMPARE(names, (QStringList{"s2", "s4"}));
        f.verifyNothingLeft();
    }

    // Output paths that cannot be used are refused before anything runs, each with its reason.
    void unusableOutputsRunNothing_data() {
        QTest::addColumn<QStringList>("args");  // after the scenario fine.yaml; {root} is the test's folder
        QTest::addColumn<QString>("plant");     // "KIND PATH": a file, dir, pipe or link (to /dev/null) made first
        QTest::addColumn<QString>("message");
        QTest::newRow("--junit empty") << QStringList{"--junit", ""} << QString() << "--junit needs a file name";
        QTest::newRow("--out a file") << QStringList{"--out", "{root}/fine.yaml"} << QString()
                                      << "fine.yaml: a file, not a directory";
        QTest::newRow("--out a dangling link") << QStringList{"--out", "{root}/dangling"} << QString()
                                               << "dangling: a link to nowhere, which does not exist";
        QTest::newRow("run folder a file") << QStringList{} << "file out/fine"
                                           << "cannot create {root}/out/fine: a file, not a directory";
        QTest::newRow("--junit a directory") << QStringList{"--junit", "{root}/reports"} << "dir reports"
                                             << "--junit {root}/reports: is a directory";
        QTest::newRow("--junit in no directory") << QStringList{"--junit", "{root}/none/junit.xml"} << QString()
                                                 << "cannot write into {root}/none: ";
        QTest::newRow("a pipe for the trace") << QStringList{} << "pipe out/fine/trace.csv"
                                              << "out/fine/trace.csv: a pipe, where a run writes its file";
        QTest::newRow("a pipe for the results") << QStringList{} << "pipe out/results.json"
                                                << "out/results.json: a pipe, where the runner writes its results";
        QTest::newRow("a link for the run's log") << QStringList{} << "link out/fine/runner.log"
                                                  << "out/fine/runner.log: a link, where a run writes its file";
        const QString rightForm = "; give the report's file as --junit=FILE, or as --junit FILE before the scenarios";
        QTest::newRow("--junit a scenario") << QStringList{"--junit", "{root}/fine.yaml"} << QString()
                                            << "--junit {root}/fine.yaml: one of the scenario files" + rightForm;
        QTest::newRow("--junit *.yaml") << QStringList{"--junit", "{root}/other.yaml", "{root}/fine.yaml"}
                                        << "file other.yaml"
                                        << "--junit {root}/other.yaml: already there, and not a JUnit report of "
                                           "tracker-bench-run, so it is left alone" + rightForm;
        QTest::newRow("--junit /proc/version") << QStringList{"--junit", "/proc/version"} << QString()
                                               << "--junit /proc/version: already there, and not a JUnit report";
        const QString pageForm = "; give the page's file as --html=FILE, or as --html FILE before the scenarios";
        QTest::newRow("--html a directory") << QStringList{"--html", "{root}/reports"} << "dir reports"
                                            << "--html {root}/reports: is a directory";
        QTest::newRow("--html in no directory") << QStringList{"--html", "{root}/none/page.html"} << QString()
                                                << "cannot write into {root}/none: ";
        QTest::newRow("--html a scenario") << QStringList{"--html", "{root}/fine.yaml"} << QString()
                                           << "--html {root}/fine.yaml: one of the scenario files" + pageForm;
        QTest::newRow("--html someone's file") << QStringList{"--html", "{root}/other.html"} << "file other.html"
                                               << "--html {root}/other.html: already there, and not a page of "
                                                  "tracker-bench-run, so it is left alone" + pageForm;
        QTest::newRow("a pipe for the page") << QStringList{} << "pipe out/report.html"
                                             << "out/report.html: a pipe, where the runner writes its page";
        // Nothing there yet, but the invocation writes a file of its own there.
        QTest::newRow("--junit as the results") << QStringList{"--junit", "{root}/out/results.json"} << QString()
                                                << "--junit {root}/out/results.json: where the runner writes its results";
        QTest::newRow("--junit as the page") << QStringList{"--junit", "{root}/out/report.html"} << QString()
                                             << "--junit {root}/out/report.html: where the runner writes its page";
        QTest::newRow("--junit and --html alike") << QStringList{"--junit", "{root}/both", "--html", "{root}/./both"}
                                                  << QString() << "--junit {root}/both: where the runner writes its page";
        const QString summaryForm = "; give the summary's file as --summary=FILE, or as --summary FILE before the scenarios";
        QTest::newRow("--summary someone's file") << QStringList{"--summary", "{root}/notes.md"} << "file notes.md"
                                                  << "--summary {root}/notes.md: already there, and not a summary of "
                                                     "tracker-bench-run, so it is left alone" + summaryForm;
        QTest::newRow("--summary a scenario") << QStringList{"--summary", "{root}/fine.yaml"} << QString()
                                              << "--summary {root}/fine.yaml: one of the scenario files" + summaryForm;
        QTest::newRow("--summary as a run's folder") << QStringList{"--summary", "{root}/out/fine"} << QString()
                                                     << "--summary {root}/out/fine: a folder the runs write into";
        QTest::newRow("--summary as the page") << QStringList{"--summary", "{root}/out/report.html"} << QString()
                                               << "--summary {root}/out/report.html: where the runner writes its page";
        QTest::newRow("--summary as the JUnit report") << QStringList{"--junit", "{root}/r", "--summary", "{root}/r"}
                                                       << QString() << "--summary {root}/r: where the runner writes its JUnit report";
        QTest::newRow("--html as a run's trace") << QStringList{"--html", "{root}/out/fine/trace.csv"} << "dir out/fine"
                                                 << "--html {root}/out/fine/trace.csv: named as a run's file, inside --out";
        QTest::newRow("a run's file a scenario") << QStringList{"{root}/out/fine/trace.csv"} << "file out/fine/trace.csv"
                                                 << "out/fine/trace.csv: the scenario file {root}/out/fine/trace.csv, "
                                                    "where a run writes its file";
    }
    void unusableOutputsRunNothing() {
        QFETCH(QStringList, args);
        QFETCH(QString, plant);
        QFETCH(QString, message);
        RunnerFixture f;
        const QString scenario = f.scenario("fine", "  []\n");
        QFile::link("nowhere", f.root.filePath("dangling"));
        const QString planted = f.root.filePath(plant.section(' ', 1));
        const QString kind = plant.section(' ', 0, 0);
        if (!plant.isEmpty()) QDir().mkpath(QFileInfo(planted).path());
        const QByteArray plantedScenario = "name: planted\nsteps: []\n";
        if (kind == "file") f.write(plant.section(' ', 1), plantedScenario);
        if (kind == "dir") QDir().mkpath(planted);
        if (kind == "pipe") QCOMPARE(::mkfifo(QFile::encodeName(planted).constData(), 0600), 0);
        if (kind == "link") QFile::link("/dev/null", planted);
        struct stat before;
        ::lstat(QFile::encodeName(planted).constData(), &before);
        args.replaceInStrings("{root}", f.root.path());
        message.replace("{root}", f.root.path());
        const auto r = f.run(QStringList{scenario} + args);
        QCOMPARE(r.exitCode, 2);
        QVERIFY2(r.output.contains(message), qPrintable(r.output));
        struct stat after;
        if (!plant.isEmpty()) {
            QCOMPARE(::lstat(QFile::encodeName(planted).constData(), &after), 0);  // left where it was
            QCOMPARE(after.st_mode & S_IFMT, before.st_mode & S_IFMT);
        }
        QFile fine(scenario), other(planted);
        QVERIFY(fine.open(QIODevice::ReadOnly) && fine.readAll().startsWith("name: fine\n"));
        if (kind == "file") QVERIFY(other.open(QIODevice::ReadOnly) && other.readAll() == plantedScenario);
        QVERIFY(!QFileInfo::exists(QDir(f.out).filePath("fine/result.json")));  // nothing ran
        f.verifyNothingLeft();
    }

    // Two invocations with one --out: the second runs nothing and names the first.
    void outInUseRunsNothing() {
        RunnerFixture f;
        std::unique_ptr<QProcess> first(f.start({f.scenario("long", "  - delay: 10min\n")}));
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(QDir(f.tmp).filePath("controller.pid")), 20000);
        const auto r = f.run({f.scenario("fine", "  []\n")});
        QCOMPARE(r.exitCode, 2);
        QVERIFY2(r.output.contains(QString("is in use by another tracker-bench-run (pid %1)").arg(first->processId())),
                 qPrintable(r.output));
        QVERIFY(!QFileInfo::exists(QDir(f.out).filePath("fine")));
        ::kill(static_cast<pid_t>(first->processId()), SIGTERM);
        QVERIFY(first->waitForFinished(30000));
        f.verifyNothingLeft();
    }

    // The runner ends on a stop signal whatever its runs do, and a killed runner takes its runs
    // with it: no process is left behind.
    void stopLeavesNoProcess_data() {
        QTest::addColumn<int>("signalNumber");
        QTest::addColumn<bool>("runStuck");  // the run's process is stopped and cannot take a TERM
        QTest::newRow("TERM, the run stuck") << SIGTERM << true;
        QTest::newRow("KILL of the runner") << SIGKILL << false;
    }
    void stopLeavesNoProcess() {
        QFETCH(int, signalNumber);
        QFETCH(bool, runStuck);
        RunnerFixture f;
        std::unique_ptr<QProcess> p(f.start({f.scenario("long", "  - delay: 10min\n")}));
        pid_t controller = 0;
        QTRY_VERIFY_WITH_TIMEOUT((controller = pidIn(QDir(f.tmp).filePath("controller.pid"))) > 0, 20000);
        const pid_t run = parentOf(controller);
        QVERIFY(run > 0 && run != p->processId());
        if (runStuck) ::kill(run, SIGSTOP);
        ::kill(static_cast<pid_t>(p->processId()), signalNumber);
        QVERIFY(p->waitForFinished(30000));
        if (signalNumber != SIGKILL) QCOMPARE(p->exitCode(), 130);
        QTRY_VERIFY_WITH_TIMEOUT(isGone(run), 30000);
        QTRY_VERIFY_WITH_TIMEOUT(isGone(controller), 30000);
        if (!runStuck) f.verifyNothingLeft();  // a run that was killed cannot clean up
    }

    // A scenario file is read once: one changed after the batch checked it runs as it was.
    void scenarioRunsAsChecked() {
        RunnerFixture f;
        // The first run holds the batch until the test has changed the second file.
        const QString first = f.write("first.yaml", "name: first\ncontroller: /bin/sh -c 'cd \"$0\" && echo $$ > ../controller.pid.$$ && mv ../controller.pid.$$ ../controller.pid; "
                                                    "until [ -e " + f.root.filePath("go").toUtf8() + " ]; do sleep 0.05; done; "
                                                    "echo S=2 > out.txt; exec sleep 600' {dir}\n"
                                                    "steps:\n  - wait-until: {condition: \"pos-o > 0\", timeout: 60s}\n");
        const QString second = f.scenario("second", "  - delay: 3 cycles\n");
        std::unique_ptr<QProcess> p(f.start({first, second}));
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(QDir(f.tmp).filePath("controller.pid")), 20000);
        f.write("second.yaml", "name: [changed");
        f.write("go", "");
        QVERIFY(p->waitForFinished(60000));
        const QString output = QString::fromUtf8(p->readAll());
        QVERIFY2(p->exitCode() == 0 && QRegularExpression("second +PASS").match(output).hasMatch(), qPrintable(output));
    }

    // /dev/stdin, or any pipe, can hold a scenario.
    void scenarioFromStdin() {
        RunnerFixture f;
        std::unique_ptr<QProcess> p(f.start({"/dev/stdin"}));
        p->write("name: piped\nsteps:\n  - delay: 3 cycles\n");
        p->closeWriteChannel();
        QVERIFY(p->waitForFinished(60000));
        const QString output = QString::fromUtf8(p->readAll());
        QVERIFY2(p->exitCode() == 0 && QRegularExpression("piped +PASS").match(output).hasMatch(), qPrintable(output));
        QVERIFY(QFileInfo::exists(QDir(f.out).filePath("piped/result.json")));
    }

    // For CI: the summary names the failed run with its reason and a link to its folder, relative
    // to the summary; annotations point at the failing step's line, on GitHub Actions by default.
    void ciSummaryAndAnnotations_data() {
        QTest::addColumn<QString>("githubActions");  // GITHUB_ACTIONS, when not empty
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<bool>("annotated");
        QTest::newRow("plain") << QString() << QStringList{} << false;
        QTest::newRow("asked") << QString() << QStringList{"--annotate", "github"} << true;
        QTest::newRow("on GitHub Actions") << "true" << QStringList{} << true;
        QTest::newRow("on GitHub Actions, turned off") << "true" << QStringList{"--annotate", "none"} << false;
    }
    void ciSummaryAndAnnotations() {
        QFETCH(QString, githubActions);
        QFETCH(QStringList, args);
        QFETCH(bool, annotated);
        RunnerFixture f;
        QProcessEnvironment env = RunnerFixture::plainEnvironment();
        if (!githubActions.isEmpty()) env.insert("GITHUB_ACTIONS", githubActions);
        const QString summary = f.write("summary.md", "");  // as a CI job hands it over: empty
        const QString failing = f.scenario("failing", "  - delay: 3 cycles\n  - expect: \"pos-o > 1000\"\n");
        const auto r = f.run(QStringList{f.scenario("fine", "  []\n"), failing, "--summary", summary} + args, env);
        QCOMPARE(r.exitCode, 1);
        const QString annotation = "::error file=" + failing + ",line=7::failing: FAIL: step 2 (line 7): expect";
        QVERIFY2(r.output.contains("\n" + annotation) == annotated, qPrintable(r.output));
        QFile md(summary);
        QVERIFY(md.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(md.readAll());
        QVERIFY2(text.contains("## Tracker Bench: 2 scenarios: 1 passed, 1 failed\n"), qPrintable(text));
        QVERIFY2(text.contains("| FAIL | failing | step 2 (line 7): expect 'pos-o \\> 1000': does not hold"), qPrintable(text));
        QVERIFY2(text.contains("| [out/failing/](out/failing/) |\n"), qPrintable(text));
        f.verifyNothingLeft();
    }

    // A report of ours, or an empty file, is replaced by the next report.
    void junitReplacesItsOwnReport() {
        RunnerFixture f;
        const QString junit = f.write("junit.xml", "");
        const QString scenario = f.scenario("fine", "  - delay: 3 cycles\n");
        for (int run = 0; run < 2; ++run) {
            const auto r = f.run({scenario, "--junit", junit});
            QVERIFY2(r.exitCode == 0, qPrintable(r.output));
            QFile report(junit);
            QVERIFY(report.open(QIODevice::ReadOnly) && report.readAll().contains("<testcase name=\"fine\""));
        }
    }

    // report.html goes into --out unless --html names another file or --no-html asks for none;
    // a page of its own is replaced by the next.
    void htmlPageWhereAsked_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("page");  // under the test's folder; empty: none anywhere
        QTest::newRow("report.html in --out") << QStringList{} << "out/report.html";
        QTest::newRow("--html FILE") << QStringList{"--html", "{root}/pages/page.html"} << "pages/page.html";
        QTest::newRow("--no-html") << QStringList{"--no-html"} << QString();
    }
    void htmlPageWhereAsked() {
        QFETCH(QStringList, args);
        QFETCH(QString, page);
        RunnerFixture f;
        QDir().mkpath(f.root.filePath("pages"));
        args.replaceInStrings("{root}", f.root.path());
        const QString scenario = f.scenario("fine", "  - delay: 3 cycles\n");
        for (int run = 0; run < 2; ++run) {
            const auto r = f.run(QStringList{scenario} + args);
            QVERIFY2(r.exitCode == 0, qPrintable(r.output));
        }
        if (page != "out/report.html") QVERIFY(!QFileInfo::exists(QDir(f.out).filePath("report.html")));
        if (page.isEmpty()) return;
        QFile html(f.root.filePath(page));
        QVERIFY(html.open(QIODevice::ReadOnly));
        const QByteArray text = html.readAll();
        QVERIFY(text.startsWith("<!DOCTYPE html>"));
        QVERIFY(text.contains("<a href=\"#s-0\"><bdi>fine</bdi></a>"));
        QVERIFY(text.contains(page.startsWith("out/") ? "href=\"fine/trace.csv\"" : "href=\"../out/fine/trace.csv\""));
    }

    // A device or a pipe as --junit is written as a stream, never replaced by a file.
    void junitToAStream_data() {
        QTest::addColumn<bool>("pipe");  // a pipe with a reader, or /dev/null
        QTest::newRow("/dev/null") << false;
        QTest::newRow("a pipe") << true;
    }
    void junitToAStream() {
        QFETCH(bool, pipe);
        RunnerFixture f;
        QString path = "/dev/null";
        int reader = -1;
        if (pipe) {
            path = f.root.filePath("junit.pipe");
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
            reader = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK);
        }
        const auto r = f.run({f.scenario("fine", "  - delay: 3 cycles\n"), "--junit", path});
        QVERIFY2(r.exitCode == 0, qPrintable(r.output));
        struct stat st;
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &st), 0);
        QVERIFY(pipe ? S_ISFIFO(st.st_mode) : S_ISCHR(st.st_mode));
        if (pipe) {
            QFile report;
            QVERIFY(report.open(reader, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle));
            QVERIFY(report.readAll().contains("<testcase name=\"fine\""));
        }
    }

    // A report or a result that cannot be written is named with the reason and is no success;
    // neither the JUnit report nor result.json is ever left empty or cut.
    void reportsThatCannotBeWritten_data() {
        QTest::addColumn<QString>("where");  // "junit" or "out": which of them is on the full device
        QTest::addColumn<bool>("fullDisk");  // a full file system, or /dev/full
        QTest::newRow("--junit /dev/full") << "junit" << false;
        QTest::newRow("--junit on a full disk") << "junit" << true;
        QTest::newRow("--out filling up") << "out" << true;
        QTest::newRow("--html /dev/full") << "html" << false;
        QTest::newRow("--html on a full disk") << "html" << true;
    }
    void reportsThatCannotBeWritten() {
        QFETCH(QString, where);
        QFETCH(bool, fullDisk);
        RunnerFixture f;
        tb::test::FullFileSystem disk(f.root.filePath("disk"));
        if (fullDisk && !disk.mounted()) QSKIP(qPrintable(disk.reason()));
        QStringList args;
        QString scenario;
        if (where == "junit" || where == "html") {
            const QString report = where == "junit" ? "junit.xml" : "page.html";
            scenario = f.scenario("fine", "  - delay: 3 cycles\n");
            if (fullDisk) QVERIFY(disk.fill());
            args << "--" + where << (fullDisk ? disk.filePath(report) : QString("/dev/full"));
        } else {
            // The controller fills the disk under the run's folder, then moves an axis.
            scenario = f.write("filling.yaml", "name: filling\ncontroller: /bin/sh -c \"cd \\\"$0\\\" && cat /dev/zero > " +
                                                   disk.filePath("filler").toUtf8() +
                                                   "; echo S=2 > out.txt; exec sleep 600\" {dir}\nstart:\n  speed: 10\n"
                                                   "steps:\n  - wait-until: {condition: \"pos-o > 0\", timeout: 20s}\n");
            args << "--out" << disk.path() << "--junit" << f.root.filePath("junit.xml");
        }
        const auto r = f.run(QStringList{scenario} + args);
        QVERIFY2(r.exitCode == 1, qPrintable(r.output));
        QVERIFY2(r.output.contains("No space left on device"), qPrintable(r.output));
        QVERIFY2(!r.output.contains("exit status 0"), qPrintable(r.output));
        if (where == "junit" && fullDisk) QVERIFY(!QFileInfo::exists(disk.filePath("junit.xml")));
        if (where == "html" && fullDisk) QVERIFY(!QFileInfo::exists(disk.filePath("page.html")));
        struct stat device;
        if (where != "out" && !fullDisk) QVERIFY(::stat("/dev/full", &device) == 0 && S_ISCHR(device.st_mode));
        if (where == "out") {
            QFile result(disk.filePath("filling/result.json"));
            if (result.open(QIODevice::ReadOnly)) QVERIFY(QJsonDocument::fromJson(result.readAll()).isObject());
            // The disk, not the controller, is at fault: an error, never a failure.
            QVERIFY2(r.output.contains("filling  ERROR"), qPrintable(r.output));
            QFile junit(f.root.filePath("junit.xml"));
            QVERIFY(junit.open(QIODevice::ReadOnly));
            const QByteArray report = junit.readAll();
            QVERIFY2(report.contains("failures=\"0\" errors=\"1\""), report.constData());
            QVERIFY2(report.contains("<error "), report.constData());
            // Nothing cut is left: what was streamed during the run is gone with its room.
            for (const char* file : {"trace.csv", "controller.log"})
                QVERIFY2(!QFileInfo::exists(disk.filePath(QString("filling/") + file)), file);
        }
        f.verifyNothingLeft();
    }
    // A controller that prints far more than its log keeps: the log holds its start, a line on
    // what was left out and its end, within 4 MiB + 4 MiB, and the run goes on as usual.
    void controllerLogStaysBounded() {
        RunnerFixture f;
        const QString file = f.write(
            "loud.yaml",
            "name: loud\ncontroller: /bin/sh -c 'cd \"$0\" && echo first; yes flood | head -c 24000000; echo; echo last; "
            "printf \"S=2\\r\\n\" > out.tmp && mv out.tmp out.txt; exec sleep 600' {dir}\nstart:\n  speed: 10\n"
            "steps:\n  - wait-until: {condition: \"commands == 1\", timeout: 60s}\n");
        const auto r = f.run({file});
        QCOMPARE(r.exitCode, 0);
        QFile log(QDir(f.out).filePath("loud/controller.log"));
        QVERIFY(log.open(QIODevice::ReadOnly));
        QVERIFY2(log.size() <= 8 * 1024 * 1024 + 100, qPrintable(QString::number(log.size())));
        const QByteArray text = log.readAll();
        QVERIFY(text.startsWith("first\nflood\n"));
        QVERIFY(QRegularExpression("\n\\[\\.\\.\\. \\d+ bytes left out \\.\\.\\.\\]\n").match(QString::fromLatin1(text)).hasMatch());
        QVERIFY(text.endsWith("flood\n\nlast\n"));
        f.verifyNothingLeft();
    }

    // A controller whose child leaves its process group and session, and whose parent then
    // ends (a daemon): it is ended with the run all the same, also when it ignores TERM.
    void daemonsEndWithTheRun_data() {
        QTest::addColumn<QByteArray>("daemon");  // what the daemon runs once it noted its pid
        QTest::newRow("daemon") << QByteArray("exec sleep 300");
        QTest::newRow("daemon ignoring TERM") << QByteArray("trap \"\" TERM; exec sleep 300");
    }
    void daemonsEndWithTheRun() {
        QFETCH(QByteArray, daemon);
        RunnerFixture f;
        // Double fork and setsid; the daemon notes its pid where the fixture looks for the
        // controller's, then sends one command so that the scenario knows it runs.
        f.write("daemonize.sh", "#!/bin/sh\ncd \"$1\" || exit 2\n(setsid /bin/sh -c 'echo $$ > ../controller.pid.$$ && mv ../controller.pid.$$ ../controller.pid; "
                                "printf \"S=2\\r\\n\" > out.tmp && mv out.tmp out.txt; " + daemon + "' &)\n"
                                "exec sleep 600\n");
        QFile::setPermissions(f.root.filePath("daemonize.sh"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const QString file = f.write("daemon.yaml", "name: daemon\ncontroller: ./daemonize.sh {dir}\nstart:\n  speed: 10\n"
                                                    "steps:\n  - wait-until: {condition: \"commands == 1\", timeout: 60s}\n");
        const auto r = f.run({file});
        QCOMPARE(r.exitCode, 0);
        f.verifyNothingLeft();
    }

    // A controller that takes all access away from its exchange directory and a folder in it:
    // the run's fresh directory goes all the same.
    void lockedExchangeDirectoryGoes() {
        RunnerFixture f;
        if (overridesPermissions() && !dropsPermissionOverride())
            QSKIP("running as root, with no way to give up root's access to every folder");
        const QString file = f.write("locking.yaml", "name: locking\ncontroller: /bin/sh -c 'cd \"$0\" && mkdir -p a/b && "
                                                     "chmod 000 a/b a . && exec sleep 600' {dir}\nstart:\n  speed: 10\n"
                                                     "steps:\n  - delay: 20 cycles\n");
        // As the fixture starts the runner, but without root's access to every folder.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("TMPDIR", f.tmp);
        QDir().mkpath(f.root.filePath("runtime"));
        QFile::setPermissions(f.root.filePath("runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        env.insert("XDG_RUNTIME_DIR", f.root.filePath("runtime"));
        QProcess runner;
        runner.setProcessEnvironment(env);
        runner.setWorkingDirectory(f.root.path());
        withoutPermissionOverride(runner);
        runner.start(TRACKER_BENCH_RUN_EXE, {"--out", f.out, file});
        QVERIFY(runner.waitForFinished(120000));
        QCOMPARE(runner.exitCode(), 0);
        f.verifyNothingLeft();
    }

    // In lockstep each cycle lasts the speed control's value on the run's own clock, begins once
    // the controller has answered, and the same run gives the same trace, and the same
    // waveforms, to the byte.
    void lockstepRepeatsItsTrace() {
        RunnerFixture f;
        const QString scenario = f.write("steady.yaml", kSteady);
        QByteArray traces[2], waveforms[2];
        for (int run = 0; run < 2; ++run) {
            const auto r = f.run({scenario, "--vcd"});
            QVERIFY2(r.exitCode == 0 && r.output.contains("lockstep ("), qPrintable(r.output));
            QFile file(QDir(f.out).filePath("steady/trace.csv"));
            QVERIFY(file.open(QIODevice::ReadOnly));
            traces[run] = file.readAll();
            QFile vcd(QDir(f.out).filePath("steady/trace.vcd"));
            QVERIFY(vcd.open(QIODevice::ReadOnly));
            waveforms[run] = vcd.readAll();
        }
        QCOMPARE(traces[1], traces[0]);
        QCOMPARE(waveforms[1], waveforms[0]);
        const auto rows = f.trace("steady");
        const int timeColumn = int(rows[0].indexOf("time")), posColumn = int(rows[0].indexOf("pos-o"));
        // The command of each cycle's answer moves the axis from the next cycle on.
        QCOMPARE(rows[2][posColumn], QString("1"));
        for (int k = 1; k < rows.size(); ++k) QCOMPARE(rows[k][timeColumn].toDouble(), (k - 1) * 0.06);
        QCOMPARE(resultValue(f.out, "steady", "clock").toString(), QString("lockstep"));
        QCOMPARE(resultFigure(f.out, "steady", "unanswered"), 0.0);
        f.verifyNothingLeft();
    }

    // --repeat: each run in a folder of its own and a line of its own, then the scenario's line
    // over its runs; in lockstep every run gives the same trace, so no figure spreads. The JUnit
    // report has one testcase with each figure's min, median and max.
    void repeatedLockstepRuns() {
        RunnerFixture f;
        const QString junit = f.root.filePath("junit.xml");
        const auto r = f.run({"--repeat", "3", "--jobs", "3", "--junit", junit, f.write("steady.yaml", kSteady)});
        QVERIFY2(r.exitCode == 0, qPrintable(r.output));
        for (int run = 1; run <= 3; ++run)
            QVERIFY2(r.output.contains(QString("steady run %1/3  PASS").arg(run)), qPrintable(r.output));
        QVERIFY2(r.output.contains("1 scenario, 3 runs: 1 passed, 0 failed"), qPrintable(r.output));
        const auto line = QRegularExpression("^steady  PASS  passes=3/3  (.*)$", QRegularExpression::MultilineOption)
                              .match(r.output);
        QVERIFY2(line.hasMatch(), qPrintable(r.output));
        // The simulated time and every figure as min/median/max, the three the same; the wall
        // times may differ.
        const auto spreads = QRegularExpression("[=(]([^/ ]+)/([^/ ]+)/([^/ ]+)").globalMatch(line.captured(1));
        int figures = 0;
        for (auto it = spreads; it.hasNext(); ++figures) {
            const auto m = it.next();
            QVERIFY2(m.captured(1) == m.captured(2) && m.captured(2) == m.captured(3), qPrintable(m.captured(0)));
        }
        QVERIFY2(figures >= 2 && line.captured(1).contains("reversals-o=0/0/0"), qPrintable(line.captured(1)));

        QByteArray traces[3];
        for (int run = 1; run <= 3; ++run) {
            QFile trace(QDir(f.out).filePath(QString("steady/run-%1/trace.csv").arg(run)));
            QVERIFY2(trace.open(QIODevice::ReadOnly), qPrintable(trace.fileName()));
            traces[run - 1] = trace.readAll();
            QVERIFY(traces[run - 1].size() > 0);
        }
        QCOMPARE(traces[1], traces[0]);
        QCOMPARE(traces[2], traces[0]);
        QVERIFY(!QFileInfo::exists(QDir(f.out).filePath("steady/trace.csv")));

        const JUnitCases cases = junitCases(junit);
        QVERIFY2(cases.error.isEmpty(), qPrintable(cases.error));
        QCOMPARE(cases.testcases, 1);
        std::map<QString, QString> properties = cases.facts;
        QCOMPARE(properties["passes"], QString("3"));
        QCOMPARE(properties["commands.min"], QString::number(resultFigure(f.out, "steady/run-2", "commands")));
        for (const char* name : {"on-sun", "steps-o", "commands", "unanswered"}) {
            const QString min = properties[QString(name) + ".min"];
            QVERIFY2(!min.isEmpty(), name);
            QCOMPARE(properties[QString(name) + ".median"], min);
            QCOMPARE(properties[QString(name) + ".max"], min);
        }
        f.verifyNothingLeft();
    }

    // The start settings show in the first cycle, "+" and "-" included, which act at the sun's
    // tick: the run waits for it before the controller starts, and its time begins after.
    void startSettingsShowFromTheFirstCycle_data() {
        QTest::addColumn<QString>("clock");
        QTest::newRow("real clock") << "real";
        QTest::newRow("lockstep") << "lockstep";
    }
    void startSettingsShowFromTheFirstCycle() {
        QFETCH(QString, clock);
        RunnerFixture f;
        const QString scenario = f.write("dark.yaml", "name: dark\ncontroller: ./answers-every.sh {dir}\n"
                                                      "start: {speed: 10, sun: -8}\nsteps:\n  - expect: night\n");
        const auto r = f.run({scenario, "--clock", clock});
        QVERIFY2(r.exitCode == 0, qPrintable(r.output));
        const auto rows = f.trace("dark");
        if (clock == "lockstep") QCOMPARE(rows[1][int(rows[0].indexOf("time"))].toDouble(), 0.0);
        f.verifyNothingLeft();
    }

    // A controller that stops answering fails the run after a few cycles, saying what lockstep
    // expects; one whose link is frozen is not waited for, since no inp.txt asks it anything.
    void lockstepWithoutAnswers_data() {
        QTest::addColumn<QByteArray>("steps");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<double>("unanswered");
        QTest::newRow("no answers") << QByteArray("  - delay: 100 cycles\n") << 1 << 5.0;
        QTest::newRow("frozen link") << QByteArray("  - fault: {link: frozen}\n  - delay: 100 cycles\n") << 0 << 0.0;
    }
    void lockstepWithoutAnswers() {
        QFETCH(QByteArray, steps);
        QFETCH(int, exitCode);
        QFETCH(double, unanswered);
        RunnerFixture f;
        const QString scenario = f.write("silent.yaml", "name: silent\ncontroller: ./answers-once.sh {dir}\n"
                                                        "steps:\n" + steps);
        const auto r = f.run({scenario, "--clock", "lockstep", "--answer-timeout", "50ms"});
        QVERIFY2(r.exitCode == exitCode, qPrintable(r.output));
        if (exitCode != 0)
            QVERIFY2(r.output.contains("did not answer 5 inp.txt in a row within 0.05s") &&
                         r.output.contains("docs/controllers.md"),
                     qPrintable(r.output));
        // The figure counts the five inp.txt the message speaks of, the last of which ends the run.
        QCOMPARE(resultFigure(f.out, "silent", "unanswered"), unanswered);
        QCOMPARE(resultValue(f.out, "silent", "failure-kind").toString(), exitCode ? "stopped answering" : "");
        f.verifyNothingLeft();
    }

    // A run that has not finished within its run timeout of wall time ends with a verdict of its
    // own, counted apart, saying how far it got: also one waiting for ever for an answer, and
    // one on the wall clock. The command line's timeout replaces the file's.
    void runTimeoutEndsARun_data() {
        QTest::addColumn<QByteArray>("extra");  // the scenario's top-level keys
        QTest::addColumn<QStringList>("args");
        QTest::newRow("lockstep, waiting for ever") << QByteArray("clock: lockstep\nanswer-timeout: none\nrun-timeout: 1s\n")
                                                   << QStringList{};
        QTest::newRow("command line over the file") << QByteArray("clock: lockstep\nanswer-timeout: none\nrun-timeout: none\n")
                                                   << QStringList{"--run-timeout", "1s"};
        QTest::newRow("wall clock") << QByteArray() << QStringList{"--run-timeout", "1s"};
    }
    void runTimeoutEndsARun() {
        QFETCH(QByteArray, extra);
        QFETCH(QStringList, args);
        RunnerFixture f;
        const QString scenario = f.write("slow.yaml", "name: slow\ncontroller: ./answers-once.sh {dir}\n" + extra +
                                                      "steps:\n  - mark: begun\n  - delay: 10min\n");
        const auto r = f.run(QStringList{scenario, "--junit", f.root.filePath("junit.xml")} + args);
        QVERIFY2(r.exitCode == 1, qPrintable(r.output));
        QVERIFY2(r.output.contains("slow  TIMEOUT") && r.output.contains("1 scenario: 0 passed, 0 failed, 1 timed out"),
                 qPrintable(r.output));
        const QString message = resultValue(f.out, "slow", "message").toString();
        QVERIFY2(message.startsWith("not finished within its run timeout of 1s of wall time: it reached ") &&
                     message.contains(" s of simulated time in ") && message.endsWith("cycles, in delay 600s"),
                 qPrintable(message));
        QCOMPARE(resultValue(f.out, "slow", "verdict").toString(), "timeout");
        QCOMPARE(resultValue(f.out, "slow", "failure-kind").toString(), "timeout");
        QCOMPARE(resultValue(f.out, "slow", "failed-step").toInt(), 2);
        QFile junit(f.root.filePath("junit.xml"));
        QVERIFY(junit.open(QIODevice::ReadOnly));
        QVERIFY(junit.readAll().contains("type=\"timeout\""));
        f.verifyNothingLeft();
    }

    // Fresh exchange directories go on a tmpfs unless asked otherwise; runner.log says where,
    // and the directory goes with the run either way.
    void exchangeDirectoryOnTmpfs_data() {
        QTest::addColumn<bool>("onTmpfs");
        QTest::newRow("by default") << true;
        QTest::newRow("--no-tmpfs") << false;
    }
    void exchangeDirectoryOnTmpfs() {
        QFETCH(bool, onTmpfs);
        struct statfs fs {};
        if (onTmpfs && !(::statfs("/dev/shm", &fs) == 0 && fs.f_type == TMPFS_MAGIC && ::access("/dev/shm", W_OK) == 0))
            QSKIP("/dev/shm is no writable tmpfs here");
        RunnerFixture f;
        f.onTmpfs = onTmpfs;
        f.write("steady.yaml", kSteady);
        const auto r = f.run({f.root.filePath("steady.yaml"), "--keep"});
        QVERIFY2(r.exitCode == 0, qPrintable(r.output));
        QFile log(QDir(f.out).filePath("steady/runner.log"));
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(log.readAll());
        const QString where = onTmpfs ? "exchange directory on the tmpfs /dev/shm\n"
                                      : "exchange directory under " + f.tmp + " ($TMPDIR), as asked\n";
        QVERIFY2(text.startsWith(where), qPrintable(text));
        const auto kept = QRegularExpression("exchange directory kept: (\\S+)").match(text);
        QVERIFY2(kept.hasMatch(), qPrintable(text));
        QVERIFY2(kept.captured(1).startsWith((onTmpfs ? QStringLiteral("/dev/shm") : f.tmp) + "/tracker-bench-run-"),
                 qPrintable(kept.captured(1)));
        QDir(kept.captured(1)).removeRecursively();
    }

private:
    // Root may enter and remove any folder whatever its permissions; a process that gave up the
    // capabilities for that is held to them as anyone else.
    static bool overridesPermissions() { return ::geteuid() == 0; }
    static void withoutPermissionOverride(QProcess& p) {
        p.setChildProcessModifier([] {
            for (const int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER})
                ::prctl(PR_CAPBSET_DROP, cap, 0, 0, 0);
            __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
            __user_cap_data_struct data[2]{};
            if (::syscall(SYS_capget, &header, data) == 0) {
                data[0].inheritable = data[1].inheritable = 0;
                ::syscall(SYS_capset, &header, data);
            }
        });
    }
    // Whether a process started so has really lost root's access to every folder.
    static bool dropsPermissionOverride() {
        QProcess probe;
        withoutPermissionOverride(probe);
        probe.start("/bin/sh", {"-c", "grep ^CapEff: /proc/self/status"});
        probe.waitForFinished();
        const qulonglong effective = probe.readAll().split('\t').value(1).trimmed().toULongLong(nullptr, 16);
        return probe.exitCode() == 0 && !(effective & (1ull << CAP_DAC_OVERRIDE)) && !(effective & (1ull << CAP_FOWNER));
    }

};

QTEST_GUILESS_MAIN(RunnerCliTest)
#include "test_runner_cli.moc"
