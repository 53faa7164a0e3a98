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
#include <bit>
#include <charconv>
#include <cmath>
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
// Noise. A healthy sensor's reading changes from one cycle to the next by the light's slow drift
// (a step of 1 now and then, in twilight or under a moving cloud) or by a jump of about 20 when
// the sun changes sector. Changes of at most kNoiseStepMost, over the last kNoiseWindow cycles,
// measure the noise. Beyond kNoisyFrom a cycle on two sensors or more, each reading is taken as
// the median of its last kSmoothOver (odd, so the median is one of them: the jump of a sector
// change stays a jump, never a ramp through values light cannot give), every tolerance widens to
// kNoiseSpread times the noisiest sensor's mean change, and a sensor is found at odds with the
// others only when it has been so for kSmoothOver cycles in a row. For normal noise of deviation
// s the mean change is 1.13 s, and two medians of 9 readings differ by 0.6 s typically: the
// tolerance is almost four times that, which noise alone hardly ever crosses.
constexpr int kNoiseWindow = 64;
constexpr int kNoiseStepMost = 12;
constexpr double kNoisyFrom = 0.25;
constexpr int kSmoothOver = 9;
constexpr double kNoiseSpread = 2;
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
// Readings as steered by: the readings themselves, or their medians over the last few cycles.
using Levels = std::array<double, kSensorCount>;
using SensorSet = unsigned;  // bit i: sensor i
constexpr SensorSet kAllSensors = (1u << kSensorCount) - 1;
constexpr bool holds(SensorSet set, int sensor) { return (set >> sensor) & 1u; }
constexpr int partner(int sensor) { return sensor ^ 1; }  // left and right, bottom and top

// How far apart levels may lie and still count as one: the rounding alone while the readings are
// clean, as far as the noise takes them while they are noisy.
struct Tolerances {
    double sameLevel = kSameLevel;                 // healthy sensors at one level
    double deadBand = kDeadBand;                   // a pair that differs by more shows a side
    double raisedSlackFifths = kRaisedSlackFifths;  // a raised sensor against 6/5 of the others
    double change = 0;                             // a level that moves by more has changed
    long atOddsFor = 0;  // cycles a sensor must have been at odds with the others, less one
};

// Measures the noise on each sensor and, while the readings are noisy, takes their medians.
class ReadingFilter {
public:
    void add(const Readings& readings) {
        for (int i = 0; i < kSensorCount; ++i) {
            const int step = seen_ > 0 ? std::abs(readings[i] - last()[i]) : 0;
            int& oldest = steps_[i][seen_ % kNoiseWindow];
            stepSum_[i] += (step <= kNoiseStepMost ? step : 0) - oldest;
            oldest = step <= kNoiseStepMost ? step : 0;
        }
        history_[++seen_ % kSmoothOver] = readings;
    }
    // The mean change of a sensor's reading from one cycle to the next, over the last
    // kNoiseWindow cycles or as many as there were.
    double noise(int sensor) const {
        const long steps = std::min<long>(seen_ - 1, kNoiseWindow);
        return steps > 0 ? stepSum_[sensor] / double(steps) : 0;
    }
    // The same on the noisiest sensor.
    double noise() const {
        double most = 0;
        for (int i = 0; i < kSensorCount; ++i) most = std::max(most, noise(i));
        return most;
    }
    // Whether the readings are noisy: changes of more than kNoisyFrom a cycle over a whole
    // window, since a few cycles' changes say little. Noise on one sensor alone is that sensor's
    // fault, which the check of the sensors against each other finds; on more, it is the light's,
    // and every reading is filtered.
    bool noisy() const {
        int noisy = 0;
        for (int i = 0; i < kSensorCount; ++i) noisy += stepSum_[i] > kNoisyFrom * kNoiseWindow;
        return noisy >= 2;
    }
    // The last readings, or while they are noisy the median of each sensor's last few.
    Levels levels() const {
        Levels levels{};
        const long count = noisy() ? std::min<long>(seen_, kSmoothOver) : 1;
        for (int i = 0; i < kSensorCount; ++i) {
            std::array<int, kSmoothOver> recent{};
            for (long back = 0; back < count; ++back) recent[back] = history_[(seen_ - back) % kSmoothOver][i];
            std::sort(recent.begin(), recent.begin() + count);
            levels[i] = (recent[(count - 1) / 2] + recent[count / 2]) / 2.0;
        }
        return levels;
    }
    Tolerances tolerances() const {
        if (!noisy()) return {};
        const double spread = kNoiseSpread * noise();
        return {std::max<double>(kSameLevel, spread), std::max<double>(kDeadBand, spread),
                kRaisedSlackFifths + 6 * spread, spread, kSmoothOver};
    }

private:
    const Readings& last() const { return history_[seen_ % kSmoothOver]; }

    long seen_ = 0;
    std::array<Readings, kSmoothOver> history_{};
    std::array<std::array<int, kNoiseWindow>, kSensorCount> steps_{};
    std::array<int, kSensorCount> stepSum_{};
};

// Whether the levels of `sensors` could all come from healthy ones: each reads the lowest
// level among them or 20 % more, and no pair has both sides raised. At most two sectors hold the
// sun, so of three or four sensors one at least reads the unraised level.
bool plausible(const Levels& levels, SensorSet sensors, const Tolerances& tolerance) {
    double base = 255;
    for (int i = 0; i < kSensorCount; ++i)
        if (holds(sensors, i)) base = std::min(base, levels[i]);
    std::array<bool, kSensorCount> raised{};
    for (int i = 0; i < kSensorCount; ++i) {
        if (!holds(sensors, i) || levels[i] - base <= tolerance.sameLevel) continue;
        if (std::abs(5 * levels[i] - 6 * base) > tolerance.raisedSlackFifths) return false;
        raised[i] = true;
    }
    return !(raised[kLeftSensor] && raised[kRightSensor]) && !(raised[kBottomSensor] && raised[kTopSensor]);
}

// Leaves out a sensor that does not agree with the others: one without which the other three make
// sense while all four do not. Where either of a pair would do (both read raised, which light
// cannot give), the one that has not changed since its partner did is stuck: it is left out until
// its reading changes.
class SensorCheck {
public:
    // The sensors to go by after these readings; `cycle` counts the bench's cycles seen so far.
    SensorSet trusted(const Readings& readings, const Levels& levels, const Tolerances& tolerance, long cycle) {
        noteChanges(readings, cycle);
        const auto [suspect, stuck] = findSuspect(levels, tolerance);
        if (suspect != suspect_) suspectSince_ = cycle;
        suspect_ = suspect;
        if (suspect >= 0 && cycle - suspectSince_ >= tolerance.atOddsFor) {
            if (stuck)
                leaveOutStuck(suspect);
            else
                distrustedUntil_[suspect] = cycle + kDistrustFor;
        }
        SensorSet trusted = 0;
        for (int i = 0; i < kSensorCount; ++i)
            if (cycle >= distrustedUntil_[i] && !stuck_[i]) trusted |= 1u << i;
        return trusted;
    }

    // The readings turned noisy: what was found at odds with the others before is judged afresh.
    void forgetDistrust() { distrustedUntil_ = {}; }

private:
    struct Suspect {
        int sensor = -1;     // -1: none, or no telling which
        bool stuck = false;  // stuck rather than at odds
    };

    Suspect findSuspect(const Levels& levels, const Tolerances& tolerance) const {
        if (plausible(levels, kAllSensors, tolerance)) return {};
        SensorSet suspects = 0;
        for (int i = 0; i < kSensorCount; ++i)
            if (plausible(levels, kAllSensors & ~(1u << i), tolerance)) suspects |= 1u << i;
        if (std::popcount(suspects) == 1) return {std::countr_zero(suspects)};
        const int a = std::countr_zero(suspects), b = partner(a);
        if (std::popcount(suspects) != 2 || !holds(suspects, b) || changedAt_[a] == changedAt_[b]) return {};
        return {changedAt_[a] < changedAt_[b] ? a : b, true};
    }

    void noteChanges(const Readings& readings, long cycle) {
        for (int i = 0; i < kSensorCount; ++i) {
            if (readings[i] == last_[i]) continue;
            if (stuck_[i]) std::cerr << "sun-follower: sensor " << i + 1 << " changes again: taken back\n";
            last_[i] = readings[i];
            changedAt_[i] = cycle;
            stuck_[i] = false;
        }
    }

    void leaveOutStuck(int sensor) {
        if (!stuck_[sensor])
            std::cerr << "sun-follower: sensor " << sensor + 1 << " stuck at " << last_[sensor]
                      << " while its partner changes: left out until it changes\n";
        stuck_[sensor] = true;
    }

    std::array<long, kSensorCount> distrustedUntil_{};
    Readings last_{-1, -1, -1, -1};
    std::array<long, kSensorCount> changedAt_{};  // the cycle of each sensor's last change
    std::array<bool, kSensorCount> stuck_{};
    int suspect_ = -1;       // the sensor found at odds in the last cycle, -1 for none
    long suspectSince_ = 0;  // the cycle since which it has been
};

// Which side of an axis holds the sun: -1 the home side, 1 the far side, 0 unknown. With both of
// its pair trusted, the clearly brighter one. With one, that one's side while it reads clearly
// above `base` (the unraised level); while it does not and the other pair reads level (`crossLevel`),
// the sun lies in the sector of the one left out. With neither, unknown.
int sunSide(double homeSide, double farSide, bool homeTrusted, bool farTrusted, double base, bool crossLevel,
            double deadBand) {
    if (homeTrusted && farTrusted) {
        if (farSide - homeSide > deadBand) return 1;
        if (homeSide - farSide > deadBand) return -1;
        return 0;
    }
    if (farTrusted) return farSide - base > deadBand ? 1 : crossLevel ? -1 : 0;
    if (homeTrusted) return homeSide - base > deadBand ? -1 : crossLevel ? 1 : 0;
    return 0;
}

// What an axis sees of itself: its pair of sensors (those trusted; -1 for one left out) and its
// home switch.
struct OwnView {
    std::array<double, 2> levels;
    int homeSwitch;
};

// One axis of the tracker.
class AxisFollower {
public:
    AxisFollower(const char* name, int towardHomeBit, int awayBit, int homeSwitchBit, long patience)
        : name_(name), towardHomeBit_(towardHomeBit), awayBit_(awayBit), homeSwitchBit_(homeSwitchBit),
          patience_(patience) {}

    // The OUT bit for this axis (or 0) for the sun on `side` of it. `cycle` counts the bench's
    // cycles seen so far; `change` is how far a level may move and not have changed.
    int bit(int side, const OwnView& own, int port, long cycle, double change) {
        const bool changed = noteChange(own, change);
        if (side != 0 && lastSide_ != 0 && side != lastSide_) {
            // Standing still, the sun went past the head: follow it at once. Moving, the head
            // has just crossed the sun: it is on it, and waits.
            holdUntil_ = cycle < holdUntil_ ? 0 : cycle + kHoldAfterCrossing;
        }
        if (side != 0) lastSide_ = side;
        if (cycle < holdUntil_) return 0;
        return drive(side < 0 ? homeward(port) : side > 0 ? awayBit_ : 0, changed, cycle);
    }

    // The bit that takes this axis home, in wind or at night, until its switch says it is there,
    // or until nothing of its own has changed for longer than its whole travel takes: then it is
    // at home whatever the switch says (or jammed), and rests like a drive at its far end.
    int home(const OwnView& own, int port, long cycle, double change) {
        lastSide_ = 0;
        holdUntil_ = 0;
        return drive(homeward(port), noteChange(own, change), cycle);
    }

    void forget() { *this = AxisFollower(name_, towardHomeBit_, awayBit_, homeSwitchBit_, patience_); }

private:
    // The bit that drives this axis home, until its switch says it is there.
    int homeward(int port) const { return (port & homeSwitchBit_) ? 0 : towardHomeBit_; }

    // Whether the axis's own view moved since it last did: its switch at all, a level by more
    // than `change`.
    bool noteChange(const OwnView& own, double change) {
        bool changed = own.homeSwitch != lastOwn_.homeSwitch;
        for (int k = 0; k < 2; ++k) changed = changed || std::abs(own.levels[k] - lastOwn_.levels[k]) > change;
        if (changed) lastOwn_ = own;
        return changed;
    }

    // `wanted`, unless it has been commanded for longer than the whole travel takes with nothing
    // of its own changing: then the axis is at its end, or jammed, and rests as long again before
    // it tries once more, the drive may move by then.
    int drive(int wanted, bool changed, long cycle) {
        if (wanted == 0) {
            driving_ = 0;
            resting_ = false;
            return 0;
        }
        if (changed || driving_ != wanted || cycle - quietSince_ >= 2 * patience_) quietSince_ = cycle;
        driving_ = wanted;
        const bool rest = cycle - quietSince_ >= patience_;
        if (rest && !resting_) reportRest(wanted);
        resting_ = rest;
        return rest ? 0 : wanted;
    }

    void reportRest(int wanted) const {
        std::cerr << "sun-follower: " << name_ << " axis driven "
                  << (wanted == towardHomeBit_ ? "home" : "away from home") << " for " << patience_
                  << " cycles with nothing of its own changing: "
                  << (wanted == towardHomeBit_ ? "at home although its switch says not, or jammed"
                                               : "at its far end, or jammed")
                  << "; resting for " << patience_ << " cycles\n";
    }

    const char* name_;
    int towardHomeBit_, awayBit_, homeSwitchBit_;
    long patience_;
    int lastSide_ = 0;
    long holdUntil_ = 0;                   // the cycle from which the axis may move again
    OwnView lastOwn_{{-2, -2}, -2};        // this axis's sensors and switch when they last changed
    int driving_ = 0;                      // the bit last commanded, 0 for none
    long quietSince_ = 0;                  // the cycle since which it was driven that way unchanged
    bool resting_ = false;                 // given up for now, and said so
};

class SunFollower {
public:
    int command(const Inputs& in, long cycle) {
        const Readings readings{in.left, in.right, in.bottom, in.top};
        const bool wasNoisy = filter_.noisy();
        filter_.add(readings);
        if (filter_.noisy() && !wasNoisy) sensorCheck_.forgetDistrust();
        const Levels levels = filter_.levels();
        const Tolerances tolerance = filter_.tolerances();
        const SensorSet trusted = sensorCheck_.trusted(readings, levels, tolerance, cycle);
        double brightest = -1, base = 256;
        int counted = 0;
        for (int i = 0; i < kSensorCount; ++i) {
            if (!holds(trusted, i)) continue;
            brightest = std::max(brightest, levels[i]);
            base = std::min(base, levels[i]);
            ++counted;
        }
        // All four level is the cloud. With a sensor left out, three level at the level they read
        // last with the sun clear are the sun in the sector of the one left out: the cloud lowers
        // them.
        const bool noDirection =
            brightest - base <= tolerance.change &&
            (trusted == kAllSensors || counted < 3 || std::abs(base - clearLevel_) > tolerance.sameLevel);
        // Equal readings (the cloud) say nothing about the light, so they keep the night as it was.
        if (!noDirection) {
            night_ = brightest <= kNightBrightest;
            clearLevel_ = base;
        }
        const auto own = [&](int home, int far, int switchBit) {
            const auto level = [&](int sensor) { return holds(trusted, sensor) ? levels[sensor] : -1.0; };
            return OwnView{{level(home), level(far)}, in.port & switchBit};
        };
        const OwnView horizontalView = own(kLeftSensor, kRightSensor, kHorizontalAtHome);
        const OwnView verticalView = own(kBottomSensor, kTopSensor, kVerticalAtHome);

        if ((in.port & kWind) || night_)
            return horizontal_.home(horizontalView, in.port, cycle, tolerance.change) |
                   vertical_.home(verticalView, in.port, cycle, tolerance.change);
        if (noDirection) {
            // Behind the cloud: hold still. The sun moves on meanwhile, so the side it was on
            // says nothing about where it will come out.
            horizontal_.forget();
            vertical_.forget();
            return 0;
        }
        // Whether a pair is trusted whole and reads level: the sun lies off its axis.
        const auto level = [&](int a, int b) {
            return holds(trusted, a) && holds(trusted, b) && std::abs(levels[a] - levels[b]) <= tolerance.deadBand;
        };
        const auto side = [&](int home, int far, bool crossLevel) {
            return sunSide(levels[home], levels[far], holds(trusted, home), holds(trusted, far), base, crossLevel,
                           tolerance.deadBand);
        };
        return horizontal_.bit(side(kLeftSensor, kRightSensor, level(kBottomSensor, kTopSensor)), horizontalView,
                               in.port, cycle, tolerance.change) |
               vertical_.bit(side(kBottomSensor, kTopSensor, level(kLeftSensor, kRightSensor)), verticalView,
                             in.port, cycle, tolerance.change);
    }

private:
    ReadingFilter filter_;
    SensorCheck sensorCheck_;
    AxisFollower horizontal_{"horizontal", kLeft, kRight, kHorizontalAtHome, kHorizontalPatience};
    AxisFollower vertical_{"vertical", kDown, kUp, kVerticalAtHome, kVerticalPatience};
    bool night_ = false;
    double clearLevel_ = -1;  // the unraised level last seen with a direction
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
            // One more look first: this controller may have been kept from running while the
            // bench put a new inp.txt in place, and a stop written now would answer it.
            if (replaced = watch.wait(Clock::duration::zero(), waitMask); replaced > 0) {
                look = true;
                continue;
            }
            // The bench has stopped: so do the motors, and they are told again every second. A
            // command still in out.txt has not been taken: the bench is held up, not stopped,
            // and a stop written over it would change the answer it is about to read.
            std::error_code unseen;
            if (sent && !fs::exists(fs::symlink_status(directory / "out.txt", unseen)) && writeCommand(directory, 0))
                sent = 0;
            staleAt = now + kStaleInputs;
        }
        replaced = watch.wait(staleAt - Clock::now(), waitMask);
        look = replaced > 0 || !watch.notifies();
    }
    // Leave the motors stopped rather than running on toward their ends.
    if (sent) writeCommand(directory, 0);
    return 0;
}
