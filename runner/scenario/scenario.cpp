#include "runner/scenario/scenario.h"

#include <array>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <system_error>
#include <utility>

namespace tb::run {

namespace {

constexpr std::array<std::pair<ClickTarget, std::string_view>, 8> kClickTargets{{
    {ClickTarget::Chk0, "Chk(0)"}, {ClickTarget::Chk1, "Chk(1)"},
    {ClickTarget::Chk2, "Chk(2)"}, {ClickTarget::Chk3, "Chk(3)"},
    {ClickTarget::Ck2, "Ck(2)"},   {ClickTarget::Ck3, "Ck(3)"},
    {ClickTarget::SunPlus, "SunPlus"}, {ClickTarget::SunMinus, "SunMinus"},
}};

// A cut name ends in the whole name's hash, folded to 32 bits: so many hex digits.
constexpr int kNameHashDigits = 8;

// FNV-1a: the same on every machine and in every build, so that a scenario's folder keeps its
// name.
std::uint64_t nameHash(std::string_view name) {
    std::uint64_t h = 0xcbf29ce484222325;
    for (const char c : name) {
        h ^= static_cast<unsigned char>(c);
        h *= 0x100000001b3;
    }
    return h;
}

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

std::filesystem::path baseDirectoryOf(const std::filesystem::path& file) {
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(file, ec);
    if (ec) return file.parent_path();
    const std::string s = absolute.lexically_normal().string();
    if (s.starts_with("/dev/") || s.starts_with("/proc/")) return std::filesystem::current_path(ec);
    return absolute.parent_path();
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
    if (s.empty()) return "scenario";
    if (s.size() <= kMaxFileNameBytes) return s;
    const std::uint64_t h = nameHash(scenarioName);
    char hash[kNameHashDigits + 1];
    std::snprintf(hash, sizeof hash, "%08llx", static_cast<unsigned long long>((h ^ (h >> 32)) & 0xffffffff));
    s.resize(kMaxFileNameBytes - 1 - kNameHashDigits);
    while (!s.empty() && s.back() == '-') s.pop_back();
    return s + "-" + hash;
}

}  // namespace tb::run
