// tracker-bench-benchmarks: what one cycle, one file exchange and one paint of the window cost.
// Takes Google Benchmark's own options (--benchmark_filter and the like).

#include <QApplication>
#include <benchmark/benchmark.h>

#include "benchmarks/machine_context.h"

int main(int argc, char* argv[]) {
    // The paint benchmarks need a QApplication, but never a screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    tb::bench::addMachineContext();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
