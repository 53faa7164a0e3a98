#pragma once
// The runs of a batch with several controllers side by side, for the console and the page: a row
// for each scenario and a column for each controller, each cell the verdict and the batch's
// ranking figure, and the controllers ranked as rankControllers() ranks them.

#include <cstddef>
#include <string>
#include <vector>

#include "runner/report/batch_result.h"
#include "runner/report/controller_ranking.h"

namespace tb::run {

class ControllerMatrix {
public:
    struct Cell {
        bool ran = false;  // the scenario ran with the controller
        ScenarioResult::Verdict verdict = ScenarioResult::Verdict::Error;
        double figure = Spread::kNone;  // the median over its runs; NaN when not known
        std::string kind;  // why it failed (a run of its that has its verdict), as results say it

        // "pass", "fail: crashed (SIGFPE)", "timeout": the verdict, and the kind where it says more.
        std::string verdictText() const;
        // Whether its figure means something: a run that failed part way (or as expected) says
        // how it failed instead.
        bool ranToItsEnd() const;
    };

    // Each scenario with each controller, ranked by batch.rankBy.
    explicit ControllerMatrix(const BatchResult& batch);

    const std::string& figure() const { return figure_; }
    // Controllers by their names and scenarios by theirs, each in the order of its first run.
    const std::vector<std::string>& controllers() const { return controllers_; }
    const std::vector<std::string>& scenarios() const { return scenarios_; }
    const Cell& cell(std::size_t scenario, std::size_t controller) const;
    // Best first; ties keep the controllers' order.
    const std::vector<ControllerStanding>& ranking() const { return ranking_; }

    // The console's table and ranking, e.g.
    //   verdicts and on-sun, by scenario and controller:
    //     scenario  alice       bob
    //     steady    pass 0.973  fail: behaviour 0.5
    //   controllers by scenarios passed, then on-sun (higher is better):
    //     1. alice  1/1 passed  on-sun 0.973
    //     2. bob    0/1 passed  on-sun n/a
    std::vector<std::string> lines() const;

private:
    std::string figure_;
    std::vector<std::string> controllers_, scenarios_;
    std::vector<Cell> cells_;  // row by row
    std::vector<ControllerStanding> ranking_;
};

}  // namespace tb::run
