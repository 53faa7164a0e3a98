/*
 * Runs the compare command: reads two or more earlier results, compares them, prints the
 * differences and turns the outcome into an exit status. runCompare settles the arguments and the
 * --html path first, then fills two parallel vectors, batches and labels, in which one index
 * stands for one column. Shards of one invocation are refused before compareBatches sees them. The
 * text, the summary and the optional page are all made from that one Comparison.
 */
#include "runner/cli/compare_command.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <cstdio>
#include <optional>

#include "runner/cli/exit_status.h"
#include "runner/files/output_paths.h"
#include "runner/compare/comparison.h"
#include "runner/compare/comparison_html.h"
#include "runner/compare/comparison_text.h"
#include "runner/report/html_text.h"
#include "runner/files/output_file.h"
#include "runner/report/batch_result_json.h"

namespace tb::run {

namespace {

// A batch's column heading: the folder as given, without a trailing results.json.
std::string labelOf(const QString& path) {
    // "out/a/" and "out/a/results.json" both become "out/a", while a bare "results.json" becomes
    // ".". A lone "/" is kept, and so is a folder that is itself called results.json.
    QString label = path;
    while (label.size() > 1 && label.endsWith('/')) label.chop(1);
    if (QFileInfo(label).fileName() == QLatin1String("results.json") && !QFileInfo(label).isDir())
        label = QFileInfo(label).path();
    return label.toStdString();
}

void usageError(const QString& text) { printUsageError("compare: " + text.toStdString(), "tracker-bench-run compare"); }

void describe(QCommandLineParser& parser) {
    parser.setApplicationDescription(
        "Compares the results of earlier runs: each RESULTS is the --out folder of a run of tracker-bench-run, or its\n"
        "results.json. Judges the last against the first as --baseline does: each scenario is fixed (it did not\n"
        "pass and now passes), broken (the other way), new, missing, or, where both ran it to its end, regressed\n"
        "or improved by a figure (the median over --repeat runs) beyond its tolerance. Prints the scenarios that\n"
        "changed with their verdicts in a column for each and the figures beyond their tolerance, then how many\n"
        "changed each way.\n\n"
        "Exit status: 0 the last is no worse than the first; 1 some scenario regressed, broke or is missing, one\n"
        "of them ran no scenario, or the page could not be written; 2 usage error, results that cannot be read,\n"
        "or an --html FILE that cannot be written.");
    parser.addOptions({{{"h", "help"}, "Show this help and exit."},
                       {"html", "Also write the comparison as a self-contained page to FILE.", "FILE"},
                       {"all", "Show every scenario and every figure, changed or not."}});
    // The command's own name is declared as a positional argument because it is still in the list
    // that is parsed; runCompare drops it again with mid(1).
    parser.addPositionalArgument("compare", "The command.", "compare");
    parser.addPositionalArgument("RESULTS", "Two or more --out folders or results.json files, oldest first.",
                                 "A B [C...]");
}

// Each of `paths` read, with its column's heading; false once one cannot be, said on stderr.
bool loadBatches(const QStringList& paths, std::vector<BatchResult>& batches, std::vector<std::string>& labels) {
    // Stops at the first file that cannot be read, leaving the vectors partly filled, so the
    // caller must not use them after false. Batch and label are added together, which keeps their
    // indexes matched.
    for (const QString& path : paths) {
        QString error;
        std::optional<BatchResult> batch = loadBatchResult(path, &error);
        if (!batch) {
            printError("compare: " + error.toStdString());
            return false;
        }
        batches.push_back(std::move(*batch));
        labels.push_back(labelOf(path));
    }
    return true;
}

// Results that hold no scenario cannot show that nothing got worse: each is named.
bool someRanNothing(const std::vector<BatchResult>& batches, const std::vector<std::string>& labels) {
    bool any = false;
    // Goes on after the first empty one, so that each gets its warning.
    for (std::size_t i = 0; i < batches.size(); ++i)
        if (batches[i].scenarios.empty()) {
            printError("compare: warning: " + labels[i] + " ran no scenario");
            any = true;
        }
    return any;
}

// Two shards of one invocation are parts of it, not versions of each other: comparing them
// would call every scenario of each new or missing. False once such a pair was named.
bool noTwoShardsOfOne(const std::vector<BatchResult>& batches, const std::vector<std::string>& labels) {
    // Each pair is looked at, not just neighbours, since the two shards may stand anywhere among
    // the arguments.
    for (std::size_t i = 0; i < batches.size(); ++i)
        for (std::size_t j = i + 1; j < batches.size(); ++j) {
            const auto& a = batches[i].runList;
            const auto& b = batches[j].runList;
            // A pair is refused only if both have a run list, the batch was split, the shard
            // numbers differ and the lists show no difference. Shards 1/4 and 2/4 of one list are
            // refused; shard 1/4 of an older run against shard 1/4 of a newer one is a fair
            // comparison and goes through.
            if (!a || !b || a->shardCount < 2 || a->shardIndex == b->shardIndex || !a->differenceFrom(*b).empty()) continue;
            usageError(QString::fromStdString(labels[i] + " and " + labels[j] + " are shards " + std::to_string(a->shardIndex) +
                                              "/" + std::to_string(a->shardCount) + " and " + std::to_string(b->shardIndex) +
                                              "/" + std::to_string(b->shardCount) +
                                              " of one invocation: merge them first (tracker-bench-run merge OUT SHARD...)"));
            return false;
        }
    return true;
}

}  // namespace

int runCompare(const QStringList& arguments) {
    QCommandLineParser parser;
    describe(parser);
    // parse() returns on a mistake, where process() would end the program itself with status 1,
    // which here means that something got worse. It skips the first element as the program's name,
    // so the arguments must begin with that, followed by "compare".
    if (!parser.parse(arguments)) {
        usageError(parser.errorText());
        return kUsageError;
    }
    if (parser.isSet("help")) {
        std::fputs(qPrintable(parser.helpText()), stdout);
        return kAllPassed;
    }
    const QStringList paths = parser.positionalArguments().mid(1);
    if (paths.size() < 2) {
        usageError("give two or more --out folders or results.json files");
        return kUsageError;
    }
    const QString page = parser.value("html");
    // Asks isSet and not just for a value, so that --html with an empty name is refused. Past this
    // block an empty page can only mean that none was wanted. The path is judged before the
    // results are read, so a bad one is named before anything is compared or printed.
    if (parser.isSet("html")) {
        const QString problem =
            page.isEmpty() ? QStringLiteral("needs a file name")
                           : namedReportProblem(page, paths, "one of the results compared", "a page", isRunnerPage);
        if (!problem.isEmpty()) {
            usageError("--html " + page + ": " + problem);
            return kUsageError;
        }
    }
    std::vector<BatchResult> batches;
    std::vector<std::string> labels;
    // The order matters: the shard test names its pair by label, so the batches and labels must be
    // loaded first.
    if (!loadBatches(paths, batches, labels) || !noTwoShardsOfOne(batches, labels)) return kUsageError;
    const Comparison comparison = compareBatches(batches);
    printLine(comparisonText(comparison, labels, parser.isSet("all") ? CompareShown::All : CompareShown::Changes));
    printLine(comparisonSummary(comparison, labels));
    if (!page.isEmpty()) {
        QString why;
        if (!writeOutputFile(page, QByteArray::fromStdString(comparisonPage(comparison, batches, labels)), &why)) {
            printError("compare: the page could not be written: " + page.toStdString() + ": " + why.toStdString());
            // The comparison has already been printed by now, so this is status 1 and not the
            // usage error that an unsuitable --html path gets above.
            return kSomeFailed;
        }
    }
    // Called on a line of its own because it prints the warnings: placed after the || below, it
    // would be skipped whenever the comparison is already worse.
    const bool ranNothing = someRanNothing(batches, labels);
    return comparison.worse() || ranNothing ? kSomeFailed : kAllPassed;
}

}  // namespace tb::run
