/*
 * Prints the measurements as labelled lines, from the machine and the run down to memory and
 * reaction times. A failure is printed as a line of its own and the figures gathered so far still
 * follow. Lines that would need a division by zero or more samples than there are get left out.
 * Number formatting is state of the stream, so each section sets the precision it needs and
 * printDurations() uses what its caller set.
 */
#include "tools/pacing_probe/report.h"

#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iomanip>
#include <ostream>
#include <string>

#include "tools/machine_info.h"

namespace tb::probe {
namespace {

double mib(long kib) { return static_cast<double>(kib) / 1024.0; }

// The sample after the first minute (or the first tenth of a shorter run): allocators and
// caches have filled by then, so what follows is the growth that matters.
Measurements::Sample afterWarmUp(const Measurements& m) {
    // A run of 30 s is warm after 3 s, one of 20 minutes after 60 s.
    const double warmUp = std::min(60.0, m.wallSeconds / 10);
    for (const auto& sample : m.samples)
        if (sample.atSeconds >= warmUp) return sample;
    // With no sample late enough, the resident size at the first cycle stands in, and the heap
    // figure is 0.
    return {0, m.rssStartKiB, 0};
}

void printDurations(std::ostream& out, const char* what, const DurationHistogram& ms) {
    out << what << "mean " << ms.mean() << " ms, median " << ms.median() << " ms, p99 " << ms.percentile(99)
        << " ms, min " << ms.min() << " ms, max " << ms.max() << " ms (" << ms.count() << ")\n";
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
    if (m.periodsMs.count() > 0) printDurations(out, "period:    ", m.periodsMs);
    // Stays 0 when the watch ended before finish() ran, and the rates below divide by it.
    if (m.wallSeconds > 0) {
        // Half a second of CPU time in 10 s is 5 %. Several busy threads together can exceed 100
        // %.
        out << std::setprecision(2) << "cpu:       " << 100 * m.processCpu.count() / m.wallSeconds
            << " % of one core (of which the probe's watcher " << 100 * m.watcherCpu.count() / m.wallSeconds
            << " %)\n"
            << "disk:      " << static_cast<double>(m.storageBytes) / 1024 / m.wallSeconds
            << " KiB/s sent to storage\n";
    }
    const auto warm = afterWarmUp(m);
    out << std::setprecision(1) << "rss:       " << mib(m.rssStartKiB) << " MiB after start-up, "
        << mib(warm.rssKiB) << " MiB after warm-up, " << mib(m.rssEndKiB) << " MiB at the end, peak "
        << mib(m.rssPeakKiB) << " MiB\n"
        << "heap:      " << mib(warm.heapKiB) << " MiB in use after warm-up, " << mib(m.heapEndKiB)
        << " MiB at the end\n";
    // At least ten samples are needed for the index below: with ten, the first tenth gives 10 * 1
    // / 10 - 1 = 0, while fewer would go below zero.
    if (m.wallSeconds >= 60 && m.samples.size() >= 10) {
        out << "trend:     rss/heap MiB at";
        for (int tenth = 1; tenth <= 10; ++tenth) {
            // The last sample of each tenth: of 125 samples, the first pick is index 11 and the
            // last is 124, the final one.
            const auto& s = m.samples[m.samples.size() * tenth / 10 - 1];
            out << std::setprecision(0) << " " << s.atSeconds << " s " << std::setprecision(1) << mib(s.rssKiB)
                << "/" << mib(s.heapKiB) << (tenth < 10 ? "," : "\n");
        }
    }
    // Back to three decimals for the reaction times, after the coarser memory figures.
    out << std::setprecision(3);
    if (plan.writeOutputs) {
        printDurations(out, "reaction:  ", m.reactionsMs);
        if (m.missedReactions > 0) out << "missed:    " << m.missedReactions << " out.txt not deleted within 1 s\n";
    }
}

}  // namespace tb::probe
