#pragma once
// The runner's command line.

#include <QString>
#include <QStringList>
#include <cstddef>
#include <optional>
#include <vector>

#include "runner/files/run_artefacts.h"
#include "runner/scenario/controller_choice.h"
#include "runner/scenario/scenario_loader.h"
#include "runner/scenario/variables.h"

namespace tb::run {

// The most runs --repeat makes of each scenario.
inline constexpr int kMaxRepeat = 1000;

// Every option as the program uses it, parsed and checked once: choices as their enums,
// durations as std::chrono, counts as integers. Paths stay QString, as Qt's file classes take
// them.
struct RunnerOptions {
    QStringList scenarios;        // files, in command-line order
    // --controller, each with its name (see nameControllers()): every scenario runs with each in
    // place of its own. None: each scenario with its own.
    std::vector<ControllerChoice> controllers;
    std::optional<RunClock> clock;              // --clock: replaces every scenario's clock when set
    std::optional<AnswerTimeout> answerTimeout;  // --answer-timeout: likewise
    std::optional<RunTimeout> runTimeout;        // --run-timeout: likewise
    std::optional<LinkKind> link;               // --link: likewise
    // --rtu-device: over Modbus RTU the gateway serves this serial port, where the controller is
    // a board on the line, not a program the run starts.
    QString rtuDevice;
    QString exchangeDir;          // --dir
    QString outDir = QStringLiteral("tracker-bench-runs");
    QString junit;                // --junit FILE
    QString summary;              // --summary FILE: the Markdown summary for a CI job's page
    bool annotateGithub = false;  // --annotate github, or by default on GitHub Actions
    QString grades;               // --grades FILE: the grade sheet, CSV
    QString rubric;               // --rubric FILE: the grade sheet's weights, YAML
    bool grade = false;           // --grade: exit 0 once every run got a verdict, whatever it was
    QString html;                 // --html FILE: the page in place of report.html in --out
    bool noHtml = false;          // --no-html: no page at all
    QString baseline;             // --baseline DIR: an earlier --out, or its results.json
    bool keep = false;
    bool noTmpfs = false;         // --no-tmpfs: fresh exchange directories under $TMPDIR
    bool runExpectedFailures = false;  // --runxfail
    bool show = false;
    bool vcd = false;             // --vcd: trace.vcd beside each trace.csv
    bool compressTraces = false;  // --compress-traces: trace.csv.gz, trace.vcd.gz
    ArtefactsKept artefacts = ArtefactsKept::All;  // --artefacts
    bool check = false;           // --check: the files and controllers checked, nothing run
    int jobs = 1;
    int repeat = 1;               // --repeat: runs of each scenario
    int shardIndex = 1, shardCount = 1;  // --shard K/N
    std::optional<Var> rankBy;    // --rank-by: the figure that ranks several controllers
    QString runOne;               // internal: the file of the one scenario this process runs, its text on stdin
    int progressFd = -1;          // internal: where that run sends its progress for the batch's terminal
};

enum class ParseOutcome { Run, ExitOk, UsageError };

// Parses argv. Prints --help and --version itself (ExitOk); on a mistake prints the reason and a
// pointer to --help on stderr (UsageError).
ParseOutcome parseRunnerOptions(const QStringList& arguments, RunnerOptions& options);

// How the scenario files are to be loaded: with the `controller`-th --controller, --clock,
// --answer-timeout and --link in place of their own, with --runxfail as if none were marked
// expect-failure, and with the Modbus gateway beside this program. Throws std::invalid_argument
// when that --controller names no command that can be run.
LoadOptions loadOptionsFor(const RunnerOptions& options, std::size_t controller = 0);

// The options every run of a batch shares (--clock, --answer-timeout, --run-timeout, --link, --keep, --no-tmpfs,
// --runxfail, --vcd, --compress-traces, --artefacts, --show), as arguments that parseRunnerOptions() turns back into the same
// values: what the batch gives each run's child process.
QStringList sharedRunArguments(const RunnerOptions& options);

}  // namespace tb::run
