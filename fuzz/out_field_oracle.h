#pragma once
// The rules of out.txt, written out again step by step and as plainly as possible, to judge
// the reader against: the whole field is collected, of whatever length, and then looked at.
// Shares no code with the reader.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tb::oracle {

// The first field: the bytes before the first comma, carriage return or line feed.
inline bool hasFieldEnd(std::string_view content) { return content.find_first_of(",\r\n") != std::string_view::npos; }

inline std::string firstField(std::string_view content) {
    std::string field;
    for (const char c : content) {
        if (c == ',' || c == '\r' || c == '\n') break;
        field += c;
    }
    return field;
}

// After the first "=": every byte except further "=". Nothing when there is no "=".
inline std::string keptText(std::string_view field) {
    const std::size_t equals = field.find('=');
    std::string kept;
    if (equals == std::string_view::npos) return kept;
    for (const char c : field.substr(equals + 1))
        if (c != '=') kept += c;
    return kept;
}

inline bool isBlank(char c) { return c == ' ' || c == '\t'; }

// An optionally signed decimal integer that fits in 32 bits, blanks before and after allowed.
inline std::optional<std::int64_t> number(std::string_view text) {
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) return std::nullopt;
    std::int64_t magnitude = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        magnitude = magnitude * 10 + (c - '0');
        if (magnitude > 2147483648) return std::nullopt;  // too large for 32 bits, whatever follows
    }
    const std::int64_t value = negative ? -magnitude : magnitude;
    if (value < INT32_MIN || value > INT32_MAX) return std::nullopt;
    return value;
}

// OUT bits 0 to 3 of a first field: those of the number, in 32-bit two's complement.
inline unsigned bits(std::string_view field) {
    const auto n = number(keptText(field));
    if (!n) return 0;
    const auto asUnsigned = static_cast<std::uint32_t>(static_cast<std::int32_t>(*n));
    return asUnsigned % 16;
}

// The whole rule on a file's content: nothing when the file is empty, as reading fails there.
inline std::optional<unsigned> bitsOfFile(std::string_view content) {
    if (content.empty()) return std::nullopt;
    return bits(firstField(content));
}

}  // namespace tb::oracle
