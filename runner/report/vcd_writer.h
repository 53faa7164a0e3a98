#pragma once
// A run's waveforms as a value change dump (trace.vcd), for GTKWave and the like: the IN bits,
// the port value, the OUT bits, the four sensor values and the two axis positions as the trace
// has them, a wire per fault target that is high while a fault acts there, the active faults and
// the last mark as text. A value is written only in the cycle it changes, stamped with the
// cycle's time in microseconds, so that a long steady run stays small. Written through a fixed
// buffer, as the trace is.

#include <QString>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "runner/faults/fault.h"
#include "runner/files/output_buffer.h"
#include "runner/scenario/variables.h"

namespace tb::run {

class VcdWriter {
public:
    static constexpr std::size_t kBufferSize = OutputBuffer::kSize;

    explicit VcdWriter(const QString& path, OutputBuffer::Compression compression = OutputBuffer::Compression::None);

    // False once the file could not be opened or a write failed; later cycles are dropped.
    bool ok() const { return out_.ok(); }
    // "path: why" for the first failure.
    QString errorString() const { return out_.errorString(); }

    // One cycle at sample[Var::Time]: the faults that acted in it, their text (as in the trace's
    // faults column), and the marks set after it (empty for none). The first cycle also writes
    // the declarations and every signal's initial value.
    void writeCycle(const Sample& sample, const ActiveFaults& faults, std::string_view faultsText,
                    std::string_view marks);

    // Ends the dump at the last cycle's time and closes the file. Returns ok().
    bool close();

    // What sits in the buffer, not yet in the file.
    std::size_t pendingBytes() const { return out_.pendingBytes(); }

private:
    void writeHeader();
    // Writes a signal's value when it differs from the one written last, or in the first cycle.
    void change(std::size_t signal, std::int64_t value);
    void changeText(std::size_t signal, std::string& last, std::string_view text);
    // Before the first value of a cycle: the cycle's time stamp, unless one is written for it.
    void stamp();

    OutputBuffer out_;
    std::vector<std::int64_t> last_;  // each number signal's value as written last
    std::string lastFaults_, lastMarks_;
    std::int64_t cycleTime_ = 0;     // us, of the cycle being written
    std::int64_t stampedTime_ = -1;  // us, of the last time stamp written
    bool started_ = false;           // the declarations and initial values are written
    bool initial_ = false;           // the cycle being written gives the initial values
};

}  // namespace tb::run
