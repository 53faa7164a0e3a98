/*
 * Decides in one pass, without storing the field, which number follows the first "=" and which
 * four bits it gives. feed() skips runs that change nothing and hands other bytes of the field to
 * take(), which moves phase_ forward. phase_, negative_ and magnitude_ carry over between calls,
 * so a chunk may end anywhere, even between two digits. number() and bits() read that state
 * without changing it.
 */
#include "exchange/out_field.h"

namespace tb {
namespace {
bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool endsField(char c) { return c == ',' || c == '\r' || c == '\n'; }
constexpr std::uint64_t kMostNegative = 2147483648u;  // magnitude of INT32_MIN
}  // namespace

bool FirstFieldScanner::feed(std::string_view bytes) {
    if (done_) return true;
    if (!bytes.empty()) sawByte_ = true;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // Padding can be megabytes long: runs that change nothing are passed over quickly.
        if (phase_ == Phase::BeforeEquals) {
            while (i < bytes.size() && bytes[i] != '=' && !endsField(bytes[i])) ++i;
            if (i == bytes.size()) break;
        } else if (phase_ == Phase::LeadingBlanks || phase_ == Phase::TrailingBlanks) {
            while (i < bytes.size() && (isBlank(bytes[i]) || bytes[i] == '=')) ++i;
            if (i == bytes.size()) break;
        }
        const char c = bytes[i];
        if (endsField(c)) return done_ = true;
        take(c);
        if (phase_ == Phase::NotANumber) return done_ = true;
    }
    return false;
}

bool FirstFieldScanner::feedNuls(std::uint64_t count) {
    if (count == 0) return done_;
    // The length is given because a plain "\0" would convert to an empty view and feed nothing.
    return feed(std::string_view("\0", 1));
}

void FirstFieldScanner::take(char c) {
    if (c == '=') {  // the first starts the kept text, every further one is dropped
        if (phase_ == Phase::BeforeEquals) phase_ = Phase::LeadingBlanks;
        return;
    }
    // A dropped "=" never gets here, so the digits around it join: "S=1=2" reads as 12.
    switch (phase_) {
        case Phase::BeforeEquals: return;
        case Phase::LeadingBlanks:
            if (isBlank(c)) return;
            if (c == '+' || c == '-') {
                negative_ = c == '-';
                phase_ = Phase::AfterSign;
                return;
            }
            [[fallthrough]];
        // A digit must follow the sign at once: "-5" goes on, "- 5" is no number.
        case Phase::AfterSign:
            if (!isDigit(c)) {
                phase_ = Phase::NotANumber;
                return;
            }
            phase_ = Phase::Digits;
            magnitude_ = static_cast<std::uint64_t>(c - '0');
            return;
        case Phase::Digits:
            if (isDigit(c)) {
                // Leading zeros leave the magnitude 0; past 2^31 no digit string fits 32 bits.
                magnitude_ = magnitude_ * 10 + static_cast<std::uint64_t>(c - '0');
                // The magnitude was at most 2^31 before this digit, so ten times it plus 9 fits in
                // 64 bits and cannot wrap before the check.
                if (magnitude_ > kMostNegative) phase_ = Phase::NotANumber;
                return;
            }
            phase_ = isBlank(c) ? Phase::TrailingBlanks : Phase::NotANumber;
            return;
        case Phase::TrailingBlanks:
            if (!isBlank(c)) phase_ = Phase::NotANumber;
            return;
        case Phase::NotANumber: return;
    }
}

std::optional<std::int32_t> FirstFieldScanner::number() const {
    // A field that ends before its first digit, such as "S=" or "S=-", has no number.
    if (phase_ != Phase::Digits && phase_ != Phase::TrailingBlanks) return std::nullopt;
    // Negated in 64 bits, since 2^31 does not fit an int32_t while -2^31 does.
    if (negative_) return static_cast<std::int32_t>(-static_cast<std::int64_t>(magnitude_));
    if (magnitude_ == kMostNegative) return std::nullopt;
    return static_cast<std::int32_t>(magnitude_);
}

unsigned FirstFieldScanner::bits() const {
    const auto value = number();
    if (!value) return 0;
    // For example, -2 gives 14, which sets bits 1 to 3, and 16 gives 0.
    return static_cast<std::uint32_t>(*value) & 0xFu;  // two's complement: -1 sets all four
}

std::string commandFileText(int command) { return "S=" + std::to_string(command) + "\r\n"; }

std::optional<unsigned> outBitsOfFile(std::string_view content) {
    FirstFieldScanner scanner;
    scanner.feed(content);
    if (!scanner.sawAnyByte()) return std::nullopt;
    return scanner.bits();
}

}  // namespace tb
