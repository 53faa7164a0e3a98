/*
 * Paints an ErrorHistory as one vertical stroke per filled column, from the column's least error
 * to its greatest. Each paint event draws everything afresh from the history, which is held by
 * reference: the history must outlive the widget, and whoever adds to it calls update() to have it
 * shown. The vertical scale is also chosen anew at each paint, so old strokes shrink when a
 * greater error arrives.
 */
#include "runner/live/error_plot.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

#include "runner/plot/nice_step.h"
#include "runner/text/text.h"

namespace tb::run {

namespace {

constexpr QSize kPlotSize{320, 140};
constexpr int kMargin = 4;
const QColor kThresholdColour{0, 150, 60};
const QColor kFrameColour{160, 160, 160};

}  // namespace

ErrorPlot::ErrorPlot(const ErrorHistory& history, double acquiredThreshold, QWidget* parent)
    : QWidget(parent), history_(history), acquired_(acquiredThreshold) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize ErrorPlot::sizeHint() const { return kPlotSize; }

void ErrorPlot::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    const QFontMetrics metrics(font());
    // The extra text height at the bottom leaves a line below the frame for the time labels.
    const QRectF area = QRectF(rect()).adjusted(kMargin, kMargin, -kMargin, -kMargin - metrics.height());
    p.setPen(kFrameColour);
    p.drawRect(area);

    // The scale reaches past the threshold and the greatest error, to a round number.
    const double top = niceStep(std::max({history_.greatest(), 2 * acquired_, 1.0}), 1);
    // With a top of 400 px, an error of 4 is drawn at a tenth of the height and one of 100 at half
    // of it.
    const auto y = [&](double error) { return area.bottom() - std::sqrt(std::max(error, 0.0) / top) * area.height(); };
    const double columnWidth = area.width() / ErrorHistory::kColumns;

    p.setPen(QPen(kThresholdColour, 1, Qt::DashLine));
    p.drawLine(QPointF(area.left(), y(acquired_)), QPointF(area.right(), y(acquired_)));

    // As wide as a column, so that neighbouring strokes meet, but at least a pixel when the
    // columns are narrower than that.
    p.setPen(QPen(kErrorColour, std::max(1.0, columnWidth)));
    for (std::size_t i = 0; i < ErrorHistory::kColumns; ++i) {
        const auto& c = history_.column(i);
        if (!c) continue;
        const double x = area.left() + (static_cast<double>(i) + 0.5) * columnWidth;
        // At least a pixel high, so that a column of one steady error shows.
        p.drawLine(QPointF(x, y(c->greatest)), QPointF(x, std::max(y(c->least), y(c->greatest) + 1)));
    }

    p.setPen(palette().color(QPalette::WindowText));
    const QRectF inside = area.adjusted(kMargin, 0, -kMargin, 0);
    p.drawText(inside, Qt::AlignLeft | Qt::AlignTop, QString::fromStdString(numberText(top) + " px"));
    p.setPen(kThresholdColour);
    // Ends at the threshold line, so the bottom-aligned text sits right on it. A scale of at least
    // twice the threshold keeps that line at or below about 0.71 of the height, which leaves the
    // label room.
    const QRectF aboveThreshold(inside.left(), area.top(), inside.width(), y(acquired_) - area.top());
    p.drawText(aboveThreshold, Qt::AlignRight | Qt::AlignBottom,
               QString::fromStdString("acquired < " + numberText(acquired_) + " px"));
    p.setPen(palette().color(QPalette::WindowText));
    const QRectF below(area.left(), area.bottom(), area.width(), metrics.height() + kMargin);
    p.drawText(below, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("0 s"));
    p.drawText(below, Qt::AlignCenter, QStringLiteral("error, \u221a scale"));
    p.drawText(below, Qt::AlignRight | Qt::AlignVCenter, QString::fromStdString(numberText(history_.span()) + " s"));
}

}  // namespace tb::run
