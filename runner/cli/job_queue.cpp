#include "runner/cli/job_queue.h"

#include <QCoreApplication>
#include <QDir>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <sys/prctl.h>
#include <unistd.h>

#include "app/unix_signal_watcher.h"
#include "runner/cli/exit_status.h"
#include "runner/report/console_lines.h"
#include "runner/report/scenario_result_json.h"
#include "runner/run/scenario_run.h"

namespace tb::run {

namespace {

constexpr int kLogLinesInMessage = 3;

// How long the runs have to end after a stop signal before they are killed: longer than a run
// takes to end itself, so that only a run that cannot (stopped, or stuck in the kernel) is killed
// before it has stopped its controller and written its files.
constexpr std::chrono::milliseconds kStopGrace = kRunStopsWithin + std::chrono::seconds(2);

// How a child that left no result ended, for its message; nothing when it ended as if all was
// well, since then the missing result says it all.
std::string processEnd(const QProcess& p) {
    if (p.error() == QProcess::FailedToStart) return "; it could not be started: " + p.errorString().toStdString();
    if (p.exitStatus() == QProcess::CrashExit) return "; its process was ended by a signal";
    if (p.exitCode() != 0) return "; its process ended with exit status " + std::to_string(p.exitCode());
    return {};
}

// A scenario's ended runs, taken in the order they were started; none are left in `runs`.
RepeatSummary summaryOf(std::vector<std::pair<int, ScenarioResult>>& runs) {
    std::sort(runs.begin(), runs.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<ScenarioResult> results;
    for (auto& run : runs) results.push_back(std::move(run.second));
    runs.clear();
    return RepeatSummary(std::move(results));
}

// A run as its lines call it: with several controllers the run's follows the scenario's,
// "steady (alice)".
std::string runName(const std::string& scenario, const std::string& controller, const RunnerOptions& o) {
    return o.controllers.size() > 1 ? nameWithController(scenario, controller) : scenario;
}

// A console line, which begins with the scenario's name, with the run's name in its place.
std::string withController(std::string line, const ScenarioResult& r, const RunnerOptions& o) {
    return line.replace(0, r.name.size(), runName(r.name, r.controllerName, o));
}

}  // namespace

JobQueue::JobQueue(const RunnerOptions& options, std::deque<Job> jobs) : options_(options), pending_(std::move(jobs)) {
    for (const Job& job : pending_) {
        if (job.scenario >= ended_.size()) {
            ended_.resize(job.scenario + 1);
            queued_.resize(job.scenario + 1, 0);
            firstRun_.resize(job.scenario + 1, 0);
        }
        if (queued_[job.scenario]++ == 0) firstRun_[job.scenario] = job.run;
    }
    if (board_) board_->setRuns(pending_.size());
    stopGrace_.setSingleShot(true);
    stopGrace_.setInterval(kStopGrace);
    QObject::connect(&stopGrace_, &QTimer::timeout, [this] { killAll(); });
}

std::vector<RepeatSummary> JobQueue::run() {
    UnixSignalWatcher stopSignals({SIGTERM, SIGINT, SIGHUP}, [this](int) { interrupt(); });
    fill();
    if (!running_.empty()) loop_.exec();
    for (std::size_t scenario = 0; scenario < ended_.size(); ++scenario)
        if (!ended_[scenario].empty()) summaries_.emplace_back(scenario, summaryOf(ended_[scenario]));
    std::stable_sort(summaries_.begin(), summaries_.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<RepeatSummary> inOrder;
    for (auto& [scenario, summary] : summaries_) inOrder.push_back(std::move(summary));
    summaries_.clear();
    return inOrder;
}

std::vector<Job> JobQueue::notStarted() const {
    // A scenario's runs are queued in a row and started in order: its first still waiting means
    // all of them are.
    std::vector<Job> jobs;
    for (const Job& job : pending_)
        if (job.run == firstRun_[job.scenario]) jobs.push_back(job);
    return jobs;
}

void JobQueue::fill() {
    while (!interrupted_ && !pending_.empty() && static_cast<int>(running_.size()) < options_.jobs) {
        start(std::move(pending_.front()));
        pending_.pop_front();
    }
    if (running_.empty()) loop_.quit();
}

void JobQueue::start(Job job) {
    auto process = std::make_unique<QProcess>();
    QStringList args{"--run-one", job.file, "--out", job.outputDir};
    if (!job.exchangeDir.isEmpty()) args << "--dir" << job.exchangeDir;
    if (!job.controller.command.empty())
        args << "--controller" << QString::fromStdString(controllerArgument(job.controller));
    args << sharedRunArguments(options_);
    const ProgressBoard::Key key{job.scenario, job.run};
    std::unique_ptr<ProgressPipe> progress;
    if (board_) {
        progress = std::make_unique<ProgressPipe>([this, key](const ProgressReport& r) { board_->update(key, r); });
        if (progress->isOpen()) args << "--progress-fd" << QString::number(progress->childEnd());
        else progress.reset();
    }
    process->setProgram(QCoreApplication::applicationFilePath());
    process->setArguments(args);
    process->setProcessChannelMode(QProcess::MergedChannels);
    // Should the runner itself be killed, each run still stops its controller and cleans up;
    // also when the runner was gone before the child could ask to be told.
    process->setChildProcessModifier([runner = ::getpid(), progressFd = progress ? progress->childEnd() : -1] {
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (::getppid() != runner) ::_exit(kInterrupted);
        if (progressFd >= 0) ProgressPipe::keepAcrossExec(progressFd);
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
    if (progress) {
        // Named as the run's result line will name it.
        std::string name = runName(job.name, job.controller.name, options_);
        if (options_.repeat > 1) name += " run " + std::to_string(job.run) + "/" + std::to_string(options_.repeat);
        board_->add(key, std::move(name));
        QObject::connect(p, &QProcess::started, p, [pipe = progress.get()] { pipe->childStarted(); });
    }
    running_.push_back({std::move(job), std::move(process), std::move(log), std::move(progress)});
    p->start();
    // The child reads its scenario from stdin; the event loop hands it over.
    p->write(text);
    p->closeWriteChannel();
}

void JobQueue::finished(QProcess* p) {
    auto it = std::find_if(running_.begin(), running_.end(), [p](const Running& r) { return r.process.get() == p; });
    if (it == running_.end()) return;
    Running done = std::move(*it);
    running_.erase(it);
    if (done.progress) board_->remove({done.job.scenario, done.job.run});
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
        r.failureKind = kErrorKind;
        r.message = "the run left no result: " + why.toStdString() + processEnd(*p) + "; see " +
                    QDir(done.job.outputDir).filePath("runner.log").toStdString();
        for (const QString& line : done.log->lastLines(kLogLinesInMessage)) r.message += "\n    " + line.toStdString();
        if (!done.job.controller.command.empty()) r.controller = done.job.controller.command;
    }
    // The child knows the command; which of the invocation's controllers it was, only the batch.
    r.controllerName = done.job.controller.name;
    const int runs = options_.repeat;
    printLine(withController(runs > 1 ? runLine(r, done.job.run, runs) : summaryLine(r), r, options_));
    std::fflush(stdout);
    if (!done.log->error().isEmpty()) {
        printError(done.log->error().toStdString());
        logsLost_ = true;
    }
    collect(done.job, std::move(r));
    done.process.release()->deleteLater();
    fill();
}

// Once a scenario's last run has ended, its runs in their order are its summary.
void JobQueue::collect(const Job& job, ScenarioResult r) {
    auto& runs = ended_[job.scenario];
    runs.emplace_back(job.run, std::move(r));
    if (static_cast<int>(runs.size()) < queued_[job.scenario]) return;
    summaries_.emplace_back(job.scenario, summaryOf(runs));
    if (options_.repeat > 1) {
        const RepeatSummary& summary = summaries_.back().second;
        printLine(withController(repeatLine(summary), summary.representative(), options_));
        std::fflush(stdout);
    }
}

// Each child stops its controller, writes its files and removes its exchange directory; one that
// has not ended after the grace period, or at a second stop signal, is killed (its controller
// then goes with it).
void JobQueue::interrupt() {
    if (interrupted_) {
        killAll();
        return;
    }
    interrupted_ = true;
    for (const Running& r : running_) r.process->terminate();
    if (running_.empty()) loop_.quit();
    else stopGrace_.start();
}

void JobQueue::killAll() {
    for (const Running& r : running_) r.process->kill();
}

}  // namespace tb::run
