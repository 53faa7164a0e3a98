#pragma once
// Names the machine in the benchmark's header: core count, CPU model, and where the
// exchange files are timed.

namespace tb::bench {

void addMachineContext();

}  // namespace tb::bench
