// Tracker Bench: a test bench for the controller of a two-axis solar tracker.

#include <signal.h>

#include <QApplication>

#include "app/bench_app.h"
#include "app/unix_signal_watcher.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    // TERM, INT and HUP close the window, as the user would: the loop ends after its cycle and
    // nothing more is written or deleted. One that comes early waits for the loop's first wait.
    tb::UnixSignalWatcher stopSignals({SIGTERM, SIGINT, SIGHUP}, [](int) { QApplication::closeAllWindows(); });
    // The exchange files live beside the executable, wherever it is started from.
    tb::BenchApp bench(QCoreApplication::applicationDirPath());
    bench.run();
    return 0;
}
