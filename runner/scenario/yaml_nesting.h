#pragma once
// How deep a YAML text nests its lists and maps, checked before anything builds a tree of it: the
// parser and the tree recurse once a level, and a file of nothing but brackets would overflow the
// stack.

#include <string>
#include <string_view>

namespace tb::run {

// Throws ScenarioError at the first list or map nested deeper than maxDepth (the document's own
// map is level 1), or YAML::ParserException where the text is not YAML.
void checkYamlNesting(std::string_view yaml, const std::string& file, int maxDepth);

}  // namespace tb::run
