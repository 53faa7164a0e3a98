/*
 * Turns five small integers into the text of inp.txt and back. Writing joins a fixed prefix, a
 * number and CR LF for each line; reading takes lines off the front of the text and matches the
 * same prefixes in the same order. Both directions share the prefix constants, so changing one
 * changes what is written and what is accepted together.
 */
#include "exchange/input_text.h"

#include <charconv>

namespace tb {
namespace {

constexpr std::string_view kPortPrefix = "INP PORT= ";
constexpr std::array<std::string_view, 4> kCdasPrefixes = {"CDAS1=", "CDAS2=", "CDAS3=", "CDAS4="};
constexpr std::string_view kLineEnd = "\r\n";

// Takes one line from the front of `text`, without its line end; false at a line that does
// not end.
bool takeLine(std::string_view& text, std::string_view& line) {
    const auto end = text.find('\n');
    if (end == std::string_view::npos) return false;
    line = text.substr(0, end);
    // Only one CR goes: a second one stays in the line and makes valueAfter refuse it.
    if (line.ends_with('\r')) line.remove_suffix(1);
    text.remove_prefix(end + 1);
    return true;
}

// `line` is `prefix` followed by a plain decimal number from 0 to `max`.
std::optional<int> valueAfter(std::string_view line, std::string_view prefix, int max) {
    if (!line.starts_with(prefix)) return std::nullopt;
    const std::string_view digits = line.substr(prefix.size());
    int value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // The end check refuses trailing characters, so "7x" and "7 " are no values; from_chars itself
    // refuses a leading blank or plus sign.
    if (digits.empty() || error != std::errc{} || end != digits.data() + digits.size()) return std::nullopt;
    if (value < 0 || value > max) return std::nullopt;
    return value;
}

}  // namespace

std::string inputFileText(int port, const std::array<int, 4>& cdas) {
    std::string text = std::string(kPortPrefix) + std::to_string(port) + std::string(kLineEnd);
    for (std::size_t k = 0; k < kCdasPrefixes.size(); ++k)
        text += std::string(kCdasPrefixes[k]) + std::to_string(cdas[k]) + std::string(kLineEnd);
    return text;
}

std::optional<InputValues> parseInputText(std::string_view text) {
    InputValues inputs;
    std::string_view line;
    if (!takeLine(text, line)) return std::nullopt;
    const auto port = valueAfter(line, kPortPrefix, kPortMax);
    if (!port) return std::nullopt;
    inputs.port = *port;
    for (std::size_t k = 0; k < kCdasPrefixes.size(); ++k) {
        if (!takeLine(text, line)) return std::nullopt;
        const auto value = valueAfter(line, kCdasPrefixes[k], kCdasMax);
        if (!value) return std::nullopt;
        inputs.cdas[k] = *value;
    }
    // Text left after the fifth line, even a lone line end, makes the whole no reading.
    if (!text.empty()) return std::nullopt;
    return inputs;
}

}  // namespace tb
