#include "runner/report/console_lines.h"

#include <array>
#include <charconv>
#include <cmath>

#include "runner/scenario/text.h"
#include "runner/scenario/variables.h"

namespace tb::run {

namespace {

using Verdict = ScenarioResult::Verdict;

std::string_view tag(Verdict v) {
    switch (v) {
        case Verdict::Pass: return "PASS";
        case Verdict::Fail: return "FAIL";
        case Verdict::ExpectedFailure: return "XFAIL";
        case Verdict::UnexpectedPass: return "XPASS";
        case Verdict::Error: break;
    }
    return "ERROR";
}

// The figures on a console line, with the decimals that matter to a reader.
struct ConsoleFigure {
    Var figure;
    int decimals;
};
constexpr std::array<ConsoleFigure, 4> kConsoleFigures{{
    {Var::AcquiredAfter, 1},
    {Var::ErrorMedian, 2},
    {Var::OnSun, 3},
    {Var::ReversalsO, 0},
}};

// For a figure the line does not show of its own.
constexpr int kDefaultDecimals = 2;

// "12.3 s": to a tenth, as a reader compares run times.
std::string secondsText(double seconds) {
    if (!std::isfinite(seconds) || std::fabs(seconds) >= 1e9) seconds = 0;
    char text[kNumberTextMax];
    return std::string(text, std::to_chars(text, text + sizeof text, seconds, std::chars_format::fixed, 1).ptr) + " s";
}

}  // namespace

std::string summaryLine(const ScenarioResult& r, int nameWidth) {
    std::string line = r.name;
    if (static_cast<int>(line.size()) < nameWidth) line.resize(static_cast<std::size_t>(nameWidth), ' ');
    line += "  ";
    line += tag(r.verdict);
    line += "  " + secondsText(r.wallSeconds) + ' ' + r.clock;
    if (r.clock != "real") line += " (" + secondsText(r.simulatedSeconds) + " simulated)";
    if (!r.figures.empty()) {
        line += ' ';
        for (const auto& f : kConsoleFigures) {
            const double v = r.figure(varName(f.figure));
            line += ' ';
            line += varName(f.figure);
            line += '=';
            line += std::isnan(v) ? std::string(kUnknownFigureText) : numberText(v, f.decimals);
        }
    }
    // The figures conditions read since a mark, with their decimals where the line has them.
    for (const SegmentResult& segment : r.segments) {
        for (const std::string& name : segment.inConditions) {
            double v = std::nan("");
            for (const auto& [figure, value] : segment.figures)
                if (figure == name) v = value;
            int decimals = kDefaultDecimals;
            for (const auto& f : kConsoleFigures)
                if (varName(f.figure) == name) decimals = f.decimals;
            line += ' ' + segmentFigureName(name, segment.mark) + '=' +
                    (std::isnan(v) ? std::string(kUnknownFigureText) : numberText(v, decimals));
        }
    }
    std::string why = failureText(r);
    switch (r.verdict) {
        case Verdict::Pass:
            return line;
        case Verdict::ExpectedFailure:
            why = "expected failure" + (why.empty() ? std::string() : ": " + why);
            break;
        case Verdict::UnexpectedPass:
            why = "unexpected pass" + (why.empty() ? std::string(": marked as expected to fail, but passed") : ": " + why);
            break;
        case Verdict::Fail:
        case Verdict::Error:
            break;
    }
    if (!why.empty()) line += "  " + why;
    return line;
}

std::string totalsLine(const std::vector<ScenarioResult>& results) {
    std::array<int, std::size(kAllVerdicts)> count{};
    for (const auto& r : results) ++count[static_cast<std::size_t>(r.verdict)];
    auto n = [&](Verdict v) { return count[static_cast<std::size_t>(v)]; };

    std::string line = std::to_string(results.size()) + (results.size() == 1 ? " scenario: " : " scenarios: ");
    line += std::to_string(n(Verdict::Pass)) + " passed, " + std::to_string(n(Verdict::Fail)) + " failed";
    if (n(Verdict::ExpectedFailure))
        line += ", " + std::to_string(n(Verdict::ExpectedFailure)) +
                (n(Verdict::ExpectedFailure) == 1 ? " expected failure" : " expected failures");
    if (n(Verdict::UnexpectedPass))
        line += ", " + std::to_string(n(Verdict::UnexpectedPass)) +
                (n(Verdict::UnexpectedPass) == 1 ? " unexpected pass" : " unexpected passes");
    if (n(Verdict::Error))
        line += ", " + std::to_string(n(Verdict::Error)) + (n(Verdict::Error) == 1 ? " error" : " errors");
    return line;
}

}  // namespace tb::run
