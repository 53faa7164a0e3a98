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
    // Writes to the terminal through `write`; `size` tells how large it is now.
    ProgressBoard(Writer write, std::function<TerminalSize()> size);
    // Standard output when it is a terminal that understands cursor movement; none otherwise.
    static std::unique_ptr<ProgressBoard> onStandardOutput();

    // Runs are told apart by a key of the caller's: the scenario and its run.
    using Key = std::pair<std::size_t, int>;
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
        std::optional<ProgressReport> report;  // none until the run sends one
    };
    void changed();
    void draw();
    std::chrono::milliseconds untilDue() const;

    Writer write_;
    std::function<TerminalSize()> size_;
    std::vector<Entry> entries_;  // in the order the runs started
    int drawn_ = 0;               // lines on the terminal now
    QElapsedTimer sinceDrawn_;
    QTimer putOff_;  // runs out when a redraw put off is due
};

}  // namespace tb::run
