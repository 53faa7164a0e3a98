/*
 * Collects the first field in a buffer of bounded size, then parses the number in it and masks
 * that to four bits. outBitsOfFile runs the steps in order: feed() fills the buffer, and outBits()
 * passes it through keptText() and parseInt32().
 */
#include "link/out_field.h"

#include <charconv>

namespace tb {

bool FirstFieldScanner::feed(std::string_view bytes) {
    if (done_) return true;
    if (!bytes.empty()) sawByte_ = true;
    for (const char c : bytes) {
        if (c == ',' || c == '\r' || c == '\n') return done_ = true;
        field_.push_back(c);
        // The byte past the limit is stored before stopping, so the field's size alone tells
        // outBits that it was too long.
        if (tooLong()) return done_ = true;
    }
    return false;
}

std::string keptText(std::string_view field) {
    std::string kept;
    bool afterEquals = false;
    for (const char c : field) {
        if (c == '=') {
            afterEquals = true;
        } else if (afterEquals) {
            kept.push_back(c);
        }
    }
    return kept;
}

namespace {
bool isBlank(char c) { return c == ' ' || c == '\t'; }
}  // namespace

std::optional<std::int32_t> parseInt32(std::string_view text) {
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    // from_chars takes a minus sign but no plus, so the plus is removed first.
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && text.front() == '-') return std::nullopt;  // "+-5" is no number
    }
    std::int32_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}

unsigned outBits(std::string_view field) {
    if (field.size() > kMaxFieldLength) return 0;
    const auto value = parseInt32(keptText(field));
    if (!value) return 0;
    return static_cast<std::uint32_t>(*value) & 0xFu;  // two's complement: -1 sets all four
}

std::optional<unsigned> outBitsOfFile(std::string_view content) {
    FirstFieldScanner scanner;
    scanner.feed(content);
    // A file holding only "," has an empty field but did yield a byte, so it gives 0 and not
    // nullopt.
    if (!scanner.sawAnyByte()) return std::nullopt;
    return outBits(scanner.field());
}

}  // namespace tb
