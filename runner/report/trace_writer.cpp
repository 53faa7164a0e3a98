/*
 * Puts the trace into the output buffer as CSV text, a header line and then a line for each row.
 * Both leave out the same variables through inTrace, so their columns agree; the caller must give
 * each row as many extra fields as the header has extra columns.
 */
#include "runner/report/trace_writer.h"

#include "runner/text/text.h"

namespace tb::run {

namespace {

// Enough to tell 0.2 px steps and microseconds apart, short enough to read.
constexpr int kTraceDecimals = 6;

// What the controller's processes measure depends on the machine; a trace is of the cycles.
constexpr bool inTrace(Var v) { return !isProcessFigure(v); }

// Unquoted, a comma would split the field and a line break would end the row early.
bool needsQuotes(std::string_view text) {
    return text.find_first_of(",\"\r\n") != std::string_view::npos;
}

}  // namespace

void TraceWriter::putField(std::string_view text) {
    if (!needsQuotes(text)) {
        out_.put(text);
        return;
    }
    out_.put('"');
    // Each slice ends with a quote, which is then put once more: a"b comes out as "a""b".
    for (std::size_t quote; (quote = text.find('"')) != std::string_view::npos; text.remove_prefix(quote + 1)) {
        out_.put(text.substr(0, quote + 1));
        out_.put('"');
    }
    out_.put(text);
    out_.put('"');
}

void TraceWriter::putNumber(double v) {
    // Room for the longest number is reserved first; the end that writeNumber returns tells commit
    // how much was used.
    out_.commit(writeNumber(out_.reserve(kNumberTextMax), v, kTraceDecimals));
}

void TraceWriter::writeHeader(std::span<const std::string_view> extraColumns) {
    if (!out_.writable()) return;
    for (int i = 0; i < kVarCount; ++i) {
        if (!inTrace(static_cast<Var>(i))) continue;
        out_.put(kVarNames[static_cast<std::size_t>(i)]);
        out_.put(',');
    }
    for (const auto name : extraColumns) {
        putField(name);
        out_.put(',');
    }
    out_.put("marks\n");
}

void TraceWriter::writeRow(const Sample& sample, std::string_view marks) { writeRow(sample, {}, marks); }

void TraceWriter::writeRow(const Sample& sample, std::span<const std::string_view> extraFields,
                           std::string_view marks) {
    if (!out_.writable()) return;  // also after close
    for (int i = 0; i < kVarCount; ++i) {
        if (!inTrace(static_cast<Var>(i))) continue;
        putNumber(sample.value[static_cast<std::size_t>(i)]);
        out_.put(',');
    }
    for (const auto field : extraFields) {
        putField(field);
        out_.put(',');
    }
    putField(marks);
    out_.put('\n');
}

}  // namespace tb::run
