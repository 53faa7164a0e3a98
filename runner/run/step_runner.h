#pragma once
// Walks a scenario's steps, once per cycle, after the cycle's work. Conditions are tested on the
// cycle just finished; actions go to the bench between two cycles, so that an action's effect
// shows from the next cycle on, and the step after an action is first looked at then.

#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "runner/scenario/scenario.h"
#include "runner/scenario/variables.h"

namespace tb::run {

// What the steps do to the bench, each through the path a user's action takes.
class StepActions {
public:
    virtual ~StepActions() = default;
    // Returns an empty string, or why the action could not be done (which fails the step).
    virtual std::string dropCloud(const CloudDrop&) = 0;
    virtual void click(ClickTarget) = 0;
    // Clicks "+" `clicks` times, or "-" -clicks times.
    void clickSun(int clicks) {
        for (int i = 0; i < std::abs(clicks); ++i) click(clicks > 0 ? ClickTarget::SunPlus : ClickTarget::SunMinus);
    }
    // Whether the sun's timer has ticked since the last click of "+" or "-". The clicks move the
    // sun's angle only: its place, band and light follow at that tick, as on the bench's screen.
    virtual bool sunClicksShown() = 0;
    virtual void setWind(bool on) = 0;
    virtual void setSpeed(int milliseconds) = 0;
    virtual std::string screenshot(const ScreenshotStep&) = 0;
    virtual void mark(const std::string& label) = 0;
    // Asks for a restart, done once this cycle's steps have been looked at.
    virtual void restart(RestartTarget) = 0;
    // Faults act from the next cycle on; a fault replaces one already on its target.
    virtual void applyFault(const Fault&) = 0;
    virtual void clearFault(FaultTarget) = 0;
    virtual void clearAllFaults() = 0;
};

class StepRunner {
public:
    enum class Outcome { Running, Passed, Failed };

    StepRunner(const std::vector<Step>& steps, StepActions& actions);

    // Called after every cycle with that cycle's values (its time and cycle number included).
    Outcome afterCycle(const Sample&);

    Outcome outcome() const { return outcome_; }
    // The step being worked on, from 0; the number of steps once all are done.
    std::size_t current() const { return current_; }
    // When the current step began, on the run's clock (s); NaN before its first cycle.
    double stepStartTime() const { return started_ ? startTime_ : std::numeric_limits<double>::quiet_NaN(); }
    // The step that failed (its index in the file's list) and why.
    int failedIndex() const { return failedIndex_; }
    const std::string& message() const { return message_; }

private:
    enum class Progress { Done, Wait, EndOfCycle, Failed };
    Progress advance(const Step&, const Sample&);
    bool elapsed(const Duration&, const Sample&) const;
    Progress fail(std::string why);
    Progress clickSunOnce(int clicks);

    const std::vector<Step>& steps_;
    StepActions& actions_;
    std::size_t current_ = 0;
    bool started_ = false;      // the current step has seen its first cycle
    bool acted_ = false;        // the current step has done its action and waits for it to show
    double startTime_ = 0;      // time and cycle at which the current step began
    double startCycle_ = 0;
    Outcome outcome_ = Outcome::Running;
    int failedIndex_ = -1;
    std::string message_;
};

}  // namespace tb::run
