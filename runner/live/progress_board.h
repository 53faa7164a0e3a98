#pragma once
// One line per running scenario at the bottom of a terminal, redrawn in place (the cursor moved
// back over the lines drawn before) at most kProgressUpdatesPerSecond times a second. Lines printed
// while it runs (a run's result) go above it: the board is lifted off, the line printed, and the
// board drawn again below at its next redraw.

#include <QElapsedTimer>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "runner/live/progress_report.h"

namespace tb::run {

// What the terminal is sent to replace the `drawnBefore` lines last drawn, the cursor at the
// start of the line below them, with `lines`, the cursor left below them.
std::string boardFrame(int drawnBefore, const std::vector<std::string>& lines);

// A terminal's size, in characters.
struct TerminalSize {
    int columns = 80, rows = 24;
};

class ProgressBoard {
public:
    using Writer = std::function<void(std::string_view)>;
    using Clock = std::function<double()>;  // wall seconds, from anywhere
    // Writes to the terminal through `write`; `size` tells how large it is now; `wall` tells the
    // time, by which it reckons how much wall time each run has left.
    ProgressBoard(Writer write, std::function<TerminalSize()> size, Clock wall = steadySeconds);
    // Standard output when it is a terminal that understands cursor movement; none otherwise.
    static std::unique_ptr<ProgressBoard> onStandardOutput();

    // Runs are told apart by a key of the caller's: the scenario and its run.
    using Key = std::pair<std::size_t, int>;
    // How many runs the batch makes: with more than one, each line says which one it is
    // ("scenario 3 of 11"), counted in the order they start.
    void setRuns(std::size_t runs) { runs_ = runs; }
    void add(Key key, std::string name);
    void update(Key key, const ProgressReport& report);
    // The run's line goes; the board is lifted, and drawn again once the caller is done printing.
    void remove(Key key);
    // Takes the board off the terminal, so that what is printed next goes where it stood.
    void lift();

private:
    struct Entry {
        Key key;
        std::string name;
        std::size_t number = 0;                // in the order the runs started, from 1
        std::optional<ProgressReport> report;  // none until the run sends one
        double firstWall = 0, firstTime = 0;   // when its first report came, and the run's time then
    };
    static double steadySeconds();
    // The wall seconds the entry's run has left, from how fast its time went so far; -1 while
    // that is not known.
    double wallLeft(const Entry& e) const;
    void changed();
    void draw();
    std::chrono::milliseconds untilDue() const;

    Writer write_;
    std::function<TerminalSize()> size_;
    Clock wall_;
    std::size_t runs_ = 0, started_ = 0;
    std::vector<Entry> entries_;  // in the order the runs started
    int drawn_ = 0;               // lines on the terminal now
    QElapsedTimer sinceDrawn_;
    QTimer putOff_;  // runs out when a redraw put off is due
};

}  // namespace tb::run
