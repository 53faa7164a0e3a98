#pragma once
// A file written bit by bit during a run (the trace, the waveforms): what is written collects in
// a fixed buffer that goes to the file only when full, so that a cycle never waits for the disk
// and the memory used never grows. The first failure is kept, named with the file, and what
// comes after it is dropped. Compressed, the file is gzip with nothing in its header that
// changes from run to run (no time, no name), so the same text always makes the same bytes.

#include <QFile>
#include <QString>
#include <cstddef>
#include <memory>
#include <string_view>

struct z_stream_s;

namespace tb::run {

class OutputBuffer {
public:
    // About 40 rows of the trace: one write every 0.4 s at 10 ms. Writing a buffer costs a cycle
    // about 1 us per KiB, so a larger one would make the cycle that writes it stand out.
    static constexpr std::size_t kSize = 8 * 1024;

    enum class Compression { None, Gzip };

    explicit OutputBuffer(const QString& path, Compression compression = Compression::None);
    ~OutputBuffer();
    OutputBuffer(const OutputBuffer&) = delete;
    OutputBuffer& operator=(const OutputBuffer&) = delete;

    // False once the file could not be opened or a write failed.
    bool ok() const { return ok_; }
    // "path: why" for the first failure.
    QString errorString() const { return error_; }
    // Open, not yet closed, and nothing failed: worth writing to.
    bool writable() const { return ok_ && file_.isOpen(); }

    void put(char c) {
        if (used_ == kSize) flush();
        buffer_[used_++] = c;
    }
    void put(std::string_view text);
    // Room for `n` bytes (at most kSize) written straight into the buffer; commit() takes them.
    char* reserve(std::size_t n) {
        if (kSize - used_ < n) flush();
        return buffer_.get() + used_;
    }
    void commit(const char* end) { used_ = static_cast<std::size_t>(end - buffer_.get()); }

    // Writes what is buffered and closes the file. Returns ok(); again the same after that.
    bool close();

    // What sits in the buffer, not yet in the file.
    std::size_t pendingBytes() const { return used_; }

private:
    void flush();
    // The buffer through the compressor; with `finish`, its end too.
    void deflateBuffer(bool finish);
    void write(const char* data, std::size_t size);

    struct Deflater;
    std::unique_ptr<Deflater> deflater_;  // when compressed
    QFile file_;
    QString path_;
    QString error_;
    std::unique_ptr<char[]> buffer_;
    std::size_t used_ = 0;
    bool ok_ = false;
};

}  // namespace tb::run
