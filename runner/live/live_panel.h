#pragma once
// A window of its own beside the bench's, for someone watching a run: the scenario, the step it
// is at and that step's line in the file, the run's time, the tracking error, the faults acting,
// whether the sun is shaded, whether it is night, the wind, the clock the run is on, and a small
// plot of the error so far. It never covers or paints into the bench's window, so the
// bench's pixels and pictures stay the bench's own.
//
// A cycle only notes what it shows; the panel takes it up from Qt's event loop, at most
// kShownRepaintsPerSecond times a second of wall time, as a shown window repaints in lockstep.

#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>
#include <string>

#include "runner/live/error_history.h"
#include "runner/run/run_watcher.h"
#include "runner/scenario/scenario.h"

class QLabel;

namespace tb::run {

class ErrorPlot;

class LivePanel final : public QWidget, public RunWatcher {
public:
    explicit LivePanel(const Scenario& scenario);

    // Places the panel beside `window` (to its right, or to its left where the screen ends) and
    // shows it, without taking the focus from the bench.
    void benchShown(QWidget& window) override;
    void cycleDone(const RunProgress& progress) override;

    // What it shows, for tests.
    QString scenarioText() const;
    QString stepText() const;
    QString timeText() const;
    QString errorText() const;
    QString faultsText() const;
    QString shadedText() const;
    QString nightText() const;
    QString windText() const;
    QString clockText() const;
    const ErrorPlot& plot() const { return *plot_; }

private:
    void refresh();

    const Scenario& scenario_;
    ErrorHistory history_;
    RunProgress latest_;
    std::string latestFaults_;  // what latest_.faults stands for
    QTimer refreshDue_;  // runs out when the panel next shows the latest cycle
    QElapsedTimer sinceRefresh_;

    QLabel* name_;
    QLabel* step_;
    QLabel* time_;
    QLabel* error_;
    QLabel* faults_;
    QLabel* shaded_;
    QLabel* night_;
    QLabel* wind_;
    QLabel* clock_;
    ErrorPlot* plot_;
};

}  // namespace tb::run
