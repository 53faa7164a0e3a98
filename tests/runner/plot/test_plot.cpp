// The plot of a run, checked as a person would look at it: the panels show the series, the
// night and shade bands cover their times and nothing else, marks are lines at their times, the
// OUT lanes are filled where a command was on; a long run is summarised without losing extremes.

#include "runner/plot/plot.h"
#include "runner/plot/plot_data.h"
#include "synthetic_run.h"

#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <limits>
#include <string>
#include <functional>

using namespace tb::run;
using tb::run::testing::makeSyntheticRun;
using tb::run::testing::SyntheticRun;

namespace {

// Each channel is compared on its own and the tolerance is inclusive; alpha is ignored.
// Anti-aliased lines blend with what lies under them, so callers choose a wider tolerance for thin
// lines than for flat fills.
bool near(QRgb pixel, QColor colour, int tolerance) {
    return std::abs(qRed(pixel) - colour.red()) <= tolerance &&
           std::abs(qGreen(pixel) - colour.green()) <= tolerance &&
           std::abs(qBlue(pixel) - colour.blue()) <= tolerance;
}

// The share of the pixels of column x inside `area` for which `match` holds.
double columnShare(const QImage& image, double x, const QRectF& area, const std::function<bool(QRgb)>& match) {
    // Two pixels at the top and bottom are left out so that the border of the area does not count.
    // x is rounded to the nearest pixel column.
    int hits = 0, total = 0;
    for (int y = int(area.top()) + 2; y < int(area.bottom()) - 2; ++y, ++total)
        if (match(image.pixel(int(std::lround(x)), y))) ++hits;
    // An area of four pixels or less has no rows left after the trimming; it gives 0 instead of
    // dividing by zero.
    return total ? double(hits) / total : 0;
}

// Pixels of `colour` anywhere in `area`.
int countNear(const QImage& image, const QRectF& area, QColor colour, int tolerance) {
    // Edges are truncated to whole pixels and the right and bottom ones are exclusive, so a strip
    // 6 px high covers 6 rows wherever it starts.
    int count = 0;
    for (int y = int(area.top()); y < int(area.bottom()); ++y)
        for (int x = int(area.left()); x < int(area.right()); ++x)
            if (near(image.pixel(x, y), colour, tolerance)) ++count;
    return count;
}

// The order matters: everySeriesIsDrawnInItsPanel_data refers to these by index, 1 for the error
// and 2 for the positions. The fault lanes and the close-up of the error are not in the list.
QList<QRectF> panels(const PlotGeometry& g) { return {g.sensors, g.error, g.positions, g.outs}; }

const QColor kWhite(255, 255, 255);
constexpr double kAcquired = 10;  // px, the threshold each plot here is told
constexpr double kPanelGapForTest = 20;  // px, within the blank between two panels
constexpr double kPosOMaxForTest = 2200;  // steps, the top of the positions panel's left scale

}  // namespace

class TestPlot : public QObject {
    Q_OBJECT

    SyntheticRun run_;
    QImage image_;
    PlotGeometry geometry_;

private slots:
    // Qt Test calls this slot once before all the others; they rely on image_ and geometry_ being
    // filled here.
    void initTestCase() {
        image_ = renderPlotImage(makeSyntheticRun(run_), QStringLiteral("synthetic"), &geometry_);
        QCOMPARE(image_.size(), kPlotSize);
        // QImage's equality also compares the format, so writesPngOfThePlotSize needs both
        // pictures in the same one.
        image_ = image_.convertToFormat(QImage::Format_RGB32);
    }

    void writesPngOfThePlotSize() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("plot.png"));
        QString error;
        QVERIFY2(renderPlot(makeSyntheticRun(run_), QStringLiteral("synthetic"), path, &error), qPrintable(error));
        const QImage written(path);
        QCOMPARE(written.size(), kPlotSize);
        // PNG is lossless, so the file must match the picture in memory exactly. This also
        // requires two renderings of the same data to be identical.
        QCOMPARE(written.convertToFormat(QImage::Format_RGB32), image_);
    }

    void reportsAPathThatCannotBeWritten() {
        QTemporaryDir dir;
        // The directory `missing` is not created, so the file cannot be opened for writing.
        const QString path = dir.filePath(QStringLiteral("missing/plot.png"));
        QString error;
        QVERIFY(!renderPlot(makeSyntheticRun(run_), QStringLiteral("synthetic"), path, &error));
        QVERIFY2(error.contains(path), qPrintable(error));
        QVERIFY(!QFile::exists(path));
    }

    void timeAxisSpansTheRun() {
        QCOMPARE(geometry_.startTime, 0.0);
        // The axis ends at the last cycle, not one period after it: 3999 * 0.06 = 239.94 s, not
        // 240.
        QCOMPARE(geometry_.endTime, (run_.cycles - 1) * run_.period);
        // The panels share their left and right edges, which is what lets one xForTime serve them
        // all.
        for (const QRectF& panel : panels(geometry_)) {
            QCOMPARE(panel.left(), geometry_.sensors.left());
            QCOMPARE(panel.right(), geometry_.sensors.right());
        }
    }

    void backgroundBandsCoverTheirTimes_data() {
        QTest::addColumn<double>("time");
        QTest::addColumn<bool>("night");
        QTest::addColumn<bool>("shaded");
        // Times between the grid lines (every 20 s).
        QTest::newRow("inside the night") << 185.0 << true << false;
        // The night runs from 160 to 200 s, so this is one second past its edge. The times chosen
        // also keep clear of the marks at 60, 150 and 205 s, whose lines would cover the
        // background.
        QTest::newRow("just inside the night") << 161.0 << true << false;
        QTest::newRow("before the night") << 145.0 << false << false;
        QTest::newRow("after the night") << 215.0 << false << false;
        QTest::newRow("inside the shade") << 105.0 << false << true;
        QTest::newRow("before the shade") << 85.0 << false << false;
    }
    void backgroundBandsCoverTheirTimes() {
        QFETCH(double, time);
        QFETCH(bool, night);
        QFETCH(bool, shaded);
        const double x = geometry_.xForTime(time);
        const QColor nightColour = QColor::fromRgb(kNightRgb);
        const QColor shadeColour = QColor::fromRgb(kShadedRgb);
        for (const QRectF& panel : panels(geometry_)) {
            // A band need not fill the whole column, since curves and grid lines are drawn there
            // too; hence 0.7 and not 1. Outside its times the share must be exactly 0, so nothing
            // else in the panel may come within 6 of a band's colour.
            const double nightShare = columnShare(image_, x, panel, [&](QRgb p) { return near(p, nightColour, 6); });
            const double shadeShare = columnShare(image_, x, panel, [&](QRgb p) { return near(p, shadeColour, 6); });
            if (night) QVERIFY2(nightShare > 0.7, qPrintable(QString::number(nightShare)));
            else QCOMPARE(nightShare, 0.0);
            if (shaded) QVERIFY2(shadeShare > 0.7, qPrintable(QString::number(shadeShare)));
            else QCOMPARE(shadeShare, 0.0);
        }
    }

    void marksAreVerticalLinesAtTheirTimes() {
        const QColor markColour(180, 0, 110);
        // A thin line may land a pixel or two beside the computed column, or be spread over two by
        // anti-aliasing, so the best of five neighbouring columns counts.
        auto markShareNear = [&](double x, const QRectF& panel) {
            double best = 0;
            for (int dx = -2; dx <= 2; ++dx)
                best = std::max(best, columnShare(image_, x + dx, panel, [&](QRgb p) { return near(p, markColour, 40); }));
            return best;
        };
        for (double t : run_.markTimes)
            for (const QRectF& panel : panels(geometry_))
                QVERIFY2(markShareNear(geometry_.xForTime(t), panel) > 0.3, qPrintable(QString::number(t)));
        // No mark lies near 30 s: this shows that the loose colour tolerance of 40 does not take
        // other drawing for a mark.
        QCOMPARE(markShareNear(geometry_.xForTime(30), geometry_.error), 0.0);
    }

    void everySeriesIsDrawnInItsPanel_data() {
        QTest::addColumn<int>("panel");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("error") << 1 << QColor(230, 110, 0);
        QTest::newRow("pos-o") << 2 << QColor(31, 119, 180);
        QTest::newRow("pos-v") << 2 << QColor(214, 39, 40);
    }
    void everySeriesIsDrawnInItsPanel() {
        QFETCH(int, panel);
        QFETCH(QColor, colour);
        QVERIFY(countNear(image_, panels(geometry_)[panel], colour, 30) > 200);
    }

    void sensorsAreDrawnAtTheirValues_data() {
        QTest::addColumn<int>("sensor");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("cdas1") << 0 << QColor(31, 119, 180);
        QTest::newRow("cdas2") << 1 << QColor(214, 39, 40);
        QTest::newRow("cdas3") << 2 << QColor(44, 160, 44);
        QTest::newRow("cdas4") << 3 << QColor(148, 103, 189);
    }
    void sensorsAreDrawnAtTheirValues() {
        QFETCH(int, sensor);
        QFETCH(QColor, colour);
        // The values are 60 apart, far enough that the strips checked around them do not overlap,
        // and each sensor stays constant so that its curve is one horizontal line.
        const std::array<int, 4> values{30, 90, 150, 210};
        PlotData data(kAcquired);
        for (int i = 0; i < 500; ++i) data.add(i * 0.1, values, 5, 100, 100, {}, false, false);
        PlotGeometry g;
        const QImage image = renderPlotImage(data, QStringLiteral("sensors"), &g).convertToFormat(QImage::Format_RGB32);
        const QRectF& p = g.sensors;
        for (int v = 0; v < 4; ++v) {
            // The panel's height stands for 0 to 255 with 0 at the bottom, while y grows
            // downwards: 30 lies about 12 % of the height above the bottom, 210 about 82 %.
            const double y = p.bottom() - values[v] / 255.0 * p.height();
            const QRectF strip(p.left() + 5, y - 3, p.width() - 10, 6);
            const int hits = countNear(image, strip, colour, 30);
            // A line across the whole strip gives at least one hit per column, so 0.9 of the width
            // allows few gaps. The colour must be absent at the other three values, which catches
            // swapped sensors.
            if (v == sensor) QVERIFY2(hits > 0.9 * strip.width(), qPrintable(QString::number(hits)));
            else QCOMPARE(hits, 0);
        }
    }

    void outLanesAreFilledWhereTheCommandWasOn_data() {
        QTest::addColumn<int>("out");
        QTest::addColumn<double>("time");
        QTest::addColumn<bool>("on");
        QTest::addColumn<QColor>("colour");
        // Out to the target first: out1 until 40 s, out3 until 30 s; nothing at night.
        QTest::newRow("out1 driving out") << 1 << 20.0 << true << QColor(20, 70, 150);
        QTest::newRow("out0 while driving out") << 0 << 20.0 << false << QColor(90, 160, 220);
        QTest::newRow("out3 driving out") << 3 << 20.0 << true << QColor(170, 70, 10);
        // posV gains one step per cycle and reaches 500 after cycle 499, at 29.94 s; hunting
        // starts after 40 s. At 35 s out3 is therefore off while out1, still short of 800, is on.
        QTest::newRow("out3 at its target") << 3 << 35.0 << false << QColor(170, 70, 10);
        QTest::newRow("out1 at night") << 1 << 180.0 << false << QColor(20, 70, 150);
    }
    void outLanesAreFilledWhereTheCommandWasOn() {
        QFETCH(int, out);
        QFETCH(double, time);
        QFETCH(bool, on);
        QFETCH(QColor, colour);
        const QRectF lane = geometry_.outLane(out);
        // Only the middle half of the lane is checked, from 25 % to 75 % of its height, so the
        // space between neighbouring lanes does not lower the share.
        const QRectF bar(lane.left(), lane.top() + lane.height() * 0.25, lane.width(), lane.height() * 0.5);
        const double share = columnShare(image_, geometry_.xForTime(time), bar, [&](QRgb p) { return near(p, colour, 12); });
        if (on) QVERIFY2(share > 0.9, qPrintable(QString::number(share)));
        else QCOMPARE(share, 0.0);
    }

    // The failing moment is a solid line across every panel at its time, and each threshold of the
    // failing condition a line across its figure's panel at its value on that panel's scale.
    void failureIsMarkedWithItsThresholds() {
        PlotData data = makeSyntheticRun(run_);
        data.setFailure({100, "failed at 100 s: step 3 (line 14): expect 'error < 6 and pos-o > 600'",
                         {{PlotScale::Error, 6, "error 6"}, {PlotScale::PosO, 600, "pos-o 600"}}});
        data.setFailure({150, "a later failure", {}});  // the first is the one shown
        PlotGeometry g;
        const QImage image = renderPlotImage(data, QStringLiteral("failed"), &g).convertToFormat(QImage::Format_RGB32);
        const QColor red = QColor::fromRgb(kFailureRgb);
        const auto isRed = [&](QRgb p) { return near(p, red, 20); };
        auto redShareNear = [&](double x, const QRectF& panel) {
            double best = 0;
            for (int dx = -2; dx <= 2; ++dx) best = std::max(best, columnShare(image, x + dx, panel, isRed));
            return best;
        };
        for (const QRectF& panel : panels(g)) {
            QVERIFY2(redShareNear(g.xForTime(100), panel) > 0.9, qPrintable(QString::number(redShareNear(g.xForTime(100), panel))));
            QVERIFY(redShareNear(g.xForTime(150), panel) < 0.1);  // only where a threshold's rule crosses
        }
        // A dashed rule: about half of each threshold's row is red, away from the failure's line.
        const auto rowShare = [&](const QRectF& panel, double value, double top) {
            const int y = int(std::lround(PlotGeometry::yForValue(panel, value, top)));
            int best = 0;
            for (int dy = -1; dy <= 1; ++dy) {
                int hits = 0;
                for (int x = int(panel.left()) + 5; x < int(g.xForTime(90)); ++x) hits += isRed(image.pixel(x, y + dy));
                best = std::max(best, hits);
            }
            return double(best) / (g.xForTime(90) - panel.left() - 5);
        };
        QVERIFY(rowShare(g.error, 6, g.errorScale) > 0.35);
        QVERIFY(rowShare(g.errorCloseUp, 6, g.closeUpScale) > 0.35);
        QVERIFY(rowShare(g.positions, 600, kPosOMaxForTest) > 0.35);
        QCOMPARE(rowShare(g.error, 30, g.errorScale), 0.0);
        QCOMPARE(rowShare(g.sensors, 100, 255), 0.0);
    }

    // A command switched on and off cycle after cycle fills its lane to half the height of one
    // held on, so that hunting does not look like "both bits on".
    void huntingShowsAsALowerBar() {
        PlotData data(kAcquired);
        for (int i = 0; i < 40000; ++i)  // 400 s at 10 ms: many cycles in each pixel column
            data.add(i * 0.01, {110, 110, 110, 110}, 5, 500, 300, {false, i % 2 == 0, false, true}, false, false);
        PlotGeometry g;
        const QImage image = renderPlotImage(data, QStringLiteral("hunting"), &g).convertToFormat(QImage::Format_RGB32);
        const auto filled = [&](int out, double from, double to) {
            const QRectF lane = g.outLane(out);
            const QRectF part(lane.left(), lane.top() + lane.height() * from, lane.width(), lane.height() * (to - from));
            return columnShare(image, g.xForTime(200), part, [&](QRgb p) { return qGray(p) < 200; });
        };
        // Bars stand on the lane's lower edge, 15 % above it, and are at most 70 % of it tall.
        QVERIFY(filled(3, 0.2, 0.8) > 0.9);   // held on: full
        QVERIFY(filled(1, 0.55, 0.8) > 0.9);  // on in half the cycles: the lower half of a full bar
        QCOMPARE(filled(1, 0.2, 0.4), 0.0);
        QCOMPARE(filled(0, 0.2, 0.8), 0.0);   // never on
    }

    void longRunIsSummarisedWithoutLosingExtremes() {
        // Two hours at 10 ms, with one cycle of a large error in the middle.
        PlotData data(kAcquired);
        // 720000 cycles of 0.01 s make 7200 s, many more cycles than there are buckets, so the
        // data has to be merged on the way.
        const long cycles = 720000;
        for (long i = 0; i < cycles; ++i) {
            const double t = i * 0.01;
            const bool night = t >= 3000 && t < 5000;
            // Cycle 360001 is at 3600.01 s. A single cycle is the hardest case: a summary that
            // sampled or averaged would lose it or flatten it.
            const double error = i == 360001 ? 900 : 3;
            data.add(t, {110, 132, 110, 110}, error, 700, 400, {false, i % 2 == 0, false, false}, night, false);
        }
        QCOMPARE(data.cycles(), cycles);
        QVERIFY(data.buckets().size() <= PlotData::kMaxBuckets);
        // The lower bound matters as well: merging has to keep the number of buckets bounded
        // without throwing away more detail than needed.
        QVERIFY(data.buckets().size() >= PlotData::kMaxBuckets / 2);
        // The cycles of all buckets must add up to those put in, which shows that merging neither
        // drops a cycle nor counts one twice.
        long counted = 0;
        float maxError = 0;
        for (const PlotBucket& b : data.buckets()) {
            counted += b.cycles;
            maxError = std::max(maxError, b.errorMax);
        }
        QCOMPARE(counted, cycles);
        QCOMPARE(maxError, 900.0f);

        PlotGeometry g;
        const QImage image = renderPlotImage(data, QStringLiteral("two hours"), &g).convertToFormat(QImage::Format_RGB32);
        QCOMPARE(image.size(), kPlotSize);
        // Merging must keep the time of the very last cycle, 7199.99 s, and not round the end to
        // the edge of a bucket.
        QCOMPARE(g.endTime, (cycles - 1) * 0.01);
        QVERIFY(columnShare(image, g.xForTime(3900), g.error, [](QRgb p) { return near(p, QColor::fromRgb(kNightRgb), 6); }) > 0.7);
        // The spike reaches into the upper half of the error panel, where nothing else does.
        auto upperHalfAt = [&](double t) {
            return QRectF(g.xForTime(t) - 3, g.error.top(), 6, g.error.height() / 2);
        };
        // The box is 6 px wide because the spike's column depends on how its bucket maps to x. The
        // same box at 2000 s, where the error is 3, must stay empty.
        QVERIFY(countNear(image, upperHalfAt(3600), QColor(230, 110, 0), 40) > 20);
        QCOMPARE(countNear(image, upperHalfAt(2000), QColor(230, 110, 0), 40), 0);
    }

    void faultBandCoversItsStretchUpToTheEnd() {
        PlotData data = makeSyntheticRun(run_);
        data.addFaultInterval("sensor 2 stuck", 60);  // still active when the run ends
        PlotGeometry g;
        const QImage image = renderPlotImage(data, QStringLiteral("fault"), &g).convertToFormat(QImage::Format_RGB32);
        // With a tolerance of 0 even a faint tint no longer counts as plain.
        const auto isPlain = [](QRgb p) { return near(p, kWhite, 0); };
        // The band tints the background: no plain white left in the column, white before it.
        QCOMPARE(columnShare(image, g.xForTime(230), g.positions, isPlain), 0.0);
        // 50 s is before the fault, and 230 s above is after both shade and night, so the fault
        // band is the only background that can differ between the two columns.
        QVERIFY(columnShare(image, g.xForTime(50), g.positions, isPlain) > 0.5);
    }

    // Four sensors faulty at once, each from a different time to the end: each band in its own
    // lane from its start, its label readable and clear of every other.
    void simultaneousFaultsTakeALaneEach_data() {
        QTest::addColumn<int>("sensor");
        for (int sensor = 1; sensor <= 4; ++sensor)
            QTest::newRow(qPrintable(QStringLiteral("sensor %1").arg(sensor))) << sensor;
    }
    void simultaneousFaultsTakeALaneEach() {
        QFETCH(int, sensor);
        PlotData data = makeSyntheticRun(run_);
        // The starts are 60, 100, 140 and 180 s, so at 230 s all four faults are active.
        const auto startOf = [](int s) { return 20.0 + 40 * s; };
        for (int s = 4; s >= 1; --s)  // lanes follow the targets, not the order the bands came in
            data.addFaultInterval("sensor " + std::to_string(s) + " stuck 0", startOf(s),
                                  std::numeric_limits<double>::infinity(), s - 1);
        PlotGeometry g;
        const QImage image = renderPlotImage(data, QStringLiteral("four faults"), &g).convertToFormat(QImage::Format_RGB32);
        QCOMPARE(g.faultLanes, 4);
        // The last argument of addFaultInterval, s - 1, decides the lane: sensor 1 gets lane 0
        // although its band was added last.
        const QRectF lane = g.faultLane(sensor - 1);
        QVERIFY(g.faults.bottom() <= g.sensors.top());
        const QColor laneColour(255, 150, 60);
        const auto isBand = [&](QRgb p) { return near(p, laneColour, 12); };
        // Five seconds before its start the lane must hold no band colour, even where faults of
        // other sensors are already active: at 175 s, sensors 1 to 3 are.
        QVERIFY(columnShare(image, g.xForTime(startOf(sensor) - 5), lane, isBand) == 0.0);
        QVERIFY(columnShare(image, g.xForTime(230), lane, isBand) > 0.5);

        QCOMPARE(g.faultLabels.size(), std::size_t(4));
        // The labels come in the order in which the bands were added, and that was from sensor 4
        // down to 1: sensor 4 has index 0 and sensor 1 index 3.
        const QRectF label = g.faultLabels[std::size_t(4 - sensor)];
        QVERIFY2(lane.contains(label), qPrintable(QStringLiteral("%1,%2").arg(label.top()).arg(label.bottom())));
        QVERIFY(label.left() >= g.xForTime(startOf(sensor)));
        for (const QRectF& other : g.faultLabels)
            if (other != label) QVERIFY(!other.intersects(label));
    }

    // Bands that follow closely in one lane: each label is cut short rather than run into the next.
    void labelsOfShortBandsAreCutToTheirBand() {
        PlotData data = makeSyntheticRun(run_);
        // Two seconds are under 1 % of the 239.94 s axis, too narrow for this text, while the 38 s
        // of the next band are about 16 %. Both bands have target 0 and so share one lane.
        data.addFaultInterval("sensor 1 offset 40", 100, 102, 0);
        data.addFaultInterval("sensor 1 scale 0.5", 102, 140, 0);
        PlotGeometry g;
        renderPlotImage(data, QStringLiteral("short"), &g);
        QCOMPARE(g.faultLanes, 1);
        QVERIFY(!g.faultLabels.empty());  // the longer band has room for its label
        for (const QRectF& label : g.faultLabels) {
            // The labels have to stay within the stretch of the two bands together, 100 to 140 s;
            // the loop below then checks that they do not run into each other.
            QVERIFY(label.left() >= g.xForTime(100) && label.right() <= g.xForTime(140));
            for (const QRectF& other : g.faultLabels)
                if (&other != &label) QVERIFY(!other.intersects(label));
        }
    }

    // Errors of 3 and 7 px, with a spike of 600 px that sets the main panel's scale: the close-up
    // still tells them apart, and the spike is cut at its top.
    void smallErrorsAreReadableCloseUp_data() {
        QTest::addColumn<double>("time");
        QTest::addColumn<double>("error");
        QTest::newRow("3 px") << 30.0 << 3.0;
        QTest::newRow("7 px") << 90.0 << 7.0;
    }
    void smallErrorsAreReadableCloseUp() {
        QFETCH(double, time);
        QFETCH(double, error);
        PlotData data(kAcquired);
        for (int i = 0; i < 1200; ++i) {
            const double t = i * 0.1;
            // The spike is at 110 s, away from the 30 and 90 s that the rows look at. On a scale
            // that reaches 600, 3 and 7 px lie less than 1 % of the panel's height apart.
            const double e = i == 1100 ? 600 : t < 60 ? 3 : 7;
            data.add(t, {110, 110, 110, 110}, e, 100, 100, {}, false, false);
        }
        PlotGeometry g;
        const QImage image = renderPlotImage(data, QStringLiteral("close up"), &g).convertToFormat(QImage::Format_RGB32);
        const QRectF& p = g.errorCloseUp;
        QVERIFY(p.top() >= g.error.bottom());
        const auto strip = [&](double e) {
            // On the close-up's scale of 0 to 20 px, an error of 3 lies 15 % of the height above
            // the bottom and one of 7 lies 35 %.
            const double y = p.bottom() - e / (2 * kAcquired) * p.height();
            return QRectF(g.xForTime(time) - 10, y - 3, 20, 6);
        };
        const QColor errorColour(230, 110, 0);
        const double other = error == 3 ? 7 : 3;
        // The strip is 20 px wide and the error is constant there, so its line gives more than 10
        // hits; the strip at the other error must have none.
        QVERIFY(countNear(image, strip(error), errorColour, 30) > 10);
        QCOMPARE(countNear(image, strip(other), errorColour, 30), 0);
        // Nothing of the spike is drawn outside the close-up.
        const QRectF above(g.xForTime(110) - 5, p.top() - kPanelGapForTest, 10, kPanelGapForTest - 1);
        // The area checked is the 19 px that end one pixel above the close-up. The spike of 600 is
        // far beyond the scale of 20, so without clipping its line would run through here.
        QCOMPARE(countNear(image, above, errorColour, 30), 0);
    }

    void emptyRunStillGivesAPicture() {
        PlotGeometry g;
        const QImage image = renderPlotImage(PlotData(kAcquired), QStringLiteral("nothing"), &g);
        QCOMPARE(image.size(), kPlotSize);
        // Even without a cycle the time axis must have a positive length; an empty span would
        // leave no scale for turning times into x.
        QVERIFY(g.endTime > g.startTime);
    }

    void badValuesAreKeptInRange() {
        PlotData data(kAcquired);
        data.add(std::nan(""), {1, 2, 3, 4}, 1, 0, 0, {}, false, false);  // no time: not a cycle
        // Sensor values are clamped to what fits a byte, 300 to 255 and -5 to 0. An unknown error
        // does not discard the cycle; it is stored as NaN.
        data.add(0, {300, -5, 128, 0}, std::nan(""), 0, 0, {}, false, false);
        data.add(0.01, {0, 0, 0, 0}, 4, 0, 0, {}, false, false);
        data.addMark(std::nan(""), "nowhere");
        QCOMPARE(data.cycles(), 2L);
        QVERIFY(data.marks().empty());
        // An interval given with its ends reversed is put in order, so it starts at 2.
        data.addFaultInterval("backwards", 5, 2);
        QCOMPARE(data.faults().front().from, 2.0);
        // Buckets of one cycle each so far.
        QCOMPARE(data.buckets()[0].cdasMax[0], std::uint8_t(255));
        QCOMPARE(data.buckets()[0].cdasMin[1], std::uint8_t(0));
        QVERIFY(std::isnan(data.buckets()[0].errorMax));
        // Merging is done on a copy, so the data drawn at the end still holds the bucket with the
        // NaN error and shows that it can be rendered.
        PlotBucket both = data.buckets()[0];
        both.merge(data.buckets()[1]);
        QCOMPARE(both.errorMax, 4.0f);  // an unknown error does not hide a known one
        QCOMPARE(both.cycles, 2u);
        // The merged bucket takes its last time from the later one, 0.01 s, and counts 1 + 1 = 2
        // cycles.
        QCOMPARE(both.lastTime, 0.01);
        QCOMPARE(renderPlotImage(data, QStringLiteral("odd")).size(), kPlotSize);
    }
};

// Qt needs an application object before text can be drawn with fonts, even into an image; this
// macro creates it.
QTEST_MAIN(TestPlot)
#include "test_plot.moc"
