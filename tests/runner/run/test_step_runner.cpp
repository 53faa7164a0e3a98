// How a scenario's steps are walked cycle by cycle: when a condition is tested, when a wait or
// an expectation ends, that actions reach the bench between cycles and in order, and which step
// fails with which message.

#include <QtTest>

#include "runner/scenario/scenario_loader.h"
#include "runner/run/step_runner.h"

using namespace tb::run;

namespace {

struct FakeActions final : StepActions {
    std::vector<std::string> log;
    // The sun's tick comes after its clicks have been looked at this many times (1: in the wait
    // right after the cycle of the clicks).
    int sunTickAfterLooks = 1;
    int sunLooks = 0;
    bool sunClicksShown() override { return sunLooks++ >= sunTickAfterLooks; }
    std::string dropCloud(const CloudDrop& d) override {
        log.push_back("cloud " + std::to_string(int(d.x)) + "," + std::to_string(int(d.y)));
        return {};
    }
    void click(ClickTarget t) override {
        log.push_back("click " + std::string(clickTargetName(t)));
        if (t == ClickTarget::SunPlus || t == ClickTarget::SunMinus) sunLooks = 0;
    }
    void setWind(bool on) override { log.push_back(on ? "wind on" : "wind off"); }
    void setSpeed(int ms) override { log.push_back("speed " + std::to_string(ms)); }
    std::string screenshot(const ScreenshotStep& s) override { return s.saveTo == "fail.png" ? "differs" : ""; }
    void mark(const std::string& label) override { log.push_back("mark " + label); }
    void restart(RestartTarget t) override { log.push_back(t == RestartTarget::Bench ? "restart bench" : "restart controller"); }
    void applyFault(const Fault& f) override { log.push_back("fault " + faultText(f)); }
    void clearFault(FaultTarget t) override { log.push_back("clear " + targetText(t)); }
    void clearAllFaults() override { log.push_back("clear all"); }
};

Scenario scenarioWithSteps(const std::string& steps) {
    return loadScenarioText("name: steps\nsteps:\n" + steps, "/tmp/steps.yaml");
}

// Runs cycles at 10 ms, with `error` given per cycle, until the steps end or `cycles` have run.
struct Walk {
    Scenario scenario;
    FakeActions actions;
    StepRunner runner;
    long cycle = 0;
    explicit Walk(const std::string& steps) : scenario(scenarioWithSteps(steps)), runner(scenario.steps, actions) {}
    // What the actions did in each cycle, cycle by cycle, until the steps end.
    std::vector<std::vector<std::string>> actionsPerCycle() {
        std::vector<std::vector<std::string>> perCycle;
        while (runner.outcome() == StepRunner::Outcome::Running && cycle < 20) {
            const std::size_t before = actions.log.size();
            run(cycle + 1, [](long) { return 0.0; });
            perCycle.emplace_back(actions.log.begin() + long(before), actions.log.end());
        }
        return perCycle;
    }
    StepRunner::Outcome run(long cycles, const std::function<double(long)>& error) {
        while (cycle < cycles && runner.outcome() == StepRunner::Outcome::Running) {
            ++cycle;
            Sample s;
            s[Var::Cycle] = double(cycle);
            s[Var::Time] = double(cycle - 1) * 0.01;
            s[Var::Error] = error(cycle);
            runner.afterCycle(s);
        }
        return runner.outcome();
    }
};

}  // namespace

class StepRunnerTest : public QObject {
    Q_OBJECT
private slots:
    // The cycle in which each kind of waiting step ends, or fails.
    void waitsEndAtTheRightCycle_data() {
        QTest::addColumn<QString>("steps");
        QTest::addColumn<int>("errorFallsAt");  // error 50 before this cycle, 5 from it on
        QTest::addColumn<bool>("passes");
        QTest::addColumn<int>("endsAtCycle");
        QTest::newRow("wait-until met") << "  - wait-until: {condition: \"error < 10\", timeout: 1s}\n" << 30 << true << 30;
        // Cycle 101 is 1 s after cycle 1: the timeout has passed and the condition never held.
        QTest::newRow("wait-until times out") << "  - wait-until: {condition: \"error < 10\", timeout: 1s}\n" << 500 << false << 101;
        QTest::newRow("wait-until in cycles") << "  - wait-until: {condition: \"error < 10\", timeout: 20 cycles}\n" << 500 << false << 21;
        QTest::newRow("delay") << "  - delay: 50 cycles\n" << 1 << true << 51;
        QTest::newRow("expect-for holds") << "  - expect-for: {condition: \"error < 10\", duration: 500ms}\n" << 1 << true << 51;
        QTest::newRow("expect-for broken") << "  - expect-for: {condition: \"error > 10\", duration: 2s}\n" << 40 << false << 40;
        QTest::newRow("expect now") << "  - expect: \"error < 10\"\n" << 1 << true << 1;
        QTest::newRow("expect fails") << "  - expect: \"error < 10\"\n" << 2 << false << 1;
        // The expectation begins in the cycle the wait ends in.
        QTest::newRow("wait then expect-for")
            << "  - wait-until: {condition: \"error < 10\", timeout: 1s}\n  - expect-for: {condition: \"error < 10\", duration: 10 cycles}\n"
            << 30 << true << 40;
    }
    void waitsEndAtTheRightCycle() {
        QFETCH(QString, steps);
        QFETCH(int, errorFallsAt);
        QFETCH(bool, passes);
        QFETCH(int, endsAtCycle);
        Walk w(steps.toStdString());
        const auto outcome = w.run(10000, [&](long c) { return c >= errorFallsAt ? 5.0 : 50.0; });
        QCOMPARE(outcome == StepRunner::Outcome::Passed, passes);
        QCOMPARE(w.cycle, long(endsAtCycle));
    }

    // Actions go out one per cycle, in the file's order; marks and expectations do not wait.
    void actionsReachTheBenchBetweenCycles() {
        Walk w("  - mark: start\n  - cloud: {x: 600, y: 40}\n  - wind: on\n  - click: Chk(1)\n  - sun: -2\n"
               "  - speed: 20\n  - restart: bench\n  - restart: controller\n  - mark: end\n  - expect: \"cycle == 8\"\n");
        const auto perCycle = w.actionsPerCycle();
        QCOMPARE(w.runner.outcome(), StepRunner::Outcome::Passed);
        const std::vector<std::vector<std::string>> expected{
            {"mark start", "cloud 600,40"}, {"wind on"}, {"click Chk(1)"},
            {"click SunMinus", "click SunMinus"}, {"speed 20"}, {"restart bench"}, {"restart controller"}, {"mark end"}};
        QCOMPARE(perCycle, expected);
    }

    // "+" and "-" show at the sun's next tick: the step after clicking them is first looked at in
    // the cycle after that tick, however many cycles it takes, so it never sees the old sun.
    void stepAfterSunClicksWaitsForTheTick_data() {
        QTest::addColumn<QString>("step");
        QTest::addColumn<int>("tickAfterLooks");
        QTest::addColumn<int>("nextStepCycle");
        QTest::newRow("sun, tick right after") << "sun: +2" << 1 << 2;
        QTest::newRow("sun, tick 4 cycles later") << "sun: -3" << 4 << 5;
        QTest::newRow("click SunPlus") << "click: SunPlus" << 3 << 4;
        QTest::newRow("click SunMinus") << "click: SunMinus" << 2 << 3;
        QTest::newRow("other clicks do not wait") << "click: Chk(1)" << 4 << 2;
    }
    void stepAfterSunClicksWaitsForTheTick() {
        QFETCH(QString, step);
        QFETCH(int, tickAfterLooks);
        QFETCH(int, nextStepCycle);
        Walk w("  - " + step.toStdString() + "\n  - mark: after\n");
        w.actions.sunTickAfterLooks = tickAfterLooks;
        const auto perCycle = w.actionsPerCycle();
        QCOMPARE(w.runner.outcome(), StepRunner::Outcome::Passed);
        QCOMPARE(int(perCycle.size()), nextStepCycle);
        QCOMPARE(perCycle.back(), std::vector<std::string>{"mark after"});
    }

    // Fault steps are actions like the others: one per cycle, acting from the next cycle on.
    void faultStepsReachTheBenchBetweenCycles() {
        Walk w("  - fault: {sensor: 2, noise: 4.5, seed: 9}\n  - mark: noisy\n  - fault: {link: late, cycles: 3}\n"
               "  - clear-fault: {sensor: 2}\n  - fault: {axis: V, slip: 0.5}\n  - clear-faults: all\n");
        const auto perCycle = w.actionsPerCycle();
        QCOMPARE(w.runner.outcome(), StepRunner::Outcome::Passed);
        const std::vector<std::vector<std::string>> expected{
            {"fault sensor 2 noise 4.5 seed 9"}, {"mark noisy", "fault link late 3 cycles"}, {"clear sensor 2"},
            {"fault axis V slip 0.5 seed 0"}, {"clear all"}};
        QCOMPARE(perCycle, expected);
    }

    // The failing step is named by its place in the file, with the values that made it fail.
    void failureNamesTheStepAndItsValues() {
        Walk w("  - mark: first\n  - wait-until: {condition: \"error < 10 and not shaded\", timeout: 10 cycles}\n");
        QCOMPARE(w.run(100, [](long) { return 42.5; }), StepRunner::Outcome::Failed);
        QCOMPARE(w.runner.failedIndex(), 1);
        QCOMPARE(w.scenario.steps[1].pos.line, 4);
        const QString message = QString::fromStdString(w.runner.message());
        QVERIFY2(message.contains("error=42.5") && message.contains("shaded=0") && message.contains("10 cycles"),
                 qPrintable(message));
    }

    // A figure since a mark is named with its mark, apart from the same figure over the run.
    void failureNamesFiguresSinceAMark() {
        Walk w("  - mark: calm\n  - expect: \"on-sun > 0.5 and on-sun since calm > 0.5\"\n");
        QCOMPARE(w.run(5, [](long) { return 1.0; }), StepRunner::Outcome::Failed);
        const QString message = QString::fromStdString(w.runner.message());
        QVERIFY2(message.contains("(on-sun=0, on-sun since 'calm'=unknown)"), qPrintable(message));
    }

    void screenshotFailureFailsTheStep() {
        Walk w("  - screenshot: {save-to: ok.png}\n  - screenshot: {save-to: fail.png}\n");
        QCOMPARE(w.run(10, [](long) { return 0.0; }), StepRunner::Outcome::Failed);
        QCOMPARE(w.runner.failedIndex(), 1);
        QCOMPARE(w.runner.message(), std::string("differs"));
    }

    void noStepsPassAtOnce() {
        Walk w("  []\n");
        QCOMPARE(w.run(10, [](long) { return 0.0; }), StepRunner::Outcome::Passed);
        QCOMPARE(w.cycle, 1L);
    }
};

QTEST_APPLESS_MAIN(StepRunnerTest)
#include "test_step_runner.moc"
