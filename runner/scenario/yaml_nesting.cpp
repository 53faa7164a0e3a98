/*
 * Runs the parser over the whole text with a handler that builds no tree and only counts the lists
 * and maps open at the moment. The handler's exception passes out through the parser to the
 * caller, which ends the parse at that point.
 */
#include "runner/scenario/yaml_nesting.h"

#include <yaml-cpp/eventhandler.h>
#include <yaml-cpp/mark.h>
#include <yaml-cpp/parser.h>

#include <sstream>

#include "runner/scenario/scenario_error.h"

namespace tb::run {

namespace {

// Follows the parser's events and stops it, by throwing, at the first level too deep: the
// parser announces each list and map before it reads what is inside.
class NestingGuard : public YAML::EventHandler {
public:
    NestingGuard(const std::string& file, int maxDepth) : file_(file), maxDepth_(maxDepth) {}

    // Each document of a stream starts counting from zero again.
    void OnDocumentStart(const YAML::Mark&) override { depth_ = 0; }
    void OnDocumentEnd() override {}
    void OnNull(const YAML::Mark&, YAML::anchor_t) override {}
    void OnAlias(const YAML::Mark&, YAML::anchor_t) override {}
    void OnScalar(const YAML::Mark&, const std::string&, YAML::anchor_t, const std::string&) override {}
    void OnSequenceStart(const YAML::Mark& m, const std::string&, YAML::anchor_t, YAML::EmitterStyle::value) override {
        enter(m);
    }
    void OnSequenceEnd() override { --depth_; }
    void OnMapStart(const YAML::Mark& m, const std::string&, YAML::anchor_t, YAML::EmitterStyle::value) override {
        enter(m);
    }
    void OnMapEnd() override { --depth_; }

private:
    void enter(const YAML::Mark& m) {
        // The level is counted before it is compared, so maxDepth itself is still allowed: with a
        // limit of 2, a list in the document's map passes and a map inside that list throws.
        if (++depth_ <= maxDepth_) return;
        // The parser counts lines and columns from 0, messages from 1.
        const SourcePos p = m.is_null() ? SourcePos{} : SourcePos{m.line + 1, m.column + 1};
        throw ScenarioError(file_, p, "the file nests lists and maps too deeply: more than " +
                                          std::to_string(maxDepth_) + " levels here");
    }

    const std::string& file_;
    const int maxDepth_;
    int depth_ = 0;
};

}  // namespace

void checkYamlNesting(std::string_view yaml, const std::string& file, int maxDepth) {
    std::istringstream in{std::string(yaml)};
    YAML::Parser parser(in);
    NestingGuard guard(file, maxDepth);
    // HandleNextDocument returns false once the stream has no more documents, so later documents
    // are checked too, not just the first.
    while (parser.HandleNextDocument(guard)) {
    }
}

}  // namespace tb::run
