#pragma once
// A run's trace: one CSV row per cycle, one column per variable in order, any extra columns,
// then the marks. Rows collect in a fixed buffer that goes to the file only when full, so a
// cycle never waits for the disk and the memory used never grows.

#include <QFile>
#include <QString>
#include <memory>
#include <span>
#include <string_view>

#include "runner/scenario/variables.h"

namespace tb::run {

class TraceWriter {
public:
    // About 40 rows: one write every 0.4 s at 10 ms. Writing a buffer costs a cycle about 1 us
    // per KiB, so a larger one would make the cycle that writes it stand out.
    static constexpr std::size_t kBufferSize = 8 * 1024;

    explicit TraceWriter(const QString& path);
    ~TraceWriter();
    TraceWriter(const TraceWriter&) = delete;
    TraceWriter& operator=(const TraceWriter&) = delete;

    // False once the file could not be opened or a write failed; later rows are dropped.
    bool ok() const { return ok_; }
    // "path: why" for the first failure.
    QString errorString() const { return error_; }

    // The variables' names, then the extra columns' names, then "marks".
    void writeHeader(std::span<const std::string_view> extraColumns = {});
    // The extra fields match the header's extra columns, as text.
    void writeRow(const Sample& sample, std::string_view marks);
    void writeRow(const Sample& sample, std::span<const std::string_view> extraFields, std::string_view marks);

    // Writes what is buffered and closes the file. Returns ok().
    bool close();

    // What sits in the buffer, not yet in the file.
    std::size_t pendingBytes() const { return used_; }
    std::size_t bufferCapacity() const { return kBufferSize; }

private:
    void put(char c) {
        if (used_ == kBufferSize) flush();
        buffer_[used_++] = c;
    }
    void put(std::string_view text);
    void putField(std::string_view text);  // quoted when it needs to be
    void putNumber(double v);
    void flush();

    QFile file_;
    QString path_;
    QString error_;
    std::unique_ptr<char[]> buffer_;
    std::size_t used_ = 0;
    bool ok_ = false;
};

}  // namespace tb::run
