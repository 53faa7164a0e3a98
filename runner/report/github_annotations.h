#pragma once
// Workflow commands that GitHub Actions shows as annotations on a job and on the files it
// names: for each run that did not pass, one "::error file=FILE,line=LINE::MESSAGE" line at
// its scenario file and the line of its failing step (no line when no step failed).

#include <string>
#include <string_view>
#include <vector>

#include "runner/report/batch_result.h"

namespace tb::run {

// The lines, in the order of the runs.
std::vector<std::string> githubAnnotations(const BatchResult& batch);

// One "::error" command at file, at its line and column where they are more than 0 (no file
// when it is empty), with message as a terminal would show it.
std::string githubError(std::string_view file, int line, int column, std::string_view message);

// A command's message: % as %25, CR as %0D, LF as %0A, so that it stays one command.
std::string githubCommandData(std::string_view s);
// A command's property value: the same, and : as %3A and , as %2C, which end a property.
std::string githubCommandProperty(std::string_view s);

}  // namespace tb::run
