// The two exchange files on a temporary directory (by default on the local disk under /tmp),
// alone and inside a whole cycle.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <fstream>
#include <string>
#include <string_view>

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

// A large out.txt that a controller puts back before every cycle: a link to a file it made once,
// so putting it back costs nothing. Only the read is timed. The holes of a sparse file read as
// NULs; the other files are written out.
void BM_ReadOutputs_LargeFile(benchmark::State& bm, std::string_view head, off_t holeSize, char padding,
                              std::size_t paddingSize) {
    ExchangeDirectory dir;
    const std::string kept = dir.directory.filePath("kept").toStdString();
    {
        std::ofstream file(kept, std::ios::binary);
        file << head;
        const std::string block(1 << 20, padding);
        for (std::size_t left = paddingSize; left > 0; left -= std::min(left, block.size()))
            file.write(block.data(), static_cast<std::streamsize>(std::min(left, block.size())));
    }
    if (holeSize > 0 && ::truncate(kept.c_str(), static_cast<off_t>(head.size() + paddingSize) + holeSize) != 0)
        return bm.SkipWithError("the sparse file could not be made");
    ElementModel model;
    for (auto _ : bm) {
        if (::link(kept.c_str(), dir.files.outputPath().c_str()) != 0) return bm.SkipWithError("link failed");
        const auto start = Clock::now();
        benchmark::DoNotOptimize(dir.files.ReadOutputs(model));
        bm.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
}
void largeFileRuns(benchmark::internal::Benchmark* b) {
    b->UseManualTime()->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
}
constexpr off_t kGiB = off_t(1) << 30;
constexpr std::size_t k64MiB = std::size_t(64) << 20;
BENCHMARK_CAPTURE(BM_ReadOutputs_LargeFile, 1GiB_hole, "", kGiB, ' ', 0)->Apply(largeFileRuns);
BENCHMARK_CAPTURE(BM_ReadOutputs_LargeFile, S5_then_1GiB_hole, "S=5", kGiB, ' ', 0)->Apply(largeFileRuns);
BENCHMARK_CAPTURE(BM_ReadOutputs_LargeFile, 64MiB_text_then_1GiB_hole, "", kGiB, 'x', k64MiB)->Apply(largeFileRuns);
BENCHMARK_CAPTURE(BM_ReadOutputs_LargeFile, 64MiB_blanks, "", 0, ' ', k64MiB)->Apply(largeFileRuns);
BENCHMARK_CAPTURE(BM_ReadOutputs_LargeFile, S_then_64MiB_blanks, "S=", 0, ' ', k64MiB)->Apply(largeFileRuns);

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
