#pragma once
// The steps' actions on a running bench, each through the path a user's action takes: clicks
// through the model's click, the cloud dragged and dropped with the mouse on the window, the
// speed through the speed control's value.

#include <QString>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/bench_app.h"
#include "runner/faults/fault_injector.h"
#include "runner/run/step_runner.h"

namespace tb::run {

class BenchActions final : public StepActions {
public:
    // The actions go to whichever bench `bench` holds at the time: a restart replaces it.
    BenchActions(const std::unique_ptr<BenchApp>& bench, QString outputDir, FaultInjector& faults)
        : bench_(bench), outputDir_(std::move(outputDir)), faults_(faults) {}

    std::string dropCloud(const CloudDrop&) override;
    void click(ClickTarget) override;
    bool sunClicksShown() override;
    void setWind(bool on) override;
    void setSpeed(int milliseconds) override;
    std::string screenshot(const ScreenshotStep&) override;
    void mark(const std::string& label) override {
        marks_ += marks_.empty() ? label : "; " + label;
        markLabels_.push_back(label);
    }
    void restart(RestartTarget t) override { restart_ = t; }
    void applyFault(const Fault& f) override { faults_.apply(f); }
    void clearFault(FaultTarget t) override { faults_.clear(t); }
    void clearAllFaults() override { faults_.clearAll(); }

    // The restart a step asked for in this cycle, if any; asked once.
    std::optional<RestartTarget> takeRestart() { return std::exchange(restart_, std::nullopt); }

    // The marks set since the last call, joined.
    std::string takeMarks() { return std::exchange(marks_, {}); }
    // The same, each on its own, in the order they were set.
    std::vector<std::string> takeMarkLabels() { return std::exchange(markLabels_, {}); }

private:
    const std::unique_ptr<BenchApp>& bench_;
    QString outputDir_;
    FaultInjector& faults_;
    std::string marks_;
    std::vector<std::string> markLabels_;
    std::optional<RestartTarget> restart_;
    // The sun's angle as the last click of "+" or "-" left it: only the sun's tick changes it
    // from there, and always does (it takes at least 0.0003 off).
    double sunAngleAfterClicks_ = 0;
};

}  // namespace tb::run
