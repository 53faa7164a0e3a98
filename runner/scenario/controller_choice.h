#pragma once
// The controllers an invocation runs every scenario with, as --controller gives them, each
// optionally named: "alice=python3 alice.py {dir}". With several, each one's runs go into a
// folder of its name, so a name is always a safe folder name.

#include <string>
#include <string_view>
#include <vector>

namespace tb::run {

struct ControllerChoice {
    std::string name;     // as given or as made from the command; empty for a lone unnamed one
    std::string command;  // the command line, as written
};

// One --controller value. The text before the first '=' names the controller when it holds no
// blank, quote or backslash; otherwise the whole text is the command (a first word that holds
// '=' is kept whole by quoting it). Throws std::invalid_argument for an empty command, or a
// name that is not a folder name of its own (letters, digits, '.', '_' and '-', not beginning
// with '.' or '-', at most kMaxFileNameBytes).
ControllerChoice parseControllerChoice(std::string_view text);

// The name of a controller that was given none: the file name of what it runs, without its
// extension. That is the program's, or for a program found on PATH (an interpreter, as in
// "python3 alice.py {dir}"), the first later word that is no option, setting or "{dir}".
// Anything a folder name cannot hold becomes '-'. Throws std::invalid_argument when the command
// does not split into words.
std::string nameFromCommand(std::string_view command);

// Gives every controller of several a name of its own: one without gets nameFromCommand(),
// followed by "-2", "-3", ... when that is taken. A lone controller without a name keeps none,
// and its runs go where a scenario's own controller's would. Throws std::invalid_argument when
// two were given the same name.
void nameControllers(std::vector<ControllerChoice>& controllers);

// The --controller value that gives back `choice` when parsed: "NAME=COMMAND", or the command
// alone when it has no name.
std::string controllerArgument(const ControllerChoice& choice);

}  // namespace tb::run
