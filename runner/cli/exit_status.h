#pragma once
// How an invocation of the runner ends: its exit status, and how it names a mistake.

#include <cstdio>
#include <string>

#include "runner/text/text.h"

namespace tb::run {

inline constexpr int kAllPassed = 0;
inline constexpr int kSomeFailed = 1;
inline constexpr int kUsageError = 2;    // a usage or file error: nothing was run
inline constexpr int kInterrupted = 130;  // as a shell reports a run ended by Ctrl+C

// "tracker-bench-run: TEXT" on stderr. What scenarios and controllers name is shown escaped here and
// in printLine(), so that it cannot reorder the line or act on the terminal.
inline void printError(const std::string& text) {
    std::fprintf(stderr, "tracker-bench-run: %s\n", shownOnTerminal(text).c_str());
}
// A line of the console's report on stdout.
inline void printLine(const std::string& line) { std::printf("%s\n", shownOnTerminal(line).c_str()); }

// A mistake in how `command` was called, and where to read how it is called.
inline void printUsageError(const std::string& text, const char* command = "tracker-bench-run") {
    printError(text);
    std::fprintf(stderr, "Try '%s --help'.\n", command);
}

}  // namespace tb::run
