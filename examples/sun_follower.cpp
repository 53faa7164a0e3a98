// sun-follower: a reference controller for Tracker Bench.
//
//   sun-follower [bench directory]     (default: the current directory)
//   sun-follower --help
//
// It shares nothing with the bench but two text files in the bench's directory. It sleeps until
// the bench puts a new inp.txt in place (the port value with the two home switches and the wind
// input, and the four light sensors), which it learns from inotify, and answers each one at once
// with out.txt (the four motor bits), also when the command has not changed: a bench that runs in
// lockstep waits for that answer before its next cycle, and a bench restarted under the
// controller (all motors off) gets the command with its first inp.txt. Where the system has no
// inotify it looks for a new inp.txt every few milliseconds instead.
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
//   whole travel takes (one step per cycle of the bench) without its own sensors or switch
//   changing is at its far end, or jammed, and rests as long again before it tries once more;
//   so a stalled drive is not commanded for ever, and one that moves again (a link that lost
//   commands for a while, a drive freed) finds the sun again.
// The sensors are checked against each other in every cycle: healthy ones read one level, or 20 %
// more where the sun lies in their sector, and never both of a pair at once. A sensor without
// which the others make sense while with it they do not (stuck while the light changes, biased,
// noisy) is left out for a while; an axis that has lost one of its pair then goes by the other
// alone: toward it while it reads raised, away from it while the other pair reads level (the sun
// then lies in the sector of the one left out), and otherwise it holds, since a sensor that is
// not raised cannot tell "the sun is on the other side" from "the sun is level with the head".
//   5. The bench puts a new inp.txt in place in every cycle, even when nothing in it changed.
//      None for a second means the bench has stopped, or its link froze: the motors are
//      stopped until a new one comes.
// Its patience and its waits count the bench's cycles (the inp.txt files it has seen), never
// seconds, so it does the same whether the bench runs on the wall clock or in lockstep on a
// clock of its own. Only noticing that the bench has stopped altogether takes wall time.

#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdlib>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <string_view>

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
// Healthy sensors at the unraised level read the same; a raised one reads 20 % more, give or take
// the rounding of both readings (within 1.6: 8 in fifths).
constexpr int kSameLevel = 1;
constexpr int kRaisedSlackFifths = 8;
// Cycles of the bench for which a sensor found at odds with the others is left out: 30 s at the
// bench's fastest pace. A sensor that stays faulty is found again every cycle.
constexpr long kDistrustFor = 3000;
// Wall time without a new inp.txt after which the bench has stopped. It cycles every 10 to
// 80 ms on the wall clock, and in lockstep it waits for nothing but the controller.
constexpr auto kStaleInputs = 1s;
// Where there is no inotify: how often to look for a new inp.txt, well within the bench's
// shortest cycle.
constexpr auto kPollEvery = 5ms;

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

// Which file inp.txt is and when it was written. The bench puts a new file in place in every
// cycle, so the identity of the one answered last tells a new one from it.
struct FileIdentity {
    ino_t inode = 0;
    long long modified = 0;  // ns
    off_t size = 0;
    bool operator==(const FileIdentity&) const = default;
};

// inp.txt as found: which file it was and, if it is in its five-line form, what it says.
struct InputFile {
    FileIdentity identity;
    std::optional<Inputs> inputs;
};

// "INP PORT= 3", "CDAS1=..." (left), "CDAS2=" (right), "CDAS3=" (bottom), "CDAS4=" (top), each
// line ended by CR LF. Nothing if the text is not in that form.
std::optional<Inputs> parseInputs(std::string_view text) {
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

// Reads inp.txt; nothing while it is missing or not a regular file. It is opened afresh every
// time: the bench replaces it whole in every cycle, and a handle kept open would go on showing
// the file it opened. The identity comes from the open file, so it belongs to the text read.
std::optional<InputFile> readInputFile(const fs::path& file) {
    // O_NONBLOCK: opening a FIFO put there must not hang the controller.
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat st {};
    std::optional<InputFile> found;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        char buffer[128];  // the real file has about 60 bytes
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        found = InputFile{{st.st_ino, st.st_mtim.tv_sec * 1'000'000'000LL + st.st_mtim.tv_nsec, st.st_size},
                          n > 0 ? parseInputs(std::string_view(buffer, size_t(n))) : std::nullopt};
    }
    ::close(fd);
    return found;
}

// The four sensors, in the order of inp.txt: CDAS1 left, CDAS2 right, CDAS3 bottom, CDAS4 top.
enum Sensor { kLeftSensor, kRightSensor, kBottomSensor, kTopSensor, kSensorCount };
using Readings = std::array<int, kSensorCount>;
using SensorSet = unsigned;  // bit i: sensor i
constexpr SensorSet kAllSensors = (1u << kSensorCount) - 1;
constexpr bool holds(SensorSet set, int sensor) { return (set >> sensor) & 1u; }

// Whether the readings of `sensors` could all come from healthy ones: each reads the lowest
// level among them or 20 % more, and no pair has both sides raised. At most two sectors hold the
// sun, so of three or four sensors one at least reads the unraised level.
bool plausible(const Readings& readings, SensorSet sensors) {
    int base = 255;
    for (int i = 0; i < kSensorCount; ++i)
        if (holds(sensors, i)) base = std::min(base, readings[i]);
    std::array<bool, kSensorCount> raised{};
    for (int i = 0; i < kSensorCount; ++i) {
        if (!holds(sensors, i) || readings[i] - base <= kSameLevel) continue;
        if (std::abs(5 * readings[i] - 6 * base) > kRaisedSlackFifths) return false;
        raised[i] = true;
    }
    return !(raised[kLeftSensor] && raised[kRightSensor]) && !(raised[kBottomSensor] && raised[kTopSensor]);
}

// Leaves out a sensor that does not agree with the others: one without which the other three make
// sense while all four do not.
class SensorCheck {
public:
    // The sensors to go by after these readings; `cycle` counts the bench's cycles seen so far.
    SensorSet trusted(const Readings& readings, long cycle) {
        if (!plausible(readings, kAllSensors)) {
            int suspect = -1, suspects = 0;
            for (int i = 0; i < kSensorCount; ++i)
                if (plausible(readings, kAllSensors & ~(1u << i))) suspect = i, ++suspects;
            if (suspects == 1) distrustedUntil_[suspect] = cycle + kDistrustFor;  // else: which one?
        }
        SensorSet trusted = 0;
        for (int i = 0; i < kSensorCount; ++i)
            if (cycle >= distrustedUntil_[i]) trusted |= 1u << i;
        return trusted;
    }

private:
    std::array<long, kSensorCount> distrustedUntil_{};
};

// Which side of an axis holds the sun: -1 the home side, 1 the far side, 0 unknown. With both of
// its pair trusted, the clearly brighter one. With one, that one's side while it reads clearly
// above `base` (the unraised level); while it does not and the other pair reads level (`crossLevel`),
// the sun lies in the sector of the one left out. With neither, unknown.
int sunSide(int homeSide, int farSide, bool homeTrusted, bool farTrusted, int base, bool crossLevel) {
    if (homeTrusted && farTrusted) {
        if (farSide - homeSide > kDeadBand) return 1;
        if (homeSide - farSide > kDeadBand) return -1;
        return 0;
    }
    if (farTrusted) return farSide - base > kDeadBand ? 1 : crossLevel ? -1 : 0;
    if (homeTrusted) return homeSide - base > kDeadBand ? -1 : crossLevel ? 1 : 0;
    return 0;
}

// One axis of the tracker.
class AxisFollower {
public:
    AxisFollower(int towardHomeBit, int awayBit, int homeSwitchBit, long patience)
        : towardHomeBit_(towardHomeBit), awayBit_(awayBit), homeSwitchBit_(homeSwitchBit), patience_(patience) {}

    // The OUT bit for this axis (or 0) for the sun on `side` of it. Only its pair of sensors
    // (those trusted, -1 for one left out) and its home switch show this axis moving, so only
    // they count as a change for its patience. `cycle` counts the bench's cycles seen so far.
    int bit(int side, std::array<int, 2> ownSensors, int port, long cycle) {
        const std::array<int, 3> own{ownSensors[0], ownSensors[1], port & homeSwitchBit_};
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
        // Rested as long as it was driven in vain: try again, the drive may move by now.
        if (readingsChanged || driving_ != wanted || cycle - quietSince_ >= 2 * patience_) quietSince_ = cycle;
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
    std::array<int, 3> lastOwn_{-2, -2, -2};  // this axis's sensors and switch, last round
    int driving_ = 0;                 // the bit last commanded, 0 for none
    long quietSince_ = 0;             // the cycle since which it was driven that way unchanged
};

class SunFollower {
public:
    int command(const Inputs& in, long cycle) {
        const Readings readings{in.left, in.right, in.bottom, in.top};
        const SensorSet trusted = sensorCheck_.trusted(readings, cycle);
        int brightest = -1, base = 256, counted = 0;
        for (int i = 0; i < kSensorCount; ++i) {
            if (!holds(trusted, i)) continue;
            brightest = std::max(brightest, readings[i]);
            base = std::min(base, readings[i]);
            ++counted;
        }
        // All four equal is the cloud. With a sensor left out, three equal at the level they read
        // last with the sun clear are the sun in the sector of the one left out: the cloud lowers
        // them.
        const bool noDirection = brightest <= base &&
                                 (trusted == kAllSensors || counted < 3 || std::abs(base - clearLevel_) > kSameLevel);
        // Equal readings (the cloud) say nothing about the light, so they keep the night as it was.
        if (!noDirection) {
            night_ = brightest <= kNightBrightest;
            clearLevel_ = base;
        }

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
        const auto own = [&](int sensor) { return holds(trusted, sensor) ? readings[sensor] : -1; };
        // Whether a pair is trusted whole and reads level: the sun lies off its axis.
        const auto level = [&](int a, int b) {
            return holds(trusted, a) && holds(trusted, b) && std::abs(readings[a] - readings[b]) <= kDeadBand;
        };
        const int horizontalSide = sunSide(in.left, in.right, holds(trusted, kLeftSensor), holds(trusted, kRightSensor),
                                           base, level(kBottomSensor, kTopSensor));
        const int verticalSide = sunSide(in.bottom, in.top, holds(trusted, kBottomSensor), holds(trusted, kTopSensor),
                                         base, level(kLeftSensor, kRightSensor));
        return horizontal_.bit(horizontalSide, {own(kLeftSensor), own(kRightSensor)}, in.port, cycle) |
               vertical_.bit(verticalSide, {own(kBottomSensor), own(kTopSensor)}, in.port, cycle);
    }

private:
    SensorCheck sensorCheck_;
    AxisFollower horizontal_{kLeft, kRight, kHorizontalAtHome, kHorizontalPatience};
    AxisFollower vertical_{kDown, kUp, kVerticalAtHome, kVerticalPatience};
    bool night_ = false;
    int clearLevel_ = -1;  // the unraised level last seen with a direction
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

// Wakes the controller when a new inp.txt is put in place: inotify on the bench's directory
// where the system has it, otherwise a look every kPollEvery.
class InputWatch {
public:
    explicit InputWatch(const fs::path& directory) : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        // The bench renames each new inp.txt into place; a writer that rewrites it in place
        // closes it.
        if (fd_ >= 0 && ::inotify_add_watch(fd_, directory.c_str(), IN_MOVED_TO | IN_CLOSE_WRITE) < 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    ~InputWatch() {
        if (fd_ >= 0) ::close(fd_);
    }
    InputWatch(const InputWatch&) = delete;
    InputWatch& operator=(const InputWatch&) = delete;

    // Whether it learns of each new inp.txt; without, every wait ends in a look.
    bool notifies() const { return fd_ >= 0; }

    // Sleeps until inp.txt is put in place anew, `timeout` has passed or one of the signals
    // blocked outside the wait arrives, with `waitMask` as the signal mask meanwhile. Returns how
    // many times inp.txt was put in place (0 without inotify).
    int wait(Clock::duration timeout, const sigset_t& waitMask) {
        if (fd_ < 0) timeout = std::min<Clock::duration>(timeout, kPollEvery);
        const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(std::max<Clock::duration>(timeout, {}));
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(ns);
        const timespec limit{static_cast<time_t>(seconds.count()), static_cast<long>((ns - seconds).count())};
        pollfd watched{fd_, POLLIN, 0};
        const bool notified = ::ppoll(fd_ >= 0 ? &watched : nullptr, fd_ >= 0 ? 1 : 0, &limit, &waitMask) > 0;
        return notified ? replacements() : 0;
    }

private:
    // Reads every pending event: the inp.txt ones count. A queue that overflowed lost some, so
    // it counts as one at least.
    int replacements() {
        int count = 0;
        alignas(inotify_event) char buffer[4096];
        for (ssize_t n; (n = ::read(fd_, buffer, sizeof buffer)) > 0;) {
            for (const char* p = buffer; p < buffer + n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(p);
                const bool input = event->len > 0 && std::strcmp(event->name, "inp.txt") == 0;
                if (input || (event->mask & IN_Q_OVERFLOW)) ++count;
                p += sizeof(inotify_event) + event->len;
            }
        }
        return count;
    }

    int fd_;
};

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
    // SIGINT and SIGTERM arrive only while the controller sleeps in its wait, so a stop is never
    // missed between looking at the flag and going to sleep.
    std::signal(SIGINT, requestStop);
    std::signal(SIGTERM, requestStop);
    sigset_t stopSignals, waitMask;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    sigprocmask(SIG_BLOCK, &stopSignals, &waitMask);

    SunFollower follower;
    InputWatch watch(directory);
    const fs::path inputPath = directory / "inp.txt";
    std::optional<FileIdentity> answered;  // the inp.txt last answered (or found unreadable)
    std::optional<int> sent;               // the command out.txt last received
    long cycles = 0;                       // the bench's cycles seen: the inp.txt files put in place
    auto staleAt = Clock::now() + kStaleInputs;  // wall time: no new inp.txt by then, no bench
    int replaced = 0;   // inp.txt put in place since the last look, as far as the watch knows
    bool look = true;   // inp.txt may be new; at start one may be there already
    while (!stopRequested) {
        if (look) {
            // A missing or half-understood inp.txt is simply looked at again with the next one.
            const auto file = readInputFile(inputPath);
            const bool fresh = file && file->identity != answered;
            if (replaced > 0 || fresh) {
                cycles += std::max(replaced, 1);
                staleAt = Clock::now() + kStaleInputs;
            }
            if (fresh) {
                answered = file->identity;
                if (file->inputs) {
                    const int bits = follower.command(*file->inputs, cycles);
                    if (writeCommand(directory, bits)) sent = bits;
                }
            }
        }
        if (const auto now = Clock::now(); now >= staleAt) {
            // The bench has stopped: so do the motors, and they are told again every second.
            if (sent && writeCommand(directory, 0)) sent = 0;
            staleAt = now + kStaleInputs;
        }
        replaced = watch.wait(staleAt - Clock::now(), waitMask);
        look = replaced > 0 || !watch.notifies();
    }
    // Leave the motors stopped rather than running on toward their ends.
    if (sent) writeCommand(directory, 0);
    return 0;
}
