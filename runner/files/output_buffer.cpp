#include "runner/files/output_buffer.h"

#include <algorithm>
#include <cstring>

#include "runner/files/output_file.h"

namespace tb::run {

OutputBuffer::OutputBuffer(const QString& path) : path_(path), buffer_(new char[kSize]) {
    // Unbuffered: the buffer here is the only one, so nothing waits on a second copy.
    QString why;
    ok_ = openOutputStream(file_, path, &why);
    if (!ok_) error_ = path + QStringLiteral(": ") + why;
}

void OutputBuffer::flush() {
    if (used_ == 0) return;
    if (ok_ && file_.write(buffer_.get(), static_cast<qint64>(used_)) != static_cast<qint64>(used_)) {
        ok_ = false;
        error_ = path_ + QStringLiteral(": ") + file_.errorString();
    }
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
    flush();
    file_.close();
    if (ok_ && file_.error() != QFileDevice::NoError) {
        ok_ = false;
        error_ = path_ + QStringLiteral(": ") + file_.errorString();
    }
    return ok_;
}

}  // namespace tb::run
