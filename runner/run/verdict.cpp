#include "runner/run/verdict.h"

namespace tb::run {

namespace {

Judgement judgeRun(const RunEnd& end) {
    using V = ScenarioResult::Verdict;
    Judgement j;
    if (end.interrupted) {
        j.message = "interrupted";
        return j;
    }
    if (!end.timedOut.empty()) {
        // Counted apart: the run says nothing yet of how the controller behaves, nor is it excused.
        j = {V::Timeout, end.timedOut, end.timedOutStep};
        if (!end.problem.empty()) j.message += "; " + end.problem;
        return j;
    }
    if (end.steps == StepRunner::Outcome::Failed) {
        j = {V::Fail, end.stepFailure, end.failedStep};
    } else if (!end.failure.empty()) {
        j = {V::Fail, end.failure};
    } else if (end.steps == StepRunner::Outcome::Passed) {
        j.verdict = V::Pass;
    } else {
        j.message = "the bench's window was closed before the scenario ended";
    }
    if (!end.problem.empty()) {
        // Named beside the controller's failure, so that neither is lost; and never excused.
        if (j.verdict == V::Fail) j.message += "; " + end.problem;
        else j = {V::Fail, end.problem};
        return j;
    }
    if (end.expectFailure) {
        if (j.verdict == V::Fail) {
            j.verdict = V::ExpectedFailure;
        } else if (j.verdict == V::Pass) {
            j.verdict = V::UnexpectedPass;
            j.message = "passed, but the scenario is marked expect-failure";
        }
    }
    return j;
}

}  // namespace

Judgement judge(const RunEnd& end) {
    Judgement j = judgeRun(end);
    if (end.filesLost.empty()) return j;
    // Named after how the run went, which still counts for the reader.
    j.verdict = ScenarioResult::Verdict::Error;
    j.message += (j.message.empty() ? "" : "; ") + end.filesLost;
    return j;
}

}  // namespace tb::run
