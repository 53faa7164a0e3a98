#include "runner/cli/run_one.h"

#include <QDir>
#include <QFile>
#include <csignal>
#include <cstdio>
#include <sys/resource.h>

#include "runner/cli/exit_status.h"
#include "runner/report/result_json.h"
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
        result = runScenario(s, RunSettings{o.outDir, o.exchangeDir, o.keep, o.show, o.vcd});
    } catch (const std::exception& e) {
        result.file = o.runOne.toStdString();
        result.verdict = ScenarioResult::Verdict::Error;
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
