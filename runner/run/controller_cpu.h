#pragma once
// The CPU time of the controller and of every process it started, daemons included, over a run.
//
// At the end it is the kernel's own account: a process's time goes to its parent when the parent
// reaps it, and the run adopts every orphan below it, so once everything below the run has ended
// and been reaped the run's children's time (getrusage RUSAGE_CHILDREN) holds every such
// process exactly once, however short it lived, with nothing polled and no privilege needed.
// The run's own children that are not the controller's (the Modbus gateway, socat) are read
// from /proc just before they are stopped and taken off. While the run goes, the live processes
// below it add their own time and that of the children they reaped, from /proc (to the clock
// tick).

#include <sys/types.h>

#include <vector>

namespace tb::run {

class ControllerCpu {
public:
    // Counts from now: what the run's children used before is not the controller's.
    ControllerCpu();

    // The run's own processes, read just before they are stopped: their time is not the
    // controller's.
    void benchProcessesEnding(const std::vector<pid_t>& pids);

    // CPU seconds so far, the live processes below the run included, but `benchProcesses`
    // (still running) and whatever is below them.
    double secondsSoFar(const std::vector<pid_t>& benchProcesses) const;
    // Once every process below the run has ended and been reaped.
    double secondsAtEnd() const;

private:
    double childrenBefore_;
    double benchSeconds_ = 0;
};

// User and system CPU seconds of a live process (or one ended and not reaped yet) and of the
// children it reaped; 0 when it is gone.
double processCpuSeconds(pid_t pid);

}  // namespace tb::run
