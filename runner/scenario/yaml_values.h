#pragma once
// The values of a scenario file, read from its YAML nodes: each one checked for its type and
// range, each mistake a ScenarioError at the value's place (or its key's, for an empty value).

#include <yaml-cpp/yaml.h>

#include <concepts>
#include <functional>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include "runner/scenario/condition.h"
#include "runner/scenario/duration.h"
#include "runner/scenario/source_pos.h"

namespace tb::run {

class MistakeList;

// How a value reads in a message: "a map", "a list", "empty", or the scalar itself, quoted.
std::string typeName(const YAML::Node& n);

class YamlValues {
public:
    // source: the file's text, where quoted scalars are told from plain ones; file: its name in
    // messages.
    YamlValues(std::string_view source, std::string file);

    const std::string& file() const { return file_; }

    // The place of a node; a node without a place (an empty value) takes the place of fallback.
    SourcePos pos(const YAML::Node& n, const YAML::Node& fallback = YAML::Node()) const;

    [[noreturn]] void fail(SourcePos p, const std::string& message) const;
    [[noreturn]] void fail(const YAML::Node& n, const std::string& message) const;
    [[noreturn]] void fail(const YAML::Node& n, const YAML::Node& fallback, const std::string& message) const;

    using KeyHandler = std::function<void(const std::string& name, const YAML::Node& key, const YAML::Node& value)>;
    // Calls handle for each key of map, in the file's order; a key not in allowed, a repeated key
    // or a key that is not a plain name is an error. `what` names the map in messages. With
    // goOn, each key's mistake (its own or one handle throws) is kept there and the next key read;
    // false then when a key itself was wrong, which may be the one that seems missing.
    bool forEachKey(const YAML::Node& map, std::string_view what, std::span<const std::string_view> allowed,
                    const KeyHandler& handle, MistakeList* goOn = nullptr) const;
    bool forEachKey(const YAML::Node& map, std::string_view what, std::initializer_list<std::string_view> allowed,
                    const KeyHandler& handle, MistakeList* goOn = nullptr) const {
        return forEachKey(map, what, std::span(allowed.begin(), allowed.size()), handle, goOn);
    }

    // Each reader takes the value, the name it goes by in messages, and its key.
    std::string scalar(const YAML::Node& v, std::string_view what, const YAML::Node& key) const;
    std::string text(const YAML::Node& v, std::string_view what, const YAML::Node& key) const;
    // A text that is neither empty nor more than one line.
    std::string line(const YAML::Node& v, std::string_view what, const YAML::Node& key) const;
    // From min to max. `allowed` says what may be written where "from min to max" would not say
    // it well.
    template <std::integral T>
    T wholeNumber(const YAML::Node& v, std::string_view what, const YAML::Node& key, T min, T max,
                  std::string_view allowed = {}) const {
        return static_cast<T>(whole(v, what, key, min, max, allowed));
    }
    // Finite.
    double number(const YAML::Node& v, std::string_view what, const YAML::Node& key) const;
    double numberIn(const YAML::Node& v, std::string_view what, const YAML::Node& key, double min,
                    double max) const;
    // on/off, true/false, yes/no, in any case.
    bool boolean(const YAML::Node& v, std::string_view what, const YAML::Node& key) const;
    Duration duration(const YAML::Node& v, std::string_view what, const YAML::Node& key) const;
    Condition condition(const YAML::Node& v, std::string_view what, const YAML::Node& key) const;

private:
    long long whole(const YAML::Node& v, std::string_view what, const YAML::Node& key, long long min,
                    long long max, std::string_view allowed) const;
    // The place of a scalar's first character of content: past the opening quote, if any.
    SourcePos contentPos(const YAML::Node& v) const;

    std::string_view source_;
    std::string file_;
};

}  // namespace tb::run
