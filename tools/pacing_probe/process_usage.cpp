/*
 * Reads the process's own costs from getrusage(), mallinfo2() and files under /proc/self. CPU
 * times and storage bytes are running totals, so a caller measures an interval by subtracting two
 * readings.
 */
#include "tools/pacing_probe/process_usage.h"

#include <malloc.h>
#include <sys/resource.h>

#include <fstream>
#include <string>

namespace tb::probe {
namespace {

Seconds cpuTimeOf(int who) {
    rusage usage{};
    if (::getrusage(who, &usage) != 0) return Seconds{0};
    const auto toSeconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return Seconds{toSeconds(usage.ru_utime) + toSeconds(usage.ru_stime)};
}

// The number on a "name: 1234 ..." line of a /proc file.
long long procValue(const char* file, const std::string& name) {
    std::ifstream in(file);
    std::string key;
    long long value = 0;
    while (in >> key) {
        // The key is the first word of a line, colon included, as in "VmRSS:". If no number
        // follows, the stream fails, the loop ends and the result is 0.
        if (key == name + ":" && in >> value) return value;
        in.ignore(1 << 12, '\n');
    }
    return 0;
}

long statusKiB(const std::string& name) { return static_cast<long>(procValue("/proc/self/status", name)); }

}  // namespace

Seconds processCpuTime() { return cpuTimeOf(RUSAGE_SELF); }
Seconds threadCpuTime() { return cpuTimeOf(RUSAGE_THREAD); }
long residentKiB() { return statusKiB("VmRSS"); }
long peakResidentKiB() { return statusKiB("VmHWM"); }
long heapInUseKiB() {
    const struct mallinfo2 info = ::mallinfo2();
    // Large blocks that malloc maps separately are counted in hblkhd, not in uordblks, so both are
    // added.
    return static_cast<long>((info.uordblks + info.hblkhd) / 1024);
}
long long storageWrittenBytes() {
    return procValue("/proc/self/io", "write_bytes") - procValue("/proc/self/io", "cancelled_write_bytes");
}

}  // namespace tb::probe
