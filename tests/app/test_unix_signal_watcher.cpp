// Unix signals reach the event loop as calls, never run inside the handler, and the signals
// get their earlier actions back when the watcher goes.

#include <signal.h>

#include <QtTest>

#include "app/unix_signal_watcher.h"

using namespace tb;

namespace {
// Raises real signals in the test process and checks that they come out as calls made by the
// running event loop, in the order they arrived, and that the end of a watcher puts back the
// action that was there before it. The flag records that the plain handler ran; it is a volatile
// sig_atomic_t because a handler may write little else without undefined behaviour.
volatile sig_atomic_t earlierHandlerRan = 0;
void earlierHandler(int) { earlierHandlerRan = 1; }
}  // namespace

class UnixSignalWatcherTest : public QObject {
    Q_OBJECT
private slots:
    void callsOnTheEventLoop() {
        QList<int> received;
        UnixSignalWatcher watcher({SIGUSR1, SIGUSR2}, [&](int s) { received << s; });
        QVERIFY(watcher.isValid());
        QCOMPARE(::raise(SIGUSR1), 0);
        QCOMPARE(::raise(SIGUSR2), 0);
        QCOMPARE(::raise(SIGUSR1), 0);
        QVERIFY(received.isEmpty());  // nothing is called from the handler itself
        QTRY_COMPARE(received, (QList<int>{SIGUSR1, SIGUSR2, SIGUSR1}));
    }

    void givesBackEarlierActions() {
        struct sigaction earlier {};
        earlier.sa_handler = earlierHandler;
        sigemptyset(&earlier.sa_mask);
        QCOMPARE(::sigaction(SIGUSR1, &earlier, nullptr), 0);
        QList<int> outer, inner;
        {
            // Watchers on one signal nest like a stack: the inner one takes SIGUSR1 over while it
            // lives, and its end hands the signal back to the outer one, not to earlierHandler.
            UnixSignalWatcher outerWatcher({SIGUSR1}, [&](int s) { outer << s; });
            {
                UnixSignalWatcher innerWatcher({SIGUSR1}, [&](int s) { inner << s; });
                QCOMPARE(::raise(SIGUSR1), 0);
                QTRY_COMPARE(inner, QList<int>{SIGUSR1});
            }
            QCOMPARE(::raise(SIGUSR1), 0);
            QTRY_COMPARE(outer, QList<int>{SIGUSR1});
            QCOMPARE(inner, QList<int>{SIGUSR1});
        }
        QCOMPARE(int(earlierHandlerRan), 0);
        QCOMPARE(::raise(SIGUSR1), 0);
        QCOMPARE(int(earlierHandlerRan), 1);
        ::signal(SIGUSR1, SIG_DFL);
    }

    void refusesWhatIsNoSignal() {
        // 0 is only kill's existence probe, and no handler can be installed for it.
        UnixSignalWatcher watcher({0}, [](int) {});
        QVERIFY(!watcher.isValid());
    }
};

QTEST_GUILESS_MAIN(UnixSignalWatcherTest)
#include "test_unix_signal_watcher.moc"
