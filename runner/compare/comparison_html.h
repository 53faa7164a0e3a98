#pragma once
// A comparison as one self-contained page, in the style of report.html: what each run was, a
// table of every scenario's verdicts side by side that sorts by any column, then a table per
// scenario of its figures with the change from the first to the last, each regression marked in
// colour and in words.

#include <string>
#include <vector>

#include "runner/compare/comparison.h"

namespace tb::run {

// `batches` and `labels` in the comparison's order.
std::string comparisonPage(const Comparison& c, const std::vector<BatchResult>& batches,
                           const std::vector<std::string>& labels);

}  // namespace tb::run
