#pragma once
// A run's verdict from how it ended: interrupted, out of time, a step failed, something else went wrong (the
// controller, the start settings), the steps passed, or the bench's window was closed first; a
// scenario that expects to fail turns a failure of its controller into an expected one and a
// pass into an unexpected one. A run whose own files could not all be written is an error
// whatever else happened: its outputs are not whole, and the fault is the machine's, not the
// controller's.

#include <string>

#include "runner/report/scenario_result.h"
#include "runner/run/step_runner.h"

namespace tb::run {

struct RunEnd {
    bool interrupted = false;
    StepRunner::Outcome steps = StepRunner::Outcome::Running;
    int failedStep = -1;        // with steps Failed: the step's index
    std::string stepFailure;    // with steps Failed: the step and why it failed
    std::string failure;        // how the controller failed outside the steps; empty: it did not
    bool expectFailure = false;
    // What went wrong with the run itself (its start settings, starting the controller or the
    // gateway): a failure that expect-failure does not excuse, since it says nothing of the
    // controller. Empty: nothing.
    std::string problem;
    // The run's own files that could not be written (trace, waveforms, plot, screenshot, the
    // controller's log), each with why. Empty: all were.
    std::string filesLost;
    // Ended at its run timeout: how far it got, and the step it was in (-1: none). Empty: it
    // was not.
    std::string timedOut;
    int timedOutStep = -1;
};

struct Judgement {
    ScenarioResult::Verdict verdict = ScenarioResult::Verdict::Error;
    std::string message;
    int failedStep = -1;  // the step the verdict is about; -1: none
};

Judgement judge(const RunEnd&);

}  // namespace tb::run
