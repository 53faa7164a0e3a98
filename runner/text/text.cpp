#include "runner/text/text.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace tb::run {

namespace {

// Beyond this, fixed notation would be long and the decimals meaningless.
constexpr double kFixedLimit = 1e15;

char* writeShortest(char* first, double v) {
    return std::to_chars(first, first + kNumberTextMax, v).ptr;
}

}  // namespace

char* writeNumber(char* first, double v, int decimals) {
    if (std::isnan(v)) return first;
    if (v == 0) {  // also -0
        *first = '0';
        return first + 1;
    }
    if (!std::isfinite(v) || std::fabs(v) >= kFixedLimit) return writeShortest(first, v);
    if (v == std::trunc(v)) return std::to_chars(first, first + kNumberTextMax, static_cast<long long>(v)).ptr;
    if (decimals < 0) return writeShortest(first, v);

    // Sign, 15 digits, point and 17 decimals stay within kNumberTextMax.
    if (decimals > 17) decimals = 17;
    char* last = std::to_chars(first, first + kNumberTextMax, v, std::chars_format::fixed, decimals).ptr;
    // Drop trailing zeros and a bare decimal point: 60.300000 -> 60.3, 2.000000 -> 2.
    if (std::memchr(first, '.', static_cast<size_t>(last - first))) {
        while (last[-1] == '0') --last;
        if (last[-1] == '.') --last;
    }
    // A tiny value may round to "-0".
    if (last - first == 2 && first[0] == '-' && first[1] == '0') {
        first[0] = '0';
        return first + 1;
    }
    return last;
}

std::string numberText(double v, int decimals) {
    char text[kNumberTextMax];
    return std::string(text, writeNumber(text, v, decimals));
}

std::size_t utf8Length(std::string_view s) {
    if (s.empty()) return 0;
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char lead = byte(0);
    const std::size_t n = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xe ? 3 : (lead >> 3) == 0x1e ? 4 : 0;
    if (n == 0 || n > s.size()) return 0;
    for (std::size_t i = 1; i < n; ++i)
        if ((byte(i) & 0xc0) != 0x80) return 0;
    // Overlong forms, UTF-16 surrogates and code points past U+10FFFF are not UTF-8 either.
    if (n == 2 && lead < 0xc2) return 0;
    if (n == 3 && ((lead == 0xe0 && byte(1) < 0xa0) || (lead == 0xed && byte(1) >= 0xa0))) return 0;
    if (n == 4 && ((lead == 0xf0 && byte(1) < 0x90) || lead > 0xf4 || (lead == 0xf4 && byte(1) >= 0x90))) return 0;
    return n;
}

std::string counted(long long n, std::string_view one, std::string_view many) {
    std::string s = std::to_string(n) + " ";
    if (n == 1) return s.append(one);
    return many.empty() ? s.append(one).append("s") : s.append(many);
}

std::string inQuotes(std::string_view s) { return "'" + escaped(s) + "'"; }

namespace {

// The code point of the UTF-8 character of n bytes at the start of s.
char32_t codePoint(std::string_view s, std::size_t n) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    if (n == 1) return byte(0);
    char32_t c = byte(0) & (0x7f >> n);
    for (std::size_t i = 1; i < n; ++i) c = (c << 6) | (byte(i) & 0x3f);
    return c;
}

// Shown as \uXXXX: C1 controls, which some terminals obey as ESC sequences; the bidi marks,
// embeddings, overrides and isolates, which reorder what follows them; and the line and paragraph
// separators.
bool shownAsCodePoint(char32_t c) {
    return (c >= 0x80 && c <= 0x9f) || c == 0x061c || c == 0x200e || c == 0x200f || (c >= 0x202a && c <= 0x202e) ||
           (c >= 0x2066 && c <= 0x2069) || c == 0x2028 || c == 0x2029;
}

std::string escapedKeeping(std::string_view s, bool keepLines) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    while (!s.empty()) {
        const std::size_t n = utf8Length(s);
        const auto c = static_cast<unsigned char>(s.front());
        if (n > 1) {
            if (const char32_t point = codePoint(s, n); shownAsCodePoint(point)) {
                out += "\\u";
                for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(point >> shift) & 0xf];
            } else {
                out.append(s.substr(0, n));
            }
            s.remove_prefix(n);
            continue;
        }
        if ((n == 1 && c >= 0x20 && c != 0x7f) || (keepLines && (c == '\n' || c == '\t'))) out += static_cast<char>(c);
        else if (c == '\n') out += "\\n";
        else if (c == '\r') out += "\\r";
        else if (c == '\t') out += "\\t";
        else out += {'\\', 'x', kHex[c >> 4], kHex[c & 0xf]};
        s.remove_prefix(1);
    }
    return out;
}

// The bytes of a space at s's start that a CI log trims before it looks for a command (an ASCII
// space or tab, or a Unicode space that escapedKeeping() leaves as it is); 0 for none.
std::size_t leadingSpace(std::string_view s) {
    if (s.empty()) return 0;
    if (s.front() == ' ' || s.front() == '\t') return 1;
    const std::size_t n = utf8Length(s);
    if (n < 2) return 0;
    const char32_t c = codePoint(s, n);
    return c == 0x00a0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200a) || c == 0x202f || c == 0x205f || c == 0x3000
               ? n
               : 0;
}

// GitHub Actions obeys a line of a job's log as a workflow command when, past its leading spaces,
// it begins with "::" (::error::, ::add-mask::, ::stop-commands::), and wherever it holds the
// older "##[". Here the first colon of such a start and the bracket of each "##[" are spelt out
// as \u003a and \u005b, which read as what they stand for and obey nothing.
std::string withoutWorkflowCommands(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    bool lineStart = true;
    while (!s.empty()) {
        if (lineStart) {
            while (const std::size_t n = leadingSpace(s)) {
                out.append(s.substr(0, n));
                s.remove_prefix(n);
            }
            lineStart = false;
            if (s.starts_with("::")) {
                out += "\\u003a";
                s.remove_prefix(1);
                continue;
            }
        }
        if (s.starts_with("##[")) {
            out += "##\\u005b";
            s.remove_prefix(3);
            continue;
        }
        lineStart = s.front() == '\n';
        out += s.front();
        s.remove_prefix(1);
    }
    return out;
}

}  // namespace

std::string escaped(std::string_view s) { return escapedKeeping(s, false); }

std::string shownOnTerminal(std::string_view s) { return withoutWorkflowCommands(escapedKeeping(s, true)); }

}  // namespace tb::run
