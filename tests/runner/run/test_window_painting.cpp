// When the runner's window paints. Offscreen it paints only for its pictures, and they show what a
// window that painted all along would show, the cloud dragged by the mouse included; shown in
// lockstep it repaints at a pace a person can follow, however fast the cycles go.

#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

#include "app/bench_app.h"
#include "runner/faults/exchange_files_link.h"
#include "runner/faults/fault_injector.h"
#include "runner/run/bench_actions.h"
#include "runner/run/scenario_run.h"
#include "runner/run/window_painting.h"
#include "runner/scenario/scenario_loader.h"
#include "ui/view/form_window.h"

using namespace tb;
using namespace tb::run;

Q_DECLARE_METATYPE(WindowPainting::Policy)

namespace {

// Paint events that reach a bench's window itself, whichever bench: one for each picture of it,
// and one for each repaint on the screen that touches the window's own surface (the sun moving
// does).
struct WindowPaints final : QObject {
    int count = 0;
    WindowPaints() { qApp->installEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && dynamic_cast<FormWindow*>(watched)) ++count;
        return false;
    }
};

struct Snapshot {
    QImage image;
    int paintsBefore = 0;  // before the picture was taken
    std::string dropped;   // what the cloud's drop said; empty: it was dropped
};

// A bench on simulated time, its window painting by `policy`: some cycles with Qt's events
// handled after each, the cloud dragged across the window with the mouse and the wind switched
// on, more cycles, and then its picture.
Snapshot pictureAfterUse(WindowPainting::Policy policy) {
    QTemporaryDir dir;
    ExchangeFilesLink link(dir.path().toStdString());
    FaultInjector faults(link);
    const auto bench = std::make_unique<BenchApp>(faults.link(), BenchClock::Simulated);
    BenchActions actions(bench, dir.path(), faults);
    WindowPainting painting(policy);
    const WindowPaints paints;
    bench->window().show();
    painting.attach(bench->window());
    bench->form().prologue();
    const auto runCycles = [&] {
        for (int i = 0; i < 30; ++i) {
            bench->form().cycle();
            painting.afterCycle();
            QCoreApplication::processEvents();
            bench->nextCycle();
        }
    };
    runCycles();
    Snapshot p;
    p.dropped = actions.dropCloud({300, 120});
    actions.setWind(true);
    runCycles();
    p.paintsBefore = paints.count;
    p.image = bench->window().grab().toImage();
    return p;
}

// A scenario run in a folder of its own; its controller, if it names one, is the prompt one.
struct PaintedRun {
    QTemporaryDir root;
    QString out = root.filePath("out");
    ScenarioResult result;
    double wallSeconds = 0;  // as this test measured it, around the whole run
    int paints = 0;

    PaintedRun(QString text, bool show) {
        QDir().mkpath(out);
        text.replace("PROMPT", PROMPT_CONTROLLER_EXE);
        const Scenario scenario = loadScenarioText(text.toStdString(), root.filePath("painting.yaml").toStdString());
        const WindowPaints counted;
        QElapsedTimer wall;
        wall.start();
        result = runScenario(scenario, RunSettings{out, {}, false, show});
        wallSeconds = static_cast<double>(wall.nsecsElapsed()) / 1e9;
        paints = counted.count;
    }
    QImage picture(const QString& name) const { return QImage(QDir(out).filePath(name)); }
    long cycles() const {  // the trace's rows
        QFile trace(QDir(out).filePath("trace.csv"));
        trace.open(QIODevice::ReadOnly);
        return trace.readAll().count('\n') - 1;
    }
};

}  // namespace

class WindowPaintingTest : public QObject {
    Q_OBJECT
private slots:
    void picturesShowWhatThePaintedWindowShows_data() {
        QTest::addColumn<WindowPainting::Policy>("policy");
        QTest::addColumn<bool>("paintsBetween");  // whether the window paints before its picture
        QTest::newRow("offscreen") << WindowPainting::Policy::ForPicturesOnly << false;
        QTest::newRow("shown in lockstep") << WindowPainting::Policy::AtAPace << true;
    }
    void picturesShowWhatThePaintedWindowShows() {
        QFETCH(WindowPainting::Policy, policy);
        QFETCH(bool, paintsBetween);
        const Snapshot asTheBench = pictureAfterUse(WindowPainting::Policy::AsTheBench);
        QVERIFY(asTheBench.paintsBefore > 0);
        const Snapshot p = pictureAfterUse(policy);
        QCOMPARE(p.dropped, std::string());
        QCOMPARE(p.paintsBefore > 0, paintsBetween);
        QCOMPARE(p.image, asTheBench.image);
    }

    // Each picture is one paint of the window; nothing else paints it. A picture after the cloud
    // was dragged away differs from the one before.
    void offscreenRunPaintsOnlyItsPictures_data() {
        QTest::addColumn<QString>("scenario");
        const QString shots = "  - screenshot: {save-to: a.png}\n%1"
                              "  - cloud: {x: 300, y: 120}\n  - delay: %2\n  - screenshot: {save-to: b.png}\n";
        QTest::newRow("lockstep") << "clock: lockstep\nsteps:\n  - delay: 1s\n" + shots.arg("", "1s");
        QTest::newRow("wall clock") << "clock: real\nsteps:\n  - delay: 200ms\n" + shots.arg("", "200ms");
        QTest::newRow("bench restarted")
            << "clock: lockstep\nsteps:\n  - delay: 1s\n" + shots.arg("  - restart: bench\n", "1s");
        QTest::newRow("answering controller")
            << "clock: lockstep\ncontroller: PROMPT {dir}\nsteps:\n  - delay: 1s\n" + shots.arg("", "1s");
    }
    void offscreenRunPaintsOnlyItsPictures() {
        QFETCH(QString, scenario);
        const PaintedRun run("name: painting\nstart:\n  speed: 10\n" + scenario, false);
        QVERIFY2(run.result.verdict == ScenarioResult::Verdict::Pass, run.result.message.c_str());
        QCOMPARE(run.paints, 3);  // a.png, b.png, final.png
        QVERIFY(run.picture("a.png") != run.picture("b.png"));
        QCOMPARE(run.picture("b.png"), run.picture("final.png"));
    }

    // However fast the cycles: at most one repaint at once and one per interval after it, and the
    // window system's own when the window is first shown; final.png is one more.
    void shownInLockstepRepaintsAtAPace_data() {
        QTest::addColumn<QString>("scenario");
        QTest::newRow("no controller") << "steps:\n  - delay: 30s\n";
        QTest::newRow("answering controller") << "controller: PROMPT {dir}\nsteps:\n  - delay: 30s\n";
    }
    void shownInLockstepRepaintsAtAPace() {
        QFETCH(QString, scenario);
        const PaintedRun run("name: pace\nclock: lockstep\nstart:\n  speed: 10\n" + scenario, true);
        QVERIFY2(run.result.verdict == ScenarioResult::Verdict::Pass, run.result.message.c_str());
        const int onScreen = run.paints - 1;
        const double interval = std::chrono::duration<double>(kShownRepaintInterval).count();
        QVERIFY(onScreen >= 1);
        QVERIFY2(onScreen <= run.cycles(), qPrintable(QString::number(onScreen)));
        QVERIFY2(onScreen <= run.wallSeconds / interval + 2,
                 qPrintable(QStringLiteral("%1 repaints in %2 s").arg(onScreen).arg(run.wallSeconds)));
    }
};

QTEST_MAIN(WindowPaintingTest)
#include "test_window_painting.moc"
