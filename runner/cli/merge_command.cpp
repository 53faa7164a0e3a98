/*
 * Joins the results of an invocation's shards into one result and writes the batch's reports from
 * it. The command line fills a RunnerOptions, as a batch's would, so that the batch's own checks
 * and writers can be used; its scenarios and controllers come later, from the run list in the
 * merged result. Shards are therefore loaded and merged before the rubric and the output paths can
 * be checked, and the reports are written only once all checks have passed. Each helper that
 * returns false has already named the mistake, so its caller just returns the usage status.
 */
#include "runner/cli/merge_command.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <cstdio>
#include <stdexcept>

#include "runner/cli/batch_reports.h"
#include "runner/cli/exit_status.h"
#include "runner/cli/html_page.h"
#include "runner/cli/merge_shards.h"
#include "runner/files/output_paths.h"
#include "runner/report/batch_result_json.h"
#include "runner/report/console_lines.h"
#include "runner/report/github_annotations.h"

namespace tb::run {

namespace {

// The second argument makes the hint point to the help of merge instead of the runner's.
void usageError(const QString& text) { printUsageError("merge: " + text.toStdString(), "tracker-bench-run merge"); }

void describe(QCommandLineParser& parser) {
    parser.setApplicationDescription(
        "Puts the results of an invocation's shards (tracker-bench-run --shard K/N, each on a machine of its own) together\n"
        "into what the invocation would have written in one go: results.json and report.html in OUT, and any\n"
        "--junit, --summary and --grades, with every scenario and controller in the command line's order and the\n"
        "same totals. Each SHARD is a shard's --out folder or its results.json; every shard of the split must be\n"
        "given once. The runs' folders stay where the shards wrote them: OUT's results.json and page refer to them by\n"
        "paths relative to OUT, so keep the shards' folders beside it.\n\n"
        "Exit status: 0 every scenario passed (or failed as expected); 1 some scenario did not (with --grade: some\n"
        "run could not be judged), or a report could not be written; 2 usage error, a shard that cannot be read,\n"
        "shards of different invocations (scenarios, controllers, options or runner versions), a shard given\n"
        "twice, missing or not run to its end, or an output that cannot be written (nothing written); 130\n"
        "interrupted.");
    parser.addOptions({
        {{"h", "help"}, "Show this help and exit."},
        {"junit", "Write a JUnit XML report of all scenarios to FILE.", "FILE"},
        {"summary", "Write a Markdown summary to FILE for a CI job's page.", "FILE"},
        {"grades", "Write a grade sheet to FILE (CSV), as the batch's --grades.", "FILE"},
        {"rubric", "Score the grade sheet by FILE (YAML), as the batch's --rubric.", "FILE"},
        {"grade", "Exit 0 once every run got a verdict, passed or not."},
        {"rank-by", "Rank several controllers by passes, then by FIGURE (default on-sun).", "FIGURE"},
        {"html", "Write the HTML page to FILE instead of report.html in OUT.", "FILE"},
        {"no-html", "Write no HTML page."},
        {"annotate", "Also print each run that did not pass as an annotation for CI: github or none.", "FORMAT"},
    });
    // The command word stays among the positional arguments, so OUT is at index 1 and the shards
    // begin at index 2: "merge all s1 s2" has OUT "all" and the shards "s1" and "s2".
    parser.addPositionalArgument("merge", "The command.", "merge");
    parser.addPositionalArgument("OUT", "The folder the merged results go into.");
    parser.addPositionalArgument("SHARD", "Every shard's --out folder or results.json.", "SHARD...");
}

// The options as the batch's writers take them. False once a mistake was named.
bool readOptions(const QCommandLineParser& parser, RunnerOptions& o) {
    // value(1) is an empty string when OUT is absent, so this read is harmless before the count is
    // checked below.
    o.outDir = parser.positionalArguments().value(1);
    o.junit = parser.value("junit");
    o.summary = parser.value("summary");
    o.grades = parser.value("grades");
    o.rubric = parser.value("rubric");
    o.grade = parser.isSet("grade");
    o.html = parser.value("html");
    o.noHtml = parser.isSet("no-html");
    // The environment decides only when --annotate is absent; an explicit "--annotate none" keeps
    // annotations off under GitHub Actions too.
    const QString annotate = parser.isSet("annotate") ? parser.value("annotate")
                             : qEnvironmentVariable("GITHUB_ACTIONS") == "true" ? QStringLiteral("github")
                                                                               : QStringLiteral("none");
    o.annotateGithub = annotate == "github";
    // Only the first mistake found is reported. The --rank-by test also does the reading: it
    // stores the figure in o.rankBy, and a name that is unknown or no figure is a mistake.
    QString mistake;
    // Three is the least that works: the command word, OUT and one shard.
    if (parser.positionalArguments().size() < 3) mistake = "give OUT and every shard's folder or results.json";
    else if (o.outDir.isEmpty()) mistake = "OUT needs a directory";
    else if (!o.annotateGithub && annotate != "none") mistake = "--annotate takes github or none";
    else if (parser.isSet("rubric") && o.grades.isEmpty()) mistake = "--rubric scores the grade sheet: give --grades FILE too";
    else if (parser.isSet("html") && (o.html.isEmpty() || o.noHtml)) mistake = "--html needs a file name, and excludes --no-html";
    else if (parser.isSet("rank-by") && !((o.rankBy = varByName(parser.value("rank-by").toStdString())) && isFigure(*o.rankBy)))
        mistake = "--rank-by takes the name of a figure, e.g. on-sun or error-median";
    // Catches an option given with an empty value, as in "--junit=", which the writers could not
    // tell from one not given.
    for (const char* file : {"junit", "summary", "grades"})
        if (mistake.isEmpty() && parser.isSet(file) && parser.value(file).isEmpty())
            mistake = QStringLiteral("--%1 needs a file name").arg(QLatin1String(file));
    if (mistake.isEmpty()) return true;
    usageError(mistake);
    return false;
}

// Every shard read. False once one could not be, named.
bool loadShards(const QStringList& paths, std::vector<Shard>& shards, QStringList& files) {
    for (const QString& path : paths) {
        QString error;
        std::optional<BatchResult> results = loadBatchResult(path, &error);
        if (!results) {
            printError("merge: " + error.toStdString());
            return false;
        }
        shards.push_back({path.toStdString(), std::move(*results)});
        // A shard may be named by its folder or its file; the file is what outApartFromShards()
        // has to compare with OUT's.
        files << (QFileInfo(path).isDir() ? QDir(path).filePath(kResultsFile) : path);
    }
    return true;
}

// OUT's results.json may not be a shard's, which the merge would replace. False once named.
bool outApartFromShards(const RunnerOptions& o, const QStringList& shardFiles) {
    // Both sides are compared as resolved paths, so that another spelling of the same file does
    // not slip through.
    const QString results = resolvedPath(QDir(o.outDir).filePath(kResultsFile));
    for (const QString& file : shardFiles)
        if (resolvedPath(file) == results) {
            printError("merge: " + o.outDir.toStdString() + " holds the results of the shard " + file.toStdString() +
                       ", which the merged results would replace; choose another OUT");
            return false;
        }
    return true;
}

// The run list's scenarios and controllers as the batch's writers and checks take them, and the
// rubric read against them. False once a mistake was named.
bool takeRunList(const RunList& list, RunnerOptions& o, Rubric& rubric) {
    // Collected in the same order as o.scenarios; the rubric is read against the scenarios' names,
    // not their files.
    std::vector<std::string> names;
    for (const RunListScenario& s : list.scenarios) {
        o.scenarios << QString::fromStdString(s.file);
        names.push_back(s.name);
    }
    for (const auto& [name, command] : list.controllers) o.controllers.push_back({name, command});
    // Without --rubric the caller's default Rubric goes on to the writers unchanged.
    if (o.rubric.isEmpty()) return true;
    // loadRubric() reports a bad rubric by throwing; here that becomes a named mistake and a usage
    // error like the others.
    try {
        rubric = loadRubric(o.rubric.toStdString(), names);
    } catch (const std::invalid_argument& e) {
        printError(std::string("merge: --rubric: ") + e.what());
        return false;
    }
    return true;
}

}  // namespace

int runMerge(const QStringList& arguments) {
    QCommandLineParser parser;
    describe(parser);
    // parse() only reports a failure, where process() would print its own message and exit with
    // status 1; a usage error has to end with 2.
    if (!parser.parse(arguments)) {
        usageError(parser.errorText());
        return kUsageError;
    }
    // Handled before readOptions(), which would refuse "merge --help" for its missing OUT and
    // shards.
    if (parser.isSet("help")) {
        std::fputs(qPrintable(parser.helpText()), stdout);
        return kAllPassed;
    }
    RunnerOptions o;
    if (!readOptions(parser, o)) return kUsageError;
    // Set up before the shards are read and kept to the end, so that the count after writing
    // covers the whole merge.
    StopSignals stops;
    std::vector<Shard> shards;
    QStringList shardFiles;
    if (!loadShards(parser.positionalArguments().mid(2), shards, shardFiles)) return kUsageError;
    std::string why;
    std::optional<BatchResult> merged = mergeShards(shards, why);
    if (!merged) {
        printError("merge: " + why);
        return kUsageError;
    }
    // Only an explicit --rank-by replaces the ranking that the merged result already carries.
    if (o.rankBy) merged->rankBy = std::string(varName(*o.rankBy));
    Rubric rubric;
    // Lives until the function returns, so it spans the writing of the reports.
    OutLock lock;
    // The order matters: takeRunList() fills o.scenarios, which checkHtmlReport() compares the
    // page's path with, and prepareOutputs() comes last so that a refusal by the others leaves the
    // outputs untouched.
    if (!takeRunList(*merged->runList, o, rubric) || !outApartFromShards(o, shardFiles) || !checkHtmlReport(o) ||
        !prepareOutputs(o, lock))
        return kUsageError;
    printLine(totalsLine(merged->scenarios));
    if (merged->scenarios.empty()) printError("warning: no scenario ran, so these results show nothing; compare fails against them");
    printControllerMatrix(o, *merged);
    // Printed as they are, without the escaping of printLine(), since CI parses these lines.
    if (o.annotateGithub)
        for (const std::string& line : githubAnnotations(*merged)) std::printf("%s\n", line.c_str());
    // Puts the console's report out before the writers can name a problem on stderr, which keeps
    // the two in order in a shared log.
    std::fflush(stdout);
    const bool written = writeBatchReports(o, *merged, {}, stops, rubric);
    // A stop signal outranks the verdicts and a failed write: the status is 130 whatever was
    // written.
    if (stops.count() > 0) return kInterrupted;
    return batchExitStatus(o, *merged, !written);
}

}  // namespace tb::run
