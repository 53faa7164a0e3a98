// failure.png of a failed run, decoded and looked at: the bench's window exactly as it stood
// after the failing cycle (the same picture a screenshot step takes at that cycle), with a
// caption band below it; a run that passes has none.

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

#include "runner/run/scenario_run.h"
#include "runner/scenario/scenario_loader.h"

using namespace tb::run;

namespace {

// The horizontal axis driven away from home by hand, one step a cycle, on the simulated clock.
const char* const kDriveOut = "clock: lockstep\nstart: {speed: 10}\nsteps:\n  - click: Chk(1)\n";

ScenarioResult run(const QTemporaryDir& root, const QString& name, const std::string& steps) {
    const QString out = root.filePath(name);
    QDir().mkpath(out);
    const Scenario scenario = loadScenarioText("name: " + name.toStdString() + "\n" + kDriveOut + steps,
                                               root.filePath(name + ".yaml").toStdString());
    RunSettings settings;
    settings.outputDir = out;
    return runScenario(scenario, settings);
}

// The value of `column` in the last row of a trace: the failing cycle's, as the run ends there.
QString lastRowValue(const QString& trace, const QString& column) {
    QFile f(trace);
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QList<QByteArray> lines = f.readAll().trimmed().split('\n');
    const int at = int(QString::fromUtf8(lines.first()).split(',').indexOf(column));
    return QString::fromUtf8(lines.last()).split(',').value(at);
}

// Pixels of the band below the window brighter than any of its background: the caption's text.
int brightPixels(const QImage& image, int fromRow) {
    int count = 0;
    for (int y = fromRow; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) > 180) ++count;
    return count;
}

}  // namespace

class FailurePictureTest : public QObject {
    Q_OBJECT
private slots:
    // Another run takes a screenshot in the cycle in which the axis reaches the step it stood at
    // when the first failed: failure.png above its caption is that screenshot.
    void showsTheWindowAtTheFailingCycle_data() {
        QTest::addColumn<QString>("failing");
        QTest::newRow("expect-for broken") << "  - expect-for: {condition: \"pos-o < 120\", duration: 60s}\n";
        QTest::newRow("wait-until timed out") << "  - wait-until: {condition: \"pos-o > 5000\", timeout: 120 cycles}\n";
    }
    void showsTheWindowAtTheFailingCycle() {
        QFETCH(QString, failing);
        QTemporaryDir root;
        const ScenarioResult failed = run(root, "fails", failing.toStdString());
        QCOMPARE(failed.verdict, ScenarioResult::Verdict::Fail);
        const QString posO = lastRowValue(QDir(root.filePath("fails")).filePath("trace.csv"), "pos-o");
        QVERIFY2(posO.toInt() > 20, qPrintable(posO));
        const ScenarioResult passed = run(root, "shoots", "  - wait-until: {condition: \"pos-o >= " + posO.toStdString() +
                                                          "\", timeout: 60s}\n  - screenshot: {save-to: at.png}\n");
        QCOMPARE(passed.verdict, ScenarioResult::Verdict::Pass);

        const QImage failure(QDir(root.filePath("fails")).filePath("failure.png"));
        const QImage at(QDir(root.filePath("shoots")).filePath("at.png"));
        QVERIFY(!failure.isNull());
        QVERIFY(!at.isNull());
        QCOMPARE(failure.width(), at.width());
        QVERIFY2(failure.height() > at.height() + 30, "no caption band below the window");
        QCOMPARE(failure.copy(0, 0, at.width(), at.height()).convertToFormat(QImage::Format_RGB32),
                 at.convertToFormat(QImage::Format_RGB32));
        QVERIFY(brightPixels(failure, at.height()) > 100);
        // The window a few cycles earlier differs: the picture tells the failing cycle apart.
        const ScenarioResult earlier = run(root, "earlier", "  - wait-until: {condition: \"pos-o >= " +
                                                            std::to_string(posO.toInt() - 20) +
                                                            "\", timeout: 60s}\n  - screenshot: {save-to: at.png}\n");
        QCOMPARE(earlier.verdict, ScenarioResult::Verdict::Pass);
        QVERIFY(QImage(QDir(root.filePath("earlier")).filePath("at.png")).convertToFormat(QImage::Format_RGB32) !=
                at.convertToFormat(QImage::Format_RGB32));
        // A run that passes has no picture of a failure.
        QVERIFY(!QFileInfo::exists(QDir(root.filePath("shoots")).filePath("failure.png")));
    }
};

QTEST_MAIN(FailurePictureTest)
#include "test_failure_picture.moc"
