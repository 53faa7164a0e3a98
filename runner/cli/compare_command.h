#pragma once
// tracker-bench-run compare A B [C ...]: the results of earlier invocations side by side.

#include <QStringList>

namespace tb::run {

// `arguments` begin with the program and "compare". 0: the last is no worse than the first;
// 1: it regressed, or the page could not be written; 2: a usage error or results that cannot be
// read.
int runCompare(const QStringList& arguments);

}  // namespace tb::run
