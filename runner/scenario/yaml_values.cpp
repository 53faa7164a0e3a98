/*
 * Turns parsed YAML nodes into checked C++ values, or throws a ScenarioError that carries the file
 * and the place in it. forEachKey walks a map and hands each accepted key with its value to a
 * handler, which can call the typed readers. These first go through scalar or text, which refuse
 * nulls, lists and maps, and then parse the string and check its range. Their failures go through
 * the fail overloads, which take line and column from pos.
 */
#include "runner/scenario/yaml_values.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <set>
#include <stdexcept>

#include "runner/scenario/mistake_list.h"
#include "runner/scenario/scenario_error.h"
#include "runner/text/text.h"

namespace tb::run {

namespace {

std::string join(std::span<const std::string_view> names) {
    std::string s;
    for (const std::string_view n : names) {
        if (!s.empty()) s += ", ";
        s += n;
    }
    return s;
}

// The cast matters: iscntrl is undefined for a negative char, which a byte of 0x80 or more can be.
bool hasControlCharacter(std::string_view s) {
    return std::any_of(s.begin(), s.end(),
                       [](char c) { return std::iscntrl(static_cast<unsigned char>(c)); });
}

}  // namespace

std::string typeName(const YAML::Node& n) {
    switch (n.Type()) {
        case YAML::NodeType::Map: return "a map";
        case YAML::NodeType::Sequence: return "a list";
        case YAML::NodeType::Null: return "empty";
        case YAML::NodeType::Scalar: return inQuotes(n.Scalar());
        default: return "undefined";
    }
}

// The source is kept as a view, so the text must outlive this object; it must also be the text the
// nodes were parsed from, since contentPos indexes it by their marks.
YamlValues::YamlValues(std::string_view source, std::string file) : source_(source), file_(std::move(file)) {}

SourcePos YamlValues::pos(const YAML::Node& n, const YAML::Node& fallback) const {
    const YAML::Mark m = n.Mark();
    if (m.is_null() || m.line < 0 || (n.IsNull() && fallback.IsDefined())) {
        if (fallback.IsDefined()) return pos(fallback);
        return {};
    }
    return {m.line + 1, m.column + 1};
}

void YamlValues::fail(SourcePos p, const std::string& message) const { throw ScenarioError(file_, p, message); }

void YamlValues::fail(const YAML::Node& n, const std::string& message) const { fail(pos(n), message); }

void YamlValues::fail(const YAML::Node& n, const YAML::Node& fallback, const std::string& message) const {
    fail(pos(n, fallback), message);
}

// Without goOn the first mistake leaves by exception, so a normal return is then true.
bool YamlValues::forEachKey(const YAML::Node& map, std::string_view what,
                            std::span<const std::string_view> allowed, const KeyHandler& handle,
                            MistakeList* goOn) const {
    std::set<std::string> seen;
    bool keysRight = true;
    for (auto it = map.begin(); it != map.end(); ++it) {
        bool keyRight = false;
        const auto readKey = [&] {
            const YAML::Node k = it->first;
            if (!k.IsScalar()) fail(k, "a key of " + std::string(what) + " must be a name");
            const std::string& key = k.Scalar();
            if (std::find(allowed.begin(), allowed.end(), key) == allowed.end())
                fail(k, "unknown key " + inQuotes(key) + " in " + std::string(what) + "; allowed: " + join(allowed));
            if (!seen.insert(key).second) fail(k, "key " + inQuotes(key) + " given twice");
            // Set before handle runs, so that a bad value under a right key does not make the
            // result false.
            keyRight = true;
            const YAML::Node v = it->second;
            handle(key, k, v);
        };
        if (goOn) goOn->attempt(readKey);
        else readKey();
        keysRight = keysRight && keyRight;
    }
    return keysRight;
}

std::string YamlValues::scalar(const YAML::Node& v, std::string_view what, const YAML::Node& key) const {
    // Null is tested before IsScalar because a null node is no scalar either and would get the
    // less helpful message below.
    if (v.IsNull()) fail(v, key, inQuotes(what) + " needs a value");
    if (!v.IsScalar()) fail(v, key, inQuotes(what) + " must be a value, not " + typeName(v));
    return v.Scalar();
}

std::string YamlValues::text(const YAML::Node& v, std::string_view what, const YAML::Node& key) const {
    if (v.IsNull()) fail(v, key, inQuotes(what) + " needs a value");
    if (!v.IsScalar()) fail(v, key, inQuotes(what) + " must be a text, not " + typeName(v));
    return v.Scalar();
}

std::string YamlValues::line(const YAML::Node& v, std::string_view what, const YAML::Node& key) const {
    std::string s = text(v, what, key);
    if (s.empty()) fail(v, key, inQuotes(what) + " is empty");
    if (hasControlCharacter(s)) fail(v, key, inQuotes(what) + " must be one line");
    return s;
}

long long YamlValues::whole(const YAML::Node& v, std::string_view what, const YAML::Node& key, long long min,
                            long long max, std::string_view allowed) const {
    const std::string s = scalar(v, what, key);
    std::string_view digits = s;
    // from_chars reads a minus but not a plus, so a leading plus is dropped here.
    if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
    long long n = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
    const bool whole = !digits.empty() && end == digits.data() + digits.size();
    // On overflow from_chars still moves end past all the digits and leaves n at 0. Testing this
    // first tells a number too big for long long from text that is no number, and the minus tells
    // which bound was passed.
    if (whole && ec == std::errc::result_out_of_range) {
        if (digits.front() == '-') fail(v, key, inQuotes(what) + " is too small (at least " + std::to_string(min) + ")");
        fail(v, key, inQuotes(what) + " is too large (at most " + std::to_string(max) + ")");
    }
    if (!whole || ec != std::errc())
        fail(v, key, inQuotes(what) + " must be a whole number, not " + typeName(v));
    // Both bounds are allowed values: with 1 to 10, 10 passes and 11 fails.
    if (n < min || n > max) {
        const std::string range =
            allowed.empty() ? "from " + std::to_string(min) + " to " + std::to_string(max) : std::string(allowed);
        fail(v, key, inQuotes(what) + " must be " + range + ", not " + v.Scalar());
    }
    return n;
}

double YamlValues::number(const YAML::Node& v, std::string_view what, const YAML::Node& key) const {
    const std::string s = scalar(v, what, key);
    std::string_view digits = s;
    if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
    double x = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), x);
    // The end check refuses trailing text such as "1.5x", and isfinite refuses "inf" and "nan",
    // which from_chars reads without error.
    if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size() || !std::isfinite(x))
        fail(v, key, inQuotes(what) + " must be a number, not " + typeName(v));
    return x;
}

double YamlValues::numberIn(const YAML::Node& v, std::string_view what, const YAML::Node& key, double min,
                            double max) const {
    const double x = number(v, what, key);
    if (x < min || x > max)
        fail(v, key, inQuotes(what) + " must be from " + numberText(min) + " to " + numberText(max) + ", not " +
                         v.Scalar());
    return x;
}

bool YamlValues::boolean(const YAML::Node& v, std::string_view what, const YAML::Node& key) const {
    std::string s = scalar(v, what, key);
    // Lowercasing the copy lets "On" and "TRUE" match; the message still quotes the value as
    // written, since it reads the node.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (s == "on" || s == "true" || s == "yes") return true;
    if (s == "off" || s == "false" || s == "no") return false;
    fail(v, key, inQuotes(what) + " must be on or off, not " + typeName(v));
}

Duration YamlValues::duration(const YAML::Node& v, std::string_view what, const YAML::Node& key) const {
    const std::string s = scalar(v, what, key);
    try {
        return parseDuration(s);
    } catch (const std::invalid_argument& e) {
        // parseDuration knows nothing of the file, so its message is rethrown here with the
        // value's name and place.
        fail(v, key, inQuotes(what) + ": " + e.what());
    }
}

SourcePos YamlValues::contentPos(const YAML::Node& v) const {
    SourcePos p = pos(v);
    const YAML::Mark m = v.Mark();
    // The mark of a quoted scalar is at its opening quote, and only the source shows whether there
    // is one. With a quote at column 9 the content starts at column 10.
    if (m.pos >= 0 && static_cast<std::size_t>(m.pos) < source_.size() &&
        (source_[m.pos] == '"' || source_[m.pos] == '\''))
        ++p.column;
    return p;
}

Condition YamlValues::condition(const YAML::Node& v, std::string_view what, const YAML::Node& key) const {
    const std::string s = text(v, what, key);
    // The parser gets the place of the first content character, from which it can place its own
    // mistakes inside the condition.
    return Condition::parse(s, contentPos(v), file_);
}

}  // namespace tb::run
