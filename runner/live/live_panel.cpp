/*
 * Shows a run's latest state as a form of labels above an error plot. cycleDone() stores the
 * progress and adds its error to the history, then arms a single-shot timer unless one is already
 * running; the timer's refresh() turns the stored state into text and asks the plot to repaint.
 * Cycles that come faster than the refreshes therefore overwrite each other in the labels, while
 * the plot's history takes in each one. The scenario is held by reference and must outlive the
 * panel.
 */
#include "runner/live/live_panel.h"

#include <QFormLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "runner/live/error_plot.h"
#include "runner/live/progress_report.h"
#include "runner/run/window_painting.h"
#include "runner/text/text.h"

namespace tb::run {

namespace {

// Between the bench's window and the panel, px.
constexpr int kGap = 8;
// Wide enough for the plot; fixed, so that a longer step's text wraps instead of resizing the
// window while someone watches it.
constexpr int kPanelWidth = 360;

// Plain text, so that a name or step holding markup characters is shown as written.
QLabel* valueLabel(QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

}  // namespace

LivePanel::LivePanel(const Scenario& scenario) : scenario_(scenario) {
    setWindowTitle(QString::fromStdString("tracker-bench-run: " + scenario.name));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFixedWidth(kPanelWidth);
    name_ = valueLabel(this);
    QFont bold = name_->font();
    bold.setBold(true);
    name_->setFont(bold);
    name_->setText(QString::fromStdString(scenario.name));
    step_ = valueLabel(this);
    time_ = valueLabel(this);
    error_ = valueLabel(this);
    faults_ = valueLabel(this);
    shaded_ = valueLabel(this);
    night_ = valueLabel(this);
    wind_ = valueLabel(this);
    clock_ = valueLabel(this);
    clock_->setText(scenario.clock == RunClock::Lockstep ? QStringLiteral("lockstep (simulated time)")
                                                         : QStringLiteral("real (the wall clock)"));
    plot_ = new ErrorPlot(history_, scenario.acquired, this);

    auto* values = new QFormLayout;
    values->addRow(QStringLiteral("Step"), step_);
    values->addRow(QStringLiteral("Time"), time_);
    values->addRow(QStringLiteral("Error"), error_);
    values->addRow(QStringLiteral("Faults"), faults_);
    values->addRow(QStringLiteral("Shaded"), shaded_);
    values->addRow(QStringLiteral("Night"), night_);
    values->addRow(QStringLiteral("Wind"), wind_);
    values->addRow(QStringLiteral("Clock"), clock_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(name_);
    layout->addLayout(values);
    layout->addWidget(plot_);
    // Stands until the first refresh(), which the first cycle brings about.
    step_->setText(QStringLiteral("starting"));
    refreshDue_.setSingleShot(true);
    refreshDue_.setTimerType(Qt::PreciseTimer);  // a coarse timer may run out a little early
    connect(&refreshDue_, &QTimer::timeout, this, &LivePanel::refresh);
}

void LivePanel::benchShown(QWidget& window) {
    // Settles the size before the panel is shown, since the placing below relies on width().
    adjustSize();
    const QRect bench = window.frameGeometry();
    // QRect::right() is the last pixel inside the rectangle, hence the + 1 here and in the test
    // against the screen's edge.
    QPoint place(bench.right() + 1 + kGap, bench.top());
    if (const QScreen* screen = window.screen()) {
        const QRect room = screen->availableGeometry();
        const int leftOfBench = bench.left() - kGap - width();
        // On a screen 1920 px wide, a bench from 1000 to 1799 would put the panel at 1808, ending
        // at 2168, so it goes to 1000 - 8 - 360 = 632 instead. Where the left has no room either,
        // it stays on the right, partly off the screen.
        if (place.x() + width() > room.right() + 1 && leftOfBench >= room.left()) place.setX(leftOfBench);
    }
    move(place);
    show();
}

void LivePanel::cycleDone(const RunProgress& progress) {
    latest_ = progress;
    // The panel's own copy of the text is rewritten only when the faults change; refresh() reads
    // that copy.
    if (progress.faults != latestFaults_) latestFaults_ = progress.faults;
    latest_.faults = latestFaults_;
    history_.add(progress.time, progress.error);
    // The pending refresh will show this cycle, as it reads latest_ only when it runs. Starting
    // the timer again here would push it back at each cycle, and fast cycles could keep it from
    // ever running out.
    if (refreshDue_.isActive()) return;
    // Before the first refresh a whole interval counts as past, so the first cycle is shown
    // without delay. If the interval were 50 ms, a refresh 20 ms ago would mean waiting 30 more,
    // and one 70 ms ago a wait of 0, which still goes through the event loop.
    const qint64 sinceLast = sinceRefresh_.isValid() ? sinceRefresh_.elapsed() : kShownRepaintInterval.count();
    refreshDue_.start(std::max<qint64>(0, kShownRepaintInterval.count() - sinceLast));
}

void LivePanel::refresh() {
    sinceRefresh_.start();
    const ProgressReport r = reportOf(scenario_, latest_);
    std::string step = std::to_string(r.step) + " of " + std::to_string(r.steps);
    // The index runs from 0 and equals the number of steps once all are done, so it must be
    // checked before it is used. A scenario without steps shows just "0 of 0".
    if (latest_.step < scenario_.steps.size())
        step += ", line " + std::to_string(r.line) + ": " + describe(scenario_.steps[latest_.step]);
    else if (r.steps > 0) step += ", all done";
    step_->setText(QString::fromStdString(step));
    time_->setText(QString::fromStdString(numberText(r.time, 1) + " s"));
    error_->setText(QString::fromStdString(std::isnan(r.error) ? "n/a" : numberText(r.error, 1) + " px"));
    faults_->setText(latestFaults_.empty() ? QStringLiteral("none") : QString::fromStdString(latestFaults_));
    shaded_->setText(latest_.shaded ? QStringLiteral("yes, the sun is behind the cloud") : QStringLiteral("no"));
    night_->setText(latest_.night ? QStringLiteral("yes") : QStringLiteral("no"));
    wind_->setText(latest_.wind ? QStringLiteral("on") : QStringLiteral("off"));
    plot_->update();
}

// These read the labels, so they tell what the last refresh() wrote, which may lag behind the last
// cycleDone().
QString LivePanel::scenarioText() const { return name_->text(); }
QString LivePanel::stepText() const { return step_->text(); }
QString LivePanel::timeText() const { return time_->text(); }
QString LivePanel::errorText() const { return error_->text(); }
QString LivePanel::faultsText() const { return faults_->text(); }
QString LivePanel::shadedText() const { return shaded_->text(); }
QString LivePanel::nightText() const { return night_->text(); }
QString LivePanel::windText() const { return wind_->text(); }
QString LivePanel::clockText() const { return clock_->text(); }

}  // namespace tb::run
