/*
 * Turns a controller's command line into something that can be started, without a shell.
 * parseControllerCommand() splits the text into words, replaces the first by the absolute path of
 * an executable file, and keeps the arguments as they were written. Placeholders in those
 * arguments stay in place until argv() asks substitutePlaceholders() to fill them in, because the
 * values belong to a run and not to the command. Errors leave as std::invalid_argument with a
 * message meant for the person who wrote the command.
 */
#include "runner/scenario/command_line.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>
#include <system_error>

#include "runner/text/text.h"

namespace tb::run {

namespace fs = std::filesystem;

// One pass over the characters, with the quoted stretches consumed by inner steps. Quoted and
// unquoted pieces that touch join into one word: a'b c'd gives the single word "ab cd". Blank text
// gives no words at all.
std::vector<std::string> splitCommandLine(std::string_view text) {
    std::vector<std::string> words;
    std::string word;
    bool inWord = false;  // a word has begun, even an empty one ('' or "")
    const std::size_t n = text.size();
    for (std::size_t i = 0; i < n; ++i) {
        const char c = text[i];
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
            if (inWord) words.push_back(std::move(word));
            // A moved-from string is valid but its content is unspecified, so it is cleared before
            // the next word begins.
            word.clear();
            inWord = false;
        } else if (c == '\'') {
            const std::size_t close = text.find('\'', i + 1);
            if (close == std::string_view::npos)
                throw std::invalid_argument("unterminated single quote at character " +
                                            std::to_string(i + 1));
            word.append(text.substr(i + 1, close - i - 1));
            inWord = true;
            // Leaves i on the closing quote; the loop's own ++i then steps past it.
            i = close;
        } else if (c == '"') {
            const std::size_t open = i;
            for (++i; i < n && text[i] != '"'; ++i) {
                // A backslash before some other character stays, along with that character: "a\n"
                // typed in double quotes keeps both the backslash and the n. A backslash at the
                // very end of the text is added as it stands, and the missing quote is reported
                // below.
                if (text[i] == '\\' && i + 1 < n) {
                    const char e = text[i + 1];
                    if (e == '"' || e == '\\' || e == '$' || e == '`') {
                        word += e;
                        ++i;
                        continue;
                    }
                    if (e == '\n') {
                        ++i;
                        continue;
                    }
                }
                word += text[i];
            }
            if (i >= n)
                throw std::invalid_argument("unterminated double quote at character " +
                                            std::to_string(open + 1));
            inWord = true;
        } else if (c == '\\') {
            if (i + 1 >= n) throw std::invalid_argument("trailing backslash with nothing to escape");
            ++i;
            if (text[i] != '\n') {  // backslash-newline joins two lines
                word += text[i];
                inWord = true;
            }
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord) words.push_back(std::move(word));
    return words;
}

namespace {

// Why path cannot be run, or empty when it can.
std::string unrunnable(const fs::path& path) {
    std::error_code ec;
    const fs::file_status st = fs::status(path, ec);
    if (ec || !fs::exists(st)) return "does not exist";
    // Directories commonly carry the execute bit, so access() alone would let them through; the
    // file's type is settled first. status() follows symbolic links, so a link is judged by its
    // target.
    if (fs::is_directory(st)) return "is a directory";
    if (!fs::is_regular_file(st)) return "is not a regular file";
    if (::access(path.c_str(), X_OK) != 0) return "is not executable";
    return {};
}

// resolveProgram with searchPath for PATH.
std::string findProgram(const std::string& program, const fs::path& baseDir, std::string_view searchPath) {
    if (program.empty()) throw std::invalid_argument("the program's name is empty");
    // The program is looked up now, while placeholders get their values only when the arguments
    // are built, so a name containing one could not be checked here.
    if (program.find(kDirPlaceholder) != std::string::npos)
        throw std::invalid_argument("the program " + inQuotes(program) +
                                    " cannot be in the exchange directory ({dir}); only its "
                                    "arguments can name it");
    if (program.find(kPortPlaceholder) != std::string::npos)
        throw std::invalid_argument("the program " + inQuotes(program) +
                                    " cannot name the gateway's port ({port}); only its arguments can");
    if (program.find(kTtyPlaceholder) != std::string::npos)
        throw std::invalid_argument("the program " + inQuotes(program) +
                                    " cannot be the gateway's serial line ({tty}); only its arguments can name it");

    if (program.find('/') != std::string::npos) {
        std::error_code ec;
        // With baseDir /work/a, "../ctl" becomes /work/ctl. Normalising works on the text alone:
        // ".." removes the name before it without looking at links.
        fs::path path = fs::path(program).is_absolute() ? fs::path(program) : baseDir / program;
        path = fs::absolute(path, ec).lexically_normal();
        if (ec) throw std::invalid_argument("the program " + inQuotes(program) + " cannot be located");
        if (const std::string why = unrunnable(path); !why.empty())
            throw std::invalid_argument("the program " + inQuotes(program) + " (" + path.string() + ") " + why);
        return path.string();
    }

    std::string lastReason;
    std::size_t begin = 0;
    // The <= lets an empty last entry have its turn, and begin = end + 1 ends the loop after it.
    // For "/a::/b" (6 characters) the entries begin at 0, 3 and 4; the one at 3 is empty and
    // skipped, and begin = 7 stops the search.
    while (begin <= searchPath.size()) {
        std::size_t end = searchPath.find(':', begin);
        if (end == std::string_view::npos) end = searchPath.size();
        const fs::path dir(searchPath.substr(begin, end - begin));
        begin = end + 1;
        if (dir.empty() || !dir.is_absolute()) continue;
        const fs::path candidate = (dir / program).lexically_normal();
        std::error_code ec;
        if (!fs::exists(candidate, ec)) continue;
        const std::string why = unrunnable(candidate);
        if (why.empty()) return candidate.string();
        // A match that cannot be run does not end the search, since a later directory may hold a
        // usable one. The last such reason is kept for the message when none does.
        lastReason = candidate.string() + " " + why;
    }
    throw std::invalid_argument("the program " + inQuotes(program) + " is not found in PATH" +
                                (lastReason.empty() ? "" : " (" + lastReason + ")"));
}

}  // namespace

std::string resolveProgram(const std::string& program, const fs::path& baseDir) {
    const char* path = std::getenv("PATH");
    // The default applies only when PATH is unset. An empty PATH has no directory to search, so a
    // bare name is then not found.
    return findProgram(program, baseDir, path ? path : "/usr/local/bin:/usr/bin:/bin");
}

std::vector<std::string> substitutePlaceholders(const std::vector<std::string>& words, const std::string& dir,
                                                const std::string& port, const std::string& tty) {
    // The pairs refer to the caller's strings rather than copying them, which is enough as they
    // are used only within this call.
    const std::pair<std::string_view, const std::string&> kinds[] = {
        {kDirPlaceholder, dir}, {kPortPlaceholder, port}, {kTtyPlaceholder, tty}};
    std::vector<std::string> out;
    out.reserve(words.size());
    for (const std::string& w : words) {
        std::string s;
        std::size_t from = 0;
        // The search runs over the original word w and the output goes to s, so a value that
        // itself contains "{port}" is never searched. In "{port}:{dir}" the port is found at 0,
        // from becomes 6, the colon is copied and then dir is put in.
        for (;;) {
            // The placeholder that comes first from here.
            std::size_t at = std::string::npos;
            const std::pair<std::string_view, const std::string&>* found = nullptr;
            for (const auto& kind : kinds)
                if (const std::size_t k = w.find(kind.first, from); k < at) {
                    at = k;
                    found = &kind;
                }
            if (!found) break;
            s.append(w, from, at - from).append(found->second);
            from = at + found->first.size();
        }
        s.append(w, from);
        out.push_back(std::move(s));
    }
    return out;
}

bool ControllerCommand::usesPlaceholder(std::string_view placeholder) const {
    // The program in words[0] is left out, as only arguments may name a placeholder; the test for
    // empty words keeps begin() + 1 from passing the end.
    return std::any_of(words.begin() + (words.empty() ? 0 : 1), words.end(),
                       [placeholder](const std::string& w) { return w.find(placeholder) != std::string::npos; });
}

ControllerCommand parseControllerCommand(std::string_view text, const fs::path& baseDir) {
    ControllerCommand c;
    c.text = std::string(text);
    c.words = splitCommandLine(text);
    if (c.words.empty()) throw std::invalid_argument("the controller command is empty");
    // From here words[0] differs from what was typed; c.text still has the original for messages.
    c.words[0] = resolveProgram(c.words[0], baseDir);
    std::error_code ec;
    c.workingDir = fs::absolute(baseDir, ec).lexically_normal();
    if (ec) throw std::invalid_argument("the directory " + baseDir.string() + " cannot be located");
    return c;
}

}  // namespace tb::run
