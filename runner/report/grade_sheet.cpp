/*
 * Writes the grade sheet in two passes over the controllers. The first builds each row's verdicts
 * and score from the matrix and the rubric; the second adds rank and health, since a rank by score
 * needs all the scores. credit() scales a passed run against the best one of its scenario, and
 * csvField() guards the text fields.
 */
#include "runner/report/grade_sheet.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "runner/report/controller_health.h"
#include "runner/report/controller_matrix.h"
#include "runner/figures/figure_table.h"
#include "runner/text/text.h"

namespace tb::run {

namespace {

constexpr int kScoreDecimals = 1;

// What a passed run of `scenario` counts for, 0 to 1, against the best passed run of it.
double credit(const ControllerMatrix& m, std::size_t scenario, std::size_t controller, const RubricEntry& entry,
              const BatchResult& batch) {
    if (entry.gradeBy.empty()) return 1;
    const Better better = betterWay(entry.gradeBy);
    auto figureOf = [&](std::size_t c) {
        for (const RepeatSummary& s : batch.scenarios) {
            const ScenarioResult& r = s.representative();
            if (r.name == m.scenarios()[scenario] && r.controllerName == m.controllers()[c]) return s.figure(entry.gradeBy).median;
        }
        return std::nan("");
    };
    double best = std::nan("");
    for (std::size_t c = 0; c < m.controllers().size(); ++c) {
        const ControllerMatrix::Cell& cell = m.cell(scenario, c);
        const double v = figureOf(c);
        // Only plain passes may set the best value; a run that failed or regressed could otherwise
        // hold a figure that lowers everyone's credit.
        if (!cell.ran || cell.verdict != ScenarioResult::Verdict::Pass || std::isnan(v)) continue;
        if (std::isnan(best) || (better == Better::Lower ? v < best : v > best)) best = v;
    }
    const double mine = figureOf(controller);
    // With no figure of its own, no best to compare with, or a figure that has no better
    // direction, a passed run counts in full.
    if (std::isnan(mine) || std::isnan(best) || better == Better::Neither) return 1;
    // A best of 0.8 and an own value of 0.6 give 0.75. A best of 0 or less gives full credit,
    // which also avoids dividing by zero.
    if (better == Better::Higher) return best > 0 ? std::clamp(mine / best, 0.0, 1.0) : 1;
    // The ratio is turned round for figures that get better lower: best 2 against an own 4 gives
    // 0.5, and an own value of 0 gives 1.
    return mine > 0 ? std::clamp(best / mine, 0.0, 1.0) : 1;
}

}  // namespace

// The literal repeats the first header cell that gradeSheetCsv() writes, comma included, so the
// two must change together.
bool isGradeSheet(const QByteArray& start) { return start.startsWith("controller,") || start.isEmpty(); }

std::string csvField(std::string text) {
    // The apostrophe goes in before the check for quoting, so that it ends up inside the quotes:
    // =1,2 becomes "'=1,2".
    if (!text.empty() && std::string_view("=+-@").find(text.front()) != std::string_view::npos) text.insert(0, 1, '\'');
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string quoted = "\"";
    for (const char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + '"';
}

QByteArray gradeSheetCsv(const BatchResult& batch, const Rubric& rubric) {
    const ControllerMatrix m(batch);
    std::string csv = "controller";
    for (const std::string& s : m.scenarios()) csv += ',' + csvField(s);
    csv += ",passed,score,rank";
    for (const std::string_view figure : healthFigures()) csv += ",worst " + std::string(figure);
    csv += "\r\n";
    const std::vector<ControllerHealth> health = controllerHealth(batch);
    struct Row {
        std::string line;
        double score = 0;
    };
    std::vector<Row> rows;
    for (std::size_t c = 0; c < m.controllers().size(); ++c) {
        Row row{csvField(m.controllers()[c])};
        int passed = 0, ran = 0;
        double earned = 0, total = 0;
        for (std::size_t s = 0; s < m.scenarios().size(); ++s) {
            const ControllerMatrix::Cell& cell = m.cell(s, c);
            const auto entry = rubric.find(m.scenarios()[s]);
            // A scenario that the rubric does not name gets the default entry, as does every
            // scenario when the rubric is empty.
            const RubricEntry weights = entry == rubric.end() ? RubricEntry{} : entry->second;
            row.line += ',' + (cell.ran ? csvField(cell.verdictText()) : std::string());
            // A scenario that did not run leaves an empty field, which keeps the columns aligned,
            // and adds nothing to `total`, so it does not lower the score.
            if (!cell.ran) continue;
            ++ran;
            total += weights.weight;
            if (!isSuccess(cell.verdict)) continue;
            ++passed;
            // Successes other than a plain pass earn the whole weight without a comparison. With
            // weights 1 and 3, passing only the first in full gives 100 * 1 / 4 = 25.
            earned += weights.weight * (cell.verdict == ScenarioResult::Verdict::Pass ? credit(m, s, c, weights, batch) : 1);
        }
        row.score = total > 0 ? 100 * earned / total : 0;
        row.line += ',' + std::to_string(passed) + '/' + std::to_string(ran) + ',' + numberText(row.score, kScoreDecimals);
        rows.push_back(std::move(row));
    }
    for (std::size_t c = 0; c < rows.size(); ++c) {
        const Row& row = rows[c];
        long place = 1;
        if (rubric.empty()) {
            // As the console and the page rank them: passes, then the figure over passed runs.
            for (const ControllerStanding& standing : m.ranking())
                if (standing.name == m.controllers()[c]) place = standing.place;
        } else {
            // The place is 1 plus the number of rows with a higher score, so 90, 85, 85, 70 rank
            // 1, 2, 2, 4. Comparing the printed text first lets scores that look equal on the
            // sheet share a place even when they differ in further decimals.
            place += std::count_if(rows.begin(), rows.end(), [&](const Row& other) {
                return numberText(other.score, kScoreDecimals) != numberText(row.score, kScoreDecimals) && other.score > row.score;
            });
        }
        csv += row.line + ',' + std::to_string(place);
        const std::vector<std::string_view> figures = healthFigures();
        for (std::size_t i = 0; i < figures.size(); ++i)
            csv += ',' + csvField(figureValueText(figures[i], health.at(c).worst[i]));
        csv += "\r\n";
    }
    return QByteArray::fromStdString(csv);
}

}  // namespace tb::run
