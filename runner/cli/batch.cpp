#include "runner/cli/batch.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <csignal>
#include <sys/prctl.h>
#include <cstdio>
#include <deque>
#include <memory>
#include <set>

#include "app/bench_app.h"
#include "app/unix_signal_watcher.h"
#include "runner/run/log_tail.h"
#include "runner/report/junit_writer.h"
#include "runner/scenario/scenario_error.h"
#include "runner/scenario/scenario_loader.h"
#include "runner/report/scenario_result.h"
#include "runner/run/scenario_run.h"

namespace tb::run {

namespace {

constexpr int kUsageError = 2;
constexpr int kInterrupted = 130;

// The files a run writes into its directory; an earlier run's are removed first, nothing else.
const char* const kRunFiles[] = {"result.json", "trace.csv", "plot.png", "controller.log", "final.png", "runner.log"};

void printError(const std::string& text) { std::fprintf(stderr, "tracker-bench-run: %s\n", text.c_str()); }

LoadOptions loadOptionsFor(const RunnerOptions& o) {
    LoadOptions load;
    if (!o.controller.isEmpty())
        load.controller = parseControllerCommand(o.controller.toStdString(), QDir::currentPath().toStdString());
    return load;
}

// Whether files can be created in `dir` (made if missing).
bool writableDirectory(const QString& dir, QString* why) {
    if (!QDir().mkpath(dir)) {
        *why = "cannot create " + dir;
        return false;
    }
    QFile probe(QDir(dir).filePath(".tracker-bench-run-probe"));
    if (!probe.open(QIODevice::WriteOnly)) {
        *why = "cannot write into " + dir + ": " + probe.errorString();
        return false;
    }
    probe.remove();
    return true;
}

bool writableFile(const QString& path, QString* why) {
    const bool existed = QFileInfo::exists(path);
    QFile f(path);
    if (!f.open(QIODevice::Append)) {
        *why = "cannot write " + path + ": " + f.errorString();
        return false;
    }
    f.close();
    if (!existed) f.remove();
    return true;
}

struct Job {
    QString file;
    std::string name;
    QString outputDir;
    QString exchangeDir;
};

// Runs the jobs in child processes, at most `parallel` at once, without polling: the event
// loop sleeps until a child ends or a signal arrives.
class JobQueue {
public:
    JobQueue(const RunnerOptions& o, std::deque<Job> jobs) : options_(o), pending_(std::move(jobs)) {}

    std::vector<ScenarioResult> run() {
        UnixSignalWatcher stopSignals({SIGTERM, SIGINT, SIGHUP}, [this](int) { interrupt(); });
        fill();
        if (!running_.empty()) loop_.exec();
        return std::move(results_);
    }
    bool interrupted() const { return interrupted_; }

private:
    struct Running {
        Job job;
        std::unique_ptr<QProcess> process;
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
        process->setStandardOutputFile(QDir(job.outputDir).filePath("runner.log"));
        process->setStandardInputFile(QProcess::nullDevice());
        // Should the runner itself be killed, each run still stops its controller and cleans up.
        process->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
        QProcess* p = process.get();
        QObject::connect(p, &QProcess::finished, p, [this, p] { finished(p); });
        QObject::connect(p, &QProcess::errorOccurred, p, [this, p](QProcess::ProcessError e) {
            if (e == QProcess::FailedToStart) finished(p);
        });
        running_.push_back({std::move(job), std::move(process)});
        p->start();
    }

    void finished(QProcess* p) {
        auto it = std::find_if(running_.begin(), running_.end(), [p](const Running& r) { return r.process.get() == p; });
        if (it == running_.end()) return;
        Running done = std::move(*it);
        running_.erase(it);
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
            r.message = "the run ended without a result (" +
                        (p->exitStatus() == QProcess::CrashExit ? std::string("crashed")
                                                                : "exit status " + std::to_string(p->exitCode())) +
                        "); see " + QDir(done.job.outputDir).filePath("runner.log").toStdString();
            for (const QString& line : lastLogLines(QDir(done.job.outputDir).filePath("runner.log"), 3))
                r.message += "\n    " + line.toStdString();
        }
        std::printf("%s\n", summaryLine(r).c_str());
        std::fflush(stdout);
        results_.push_back(std::move(r));
        done.process.release()->deleteLater();
        fill();
    }

    void interrupt() {
        if (interrupted_) return;
        interrupted_ = true;
        // Each child stops its controller, writes its files and removes its exchange directory.
        for (const Running& r : running_) r.process->terminate();
        if (running_.empty()) loop_.quit();
    }

    const RunnerOptions& options_;
    std::deque<Job> pending_;
    std::vector<Running> running_;
    std::vector<ScenarioResult> results_;
    QEventLoop loop_;
    bool interrupted_ = false;
};

}  // namespace

int runBatch(const RunnerOptions& o) {
    // Everything is checked before anything runs.
    std::vector<Job> jobs;
    std::set<QString> names;
    try {
        const LoadOptions load = loadOptionsFor(o);
        for (const QString& file : o.scenarios) {
            const Scenario s = loadScenario(file.toStdString(), load);
            const QString base = QString::fromStdString(fileNameFor(s.name));
            QString dirName = base;
            for (int n = 2; names.count(dirName); ++n) dirName = base + "-" + QString::number(n);
            names.insert(dirName);
            jobs.push_back({file, s.name, QDir(o.outDir).absoluteFilePath(dirName), {}});
        }
    } catch (const ScenarioError& e) {
        printError(e.what());
        return kUsageError;
    } catch (const std::exception& e) {
        printError(std::string("--controller: ") + e.what());
        return kUsageError;
    }
    QString why;
    if (!writableDirectory(o.outDir, &why) || (!o.junit.isEmpty() && !writableFile(o.junit, &why))) {
        printError(why.toStdString());
        return kUsageError;
    }

    // This shard's scenarios: the K-th, (K+N)-th, ... of the command line.
    std::deque<Job> mine;
    for (qsizetype i = o.shardIndex - 1; i < static_cast<qsizetype>(jobs.size()); i += o.shardCount) {
        Job job = jobs[static_cast<std::size_t>(i)];
        if (!QDir().mkpath(job.outputDir)) {
            printError("cannot create " + job.outputDir.toStdString());
            return kUsageError;
        }
        for (const char* f : kRunFiles) QFile::remove(QDir(job.outputDir).filePath(f));
        // Runs never share exchange files: with several scenarios, each gets its own under --dir.
        if (!o.exchangeDir.isEmpty())
            job.exchangeDir = jobs.size() == 1 ? o.exchangeDir : QDir(o.exchangeDir).filePath(QFileInfo(job.outputDir).fileName());
        mine.push_back(std::move(job));
    }

    JobQueue queue(o, std::move(mine));
    const std::vector<ScenarioResult> results = queue.run();
    std::printf("%s\n", totalsLine(results).c_str());
    if (!o.junit.isEmpty()) {
        QString error;
        if (!writeJUnit(o.junit, results, &error)) printError(error.toStdString());
    }
    if (queue.interrupted()) return kInterrupted;
    for (const ScenarioResult& r : results)
        if (!isSuccess(r.verdict)) return 1;
    return 0;
}

int runOneScenario(const RunnerOptions& o) {
    ScenarioResult result;
    try {
        const Scenario s = loadScenario(o.runOne.toStdString(), loadOptionsFor(o));
        result = runScenario(s, RunSettings{o.outDir, o.exchangeDir, o.keep});
    } catch (const std::exception& e) {
        result.file = o.runOne.toStdString();
        result.verdict = ScenarioResult::Verdict::Error;
        result.message = e.what();
    }
    QString error;
    if (!saveScenarioResult(QDir(o.outDir).filePath("result.json"), result, &error)) {
        printError(error.toStdString());
        return 1;
    }
    return 0;
}

int runInteractive(const RunnerOptions& o) {
    std::unique_ptr<QTemporaryDir> fresh;
    QString dir = o.exchangeDir;
    if (dir.isEmpty()) {
        fresh = std::make_unique<QTemporaryDir>(QDir(QDir::tempPath()).filePath("tracker-bench-XXXXXX"));
        fresh->setAutoRemove(!o.keep);
        dir = fresh->path();
    } else if (!QDir().mkpath(dir)) {
        printError("cannot create " + dir.toStdString());
        return kUsageError;
    }
    dir = QDir(dir).absolutePath();
    std::printf("tracker-bench-run: exchange files in %s\n", qPrintable(dir));
    std::fflush(stdout);
    UnixSignalWatcher stopSignals({SIGTERM, SIGINT, SIGHUP}, [](int) { QApplication::closeAllWindows(); });
    BenchApp bench(dir);
    bench.run();
    return 0;
}

}  // namespace tb::run
