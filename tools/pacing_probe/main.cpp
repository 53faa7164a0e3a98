// tracker-bench-probe: runs the bench offscreen in a temporary directory at a chosen speed and
// reports its cycle period, CPU, memory and reaction to the controller's file.

#include <QApplication>
#include <QCommandLineParser>
#include <QTemporaryDir>
#include <chrono>
#include <iostream>

#include "app/bench_app.h"
#include "tools/pacing_probe/exchange_watcher.h"
#include "tools/pacing_probe/report.h"
#include "ui/view/form_window.h"
#include "ui/window_limits.h"

namespace {

// The plan is meant for use only while error is empty; main() checks that first.
struct Arguments {
    tb::probe::Plan plan;
    QString error;
};

Arguments parseArguments(const QApplication& app) {
    QCommandLineParser parser;
    parser.setApplicationDescription("Measures the bench's pace, CPU, memory and reaction to out.txt.");
    parser.addHelpOption();
    const QString speedRange = QStringLiteral("%1 to %2").arg(tb::kMinSpeed).arg(tb::kMaxSpeed);
    const QCommandLineOption vel("vel", "Speed control value, the cycle period in ms (" + speedRange + ").", "ms",
                                 QString::number(tb::kMinSpeed));
    const QCommandLineOption seconds("seconds", "Measure this long after start-up.", "s", "10");
    const QCommandLineOption cycles("cycles", "Measure this many cycles instead.", "n", "0");
    const QCommandLineOption idle("idle", "Write no out.txt: the bench without a controller.");
    parser.addOptions({vel, seconds, cycles, idle});
    // Prints the help or an error about an unknown option and exits by itself, so only the values
    // are left to check below.
    parser.process(app);

    Arguments a;
    bool velOk = false, secondsOk = false, cyclesOk = false;
    a.plan.periodMs = parser.value(vel).toInt(&velOk);
    a.plan.seconds = parser.value(seconds).toDouble(&secondsOk);
    a.plan.cycles = parser.value(cycles).toLong(&cyclesOk);
    a.plan.writeOutputs = !parser.isSet(idle);
    // A text that is no number converts to 0, which is why each flag is tested along with its
    // range. The first check that fails sets the message. A cycle count of 0 is valid and means
    // measuring by time.
    if (!velOk || a.plan.periodMs < tb::kMinSpeed || a.plan.periodMs > tb::kMaxSpeed)
        a.error = "--vel takes " + speedRange;
    else if (!secondsOk || a.plan.seconds <= 0) a.error = "--seconds takes a positive number";
    else if (!cyclesOk || a.plan.cycles < 0) a.error = "--cycles takes a count";
    return a;
}

}  // namespace

int main(int argc, char* argv[]) {
    // Taken before Qt is set up, so that the reported start-up time includes it.
    const auto started = std::chrono::steady_clock::now();
    // Has to precede the QApplication, which picks its platform while being constructed. A value
    // set by the user is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const Arguments args = parseArguments(app);
    if (!args.error.isEmpty()) {
        std::cerr << "tracker-bench-probe: " << args.error.toStdString() << "\n";
        return 2;
    }

    // Declared before the bench and the watcher, so it is destroyed, and the directory removed,
    // after both are gone.
    QTemporaryDir directory;
    if (!directory.isValid()) {
        std::cerr << "tracker-bench-probe: cannot create a temporary directory\n";
        return 1;
    }
    tb::BenchApp bench(directory.path());
    // As a user moving the speed control would; the bench takes it up in its first cycle.
    bench.model().setValue(tb::Id::Vel, args.plan.periodMs);

    tb::FormWindow& window = bench.window();
    tb::probe::ExchangeWatcher watcher(directory.path().toStdString(), args.plan, [&window] {
        // From the watcher's thread: the close is queued and runs inside the bench's wait.
        QMetaObject::invokeMethod(&window, [&window] { window.close(); }, Qt::QueuedConnection);
    });
    // The watch is in place before run(), otherwise the first inp.txt could be missed.
    if (!watcher.start(started)) {
        std::cerr << "tracker-bench-probe: " << watcher.results().failure << "\n";
        return 1;
    }
    bench.run();
    // Joins the watcher's thread, after which its results can be read here. If the bench was
    // closed early, this also ends the watch.
    watcher.stop();

    // A failed run is reported too, with its reason. The exit code is 0 for a good measurement, 1
    // for a failed one and 2 for wrong arguments.
    tb::probe::printReport(std::cout, args.plan, watcher.results());
    return watcher.results().ok ? 0 : 1;
}
