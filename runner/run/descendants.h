#pragma once
// The processes a controller leaves behind. A run adopts the orphans below it, so that whatever a
// controller starts stays below the run even once its parent has ended, and even when it left
// the controller's process group and session (a daemon); at the end of the run every process
// below it is ended.

#include <sys/types.h>

#include <chrono>
#include <vector>

namespace tb::run {

// From now on an orphan below this process becomes its child, not init's. False when the system
// does not allow it.
bool adoptOrphans();

// Every live process below this one.
std::vector<pid_t> descendants();

// Every process below this one, zombies too (an ended one not reaped yet), but `leaveOut` and
// everything below them.
std::vector<pid_t> processesBelow(const std::vector<pid_t>& leaveOut = {});

// TERM to every process below this one, KILL to those left after `grace`, and the adopted
// children reaped. Only once no QProcess of this process runs any more: a child Qt still waits
// for would be reaped from under it. How many it found running and ended, but those of the
// process group `killedGroup` (0: none), already sent KILL by whoever names it: the processes
// left behind.
int endDescendants(std::chrono::milliseconds grace, pid_t killedGroup = 0);

}  // namespace tb::run
