#pragma once
// A controller's command line, split into words the way a POSIX shell would split it, but never
// run through a shell: no variables, globbing, pipes or redirections; such characters are passed
// to the program as they stand.
//
// Splitting: blanks separate words; '...' keeps everything literally; "..." keeps everything but
// the escapes \" \\ \$ \` (and backslash-newline, which vanishes); outside quotes a backslash
// keeps the next character literally. '' and "" make an empty word. An unterminated quote or a
// trailing lone backslash is an error.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tb::run {

// Throws std::invalid_argument with a message on an unterminated quote or a trailing backslash.
std::vector<std::string> splitCommandLine(std::string_view text);

// Finds the program to run. A name containing '/' is a path: absolute as it stands, relative to
// baseDir otherwise. A bare name is looked up in the directories of the environment's PATH (the
// system's default search path when PATH is unset; empty and relative entries are skipped, so
// that a name never silently means a file of the current directory). The program must be an
// executable regular file. Returns its absolute path; throws std::invalid_argument saying why not.
std::string resolveProgram(const std::string& program, const std::filesystem::path& baseDir);

// What a controller's arguments may name: the exchange directory, and the port of the Modbus
// gateway that a run with the Modbus link starts.
inline constexpr std::string_view kDirPlaceholder = "{dir}";
inline constexpr std::string_view kPortPlaceholder = "{port}";

// Every "{dir}" in every word replaced by dir, and every "{port}" by port, in one pass: what
// was put in is never substituted again.
std::vector<std::string> substitutePlaceholders(const std::vector<std::string>& words,
                                                const std::string& dir, const std::string& port);

// A checked controller command: the program resolved, the arguments kept as templates.
struct ControllerCommand {
    std::string text;                // as written, for messages and logs
    std::vector<std::string> words;  // words[0]: absolute path of the program
    // Where it was named from, which it runs in, so that relative arguments mean what they
    // meant there; the exchange directory is what "{dir}" stands for.
    std::filesystem::path workingDir;

    // The argument vector to start it with, "{dir}" replaced by the exchange directory and
    // "{port}" by the gateway's port.
    std::vector<std::string> argv(const std::string& dir, const std::string& port = {}) const {
        return substitutePlaceholders(words, dir, port);
    }
    // Whether an argument names the gateway's port.
    bool usesPort() const;
};

// Splits text and resolves its program against baseDir (the scenario file's directory, or the
// current directory for a command given on the command line), which also becomes its working
// directory. Throws std::invalid_argument.
ControllerCommand parseControllerCommand(std::string_view text, const std::filesystem::path& baseDir);

}  // namespace tb::run
