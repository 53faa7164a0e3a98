#include "tools/pacing_probe/process_usage.h"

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

// A "Name:   1234 kB" line of /proc/self/status.
long statusKiB(const std::string& name) {
    std::ifstream status("/proc/self/status");
    std::string key;
    long value = 0;
    while (status >> key) {
        if (key == name + ":" && status >> value) return value;
        status.ignore(1 << 12, '\n');
    }
    return 0;
}

}  // namespace

Seconds processCpuTime() { return cpuTimeOf(RUSAGE_SELF); }
Seconds threadCpuTime() { return cpuTimeOf(RUSAGE_THREAD); }
long residentKiB() { return statusKiB("VmRSS"); }
long peakResidentKiB() { return statusKiB("VmHWM"); }

}  // namespace tb::probe
