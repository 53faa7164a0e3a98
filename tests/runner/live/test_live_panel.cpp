// The panel beside a shown run's window, by what a person sees on it: the scenario, the step and
// its line, the time, the error, the faults, and a plot with the error on it; beside the bench's
// window, never over it, and leaving the bench's pictures as they are.

#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

#include "runner/live/error_plot.h"
#include "runner/live/live_panel.h"
#include "runner/run/scenario_run.h"
#include "runner/run/window_painting.h"
#include "runner/scenario/scenario_loader.h"
#include "runner/text/text.h"

using namespace tb::run;

namespace {

// Two steps, on lines 5 and 6: a fault, then a while with it.
const char* const kFaulty = "name: faulty sensor\nclock: lockstep\nstart: {speed: 10}\nsteps:\n"
                            "  - fault: {sensor: 3, stuck: 0}\n  - delay: 2s\n";

Scenario loaded(const char* text) { return loadScenarioText(text, "faulty.yaml"); }

// Pixels drawn in the error's colour.
int errorPixels(const QWidget& plot) {
    const QImage image = const_cast<QWidget&>(plot).grab().toImage();
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) n += image.pixelColor(x, y) == ErrorPlot::kErrorColour;
    return n;
}

// Where each bench window of the run stood.
struct BenchPlaces final : RunWatcher {
    std::vector<QRect> places;
    void benchShown(QWidget& window) override { places.push_back(window.frameGeometry()); }
    void cycleDone(const RunProgress&) override {}
};

// Paint events that reach a panel's plot: one for each time it is shown afresh.
struct PlotPaints final : QObject {
    int count = 0;
    PlotPaints() { qApp->installEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && dynamic_cast<ErrorPlot*>(watched)) ++count;
        return false;
    }
};

// A shown run of `scenario`, watched by `watchers`; its final.png.
QImage finalPicture(const Scenario& scenario, std::vector<RunWatcher*> watchers, ScenarioResult* result = nullptr) {
    QTemporaryDir out;
    RunSettings settings{out.path(), {}, false, true};
    settings.watchers = std::move(watchers);
    const ScenarioResult r = runScenario(scenario, settings);
    if (result) *result = r;
    return QImage(QDir(out.path()).filePath("final.png"));
}

}  // namespace

class LivePanelTest : public QObject {
    Q_OBJECT
private slots:
    void showsWhereTheRunIs_data() {
        QTest::addColumn<int>("step");
        QTest::addColumn<double>("time");
        QTest::addColumn<double>("error");
        QTest::addColumn<QString>("faults");
        QTest::addColumn<QString>("stepText");
        QTest::addColumn<QString>("timeText");
        QTest::addColumn<QString>("errorText");
        QTest::addColumn<QString>("faultsText");
        QTest::newRow("first step") << 0 << 0.0 << 312.46 << "" << "1 of 2, line 5: fault sensor 3 stuck 0"
                                    << "0 s" << "312.5 px" << "none";
        QTest::newRow("with a fault") << 1 << 1.26 << 3.0 << "sensor 3 stuck 0" << "2 of 2, line 6: delay 2s"
                                      << "1.3 s" << "3 px" << "sensor 3 stuck 0";
        QTest::newRow("all done") << 2 << 2.0 << 0.04 << "sensor 3 stuck 0" << "2 of 2, all done" << "2 s"
                                  << "0 px" << "sensor 3 stuck 0";
    }
    void showsWhereTheRunIs() {
        QFETCH(int, step);
        QFETCH(double, time);
        QFETCH(double, error);
        QFETCH(QString, faults);
        QFETCH(QString, stepText);
        QFETCH(QString, timeText);
        QFETCH(QString, errorText);
        QFETCH(QString, faultsText);
        const Scenario s = loaded(kFaulty);
        LivePanel panel(s);
        const std::string active = faults.toStdString();
        panel.cycleDone({static_cast<std::size_t>(step), time, error, active});
        QTRY_COMPARE(panel.stepText(), stepText);
        QCOMPARE(panel.scenarioText(), QStringLiteral("faulty sensor"));
        QCOMPARE(panel.timeText(), timeText);
        QCOMPARE(panel.errorText(), errorText);
        QCOMPARE(panel.faultsText(), faultsText);
    }

    // Whether the sun is behind the cloud, whether it is night, the wind, and the run's clock.
    void showsTheWorldAndTheClock_data() {
        QTest::addColumn<QString>("clock");
        QTest::addColumn<bool>("shaded");
        QTest::addColumn<bool>("night");
        QTest::addColumn<bool>("wind");
        QTest::addColumn<QStringList>("shown");  // shaded, night, wind, clock
        QTest::newRow("lockstep, shaded, windy")
            << "lockstep" << true << false << true
            << QStringList{"yes, the sun is behind the cloud", "no", "on", "lockstep (simulated time)"};
        QTest::newRow("real, at night") << "real" << false << true << false
                                        << QStringList{"no", "yes", "off", "real (the wall clock)"};
    }
    void showsTheWorldAndTheClock() {
        QFETCH(QString, clock);
        QFETCH(bool, shaded);
        QFETCH(bool, night);
        QFETCH(bool, wind);
        QFETCH(QStringList, shown);
        const Scenario s = loadScenarioText("name: world\nclock: " + clock.toStdString() + "\nsteps:\n  - delay: 2s\n",
                                            "world.yaml");
        LivePanel panel(s);
        RunProgress progress{0, 1.0, 5.0, {}};
        progress.shaded = shaded;
        progress.night = night;
        progress.wind = wind;
        panel.cycleDone(progress);
        QTRY_COMPARE(panel.windText(), shown[2]);
        QCOMPARE(panel.shadedText(), shown[0]);
        QCOMPARE(panel.nightText(), shown[1]);
        QCOMPARE(panel.clockText(), shown[3]);
    }

    // Only what the cycles brought shows on the plot: nothing before the first, the error after.
    void plotShowsTheError() {
        const Scenario s = loaded(kFaulty);
        LivePanel panel(s);
        panel.show();
        QCOMPARE(errorPixels(panel.plot()), 0);
        for (int i = 0; i < 200; ++i) panel.cycleDone({1, i * 0.01, 300.0 - i, {}});
        QTRY_VERIFY(errorPixels(panel.plot()) > 0);
    }

    // In a run, the panel stands beside the bench's window and ends showing the run's last cycle.
    void besideTheBenchInARun() {
        const Scenario s = loaded(kFaulty);
        LivePanel panel(s);
        BenchPlaces bench;
        ScenarioResult result;
        finalPicture(s, {&panel, &bench}, &result);
        QCOMPARE(result.verdict, ScenarioResult::Verdict::Pass);
        QCOMPARE(bench.places.size(), std::size_t{1});
        QVERIFY(panel.isVisible());
        QVERIFY2(!panel.frameGeometry().intersects(bench.places[0]),
                 qPrintable(QStringLiteral("panel %1,%2 bench right edge %3")
                                .arg(panel.x()).arg(panel.y()).arg(bench.places[0].right())));
        // The run's end shows once the panel's next refresh is due. The last cycle of the last step
        // and the end of the run come at the same simulated time, possibly in two refreshes: wait
        // for the end itself.
        QTRY_COMPARE(panel.stepText(), QStringLiteral("2 of 2, all done"));
        QCOMPARE(panel.timeText(), QString::fromStdString(numberText(result.simulatedSeconds, 1) + " s"));
        QCOMPARE(panel.faultsText(), QStringLiteral("sensor 3 stuck 0"));
        QVERIFY(errorPixels(panel.plot()) > 0);
    }

    // A controller that answers at once has the run wait in Qt's event loop every cycle; the
    // panel still repaints no more often than a shown window does in lockstep.
    void repaintsAtAPace() {
        QString text = "name: pace\nclock: lockstep\ncontroller: PROMPT {dir}\nstart: {speed: 10}\nsteps:\n"
                       "  - delay: 30s\n";
        const Scenario s = loadScenarioText(text.replace("PROMPT", PROMPT_CONTROLLER_EXE).toStdString(), "pace.yaml");
        LivePanel panel(s);
        const PlotPaints paints;
        QElapsedTimer wall;
        wall.start();
        ScenarioResult result;
        finalPicture(s, {&panel}, &result);
        const double wallSeconds = static_cast<double>(wall.nsecsElapsed()) / 1e9;
        QVERIFY2(result.verdict == ScenarioResult::Verdict::Pass, result.message.c_str());
        const double interval = std::chrono::duration<double>(kShownRepaintInterval).count();
        QVERIFY(paints.count >= 1);
        QVERIFY2(paints.count <= wallSeconds / interval + 2,
                 qPrintable(QStringLiteral("%1 repaints in %2 s").arg(paints.count).arg(wallSeconds)));
    }

    // The bench's window and its pictures are the bench's own, panel or not.
    void benchPicturesStayTheBenchs() {
        const Scenario s = loaded(kFaulty);
        const QImage alone = finalPicture(s, {});
        LivePanel panel(s);
        const QImage watched = finalPicture(s, {&panel});
        QVERIFY(!alone.isNull());
        QCOMPARE(watched, alone);
    }
};

QTEST_MAIN(LivePanelTest)
#include "test_live_panel.moc"
