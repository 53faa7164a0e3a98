#pragma once
// The probe's short report on standard output.

#include <iosfwd>

#include "tools/pacing_probe/exchange_watcher.h"

namespace tb::probe {

void printReport(std::ostream&, const Plan&, const Measurements&);

}  // namespace tb::probe
