#include "runner/cli/batch.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <deque>
#include <memory>
#include <set>
#include <sys/prctl.h>
#include <unistd.h>

#include "app/unix_signal_watcher.h"
#include "runner/cli/exit_status.h"
#include "runner/cli/out_lock.h"
#include "runner/cli/output_paths.h"
#include "runner/cli/run_log.h"
#include "runner/cli/scenario_text.h"
#include "runner/report/console_lines.h"
#include "runner/report/junit_writer.h"
#include "runner/report/result_json.h"
#include "runner/scenario/scenario_error.h"
#include "runner/scenario/scenario_loader.h"

namespace tb::run {

namespace {

constexpr int kLogLinesInMessage = 3;

// How long the runs have to end after a stop signal before they are killed: enough for a run to
// stop even a controller that ignores TERM and to write its files.
constexpr std::chrono::milliseconds kStopGrace{5000};

// The files a run writes into its directory; an earlier run's are removed first, nothing else.
const char* const kRunFiles[] = {"result.json", "trace.csv", "plot.png", "controller.log", "final.png", "runner.log"};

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

// How a child that left no result ended, for its message; nothing when it ended as if all was
// well, since then the missing result says it all.
std::string processEnd(const QProcess& p) {
    if (p.error() == QProcess::FailedToStart) return "; it could not be started: " + p.errorString().toStdString();
    if (p.exitStatus() == QProcess::CrashExit) return "; its process was ended by a signal";
    if (p.exitCode() != 0) return "; its process ended with exit status " + std::to_string(p.exitCode());
    return {};
}

struct Job {
    QString file;
    std::string text;  // the file's text as it was checked: what the run runs
    std::string name;
    QString outputDir;
    QString exchangeDir;
};

// Runs the jobs in child processes, at most `parallel` at once, without polling: the event
// loop sleeps until a child ends or a signal arrives.
class JobQueue {
public:
    JobQueue(const RunnerOptions& o, std::deque<Job> jobs) : options_(o), pending_(std::move(jobs)) {
        stopGrace_.setSingleShot(true);
        stopGrace_.setInterval(kStopGrace);
        QObject::connect(&stopGrace_, &QTimer::timeout, [this] { killAll(); });
    }

    std::vector<ScenarioResult> run() {
        UnixSignalWatcher stopSignals({SIGTERM, SIGINT, SIGHUP}, [this](int) { interrupt(); });
        fill();
        if (!running_.empty()) loop_.exec();
        return std::move(results_);
    }
    bool interrupted() const { return interrupted_; }
    // Some run's log could not be written (each was named on stderr).
    bool logsLost() const { return logsLost_; }

private:
    struct Running {
        Job job;
        std::unique_ptr<QProcess> process;
        std::unique_ptr<RunLog> log;
    };

    void fill() {
        while (!interrupted_ && !pending_.empty() && static_cast<int>(running_.size()) < options_.jobs) {
            start(std::move(pending_.front()));
            pending_.pop_front();
        }
        if (running_.empty()) loop_.quit();
    }

    void start(Job job) {
        auto process = std::make_unique<QProcess>();
        QStringList args{"--run-one", job.file, "--out", job.outputDir};
        if (!job.exchangeDir.isEmpty()) args << "--dir" << job.exchangeDir;
        if (!options_.controller.isEmpty()) args << "--controller" << options_.controller;
        if (options_.keep) args << "--keep";
        if (options_.show) args << "--show";
        process->setProgram(QCoreApplication::applicationFilePath());
        process->setArguments(args);
        process->setProcessChannelMode(QProcess::MergedChannels);
        // Should the runner itself be killed, each run still stops its controller and cleans up;
        // also when the runner was gone before the child could ask to be told.
        process->setChildProcessModifier([runner = ::getpid()] {
            ::prctl(PR_SET_PDEATHSIG, SIGTERM);
            if (::getppid() != runner) ::_exit(kInterrupted);
        });
        QProcess* p = process.get();
        auto log = std::make_unique<RunLog>(QDir(job.outputDir).filePath("runner.log"));
        QObject::connect(p, &QProcess::readyReadStandardOutput, p,
                         [p, log = log.get()] { log->append(p->readAllStandardOutput()); });
        QObject::connect(p, &QProcess::finished, p, [this, p] { finished(p); });
        QObject::connect(p, &QProcess::errorOccurred, p, [this, p](QProcess::ProcessError e) {
            if (e == QProcess::FailedToStart) finished(p);
        });
        const QByteArray text = QByteArray::fromStdString(job.text);
        running_.push_back({std::move(job), std::move(process), std::move(log)});
        p->start();
        // The child reads its scenario from stdin; the event loop hands it over.
        p->write(text);
        p->closeWriteChannel();
    }

    void finished(QProcess* p) {
        auto it = std::find_if(running_.begin(), running_.end(), [p](const Running& r) { return r.process.get() == p; });
        if (it == running_.end()) return;
        Running done = std::move(*it);
        running_.erase(it);
        done.log->append(p->readAllStandardOutput());
        QString why;
        const auto loaded = loadScenarioResult(QDir(done.job.outputDir).filePath("result.json"), &why);
        ScenarioResult r;
        if (loaded) {
            r = *loaded;
        } else {
            r.name = done.job.name;
            r.file = done.job.file.toStdString();
            r.outputDir = done.job.outputDir.toStdString();
            r.verdict = ScenarioResult::Verdict::Error;
            r.message = "the run left no result: " + why.toStdString() + processEnd(*p) + "; see " +
                        QDir(done.job.outputDir).filePath("runner.log").toStdString();
            for (const QString& line : done.log->lastLines(kLogLinesInMessage)) r.message += "\n    " + line.toStdString();
        }
        std::printf("%s\n", summaryLine(r).c_str());
        std::fflush(stdout);
        if (!done.log->error().isEmpty()) {
            printError(done.log->error().toStdString());
            logsLost_ = true;
        }
        results_.push_back(std::move(r));
        done.process.release()->deleteLater();
        fill();
    }

    // Each child stops its controller, writes its files and removes its exchange directory; one
    // that has not ended after the grace period, or at a second stop signal, is killed (its
    // controller then goes with it).
    void interrupt() {
        if (interrupted_) {
            killAll();
            return;
        }
        interrupted_ = true;
        for (const Running& r : running_) r.process->terminate();
        if (running_.empty()) loop_.quit();
        else stopGrace_.start();
    }
    void killAll() {
        for (const Running& r : running_) r.process->kill();
    }

    const RunnerOptions& options_;
    std::deque<Job> pending_;
    std::vector<Running> running_;
    std::vector<ScenarioResult> results_;
    QEventLoop loop_;
    QTimer stopGrace_;
    bool interrupted_ = false;
    bool logsLost_ = false;
};

}  // namespace

int runBatch(const RunnerOptions& o) {
    // Everything is checked before anything runs.
    std::vector<Job> jobs;
    std::set<QString> names;
    try {
        const LoadOptions load = loadOptionsFor(o);
        for (const QString& file : o.scenarios) {
            std::string text = readScenarioText(file);
            const Scenario s = loadScenarioText(text, file.toStdString(), load);
            const QString base = QString::fromStdString(fileNameFor(s.name));
            QString dirName = base;
            for (int n = 2; names.count(dirName); ++n) dirName = base + "-" + QString::number(n);
            names.insert(dirName);
            jobs.push_back({file, std::move(text), s.name, QDir(o.outDir).absoluteFilePath(dirName), {}});
        }
    } catch (const ScenarioError& e) {
        printError(e.what());
        return kUsageError;
    } catch (const std::exception& e) {
        printError(std::string("--controller: ") + e.what());
        return kUsageError;
    }
    // --out is this invocation's alone from here on; taking the lock also shows that files can
    // be written there.
    QString why;
    if (!makeDirectory(o.outDir, &why)) {
        printError("--out " + o.outDir.toStdString() + ": " + why.toStdString());
        return kUsageError;
    }
    OutLock lock;
    if (!lock.take(o.outDir, &why)) {
        printError(why.toStdString());
        return kUsageError;
    }
    if (!o.junit.isEmpty()) {
        if (const QString problem = junitProblem(o.junit, o.scenarios); !problem.isEmpty()) {
            printError("--junit " + o.junit.toStdString() + ": " + problem.toStdString());
            return kUsageError;
        }
    }

    // This shard's scenarios: the K-th, (K+N)-th, ... of the command line.
    std::deque<Job> mine;
    for (qsizetype i = o.shardIndex - 1; i < static_cast<qsizetype>(jobs.size()); i += o.shardCount) {
        Job job = jobs[static_cast<std::size_t>(i)];
        if (!makeDirectory(job.outputDir, &why)) {
            printError("cannot create " + job.outputDir.toStdString() + ": " + why.toStdString());
            return kUsageError;
        }
        for (const char* f : kRunFiles) {
            const QString earlier = QDir(job.outputDir).filePath(f);
            QString problem = earlierRunFileProblem(earlier);
            for (const QString& scenario : o.scenarios)
                if (problem.isEmpty() && sameFile(earlier, scenario)) problem = "the scenario file " + scenario;
            if (!problem.isEmpty()) {
                printError(earlier.toStdString() + ": " + problem.toStdString() +
                           ", where a run writes its file; remove it or choose another --out");
                return kUsageError;
            }
            QFile::remove(earlier);
        }
        // Runs never share exchange files: with several scenarios, each gets its own under --dir.
        if (!o.exchangeDir.isEmpty())
            job.exchangeDir = jobs.size() == 1 ? o.exchangeDir : QDir(o.exchangeDir).filePath(QFileInfo(job.outputDir).fileName());
        mine.push_back(std::move(job));
    }

    JobQueue queue(o, std::move(mine));
    const std::vector<ScenarioResult> results = queue.run();
    std::printf("%s\n", totalsLine(results).c_str());
    bool reportLost = queue.logsLost();
    if (!o.junit.isEmpty()) {
        QString error;
        if (!writeJUnit(o.junit, results, &error)) {
            printError("the JUnit report could not be written: " + error.toStdString());
            reportLost = true;
        }
    }
    if (queue.interrupted()) return kInterrupted;
    if (reportLost) return kSomeFailed;
    for (const ScenarioResult& r : results)
        if (!isSuccess(r.verdict)) return kSomeFailed;
    return kAllPassed;
}

}  // namespace tb::run
