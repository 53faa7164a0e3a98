/*
 * Builds one "::error" workflow command for each run that did not pass. githubAnnotations()
 * composes the message, and githubError() assembles the command, escaping file and message by
 * different sets because a property ends at characters that a message may hold.
 */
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
        // The cast keeps bytes above 0x7F from turning into negative indices where char is signed.
        // LF, 0x0A, splits into 0 and 10 and gives "%0A".
        const auto byte = static_cast<unsigned char>(c);
        out += '%';
        out += kHex[byte >> 4];
        out += kHex[byte & 0xF];
    }
    return out;
}

}  // namespace

// The percent sign must be in the set: text that already holds "%0A" would otherwise be decoded as
// a line end, and instead goes out as "%250A".
std::string githubCommandData(std::string_view s) { return percentEscaped(s, "%\r\n"); }

std::string githubCommandProperty(std::string_view s) { return percentEscaped(s, "%\r\n:,"); }

std::string githubError(std::string_view file, int line, int column, std::string_view message) {
    std::string command = "::error";
    if (!file.empty()) {
        command += " file=" + githubCommandProperty(escaped(file));
        if (line > 0) command += ",line=" + std::to_string(line);
        if (line > 0 && column > 0) command += ",col=" + std::to_string(column);
    }
    // What a terminal would show: a name or message can then neither end the command early nor
    // carry codes that the job's log would act on.
    return command + "::" + githubCommandData(shownOnTerminal(message));
}

std::vector<std::string> githubAnnotations(const BatchResult& batch) {
    std::vector<std::string> lines;
    for (const RunNotPassed& n : runsNotPassed(batch)) {
        const std::string message = n.label + ": " + verdictTag(n.run->verdict) + (n.reason.empty() ? "" : ": " + n.reason);
        lines.push_back(githubError(n.run->file, n.run->failedLine, 0, message));
    }
    return lines;
}

}  // namespace tb::run
