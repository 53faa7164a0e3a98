#pragma once
// A scenario file is read once: the batch checks its text and hands the same text to the run's
// child, so that a file changed during a batch runs as it was checked, and a pipe such as
// /dev/stdin can hold a scenario.

#include <QString>
#include <string>

namespace tb::run {

// The whole text at `path`: a file, or a pipe read to its end. Throws ScenarioError with the
// system's reason when it cannot be read, or when it is larger than a scenario file may be.
std::string readScenarioText(const QString& path);

}  // namespace tb::run
