#include "runner/run/scenario_run.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <csignal>
#include <memory>

#include "app/bench_app.h"
#include "app/unix_signal_watcher.h"
#include "runner/faults/exchange_files_link.h"
#include "runner/faults/fault_injector.h"
#include "runner/plot/fault_bands.h"
#include "runner/plot/plot.h"
#include "runner/plot/plot_data.h"
#include "runner/plot/png_file.h"
#include "runner/report/trace_writer.h"
#include "runner/report/vcd_writer.h"
#include "runner/run/bench_actions.h"
#include "runner/run/controller_cpu.h"
#include "runner/run/controller_process.h"
#include "runner/run/cycle_sampler.h"
#include "runner/run/lockstep_pacing.h"
#include "runner/run/modbus_gateway.h"
#include "runner/run/descendants.h"
#include "runner/run/exchange_directory.h"
#include "runner/run/exchange_root.h"
#include "runner/run/failure_picture.h"
#include "runner/run/step_runner.h"
#include "runner/run/stop_deadline.h"
#include "runner/run/verdict.h"
#include "runner/run/window_painting.h"
#include "runner/text/text.h"
#include "ui/view/form_window.h"

namespace tb::run {

namespace {

constexpr int kLogLinesInReport = 5;
// Per second of the run's own time; not known before a second of it passed, so that a run that
// ends at once does not show a controller's start-up as its rate.
constexpr double kLeastRunSeconds = 1;
double perRunSecond(double amount, double runSeconds) {
    return runSeconds >= kLeastRunSeconds ? amount / runSeconds : std::nan("");
}

void setFigure(Figures& figures, Var figure, double value) {
    for (auto& [name, v] : figures)
        if (name == varName(figure)) v = value;
}

OutputBuffer::Compression compression(const RunSettings& settings) {
    return settings.compressTraces ? OutputBuffer::Compression::Gzip : OutputBuffer::Compression::None;
}

// Whether any condition of the scenario reads the figure.
bool conditionsRead(const Scenario& scenario, Var figure) {
    return std::any_of(scenario.steps.begin(), scenario.steps.end(), [figure](const Step& st) {
        return st.condition && std::find(st.condition->names().begin(), st.condition->names().end(), figure) !=
                                   st.condition->names().end();
    });
}

std::string joinLines(const QStringList& lines) {
    std::string text;
    for (const QString& l : lines) text += "\n    " + l.toStdString();
    return text;
}

// The result's name, file and folder, before anything is known of the run.
ScenarioResult blankResult(const Scenario& scenario, const RunSettings& settings) {
    ScenarioResult r;
    r.name = scenario.name;
    r.file = scenario.file.string();
    r.description = scenario.description;
    if (scenario.controller) r.controller = scenario.controller->text;
    r.tolerances = scenario.baselineTolerances;
    r.outputDir = settings.outputDir.toStdString();
    r.verdict = ScenarioResult::Verdict::Error;
    return r;
}

// One run from start to verdict. The bench and the controller may each be restarted by a step;
// everything else lives as long as the run.
class ScenarioRun {
public:
    ScenarioRun(const Scenario& scenario, const RunSettings& settings, const QString& exchangeDir)
        : scenario_(scenario),
          settings_(settings),
          out_(settings.outputDir),
          exchangeDir_(exchangeDir),
          link_(exchangeDir.toStdString()),
          faults_(link_),
          actions_(bench_, settings.outputDir, faults_),
          steps_(scenario.steps, actions_),
          sampler_(scenario.acquired, scenario.segmentMarks, scenario.countedCycles),
          trace_(out_.filePath(QString::fromStdString(traceFileName(settings.compressTraces))), compression(settings)),
          plot_(scenario.acquired),
          painting_(WindowPainting::forRun(settings.show, scenario.clock)),
          conditionsReadCpu_(conditionsRead(scenario, Var::ControllerCpu)) {
        if (scenario.clock == RunClock::Lockstep) lockstep_.emplace(exchangeDir, scenario.answerTimeout);
        if (settings.vcd)
            vcd_.emplace(out_.filePath(QString::fromStdString(waveformsFileName(settings.compressTraces))), compression(settings));
    }

    ScenarioResult run() {
        UnixSignalWatcher stopSignals({SIGTERM, SIGINT, SIGHUP}, [this](int) {
            interrupted_ = true;
            if (bench_) bench_->window().close();
        });
        const StopDeadline stuck({SIGTERM, SIGINT, SIGHUP}, kRunStopsWithin);
        // Whatever the controller starts stays below the run, daemons too, and ends with it.
        adoptOrphans();
        QTimer deadline;
        if (const RunTimeout limit = scenario_.runTimeout()) {
            deadline.setSingleShot(true);
            QObject::connect(&deadline, &QTimer::timeout, [this] { timedOut_ = true; });
            deadline.start(*limit);
        }
        setUp();
        while (!timedOut_ && failure_.empty() && problem_.empty() && filesLost_.empty() && bench_->form().state().Running && runCycle()) {}
        if (!failure_.empty()) noteFailure(failure_, nullptr);
        controller_->stop();
        // After the controller, whose last commands may still be on their way through it.
        cpu_.benchProcessesEnding(gateway_.processIds());
        gateway_.stop();
        reaped_ = endDescendants(std::chrono::milliseconds(ControllerProcess::kStopGraceMs), controller_->processId());
        writeArtefacts();
        ScenarioResult r = result();
        keepArtefacts(r);
        return r;
    }

private:
    // The bench opens, the scenario's start settings are made as a user would make them, and
    // the controller starts.
    void setUp() {
        startBench();
        if (lockstep_ && !lockstep_->error().isEmpty()) {
            problem_ = lockstep_->error().toStdString();
            return;
        }
        applyStart();
        // The run's time begins with its first cycle, whatever the start settings waited for.
        simulatedBeforeMs_ = -bench_->simulatedMs();
        if (problem_.empty()) startController();
        static constexpr std::string_view kExtraColumns[] = {"faults"};
        trace_.writeHeader(kExtraColumns);
        faultsSeen_ = faults_.generation();
    }

    void startBench() {
        // Simulated time goes on across a restart: the old bench's, and the cycle it would have
        // waited for, are behind the new one.
        if (bench_) simulatedBeforeMs_ += bench_->simulatedMs() + bench_->model().timer(TimerId::Tim).interval;
        bench_.reset();
        bench_ = std::make_unique<BenchApp>(faults_.link(), lockstep_ ? BenchClock::Simulated : BenchClock::Real);
        faults_.attach(bench_->form());
        bench_->setSunTicksPerTick(scenario_.sunSpeed);
        bench_->window().show();
        painting_.attach(bench_->window());
        for (RunWatcher* w : settings_.watchers) w->benchShown(bench_->window());
        bench_->form().prologue();
    }

    void applyStart() {
        const StartSettings& start = scenario_.start;
        if (start.speed) actions_.setSpeed(*start.speed);
        actions_.clickSun(start.sunClicks);
        // "+" and "-" show at the sun's next tick: the user waits for it before going on.
        if (start.sunClicks != 0) bench_->waitForTick(TimerId::TimSun);
        if (start.cloud) problem_ = actions_.dropCloud(*start.cloud);
        if (start.wind) actions_.setWind(*start.wind);
    }

    void startController() {
        printedBefore_ += controller_->printedBytes();
        controller_ = std::make_unique<ControllerProcess>();
        if (!scenario_.controller) return;
        QString why;
        if (!log_.isOpen() && !log_.open(settings_.outputDir, QStringLiteral("controller.log"), &why)) {
            addFileLost("the controller's log could not be written: " + why.toStdString());
            return;
        }
        if (scenario_.link != LinkKind::Files && !gateway_.isRunning() && !startGateway()) return;
        if (boardIsController()) {
            if (lockstep_) lockstep_->controllerStarted();
            return;
        }
        const std::vector<std::string> argv = scenario_.controller->argv(
            exchangeDir_.toStdString(), std::to_string(gateway_.port()), gateway_.tty().toStdString());
        QStringList arguments;
        for (std::size_t i = 1; i < argv.size(); ++i) arguments << QString::fromStdString(argv[i]);
        const QString workingDir = QString::fromStdString(scenario_.controller->workingDir.string());
        if (!controller_->start(QString::fromStdString(argv[0]), arguments, workingDir, log_))
            problem_ = "the controller could not be started: " + controller_->error().toStdString();
        if (lockstep_) lockstep_->controllerStarted();
    }

    // Once, before the first controller: the gateway it talks to, its output in the controller's
    // log. False, with the problem set, when it does not come up: the gateway is the runner's
    // own part of the link, so its failures are never the controller's expected one.
    bool startGateway() {
        const auto stopWhen = [this] { return interrupted_ || timedOut_; };
        if (gateway_.start(QString::fromStdString(scenario_.modbusGateway), scenario_.link, exchangeDir_,
                           lockstep_.has_value(), log_, stopWhen, QString::fromStdString(scenario_.rtuDevice)))
            return true;
        problem_ = "the Modbus gateway could not be started: " + gateway_.error().toStdString() +
                   joinLines(log_.lastLines(kLogLinesInReport));
        return false;
    }

    // One cycle of the bench, its sample, the steps after it, and what they asked for. False
    // once the run is over.
    bool runCycle() {
        Form1& form = bench_->form();
        const double time = cycleStartTime();
        // The faults that act in this cycle: those the steps left after the cycle before.
        if (faults_.generation() != faultsSeen_) {
            faultsSeen_ = faults_.generation();
            faultBands_.update(faults_.active(), time, plot_);
            rowFaultsText_ = faults_.activeText();
            rowFaults_ = faults_.active();
        }
        const unsigned long inputsBefore = link_.inputsWritten();
        form.cycle();
        ++cycle_;
        lastTime_ = time;
        sampler_.sample(form.state(), bench_->model(), link_, faults_, cycle_, time, sample_);
        sampleHealth(time);
        const StepRunner::Outcome outcome = steps_.afterCycle(sample_);
        const std::string marks = actions_.takeMarks();
        for (const std::string& label : actions_.takeMarkLabels()) sampler_.markSet(label);
        const std::string_view rowFaults[] = {rowFaultsText_};
        trace_.writeRow(sample_, rowFaults, marks);
        if (vcd_) vcd_->writeCycle(sample_, rowFaults_, rowFaultsText_, marks);
        if (!marks.empty()) plot_.addMark(time, marks);
        addToPlot(plot_, time, sample_);
        const RunProgress progress{steps_.current(),         time,
                                   sample_[Var::Error],       rowFaultsText_,
                                   steps_.stepStartTime(),    sample_[Var::Shaded] != 0,
                                   sample_[Var::Night] != 0,  sample_[Var::Wind] != 0};
        for (RunWatcher* w : settings_.watchers) w->cycleDone(progress);
        painting_.afterCycle();
        if (outcome == StepRunner::Outcome::Failed) noteStepFailure();
        // The controller was not given this cycle's inputs: the run cannot go on, and the fault
        // is the machine's (a full disk, a read-only directory), never the controller's.
        if (!link_.inputsFailure().empty()) {
            addFileLost(link_.inputsFailure());
            return false;
        }
        if (outcome != StepRunner::Outcome::Running) return false;
        if (scenario_.controller && controllerEnded()) {
            failureKind_ = controller_->endKind();
            failure_ = "the controller ended before the scenario did (" +
                       controller_->exitDescription().toStdString() + ")" +
                       joinLines(log_.lastLines(kLogLinesInReport));
            return false;
        }
        if (gateway_.isRunning() && gateway_.hasExited()) {
            problem_ = "the Modbus gateway ended before the scenario did (" +
                       gateway_.exitDescription().toStdString() + ")" + joinLines(log_.lastLines(kLogLinesInReport));
            return false;
        }
        if (const auto target = actions_.takeRestart())
            return restart(*target, inputsBefore) && problem_.empty() && filesLost_.empty();
        if (!lockstep_) {
            form.waitForTick();
            return true;
        }
        return awaitAnswer(inputsBefore) && bench_->nextCycle();
    }

    // The figures of the controller's processes as a condition reads them: what it printed so
    // far and, only when a condition reads it (a look at each process below the run), its CPU
    // time so far. The processes it leaves are known at the end.
    void sampleHealth(double time) {
        sample_[Var::PrintedBytes] = static_cast<double>(printedBytes());
        if (conditionsReadCpu_) sample_[Var::ControllerCpu] = perRunSecond(cpu_.secondsSoFar(gateway_.processIds()), time);
    }
    qint64 printedBytes() const { return printedBefore_ + controller_->printedBytes(); }

    // The moment the run failed, for failure.png and the plot: the window as it stands after the
    // failing cycle, and what failed. Only the first failure is kept.
    void noteFailure(const std::string& what, const Condition* condition) {
        if (failurePicture_.captured()) return;
        failurePicture_.capture(bench_->window(), lastTime_, cycle_, what);
        plot_.setFailure(plotFailure(lastTime_, what, condition));
    }
    void noteStepFailure() {
        const std::size_t index = static_cast<std::size_t>(steps_.failedIndex());
        const Step& step = scenario_.steps[index];
        noteFailure("step " + std::to_string(index + 1) + " (line " + std::to_string(step.pos.line) + "): " +
                        describe(step) + ": " + steps_.message(),
                    step.condition ? &*step.condition : nullptr);
    }

    // Seconds since the first cycle began: on the wall clock, or on the simulated one.
    double cycleStartTime() {
        if (lockstep_) return static_cast<double>(simulatedBeforeMs_ + bench_->simulatedMs()) / 1000;
        if (cycle_ == 0) wallClock_.start();
        return static_cast<double>(wallClock_.nsecsElapsed()) / 1e9;
    }

    // In lockstep, after a cycle: the controller's answer to the inp.txt it wrote. No answer is
    // waited for when no controller runs, nor when no inp.txt was written (a frozen link): then
    // the cycle lasts its period on the wall clock, as the bench alone would. False when the
    // controller has stopped answering altogether.
    bool awaitAnswer(unsigned long inputsBefore) {
        if (!scenario_.controller) return true;
        const auto stopWhen = [this] { return !bench_->form().state().Running || controllerEnded() || timedOut_; };
        if (link_.inputsWritten() == inputsBefore) {
            lockstep_->idle(std::chrono::milliseconds(bench_->model().timer(TimerId::Tim).interval), stopWhen);
            return true;
        }
        const auto answer = lockstep_->await(stopWhen);
        if (answer == LockstepPacing::Answer::Given && lockstep_->answerWrittenInPlace())
            sampler_.nextCycleAnsweredInPlace();
        const bool late = answer == LockstepPacing::Answer::Late;
        if (answer != LockstepPacing::Answer::Missing && !late) return true;
        if (lockstep_->unansweredInARow() < kUnansweredInARow) {
            sampler_.nextCycleUnanswered(late);
            return true;
        }
        // The figures count every inp.txt the failure speaks of, the last one too.
        sampler_.lastCycleUnanswered(late);
        failureKind_ = kStoppedAnsweringKind;
        failure_ = lockstep_->failure();
        return false;
    }

    // A board on a serial line (--rtu-device) is the controller: there is no program to start.
    bool boardIsController() const { return !scenario_.rtuDevice.empty(); }
    bool controllerEnded() { return !boardIsController() && controller_->hasExited(); }

    // The new bench, or the new controller, starts with a cycle. In lockstep that cycle always
    // begins on the same answer: the new bench's first reads the answer to the old one's last
    // inp.txt, and the cycle after a new controller's start waits for its answer to the inp.txt
    // it found (the old one's, had it come before the kill, is dropped unread). False when the
    // controller stopped answering.
    bool restart(RestartTarget target, unsigned long inputsBefore) {
        if (target == RestartTarget::Controller) {
            controller_->kill();
            if (lockstep_) lockstep_->dropAnswer();
            startController();
            return !lockstep_ || !problem_.empty() || awaitAnswer(inputsBefore);
        }
        if (lockstep_ && !awaitAnswer(inputsBefore)) return false;
        startBench();
        sampler_.benchRestarted();
        applyStart();
        return true;
    }

    // trace.csv, trace.vcd, the controller's log, final.png and plot.png. A file that cannot be
    // written makes the run an error; one written as the run went and cut short is removed, so
    // that no file in the run's folder is taken for whole when it is not (and, on a full disk,
    // its room goes to the result that says so). The pictures are written whole or not at all.
    void writeArtefacts() {
        if (!trace_.close())
            addFileLost("the trace could not be written: " + trace_.errorString().toStdString() +
                        removeCut(traceFileName(settings_.compressTraces)));
        if (vcd_ && !vcd_->close())
            addFileLost("the waveforms could not be written: " + vcd_->errorString().toStdString() +
                        removeCut(waveformsFileName(settings_.compressTraces)));
        if (!log_.close())
            addFileLost("the controller's log could not be written: " + log_.errorString().toStdString() +
                        removeCut("controller.log"));
        QString why;
        if (!savePng(bench_->window().grab().toImage(), out_.filePath("final.png"), &why))
            addFileLost("the screenshot could not be written: " + out_.filePath("final.png").toStdString() + ": " +
                        why.toStdString());
        const char* const verdict = scenario_.expectFailure ? "expected failure" : "fail";
        if (failurePicture_.captured() && !failurePicture_.write(out_.filePath("failure.png"), verdict, &why))
            addFileLost("the picture of the failure could not be written: " + why.toStdString());
        faultBands_.finish(plot_);
        if (!renderPlot(plot_, QString::fromStdString(scenario_.name), out_.filePath("plot.png"), &why))
            addFileLost("the plot could not be written: " + why.toStdString());
    }

    // With --artefacts failed, a passed run's traces and pictures go; the result names what stays.
    void keepArtefacts(ScenarioResult& r) const {
        if (settings_.artefacts == ArtefactsKept::Failed && r.verdict == ScenarioResult::Verdict::Pass)
            if (const std::string why = removeBulkyArtefacts(settings_.outputDir); !why.empty())
                std::printf("a passed run's traces and pictures could not all be removed: %s\n", why.c_str());
        r.artefacts = artefactsIn(settings_.outputDir);
    }

    // A file of the run's folder that was cut short, removed when it is a plain file there (never
    // what a link points to); what the message adds about it.
    std::string removeCut(const std::string& name) const {
        const QString path = out_.filePath(QString::fromStdString(name));
        const QFileInfo info(path);
        if (!info.exists() || info.isSymLink() || !info.isFile()) return {};
        return QFile::remove(path) ? " (the cut file was removed)" : " (the cut file could not be removed)";
    }

    // The figures the scenario's conditions take since the mark, each once.
    std::vector<std::string> readSince(const std::string& mark) const {
        std::vector<std::string> names;
        for (const Step& st : scenario_.steps) {
            if (!st.condition) continue;
            for (const auto& m : st.condition->markedFigures()) {
                const std::string name(varName(m.figure));
                if (m.mark == mark && std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
            }
        }
        return names;
    }

    // Another of the run's files that could not be written, beside any already named.
    void addFileLost(const std::string& why) { filesLost_ += (filesLost_.empty() ? "" : "; ") + why; }

    // How far a run ended at its run timeout got, for its message.
    std::string timeoutText() const {
        const RunTimeout limit = scenario_.runTimeout();
        std::string text = "not finished within its run timeout of " +
                           numberText(static_cast<double>(limit ? limit->count() : 0) / 1000) +
                           "s of wall time: it reached " + numberText(lastTime_, 1) +
                           " s of simulated time in " + counted(cycle_, "cycle");
        if (steps_.current() < scenario_.steps.size())
            text += ", in " + describe(scenario_.steps[steps_.current()]);
        return text;
    }

    // Why the run failed, in a word: how its controller ended, its verdict, or what its commands
    // or its steps said.
    std::string failureKindOf(ScenarioResult::Verdict verdict) const {
        using V = ScenarioResult::Verdict;
        if (verdict == V::Timeout) return std::string(kTimeoutKind);
        if (verdict == V::Error) return std::string(kErrorKind);
        if (verdict != V::Fail && verdict != V::ExpectedFailure) return {};
        // A failed step names the cause only when nothing outside the steps came first.
        if (!failureKind_.empty() && steps_.outcome() != StepRunner::Outcome::Failed) return failureKind_;
        if (!problem_.empty() && steps_.outcome() != StepRunner::Outcome::Failed) return std::string(kErrorKind);
        const long bad = sampler_.figures().badCommands();
        if (bad > 0 && 2 * bad >= sampler_.figures().commands()) return std::string(kProtocolKind);
        return std::string(kBehaviourKind);
    }

    ScenarioResult result() const {
        RunEnd end{interrupted_, steps_.outcome(), steps_.failedIndex(), {}, failure_, scenario_.expectFailure, problem_, filesLost_, {}, -1};
        if (timedOut_) {
            end.timedOut = timeoutText();
            if (steps_.current() < scenario_.steps.size()) end.timedOutStep = static_cast<int>(steps_.current());
        }
        if (end.steps == StepRunner::Outcome::Failed)
            end.stepFailure = describe(scenario_.steps[static_cast<std::size_t>(end.failedStep)]) + ": " + steps_.message();
        const Judgement j = judge(end);
        ScenarioResult r = blankResult(scenario_, settings_);
        r.verdict = j.verdict;
        r.message = j.message;
        r.failureKind = failureKindOf(j.verdict);
        if (j.failedStep >= 0) {
            r.failedStep = j.failedStep;
            r.failedLine = scenario_.steps[static_cast<std::size_t>(j.failedStep)].pos.line;
        }
        r.figures = sampler_.figures().named();
        setFigure(r.figures, Var::ControllerCpu, perRunSecond(cpu_.secondsAtEnd(), lastTime_));
        setFigure(r.figures, Var::PrintedBytes, static_cast<double>(printedBytes()));
        setFigure(r.figures, Var::Reaped, reaped_);
        const SegmentFigures& segments = sampler_.segments();
        for (std::size_t i = 0; i < segments.marks().size(); ++i)
            r.segments.push_back({segments.marks()[i], segments.named(i), readSince(segments.marks()[i])});
        r.clock = std::string(clockName(scenario_.clock));
        r.simulatedSeconds = lastTime_;
        r.faults = faults_.applied();
        return r;
    }

    const Scenario& scenario_;
    const RunSettings& settings_;
    const QDir out_;
    const QString exchangeDir_;
    ExchangeFilesLink link_;
    FaultInjector faults_;
    std::unique_ptr<BenchApp> bench_;
    BenchActions actions_;
    StepRunner steps_;
    ControllerLog log_;  // outlives every controller of the run
    std::unique_ptr<ControllerProcess> controller_ = std::make_unique<ControllerProcess>();
    ModbusGateway gateway_;  // with the Modbus link, from the first controller's start to the end
    CycleSampler sampler_;
    TraceWriter trace_;
    std::optional<VcdWriter> vcd_;  // with --vcd
    PlotData plot_;
    FaultBands faultBands_;
    WindowPainting painting_;
    FailurePicture failurePicture_;
    unsigned faultsSeen_ = 0;
    std::string rowFaultsText_;  // copied when the faults change, since the steps change them
    ActiveFaults rowFaults_;     // likewise
    Sample sample_;
    std::optional<LockstepPacing> lockstep_;  // on the simulated clock
    QElapsedTimer wallClock_;                 // or on the wall clock
    std::int64_t simulatedBeforeMs_ = 0;      // of the benches before this one, less the start-up
    double lastTime_ = 0;                     // when the last cycle began
    long cycle_ = 0;
    bool interrupted_ = false;
    bool timedOut_ = false;  // its run timeout passed
    std::string failure_;  // how the controller failed outside the steps: it ended, or stopped answering
    std::string failureKind_;  // the same in a word
    std::string problem_;  // what went wrong with the run itself: start settings, starting the controller
    std::string filesLost_;  // the run's own files that could not be written, each with why
    // The controller as a program.
    qint64 printedBefore_ = 0;  // by the controllers before this one
    ControllerCpu cpu_;         // from before the first controller starts
    const bool conditionsReadCpu_;
    int reaped_ = 0;            // processes left running when the controller was stopped
};

}  // namespace

ScenarioResult runScenario(const Scenario& scenario, const RunSettings& settings) {
    QElapsedTimer wall;
    wall.start();
    QString root;
    if (settings.exchangeDir.isEmpty()) {
        const ExchangeRoot chosen = chooseExchangeRoot(settings.exchangeOnTmpfs);
        std::printf("%s\n", qPrintable(chosen.why));
        std::fflush(stdout);
        root = chosen.path;
    }
    const ExchangeDirectory exchange(settings.exchangeDir, settings.keep, root);
    if (!exchange.error().isEmpty()) {
        ScenarioResult r = blankResult(scenario, settings);
        r.message = exchange.error().toStdString();
        r.failureKind = kErrorKind;
        return r;
    }
    ScenarioResult r = ScenarioRun(scenario, settings, exchange.path()).run();
    r.wallSeconds = static_cast<double>(wall.elapsed()) / 1000;
    return r;
}

}  // namespace tb::run
