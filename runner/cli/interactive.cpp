/*
 * Settles a directory for the exchange files, prints its path and runs the bench on it until the
 * window closes.
 */
#include "runner/cli/interactive.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <csignal>
#include <cstdio>
#include <memory>

#include "app/bench_app.h"
#include "app/unix_signal_watcher.h"
#include "runner/cli/exit_status.h"
#include "runner/files/output_paths.h"

namespace tb::run {

int runInteractive(const RunnerOptions& o) {
    // Declared before the bench and so destroyed after it: the directory outlasts its user, and
    // goes on return unless --keep was given.
    std::unique_ptr<QTemporaryDir> fresh;
    QString dir = o.exchangeDir;
    if (dir.isEmpty()) {
        fresh = std::make_unique<QTemporaryDir>(QDir(QDir::tempPath()).filePath("tracker-bench-XXXXXX"));
        fresh->setAutoRemove(!o.keep);
        dir = fresh->path();
    } else if (QString why; !makeDirectory(dir, &why)) {
        printError("cannot create " + dir.toStdString() + ": " + why.toStdString());
        return kUsageError;
    }
    dir = QDir(dir).absolutePath();
    std::printf("tracker-bench-run: exchange files in %s\n", qPrintable(dir));
    std::fflush(stdout);
    // Closing the windows ends the bench as a user would, so a signalled stop also returns through
    // the cleanup, with status 0.
    UnixSignalWatcher stopSignals({SIGTERM, SIGINT, SIGHUP}, [](int) { QApplication::closeAllWindows(); });
    BenchApp bench(dir);
    bench.run();
    return kAllPassed;
}

}  // namespace tb::run
