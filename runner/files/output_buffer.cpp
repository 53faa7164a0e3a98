#include "runner/files/output_buffer.h"

#include <algorithm>
#include <cstring>

#include <zlib.h>

#include "runner/files/output_file.h"

namespace tb::run {

namespace {

// The fastest level: a trace repeats itself so much that it still shrinks about tenfold, and a
// cycle that compresses a buffer must not stand out.
constexpr int kLevel = Z_BEST_SPEED;
// zlib's gzip wrapper around a deflate stream of the widest window; its header has no time and
// no name, as none is set.
constexpr int kGzipWindowBits = 15 + 16;
constexpr int kMemLevel = 8;

}  // namespace

struct OutputBuffer::Deflater {
    z_stream stream{};
    bool open = false;
    char out[kSize];
};

OutputBuffer::OutputBuffer(const QString& path, Compression compression) : path_(path), buffer_(new char[kSize]) {
    // Unbuffered: the buffer here is the only one, so nothing waits on a second copy.
    QString why;
    ok_ = openOutputStream(file_, path, &why);
    if (!ok_) error_ = path + QStringLiteral(": ") + why;
    if (ok_ && compression == Compression::Gzip) {
        deflater_ = std::make_unique<Deflater>();
        deflater_->open =
            deflateInit2(&deflater_->stream, kLevel, Z_DEFLATED, kGzipWindowBits, kMemLevel, Z_DEFAULT_STRATEGY) == Z_OK;
        if (!deflater_->open) {
            ok_ = false;
            error_ = path + QStringLiteral(": the compressor could not be set up");
        }
    }
}

OutputBuffer::~OutputBuffer() {
    close();
    if (deflater_ && deflater_->open) deflateEnd(&deflater_->stream);
}

void OutputBuffer::write(const char* data, std::size_t size) {
    if (ok_ && file_.write(data, static_cast<qint64>(size)) != static_cast<qint64>(size)) {
        ok_ = false;
        error_ = path_ + QStringLiteral(": ") + file_.errorString();
    }
}

void OutputBuffer::deflateBuffer(bool finish) {
    z_stream& z = deflater_->stream;
    z.next_in = reinterpret_cast<Bytef*>(buffer_.get());
    z.avail_in = static_cast<uInt>(used_);
    int result = Z_OK;
    do {
        z.next_out = reinterpret_cast<Bytef*>(deflater_->out);
        z.avail_out = sizeof deflater_->out;
        result = deflate(&z, finish ? Z_FINISH : Z_NO_FLUSH);
        write(deflater_->out, sizeof deflater_->out - z.avail_out);
    } while (ok_ && (z.avail_out == 0 || (finish && result != Z_STREAM_END)) && result != Z_STREAM_ERROR);
}

void OutputBuffer::flush() {
    if (used_ == 0) return;
    if (deflater_) deflateBuffer(false);
    else write(buffer_.get(), used_);
    used_ = 0;
}

void OutputBuffer::put(std::string_view text) {
    while (!text.empty()) {
        if (used_ == kSize) flush();
        const std::size_t n = std::min(text.size(), kSize - used_);
        std::memcpy(buffer_.get() + used_, text.data(), n);
        used_ += n;
        text.remove_prefix(n);
    }
}

bool OutputBuffer::close() {
    if (!file_.isOpen()) return ok_;
    if (deflater_ && ok_) {
        deflateBuffer(true);
        used_ = 0;
    }
    flush();
    file_.close();
    if (ok_ && file_.error() != QFileDevice::NoError) {
        ok_ = false;
        error_ = path_ + QStringLiteral(": ") + file_.errorString();
    }
    return ok_;
}

}  // namespace tb::run
