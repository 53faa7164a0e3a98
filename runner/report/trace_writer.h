#pragma once
// A run's trace: one CSV row per cycle, one column per variable in order (but the figures
// measured of the controller's processes), any extra columns, then the marks. Rows collect in a fixed buffer that goes to the file only when full, so a
// cycle never waits for the disk and the memory used never grows.

#include <QString>
#include <span>
#include <string_view>

#include "runner/files/output_buffer.h"
#include "runner/scenario/variables.h"

namespace tb::run {

class TraceWriter {
public:
    static constexpr std::size_t kBufferSize = OutputBuffer::kSize;

    explicit TraceWriter(const QString& path, OutputBuffer::Compression compression = OutputBuffer::Compression::None)
        : out_(path, compression) {}

    // False once the file could not be opened or a write failed; later rows are dropped.
    bool ok() const { return out_.ok(); }
    // "path: why" for the first failure.
    QString errorString() const { return out_.errorString(); }

    // The variables' names (but isProcessFigure()'s), then the extra columns' names, then "marks".
    void writeHeader(std::span<const std::string_view> extraColumns = {});
    // The extra fields match the header's extra columns, as text.
    void writeRow(const Sample& sample, std::string_view marks);
    void writeRow(const Sample& sample, std::span<const std::string_view> extraFields, std::string_view marks);

    // Writes what is buffered and closes the file. Returns ok().
    bool close() { return out_.close(); }

    // What sits in the buffer, not yet in the file.
    std::size_t pendingBytes() const { return out_.pendingBytes(); }
    std::size_t bufferCapacity() const { return kBufferSize; }

private:
    void putField(std::string_view text);  // quoted when it needs to be
    void putNumber(double v);

    OutputBuffer out_;
};

}  // namespace tb::run
