// sun-follower: a reference controller for Tracker Bench.
//
//   sun-follower [bench directory]     (default: the current directory)
//   sun-follower --help
//
// It shares nothing with the bench but two text files in the bench's directory. It reads
// inp.txt (the port value with the two home switches and the wind input, and the four light
// sensors) every 20 ms and writes out.txt (the four motor bits) whenever its command changes,
// and again every second, so that a bench restarted under it (all motors off) picks the
// command up again.
//
// What the sensors say. The head carries four sensors behind an X-shaped shade: CDAS1 left,
// CDAS2 right, CDAS3 bottom, CDAS4 top. With the sun clear, the sensors whose sector holds the
// sun's direction read 20 % more than the others (132 against 110 by day). Left and right are
// raised only while the sun lies within 55 degrees of the horizontal on their side, top and
// bottom within 55 degrees of the vertical; so each pair says "the sun is on my side of this
// axis" or nothing. Behind the cloud all four read the same, lowered value: no direction.
//
// How it steers, in order of priority:
//   1. Wind (port bit 2): stow at home on both axes and stay there while the wind lasts.
//   2. Night (the brightest sensor at most 15; night reads 12 / 14, the darkest twilight
//      16 / 19): park at home and stay there until daylight returns.
//   3. All four sensors equal (the cloud): hold still.
//   4. Otherwise each axis steps toward its brighter side. When the brighter side of an axis
//      flips, the head has just crossed the sun on that axis: the axis stops and waits. When
//      the sun has gone past the head (the brighter side flips back) the axis follows at once,
//      a step or two; if the sun has not come past within 200 cycles of the bench it went the
//      other way, and the axis goes after it. The head thus waits for the sun instead of
//      hunting a step either side of it, and stays on it however fast the sun moves.
//   An axis at home (its switch says so) is never driven further home. The far ends have no
//   switch the controller can see: an axis that has been driven one way for longer than its
//   whole travel takes (one step per cycle of the bench, counted from inp.txt's replacements)
//   without its own sensors or switch changing is at its far end, or jammed, and rests there
//   until they change; so a stalled drive is not commanded for ever either.
//   5. The bench replaces inp.txt in every cycle, even when nothing in it changed. A file that
//      stays the same file for a second means the bench has stopped: the motors are stopped
//      until it comes back.

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <string_view>
#include <thread>

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

// OUT bits in out.txt.
constexpr int kLeft = 1;   // horizontal axis toward home: the tracker slides left
constexpr int kRight = 2;  // horizontal axis away from home
constexpr int kDown = 4;   // vertical axis toward home: the head sinks
constexpr int kUp = 8;     // vertical axis away from home

// IN bits of the port value in inp.txt.
constexpr int kHorizontalAtHome = 1;
constexpr int kVerticalAtHome = 2;
constexpr int kWind = 4;

// A raised sensor reads 3 or more above the others from the darkest twilight (16 / 19) on.
constexpr int kDeadBand = 2;
// Night reads 12 / 14, the darkest twilight 16 / 19.
constexpr int kNightBrightest = 15;
// Longest wait, in cycles of the bench, after the head crossed the sun on an axis, for a sun
// that went the other way: two seconds at the bench's fastest pace. The sun moves about a pixel
// a second, the head several.
constexpr long kHoldAfterCrossing = 200;
// Cycles of the bench (one step each at most) after which a drive commanded one way with
// nothing of its own changing must be at its end, or jammed: its whole travel and a margin.
constexpr long kHorizontalPatience = 2200 + 100;
constexpr long kVerticalPatience = 1400 + 100;
// The bench writes inp.txt every 10 to 80 ms: a file older than this means it has stopped.
constexpr auto kStaleInputs = 1s;
constexpr auto kResendEvery = 1s;
constexpr auto kPollEvery = 20ms;

volatile std::sig_atomic_t stopRequested = 0;
void requestStop(int) { stopRequested = 1; }

struct Inputs {
    int port = 0;
    int left = 0, right = 0, bottom = 0, top = 0;  // CDAS1, CDAS2, CDAS3, CDAS4
    bool operator==(const Inputs&) const = default;
};

// The number after `key` on `line`, blanks and a trailing carriage return allowed.
std::optional<int> valueAfter(std::string_view line, std::string_view key, int max) {
    if (!line.starts_with(key)) return std::nullopt;
    line.remove_prefix(key.size());
    while (line.starts_with(' ')) line.remove_prefix(1);
    if (line.ends_with('\r')) line.remove_suffix(1);
    int value = -1;
    const auto [end, error] = std::from_chars(line.data(), line.data() + line.size(), value);
    if (error != std::errc{} || end != line.data() + line.size() || value < 0 || value > max) return std::nullopt;
    return value;
}

// Reads inp.txt: "INP PORT= 3", "CDAS1=..." (left), "CDAS2=" (right), "CDAS3=" (bottom),
// "CDAS4=" (top), each line ended by CR LF. Nothing if the file is missing or not in that form.
// The file is opened afresh every time: the bench replaces it whole in every cycle.
std::optional<Inputs> readInputs(const fs::path& file) {
    std::error_code error;
    if (!fs::is_regular_file(file, error)) return std::nullopt;  // opening a FIFO would block
    char buffer[128];  // the real file has about 60 bytes
    std::ifstream in(file, std::ios::binary);
    in.read(buffer, sizeof buffer);
    std::string_view text(buffer, static_cast<size_t>(in.gcount()));

    constexpr std::string_view keys[] = {"INP PORT=", "CDAS1=", "CDAS2=", "CDAS3=", "CDAS4="};
    constexpr int maxima[] = {7, 255, 255, 255, 255};
    int values[5];
    for (int i = 0; i < 5; ++i) {
        const size_t end = text.find('\n');
        if (end == text.npos) return std::nullopt;
        const auto value = valueAfter(text.substr(0, end), keys[i], maxima[i]);
        if (!value) return std::nullopt;
        values[i] = *value;
        text.remove_prefix(end + 1);
    }
    return Inputs{values[0], values[1], values[2], values[3], values[4]};
}

// Which side of an axis is clearly brighter: -1 the home side, 1 the far side, 0 neither.
int brighterSide(int homeSide, int farSide) {
    if (farSide - homeSide > kDeadBand) return 1;
    if (homeSide - farSide > kDeadBand) return -1;
    return 0;
}

// One axis of the tracker and the pair of sensors that look along it.
class AxisFollower {
public:
    AxisFollower(int towardHomeBit, int awayBit, int homeSwitchBit, long patience)
        : towardHomeBit_(towardHomeBit), awayBit_(awayBit), homeSwitchBit_(homeSwitchBit), patience_(patience) {}

    // The OUT bit for this axis (or 0) from its pair of sensors. Only they and its home switch
    // show this axis moving, so only they count as a change for its patience.
    // `cycle` counts the bench's cycles seen so far.
    int bit(int homeSide, int farSide, int port, long cycle) {
        const int side = brighterSide(homeSide, farSide);
        const std::array<int, 3> own{homeSide, farSide, port & homeSwitchBit_};
        const bool readingsChanged = own != lastOwn_;
        lastOwn_ = own;
        if (side != 0 && lastSide_ != 0 && side != lastSide_) {
            // Standing still, the sun went past the head: follow it at once. Moving, the head
            // has just crossed the sun: it is on it, and waits.
            holdUntil_ = cycle < holdUntil_ ? 0 : cycle + kHoldAfterCrossing;
        }
        if (side != 0) lastSide_ = side;
        if (cycle < holdUntil_) return 0;

        const int wanted = side < 0 ? homeward(port) : side > 0 ? awayBit_ : 0;
        if (wanted == 0) {
            driving_ = 0;
            return 0;
        }
        if (readingsChanged || driving_ != wanted) quietSince_ = cycle;
        driving_ = wanted;
        return cycle - quietSince_ < patience_ ? wanted : 0;  // else at the end, or jammed: rest
    }

    // The bit that drives this axis home, until its switch says it is there.
    int homeward(int port) const { return (port & homeSwitchBit_) ? 0 : towardHomeBit_; }

    void forget() { *this = AxisFollower(towardHomeBit_, awayBit_, homeSwitchBit_, patience_); }

private:
    int towardHomeBit_, awayBit_, homeSwitchBit_;
    long patience_;
    int lastSide_ = 0;
    long holdUntil_ = 0;              // the cycle from which the axis may move again
    std::array<int, 3> lastOwn_{-1, -1, -1};  // this axis's sensors and switch, last round
    int driving_ = 0;                 // the bit last commanded, 0 for none
    long quietSince_ = 0;             // the cycle since which it was driven that way unchanged
};

class SunFollower {
public:
    int command(const Inputs& in, long cycle) {
        const bool noDirection = in.left == in.right && in.left == in.bottom && in.left == in.top;
        const int brightest = std::max({in.left, in.right, in.bottom, in.top});
        // Equal readings (the cloud) say nothing about the light, so they keep the night as it was.
        if (!noDirection) night_ = brightest <= kNightBrightest;

        if ((in.port & kWind) || night_) {
            horizontal_.forget();
            vertical_.forget();
            return horizontal_.homeward(in.port) | vertical_.homeward(in.port);
        }
        if (noDirection) {
            // Behind the cloud: hold still. The sun moves on meanwhile, so the side it was on
            // says nothing about where it will come out.
            horizontal_.forget();
            vertical_.forget();
            return 0;
        }
        return horizontal_.bit(in.left, in.right, in.port, cycle) |
               vertical_.bit(in.bottom, in.top, in.port, cycle);
    }

private:
    AxisFollower horizontal_{kLeft, kRight, kHorizontalAtHome, kHorizontalPatience};
    AxisFollower vertical_{kDown, kUp, kVerticalAtHome, kVerticalPatience};
    bool night_ = false;
};

// Replaces out.txt whole: the bench reads it at moments of its own choosing and must never
// find half a file, so the line goes to a temporary file that is then renamed into place.
// Returns whether out.txt now holds the command.
bool writeCommand(const fs::path& directory, int bits) {
    const fs::path temporary = directory / ".out.txt.sun-follower";
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << "S=" << bits << "\r\n";
    out.close();
    std::error_code renameError, cleanupError;
    if (out) fs::rename(temporary, directory / "out.txt", renameError);
    if (!out || renameError) {
        fs::remove(temporary, cleanupError);  // its own failure must not hide the first one
        return false;
    }
    return true;
}

// Which file inp.txt is and when it was written: both change with every cycle of the bench.
struct FileIdentity {
    ino_t inode = 0;
    long long modified = 0;  // ns
    bool operator==(const FileIdentity&) const = default;
};

std::optional<FileIdentity> identityOf(const fs::path& file) {
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0) return std::nullopt;
    return FileIdentity{st.st_ino, st.st_mtim.tv_sec * 1'000'000'000LL + st.st_mtim.tv_nsec};
}

void printUsage(std::ostream& to) {
    to << "usage: sun-follower [bench directory]\n"
          "Steers Tracker Bench to the sun through inp.txt and out.txt in the bench's directory\n"
          "(default: the current directory). Stop it with Ctrl+C; it stops the motors on the way out.\n";
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc == 2 && (std::string_view(argv[1]) == "--help" || std::string_view(argv[1]) == "-h")) {
        printUsage(std::cout);
        return 0;
    }
    if (argc > 2 || (argc == 2 && std::string_view(argv[1]).starts_with('-'))) {
        printUsage(std::cerr);
        return 2;
    }
    const fs::path directory = argc == 2 ? argv[1] : ".";
    std::error_code error;
    if (!fs::is_directory(directory, error)) {
        std::cerr << "sun-follower: " << directory.string()
                  << (fs::exists(directory, error) ? " is not a directory\n" : ": no such directory\n");
        return 2;
    }
    std::signal(SIGINT, requestStop);
    std::signal(SIGTERM, requestStop);

    SunFollower follower;
    std::optional<int> sent;
    Clock::time_point sentAt;
    std::optional<FileIdentity> inputsFile;
    Clock::time_point inputsChangedAt = Clock::now();
    long cycles = 0;  // replacements of inp.txt seen: the bench's cycles
    while (!stopRequested) {
        const auto now = Clock::now();
        if (const auto identity = identityOf(directory / "inp.txt"); identity != inputsFile) {
            inputsFile = identity;
            inputsChangedAt = now;
            ++cycles;
        }
        // A missing or half-understood inp.txt is simply tried again on the next round.
        if (const auto inputs = readInputs(directory / "inp.txt")) {
            const bool stale = now - inputsChangedAt >= kStaleInputs;  // the bench has stopped
            const int bits = stale ? 0 : follower.command(*inputs, cycles);
            if ((bits != sent || now - sentAt >= kResendEvery) && writeCommand(directory, bits)) {
                sent = bits;
                sentAt = now;
            }
        }
        std::this_thread::sleep_for(kPollEvery);
    }
    // Leave the motors stopped rather than running on toward their ends.
    if (sent) writeCommand(directory, 0);
    return 0;
}
