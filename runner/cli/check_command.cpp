#include "runner/cli/check_command.h"

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "runner/cli/exit_status.h"
#include "runner/report/github_annotations.h"
#include "runner/scenario/scenario_error.h"

namespace tb::run {

namespace {

// The mistakes found, each named once: a file's own mistake is the same with every controller.
class Mistakes {
public:
    // A mistake of no file's: a controller's command line.
    void add(const std::string& text) { keep(text, githubError({}, 0, 0, text)); }
    // A file's mistake, after the controller it was found with, if that matters to it.
    void add(const std::string& controller, const ScenarioError& e) {
        keep(controller + e.what(), githubError(e.file(), e.pos().line, e.pos().column, controller + e.message()));
    }
    std::size_t count() const { return seen_.size(); }
    // For GitHub Actions: an "::error" command for each, at its file, line and column.
    const std::vector<std::string>& annotations() const { return annotations_; }

private:
    void keep(const std::string& text, std::string annotation) {
        if (!seen_.insert(text).second) return;
        printError(text);
        annotations_.push_back(std::move(annotation));
    }

    std::set<std::string> seen_;
    std::vector<std::string> annotations_;
};

std::string plural(std::size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

void printScenarioMistakes(const ScenarioError& e, const std::string& about, bool annotate) {
    for (const ScenarioError& each : eachMistake(e)) {
        printError(about + each.what());
        if (annotate)
            std::printf("%s\n", githubError(each.file(), each.pos().line, each.pos().column, about + each.message()).c_str());
    }
}

int runCheck(const RunnerOptions& o) {
    Mistakes mistakes;
    // Each controller's load options, or the files' own controllers when none is given.
    std::vector<LoadOptions> loads;
    std::vector<std::string> about;  // how a mistake with that controller begins
    const std::size_t controllers = o.controllers.empty() ? 1 : o.controllers.size();
    for (std::size_t i = 0; i < controllers; ++i) {
        const std::string prefix =
            o.controllers.size() > 1 ? "--controller " + o.controllers[i].name + ": " : std::string();
        try {
            loads.push_back(loadOptionsFor(o, i));
            about.push_back(prefix);
        } catch (const std::exception& e) {
            mistakes.add((prefix.empty() ? std::string("--controller: ") : prefix) + e.what());
        }
    }
    for (const QString& file : o.scenarios) {
        std::string text;
        try {
            text = readScenarioFile(file.toStdString());
        } catch (const ScenarioError& e) {
            mistakes.add({}, e);
            continue;
        }
        for (std::size_t i = 0; i < loads.size(); ++i) {
            try {
                loadScenarioText(text, file.toStdString(), loads[i]);
            } catch (const ScenarioError& e) {
                // A mistake of the file's own reads the same whichever controller replaced its own.
                for (const ScenarioError& each : eachMistake(e))
                    mistakes.add(each.pos().known() ? std::string() : about[i], each);
            }
        }
    }
    const std::string files = plural(static_cast<std::size_t>(o.scenarios.size()), "scenario file", "scenario files");
    const std::string with = o.controllers.size() > 1 ? " with " + plural(o.controllers.size(), "controller", "controllers") : "";
    if (mistakes.count() == 0) {
        std::printf("%s checked%s: no errors\n", files.c_str(), with.c_str());
        return kAllPassed;
    }
    printError(plural(mistakes.count(), "error", "errors") + " in " + files + with);
    if (o.annotateGithub)
        for (const std::string& line : mistakes.annotations()) std::printf("%s\n", line.c_str());
    return kUsageError;
}

}  // namespace tb::run
