#pragma once
// The steps' actions on a running bench, each through the path a user's action takes: clicks
// through the model's click, the cloud dragged and dropped with the mouse on the window, the
// speed through the speed control's value.

#include <QString>
#include <string>

#include "app/bench_app.h"
#include "runner/step_runner.h"

namespace tb::run {

class BenchActions final : public StepActions {
public:
    BenchActions(BenchApp& bench, QString outputDir, std::filesystem::path scenarioDir)
        : bench_(bench), outputDir_(std::move(outputDir)), scenarioDir_(std::move(scenarioDir)) {}

    std::string dropCloud(const CloudDrop&) override;
    void click(ClickTarget) override;
    void setWind(bool on) override;
    void setSpeed(int milliseconds) override;
    std::string screenshot(const ScreenshotStep&) override;
    void mark(const std::string& label) override { marks_ += marks_.empty() ? label : "; " + label; }

    // The marks set since the last call, joined.
    std::string takeMarks() { return std::exchange(marks_, {}); }

private:
    BenchApp& bench_;
    QString outputDir_;
    std::filesystem::path scenarioDir_;
    std::string marks_;
};

}  // namespace tb::run
