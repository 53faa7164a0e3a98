/*
 * Turns the command line into RunnerOptions and, for the runs themselves, back into arguments and
 * loader settings. parseRunnerOptions declares the options, parses, answers help and version,
 * copies the values that need no check and then has readChecked go through the rest. Each reader
 * returns false after printing one usage error, and the && and || chains stop there, so a command
 * line with several mistakes usually shows the first. loadOptionsFor and sharedRunArguments work
 * on options that have already been read.
 */
#include "runner/cli/runner_options.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <cstdio>
#include <stdexcept>

#include "runner/cli/exit_status.h"
#include "runner/report/batch_result.h"
#include "runner/run/modbus_gateway.h"

namespace tb::run {

namespace {

// The most scenarios run at a time.
constexpr int kMaxJobs = 256;
// The most shards an invocation is split into: far more machines than any cluster gives one job.
constexpr int kMaxShards = 100000;

void usageError(const QString& text) { printUsageError(text.toStdString()); }

// A string_view need not end in a zero byte, so its length is passed along.
QString qText(std::string_view text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }

const char* const kDescription =
    "Runs scenario files against a tracker controller on the bench and judges them.\n"
    "Each scenario runs the bench offscreen with a fresh exchange directory, starts the controller, applies\n"
    "the scenario's steps and writes trace.csv, plot.png, controller.log and final.png into its own\n"
    "directory under --out (default tracker-bench-runs); report.html there shows them all on one page.\n\n"
    "Exit status: 0 every scenario passed (or failed as expected), in every run with --repeat; 1 some\n"
    "scenario failed or regressed against --baseline, or a report or a run's log could not be written;\n"
    "2 usage or scenario-file error, an --out, --junit, --summary or --html that cannot be written, or a --baseline\n"
    "that cannot be read (nothing run);\n"
    "130 interrupted.\n\n"
    "tracker-bench-run --show --dir DIR runs the bench in a window with its exchange files in DIR.\n"
    "tracker-bench-run compare A B [C...] shows the results of earlier runs side by side (compare --help).\n"
    "tracker-bench-run merge OUT SHARD... puts the results of an invocation's --shard runs together (merge --help).";

// What a teacher grades a class with: the class list, the grade sheet and its rubric.
void addGradingOptions(QCommandLineParser& parser) {
    parser.addOptions({
        {"grades",
         "Write a grade sheet to FILE (CSV): a row per controller with each scenario's verdict and why it failed, "
         "the scenarios passed, a score out of 100 and the rank.",
         "FILE"},
        {"rubric",
         "Score the grade sheet by FILE (YAML): scenarios: {NAME: {weight: W, grade-by: FIGURE}}, every key "
         "optional; a scenario not named weighs 1 and counts a pass in full.",
         "FILE"},
        {"grade",
         "Exit 0 once every run got a verdict, passed or not: 1 only when a run could not be judged (an error) or "
         "a report could not be written."},
        {"controllers",
         "Read controllers from FILE, one NAME=CMD a line as --controller takes it (a class list); blank lines and "
         "lines beginning with # are left out.",
         "FILE"},
    });
}

// What every scenario runs with: its controller, clock and link, and which of them run.
void addRunOptions(QCommandLineParser& parser) {
    // The default "1" of jobs and repeat is what readCount sees when they are not given, so it
    // must lie within the ranges checked there.
    parser.addOptions({
        {"controller",
         "Run CMD as the controller of every scenario; NAME=CMD names it. Given several times, every scenario "
         "runs with each, each one's runs in a folder NAME of its own.",
         "[NAME=]CMD"},
        {"rank-by",
         QStringLiteral("Rank several controllers by passes, then by FIGURE (default %1).")
             .arg(QString::fromStdString(BatchResult().rankBy)),
         "FIGURE"},
        {"clock",
         "Run every scenario on CLOCK: real (the wall clock) or lockstep (simulated time, each cycle once the "
         "controller has answered the last).",
         "CLOCK"},
        {"answer-timeout",
         "In lockstep, wait at most T of wall time for each answer (e.g. 1s, 250ms), or none to wait for ever.", "T"},
        {"run-timeout",
         QStringLiteral("End a run not finished within T of wall time with the verdict timeout (e.g. 90s, 5min), or "
                        "none for no limit. Default: %1 min in lockstep, none on the wall clock.")
             .arg(kDefaultLockstepRunTimeout.count()),
         "T"},
        {"link",
         "Every controller speaks LINK: files (the exchange files), modbus (Modbus TCP, through "
         "tracker-bench-modbus on the port {port} names) or modbus-rtu (Modbus RTU, on the pty {tty} names).",
         "LINK"},
        {"rtu-device",
         "The controller is a board on the serial port DEVICE (e.g. /dev/ttyUSB0): the gateway serves it there as an "
         "RTU slave (unit 1, 19200 baud, 8E1) once it is plugged in, and no controller program is started. Implies "
         "--link modbus-rtu.",
         "DEVICE"},
        {"dir", "Exchange files in DIR instead of a fresh temporary directory.", "DIR"},
        {"keep", "Keep the temporary exchange directories."},
        {"no-tmpfs",
         "Make the temporary exchange directories under $TMPDIR; by default they go on a tmpfs (/dev/shm, or "
         "$XDG_RUNTIME_DIR) when there is one."},
        {"runxfail", "Run scenarios marked expect-failure as ordinary ones: a failure fails, a pass passes."},
        {"show", "Show the bench's window during the run (needs a display)."},
        {{"j", "jobs"}, "Run N scenarios at a time.", "N", "1"},
        {"repeat",
         QStringLiteral("Run each scenario N times (1 to %1), each run in a folder run-K of its own, and give each "
                        "figure's min, median and max over the runs.")
             .arg(kMaxRepeat),
         "N", "1"},
        {"shard",
         "Run only shard K of N (K from 1 to N) of the whole list of runs, every scenario with every controller and "
         "repeat, shared out by the simulated time each can take; merge puts the shards' results together.",
         "K/N"},
    });
}

// Where the results go.
void addOutputOptions(QCommandLineParser& parser, const QString& defaultOut) {
    // Only --out has a default here. The other paths read as empty when not given, which is why
    // checkOutputs has to ask isSet.
    parser.addOptions({
        {"out", "Write each scenario's files under DIR.", "DIR", defaultOut},
        {"junit", "Write a JUnit XML report of all scenarios to FILE.", "FILE"},
        {"summary",
         "Write a Markdown summary to FILE for a CI job's page: the totals, each run that did not pass with its "
         "reason and folder, and the controllers' ranking.",
         "FILE"},
        {"annotate",
         "Also print each run that did not pass as an annotation for CI: github (the default when GITHUB_ACTIONS "
         "is true) or none.",
         "FORMAT"},
        {"html", "Write the HTML page of all scenarios to FILE instead of report.html in --out.", "FILE"},
        {"no-html", "Write no HTML page."},
        {"baseline",
         "Compare each scenario's figures with those in DIR, the --out of an earlier run (or its results.json): "
         "one worse than its tolerance fails the scenario as regressed.",
         "DIR"},
    });
}

// What a batch tells each of its runs, and nobody else.
void addInternalOptions(QCommandLineParser& parser) {
    // These two are parsed like any other option and are only left out of the help text.
    for (QCommandLineOption option : {QCommandLineOption("run-one", "", "FILE"), QCommandLineOption("progress-fd", "", "FD")}) {
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
}

// Needs `defaults` as the caller set them: outDir becomes the default of --out here, before
// readPlainValues writes the parsed value over it.
void describe(QCommandLineParser& parser, const RunnerOptions& defaults) {
    parser.setApplicationDescription(kDescription);
    // Declared as plain options; parseRunnerOptions looks for them itself once parsing has
    // succeeded.
    parser.addOptions({{{"h", "help"}, "Show this help and exit."}, {"version", "Show the version and exit."}});
    addRunOptions(parser);
    addGradingOptions(parser);
    addOutputOptions(parser, defaults.outDir);
    addInternalOptions(parser);
    parser.addPositionalArgument("SCENARIO.yaml", "Scenario files to run.", "[SCENARIO.yaml...]");
    parser.addOption({"vcd", "Also write each run's signals as waveforms, trace.vcd (for GTKWave)."});
    parser.addOption({"artefacts",
                      "Which runs keep their traces and pictures (trace.csv, trace.vcd, plot.png, final.png, "
                      "failure.png): all, the default, or failed, those that did not pass. result.json, "
                      "controller.log and runner.log are always kept.",
                      "WHICH"});
    parser.addOption({"compress-traces", "Write the traces gzip-compressed: trace.csv.gz (and trace.vcd.gz)."});
    parser.addOption({"check",
                      "Check the scenario files and the controllers' command lines and run nothing: exit 0, or 2 "
                      "with every error, each with its file and line."});
}

// The values that need no checking: the files, paths and switches.
void readPlainValues(const QCommandLineParser& parser, RunnerOptions& o) {
    // Anything on the command line that is not an option or an option's value is taken as a
    // scenario file. Whether an empty list is allowed is decided in readChecked.
    o.scenarios = parser.positionalArguments();
    o.exchangeDir = parser.value("dir");
    o.outDir = parser.value("out");
    o.junit = parser.value("junit");
    o.summary = parser.value("summary");
    o.grades = parser.value("grades");
    o.grade = parser.isSet("grade");
    o.rubric = parser.value("rubric");
    o.html = parser.value("html");
    o.noHtml = parser.isSet("no-html");
    o.baseline = parser.value("baseline");
    o.keep = parser.isSet("keep");
    o.noTmpfs = parser.isSet("no-tmpfs");
    o.runExpectedFailures = parser.isSet("runxfail");
    o.show = parser.isSet("show");
    o.vcd = parser.isSet("vcd");
    o.compressTraces = parser.isSet("compress-traces");
    o.check = parser.isSet("check");
    o.runOne = parser.value("run-one");
    if (parser.isSet("progress-fd")) {
        bool ok = false;
        o.progressFd = parser.value("progress-fd").toInt(&ok);
        // Text that is not a number, or a number below 0, ends as -1, with which runOneScenario
        // sets up no progress sender.
        if (!ok || o.progressFd < 0) o.progressFd = -1;
    }
}

// A count from `least` to `most`, or a mistake named.
bool readCount(const QCommandLineParser& parser, const QString& name, int least, int most, int& count) {
    bool ok = false;
    // `count` is written even when the value is then refused, so it may be used only after true.
    // Both bounds are allowed: --jobs 256 passes and --jobs 257 does not, while "4x" fails in
    // toInt whatever the range.
    count = parser.value(name).toInt(&ok);
    if (ok && count >= least && count <= most) return true;
    usageError(QStringLiteral("--%1 takes a number from %2 to %3").arg(name).arg(least).arg(most));
    return false;
}

bool readShard(const QCommandLineParser& parser, RunnerOptions& o) {
    // Without the option the index and count that `o` came with stay as they are.
    if (!parser.isSet("shard")) return true;
    const auto m = QRegularExpression("^(\\d+)/(\\d+)$").match(parser.value("shard"));
    // Text of another form gives 0/0, and a number too large for an int converts to 0, so the
    // range check below refuses both without a case of their own. 2/4 passes; 0/4 and 5/4 do not.
    o.shardIndex = m.hasMatch() ? m.captured(1).toInt() : 0;
    o.shardCount = m.hasMatch() ? m.captured(2).toInt() : 0;
    if (o.shardCount >= 1 && o.shardCount <= kMaxShards && o.shardIndex >= 1 && o.shardIndex <= o.shardCount) return true;
    usageError(QStringLiteral("--shard takes K/N with K from 1 to N and N at most %1, e.g. --shard 2/4").arg(kMaxShards));
    return false;
}

// The largest class list read, far above any class's.
constexpr qint64 kMaxControllersFileBytes = 1 << 20;

// The NAME=CMD lines of a --controllers file, blank lines and lines beginning with '#' left out,
// each as a --controller value; a mistake named with the file and the line.
bool readControllersFile(const QString& file, std::vector<ControllerChoice>& into) {
    QFile f(file);
    const QFileInfo info(file);
    QString why;
    // The order of the tests matters: the file is opened only once it is known to be a regular one
    // of at most 1048576 bytes. Opening a pipe could wait for a writer, and the whole file is read
    // into memory below.
    if (!info.exists()) why = "no such file";
    else if (!info.isFile()) why = "not a regular file";
    else if (info.size() > kMaxControllersFileBytes) why = "larger than 1 MiB";
    else if (!f.open(QIODevice::ReadOnly)) why = f.errorString();
    if (!why.isEmpty()) {
        usageError("--controllers " + file + ": " + why);
        return false;
    }
    const QList<QByteArray> lines = f.readAll().split('\n');
    // The index runs over all lines, the skipped ones too, so that i + 1 in a message is the line
    // number an editor shows.
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // Trimming comes before the tests, so an indented # also begins a comment, and the
        // carriage return of a file with Windows line ends does not become part of the command.
        const QString line = QString::fromUtf8(lines[i]).trimmed();
        if (line.isEmpty() || line.startsWith('#')) continue;
        try {
            into.push_back(parseControllerChoice(line.toStdString()));
        } catch (const std::invalid_argument& e) {
            usageError(QStringLiteral("--controllers %1:%2: %3").arg(file).arg(i + 1).arg(e.what()));
            return false;
        }
    }
    return true;
}

// Each controller of --controllers, then each --controller, with its name, or a mistake named.
bool readControllers(const QCommandLineParser& parser, RunnerOptions& o) {
    // The file's controllers go in first, which fixes their order: a file with A and B and a
    // --controller C give A, B, C. That order is also the index loadOptionsFor takes.
    if (parser.isSet("controllers") && !readControllersFile(parser.value("controllers"), o.controllers)) return false;
    try {
        for (const QString& value : parser.values("controller"))
            o.controllers.push_back(parseControllerChoice(value.toStdString()));
        // Called once, after both sources have been read, so that it sees the whole list and not
        // each part alone.
        nameControllers(o.controllers);
    } catch (const std::invalid_argument& e) {
        usageError(QStringLiteral("--controller: ") + e.what());
        return false;
    }
    return true;
}

bool readRankBy(const QCommandLineParser& parser, RunnerOptions& o) {
    if (!parser.isSet("rank-by")) return true;
    o.rankBy = varByName(parser.value("rank-by").toStdString());
    // A known variable name is not enough: it must also be a figure, since the controllers are
    // ranked by it.
    if (o.rankBy && isFigure(*o.rankBy)) return true;
    usageError("--rank-by takes the name of a figure, e.g. on-sun or error-median");
    return false;
}

// --clock, --link, --answer-timeout and --run-timeout, each when given.
bool readClockAndLink(const QCommandLineParser& parser, RunnerOptions& o) {
    // The assignment inside the condition is intended: it runs only when the option is given, and
    // an unknown name leaves o.clock unset and is refused. Not given, o.clock stays as it was, so
    // that it can be told from a clock that was asked for. --link below works the same way.
    if (parser.isSet("clock") && !(o.clock = clockByName(parser.value("clock").toStdString()))) {
        usageError("--clock takes real or lockstep");
        return false;
    }
    if (parser.isSet("link") && !(o.link = linkByName(parser.value("link").toStdString()))) {
        usageError("--link takes files, modbus or modbus-rtu");
        return false;
    }
    // Must follow --link, whose value it checks: --link files with --rtu-device is refused, while
    // --link modbus-rtu or no --link at all is accepted and ends as ModbusRtu.
    if (parser.isSet("rtu-device")) {
        o.rtuDevice = parser.value("rtu-device");
        if (o.rtuDevice.isEmpty() || (o.link && *o.link != LinkKind::ModbusRtu)) {
            usageError("--rtu-device takes a serial port, and the link is then modbus-rtu");
            return false;
        }
        o.link = LinkKind::ModbusRtu;
    }
    // Each timeout has a try block of its own because the exception's text does not say which
    // option was at fault; the prefix added here does.
    try {
        if (parser.isSet("answer-timeout"))
            o.answerTimeout = parseAnswerTimeout(parser.value("answer-timeout").toStdString());
    } catch (const std::invalid_argument& e) {
        usageError(QStringLiteral("--answer-timeout: ") + e.what());
        return false;
    }
    try {
        if (parser.isSet("run-timeout")) o.runTimeout = parseRunTimeout(parser.value("run-timeout").toStdString());
    } catch (const std::invalid_argument& e) {
        usageError(QStringLiteral("--run-timeout: ") + e.what());
        return false;
    }
    return true;
}

// A named file or folder that was given empty, or pages that exclude each other.
bool checkOutputs(const QCommandLineParser& parser, const RunnerOptions& o) {
    // An option given with an empty value, such as --junit "" from an unset shell variable, leaves
    // the same empty field as one not given; isSet tells the two apart. The tests form one chain,
    // so a single mistake is reported. --rubric comes after --grades, so that an empty --grades is
    // named as the mistake even when both are given.
    QString mistake;
    if (parser.isSet("baseline") && o.baseline.isEmpty()) mistake = "--baseline needs a directory or a results.json";
    else if (parser.isSet("junit") && o.junit.isEmpty()) mistake = "--junit needs a file name";
    else if (parser.isSet("summary") && o.summary.isEmpty()) mistake = "--summary needs a file name";
    else if (parser.isSet("grades") && o.grades.isEmpty()) mistake = "--grades needs a file name";
    else if (parser.isSet("rubric") && o.grades.isEmpty()) mistake = "--rubric scores the grade sheet: give --grades FILE too";
    else if (parser.isSet("html") && o.noHtml) mistake = "--html and --no-html exclude each other";
    else if (parser.isSet("html") && o.html.isEmpty()) mistake = "--html needs a file name";
    if (mistake.isEmpty()) return true;
    usageError(mistake);
    return false;
}

bool readArtefacts(const QCommandLineParser& parser, RunnerOptions& o) {
    if (!parser.isSet("artefacts")) return true;
    const auto kept = artefactsKeptByName(parser.value("artefacts").toStdString());
    // An unknown name leaves o.artefacts untouched.
    if (kept) o.artefacts = *kept;
    else usageError("--artefacts takes all or failed");
    return kept.has_value();
}

// --annotate, or annotations on GitHub Actions, which sets GITHUB_ACTIONS to true in its jobs.
bool readAnnotate(const QCommandLineParser& parser, RunnerOptions& o) {
    // The option wins over the environment, so --annotate none silences the annotations inside a
    // GitHub job too. The environment variable has to be exactly "true"; with any other value, or
    // without it, the format is none.
    const QString format = parser.isSet("annotate") ? parser.value("annotate")
                           : qEnvironmentVariable("GITHUB_ACTIONS") == "true" ? QStringLiteral("github")
                                                                             : QStringLiteral("none");
    o.annotateGithub = format == "github";
    if (o.annotateGithub || format == "none") return true;
    usageError("--annotate takes github or none");
    return false;
}

bool readChecked(const QCommandLineParser& parser, RunnerOptions& o) {
    // The counts are checked first; everything from here on relies on the plain values already
    // being in `o`.
    if (!readCount(parser, "jobs", 1, kMaxJobs, o.jobs) || !readCount(parser, "repeat", 1, kMaxRepeat, o.repeat) ||
        !readShard(parser, o))
        return false;
    // Two cases need no scenario file among the arguments: a child started with --run-one, which
    // gets the text on stdin, and --show, which can open the bench's window alone. --check takes
    // the second exception away, because it would have nothing to check.
    if (o.runOne.isEmpty() && o.scenarios.isEmpty() && (!o.show || o.check)) {
        usageError("no scenario given");
        return false;
    }
    if (!readControllers(parser, o) || !readRankBy(parser, o)) return false;
    // Without --out the field holds the default set in describe, so an empty one given on the
    // command line is caught here, before anything builds a path on it.
    if (o.outDir.isEmpty()) {
        usageError("--out needs a directory");
        return false;
    }
    return readClockAndLink(parser, o) && checkOutputs(parser, o) && readAnnotate(parser, o) && readArtefacts(parser, o);
}

}  // namespace

// `o` carries the defaults in and the values out. After UsageError it may be half filled, and
// after ExitOk it has not been touched, so its values count only with ParseOutcome::Run.
ParseOutcome parseRunnerOptions(const QStringList& arguments, RunnerOptions& o) {
    QCommandLineParser parser;
    describe(parser, o);
    // parse() only reports a mistake, where process() would print it and end the program itself.
    // That leaves the message and the exit status to this program.
    if (!parser.parse(arguments)) {
        usageError(parser.errorText());
        return ParseOutcome::UsageError;
    }
    // Answered before any value is checked, so --help works beside a wrong --jobs or with no
    // scenario. An unknown option is still refused first, by parse().
    if (parser.isSet("help")) {
        std::fputs(qPrintable(parser.helpText()), stdout);
        return ParseOutcome::ExitOk;
    }
    if (parser.isSet("version")) {
        std::printf("tracker-bench-run %s\n", TB_VERSION);
        return ParseOutcome::ExitOk;
    }
    // Has to run before readChecked, which reads scenarios, runOne, show, check, outDir and the
    // report paths from `o`.
    readPlainValues(parser, o);
    return readChecked(parser, o) ? ParseOutcome::Run : ParseOutcome::UsageError;
}

// `controller` is an index into o.controllers. With two of them 0 and 1 choose one, and a larger
// index, or 0 with an empty list, leaves load.controller at its default. The command is parsed
// anew on each call, with the current directory passed along, so a change of directory between
// calls can matter.
LoadOptions loadOptionsFor(const RunnerOptions& o, std::size_t controller) {
    LoadOptions load;
    if (controller < o.controllers.size())
        load.controller = parseControllerCommand(o.controllers[controller].command, QDir::currentPath().toStdString());
    load.clock = o.clock;
    load.answerTimeout = o.answerTimeout;
    load.runTimeout = o.runTimeout;
    load.link = o.link;
    load.rtuDevice = o.rtuDevice.toStdString();
    // applicationDirPath needs the QCoreApplication to exist, so this must not be called before
    // main has made it. The lookup is done whatever the link is, and both the path and what was
    // sought are handed to the loader.
    const ModbusGatewayProgram gateway = findModbusGateway(QCoreApplication::applicationDirPath());
    load.modbusGateway = gateway.path.toStdString();
    load.modbusGatewaySought = gateway.sought.toStdString();
    load.runExpectedFailures = o.runExpectedFailures;
    return load;
}

// Every flag and value is an element of its own, so a path with spaces needs no quoting. An option
// that was not given is left out, except --artefacts, which is written whenever there is no
// baseline: lockstep with --vcd gives --clock lockstep --vcd --artefacts all. runListOf records
// this list as the run options of results.json, so a new option or another order here also changes
// what is recorded there. Controllers, --out and --dir are not included; a caller has to add them.
QStringList sharedRunArguments(const RunnerOptions& o) {
    QStringList args;
    if (o.clock) args << "--clock" << qText(clockName(*o.clock));
    if (o.answerTimeout) args << "--answer-timeout" << QString::fromStdString(answerTimeoutText(*o.answerTimeout));
    // Both timeouts go through the same text function, though they are read by two different
    // parsers.
    if (o.runTimeout) args << "--run-timeout" << QString::fromStdString(answerTimeoutText(*o.runTimeout));
    if (o.link) args << "--link" << qText(linkName(*o.link));
    if (!o.rtuDevice.isEmpty()) args << "--rtu-device" << o.rtuDevice;
    if (o.keep) args << "--keep";
    if (o.noTmpfs) args << "--no-tmpfs";
    if (o.runExpectedFailures) args << "--runxfail";
    if (o.vcd) args << "--vcd";
    if (o.compressTraces) args << "--compress-traces";
    // Against a baseline a run that passed may still regress: the batch removes its artefacts
    // once it has been judged.
    if (o.baseline.isEmpty()) args << "--artefacts" << qText(artefactsKeptName(o.artefacts));
    if (o.show) args << "--show";
    return args;
}

}  // namespace tb::run
