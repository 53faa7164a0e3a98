#include "runner/cli/run_one.h"

#include <QDir>
#include <QFile>
#include <csignal>
#include <cstdio>
#include <memory>
#include <sys/resource.h>

#include "runner/cli/exit_status.h"
#include "runner/live/live_panel.h"
#include "runner/live/progress_sender.h"
#include "runner/report/scenario_result_json.h"
#include "runner/run/scenario_run.h"
#include "runner/scenario/scenario_loader.h"

namespace tb::run {

int runOneScenario(const RunnerOptions& o) {
    // The parent reads what this process prints; should the parent be gone, a line is lost, not
    // the run's clean-up.
    std::signal(SIGPIPE, SIG_IGN);
    ScenarioResult result;
    try {
        // The text the batch checked, on stdin; the file's path names it in messages and
        // anchors its relative paths.
        QFile in;
        in.open(stdin, QIODevice::ReadOnly);
        const Scenario s = loadScenarioText(in.readAll().toStdString(), o.runOne.toStdString(), loadOptionsFor(o));
        RunSettings settings{o.outDir, o.exchangeDir, o.keep, o.show};
        settings.vcd = o.vcd;
        settings.compressTraces = o.compressTraces;
        settings.artefacts = o.artefacts;
        settings.exchangeOnTmpfs = !o.noTmpfs;
        // Whoever watches the run: someone at its window, the batch's terminal.
        std::unique_ptr<LivePanel> panel;
        if (o.show) {
            panel = std::make_unique<LivePanel>(s);
            settings.watchers.push_back(panel.get());
        }
        std::unique_ptr<ProgressSender> progress;
        if (o.progressFd >= 0) {
            progress = std::make_unique<ProgressSender>(o.progressFd, s);
            settings.watchers.push_back(progress.get());
        }
        result = runScenario(s, settings);
        // As results.json names it: the --controller the batch gave, by its name.
        if (!o.controllers.empty()) result.controllerName = o.controllers.front().name;
    } catch (const std::exception& e) {
        result.file = o.runOne.toStdString();
        result.verdict = ScenarioResult::Verdict::Error;
        result.failureKind = kErrorKind;
        result.message = e.what();
    }
    QString error;
    if (!saveScenarioResult(QDir(o.outDir).filePath("result.json"), result, &error)) {
        printError(error.toStdString());
        return 1;
    }
    // The kernel's own high-water mark, the plot drawn at the end included, for runner.log.
    if (rusage usage{}; ::getrusage(RUSAGE_SELF, &usage) == 0)
        std::printf("peak resident memory: %ld KiB\n", usage.ru_maxrss), std::fflush(stdout);
    return 0;
}

}  // namespace tb::run
