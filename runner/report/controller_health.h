#pragma once
// Each controller's health over its runs: for every health figure (unanswered and those measured
// of the controller's processes), the worst value any of its runs had, so that a controller that
// ran a busy loop, flooded its output or left a daemon behind in one scenario shows it.

#include <string>
#include <string_view>
#include <vector>

#include "runner/report/batch_result.h"

namespace tb::run {

// The health figures, in the figure table's order.
std::vector<std::string_view> healthFigures();

struct ControllerHealth {
    std::string name, command;  // as BatchResult::controllers() gives them
    std::vector<double> worst;  // for each of healthFigures(); NaN when no run of its knew it
};

// In the controllers' order.
std::vector<ControllerHealth> controllerHealth(const BatchResult& batch);

// The console's table, e.g.
//   health, the worst of each controller's runs:
//     alice  unanswered 0  controller-cpu 0.004  printed-bytes 120  reaped 0
std::vector<std::string> controllerHealthLines(const BatchResult& batch);

}  // namespace tb::run
