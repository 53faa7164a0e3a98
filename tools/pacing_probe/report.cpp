#include "tools/pacing_probe/report.h"

#include <unistd.h>

#include <fstream>
#include <iomanip>
#include <numeric>
#include <ostream>
#include <string>

#include "tools/pacing_probe/percentiles.h"

namespace tb::probe {
namespace {

std::string cpuModel() {
    std::ifstream cpuinfo("/proc/cpuinfo");
    for (std::string line; std::getline(cpuinfo, line);) {
        if (line.rfind("model name", 0) == 0) {
            const auto colon = line.find(':');
            if (colon != std::string::npos) return line.substr(line.find_first_not_of(" \t", colon + 1));
        }
    }
    return "unknown CPU";
}

double mib(long kib) { return static_cast<double>(kib) / 1024.0; }

// RSS after the first minute (or the first tenth of a shorter run): allocators and caches
// have filled by then, so what follows is the growth that matters.
long rssAfterWarmUp(const Measurements& m) {
    const double warmUp = std::min(60.0, m.wallSeconds / 10);
    for (const auto& [at, kib] : m.rssSamples)
        if (at >= warmUp) return kib;
    return m.rssStartKiB;
}

void printDurations(std::ostream& out, const char* what, const std::vector<double>& ms) {
    const double mean = ms.empty() ? 0 : std::accumulate(ms.begin(), ms.end(), 0.0) / static_cast<double>(ms.size());
    out << what << "mean " << mean << " ms, median " << median(ms) << " ms, p99 " << percentile(ms, 99) << " ms, min "
        << percentile(ms, 0) << " ms, max " << percentile(ms, 100) << " ms (" << ms.size() << ")\n";
}

}  // namespace

void printReport(std::ostream& out, const Plan& plan, const Measurements& m) {
    out << std::fixed << std::setprecision(3);
    out << "machine:   " << ::sysconf(_SC_NPROCESSORS_ONLN) << " cores, " << cpuModel() << "\n";
    out << "run:       Vel " << plan.periodMs << ", " << m.wallSeconds << " s after the first cycle (start-up "
        << m.startupSeconds << " s), " << (plan.writeOutputs ? "controller writing out.txt" : "no controller")
        << "\n";
    if (!m.failure.empty()) out << "FAILED:    " << m.failure << "\n";
    if (m.eventsLost) out << "warning:   file events were lost; periods around the loss are too long\n";
    if (!m.periodsMs.empty()) printDurations(out, "period:    ", m.periodsMs);
    if (m.wallSeconds > 0) {
        const double share = 100 * m.processCpu.count() / m.wallSeconds;
        const double watcherShare = 100 * m.watcherCpu.count() / m.wallSeconds;
        out << std::setprecision(2) << "cpu:       " << share << " % of one core (of which the probe's watcher "
            << watcherShare << " %)\n"
            << "disk:      " << static_cast<double>(m.storageBytes) / 1024 / m.wallSeconds
            << " KiB/s sent to storage\n"
            << std::setprecision(3);
    }
    out << std::setprecision(1) << "rss:       " << mib(m.rssStartKiB) << " MiB after start-up, "
        << mib(rssAfterWarmUp(m)) << " MiB after warm-up, " << mib(m.rssEndKiB) << " MiB at the end, peak "
        << mib(m.rssPeakKiB) << " MiB\n"
        << std::setprecision(3);
    if (m.wallSeconds >= 60 && m.rssSamples.size() >= 10) {
        out << "rss trend: ";
        for (int tenth = 1; tenth <= 10; ++tenth) {
            const auto& [at, kib] = m.rssSamples[m.rssSamples.size() * tenth / 10 - 1];
            out << std::setprecision(0) << at << " s " << std::setprecision(1) << mib(kib) << (tenth < 10 ? ", " : " MiB\n");
        }
        out << std::setprecision(3);
    }
    if (plan.writeOutputs) {
        printDurations(out, "reaction:  ", m.reactionsMs);
        if (m.missedReactions > 0) out << "missed:    " << m.missedReactions << " out.txt not deleted within 1 s\n";
    }
}

}  // namespace tb::probe
