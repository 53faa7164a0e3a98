#pragma once
// When the runner's window paints. Offscreen nobody sees it, so it paints only for a picture of
// it (a screenshot step, final.png): a picture paints the whole window afresh from the bench's
// state, whatever the window last showed. Shown in lockstep, where cycles can follow each other
// far faster than anyone can look, it repaints at a pace a person can follow; shown on the wall
// clock it paints as the bench does.

#include <QElapsedTimer>
#include <QPointer>
#include <chrono>

#include "runner/run/repaint_throttle.h"
#include "runner/scenario/run_clock.h"

class QWidget;

namespace tb::run {

// How often a window shown in lockstep repaints, at most.
inline constexpr int kShownRepaintsPerSecond = 30;
inline constexpr std::chrono::milliseconds kShownRepaintInterval =
    std::chrono::milliseconds(std::chrono::seconds(1)) / kShownRepaintsPerSecond;

class WindowPainting {
public:
    enum class Policy { ForPicturesOnly, AtAPace, AsTheBench };
    static Policy forRun(bool shown, RunClock clock);

    explicit WindowPainting(Policy policy) : policy_(policy) {}

    // Each window of the run, right after it is shown: a bench started afresh brings a new one.
    void attach(QWidget& window);
    // After each cycle. A run in lockstep need never wait in Qt's event loop (its controller may
    // answer before the bench waits, or it has none); a shown window then gets its turn there at
    // the pace of its repaints, for its repaint and for its own events: the window system's, the
    // user's.
    void afterCycle();

private:
    Policy policy_;
    QPointer<RepaintThrottle> throttle_;  // goes with its window
    QElapsedTimer sinceTurn_;             // since the window's last turn in the event loop
};

}  // namespace tb::run
