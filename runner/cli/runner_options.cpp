#include "runner/cli/runner_options.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QRegularExpression>
#include <cstdio>
#include <stdexcept>

#include "runner/report/batch_result.h"
#include "runner/scenario/variables.h"
#include "runner/run/modbus_gateway.h"

namespace tb::run {

namespace {

void printError(const QString& text) {
    std::fprintf(stderr, "tracker-bench-run: %s\nTry 'tracker-bench-run --help'.\n", qPrintable(text));
}

// Each --controller with its name, or a mistake named.
bool parseControllers(const QStringList& values, std::vector<ControllerChoice>& controllers) {
    try {
        for (const QString& value : values) controllers.push_back(parseControllerChoice(value.toStdString()));
        nameControllers(controllers);
    } catch (const std::invalid_argument& e) {
        printError(QStringLiteral("--controller: ") + e.what());
        return false;
    }
    return true;
}

}  // namespace

ParseOutcome parseRunnerOptions(const QStringList& arguments, RunnerOptions& o) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        "Runs scenario files against a tracker controller on the bench and judges them.\n"
        "Each scenario runs the bench offscreen with a fresh exchange directory, starts the controller, applies\n"
        "the scenario's steps and writes trace.csv, plot.png, controller.log and final.png into its own\n"
        "directory under --out (default tracker-bench-runs); report.html there shows them all on one page.\n\n"
        "Exit status: 0 every scenario passed (or failed as expected), in every run with --repeat; 1 some\n"
        "scenario failed or regressed against --baseline, or a report or a run's log could not be written;\n"
        "2 usage or scenario-file error, an --out, --junit or --html that cannot be written, or a --baseline\n"
        "that cannot be read (nothing run);\n"
        "130 interrupted.\n\n"
        "tracker-bench-run --show --dir DIR runs the bench in a window with its exchange files in DIR.\n"
        "tracker-bench-run compare A B [C...] shows the results of earlier runs side by side (compare --help).");
    const QCommandLineOption help(QStringList{"h", "help"}, "Show this help and exit.");
    const QCommandLineOption version("version", "Show the version and exit.");
    const QCommandLineOption controller("controller",
                                        "Run CMD as the controller of every scenario; NAME=CMD names it. Given several "
                                        "times, every scenario runs with each, each one's runs in a folder NAME of its own.",
                                        "[NAME=]CMD");
    const QCommandLineOption rankBy("rank-by",
                                    QStringLiteral("Rank several controllers by passes, then by FIGURE (default %1).")
                                        .arg(QString::fromStdString(BatchResult().rankBy)),
                                    "FIGURE");
    const QCommandLineOption clock("clock",
                                   "Run every scenario on CLOCK: real (the wall clock) or lockstep (simulated time, "
                                   "each cycle once the controller has answered the last).", "CLOCK");
    const QCommandLineOption answerTimeout("answer-timeout",
                                           "In lockstep, wait at most T of wall time for each answer (e.g. 1s, 250ms), "
                                           "or none to wait for ever.", "T");
    const QCommandLineOption link("link",
                                  "Every controller speaks LINK: files (the exchange files) or modbus (Modbus TCP, "
                                  "through tracker-bench-modbus on the port {port} names).", "LINK");
    const QCommandLineOption dir("dir", "Exchange files in DIR instead of a fresh temporary directory.", "DIR");
    const QCommandLineOption keep("keep", "Keep the temporary exchange directories.");
    const QCommandLineOption runxfail("runxfail",
                                      "Run scenarios marked expect-failure as ordinary ones: a failure fails, a pass "
                                      "passes.");
    const QCommandLineOption show("show", "Show the bench's window during the run (needs a display).");
    const QCommandLineOption vcd("vcd", "Also write each run's signals as waveforms, trace.vcd (for GTKWave).");
    const QCommandLineOption jobs(QStringList{"j", "jobs"}, "Run N scenarios at a time.", "N", "1");
    const QCommandLineOption repeat("repeat",
                                    QStringLiteral("Run each scenario N times (1 to %1), each run in a folder run-K of its "
                                                   "own, and give each figure's min, median and max over the runs.")
                                        .arg(kMaxRepeat),
                                    "N", "1");
    const QCommandLineOption shard("shard", "Run only the K-th of every N scenarios (K from 1 to N).", "K/N");
    const QCommandLineOption out("out", "Write each scenario's files under DIR.", "DIR", o.outDir);
    const QCommandLineOption junit("junit", "Write a JUnit XML report of all scenarios to FILE.", "FILE");
    const QCommandLineOption html("html", "Write the HTML page of all scenarios to FILE instead of report.html in --out.",
                                  "FILE");
    const QCommandLineOption noHtml("no-html", "Write no HTML page.");
    const QCommandLineOption baseline("baseline",
                                      "Compare each scenario's figures with those in DIR, the --out of an earlier run "
                                      "(or its results.json): one worse than its tolerance fails the scenario as "
                                      "regressed.", "DIR");
    const QCommandLineOption runOne("run-one", "", "FILE");
    QCommandLineOption hiddenRunOne = runOne;
    hiddenRunOne.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOptions({help, version, controller, rankBy, clock, answerTimeout, link, dir, keep, runxfail, show, jobs, repeat,
                       shard, out, junit, html, noHtml, baseline, hiddenRunOne});
    QCommandLineOption progressFd("progress-fd", "", "FD");
    progressFd.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOption(progressFd);
    parser.addPositionalArgument("SCENARIO.yaml", "Scenario files to run.", "[SCENARIO.yaml...]");
    parser.addOption(vcd);

    if (!parser.parse(arguments)) {
        printError(parser.errorText());
        return ParseOutcome::UsageError;
    }
    if (parser.isSet(help)) {
        std::fputs(qPrintable(parser.helpText()), stdout);
        return ParseOutcome::ExitOk;
    }
    if (parser.isSet(version)) {
        std::printf("tracker-bench-run %s\n", TB_VERSION);
        return ParseOutcome::ExitOk;
    }

    o.scenarios = parser.positionalArguments();
    o.rankBy = parser.value(rankBy);
    o.clock = parser.value(clock);
    o.answerTimeout = parser.value(answerTimeout);
    o.link = parser.value(link);
    o.exchangeDir = parser.value(dir);
    o.outDir = parser.value(out);
    o.junit = parser.value(junit);
    o.html = parser.value(html);
    o.noHtml = parser.isSet(noHtml);
    o.baseline = parser.value(baseline);
    o.keep = parser.isSet(keep);
    o.runExpectedFailures = parser.isSet(runxfail);
    o.show = parser.isSet(show);
    o.vcd = parser.isSet(vcd);
    o.runOne = parser.value(hiddenRunOne);

    bool ok = false;
    if (parser.isSet(progressFd)) {
        o.progressFd = parser.value(progressFd).toInt(&ok);
        if (!ok || o.progressFd < 0) o.progressFd = -1;
    }
    o.jobs = parser.value(jobs).toInt(&ok);
    if (!ok || o.jobs < 1 || o.jobs > 256) {
        printError("--jobs takes a number from 1 to 256");
        return ParseOutcome::UsageError;
    }
    o.repeat = parser.value(repeat).toInt(&ok);
    if (!ok || o.repeat < 1 || o.repeat > kMaxRepeat) {
        printError(QStringLiteral("--repeat takes a number from 1 to %1").arg(kMaxRepeat));
        return ParseOutcome::UsageError;
    }
    if (parser.isSet(shard)) {
        const auto m = QRegularExpression("^(\\d+)/(\\d+)$").match(parser.value(shard));
        o.shardIndex = m.hasMatch() ? m.captured(1).toInt() : 0;
        o.shardCount = m.hasMatch() ? m.captured(2).toInt() : 0;
        if (o.shardCount < 1 || o.shardIndex < 1 || o.shardIndex > o.shardCount) {
            printError("--shard takes K/N with K from 1 to N, e.g. --shard 2/4");
            return ParseOutcome::UsageError;
        }
    }
    if (o.runOne.isEmpty() && o.scenarios.isEmpty() && !o.show) {
        printError("no scenario given");
        return ParseOutcome::UsageError;
    }
    if (!parseControllers(parser.values(controller), o.controllers)) return ParseOutcome::UsageError;
    if (parser.isSet(rankBy)) {
        const auto figure = varByName(o.rankBy.toStdString());
        if (!figure || !isFigure(*figure)) {
            printError("--rank-by takes the name of a figure, e.g. on-sun or error-median");
            return ParseOutcome::UsageError;
        }
    }
    if (o.outDir.isEmpty()) {
        printError("--out needs a directory");
        return ParseOutcome::UsageError;
    }
    if (parser.isSet(clock) && !clockByName(o.clock.toStdString())) {
        printError("--clock takes real or lockstep");
        return ParseOutcome::UsageError;
    }
    if (parser.isSet(link) && !linkByName(o.link.toStdString())) {
        printError("--link takes files or modbus");
        return ParseOutcome::UsageError;
    }
    if (parser.isSet(answerTimeout)) {
        try {
            parseAnswerTimeout(o.answerTimeout.toStdString());
        } catch (const std::invalid_argument& e) {
            printError(QStringLiteral("--answer-timeout: ") + e.what());
            return ParseOutcome::UsageError;
        }
    }
    if (parser.isSet(baseline) && o.baseline.isEmpty()) {
        printError("--baseline needs a directory or a results.json");
        return ParseOutcome::UsageError;
    }
    if (parser.isSet(junit) && o.junit.isEmpty()) {
        printError("--junit needs a file name");
        return ParseOutcome::UsageError;
    }
    if (parser.isSet(html) && (o.html.isEmpty() || o.noHtml)) {
        printError(o.noHtml ? "--html and --no-html exclude each other" : "--html needs a file name");
        return ParseOutcome::UsageError;
    }
    return ParseOutcome::Run;
}

LoadOptions loadOptionsFor(const RunnerOptions& o, std::size_t controller) {
    LoadOptions load;
    if (controller < o.controllers.size())
        load.controller = parseControllerCommand(o.controllers[controller].command, QDir::currentPath().toStdString());
    if (!o.clock.isEmpty()) load.clock = clockByName(o.clock.toStdString());
    if (!o.answerTimeout.isEmpty()) load.answerTimeout = parseAnswerTimeout(o.answerTimeout.toStdString());
    if (!o.link.isEmpty()) load.link = linkByName(o.link.toStdString());
    const ModbusGatewayProgram gateway = findModbusGateway(QCoreApplication::applicationDirPath());
    load.modbusGateway = gateway.path.toStdString();
    load.modbusGatewaySought = gateway.sought.toStdString();
    load.runExpectedFailures = o.runExpectedFailures;
    return load;
}

}  // namespace tb::run
