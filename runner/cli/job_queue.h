#pragma once
// The runs of a batch, each in a child process of its own, at most --jobs at once, without
// polling: the event loop sleeps until a child prints or ends or a signal arrives. Each run's
// line is printed as it ends.

#include <QEventLoop>
#include <QProcess>
#include <QString>
#include <QTimer>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "runner/cli/run_log.h"
#include "runner/cli/runner_options.h"
#include "runner/report/scenario_result.h"

namespace tb::run {

struct Job {
    QString file;
    std::string text;  // the file's text as it was checked: what the run runs
    std::string name;
    QString outputDir;
    QString exchangeDir;
};

class JobQueue {
public:
    JobQueue(const RunnerOptions& options, std::deque<Job> jobs);

    // Runs every job, or until a TERM, INT or HUP; the results in the order the runs ended.
    std::vector<ScenarioResult> run();

    bool interrupted() const { return interrupted_; }
    // Some run's log could not be written (each was named on stderr).
    bool logsLost() const { return logsLost_; }

private:
    struct Running {
        Job job;
        std::unique_ptr<QProcess> process;
        std::unique_ptr<RunLog> log;
    };

    void fill();
    void start(Job job);
    void finished(QProcess* p);
    void interrupt();
    void killAll();

    const RunnerOptions& options_;
    std::deque<Job> pending_;
    std::vector<Running> running_;
    std::vector<ScenarioResult> results_;
    QEventLoop loop_;
    QTimer stopGrace_;
    bool interrupted_ = false;
    bool logsLost_ = false;
};

}  // namespace tb::run
