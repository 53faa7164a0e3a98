#pragma once
// What this process costs: CPU time used so far and resident memory now.

#include <chrono>

namespace tb::probe {

using Seconds = std::chrono::duration<double>;

// User plus system time of every thread of the process.
Seconds processCpuTime();
// User plus system time of the calling thread only.
Seconds threadCpuTime();
// Resident set size now (VmRSS) and at its peak (VmHWM), in KiB; 0 when unknown.
long residentKiB();
long peakResidentKiB();
// Memory handed out by malloc and not yet freed, in KiB.
long heapInUseKiB();
// Bytes this process has sent to storage, less those deleted before they were written
// (/proc/self/io); 0 when unknown.
long long storageWrittenBytes();

}  // namespace tb::probe
