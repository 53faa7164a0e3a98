// The scenario runner's own work per cycle: the running figures and one trace row; and a run's
// cycle with faults injected against one without.

#include <benchmark/benchmark.h>

#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

#include <fstream>

#include "core_fixture.h"
#include "runner/faults/fault_injector.h"
#include "runner/report/figures.h"
#include "runner/report/trace_writer.h"
#include "runner/scenario/scenario.h"

namespace tb::bench {
namespace {

using namespace tb::run;

// A run that hunts around the sun: the error wanders, the horizontal axis steps to and fro,
// the cloud passes now and then, and a command arrives every few cycles.
CycleObservation observation(long cycle) {
    CycleObservation o;
    o.cycle = cycle;
    o.time = 0.01 * double(cycle);
    o.error = 3 + 2.5 * std::sin(0.013 * double(cycle)) + double(cycle % 7) * 0.3;
    o.day = true;
    o.shaded = cycle % 1000 < 80;
    o.prevPosO = double(500 + cycle % 2);
    o.posO = double(500 + (cycle + 1) % 2);
    o.prevPosV = o.posV = 700;
    o.commandO[cycle % 2] = true;
    o.consumed = cycle % 6 == 0;
    return o;
}

void fillSample(Sample& s, const CycleObservation& o) {
    s[Var::Cycle] = double(o.cycle);
    s[Var::Time] = o.time;
    s[Var::Cdas1] = 180;
    s[Var::Cdas2] = 175;
    s[Var::HeadX] = 60 + 0.3 * o.posO;
    s[Var::HeadY] = 320 - 0.2 * o.posV;
    s[Var::PosO] = o.posO;
    s[Var::PosV] = o.posV;
    s[Var::Error] = o.error;
    s[Var::Light] = 255;
    s[Var::Shaded] = o.shaded;
}

void BM_RunnerFiguresAndTraceRow(benchmark::State& bm) {
    QTemporaryDir dir;
    TraceWriter trace(dir.filePath("trace.csv"));
    trace.writeHeader();
    RunFigures figures(kDefaultAcquired);
    Sample s{};
    long cycle = 0;
    for (auto _ : bm) {
        const auto o = observation(++cycle);
        fillSample(s, o);
        figures.add(o);
        figures.fill(s);
        trace.writeRow(s, cycle % 5000 == 0 ? "mark" : "");
    }
    benchmark::DoNotOptimize(s);
    if (!trace.close()) bm.SkipWithError("the trace could not be written");
}
BENCHMARK(BM_RunnerFiguresAndTraceRow)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The mean hides the cycles in which the trace's buffer goes to the file: this times every
// cycle of a 10-minute run at 10 ms and reports the slowest ones (microseconds).
void BM_RunnerSlowestCycles(benchmark::State& bm) {
    using Clock = std::chrono::steady_clock;
    constexpr long kCycles = 60000;
    std::vector<double> micros(kCycles);
    for (auto _ : bm) {
        QTemporaryDir dir;
        TraceWriter trace(dir.filePath("trace.csv"));
        trace.writeHeader();
        RunFigures figures(kDefaultAcquired);
        Sample s{};
        for (long cycle = 1; cycle <= kCycles; ++cycle) {
            const auto start = Clock::now();
            const auto o = observation(cycle);
            fillSample(s, o);
            figures.add(o);
            figures.fill(s);
            trace.writeRow(s, "");
            micros[std::size_t(cycle - 1)] = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
        }
        trace.close();
    }
    std::sort(micros.begin(), micros.end());
    bm.counters["p99_us"] = micros[std::size_t(kCycles * 99 / 100)];
    bm.counters["p999_us"] = micros[std::size_t(kCycles * 999 / 1000)];
    bm.counters["max_us"] = micros.back();
}
BENCHMARK(BM_RunnerSlowestCycles)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);

void BM_RunnerFigures(benchmark::State& bm) {
    RunFigures figures(kDefaultAcquired);
    Sample s{};
    long cycle = 0;
    for (auto _ : bm) {
        figures.add(observation(++cycle));
        figures.fill(s);
        benchmark::DoNotOptimize(s);
    }
}
BENCHMARK(BM_RunnerFigures)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);


// One whole cycle of a scenario run through the faulty link and its exchange files,
// without faults and with every kind of fault active at once. The frozen link writes no inp.txt
// and would make the faulty cycle look cheaper, so it is left out; it only skips work.
void runFaultyCycles(benchmark::State& bm, bool withFaults) {
    QTemporaryDir dir;
    ExchangeFilesLink files(dir.path().toStdString());
    FaultInjector faults(files);
    StartedCore core(faults.link());
    faults.attach(core.form);
    ElementModel& model = core.model;
    if (withFaults) {
        const Fault all[] = {
            {FaultKind::SensorStuck, FaultTarget::Sensor1, 0, 0},
            {FaultKind::SensorOffset, FaultTarget::Sensor2, -12, 0},
            {FaultKind::SensorScale, FaultTarget::Sensor3, 0.8, 0},
            {FaultKind::SensorNoise, FaultTarget::Sensor4, 6, 42},
            {FaultKind::AxisSlip, FaultTarget::AxisO, 0.3, 7},
            {FaultKind::AxisStall, FaultTarget::AxisV, 1, 0},
            {FaultKind::SwitchStuck, FaultTarget::SwitchHomeO, 1, 0},
            {FaultKind::SwitchStuck, FaultTarget::SwitchHomeV, 0, 0},
            {FaultKind::LinkLate, FaultTarget::LinkLate, 3, 0},
        };
        for (const Fault& f : all) faults.apply(f);
    }
    model.setValue(Chk(1), 1);
    model.setValue(Chk(3), 1);
    const std::string out = (dir.path() + "/out.txt").toStdString();
    long cycle = 0;
    for (auto _ : bm) {
        // A controller that resends its command every few cycles, as the reference ones do.
        if (++cycle % 6 == 0) std::ofstream(out, std::ios::binary) << "S=" << (model[Chk(1)].value ? 10 : 5) << "\r\n";
        core.form.cycle();
        turnAxesAtTheirEnds(core);
    }
    benchmark::DoNotOptimize(model[CAD(0)].value);
}

void BM_RunCycleWithoutFaults(benchmark::State& bm) { runFaultyCycles(bm, false); }
void BM_RunCycleWithEveryFault(benchmark::State& bm) { runFaultyCycles(bm, true); }
BENCHMARK(BM_RunCycleWithoutFaults)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_RunCycleWithEveryFault)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
}  // namespace tb::bench
