#include "runner/live/progress_board.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <sys/ioctl.h>
#include <unistd.h>

namespace tb::run {

namespace {

constexpr std::chrono::milliseconds kRedrawInterval =
    std::chrono::milliseconds(std::chrono::seconds(1)) / kProgressUpdatesPerSecond;

// A line one character short of the width never makes the terminal wrap it, so each line drawn is
// one line to move back over.
int usableWidth(int width) { return std::max(width, 2) - 1; }

// What the terminal does not say stays as TerminalSize has it.
TerminalSize standardOutputSize() {
    TerminalSize size;
    if (winsize w{}; ::ioctl(STDOUT_FILENO, TIOCGWINSZ, &w) == 0) {
        if (w.ws_col > 0) size.columns = w.ws_col;
        if (w.ws_row > 0) size.rows = w.ws_row;
    }
    return size;
}

}  // namespace

std::string boardFrame(int drawnBefore, const std::vector<std::string>& lines) {
    std::string frame;
    // Up to the first line drawn before, and everything from there on cleared.
    if (drawnBefore > 0) frame += "\r\x1b[" + std::to_string(drawnBefore) + "A\x1b[J";
    for (const std::string& line : lines) frame += line + '\n';
    return frame;
}

ProgressBoard::ProgressBoard(Writer write, std::function<TerminalSize()> size, Clock wall)
    : write_(std::move(write)), size_(std::move(size)), wall_(std::move(wall)) {
    putOff_.setSingleShot(true);
    QObject::connect(&putOff_, &QTimer::timeout, [this] { draw(); });
}

std::unique_ptr<ProgressBoard> ProgressBoard::onStandardOutput() {
    const char* term = std::getenv("TERM");
    if (!::isatty(STDOUT_FILENO) || !term || std::strcmp(term, "dumb") == 0) return nullptr;
    return std::make_unique<ProgressBoard>(
        [](std::string_view text) {
            std::fwrite(text.data(), 1, text.size(), stdout);
            std::fflush(stdout);
        },
        standardOutputSize);
}

double ProgressBoard::steadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void ProgressBoard::add(Key key, std::string name) {
    entries_.push_back({key, std::move(name), ++started_, std::nullopt});
    changed();
}

double ProgressBoard::wallLeft(const Entry& e) const {
    // Too short a stretch says little about the pace.
    constexpr double kLeastTimeToReckon = 0.5;  // s on the run's clock
    if (!e.report || e.report->left < 0) return -1;
    const double ran = e.report->time - e.firstTime;
    if (ran < kLeastTimeToReckon) return -1;
    return e.report->left * (wall_() - e.firstWall) / ran;
}

void ProgressBoard::update(Key key, const ProgressReport& report) {
    const auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.key == key; });
    if (it == entries_.end()) return;
    if (!it->report) {
        it->firstWall = wall_();
        it->firstTime = report.time;
    }
    it->report = report;
    changed();
}

// The board comes back only from the event loop, after whatever the caller prints now.
void ProgressBoard::remove(Key key) {
    std::erase_if(entries_, [&](const Entry& e) { return e.key == key; });
    lift();
    if (entries_.empty()) putOff_.stop();
    else if (!putOff_.isActive()) putOff_.start(untilDue());
}

void ProgressBoard::lift() {
    if (drawn_ == 0) return;
    write_(boardFrame(drawn_, {}));
    drawn_ = 0;
}

void ProgressBoard::changed() {
    if (entries_.empty()) {
        putOff_.stop();
        return;
    }
    if (untilDue() == std::chrono::milliseconds::zero()) draw();
    else if (!putOff_.isActive()) putOff_.start(untilDue());
}

std::chrono::milliseconds ProgressBoard::untilDue() const {
    if (!sinceDrawn_.isValid()) return {};
    return std::max(kRedrawInterval - std::chrono::milliseconds(sinceDrawn_.elapsed()), std::chrono::milliseconds::zero());
}

void ProgressBoard::draw() {
    putOff_.stop();
    sinceDrawn_.start();
    const TerminalSize size = size_();
    const int width = usableWidth(size.columns);
    // The cursor cannot move back above the screen's top: the board keeps a line of the screen
    // free, and when there are more runs than lines, the last line counts the others.
    const std::size_t room = static_cast<std::size_t>(std::max(size.rows - 1, 1));
    const std::size_t shown = entries_.size() <= room ? entries_.size() : room - 1;
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < shown; ++i) {
        const Entry& e = entries_[i];
        const std::string name =
            runs_ > 1 ? e.name + "  scenario " + std::to_string(e.number) + " of " + std::to_string(runs_) : e.name;
        lines.push_back(e.report ? progressLine(name, *e.report, width, wallLeft(e)) : progressLine(name, width));
    }
    if (shown < entries_.size())
        lines.push_back(cutToWidth("and " + std::to_string(entries_.size() - shown) + " more running", width));
    write_(boardFrame(drawn_, lines));
    drawn_ = static_cast<int>(lines.size());
}

}  // namespace tb::run
