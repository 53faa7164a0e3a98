// tracker-bench-run: scripted scenarios for a tracker controller on the bench, with figures,
// traces, plots and a verdict for CI.

#include <QApplication>
#include <QCoreApplication>
#include <cstdio>
#include <cstring>
#include <memory>

#include "runner/cli/batch.h"
#include "runner/cli/check_command.h"
#include "runner/cli/compare_command.h"
#include "runner/cli/exit_status.h"
#include "runner/cli/interactive.h"
#include "runner/cli/merge_command.h"
#include "runner/cli/run_one.h"
#include "runner/cli/runner_options.h"

namespace {

// Looks at the raw argv, before Qt exists, and matches whole arguments: --show counts, --show=1
// does not.
bool hasArgument(int argc, char** argv, const char* name) {
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], name) == 0) return true;
    return false;
}

bool haveDisplay() {
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

}  // namespace

int main(int argc, char* argv[]) {
    // compare reads results and runs nothing: no bench, no window system.
    if (argc > 1 && std::strcmp(argv[1], "compare") == 0) {
        QCoreApplication app(argc, argv);
        QCoreApplication::setApplicationName("tracker-bench-run");
        return tb::run::runCompare(QCoreApplication::arguments());
    }
    // merge reads shards' results and writes the reports: no bench either.
    if (argc > 1 && std::strcmp(argv[1], "merge") == 0) {
        QCoreApplication app(argc, argv);
        QCoreApplication::setApplicationName("tracker-bench-run");
        return tb::run::runMerge(QCoreApplication::arguments());
    }
    // The window system has to be chosen before Qt starts: offscreen unless --show.
    const bool show = hasArgument(argc, argv, "--show");
    const bool child = hasArgument(argc, argv, "--run-one");
    if (show && !haveDisplay() && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        tb::run::printError("--show needs a display, and neither DISPLAY nor WAYLAND_DISPLAY is set");
        return tb::run::kUsageError;
    }
    if (!show) qputenv("QT_QPA_PLATFORM", "offscreen");

    std::unique_ptr<QCoreApplication> app;
    if (show || child) app = std::make_unique<QApplication>(argc, argv);
    else app = std::make_unique<QCoreApplication>(argc, argv);
    QCoreApplication::setApplicationName("tracker-bench-run");

    tb::run::RunnerOptions options;
    switch (tb::run::parseRunnerOptions(QCoreApplication::arguments(), options)) {
        case tb::run::ParseOutcome::ExitOk: return tb::run::kAllPassed;
        case tb::run::ParseOutcome::UsageError: return tb::run::kUsageError;
        case tb::run::ParseOutcome::Run: break;
    }
    if (options.check) return tb::run::runCheck(options);
    if (!options.runOne.isEmpty()) return tb::run::runOneScenario(options);
    if (options.scenarios.isEmpty()) return tb::run::runInteractive(options);
    return tb::run::runBatch(options);
}
