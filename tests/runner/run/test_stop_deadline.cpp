// A run asked to stop while stuck in a system call that never returns still ends once its grace
// is over, taking a daemon below it along; a run that ends in time is left to end as it does;
// and the handler the run had set up before (its event loop's) still runs.

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QFile>
#include <QtTest>
#include <csignal>

#include "runner/run/stop_deadline.h"

using namespace tb::run;
using namespace std::chrono_literals;

namespace {

// Whether `pid` has ended: gone, or a zombie nobody reaps.
bool ended(pid_t pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return true;
    const QByteArray text = stat.readAll();
    return text.mid(text.lastIndexOf(')') + 2, 1) == "Z";
}

// The handler a run sets up before its deadline (the event loop's, in a real run): it tells the
// test that it ran.
int toldFd = -1;
void tellSignal(int) { [[maybe_unused]] const ssize_t n = ::write(toldFd, "s", 1); }

// A child process that adopts its orphans, starts a daemon that ignores TERM, sets up a handler
// and then a deadline of `grace`, tells the daemon's pid, and waits for a byte from the test
// (stuck until it comes).
struct StoppedRun {
    pid_t pid = -1, daemon = -1;
    int toChild[2], fromChild[2];

    StoppedRun(std::chrono::milliseconds grace) {
        QVERIFY(::pipe(toChild) == 0 && ::pipe(fromChild) == 0);
        pid = ::fork();
        if (pid == 0) child(grace);
        ::close(toChild[0]);
        ::close(fromChild[1]);
        QCOMPARE(::read(fromChild[0], &daemon, sizeof daemon), ssize_t(sizeof daemon));
    }
    ~StoppedRun() {
        ::close(toChild[1]);
        ::close(fromChild[0]);
    }
    [[noreturn]] void child(std::chrono::milliseconds grace) {
        toldFd = fromChild[1];
        ::signal(SIGTERM, tellSignal);
        ::signal(SIGINT, tellSignal);
        ::prctl(PR_SET_CHILD_SUBREAPER, 1);
        const pid_t d = ::fork();
        if (d == 0) {
            ::setsid();
            ::signal(SIGTERM, SIG_IGN);
            for (;;) ::pause();
        }
        {
            StopDeadline deadline({SIGTERM, SIGINT}, grace);
            [[maybe_unused]] const ssize_t told = ::write(fromChild[1], &d, sizeof d);
            char byte;
            [[maybe_unused]] const ssize_t n = ::read(toChild[0], &byte, 1);  // stuck until the test writes
        }
        ::kill(d, SIGKILL);
        ::_exit(0);
    }
    // Signals the child and waits until its own handler ran.
    void signal(int signalNumber) {
        ::kill(pid, signalNumber);
        char told = 0;
        QCOMPARE(::read(fromChild[0], &told, 1), ssize_t(1));
        QCOMPARE(told, 's');
    }
    // How the child ended: its exit status, or -1 when a signal ended it.
    int wait() {
        int status = 0;
        ::waitpid(pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};

}  // namespace

class StopDeadlineTest : public QObject {
    Q_OBJECT
private slots:
    void stuckRunEnds_data() {
        QTest::addColumn<int>("signalNumber");
        QTest::newRow("TERM") << SIGTERM;
        QTest::newRow("INT") << SIGINT;
    }
    void stuckRunEnds() {
        QFETCH(int, signalNumber);
        StoppedRun run(10ms);
        run.signal(signalNumber);
        QCOMPARE(run.wait(), 128 + signalNumber);
        QVERIFY(ended(run.daemon));
    }

    // No signal, or one with the run ending well within its grace: the run's own end stands.
    void runEndingInTimeStands_data() {
        QTest::addColumn<bool>("signalled");
        QTest::newRow("no signal") << false;
        QTest::newRow("signal") << true;
    }
    void runEndingInTimeStands() {
        QFETCH(bool, signalled);
        StoppedRun run(60s);
        if (signalled) run.signal(SIGTERM);
        QCOMPARE(::write(run.toChild[1], "x", 1), ssize_t(1));
        QCOMPARE(run.wait(), 0);
    }
};

QTEST_APPLESS_MAIN(StopDeadlineTest)
#include "test_stop_deadline.moc"
