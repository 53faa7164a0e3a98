#include "runner/cli/batch.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cstdio>
#include <deque>
#include <map>
#include <set>

#include "runner/cli/against_baseline.h"
#include "runner/cli/batch_reports.h"
#include "runner/cli/check_command.h"
#include "runner/cli/exit_status.h"
#include "runner/cli/html_page.h"
#include "runner/cli/job_queue.h"
#include "runner/cli/run_list_of.h"
#include "runner/files/out_lock.h"
#include "runner/files/output_paths.h"
#include "runner/report/console_lines.h"
#include "runner/report/github_annotations.h"
#include "runner/report/junit_writer.h"
#include "runner/scenario/scenario_error.h"
#include "runner/scenario/scenario_loader.h"
#include "runner/scenario/simulated_length.h"

namespace tb::run {

namespace {

// The files a run writes into its directory; an earlier run's are removed first, nothing else.
const char* const kRunFiles[] = {"result.json",    "trace.csv", "trace.csv.gz", "trace.vcd",  "trace.vcd.gz",
                                 "plot.png",       "final.png", "failure.png",  "runner.log", "controller.log"};

// How a message about one --controller begins.
std::string aboutController(const RunnerOptions& o, std::size_t i) {
    const std::string& name = o.controllers[i].name;
    return "--controller" + (name.empty() ? "" : " " + name) + ": ";
}

// What each --controller loads its scenarios with (one set when none is given), each checked:
// it can be run, and none of several has its folder where the invocation writes a file of its
// own (results.json, report.html). False once a mistake was named.
bool controllersLoadOptions(const RunnerOptions& o, std::vector<LoadOptions>& loads) {
    const QStringList ownFiles{QDir::cleanPath(QDir(o.outDir).filePath(kResultsFile)), QDir::cleanPath(htmlReportPath(o))};
    for (std::size_t i = 0; i < o.controllers.size(); ++i) {
        const QString folder = QDir::cleanPath(QDir(o.outDir).filePath(QString::fromStdString(o.controllers[i].name)));
        if (o.controllers.size() > 1 && ownFiles.contains(folder)) {
            printError("--controller " + o.controllers[i].name + ": the runner writes a file of its own there; choose another name");
            return false;
        }
        try {
            loads.push_back(loadOptionsFor(o, i));
        } catch (const std::exception& e) {
            printError(aboutController(o, i) + e.what());
            return false;
        }
    }
    if (loads.empty()) loads.push_back(loadOptionsFor(o));
    return true;
}

// Every scenario read once and checked with every controller (a command line and a scenario's
// link must agree), each with a run folder of its own name under --out. False once a mistake was
// named.
bool loadJobs(const RunnerOptions& o, std::vector<Job>& jobs) {
    std::vector<LoadOptions> loads;
    if (!controllersLoadOptions(o, loads)) return false;
    std::set<QString> names;
    try {
        for (const QString& file : o.scenarios) {
            std::string text = readScenarioFile(file.toStdString());
            const Scenario s = loadScenarioText(text, file.toStdString(), loads.front());
            for (std::size_t i = 1; i < loads.size(); ++i) {
                try {
                    loadScenarioText(text, file.toStdString(), loads[i]);
                } catch (const ScenarioError& e) {
                    printScenarioMistakes(e, aboutController(o, i), o.annotateGithub);
                    return false;
                }
            }
            const QString base = QString::fromStdString(fileNameFor(s.name));
            QString dirName = base;
            for (int n = 2; names.count(dirName); ++n) dirName = base + "-" + QString::number(n);
            names.insert(dirName);
            Job job{file, std::move(text), s.name, QDir(o.outDir).absoluteFilePath(dirName), {}, {}};
            job.longestSeconds = longestSimulatedSeconds(s);
            jobs.push_back(std::move(job));
        }
    } catch (const ScenarioError& e) {
        printScenarioMistakes(e, {}, o.annotateGithub);
        return false;
    } catch (const std::exception& e) {
        printError(std::string("--controller: ") + e.what());
        return false;
    }
    return true;
}

// Reports and comparisons match a scenario by its name: two files of one name (or one file
// given twice) would be taken for one scenario. False once that was named.
bool namesOwn(const std::vector<Job>& jobs) {
    std::map<std::string, QString> fileOfName;
    for (const Job& job : jobs)
        if (const auto [it, added] = fileOfName.emplace(job.name, job.file); !added) {
            printError(job.file.toStdString() + ": the scenario " + inQuotes(job.name) + " has the name of " +
                       it->second.toStdString() + "'s; each scenario of an invocation needs a name of its own");
            return false;
        }
    return true;
}

// The --rubric, its scenarios among those checked. False once a mistake was named.
bool readRubric(const RunnerOptions& o, const std::vector<Job>& jobs, Rubric& rubric) {
    if (o.rubric.isEmpty()) return true;
    std::vector<std::string> names;
    for (const Job& job : jobs) names.push_back(job.name);
    try {
        rubric = loadRubric(o.rubric.toStdString(), names);
    } catch (const std::invalid_argument& e) {
        printError(std::string("--rubric: ") + e.what());
        return false;
    }
    return true;
}

// The folders under --out that the runs write into, and each folder between one and --out (a
// controller's, a repeated scenario's), resolved: none may be taken by a report.
std::set<QString> runFolders(const RunnerOptions& o, const std::deque<Job>& jobs) {
    const QString out = QDir::cleanPath(QDir(o.outDir).absolutePath());
    std::set<QString> folders;
    for (const Job& job : jobs)
        for (QString dir = QDir::cleanPath(job.outputDir); dir.startsWith(out + '/'); dir = QFileInfo(dir).path())
            folders.insert(resolvedPath(dir));
    return folders;
}

// No report named on the command line goes where the invocation writes another of its files:
// results.json, the page, a run's folder or one that holds run folders, or a run's file in a
// run folder under --out, any of which would replace it or be replaced. False once a mistake
// was named.
bool checkReportsApart(const RunnerOptions& o, const std::deque<Job>& jobs) {
    const QString results = resolvedPath(QDir(o.outDir).filePath(kResultsFile));
    const QString page = o.noHtml ? QString() : resolvedPath(htmlReportPath(o));
    const QString out = resolvedPath(o.outDir);
    const std::set<QString> folders = runFolders(o, jobs);
    auto clash = [&](const QString& option, const QString& path, bool isPage) -> bool {
        const QString resolved = resolvedPath(path);
        QString where;
        if (resolved == results) where = "where the runner writes its results";
        else if (!isPage && resolved == page) where = "where the runner writes its page";
        else if (option != "--junit" && !o.junit.isEmpty() && resolved == resolvedPath(o.junit))
            where = "where the runner writes its JUnit report";
        else if (folders.count(resolved)) where = "a folder the runs write into";
        else if (resolved.startsWith(out + '/') &&
                 std::any_of(std::begin(kRunFiles), std::end(kRunFiles), [&](const char* f) { return QFileInfo(resolved).fileName() == f; }))
            where = "named as a run's file, inside --out, where the runs write theirs";
        if (where.isEmpty()) return false;
        printError(option.toStdString() + ' ' + path.toStdString() + ": " + where.toStdString() + "; choose another file");
        return true;
    };
    return !(!o.junit.isEmpty() && clash("--junit", o.junit, false)) && !(!o.html.isEmpty() && clash("--html", o.html, true)) &&
           !(!o.summary.isEmpty() && clash("--summary", o.summary, false)) &&
           !(!o.grades.isEmpty() && clash("--grades", o.grades, false));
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

// This shard's runs of the whole list, each scenario with each --controller, --repeat times. With
// several controllers each one's runs go into a folder of its name; a repeated run into run-1 ..
// run-N in its scenario's.
std::deque<Job> queueShard(const RunnerOptions& o, const std::vector<Job>& checked, const RunList& list) {
    std::deque<Job> mine;
    std::vector<ControllerChoice> controllers = o.controllers;
    if (controllers.empty()) controllers.emplace_back();  // each scenario's own
    const bool oneRun = list.size() == 1;
    for (const std::size_t position : list.shardRuns) {
        const std::size_t entry = list.entryOf(position);
        const ControllerChoice& controller = controllers[entry % controllers.size()];
        Job job = checked[entry / controllers.size()];
        job.controller = controller;
        job.scenario = entry;
        job.run = list.runOf(position);
        QString folder = QFileInfo(job.outputDir).fileName();
        if (controllers.size() > 1) {
            folder = QString::fromStdString(controller.name) + '/' + folder;
            job.outputDir = QDir(o.outDir).absoluteFilePath(folder);
        }
        if (o.repeat > 1) {
            const QString runFolder = "run-" + QString::number(job.run);
            folder += '/' + runFolder;
            job.outputDir = QDir(job.outputDir).filePath(runFolder);
        }
        // Runs never share exchange files: when there are several, each gets its own under --dir.
        if (!o.exchangeDir.isEmpty()) job.exchangeDir = oneRun ? o.exchangeDir : QDir(o.exchangeDir).filePath(folder);
        mine.push_back(std::move(job));
    }
    return mine;
}

// Each run's folder made and an earlier run's files removed. False once a mistake was named.
bool prepareRunFolders(const RunnerOptions& o, const std::deque<Job>& jobs) {
    return std::all_of(jobs.begin(), jobs.end(), [&o](const Job& job) { return prepareRunFolder(job.outputDir, o.scenarios); });
}

// "not started, interrupted: far (b), near": the scenarios a stop signal came before.
std::string notStartedLine(const std::vector<NotStarted>& notStarted, const RunnerOptions& o) {
    std::string line = "not started, interrupted:";
    for (std::size_t i = 0; i < notStarted.size(); ++i) {
        const NotStarted& n = notStarted[i];
        line += (i ? ", " : " ") + (o.controllers.size() > 1 ? nameWithController(n.name, n.controllerName) : n.name);
    }
    return line;
}

// What a stop signal came before, one entry for each scenario with each controller.
std::vector<NotStarted> notStartedOf(std::vector<Job> jobs) {
    // In the command line's order, as the reports name runs, whatever order they were queued in.
    std::stable_sort(jobs.begin(), jobs.end(),
                     [](const Job& a, const Job& b) { return std::pair(a.scenario, a.run) < std::pair(b.scenario, b.run); });
    std::vector<NotStarted> notStarted;
    for (const Job& job : jobs)
        notStarted.push_back({job.name, job.file.toStdString(), job.controller.name});
    return notStarted;
}

}  // namespace

int runBatch(const RunnerOptions& o) {
    BatchResult batch;
    batch.started = QDateTime::currentDateTimeUtc().toString(Qt::ISODate).toStdString();
    batch.version = TB_VERSION;
    if (o.rankBy) batch.rankBy = std::string(varName(*o.rankBy));
    QElapsedTimer wall;
    wall.start();
    // From here on a stop signal ends the invocation with kInterrupted, its reports written or
    // named as not written; the queue's own watcher takes the signals while runs go.
    StopSignals stops;

    // Everything is checked before anything runs.
    std::vector<Job> jobs;
    OutLock lock;
    std::optional<BatchResult> baseline;
    Rubric rubric;
    if (!loadJobs(o, jobs) || !readRubric(o, jobs, rubric) || !readBaseline(o, baseline) || !prepareOutputs(o, lock) ||
        !checkHtmlReport(o))
        return kUsageError;
    batch.runList = runListOf(o, jobs);
    std::deque<Job> mine = queueShard(o, jobs, *batch.runList);
    if (!checkReportsApart(o, mine) || !namesOwn(jobs) || !prepareRunFolders(o, mine)) return kUsageError;

    // The longest first, so that the batch does not wait for one that started last; the reports
    // keep the command line's order whatever order the runs end in.
    std::stable_sort(mine.begin(), mine.end(), [](const Job& a, const Job& b) { return a.longestSeconds > b.longestSeconds; });
    std::vector<NotStarted> notStarted;
    bool logsLost = false;
    bool interrupted = stops.count() > 0;
    if (interrupted) {
        notStarted = notStartedOf(std::vector<Job>(mine.begin(), mine.end()));
    } else {
        JobQueue queue(o, std::move(mine));
        batch.scenarios = queue.run();
        interrupted = queue.interrupted();
        notStarted = notStartedOf(queue.notStarted());
        logsLost = queue.logsLost();
    }
    batch.wallSeconds = static_cast<double>(wall.elapsed()) / 1000.0;
    bool reportLost = !judgeAgainstBaseline(baseline, batch.scenarios, o.artefacts) || logsLost;
    printLine(totalsLine(batch.scenarios));
    if (!notStarted.empty()) printLine(notStartedLine(notStarted, o));
    if (batch.runList->shardRuns.empty())
        printError("warning: shard " + std::to_string(o.shardIndex) + "/" + std::to_string(o.shardCount) + " has none of the " +
                   std::to_string(batch.runList->size()) + " runs: there are more shards than runs");
    if (batch.scenarios.empty()) printError("warning: no scenario ran, so these results show nothing; compare fails against them");
    printControllerMatrix(o, batch);
    if (o.annotateGithub)
        for (const std::string& line : githubAnnotations(batch)) std::printf("%s\n", line.c_str());
    std::fflush(stdout);
    if (!writeBatchReports(o, batch, notStarted, stops, rubric)) reportLost = true;
    if (interrupted || stops.count() > 0) return kInterrupted;
    return batchExitStatus(o, batch, reportLost);
}

}  // namespace tb::run
