#include "runner/report/vcd_writer.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <charconv>
#include <cmath>

#include "world/limits.h"

namespace tb::run {

namespace {

// The value of a signal that is not known (a NaN, or a number its width cannot hold).
constexpr std::int64_t kUnknown = -1;

constexpr int kPortBits = 3;    // home-o, home-v, wind
constexpr int kSensorBits = 8;  // 0..255
constexpr int bitsFor(double max) { return std::bit_width(static_cast<unsigned>(max)); }

// The signals taken from the cycle's values, by scope. Names are the trace's columns.
struct VarSignal {
    std::string_view scope;
    Var var;
    int width;
};
constexpr VarSignal kVarSignals[] = {
    {"in", Var::HomeO, 1},       {"in", Var::HomeV, 1},      {"in", Var::Wind, 1},
    {"in", Var::Port, kPortBits},
    {"out", Var::Out0, 1},       {"out", Var::Out1, 1},      {"out", Var::Out2, 1},
    {"out", Var::Out3, 1},
    {"sensors", Var::Cdas1, kSensorBits}, {"sensors", Var::Cdas2, kSensorBits},
    {"sensors", Var::Cdas3, kSensorBits}, {"sensors", Var::Cdas4, kSensorBits},
    {"axes", Var::PosO, bitsFor(kPosOMax)}, {"axes", Var::PosV, bitsFor(kPosVMax)},
};
constexpr std::size_t kVarSignalCount = std::size(kVarSignals);

// After them: a wire for each fault target, then the faults' text, then the marks.
constexpr std::size_t kFirstFaultWire = kVarSignalCount;
constexpr std::size_t kFaultsText = kFirstFaultWire + kFaultTargetCount;
constexpr std::size_t kMarksText = kFaultsText + 1;
constexpr std::size_t kSignalCount = kMarksText + 1;

// Identifiers are one printable character each, from the first after '#' and '$', which begin
// time stamps and keywords, so that no reader can take one for the other.
constexpr char kFirstId = '%';
static_assert(kFirstId + kSignalCount <= '~' + 1, "one character for each signal's identifier");
constexpr char idOf(std::size_t signal) { return static_cast<char>(kFirstId + static_cast<int>(signal)); }

// "sensor 1" -> "sensor-1", "axis O" -> "axis-o": a name without blanks.
std::string wireName(FaultTarget t) {
    std::string name = targetText(t);
    for (char& c : name) c = c == ' ' ? '-' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name;
}

std::int64_t valueOf(double v, int width) {
    if (std::isnan(v)) return kUnknown;
    const double rounded = std::nearbyint(v);
    if (rounded < 0 || rounded >= std::ldexp(1.0, width)) return kUnknown;
    return static_cast<std::int64_t>(rounded);
}

}  // namespace

VcdWriter::VcdWriter(const QString& path, OutputBuffer::Compression compression)
    : out_(path, compression), last_(kFaultsText, kUnknown) {}

void VcdWriter::writeHeader() {
    out_.put("$version tracker-bench-run $end\n$timescale 1 us $end\n$scope module bench $end\n");
    const auto declare = [this](std::string_view kind, int width, std::size_t signal, std::string_view name) {
        out_.put("$var ");
        out_.put(kind);
        out_.put(' ');
        out_.put(std::to_string(width));
        out_.put(' ');
        out_.put(idOf(signal));
        out_.put(' ');
        out_.put(name);
        out_.put(" $end\n");
    };
    std::string_view scope;
    for (std::size_t i = 0; i < kVarSignalCount; ++i) {
        if (kVarSignals[i].scope != scope) {
            if (!scope.empty()) out_.put("$upscope $end\n");
            scope = kVarSignals[i].scope;
            out_.put("$scope module ");
            out_.put(scope);
            out_.put(" $end\n");
        }
        declare("wire", kVarSignals[i].width, i, varName(kVarSignals[i].var));
    }
    out_.put("$upscope $end\n$scope module faults $end\n");
    for (int t = 0; t < kFaultTargetCount; ++t)
        declare("wire", 1, kFirstFaultWire + static_cast<std::size_t>(t), wireName(static_cast<FaultTarget>(t)));
    declare("string", 1, kFaultsText, "active");
    out_.put("$upscope $end\n");
    declare("string", 1, kMarksText, "marks");
    out_.put("$upscope $end\n$enddefinitions $end\n");
}

void VcdWriter::stamp() {
    if (cycleTime_ <= stampedTime_) return;  // a clock that did not move on: the same instant
    constexpr std::size_t kStampMax = 2 + 20;  // '#', an int64's digits, '\n'
    char* first = out_.reserve(kStampMax);
    *first = '#';
    char* end = std::to_chars(first + 1, first + kStampMax, cycleTime_).ptr;
    *end++ = '\n';
    out_.commit(end);
    stampedTime_ = cycleTime_;
    if (initial_) out_.put("$dumpvars\n");
}

void VcdWriter::change(std::size_t signal, std::int64_t value) {
    if (!initial_ && value == last_[signal]) return;
    stamp();
    last_[signal] = value;
    const int width = signal < kVarSignalCount ? kVarSignals[signal].width : 1;
    if (width == 1) {
        out_.put(value == kUnknown ? 'x' : static_cast<char>('0' + value));
    } else if (value == kUnknown) {
        out_.put("bx ");
    } else {
        constexpr std::size_t kVectorMax = 2 + 64;  // 'b', the bits, ' '
        char* first = out_.reserve(kVectorMax);
        *first = 'b';
        char* end = std::to_chars(first + 1, first + kVectorMax, static_cast<unsigned long long>(value), 2).ptr;
        *end++ = ' ';
        out_.commit(end);
    }
    out_.put(idOf(signal));
    out_.put('\n');
}

// A string value is one word: blanks, control characters, bytes beyond ASCII and the backslash
// are written as \xHH, which readers of such strings turn back into the byte.
void VcdWriter::changeText(std::size_t signal, std::string& last, std::string_view text) {
    if (!initial_ && text == last && signal != kMarksText) return;
    stamp();
    last.assign(text);
    static constexpr char kHex[] = "0123456789abcdef";
    out_.put('s');
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte > ' ' && byte < 0x7f && c != '\\') {
            out_.put(c);
            continue;
        }
        const char escaped[] = {'\\', 'x', kHex[byte >> 4], kHex[byte & 0xf]};
        out_.put(std::string_view(escaped, sizeof escaped));
    }
    out_.put(' ');
    out_.put(idOf(signal));
    out_.put('\n');
}

void VcdWriter::writeCycle(const Sample& sample, const ActiveFaults& faults, std::string_view faultsText,
                           std::string_view marks) {
    if (!out_.writable()) return;  // also after close
    if (!started_) {
        writeHeader();
        started_ = initial_ = true;
    }
    const double seconds = sample[Var::Time];
    // A time that cannot be told goes with the cycle before.
    cycleTime_ = std::max<std::int64_t>(std::isfinite(seconds) ? std::llround(seconds * 1e6) : stampedTime_, 0);
    for (std::size_t i = 0; i < kVarSignalCount; ++i) change(i, valueOf(sample[kVarSignals[i].var], kVarSignals[i].width));
    for (int t = 0; t < kFaultTargetCount; ++t)
        change(kFirstFaultWire + static_cast<std::size_t>(t), faults[static_cast<std::size_t>(t)].has_value());
    changeText(kFaultsText, lastFaults_, faultsText);
    // The marks hold their text until the next: the stretch of the run since the last mark.
    if (initial_ || !marks.empty()) changeText(kMarksText, lastMarks_, marks);
    if (initial_) out_.put("$end\n");
    initial_ = false;
}

bool VcdWriter::close() {
    if (out_.writable()) {
        if (!started_) writeHeader();
        stamp();  // the end of the last cycle's stretch, when nothing changed in it
    }
    return out_.close();
}

}  // namespace tb::run
