/*
 * Builds the runner's console lines as strings and leaves the printing to the caller. The lines
 * for one run and for a scenario's repeats share the helpers for times and figures, where the
 * argument's type picks a single number or min/median/max. Both closing lines gather verdicts and
 * a phrase saying what was counted, and totalsText() joins them.
 */
#include "runner/report/console_lines.h"

#include <array>
#include <charconv>
#include <cmath>
#include <set>
#include <utility>

#include "runner/text/text.h"
#include "runner/figures/figure_table.h"

namespace tb::run {

namespace {

using Verdict = ScenarioResult::Verdict;

// "12.3 s": to a tenth, as a reader compares run times.
std::string tenths(double seconds) {
    // A time that is not finite or is too large shows as 0.0. This also bounds the text at 13
    // characters ("-1000000000.0" after rounding), which matters because the result of to_chars()
    // is used without looking at its error code.
    if (!std::isfinite(seconds) || std::fabs(seconds) >= 1e9) seconds = 0;
    char text[kNumberTextMax];
    return std::string(text, std::to_chars(text, text + sizeof text, seconds, std::chars_format::fixed, 1).ptr);
}

std::string secondsText(double seconds) { return tenths(seconds) + " s"; }

std::string secondsText(const Spread& s) { return tenths(s.min) + '/' + tenths(s.median) + '/' + tenths(s.max) + " s"; }

// The runs' figures beside a single run's, for the lines that take either.
using tb::run::figureText;

std::string figureText(const Spread& s, int decimals) {
    // A NaN median is taken to mean that no run knows the figure, so one unknown text replaces all
    // three numbers and the count of unknown runs is left out.
    if (std::isnan(s.median)) return std::string(kUnknownFigureText);
    std::string text = numberText(s.min, decimals) + '/' + numberText(s.median, decimals) + '/' + numberText(s.max, decimals);
    if (s.unknown) text += " (" + std::string(kUnknownFigureText) + " in " + std::to_string(s.unknown) + ')';
    return text;
}

// "12.3 s real" or "3.0 s lockstep (2100.0 s simulated)": the wall time, and the run's own in lockstep.
template <typename Seconds>
std::string timesText(const Seconds& wall, const std::string& clock, const Seconds& simulated) {
    std::string text = secondsText(wall) + ' ' + clock;
    if (clock != "real") text += " (" + secondsText(simulated) + " simulated)";
    return text;
}

// " acquired-after=4.3 error-median=2.13 ...": the console's figures, each as figure(name) gives it.
template <typename Figure>
std::string figuresText(Figure figure) {
    // This space and the one before each figure make the two-space gap that separates the columns
    // of a line.
    std::string text = " ";
    for (const FigureRow& f : kFigureTable) {
        if (!(f.shown & kOnConsoleLine)) continue;
        text += ' ';
        text += f.name;
        text += '=';
        text += figureText(figure(f.name), f.decimals);
    }
    return text;
}

// "<counts>: 2 passed, 1 failed, ...", counts saying what was counted ("3 scenarios").
std::string totalsText(const std::vector<Verdict>& verdicts, std::string_view counts) {
    std::array<int, std::size(kAllVerdicts)> count{};
    for (const Verdict v : verdicts) ++count[static_cast<std::size_t>(v)];
    auto n = [&](Verdict v) { return count[static_cast<std::size_t>(v)]; };

    // Passed and failed are shown even at 0, the other verdicts only when they occurred. Two
    // passes, a failure and an expected failure counted as "4 scenarios" give "4 scenarios: 2
    // passed, 1 failed, 1 expected failure".
    std::string line(counts);
    line += ": " + std::to_string(n(Verdict::Pass)) + " passed, " + std::to_string(n(Verdict::Fail)) + " failed";
    if (n(Verdict::ExpectedFailure)) line += ", " + counted(n(Verdict::ExpectedFailure), "expected failure");
    if (n(Verdict::UnexpectedPass)) line += ", " + counted(n(Verdict::UnexpectedPass), "unexpected pass", "unexpected passes");
    if (n(Verdict::Regressed)) line += ", " + std::to_string(n(Verdict::Regressed)) + " regressed";
    if (n(Verdict::Timeout)) line += ", " + std::to_string(n(Verdict::Timeout)) + " timed out";
    if (n(Verdict::Error)) line += ", " + counted(n(Verdict::Error), "error");
    return line;
}

}  // namespace

std::string verdictTag(ScenarioResult::Verdict v) {
    switch (v) {
        case Verdict::Pass: return "PASS";
        case Verdict::Fail: return "FAIL";
        case Verdict::ExpectedFailure: return "XFAIL";
        case Verdict::UnexpectedPass: return "XPASS";
        case Verdict::Regressed: return "REGRESSED";
        case Verdict::Timeout: return "TIMEOUT";
        // Error shares the return after the switch with any value outside the enum. Without a
        // default label, a compiler can still warn when a new verdict has no case.
        case Verdict::Error: break;
    }
    return "ERROR";
}

std::string summaryLine(const ScenarioResult& r, int nameWidth) {
    std::string line = r.name;
    // A name is only ever padded, not cut: one longer than nameWidth pushes the rest of its line
    // to the right.
    if (static_cast<int>(line.size()) < nameWidth) line.resize(static_cast<std::size_t>(nameWidth), ' ');
    line += "  ";
    line += verdictTag(r.verdict);
    line += "  " + timesText(r.wallSeconds, r.clock, r.simulatedSeconds);
    if (!r.figures.empty()) line += figuresText([&r](std::string_view name) { return r.figure(name); });
    // The figures conditions read since a mark.
    for (const SegmentResult& segment : r.segments) {
        for (const std::string& name : segment.inConditions) {
            // Stays NaN when the segment has no figure of that name, so the condition's figure
            // still gets its place on the line.
            double v = std::nan("");
            for (const auto& [figure, value] : segment.figures)
                if (figure == name) v = value;
            line += ' ' + segmentFigureName(name, segment.mark) + '=' + figureValueText(name, v);
        }
    }
    std::string why = failureText(r);
    switch (r.verdict) {
        case Verdict::Pass:
            // Returns before `why` is appended, so a passing run shows no failure text whatever
            // failureText() gave. The other verdicts go on to the end, two of them with a prefix
            // that explains the tag.
            return line;
        case Verdict::ExpectedFailure:
            why = "expected failure" + (why.empty() ? std::string() : ": " + why);
            break;
        case Verdict::UnexpectedPass:
            why = "unexpected pass" + (why.empty() ? std::string(": marked as expected to fail, but passed") : ": " + why);
            break;
        case Verdict::Fail:
        case Verdict::Error:
        case Verdict::Regressed:
        case Verdict::Timeout:
            break;
    }
    if (!why.empty()) line += "  " + why;
    return line;
}

std::string runLine(const ScenarioResult& r, int run, int runs) {
    // Works on a copy because the run number goes into the name: run 2 of 3 of "steady" becomes
    // "steady run 2/3". The name is not padded, as nameWidth keeps its default of 0.
    ScenarioResult named = r;
    named.name += " run " + std::to_string(run) + '/' + std::to_string(runs);
    return summaryLine(named);
}

std::string repeatLine(const RepeatSummary& s) {
    // The name and the clock come from one run that stands for all; the verdict, passes, times and
    // figures come from the summary over the runs.
    const ScenarioResult& r = s.representative();
    std::string line = r.name + "  " + verdictTag(s.verdict());
    line += "  passes=" + std::to_string(s.passes()) + '/' + std::to_string(s.count());
    line += "  " + timesText(s.wallSeconds(), r.clock, s.simulatedSeconds());
    if (!s.figureNames().empty()) line += figuresText([&s](std::string_view name) { return s.figure(name); });
    std::string notPassed;
    for (std::size_t i = 0; i < s.runs().size(); ++i) {
        // isSuccess() decides what is listed, not the PASS tag. Runs are numbered from 1, so a
        // failure in the second of three gives "run 2 FAIL".
        if (isSuccess(s.runs()[i].verdict)) continue;
        notPassed += notPassed.empty() ? "  " : ", ";
        notPassed += "run " + std::to_string(i + 1) + ' ' + verdictTag(s.runs()[i].verdict);
    }
    return line + notPassed;
}

std::string totalsLine(const std::vector<ScenarioResult>& results) {
    std::vector<Verdict> verdicts;
    for (const auto& r : results) verdicts.push_back(r.verdict);
    return totalsText(verdicts, counted(static_cast<long long>(verdicts.size()), "scenario"));
}

std::string totalsLine(const std::vector<RepeatSummary>& scenarios) {
    std::vector<Verdict> verdicts;
    std::size_t runs = 0;
    std::set<std::pair<std::string, std::string>> files;
    std::set<std::string> controllers;
    for (const auto& s : scenarios) {
        verdicts.push_back(s.verdict());
        runs += s.runs().size();
        files.emplace(s.representative().file, s.representative().name);
        controllers.insert(s.representative().controllerName);
    }
    // With several controllers a scenario is counted once, whichever ran it.
    std::string counts = controllers.size() > 1 ? counted(static_cast<long long>(files.size()), "scenario") + " x " +
                                                      counted(static_cast<long long>(controllers.size()), "controller")
                                                : counted(static_cast<long long>(scenarios.size()), "scenario");
    // Compared with the number of entries, not of distinct scenarios, so several controllers alone
    // do not bring in the run count; some entry must have run more than once.
    if (runs > scenarios.size()) counts += ", " + counted(static_cast<long long>(runs), "run");
    return totalsText(verdicts, counts);
}

}  // namespace tb::run
