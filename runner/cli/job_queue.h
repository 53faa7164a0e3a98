#pragma once
// The runs of a batch, each in a child process of its own, at most --jobs at once, without
// polling: the event loop sleeps until a child prints or ends or a signal arrives. Each run's
// line is printed as it ends and, with --repeat, a scenario's line over its runs once the last
// of them has ended.

#include <QEventLoop>
#include <QProcess>
#include <QString>
#include <QTimer>
#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "runner/cli/run_log.h"
#include "runner/cli/runner_options.h"
#include "runner/live/progress_board.h"
#include "runner/live/progress_pipe.h"
#include "runner/report/repeat_summary.h"
#include "runner/report/scenario_result.h"
#include "runner/scenario/controller_choice.h"

namespace tb::run {

struct Job {
    QString file;
    std::string text;  // the file's text as it was checked: what the run runs
    std::string name;
    QString outputDir;
    QString exchangeDir;
    ControllerChoice controller;  // the --controller it runs with; no command: the scenario's own
    std::size_t scenario = 0;  // which of the invocation's scenarios with their controllers, from 0
    int run = 1;               // which of its --repeat runs, from 1 (a shard may have only some)
    double longestSeconds = 0;  // the longest its scenario can last in its own time
};

class JobQueue {
public:
    JobQueue(const RunnerOptions& options, std::deque<Job> jobs);

    // Runs every job, or until a TERM, INT or HUP. Each scenario's runs, in the order of the
    // jobs' `scenario` whatever order they ended in, so that every report of the same jobs
    // lists them alike; a scenario whose runs were cut short by a stop has those that ended,
    // and one with no run that ended is left out.
    std::vector<RepeatSummary> run();

    bool interrupted() const { return interrupted_; }
    // After run(): the first job of each scenario none of whose runs here was started, as a stop
    // signal came before them, in their order.
    std::vector<Job> notStarted() const;
    // Some run's log could not be written (each was named on stderr).
    bool logsLost() const { return logsLost_; }

private:
    struct Running {
        Job job;
        std::unique_ptr<QProcess> process;
        std::unique_ptr<RunLog> log;
        std::unique_ptr<ProgressPipe> progress;  // on a terminal
    };

    void fill();
    void start(Job job);
    void finished(QProcess* p);
    void collect(const Job& job, ScenarioResult r);
    void interrupt();
    void killAll();

    const RunnerOptions& options_;
    std::deque<Job> pending_;
    std::vector<Running> running_;
    // The runs of each scenario that have ended, with their run numbers, until all have.
    std::vector<std::vector<std::pair<int, ScenarioResult>>> ended_;
    // How many runs of each scenario there are here, and the number of its first.
    std::vector<int> queued_, firstRun_;
    // Each scenario's summary once its runs have ended, with its place among the jobs.
    std::vector<std::pair<std::size_t, RepeatSummary>> summaries_;
    QEventLoop loop_;
    QTimer stopGrace_;
    // The running scenarios' progress lines, when standard output is a terminal.
    const std::unique_ptr<ProgressBoard> board_ = ProgressBoard::onStandardOutput();
    bool interrupted_ = false;
    bool logsLost_ = false;
};

}  // namespace tb::run
