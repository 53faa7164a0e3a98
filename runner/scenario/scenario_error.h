#pragma once
// An error in a scenario file: bad YAML, a wrong key or value, a condition that does not parse, a
// controller that cannot be run. what() is "FILE:LINE:COL: message", or "FILE: message" when no
// place is known, the form editors and CI logs turn into links.

#include <stdexcept>
#include <string>
#include <vector>

#include "runner/scenario/source_pos.h"

namespace tb::run {

class ScenarioError : public std::runtime_error {
public:
    ScenarioError(std::string file, SourcePos pos, std::string message)
        : std::runtime_error(format(file, pos, message)),
          file_(std::move(file)), pos_(pos), message_(std::move(message)) {}
    ScenarioError(std::string file, std::string message)
        : ScenarioError(std::move(file), SourcePos{}, std::move(message)) {}

    const std::string& file() const { return file_; }
    SourcePos pos() const { return pos_; }
    // The message alone, without file and place.
    const std::string& message() const { return message_; }

private:
    static std::string format(const std::string& file, SourcePos pos, const std::string& message) {
        std::string s = file;
        if (pos.known()) s += ':' + std::to_string(pos.line) + ':' + std::to_string(pos.column);
        return s + ": " + message;
    }

    std::string file_;
    SourcePos pos_;
    std::string message_;
};

// Every mistake of one file, as a compiler names them, in the order the loader came upon them.
// As a ScenarioError it is the first of them, so that whoever names one mistake names that one.
class ScenarioErrors : public ScenarioError {
public:
    // all is not empty.
    explicit ScenarioErrors(std::vector<ScenarioError> all) : ScenarioError(all.front()), all_(std::move(all)) {}

    const std::vector<ScenarioError>& all() const { return all_; }

private:
    std::vector<ScenarioError> all_;
};

// Each mistake that e stands for: those of a ScenarioErrors, or e itself.
inline std::vector<ScenarioError> eachMistake(const ScenarioError& e) {
    if (const auto* list = dynamic_cast<const ScenarioErrors*>(&e)) return list->all();
    return {e};
}

}  // namespace tb::run
