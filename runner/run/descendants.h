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

// TERM to every process below this one, KILL to those left after `grace`, and the adopted
// children reaped. Only once no QProcess of this process runs any more: a child Qt still waits
// for would be reaped from under it.
void endDescendants(std::chrono::milliseconds grace);

}  // namespace tb::run
