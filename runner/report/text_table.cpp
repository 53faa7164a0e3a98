/*
 * Lays the rows out in two passes: the first finds each column's widest cell, the second pads to
 * it.
 */
#include "runner/report/text_table.h"

#include <algorithm>

namespace tb::run {

namespace {

// Characters, not bytes: UTF-8 continuation bytes take no column of their own.
std::size_t width(const std::string& s) {
    // Counts the bytes that begin a character: "é" is 0xC3 0xA9, and only the first is counted, so
    // 1.
    return static_cast<std::size_t>(std::count_if(s.begin(), s.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

}  // namespace

std::vector<std::string> textTableLines(const std::vector<std::vector<std::string>>& rows, std::string_view indent) {
    std::vector<std::size_t> widths;
    for (const auto& row : rows)
        for (std::size_t c = 0; c < row.size(); ++c) {
            // Rows may differ in length, so a column is added when a row first reaches it.
            if (widths.size() <= c) widths.push_back(0);
            widths[c] = std::max(widths[c], width(row[c]));
        }
    std::vector<std::string> lines;
    for (const auto& row : rows) {
        std::string line(indent);
        for (std::size_t c = 0; c < row.size(); ++c) {
            line += row[c];
            if (c + 1 < row.size()) line += std::string(widths[c] - width(row[c]) + 2, ' ');
        }
        while (line.size() > indent.size() && line.back() == ' ') line.pop_back();
        lines.push_back(std::move(line));
    }
    return lines;
}

}  // namespace tb::run
