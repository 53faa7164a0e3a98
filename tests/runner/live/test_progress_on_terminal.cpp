// tracker-bench-run's console on a terminal and off it: on a terminal each running scenario has a
// line that says how far it has come, and once the runs are done only their result lines are
// left on the screen; off a terminal (a pipe, as in CI) the output is the result lines alone.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <cerrno>
#include <fcntl.h>
#include <pty.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "terminal_screen.h"

extern char** environ;

namespace {

// Long enough on the wall clock for its progress to reach the terminal before it ends.
const char* const kScenario = "name: on screen\nclock: real\nstart: {speed: 10}\nsteps:\n  - delay: 600ms\n";

struct Console {
    int exitCode = -1;
    QString output;
};

struct Fixture {
    QTemporaryDir root;
    QString scenario = root.filePath("on-screen.yaml");
    QStringList args{"--out", root.filePath("out"), scenario};
    Fixture() {
        QFile f(scenario);
        f.open(QIODevice::WriteOnly);
        f.write(kScenario);
    }

    // The runner with its standard output and error on a terminal `columns` wide.
    Console onTerminal(int columns) const {
        int terminal = -1, runnerSide = -1;
        winsize size{};
        size.ws_col = static_cast<unsigned short>(columns);
        size.ws_row = 24;
        if (::openpty(&terminal, &runnerSide, nullptr, nullptr, &size) != 0) return {};
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        posix_spawn_file_actions_addopen(&files, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_adddup2(&files, runnerSide, STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&files, runnerSide, STDERR_FILENO);
        posix_spawn_file_actions_addclose(&files, terminal);
        QList<QByteArray> strings{TRACKER_BENCH_RUN_EXE};
        for (const QString& a : args) strings << a.toUtf8();
        std::vector<char*> argv;
        for (QByteArray& s : strings) argv.push_back(s.data());
        argv.push_back(nullptr);
        QList<QByteArray> environment{"TERM=xterm", "TMPDIR=" + root.path().toUtf8()};
        for (char** e = environ; *e; ++e)
            if (!QByteArray(*e).startsWith("TERM=") && !QByteArray(*e).startsWith("TMPDIR=")) environment << *e;
        std::vector<char*> envp;
        for (QByteArray& s : environment) envp.push_back(s.data());
        envp.push_back(nullptr);
        pid_t pid = -1;
        const int spawned = ::posix_spawn(&pid, argv[0], &files, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&files);
        ::close(runnerSide);
        Console c;
        QByteArray bytes;
        char buffer[4096];
        // The terminal's reading side ends (EIO) once the runner and its runs have let go of it.
        for (ssize_t n; spawned == 0 && ((n = ::read(terminal, buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR));)
            if (n > 0) bytes.append(buffer, n);
        ::close(terminal);
        int status = 0;
        if (spawned == 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status)) c.exitCode = WEXITSTATUS(status);
        c.output = QString::fromUtf8(bytes);
        return c;
    }

    Console offTerminal() const {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("TMPDIR", root.path());
        env.insert("TERM", "xterm");
        p.setProcessEnvironment(env);
        p.start(TRACKER_BENCH_RUN_EXE, args);
        p.waitForFinished(60000);
        return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError())};
    }
};

}  // namespace

class ProgressOnTerminalTest : public QObject {
    Q_OBJECT
private slots:
    void progressLineOnATerminal() {
        const Fixture f;
        const Console c = f.onTerminal(100);
        QCOMPARE(c.exitCode, 0);
        QVERIFY2(c.output.contains("on screen  step 1 of 1 (line 5)  "), qPrintable(c.output));
        const QStringList screen = screenAfter(c.output);
        QCOMPARE(screen.size(), 2);
        QVERIFY2(screen[0].startsWith("on screen  PASS  "), qPrintable(screen[0]));
        QCOMPARE(screen[1], QStringLiteral("1 scenario: 1 passed, 0 failed"));
        // Never as wide as the terminal, so never wrapped.
        for (const QString& line : c.output.split('\n'))
            if (line.contains("step 1 of 1")) QVERIFY2(line.section("\x1b[J", -1).size() < 100, qPrintable(line));
    }

    void onlyResultLinesOffATerminal() {
        const Fixture f;
        const Console c = f.offTerminal();
        QCOMPARE(c.exitCode, 0);
        const QStringList lines = c.output.split('\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 2);
        QVERIFY2(lines[0].startsWith("on screen  PASS  "), qPrintable(lines[0]));
        QCOMPARE(lines[1], QStringLiteral("1 scenario: 1 passed, 0 failed"));
        QVERIFY(!c.output.contains('\x1b'));
        QVERIFY(!c.output.contains('\r'));
    }
};

QTEST_GUILESS_MAIN(ProgressOnTerminalTest)
#include "test_progress_on_terminal.moc"
