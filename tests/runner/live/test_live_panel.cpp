// The panel beside a shown run's window, by what a person sees on it: the scenario, the step and
// its line, the time, the error, the faults, and a plot with the error on it; beside the bench's
// window, never over it, and leaving the bench's pictures as they are.

#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

#include "runner/live/error_plot.h"
#include "runner/live/live_panel.h"
#include "runner/run/scenario_run.h"
#include "runner/scenario/scenario_loader.h"
#include "runner/scenario/text.h"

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
        const Scenario s = loaded(kFaulty);
        LivePanel panel(s);
        const std::string faultsText = faults.toStdString();
        panel.cycleDone({static_cast<std::size_t>(step), time, error, faultsText});
        QCoreApplication::processEvents();
        QCOMPARE(panel.scenarioText(), QStringLiteral("faulty sensor"));
        QTEST(panel.stepText(), "stepText");
        QTEST(panel.timeText(), "timeText");
        QTEST(panel.errorText(), "errorText");
        QTEST(panel.faultsText(), "faultsText");
    }

    // Only what the cycles brought shows on the plot: nothing before the first, the error after.
    void plotShowsTheError() {
        const Scenario s = loaded(kFaulty);
        LivePanel panel(s);
        panel.show();
        QCOMPARE(errorPixels(panel.plot()), 0);
        for (int i = 0; i < 200; ++i) panel.cycleDone({1, i * 0.01, 300.0 - i, {}});
        QCoreApplication::processEvents();
        QVERIFY(errorPixels(panel.plot()) > 0);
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
        QCoreApplication::processEvents();
        QCOMPARE(panel.stepText(), QStringLiteral("2 of 2, all done"));
        QCOMPARE(panel.timeText(), QString::fromStdString(numberText(result.simulatedSeconds, 1) + " s"));
        QCOMPARE(panel.faultsText(), QStringLiteral("sensor 3 stuck 0"));
        QVERIFY(errorPixels(panel.plot()) > 0);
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
