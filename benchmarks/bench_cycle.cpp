// One cycle of the main loop without its wait (read the outputs, place the sun, step the axes,
// place the head and compute the sensors, lay out the anemometer, write the inputs), with no
// file exchange and nothing painted.

#include <benchmark/benchmark.h>

#include "benchmarks/core_fixture.h"

namespace tb::bench {
namespace {

void BM_Cycle_Idle(benchmark::State& bm) {
    NullLink link;
    StartedCore core(link);
    for (auto _ : bm) core.form.cycle();
}
BENCHMARK(BM_Cycle_Idle)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_Cycle_BothAxesMoving(benchmark::State& bm) {
    NullLink link;
    StartedCore core(link);
    core.model.setValue(Chk(1), 1);
    core.model.setValue(Chk(3), 1);
    for (auto _ : bm) {
        core.form.cycle();
        turnAxesAtTheirEnds(core);
    }
}
BENCHMARK(BM_Cycle_BothAxesMoving)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
}  // namespace tb::bench
