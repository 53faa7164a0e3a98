#include "runner/report/github_annotations.h"

#include "runner/report/console_lines.h"
#include "runner/report/runs_not_passed.h"
#include "runner/text/text.h"

namespace tb::run {

namespace {

std::string percentEscaped(std::string_view s, std::string_view special) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : s) {
        if (special.find(c) == std::string_view::npos) {
            out += c;
            continue;
        }
        const auto byte = static_cast<unsigned char>(c);
        out += '%';
        out += kHex[byte >> 4];
        out += kHex[byte & 0xF];
    }
    return out;
}

}  // namespace

std::string githubCommandData(std::string_view s) { return percentEscaped(s, "%\r\n"); }

std::string githubCommandProperty(std::string_view s) { return percentEscaped(s, "%\r\n:,"); }

std::vector<std::string> githubAnnotations(const BatchResult& batch) {
    std::vector<std::string> lines;
    for (const RunNotPassed& n : runsNotPassed(batch)) {
        std::string line = "::error file=" + githubCommandProperty(escaped(n.run->file));
        if (n.run->failedLine > 0) line += ",line=" + std::to_string(n.run->failedLine);
        // What a terminal would show: a name or message can then neither end the command early
        // nor carry codes that the job's log would act on.
        const std::string message = n.label + ": " + verdictTag(n.run->verdict) + (n.reason.empty() ? "" : ": " + n.reason);
        lines.push_back(line + "::" + githubCommandData(shownOnTerminal(message)));
    }
    return lines;
}

}  // namespace tb::run
