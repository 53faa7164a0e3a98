/*
 * Turns a written tolerance into an amount with a percent flag and back into text, both ways
 * taking the sign from one helper, so that the sign only marks the worse direction and the amount
 * stays a magnitude.
 */
#include "runner/scenario/tolerance.h"

#include <charconv>
#include <cmath>

#include "runner/text/text.h"

namespace tb::run {

namespace {

char worseSign(Better better) { return better == Better::Higher ? '-' : '+'; }

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}

}  // namespace

std::optional<Tolerance> parseTolerance(std::string_view text, Better better) {
    if (better == Better::Neither) return std::nullopt;
    text = trimmed(text);
    Tolerance t;
    if (!text.empty() && text.back() == '%') {
        t.percent = true;
        text = trimmed(text.substr(0, text.size() - 1));
    }
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        if (text.front() != worseSign(better)) return std::nullopt;
        text.remove_prefix(1);
    }
    // from_chars skips no spaces and accepts inf, nan and a minus of its own, hence the checks
    // below: for Higher, "-0.02" leaves 0.02, while "--0.02" yields -0.02 and is refused.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), t.amount);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || !std::isfinite(t.amount) ||
        t.amount < 0)
        return std::nullopt;
    return t;
}

std::string toleranceText(const Tolerance& t, Better better) {
    return worseSign(better) + numberText(t.amount) + (t.percent ? "%" : "");
}

}  // namespace tb::run
