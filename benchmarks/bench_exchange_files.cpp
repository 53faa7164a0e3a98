// The two exchange files on a temporary directory (by default on the local disk under /tmp),
// alone and inside a whole cycle.

#include <benchmark/benchmark.h>

#include <QTemporaryDir>
#include <chrono>
#include <fstream>

#include "benchmarks/core_fixture.h"

namespace tb::bench {
namespace {

using Clock = std::chrono::steady_clock;

struct ExchangeDirectory {
    QTemporaryDir directory;
    ExchangeFiles files{directory.path().toStdString()};

    void putOutputFile(const char* firstLine) {
        std::ofstream(files.outputPath(), std::ios::binary) << firstLine << "\r\n";
    }
};

void BM_WriteInputs(benchmark::State& bm) {
    ExchangeDirectory dir;
    ElementModel model;
    for (auto _ : bm) dir.files.WriteInputs(model);
}
BENCHMARK(BM_WriteInputs)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_ReadOutputs_NoFile(benchmark::State& bm) {
    ExchangeDirectory dir;
    ElementModel model;
    for (auto _ : bm) benchmark::DoNotOptimize(dir.files.ReadOutputs(model));
}
BENCHMARK(BM_ReadOutputs_NoFile)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// ReadOutputs deletes the file, so each call gets a new one; only the call is timed.
void BM_ReadOutputs_WithFile(benchmark::State& bm) {
    ExchangeDirectory dir;
    ElementModel model;
    for (auto _ : bm) {
        dir.putOutputFile("S=5");
        const auto start = Clock::now();
        benchmark::DoNotOptimize(dir.files.ReadOutputs(model));
        bm.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
}
BENCHMARK(BM_ReadOutputs_WithFile)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// No controller: out.txt is looked for and missing, inp.txt is written.
void BM_CycleWithFiles_NoOutputFile(benchmark::State& bm) {
    ExchangeDirectory dir;
    StartedCore core(dir.files);
    for (auto _ : bm) core.form.cycle();
}
BENCHMARK(BM_CycleWithFiles_NoOutputFile)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// A controller that writes out.txt before every cycle and drives both axes to and fro.
void BM_CycleWithFiles_OutputFileEachCycle(benchmark::State& bm) {
    ExchangeDirectory dir;
    StartedCore core(dir.files);
    bool away = true;
    for (auto _ : bm) {
        const State& s = core.form.state();
        if (s.PosO >= kPosOMax || s.PosV >= kPosVMax) away = false;
        if (s.PosO <= 0 && s.PosV <= 0) away = true;
        dir.putOutputFile(away ? "S=10" : "S=5");  // OUT 1 and 3, or OUT 0 and 2
        const auto start = Clock::now();
        core.form.cycle();
        bm.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
}
BENCHMARK(BM_CycleWithFiles_OutputFileEachCycle)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace
}  // namespace tb::bench
