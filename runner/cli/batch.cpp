#include "runner/cli/batch.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <deque>
#include <set>

#include "runner/cli/against_baseline.h"
#include "runner/cli/exit_status.h"
#include "runner/cli/html_page.h"
#include "runner/cli/job_queue.h"
#include "runner/cli/out_lock.h"
#include "runner/cli/output_paths.h"
#include "runner/report/console_lines.h"
#include "runner/report/junit_writer.h"
#include "runner/report/results_json.h"
#include "runner/scenario/scenario_error.h"
#include "runner/scenario/scenario_loader.h"

namespace tb::run {

namespace {

// The whole invocation in one file beside the run folders, for baselines and comparisons.
const char* const kResultsFile = "results.json";

// The files a run writes into its directory; an earlier run's are removed first, nothing else.
const char* const kRunFiles[] = {"result.json", "trace.csv", "trace.vcd", "plot.png", "controller.log", "final.png", "runner.log"};

// Why the JUnit report may not go to `path`. The report replaces only a report of its own: a
// scenario file right after --junit (as a shell's *.yaml puts it) must not become XML.
QString junitProblem(const QString& path, const QStringList& scenarios) {
    const QString rightForm = "; give the report's file as --junit=FILE, or as --junit FILE before the scenarios";
    for (const QString& scenario : scenarios)
        if (sameFile(path, scenario)) return "one of the scenario files" + rightForm;
    // Enough to hold the start of the report's first element.
    constexpr qsizetype kReportStart = 4096;
    const QByteArray start = startOfFile(path, kReportStart);
    if (!start.isEmpty() && !isJUnitReport(start))
        return "already there, and not a JUnit report of tracker-bench-run, so it is left alone" + rightForm;
    return reportPathProblem(path);
}

// Every scenario read once and checked, each with a run folder of its own name under --out.
// False once a mistake was named.
bool loadJobs(const RunnerOptions& o, std::vector<Job>& jobs) {
    std::set<QString> names;
    try {
        const LoadOptions load = loadOptionsFor(o);
        for (const QString& file : o.scenarios) {
            std::string text = readScenarioFile(file.toStdString());
            const Scenario s = loadScenarioText(text, file.toStdString(), load);
            const QString base = QString::fromStdString(fileNameFor(s.name));
            QString dirName = base;
            for (int n = 2; names.count(dirName); ++n) dirName = base + "-" + QString::number(n);
            names.insert(dirName);
            jobs.push_back({file, std::move(text), s.name, QDir(o.outDir).absoluteFilePath(dirName), {}});
        }
    } catch (const ScenarioError& e) {
        printError(e.what());
        return false;
    } catch (const std::exception& e) {
        printError(std::string("--controller: ") + e.what());
        return false;
    }
    return true;
}

// --out made and held by this invocation alone from here on (taking the lock also shows that
// files can be written there), and --junit looked at. False once a mistake was named.
bool prepareOutputs(const RunnerOptions& o, OutLock& lock) {
    QString why;
    if (!makeDirectory(o.outDir, &why)) {
        printError("--out " + o.outDir.toStdString() + ": " + why.toStdString());
        return false;
    }
    if (!lock.take(o.outDir, &why)) {
        printError(why.toStdString());
        return false;
    }
    const QString results = QDir(o.outDir).filePath(kResultsFile);
    QString problem = earlierRunFileProblem(results);
    for (const QString& scenario : o.scenarios)
        if (problem.isEmpty() && sameFile(results, scenario)) problem = "one of the scenario files";
    if (!problem.isEmpty()) {
        printError(results.toStdString() + ": " + problem.toStdString() +
                   ", where the runner writes its results; remove it or choose another --out");
        return false;
    }
    if (!o.junit.isEmpty()) {
        if (const QString problem = junitProblem(o.junit, o.scenarios); !problem.isEmpty()) {
            printError("--junit " + o.junit.toStdString() + ": " + problem.toStdString());
            return false;
        }
    }
    return true;
}

// A run's folder made, and an earlier run's files in it removed; anything else in their place is
// left alone and named. False once a mistake was named.
bool prepareRunFolder(const QString& dir, const QStringList& scenarios) {
    QString why;
    if (!makeDirectory(dir, &why)) {
        printError("cannot create " + dir.toStdString() + ": " + why.toStdString());
        return false;
    }
    for (const char* f : kRunFiles) {
        const QString earlier = QDir(dir).filePath(f);
        QString problem = earlierRunFileProblem(earlier);
        for (const QString& scenario : scenarios)
            if (problem.isEmpty() && sameFile(earlier, scenario)) problem = "the scenario file " + scenario;
        if (!problem.isEmpty()) {
            printError(earlier.toStdString() + ": " + problem.toStdString() +
                       ", where a run writes its file; remove it or choose another --out");
            return false;
        }
        QFile::remove(earlier);
    }
    return true;
}

}  // namespace

int runBatch(const RunnerOptions& o) {
    BatchResult batch;
    batch.started = QDateTime::currentDateTimeUtc().toString(Qt::ISODate).toStdString();
    batch.version = TB_VERSION;
    QElapsedTimer wall;
    wall.start();

    // Everything is checked before anything runs.
    std::vector<Job> jobs;
    OutLock lock;
    std::optional<BatchResult> baseline;
    if (!loadJobs(o, jobs) || !readBaseline(o, baseline) || !prepareOutputs(o, lock) || !checkHtmlReport(o))
        return kUsageError;

    // This shard's scenarios: the K-th, (K+N)-th, ... of the command line, each queued --repeat
    // times in a row; a repeated one's runs go into folders run-1 .. run-N in its own.
    std::deque<Job> mine;
    const bool oneRun = jobs.size() == 1 && o.repeat == 1;
    std::size_t scenario = 0;
    for (qsizetype i = o.shardIndex - 1; i < static_cast<qsizetype>(jobs.size()); i += o.shardCount, ++scenario) {
        const Job& checked = jobs[static_cast<std::size_t>(i)];
        for (int run = 1; run <= o.repeat; ++run) {
            Job job = checked;
            job.scenario = scenario;
            job.run = run;
            QString folder = QFileInfo(job.outputDir).fileName();
            if (o.repeat > 1) {
                const QString runFolder = "run-" + QString::number(run);
                folder += '/' + runFolder;
                job.outputDir = QDir(job.outputDir).filePath(runFolder);
            }
            if (!prepareRunFolder(job.outputDir, o.scenarios)) return kUsageError;
            // Runs never share exchange files: when there are several, each gets its own under --dir.
            if (!o.exchangeDir.isEmpty()) job.exchangeDir = oneRun ? o.exchangeDir : QDir(o.exchangeDir).filePath(folder);
            mine.push_back(std::move(job));
        }
    }

    JobQueue queue(o, std::move(mine));
    batch.scenarios = queue.run();
    batch.wallSeconds = static_cast<double>(wall.elapsed()) / 1000.0;
    bool reportLost = !judgeAgainstBaseline(baseline, batch.scenarios);
    const std::vector<RepeatSummary>& scenarios = batch.scenarios;
    std::printf("%s\n", totalsLine(scenarios).c_str());
    reportLost = queue.logsLost() || reportLost;
    QString error;
    if (!saveBatchResult(QDir(o.outDir).filePath(kResultsFile), batch, &error)) {
        printError("the results could not be written: " + error.toStdString());
        reportLost = true;
    }
    if (!o.junit.isEmpty()) {
        if (!writeJUnit(o.junit, scenarios, &error)) {
            printError("the JUnit report could not be written: " + error.toStdString());
            reportLost = true;
        }
    }
    if (!writeHtmlReportFor(o, batch)) reportLost = true;
    if (queue.interrupted()) return kInterrupted;
    if (reportLost) return kSomeFailed;
    for (const RepeatSummary& s : scenarios)
        if (!isSuccess(s.verdict())) return kSomeFailed;
    return kAllPassed;
}

}  // namespace tb::run
