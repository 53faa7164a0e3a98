#include "runner/run/scenario_run.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <csignal>
#include <cstdio>
#include <memory>

#include "app/bench_app.h"
#include "app/unix_signal_watcher.h"
#include "runner/run/bench_actions.h"
#include "runner/run/controller_process.h"
#include "runner/run/cycle_sampler.h"
#include "runner/faults/fault_injector.h"
#include "runner/plot/plot.h"
#include "runner/plot/plot_data.h"
#include "runner/faults/recording_link.h"
#include "runner/run/step_runner.h"
#include "runner/report/trace_writer.h"
#include "ui/view/form_window.h"

namespace tb::run {

namespace {

constexpr int kLogLinesInReport = 5;

// The exchange directory: the one given, or a fresh one under $TMPDIR.
struct ExchangeDirectory {
    std::unique_ptr<QTemporaryDir> fresh;
    QString path;
    QString error;

    ExchangeDirectory(const RunSettings& settings) {
        if (!settings.exchangeDir.isEmpty()) {
            path = QDir(settings.exchangeDir).absolutePath();
            if (!QDir().mkpath(path)) error = "cannot create the exchange directory " + path;
            return;
        }
        fresh = std::make_unique<QTemporaryDir>(QDir(QDir::tempPath()).filePath("tracker-bench-run-XXXXXX"));
        if (!fresh->isValid()) {
            error = "cannot create an exchange directory under " + QDir::tempPath() + ": " + fresh->errorString();
            return;
        }
        fresh->setAutoRemove(!settings.keep);
        path = fresh->path();
        if (settings.keep) std::printf("exchange directory kept: %s\n", qPrintable(path));
    }
};

void applyStart(const StartSettings& start, BenchActions& actions, std::string& problem) {
    if (start.speed) actions.setSpeed(*start.speed);
    actions.clickSun(start.sunClicks);
    if (start.cloud) problem = actions.dropCloud(*start.cloud);
    if (start.wind) actions.setWind(*start.wind);
}

// The plot's fault bands: one per fault, from the first cycle it acts in to the first it no
// longer does.
class FaultBands {
public:
    void update(const FaultInjector& faults, double time, PlotData& plot) {
        for (int t = 0; t < kFaultTargetCount; ++t) {
            const auto& now = faults.active(static_cast<FaultTarget>(t));
            auto& open = open_[static_cast<std::size_t>(t)];
            if (open && now && open->fault == *now) continue;
            if (open) plot.addFaultInterval(faultText(open->fault), open->from, time);
            open.reset();
            if (now) open = Band{*now, time};
        }
    }
    void finish(PlotData& plot) {
        for (auto& open : open_)
            if (open) plot.addFaultInterval(faultText(open->fault), open->from);
    }

private:
    struct Band {
        Fault fault;
        double from;
    };
    std::array<std::optional<Band>, kFaultTargetCount> open_;
};

std::string joinLines(const QStringList& lines) {
    std::string text;
    for (const QString& l : lines) text += "\n    " + l.toStdString();
    return text;
}

}  // namespace

ScenarioResult runScenario(const Scenario& scenario, const RunSettings& settings) {
    QElapsedTimer wall;
    wall.start();
    ScenarioResult result;
    result.name = scenario.name;
    result.file = scenario.file.string();
    result.outputDir = settings.outputDir.toStdString();
    result.verdict = ScenarioResult::Verdict::Error;
    const QDir out(settings.outputDir);

    ExchangeDirectory exchange(settings);
    if (!exchange.error.isEmpty()) {
        result.message = exchange.error.toStdString();
        return result;
    }

    RecordingLink link(exchange.path.toStdString());
    FaultInjector faults(link);
    std::unique_ptr<BenchApp> bench;
    BenchActions* actionsPtr = nullptr;
    bool interrupted = false;
    UnixSignalWatcher stopSignals({SIGTERM, SIGINT, SIGHUP}, [&](int) {
        interrupted = true;
        if (bench) bench->window().close();
    });
    std::string failure;
    // Start-up as the user would do it: the bench opens, and the scenario's settings are made.
    auto startBench = [&] {
        bench.reset();
        bench = std::make_unique<BenchApp>(faults.link());
        faults.attach(bench->form());
        bench->setSunTicksPerTick(scenario.sunSpeed);
        if (actionsPtr) actionsPtr->rebind(*bench);
        bench->window().show();
        bench->form().prologue();
    };
    startBench();
    BenchActions actions(*bench, settings.outputDir, faults);
    actionsPtr = &actions;
    applyStart(scenario.start, actions, failure);

    const QString logPath = out.filePath("controller.log");
    auto controller = std::make_unique<ControllerProcess>();
    auto startController = [&] {
        if (!scenario.controller) return;
        const std::vector<std::string> argv = scenario.controller->argv(exchange.path.toStdString());
        QStringList arguments;
        for (std::size_t i = 1; i < argv.size(); ++i) arguments << QString::fromStdString(argv[i]);
        if (!controller->start(QString::fromStdString(argv[0]), arguments, exchange.path, logPath))
            failure = "the controller could not be started: " + controller->error().toStdString();
    };
    if (failure.empty()) startController();

    TraceWriter trace(out.filePath("trace.csv"));
    static constexpr std::string_view kExtraColumns[] = {"faults"};
    trace.writeHeader(kExtraColumns);
    PlotData plot(scenario.acquired);
    FaultBands faultBands;
    unsigned faultsSeen = faults.generation();
    std::string rowFaultsText;  // copied when the faults change, since the steps change them
    std::string_view rowFaults[] = {rowFaultsText};
    CycleSampler sampler(scenario.acquired);
    StepRunner steps(scenario.steps, actions);
    Sample sample;
    QElapsedTimer clock;
    long cycle = 0;

    while (failure.empty() && bench->form().state().Running) {
        Form1& form = bench->form();
        if (cycle == 0) clock.start();
        const double time = static_cast<double>(clock.nsecsElapsed()) / 1e9;
        // The faults that act in this cycle: those the steps left after the cycle before.
        if (faults.generation() != faultsSeen) {
            faultsSeen = faults.generation();
            faultBands.update(faults, time, plot);
            rowFaultsText = faults.activeText();
            rowFaults[0] = rowFaultsText;
        }
        form.cycle();
        ++cycle;
        sampler.sample(form.state(), bench->model(), link, faults, cycle, time, sample);
        const StepRunner::Outcome outcome = steps.afterCycle(sample);
        const std::string marks = actions.takeMarks();
        trace.writeRow(sample, rowFaults, marks);
        if (!marks.empty()) plot.addMark(time, marks);
        addToPlot(plot, time, sample);
        if (outcome != StepRunner::Outcome::Running) break;
        if (scenario.controller && controller->hasExited()) {
            failure = "the controller ended before the scenario did (" + controller->exitDescription().toStdString() +
                      ")" + joinLines(ControllerProcess::lastLines(logPath, kLogLinesInReport));
            break;
        }
        if (const auto restart = actions.takeRestart()) {
            if (*restart == RestartTarget::Controller) {
                controller->kill();
                controller = std::make_unique<ControllerProcess>();
                startController();
            } else {
                startBench();
                sampler.benchRestarted();
                applyStart(scenario.start, actions, failure);
            }
            if (!failure.empty()) break;
            continue;  // the new bench, or the new controller, starts with a cycle
        }
        form.waitForTick();
    }
    controller->stop();
    faultBands.finish(plot);

    bench->window().grab().save(out.filePath("final.png"));
    if (!trace.close()) failure += (failure.empty() ? "" : "; ") + std::string("the trace could not be written");
    QString plotError;
    if (!renderPlot(plot, QString::fromStdString(scenario.name), out.filePath("plot.png"), &plotError) &&
        failure.empty())
        failure = "the plot could not be written: " + plotError.toStdString();

    result.figures = sampler.figures().named();
    result.faults = faults.applied();
    result.wallSeconds = static_cast<double>(wall.elapsed()) / 1000;
    using V = ScenarioResult::Verdict;
    if (interrupted) {
        result.message = "interrupted";
    } else if (steps.outcome() == StepRunner::Outcome::Failed) {
        result.verdict = V::Fail;
        result.failedStep = steps.failedIndex();
        result.failedLine = scenario.steps[static_cast<std::size_t>(steps.failedIndex())].pos.line;
        result.message = describe(scenario.steps[static_cast<std::size_t>(steps.failedIndex())]) + ": " +
                         steps.message();
    } else if (!failure.empty()) {
        result.verdict = V::Fail;
        result.message = failure;
    } else if (steps.outcome() == StepRunner::Outcome::Passed) {
        result.verdict = V::Pass;
    } else {
        result.message = "the bench's window was closed before the scenario ended";
    }
    if (scenario.expectFailure) {
        if (result.verdict == V::Fail) result.verdict = V::ExpectedFailure;
        else if (result.verdict == V::Pass) {
            result.verdict = V::UnexpectedPass;
            result.message = "passed, but the scenario is marked expect-failure";
        }
    }
    return result;
}

}  // namespace tb::run
