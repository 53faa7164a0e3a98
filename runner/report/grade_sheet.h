#pragma once
// A teacher's grade sheet of a batch with several controllers, as CSV: one row per controller in
// the order they were given, one column per scenario in the command line's order holding the
// verdict and why a run failed, then the scenarios passed, the score and the rank, and last the
// controller's health: for each health figure, the worst of its runs.
//
// The score is out of 100: each scenario weighs 1 unless a rubric says otherwise, and counts in
// full when passed; a rubric's grade-by figure counts a passed run by how it compares with the
// best passed run of that scenario (the figure's own value over the best for one that gets
// better higher, the best over its value for one that gets better lower). The rank is the
// controllers' ranking (passes, then the ranking figure over passed runs) or, with a rubric, the
// score's, equal scores sharing a place.

#include <QByteArray>
#include <string>

#include "runner/report/batch_result.h"
#include "runner/report/rubric.h"

namespace tb::run {

QByteArray gradeSheetCsv(const BatchResult& batch, const Rubric& rubric = {});
// Whether a file that begins with `start` is a grade sheet that gradeSheetCsv() wrote.
bool isGradeSheet(const QByteArray& start);

// A CSV field: quoted where it holds a comma, a quote or a line end; and text that a spreadsheet
// would take for a formula (beginning with =, +, - or @) kept as text by a leading quote.
std::string csvField(std::string text);

}  // namespace tb::run
