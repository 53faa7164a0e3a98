#include "runner/scenario/scenario.h"

#include <array>
#include <cctype>
#include <charconv>
#include <utility>

namespace tb::run {

namespace {

constexpr std::array<std::pair<ClickTarget, std::string_view>, 8> kClickTargets{{
    {ClickTarget::Chk0, "Chk(0)"}, {ClickTarget::Chk1, "Chk(1)"},
    {ClickTarget::Chk2, "Chk(2)"}, {ClickTarget::Chk3, "Chk(3)"},
    {ClickTarget::Ck2, "Ck(2)"},   {ClickTarget::Ck3, "Ck(3)"},
    {ClickTarget::SunPlus, "SunPlus"}, {ClickTarget::SunMinus, "SunMinus"},
}};

std::string number(double v) {
    char buf[32];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    return ec == std::errc() ? std::string(buf, end) : std::to_string(v);
}

std::string inQuotes(std::string_view s) { return "\"" + std::string(s) + "\""; }

}  // namespace

std::string_view clickTargetName(ClickTarget t) {
    for (const auto& [target, name] : kClickTargets)
        if (target == t) return name;
    return "?";
}

std::optional<ClickTarget> clickTargetByName(std::string_view name) {
    for (const auto& [target, n] : kClickTargets)
        if (n == name) return target;
    return std::nullopt;
}

std::string clickTargetList() {
    std::string s;
    for (const auto& [target, name] : kClickTargets) {
        if (!s.empty()) s += ", ";
        s += name;
    }
    return s;
}

std::string_view stepKindName(StepKind k) {
    switch (k) {
        case StepKind::WaitUntil: return "wait-until";
        case StepKind::ExpectFor: return "expect-for";
        case StepKind::Expect: return "expect";
        case StepKind::Mark: return "mark";
        case StepKind::Cloud: return "cloud";
        case StepKind::Delay: return "delay";
        case StepKind::Wind: return "wind";
        case StepKind::Click: return "click";
        case StepKind::Sun: return "sun";
        case StepKind::Speed: return "speed";
        case StepKind::Screenshot: return "screenshot";
        case StepKind::Restart: return "restart";
        case StepKind::Fault: return "fault";
        case StepKind::ClearFault: return "clear-fault";
        case StepKind::ClearFaults: return "clear-faults";
    }
    return "?";
}

std::string describe(const Step& step) {
    std::string s(stepKindName(step.kind));
    const std::string condition = step.condition ? inQuotes(step.condition->text()) : "";
    switch (step.kind) {
        case StepKind::WaitUntil: return s + " " + condition + " (timeout " + step.duration.text() + ")";
        case StepKind::ExpectFor: return s + " " + condition + " (for " + step.duration.text() + ")";
        case StepKind::Expect: return s + " " + condition;
        case StepKind::Mark: return s + " " + inQuotes(step.mark);
        case StepKind::Cloud:
            return s + " {x: " + number(step.cloud.x) + ", y: " + number(step.cloud.y) + "}";
        case StepKind::Delay: return s + " " + step.duration.text();
        case StepKind::Wind: return s + (step.wind ? " on" : " off");
        case StepKind::Click: return s + " " + std::string(clickTargetName(step.click));
        case StepKind::Sun: return s + (step.sunClicks > 0 ? " +" : " ") + std::to_string(step.sunClicks);
        case StepKind::Speed: return s + " " + std::to_string(step.speed);
        case StepKind::Screenshot:
            s += " " + step.screenshot.saveTo;
            if (!step.screenshot.compareWithText.empty())
                s += " (compare with " + step.screenshot.compareWithText + ")";
            return s;
        case StepKind::Restart: return s + (step.restart == RestartTarget::Bench ? " bench" : " controller");
        case StepKind::Fault: return s + " " + faultText(step.fault);
        case StepKind::ClearFault: return s + " " + targetText(step.clearTarget);
        case StepKind::ClearFaults: return s + " all";
    }
    return s;
}

std::filesystem::path Scenario::dir() const {
    const std::filesystem::path parent = file.parent_path();
    return parent.empty() ? std::filesystem::path(".") : parent;
}

std::string fileNameFor(std::string_view scenarioName) {
    std::string s;
    for (const char c : scenarioName) {
        const bool kept = std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '_' || c == '-';
        if (kept) s += c;
        else if (!s.empty() && s.back() != '-') s += '-';
    }
    // Leading dots and dashes would make a hidden entry, "..", or one that reads as an option.
    s.erase(0, s.find_first_not_of(".-"));
    while (!s.empty() && s.back() == '-') s.pop_back();
    return s.empty() ? "scenario" : s;
}

}  // namespace tb::run
