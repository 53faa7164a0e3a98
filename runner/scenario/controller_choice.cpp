/*
 * Splits a controller option into a name and a command, and makes up names where several
 * controllers need telling apart. Parsing sees one value at a time and may leave the name empty;
 * naming then goes over the whole list, since a name is free only relative to the others. Both
 * kinds of name go through fileNameFor(): a given one is refused if that would change it, a
 * derived one takes the changed form.
 */
#include "runner/scenario/controller_choice.h"

#include <algorithm>
#include <stdexcept>

#include "runner/scenario/command_line.h"
#include "runner/scenario/scenario.h"

namespace tb::run {

namespace {

// Said of a name that cannot be a folder's.
std::string nameRule() {
    return "a controller's name is a folder name: up to " + std::to_string(kMaxFileNameBytes) +
           " letters, digits, '.', '_' and '-', not beginning with '.' or '-'";
}

// What a controller is called when nothing it runs gives a name.
constexpr std::string_view kUnnamed = "controller";

// "build/sun-follower" -> "sun-follower", "alice.py" -> "alice".
std::string stem(std::string_view path) {
    // The folder goes first, so that a dot in it is not taken for the extension: "v1.2/run" gives
    // "run". A leading dot belongs to the name, so ".hidden" stays whole.
    if (const auto slash = path.find_last_of('/'); slash != std::string_view::npos) path.remove_prefix(slash + 1);
    if (const auto dot = path.find_last_of('.'); dot != std::string_view::npos && dot > 0) path = path.substr(0, dot);
    return std::string(path);
}

}  // namespace

ControllerChoice parseControllerChoice(std::string_view text) {
    ControllerChoice choice;
    const auto eq = text.find('=');
    const auto notName = text.find_first_of(" \t\n\r'\"\\");
    // Without a blank, quote or backslash notName is npos, larger than any position, so "a=b" has
    // a name. In "python3 a.py --gain=2" the blank at 7 comes before the '=', and the whole text
    // is the command.
    if (eq != std::string_view::npos && eq < notName) {
        choice.name = std::string(text.substr(0, eq));
        text.remove_prefix(eq + 1);
        if (choice.name.empty()) throw std::invalid_argument("nothing before '=': " + nameRule());
        if (fileNameFor(choice.name) != choice.name)
            throw std::invalid_argument("'" + choice.name + "' cannot be a name: " + nameRule());
    }
    if (text.find_first_not_of(" \t\n\r") == std::string_view::npos)
        throw std::invalid_argument(choice.name.empty() ? "needs a command" : "'" + choice.name + "' needs a command");
    choice.command = std::string(text);
    return choice;
}

std::string nameFromCommand(std::string_view command) {
    const std::vector<std::string> words = splitCommandLine(command);
    if (words.empty()) return std::string(kUnnamed);
    std::string_view named = words.front();
    if (named.find('/') == std::string_view::npos) {
        const auto script = std::find_if(words.begin() + 1, words.end(), [](const std::string& w) {
            return !w.empty() && w.front() != '-' && w.find('=') == std::string::npos &&
                   w.find(kDirPlaceholder) == std::string::npos && w.find(kPortPlaceholder) == std::string::npos;
        });
        // With no such word the program's own name stays. The view points into words, which must
        // outlive its use below.
        if (script != words.end()) named = *script;
    }
    const std::string name = stem(named);
    const std::string cleaned = fileNameFor(name);
    // fileNameFor() calls what it can keep nothing of a scenario.
    return cleaned != name && cleaned == fileNameFor("") ? std::string(kUnnamed) : cleaned;
}

void nameControllers(std::vector<ControllerChoice>& controllers) {
    if (controllers.size() < 2) return;
    std::vector<std::string> taken;
    // Given names are collected first, so that a derived one gives way even to a name given later
    // in the list.
    for (const ControllerChoice& c : controllers) {
        if (c.name.empty()) continue;
        if (std::find(taken.begin(), taken.end(), c.name) != taken.end())
            throw std::invalid_argument("two controllers are named '" + c.name + "'");
        taken.push_back(c.name);
    }
    for (ControllerChoice& c : controllers) {
        if (!c.name.empty()) continue;
        const std::string base = nameFromCommand(c.command);
        c.name = base;
        // Two unnamed "python3 alice.py" become "alice" and "alice-2"; a third becomes "alice-3",
        // since the number is put after base each time.
        for (int n = 2; std::find(taken.begin(), taken.end(), c.name) != taken.end(); ++n)
            c.name = base + "-" + std::to_string(n);
        taken.push_back(c.name);
    }
}

std::string controllerArgument(const ControllerChoice& choice) {
    return choice.name.empty() ? choice.command : choice.name + "=" + choice.command;
}

}  // namespace tb::run
