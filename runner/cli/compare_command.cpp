#include "runner/cli/compare_command.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <cstdio>
#include <optional>

#include "runner/cli/exit_status.h"
#include "runner/compare/comparison.h"
#include "runner/compare/comparison_text.h"
#include "runner/report/results_json.h"

namespace tb::run {

namespace {

// A batch's column heading: the folder as given, without a trailing results.json.
std::string labelOf(const QString& path) {
    QString label = path;
    while (label.size() > 1 && label.endsWith('/')) label.chop(1);
    if (QFileInfo(label).fileName() == QLatin1String("results.json") && !QFileInfo(label).isDir())
        label = QFileInfo(label).path();
    return label.toStdString();
}

void usageError(const QString& text) {
    printError("compare: " + text.toStdString());
    std::fprintf(stderr, "Try 'tracker-bench-run compare --help'.\n");
}

}  // namespace

int runCompare(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        "Compares the results of earlier runs: each RESULTS is the --out folder of a run of tracker-bench-run, or its\n"
        "results.json. Prints each scenario that any of them ran with its verdict and its figures (the median over\n"
        "--repeat runs) in a column for each, and the change from the first to the last, flagging figures that got\n"
        "worse than their tolerance allows, as --baseline does.\n\n"
        "Exit status: 0 the last is no worse than the first; 1 it regressed (a figure, or a scenario that passed\n"
        "and now does not); 2 usage error or results that cannot be read.");
    const QCommandLineOption help(QStringList{"h", "help"}, "Show this help and exit.");
    parser.addOption(help);
    parser.addPositionalArgument("compare", "The command.", "compare");
    parser.addPositionalArgument("RESULTS", "Two or more --out folders or results.json files, oldest first.",
                                 "A B [C...]");
    if (!parser.parse(arguments)) {
        usageError(parser.errorText());
        return kUsageError;
    }
    if (parser.isSet(help)) {
        std::fputs(qPrintable(parser.helpText()), stdout);
        return kAllPassed;
    }
    const QStringList paths = parser.positionalArguments().mid(1);
    if (paths.size() < 2) {
        usageError("give two or more --out folders or results.json files");
        return kUsageError;
    }

    std::vector<BatchResult> batches;
    std::vector<std::string> labels;
    for (const QString& path : paths) {
        QString error;
        std::optional<BatchResult> batch = loadBatchResult(path, &error);
        if (!batch) {
            printError("compare: " + error.toStdString());
            return kUsageError;
        }
        batches.push_back(std::move(*batch));
        labels.push_back(labelOf(path));
    }
    const Comparison comparison = compareBatches(batches);
    std::printf("%s\n%s\n", comparisonText(comparison, labels).c_str(), comparisonSummary(comparison, labels).c_str());
    return comparison.regressed() ? kSomeFailed : kAllPassed;
}

}  // namespace tb::run
