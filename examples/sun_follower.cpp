// sun-follower: a minimal controller for Tracker Bench.
//
//   sun-follower [bench directory]     (default: the current directory)
//
// It shares nothing with the bench but two text files in the bench's directory. It reads
// inp.txt (the port value with the two home switches, and the four light sensors) and writes
// out.txt (the four motor bits) whenever its command changes.
//
// How it steers: with the sun clear, the sensors facing the sun read 20 % more than the others,
// so all a controller learns is which side of each axis is brighter. Stepping toward the
// brighter side always shrinks the head's offset from the sun on that axis, so the head closes
// in on the sun and then hunts a step or two either side of it. Behind the cloud all four
// sensors read the same and the tracker stands still; at night the difference stays within
// the dead band. An axis that is at its end simply does not move, so asking for more is
// harmless; at home the follower drops the useless step toward home.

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

namespace {

// OUT bits in out.txt.
constexpr int kLeft = 1;   // horizontal axis toward home: the tracker slides left
constexpr int kRight = 2;  // horizontal axis away from home
constexpr int kDown = 4;   // vertical axis toward home: the head sinks
constexpr int kUp = 8;     // vertical axis away from home

// IN bits of the port value in inp.txt.
constexpr int kHorizontalAtHome = 1;
constexpr int kVerticalAtHome = 2;

// A raised sensor reads 3 or more above the others from twilight on (110 / 132 by day);
// at night (12 / 14) the head is better left where it is.
constexpr int kDeadBand = 2;

volatile std::sig_atomic_t stopRequested = 0;
void requestStop(int) { stopRequested = 1; }

struct Inputs {
    int port = 0;
    int left = 0, right = 0, bottom = 0, top = 0;  // CDAS1, CDAS2, CDAS3, CDAS4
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

// One axis: the bit toward the clearly brighter side, or none within the dead band.
int toward(int lowSide, int highSide, int lowBit, int highBit) {
    if (highSide - lowSide > kDeadBand) return highBit;
    if (lowSide - highSide > kDeadBand) return lowBit;
    return 0;
}

int command(const Inputs& in) {
    int bits = toward(in.left, in.right, kLeft, kRight) | toward(in.bottom, in.top, kDown, kUp);
    if (in.port & kHorizontalAtHome) bits &= ~kLeft;
    if (in.port & kVerticalAtHome) bits &= ~kDown;
    return bits;
}

// Replaces out.txt whole: the bench reads it at moments of its own choosing and must never
// find half a file, so the line goes to a temporary file that is then renamed into place.
bool writeCommand(const fs::path& directory, int bits) {
    const fs::path temporary = directory / ".out.txt.sun-follower";
    std::error_code error;
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << "S=" << bits << "\r\n";
        out.close();
        if (!out) {
            fs::remove(temporary, error);
            return false;
        }
    }
    fs::rename(temporary, directory / "out.txt", error);
    if (error) fs::remove(temporary, error);
    return !error;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc > 2) {
        std::cerr << "usage: sun-follower [bench directory]\n";
        return 2;
    }
    const fs::path directory = argc == 2 ? argv[1] : ".";
    std::signal(SIGINT, requestStop);
    std::signal(SIGTERM, requestStop);

    std::optional<int> sent;
    while (!stopRequested) {
        // A missing or half-understood inp.txt is simply tried again on the next round.
        if (const auto inputs = readInputs(directory / "inp.txt")) {
            const int bits = command(*inputs);
            if (bits != sent && writeCommand(directory, bits)) sent = bits;
        }
        std::this_thread::sleep_for(20ms);
    }
    // Leave the motors stopped rather than running on toward their ends.
    if (sent.value_or(0) != 0) writeCommand(directory, 0);
    return 0;
}
