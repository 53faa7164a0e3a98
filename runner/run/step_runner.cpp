/*
 * Works through the step list as far as one finished cycle's values allow. afterCycle keeps
 * handing the current step to advance and moves on while the answer is Done, so several steps can
 * be settled on the same sample; Wait and EndOfCycle both end the pass, the first staying on the
 * step, the second leaving it. The start time, start cycle and acted_ flag belong to the current
 * step alone and are renewed for the next one.
 */
#include "runner/run/step_runner.h"

#include <cmath>

#include "runner/text/text.h"

namespace tb::run {

namespace {

// Gives the figures behind a failed condition as a suffix for the message, with its own leading
// space, such as " (a=1.5, b=unknown)", or nothing when the condition names none.
std::string valuesOf(const Condition& c, const Sample& s) {
    std::string text;
    const auto add = [&](const std::string& name, double x) {
        if (!text.empty()) text += ", ";
        char number[32];
        if (std::isnan(x)) std::snprintf(number, sizeof number, "unknown");
        else std::snprintf(number, sizeof number, "%.6g", x);
        text += name + "=" + number;
    };
    for (Var v : c.names()) add(std::string(varName(v)), s[v]);
    for (const auto& m : c.markedFigures())
        add(std::string(varName(m.figure)) + " since " + inQuotes(m.mark), Condition::valueOf(m, s));
    return text.empty() ? text : " (" + text + ")";
}

}  // namespace

// Both arguments are kept by reference, so they must outlive the runner.
StepRunner::StepRunner(const std::vector<Step>& steps, StepActions& actions) : steps_(steps), actions_(actions) {}

StepRunner::Outcome StepRunner::afterCycle(const Sample& s) {
    // Once passed or failed, further calls return that outcome and send no more actions.
    while (outcome_ == Outcome::Running) {
        // Reached with an empty list, or when the last step ended in Done.
        if (current_ >= steps_.size()) {
            outcome_ = Outcome::Passed;
            break;
        }
        // A step that follows a Done starts on the same sample; one that follows EndOfCycle starts
        // a cycle later.
        if (!started_) {
            started_ = true;
            startTime_ = s[Var::Time];
            startCycle_ = s[Var::Cycle];
        }
        const Progress p = advance(steps_[current_], s);
        if (p == Progress::Failed) {
            outcome_ = Outcome::Failed;
            failedIndex_ = static_cast<int>(current_);
            break;
        }
        if (p == Progress::Wait) break;
        ++current_;
        started_ = false;
        acted_ = false;
        if (p == Progress::EndOfCycle) {
            // An action in last place passes the run at once, without waiting for another cycle.
            if (current_ >= steps_.size()) outcome_ = Outcome::Passed;
            break;
        }
    }
    return outcome_;
}

bool StepRunner::elapsed(const Duration& d, const Sample& s) const {
    // With a start at cycle 10, a duration of 5 cycles has elapsed at cycle 15.
    if (d.inCycles) return s[Var::Cycle] - startCycle_ >= static_cast<double>(d.cycles);
    return s[Var::Time] - startTime_ >= d.seconds;
}

StepRunner::Progress StepRunner::fail(std::string why) {
    message_ = std::move(why);
    return Progress::Failed;
}

// The clicks, then a wait for the sun's tick that shows them, so that the step after them looks
// at the sun where they sent it, never at where it stood.
StepRunner::Progress StepRunner::clickSunOnce(int clicks) {
    // acted_ stays set while the step waits, so -3 sends three clicks on "-" once and later cycles
    // only ask whether they show.
    if (!acted_) {
        actions_.clickSun(clicks);
        acted_ = true;
    }
    return actions_.sunClicksShown() ? Progress::Done : Progress::Wait;
}

StepRunner::Progress StepRunner::advance(const Step& step, const Sample& s) {
    switch (step.kind) {
        case StepKind::WaitUntil:
            // Tested before the time limit, so a condition first met on the very cycle the limit
            // runs out still passes.
            if (step.condition->holds(s)) return Progress::Done;
            if (elapsed(step.duration, s))
                return fail("not met within " + step.duration.text() + valuesOf(*step.condition, s));
            return Progress::Wait;
        case StepKind::ExpectFor:
            // The first and last cycles count too: 5 cycles from cycle 10 need the condition to
            // hold on 10 to 15, six samples.
            if (!step.condition->holds(s))
                return fail("stopped holding after " +
                            std::to_string(static_cast<long>(s[Var::Cycle] - startCycle_)) + " cycles" +
                            valuesOf(*step.condition, s));
            return elapsed(step.duration, s) ? Progress::Done : Progress::Wait;
        case StepKind::Expect:
            if (step.condition->holds(s)) return Progress::Done;
            return fail("does not hold" + valuesOf(*step.condition, s));
        case StepKind::Mark:
            actions_.mark(step.mark);
            return Progress::Done;
        case StepKind::Delay:
            return elapsed(step.duration, s) ? Progress::Done : Progress::Wait;
        case StepKind::Cloud:
            if (std::string why = actions_.dropCloud(step.cloud); !why.empty()) return fail(why);
            return Progress::EndOfCycle;
        case StepKind::Wind:
            actions_.setWind(step.wind);
            return Progress::EndOfCycle;
        case StepKind::Click:
            // The sun's buttons wait for its tick; other buttons just end the cycle.
            if (step.click == ClickTarget::SunPlus) return clickSunOnce(1);
            if (step.click == ClickTarget::SunMinus) return clickSunOnce(-1);
            actions_.click(step.click);
            return Progress::EndOfCycle;
        case StepKind::Sun:
            return clickSunOnce(step.sunClicks);
        case StepKind::Speed:
            actions_.setSpeed(step.speed);
            return Progress::EndOfCycle;
        case StepKind::Screenshot:
            // A picture changes nothing on the bench, so the next step may be looked at in this
            // same cycle.
            if (std::string why = actions_.screenshot(step.screenshot); !why.empty()) return fail(why);
            return Progress::Done;
        case StepKind::Restart:
            actions_.restart(step.restart);
            return Progress::EndOfCycle;
        case StepKind::Fault:
            actions_.applyFault(step.fault);
            return Progress::EndOfCycle;
        case StepKind::ClearFault:
            actions_.clearFault(step.clearTarget);
            return Progress::EndOfCycle;
        case StepKind::ClearFaults:
            actions_.clearAllFaults();
            return Progress::EndOfCycle;
        // Not a step of its own; it falls out of the switch and fails the run, as a value outside
        // the enum would.
        case StepKind::Count:
            break;
    }
    return fail("unknown step");
}

}  // namespace tb::run
