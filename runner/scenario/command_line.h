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

// What a controller's arguments may name: the exchange directory, the port of the Modbus
// gateway that a run with the Modbus link starts, and the serial line's end of one with the
// Modbus RTU link.
inline constexpr std::string_view kDirPlaceholder = "{dir}";
inline constexpr std::string_view kPortPlaceholder = "{port}";
inline constexpr std::string_view kTtyPlaceholder = "{tty}";

// Every "{dir}" in every word replaced by dir, every "{port}" by port and every "{tty}" by tty,
// in one pass: what was put in is never substituted again.
std::vector<std::string> substitutePlaceholders(const std::vector<std::string>& words, const std::string& dir,
                                                const std::string& port, const std::string& tty = {});

// A checked controller command: the program resolved, the arguments kept as templates.
struct ControllerCommand {
    std::string text;                // as written, for messages and logs
    std::vector<std::string> words;  // words[0]: absolute path of the program
    // Where it was named from, which it runs in, so that relative arguments mean what they
    // meant there; the exchange directory is what "{dir}" stands for.
    std::filesystem::path workingDir;

    // The argument vector to start it with, "{dir}" replaced by the exchange directory,
    // "{port}" by the gateway's port and "{tty}" by the controller's end of the serial line.
    std::vector<std::string> argv(const std::string& dir, const std::string& port = {},
                                  const std::string& tty = {}) const {
        return substitutePlaceholders(words, dir, port, tty);
    }
    // Whether an argument names the gateway's port; its serial line.
    bool usesPort() const { return usesPlaceholder(kPortPlaceholder); }
    bool usesTty() const { return usesPlaceholder(kTtyPlaceholder); }
    bool usesPlaceholder(std::string_view placeholder) const;
};

// Splits text and resolves its program against baseDir (the scenario file's directory, or the
// current directory for a command given on the command line), which also becomes its working
// directory. Throws std::invalid_argument.
ControllerCommand parseControllerCommand(std::string_view text, const std::filesystem::path& baseDir);

}  // namespace tb::run
