// Tracker Bench: a test bench for the controller of a two-axis solar tracker.

#include <QApplication>

#include "app/bench_app.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    // The exchange files live beside the executable, wherever it is started from.
    tb::BenchApp bench(QCoreApplication::applicationDirPath());
    bench.run();
    return 0;
}
