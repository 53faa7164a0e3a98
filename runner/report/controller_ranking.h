#pragma once
// The controllers of an invocation ranked against each other: the one that passed more scenarios
// first and, among those that passed as many, the one with the better chosen figure.

#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "runner/report/batch_result.h"

namespace tb::run {

struct ControllerStanding {
    std::string name, command;  // as BatchResult::controllers() gives them
    int passes = 0;             // scenarios that counted as passed
    int scenarios = 0;
    double figure = std::numeric_limits<double>::quiet_NaN();  // the mean over its passed scenarios that know it
    int place = 1;              // from 1; controllers that stand equal share a place
};

// Best first. A figure that gets better neither way (betterWay()) ranks by passes alone; an
// unknown figure comes after every known one. Equal standings keep the controllers' order.
std::vector<ControllerStanding> rankControllers(const BatchResult& batch, std::string_view figure);

}  // namespace tb::run
