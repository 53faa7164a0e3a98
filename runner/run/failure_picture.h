#pragma once
// The moment a run failed, kept for failure.png: the bench's window as it stood right after the
// failing cycle, with a caption band below it that says when (time and cycle), with what verdict,
// and what failed, with the values that made it fail.

#include <QImage>
#include <QString>
#include <string>

#include "runner/plot/plot_data.h"
#include "runner/scenario/condition.h"

class QWidget;

namespace tb::run {

class FailurePicture {
public:
    // Keeps the first failure only, so that a run that goes on after it still shows that moment.
    void capture(QWidget& window, double time, long cycle, std::string what);
    bool captured() const { return !window_.isNull(); }

    // The window with its caption band, the verdict in words ("fail", "expected failure").
    QImage picture(const std::string& verdict) const;
    // The same as a PNG, whole or not at all; false with the reason in *error.
    bool write(const QString& path, const std::string& verdict, QString* error) const;

private:
    QImage window_;
    double time_ = 0;
    long cycle_ = 0;
    std::string what_;
};

// What the plot shows of a failure at `time`: a line labelled with `what`, and the thresholds
// that `condition` (none for a failure that is no condition's) compares its names with, each on
// its name's scale where the plot has one.
PlotFailure plotFailure(double time, const std::string& what, const Condition* condition);

}  // namespace tb::run
