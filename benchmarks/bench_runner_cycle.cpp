// The scenario runner's whole work in one cycle, beside the cycle itself: the cycle's values
// read off the bench, the running figures, a condition tested, a trace row and the plot's data;
// and with --vcd's waveforms too.

#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <optional>

#include "benchmarks/core_fixture.h"
#include "runner/run/cycle_sampler.h"
#include "runner/faults/fault_injector.h"
#include "runner/plot/plot_data.h"
#include "runner/faults/exchange_files_link.h"
#include "runner/scenario/scenario_loader.h"
#include "runner/run/step_runner.h"
#include "runner/report/trace_writer.h"
#include "runner/report/vcd_writer.h"

namespace {

using namespace tb;
using namespace tb::run;

struct NoActions final : StepActions {
    std::string dropCloud(const CloudDrop&) override { return {}; }
    void click(ClickTarget) override {}
    bool sunClicksShown() override { return true; }
    void setWind(bool) override {}
    void setSpeed(int) override {}
    std::string screenshot(const ScreenshotStep&) override { return {}; }
    void mark(const std::string&) override {}
    void restart(RestartTarget) override {}
    void applyFault(const Fault&) override {}
    void clearFault(FaultTarget) override {}
    void clearAllFaults() override {}
};

// Both axes shuttling between their ends, so that the figures see steps and reversals.
struct RunnerCycle {
    QTemporaryDir dir;
    bench::NullLink nullLink;
    bench::StartedCore core{nullLink};
    ExchangeFilesLink link{dir.path().toStdString()};  // what the sampler asks about the exchange
    FaultInjector faults{link};                      // none active
    CycleSampler sampler{kDefaultAcquired};
    Scenario scenario = loadScenarioText(
        "name: cost\nsteps:\n  - expect-for: {condition: \"error < 1000 and not shaded or reversals-o < 100000\", "
        "duration: 1000min}\n",
        "cost.yaml");
    NoActions actions;
    StepRunner steps{scenario.steps, actions};
    TraceWriter trace;
    PlotData plot{kDefaultAcquired};
    std::optional<VcdWriter> vcd;
    Sample sample;
    long cycle = 0;

    explicit RunnerCycle(bool withVcd = false, bool compress = false)
        : trace(QDir(dir.path()).filePath(compress ? "trace.csv.gz" : "trace.csv"),
                compress ? OutputBuffer::Compression::Gzip : OutputBuffer::Compression::None) {
        if (withVcd) vcd.emplace(QDir(dir.path()).filePath("trace.vcd"));
        const std::string_view faultColumn[] = {"faults"};
        trace.writeHeader(faultColumn);
        core.model.setValue(Chk(1), 1);
        core.model.setValue(Chk(3), 1);
    }
    void runnerWork() {
        ++cycle;
        const double time = double(cycle) * 0.01;
        sampler.sample(core.form.state(), core.model, link, faults, cycle, time, sample);
        steps.afterCycle(sample);
        const std::string_view noFaults[] = {""};
        trace.writeRow(sample, noFaults, {});
        if (vcd) vcd->writeCycle(sample, faults.active(), faults.activeText(), {});
        addToPlot(plot, time, sample);
    }
};

void BM_CycleWithRunnerWork(benchmark::State& bm) {
    RunnerCycle r;
    for (auto _ : bm) {
        bench::turnAxesAtTheirEnds(r.core);
        r.core.form.cycle();
        r.runnerWork();
    }
}
BENCHMARK(BM_CycleWithRunnerWork)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// Both axes step in every cycle, so that every cycle writes to the waveforms: their most.
void BM_CycleWithRunnerWorkAndVcd(benchmark::State& bm) {
    RunnerCycle r(true);
    for (auto _ : bm) {
        bench::turnAxesAtTheirEnds(r.core);
        r.core.form.cycle();
        r.runnerWork();
    }
}
BENCHMARK(BM_CycleWithRunnerWorkAndVcd)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The trace written gzip-compressed (--compress-traces).
void BM_CycleWithRunnerWorkCompressed(benchmark::State& bm) {
    RunnerCycle r(false, true);
    for (auto _ : bm) {
        bench::turnAxesAtTheirEnds(r.core);
        r.core.form.cycle();
        r.runnerWork();
    }
}
BENCHMARK(BM_CycleWithRunnerWorkCompressed)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_CycleAlone(benchmark::State& bm) {
    RunnerCycle r;
    for (auto _ : bm) {
        bench::turnAxesAtTheirEnds(r.core);
        r.core.form.cycle();
    }
}
BENCHMARK(BM_CycleAlone)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
