#pragma once
// A teacher's rubric for the grade sheet, from a YAML file:
//
//   scenarios:
//     whole day: {weight: 3, grade-by: on-sun}
//     wind stows the tracker: {weight: 2}
//
// Every key is optional. A scenario weighs 1 unless named with a weight; a pass counts in full
// unless a grade-by figure says how well it passed (see grade_sheet.h).

#include <map>
#include <string>
#include <vector>

namespace tb::run {

struct RubricEntry {
    double weight = 1;
    std::string gradeBy;  // a figure's name; empty: a pass counts in full
};

// By scenario name.
using Rubric = std::map<std::string, RubricEntry>;

// Reads the file; every scenario it names must be one of `scenarios` (a name mistyped would
// otherwise weigh 1 unnoticed). Throws std::invalid_argument saying what is wrong, and where.
Rubric loadRubric(const std::string& file, const std::vector<std::string>& scenarios);

}  // namespace tb::run
