#pragma once
// A small plot of the tracking error over the run so far, on a square-root scale, so that errors
// of a few pixels stay readable beside the hundreds of a search; the line at the acquired
// threshold shows where tracking begins.

#include <QWidget>

#include "runner/live/error_history.h"

namespace tb::run {

class ErrorPlot final : public QWidget {
public:
    // The colour the error is drawn in, and nothing else is.
    static inline const QColor kErrorColour{20, 70, 170};

    ErrorPlot(const ErrorHistory& history, double acquiredThreshold, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    const ErrorHistory& history_;
    double acquired_;
};

}  // namespace tb::run
