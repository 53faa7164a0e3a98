/*
 * Works out the controller's CPU seconds from two sources: getrusage for children already reaped,
 * /proc for processes still alive. The constructor takes the starting figure,
 * benchProcessesEnding() gathers what is to be taken off, and both totals subtract the two.
 */
#include "runner/run/controller_cpu.h"

#include <sys/resource.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

#include "runner/run/descendants.h"

namespace tb::run {

namespace {

double seconds(const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; }

double reapedChildrenSeconds() {
    rusage usage{};
    if (::getrusage(RUSAGE_CHILDREN, &usage) != 0) return 0;
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

}  // namespace

double processCpuSeconds(pid_t pid) {
    if (pid <= 0) return 0;
    // "PID (NAME) STATE ...": utime, stime, cutime and cstime are fields 14 to 17 of proc(5),
    // counted from the PID; the name may hold anything, even ")".
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    if (!std::getline(stat, text)) return 0;
    // The last ")" ends the name even if the name contains one; two characters on, the state
    // begins, field 3.
    const std::size_t close = text.rfind(')');
    if (close == std::string::npos || close + 2 >= text.size()) return 0;
    std::istringstream fields(text.substr(close + 2));
    std::string skipped;
    // Skips fields 3 to 13, eleven words, so that the next one read is utime.
    for (int field = 3; field < 14; ++field) fields >> skipped;
    long long ticks[4] = {};
    for (long long& t : ticks) fields >> t;
    if (!fields) return 0;
    static const double perSecond = static_cast<double>(::sysconf(_SC_CLK_TCK));
    return static_cast<double>(ticks[0] + ticks[1] + ticks[2] + ticks[3]) / perSecond;
}

ControllerCpu::ControllerCpu() : childrenBefore_(reapedChildrenSeconds()) {}

// Call it before the processes are reaped: afterwards /proc has no entry, 0 is added and their
// time stays in the controller's.
void ControllerCpu::benchProcessesEnding(const std::vector<pid_t>& pids) {
    for (const pid_t pid : pids) benchSeconds_ += processCpuSeconds(pid);
}

double ControllerCpu::secondsSoFar(const std::vector<pid_t>& benchProcesses) const {
    double live = 0;
    for (const pid_t pid : processesBelow(benchProcesses)) live += processCpuSeconds(pid);
    return secondsAtEnd() + live;
}

// With 12.5 s reaped now, 2 s at the start and 0.5 s of the bench's own, 10 s remain.
double ControllerCpu::secondsAtEnd() const { return reapedChildrenSeconds() - childrenBefore_ - benchSeconds_; }

}  // namespace tb::run
