/*
 * Builds CSV text in a fixed buffer and writes it to the file whenever the buffer fills, and once
 * more on close. The header and rows go through put(), putField() and putNumber(), which call
 * flush() themselves when room runs out, so a row may be split between two writes. The first
 * failure clears ok_ and keeps its text; from then on new rows are dropped.
 */
#include "runner/report/trace_writer.h"

#include <algorithm>
#include <cstring>

#include "runner/report/output_file.h"
#include "runner/scenario/text.h"

namespace tb::run {

namespace {

// Enough to tell 0.2 px steps and microseconds apart, short enough to read.
constexpr int kTraceDecimals = 6;

bool needsQuotes(std::string_view text) {
    return text.find_first_of(",\"\r\n") != std::string_view::npos;
}

}  // namespace

TraceWriter::TraceWriter(const QString& path) : path_(path), buffer_(new char[kBufferSize]) {
    // Unbuffered: the buffer here is the only one, so a row never waits on a second copy.
    QString why;
    ok_ = openOutputStream(file_, path, &why);
    if (!ok_) error_ = path + QStringLiteral(": ") + why;
}

TraceWriter::~TraceWriter() { close(); }

void TraceWriter::flush() {
    if (used_ == 0) return;
    // The buffer is emptied even after a failure. Left full, it would make put() copy zero bytes
    // for ever, as its loop ends only when the text is used up.
    if (ok_ && file_.write(buffer_.get(), static_cast<qint64>(used_)) != static_cast<qint64>(used_)) {
        ok_ = false;
        error_ = path_ + QStringLiteral(": ") + file_.errorString();
    }
    used_ = 0;
}

// Text longer than the free space goes in pieces, with a flush between them, so its length has no
// limit.
void TraceWriter::put(std::string_view text) {
    while (!text.empty()) {
        if (used_ == kBufferSize) flush();
        const std::size_t n = std::min(text.size(), kBufferSize - used_);
        std::memcpy(buffer_.get() + used_, text.data(), n);
        used_ += n;
        text.remove_prefix(n);
    }
}

void TraceWriter::putField(std::string_view text) {
    if (!needsQuotes(text)) {
        put(text);
        return;
    }
    put('"');
    // Each pass copies up to and including a quote, then adds a second one: a"b is written as
    // "a""b".
    for (std::size_t quote; (quote = text.find('"')) != std::string_view::npos; text.remove_prefix(quote + 1)) {
        put(text.substr(0, quote + 1));
        put('"');
    }
    put(text);
    put('"');
}

// writeNumber() writes straight into the buffer and cannot be split like text, so room for the
// longest number must be free beforehand.
void TraceWriter::putNumber(double v) {
    if (kBufferSize - used_ < static_cast<std::size_t>(kNumberTextMax)) flush();
    char* first = buffer_.get() + used_;
    used_ += static_cast<std::size_t>(writeNumber(first, v, kTraceDecimals) - first);
}

void TraceWriter::writeHeader(std::span<const std::string_view> extraColumns) {
    if (!ok_ || !file_.isOpen()) return;
    for (const auto name : kVarNames) {
        put(name);
        put(',');
    }
    for (const auto name : extraColumns) {
        putField(name);
        put(',');
    }
    put("marks\n");
}

void TraceWriter::writeRow(const Sample& sample, std::string_view marks) { writeRow(sample, {}, marks); }

void TraceWriter::writeRow(const Sample& sample, std::span<const std::string_view> extraFields,
                           std::string_view marks) {
    if (!ok_ || !file_.isOpen()) return;  // also after close
    for (const double v : sample.value) {
        putNumber(v);
        put(',');
    }
    for (const auto field : extraFields) {
        putField(field);
        put(',');
    }
    putField(marks);
    put('\n');
}

bool TraceWriter::close() {
    if (!file_.isOpen()) return ok_;
    flush();
    file_.close();
    // Closing can bring up a late write error. It is recorded only while ok_ still holds, so that
    // an earlier failure keeps its own message.
    if (ok_ && file_.error() != QFileDevice::NoError) {
        ok_ = false;
        error_ = path_ + QStringLiteral(": ") + file_.errorString();
    }
    return ok_;
}

}  // namespace tb::run
