#include "runner/plot/plot.h"

#include "runner/faults/fault.h"
#include "runner/plot/nice_step.h"
#include "runner/plot/plot_columns.h"
#include "runner/plot/png_file.h"
#include "world/limits.h"

#include <QAreaSeries>
#include <QCategoryAxis>
#include <QChart>
#include <QCoreApplication>
#include <QFont>
#include <QFontMetricsF>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QLegend>
#include <QLineSeries>
#include <QPainter>
#include <QPen>
#include <QValueAxis>

#include <algorithm>
#include <cmath>
#include <functional>

namespace tb::run {

namespace {

// Page layout, in pixels of kPlotSize.
constexpr double kLeft = 120;          // plot areas start here: room for the lane names
constexpr double kRight = 1310;        // ... and end here: room for the right axis and legends
constexpr double kLegendLeft = 1395;
constexpr double kMarkStripTop = 46;   // mark labels, two rows
constexpr double kPanelsTop = 92;
constexpr double kPanelGap = 22;
constexpr double kFaultsHeight = 120;  // all fault lanes together
constexpr double kFaultLaneMax = 20;   // a lane's height when few lanes share the strip
constexpr double kSensorsHeight = 250;
constexpr double kErrorHeight = 180;
constexpr double kCloseUpHeight = 90;
constexpr double kCloseUpRange = 2;    // the close-up's scale, in acquired thresholds
constexpr double kPositionsHeight = 210;
constexpr double kOutsHeight = 150;

const QColor kSensorColours[4] = {QColor(31, 119, 180), QColor(214, 39, 40), QColor(44, 160, 44),
                                  QColor(148, 103, 189)};
const char* const kSensorNames[4] = {"cdas1 (left)", "cdas2 (right)", "cdas3 (bottom)", "cdas4 (top)"};
const QColor kErrorColour(230, 110, 0);
const QColor kPosOColour(31, 119, 180);
const QColor kPosVColour(214, 39, 40);
const QColor kOutColours[4] = {QColor(90, 160, 220), QColor(20, 70, 150), QColor(240, 150, 70),
                               QColor(170, 70, 10)};
const char* const kOutNames[4] = {"out0 O home", "out1 O away", "out2 V home", "out3 V away"};
const QColor kMarkColour(180, 0, 110);
const QColor kFailureColour = QColor::fromRgb(kFailureRgb);
// An OUT bar is this share of its lane when its command was on in every cycle of its column; a
// command on in only a few cycles still shows, at this share of that.
constexpr double kOutBarHeight = 0.7;
constexpr double kLeastOnShareShown = 0.12;
const QColor kFaultColour(255, 120, 0, 70);
const QColor kFaultLaneColour(255, 150, 60);
const QColor kFaultTextColour(130, 55, 0);

QFont pixelFont(int px, bool bold = false) {
    QFont font;
    font.setPixelSize(px);
    font.setBold(bold);
    return font;
}

QValueAxis* valueAxis(double min, double max, double step, const QString& title, const char* format) {
    auto* axis = new QValueAxis;
    axis->setRange(min, max);
    axis->setTickType(QValueAxis::TicksDynamic);
    axis->setTickAnchor(0);
    axis->setTickInterval(step);
    axis->setLabelFormat(QString::fromLatin1(format));
    axis->setLabelsFont(pixelFont(12));
    axis->setTitleText(title);
    axis->setTitleFont(pixelFont(13, true));
    axis->setGridLineColor(QColor(0, 0, 0, 24));  // lighter than the shade band
    return axis;
}

// The min/max envelope of one value per column: a vertical stroke per column, joined.
QList<QPointF> envelope(const std::vector<PlotBucket>& columns,
                        const std::function<std::pair<double, double>(const PlotBucket&)>& range) {
    QList<QPointF> points;
    points.reserve(static_cast<qsizetype>(columns.size() * 2));
    for (const PlotBucket& c : columns) {
        const auto [lo, hi] = range(c);
        if (!std::isfinite(lo) || !std::isfinite(hi)) continue;
        const double t = (c.firstTime + c.lastTime) / 2;
        points.append({t, lo});
        if (hi != lo) points.append({t, hi});
    }
    return points;
}

QLineSeries* lineSeries(const QString& name, const QColor& colour, const QList<QPointF>& points,
                        double width = 1.5) {
    auto* series = new QLineSeries;
    series->setName(name);
    series->setPen(QPen(colour, width));
    series->replace(points);
    return series;
}

class PlotScene {
public:
    PlotScene(const PlotData& data, const QString& title) : data_(data), title_(title) {
        const double width = kRight - kLeft;
        columns_ = plotColumns(data, static_cast<int>(width));
        if (!columns_.empty()) {
            geometry_.startTime = columns_.front().firstTime;
            geometry_.endTime = columns_.back().lastTime;
            for (const PlotBucket& c : columns_) {
                geometry_.startTime = std::min(geometry_.startTime, c.firstTime);
                geometry_.endTime = std::max(geometry_.endTime, c.lastTime);
            }
        }
        if (!(geometry_.endTime > geometry_.startTime)) geometry_.endTime = geometry_.startTime + 1;
        double top = kPanelsTop;
        auto nextPanel = [&](double height) {
            const QRectF r(kLeft, top, width, height);
            top += height + kPanelGap;
            return r;
        };
        for (const PlotBand& band : data_.faults()) laneTargets_.push_back(band.lane);
        std::sort(laneTargets_.begin(), laneTargets_.end());
        laneTargets_.erase(std::unique(laneTargets_.begin(), laneTargets_.end()), laneTargets_.end());
        geometry_.faultLanes = static_cast<int>(laneTargets_.size());
        geometry_.faults = nextPanel(kFaultsHeight);
        geometry_.faults.setHeight(std::min(kFaultsHeight, kFaultLaneMax * std::max(geometry_.faultLanes, 1)));
        geometry_.sensors = nextPanel(kSensorsHeight);
        geometry_.error = nextPanel(kErrorHeight);
        geometry_.errorCloseUp = nextPanel(kCloseUpHeight);
        geometry_.positions = nextPanel(kPositionsHeight);
        geometry_.outs = nextPanel(kOutsHeight);
    }

    QImage render() {
        scene_.setSceneRect(0, 0, kPlotSize.width(), kPlotSize.height());
        addBackgroundBands();
        addSensorsPanel();
        addFaultLanes();
        addErrorPanel();
        addErrorCloseUp();
        addPositionsPanel();
        addOutsPanel();
        addMarks();
        addFailure();
        addTitleAndKey();
        // Charts lay out their axes and legends on a posted layout request; a picture rendered
        // without an event loop must have them laid out now.
        for (QChart* chart : charts_) {
            QCoreApplication::sendPostedEvents(chart, QEvent::LayoutRequest);
            QCoreApplication::sendPostedEvents(chart->legend(), QEvent::LayoutRequest);
        }

        QImage image(kPlotSize, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        scene_.render(&painter, QRectF(QPointF(0, 0), kPlotSize), scene_.sceneRect());
        return image;
    }

    const PlotGeometry& geometry() const { return geometry_; }

private:
    double x(double t) const { return geometry_.xForTime(t); }
    double bandsTop() const { return geometry_.sensors.top(); }
    double bandsBottom() const { return geometry_.outs.bottom(); }

    // A time span as a rectangle across all panels, clipped to the time axis.
    QRectF spanRect(double from, double to, double top, double bottom) const {
        const double left = std::clamp(x(from), geometry_.sensors.left(), geometry_.sensors.right());
        const double right = std::clamp(x(to), geometry_.sensors.left(), geometry_.sensors.right());
        return QRectF(QPointF(left, top), QPointF(std::max(right, left + 1), bottom));
    }

    void addBackgroundBands() {
        const double end = geometry_.endTime;
        // Night over shade: at night the cloud changes nothing the sensors read.
        for (const TimeSpan& s : flagSpans(columns_, [](const PlotBucket& b) { return b.shadedCycles > 0; }, end))
            addRect(spanRect(s.from, s.to, bandsTop(), bandsBottom()), QColor::fromRgb(kShadedRgb), -20);
        for (const TimeSpan& s : flagSpans(columns_, [](const PlotBucket& b) { return b.nightCycles > 0; }, end))
            addRect(spanRect(s.from, s.to, bandsTop(), bandsBottom()), QColor::fromRgb(kNightRgb), -19);
        // Any fault at all, once: overlapping faults do not deepen the tint. Which fault it is
        // shows in the lanes above.
        for (const TimeSpan& s : faultUnion())
            addRect(spanRect(s.from, s.to, bandsTop(), bandsBottom()), kFaultColour, -18);
    }

    double bandEnd(const PlotBand& band) const { return std::isfinite(band.to) ? band.to : geometry_.endTime; }

    // The stretches in which at least one fault acted, in time order.
    std::vector<TimeSpan> faultUnion() const {
        std::vector<TimeSpan> spans;
        for (const PlotBand& band : data_.faults()) spans.push_back({band.from, bandEnd(band)});
        std::sort(spans.begin(), spans.end(), [](const TimeSpan& a, const TimeSpan& b) { return a.from < b.from; });
        std::vector<TimeSpan> merged;
        for (const TimeSpan& s : spans) {
            if (!merged.empty() && s.from <= merged.back().to) merged.back().to = std::max(merged.back().to, s.to);
            else merged.push_back(s);
        }
        return merged;
    }

    // A lane per faulty target, its name at the left; each band in its lane with its label cut to
    // the band's width, so that no two labels overlap.
    void addFaultLanes() {
        const QRectF& strip = geometry_.faults;
        if (laneTargets_.empty()) {
            auto* none = scene_.addSimpleText(QStringLiteral("no faults"), pixelFont(12));
            none->setBrush(QColor(120, 120, 120));
            none->setPos(strip.left() + 3, strip.top() + 2);
            return;
        }
        const double laneHeight = geometry_.faultLane(0).height();
        const QFont font = pixelFont(std::clamp(int(laneHeight) - 5, 8, 12), true);
        const QFontMetricsF metrics(font);
        for (int row = 0; row < geometry_.faultLanes; ++row) {
            const QRectF lane = geometry_.faultLane(row);
            scene_.addRect(lane, QPen(QColor(0, 0, 0, 40)), Qt::NoBrush);
            auto* name = scene_.addSimpleText(
                QString::fromStdString(targetText(static_cast<FaultTarget>(laneTargets_[row]))), font);
            name->setBrush(kFaultTextColour);
            name->setPos(kLeft - 8 - name->boundingRect().width(), lane.center().y() - name->boundingRect().height() / 2);
        }
        for (const PlotBand& band : data_.faults()) {
            const int row = int(std::lower_bound(laneTargets_.begin(), laneTargets_.end(), band.lane) - laneTargets_.begin());
            const QRectF lane = geometry_.faultLane(row);
            const QRectF r = spanRect(band.from, bandEnd(band), lane.top() + 1, lane.bottom() - 1);
            addRect(r, kFaultLaneColour, 10);
            const QString text = metrics.elidedText(QString::fromStdString(band.label), Qt::ElideRight, r.width() - 6);
            if (text.isEmpty()) continue;
            auto* label = scene_.addSimpleText(text, font);
            label->setBrush(kFaultTextColour);
            label->setPos(r.left() + 3, lane.center().y() - label->boundingRect().height() / 2);
            label->setZValue(20);
            geometry_.faultLabels.push_back(label->sceneBoundingRect());
        }
    }

    void addRect(const QRectF& r, const QColor& colour, double z) {
        auto* item = scene_.addRect(r, Qt::NoPen, colour);
        item->setZValue(z);
    }

    // A chart laid out so that its plot area is exactly `plotArea` (scene coordinates), with a
    // time axis of the common range.
    QChart* addChart(const QRectF& plotArea, bool timeLabels) {
        auto* chart = new QChart;
        chart->setBackgroundVisible(false);
        chart->setPlotAreaBackgroundVisible(false);
        chart->setAnimationOptions(QChart::NoAnimation);
        // The frame reaches well beyond the plot area so that no label near its edges is
        // clipped; frames overlap, which is harmless as they are transparent.
        const QRectF frame(0, plotArea.top() - kPanelGap, kPlotSize.width(),
                           plotArea.height() + 2 * kPanelGap + (timeLabels ? 50 : 0));
        scene_.addItem(chart);
        charts_.push_back(chart);
        chart->setMargins(QMargins(0, 0, 0, 0));
        chart->setGeometry(frame);
        chart->setPlotArea(plotArea.translated(-frame.topLeft()));
        // Each panel's key is drawn beside it (addKeyEntry): the chart's own legend cannot be
        // placed outside a fixed plot area.
        chart->legend()->setVisible(false);

        const double range = geometry_.endTime - geometry_.startTime;
        const double step = niceStep(range, 12);
        const char* format = step >= 1 ? "%.0f" : step >= 0.1 ? "%.1f" : "%.2f";
        QValueAxis* time = valueAxis(geometry_.startTime, geometry_.endTime, step,
                                     timeLabels ? QStringLiteral("time (s)") : QString(), format);
        time->setLabelsVisible(timeLabels);
        chart->addAxis(time, Qt::AlignBottom);
        return chart;
    }

    // One line of a panel's key, right of the right-hand axis: a short line (or a filled box) in
    // the series' colour and its name.
    void addKeyEntry(const QRectF& panel, int row, const QColor& colour, const QString& name,
                     bool filled = false, Qt::PenStyle style = Qt::SolidLine) {
        const double y = panel.top() + 6 + row * 20;
        if (filled)
            scene_.addRect(kLegendLeft, y + 2, 22, 12, QPen(colour), colour);
        else
            scene_.addLine(kLegendLeft, y + 8, kLegendLeft + 22, y + 8, QPen(colour, 2.5, style));
        auto* label = scene_.addSimpleText(name, pixelFont(13));
        label->setPos(kLegendLeft + 30, y);
    }

    static void attach(QChart* chart, QAbstractSeries* series, QAbstractAxis* y) {
        chart->addSeries(series);
        series->attachAxis(chart->axes(Qt::Horizontal).constFirst());
        series->attachAxis(y);
    }

    void addSensorsPanel() {
        QChart* chart = addChart(geometry_.sensors, false);
        QValueAxis* y = valueAxis(0, 255, 50, QStringLiteral("sensor value"), "%.0f");
        chart->addAxis(y, Qt::AlignLeft);
        for (int i = 0; i < 4; ++i) {
            auto points = envelope(columns_, [i](const PlotBucket& b) {
                return std::pair<double, double>(b.cdasMin[i], b.cdasMax[i]);
            });
            attach(chart, lineSeries(QString::fromLatin1(kSensorNames[i]), kSensorColours[i], points), y);
            addKeyEntry(geometry_.sensors, i, kSensorColours[i], QString::fromLatin1(kSensorNames[i]));
        }
    }

    void addErrorPanel() {
        double maxError = data_.acquiredThreshold() * kCloseUpRange;
        for (const PlotBucket& b : columns_)
            if (std::isfinite(b.errorMax)) maxError = std::max(maxError, double(b.errorMax));
        geometry_.errorScale = addErrorChart(geometry_.error, maxError, QStringLiteral("error (px)"), true);
    }

    // The same error on a scale of twice the threshold, larger errors cut off at the top: how
    // well the controller holds the sun once it has it.
    void addErrorCloseUp() {
        geometry_.closeUpScale = addErrorChart(geometry_.errorCloseUp, data_.acquiredThreshold() * kCloseUpRange,
                                               QStringLiteral("close up"), false);
    }

    // Returns the top of its scale.
    double addErrorChart(const QRectF& panel, double maxError, const QString& title, bool withKey) {
        QChart* chart = addChart(panel, false);
        const double step = niceStep(maxError, 5);
        const double top = std::ceil(maxError / step) * step;
        QValueAxis* y = valueAxis(0, top, step, title, step >= 1 ? "%.0f" : "%.1f");
        chart->addAxis(y, Qt::AlignLeft);
        auto points = envelope(columns_, [](const PlotBucket& b) {
            return std::pair<double, double>(b.errorMin, b.errorMax);
        });
        attach(chart, lineSeries(QStringLiteral("tracking error"), kErrorColour, points), y);
        auto* threshold = new QLineSeries;
        threshold->setName(QStringLiteral("acquired (%1 px)").arg(data_.acquiredThreshold()));
        threshold->setPen(QPen(QColor(60, 60, 60), 1.2, Qt::DashLine));
        threshold->append(geometry_.startTime, data_.acquiredThreshold());
        threshold->append(geometry_.endTime, data_.acquiredThreshold());
        attach(chart, threshold, y);
        if (!withKey) return top;
        addKeyEntry(panel, 0, kErrorColour, QStringLiteral("tracking error"));
        addKeyEntry(panel, 1, QColor(60, 60, 60), threshold->name(), false, Qt::DashLine);
        return top;
    }

    void addPositionsPanel() {
        QChart* chart = addChart(geometry_.positions, false);
        QValueAxis* yO = valueAxis(0, kPosOMax, 500, QStringLiteral("pos-o (steps)"), "%.0f");
        QValueAxis* yV = valueAxis(0, kPosVMax, 200, QStringLiteral("pos-v (steps)"), "%.0f");
        yO->setLabelsColor(kPosOColour);
        yO->setTitleBrush(kPosOColour);
        yV->setLabelsColor(kPosVColour);
        yV->setTitleBrush(kPosVColour);
        yV->setGridLineVisible(false);
        chart->addAxis(yO, Qt::AlignLeft);
        chart->addAxis(yV, Qt::AlignRight);
        attach(chart, lineSeries(QStringLiteral("pos-o"), kPosOColour, envelope(columns_, [](const PlotBucket& b) {
                   return std::pair<double, double>(b.posOMin, b.posOMax);
               })), yO);
        attach(chart, lineSeries(QStringLiteral("pos-v"), kPosVColour, envelope(columns_, [](const PlotBucket& b) {
                   return std::pair<double, double>(b.posVMin, b.posVMax);
               })), yV);
        addKeyEntry(geometry_.positions, 0, kPosOColour, QStringLiteral("pos-o (left scale)"));
        addKeyEntry(geometry_.positions, 1, kPosVColour, QStringLiteral("pos-v (right scale)"));
    }

    // Each OUT command in its own lane, out0 at the top: a filled bar where it was on, as tall as
    // the share of the column's cycles it was on in.
    void addOutsPanel() {
        QChart* chart = addChart(geometry_.outs, true);
        auto* y = new QCategoryAxis;
        y->setRange(0, 4);
        y->setStartValue(0);
        // Labels on the lanes' centres; the grid lines between lanes come from the bars' base lines.
        for (int lane = 3; lane >= 0; --lane) y->append(QString::fromLatin1(kOutNames[lane]), 3.5 - lane);
        y->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
        y->setGridLineVisible(false);
        y->setLabelsFont(pixelFont(12, true));
        chart->addAxis(y, Qt::AlignLeft);
        for (int n = 0; n < 4; ++n) {
            const double base = 3 - n + (1 - kOutBarHeight) / 2;
            auto* upper = new QLineSeries;
            auto* lower = new QLineSeries;
            upper->append(geometry_.startTime, base);
            for (std::size_t i = 0; i < columns_.size(); ++i) {
                const PlotBucket& c = columns_[i];
                const double share = c.cycles ? double(c.outOnCycles[n]) / c.cycles : 0;
                const double height = share > 0 ? std::max(share, kLeastOnShareShown) * kOutBarHeight : 0;
                const double to = i + 1 < columns_.size() ? columns_[i + 1].firstTime
                                                          : std::max(geometry_.endTime, c.firstTime + pixelTime());
                upper->append(c.firstTime, base);
                upper->append(c.firstTime, base + height);
                upper->append(to, base + height);
                upper->append(to, base);
            }
            upper->append(geometry_.endTime, base);
            lower->append(geometry_.startTime, base);
            lower->append(geometry_.endTime, base);
            auto* area = new QAreaSeries(upper, lower);
            // The area draws its two edges but does not own them.
            upper->setParent(area);
            lower->setParent(area);
            area->setName(QString::fromLatin1(kOutNames[n]));
            area->setPen(QPen(kOutColours[n], 1));
            area->setBrush(kOutColours[n]);
            attach(chart, area, y);
        }
        addKeyEntry(geometry_.outs, 0, QColor(120, 120, 120), QStringLiteral("bar: command on"), true);
        auto* share = scene_.addSimpleText(QStringLiteral("height: share of\ncycles it was on"), pixelFont(12));
        share->setPos(kLegendLeft, geometry_.outs.top() + 30);
    }

    // The time one pixel column spans, so that a command on for a single cycle stays visible.
    double pixelTime() const { return (geometry_.endTime - geometry_.startTime) / geometry_.sensors.width(); }

    // Vertical lines across all panels; labels above the panels, on a second row when the first
    // would overlap the previous label.
    void addMarks() {
        double rowEnd[2] = {-1e9, -1e9};
        for (const PlotMark& mark : data_.marks()) {
            if (mark.time < geometry_.startTime || mark.time > geometry_.endTime) continue;
            // On a pixel boundary, two pixels wide: a crisp line, not a blur of two half-tones.
            const double mx = std::round(x(mark.time));
            auto* line = scene_.addLine(mx, kMarkStripTop + 4, mx, bandsBottom(), QPen(kMarkColour, 2, Qt::DashLine));
            line->setZValue(30);
            auto* label = scene_.addSimpleText(QString::fromStdString(mark.label), pixelFont(12, true));
            label->setBrush(kMarkColour);
            const double w = label->boundingRect().width();
            const double left = std::min(mx + 3, kPlotSize.width() - w - 4);
            const int row = left > rowEnd[0] + 6 ? 0 : 1;
            rowEnd[row] = left + w;
            label->setPos(left, kMarkStripTop + row * 20);
            label->setZValue(31);
        }
    }

    // The failing moment: a solid line across everything, its label in the marks' second row on
    // a background of its own; and each threshold of the failing condition across its panel.
    void addFailure() {
        if (!data_.failure()) return;
        const PlotFailure& failure = *data_.failure();
        const double fx = std::round(x(std::clamp(failure.time, geometry_.startTime, geometry_.endTime)));
        auto* line = scene_.addLine(fx, kMarkStripTop + 4, fx, bandsBottom(), QPen(kFailureColour, 3));
        line->setZValue(32);
        addLabelOnWhite(QString::fromStdString(failure.label), fx + 4, kMarkStripTop + 20, pixelFont(13, true), 34);
        for (const PlotFailure::Threshold& t : failure.thresholds) {
            for (const auto& [panel, top] : thresholdPanels(t.scale)) {
                if (!(t.value >= 0 && t.value <= top)) continue;
                const double ty = std::round(PlotGeometry::yForValue(panel, t.value, top));
                auto* rule = scene_.addLine(panel.left(), ty, panel.right(), ty, QPen(kFailureColour, 2, Qt::DashLine));
                rule->setZValue(26);
                addLabelOnWhite(QString::fromStdString(t.label), panel.right() - 4, ty - 17, pixelFont(12, true), 27, true);
            }
        }
    }

    // The panels and the tops of their scales on which a threshold of `scale` is drawn.
    std::vector<std::pair<QRectF, double>> thresholdPanels(PlotScale scale) const {
        switch (scale) {
            case PlotScale::Error:
                return {{geometry_.error, geometry_.errorScale}, {geometry_.errorCloseUp, geometry_.closeUpScale}};
            case PlotScale::Sensors: return {{geometry_.sensors, 255}};
            case PlotScale::PosO: return {{geometry_.positions, kPosOMax}};
            case PlotScale::PosV: return {{geometry_.positions, kPosVMax}};
        }
        return {};
    }

    // A label in the failure's colour on white, from `left` (or ending there), kept on the page.
    void addLabelOnWhite(const QString& text, double left, double top, const QFont& font, double z, bool endsAt = false) {
        auto* label = scene_.addSimpleText(text, font);
        label->setBrush(kFailureColour);
        const double w = label->boundingRect().width();
        const double from = std::clamp(endsAt ? left - w : left, 4.0, kPlotSize.width() - w - 4);
        label->setPos(from, top);
        label->setZValue(z + 1);
        auto* back = scene_.addRect(label->sceneBoundingRect().adjusted(-3, -1, 3, 1), Qt::NoPen, QColor(255, 255, 255, 230));
        back->setZValue(z);
    }

    void addTitleAndKey() {
        auto* title = scene_.addSimpleText(title_, pixelFont(20, true));
        title->setPos(kLeft, 10);
        // What the background colours mean.
        double kx = kRight - 300;
        const auto addKey = [&](const QColor& colour, const QString& text) {
            auto* swatch = scene_.addRect(kx, 16, 22, 14, QPen(QColor(120, 120, 120)), colour);
            swatch->setZValue(40);
            auto* label = scene_.addSimpleText(text, pixelFont(13));
            label->setPos(kx + 28, 14);
            kx += 28 + label->boundingRect().width() + 18;
        };
        addKey(QColor::fromRgb(kNightRgb), QStringLiteral("night"));
        addKey(QColor::fromRgb(kShadedRgb), QStringLiteral("shaded"));
        if (!data_.faults().empty()) addKey(kFaultColour, QStringLiteral("fault"));
        auto* markKey = scene_.addLine(kx, 23, kx + 22, 23, QPen(kMarkColour, 1.5, Qt::DashLine));
        markKey->setZValue(40);
        auto* markLabel = scene_.addSimpleText(QStringLiteral("mark"), pixelFont(13));
        markLabel->setPos(kx + 28, 14);
        if (data_.failure()) {
            kx += 28 + markLabel->boundingRect().width() + 18;
            auto* failureKey = scene_.addLine(kx, 23, kx + 22, 23, QPen(kFailureColour, 3));
            failureKey->setZValue(40);
            scene_.addSimpleText(QStringLiteral("failed"), pixelFont(13))->setPos(kx + 28, 14);
        }
        if (data_.empty()) {
            auto* note = scene_.addSimpleText(QStringLiteral("no cycles recorded"), pixelFont(16, true));
            note->setPos(geometry_.sensors.center() - note->boundingRect().center());
        }
    }

    const PlotData& data_;
    QString title_;
    std::vector<PlotBucket> columns_;
    std::vector<int> laneTargets_;  // the fault lanes' targets, top to bottom
    std::vector<QChart*> charts_;  // owned by the scene
    PlotGeometry geometry_;
    QGraphicsScene scene_;
};

}  // namespace

QImage renderPlotImage(const PlotData& data, const QString& title, PlotGeometry* geometry) {
    PlotScene scene(data, title);
    QImage image = scene.render();
    if (geometry) *geometry = scene.geometry();
    return image;
}

bool renderPlot(const PlotData& data, const QString& title, const QString& pngPath, QString* error) {
    QString why;
    if (savePng(renderPlotImage(data, title), pngPath, &why)) return true;
    if (error) *error = QStringLiteral("cannot write the plot %1: %2").arg(pngPath, why);
    return false;
}

}  // namespace tb::run
