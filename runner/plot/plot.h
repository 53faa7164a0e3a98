#pragma once
// The picture of one run against time: a strip of fault lanes, one per faulty target, above
// stacked panels (sensor values, tracking error, the error close up to twice the acquired
// threshold, axis positions, OUT commands) sharing one time axis, with night, shade and faults as
// background bands and marks as labelled vertical lines across all of them. A failed run has its
// failing moment as a solid line of its own, labelled, and the failing condition's thresholds
// across their figures' panels. Each OUT lane's bar is as tall as the share of cycles its command
// was on, so that a command switched on and off cycle after cycle (hunting) shows as a low bar,
// not as one held on. Drawn with Qt Charts
// into an image, without any window, so it works offscreen. Needs a QApplication.

#include "runner/plot/plot_data.h"

#include <algorithm>

#include <QImage>
#include <QRectF>
#include <QSize>
#include <QString>

#include <vector>

namespace tb::run {

inline constexpr QSize kPlotSize{1600, 1250};

// Where things are in the rendered picture, in pixels.
struct PlotGeometry {
    QRectF faults;                           // the fault lanes, above the panels
    QRectF sensors, error, errorCloseUp, positions, outs;  // the panels' plot areas, top to bottom
    double startTime = 0, endTime = 1;       // the time axis' range, s
    double errorScale = 1, closeUpScale = 1; // the tops of the error panels' scales, px
    int faultLanes = 0;                      // one per target with a fault, in target order
    std::vector<QRectF> faultLabels;         // the boxes of the fault bands' labels

    // x of a time, on every panel.
    double xForTime(double t) const {
        return sensors.left() + (t - startTime) / (endTime - startTime) * sensors.width();
    }
    // y of a value on a panel whose scale runs from 0 at its bottom to `top` at its top.
    static double yForValue(const QRectF& panel, double value, double top) {
        return panel.bottom() - value / top * panel.height();
    }
    // The n-th fault lane from the top.
    QRectF faultLane(int n) const {
        const double h = faults.height() / std::max(faultLanes, 1);
        return {faults.left(), faults.top() + n * h, faults.width(), h};
    }
    // The lane of OUT n (0..3) in the OUT panel.
    QRectF outLane(int n) const {
        const double h = outs.height() / 4;
        return {outs.left(), outs.top() + n * h, outs.width(), h};
    }
};

// The colours of the background bands, for the picture and for whoever reads it.
inline constexpr unsigned kNightRgb = 0xff5b6781;   // dark blue-grey
inline constexpr unsigned kShadedRgb = 0xffd5d5d5;  // light grey
inline constexpr unsigned kFailureRgb = 0xffd20000;  // red: the failing moment and its thresholds

QImage renderPlotImage(const PlotData& data, const QString& title, PlotGeometry* geometry = nullptr);

// Renders and writes a PNG (whole or not at all); false with a message in *error when it cannot.
bool renderPlot(const PlotData& data, const QString& title, const QString& pngPath, QString* error);

}  // namespace tb::run
