// A controller that misbehaves as a program before it gets to work: it burns CPU time (itself,
// or in a helper that leaves its session and stays behind), prints a number of bytes, then
// becomes the controller its remaining arguments name.
// Usage: health-controller SELF|HELPER SECONDS BYTES PROGRAM ARGS...
//   SELF    burns SECONDS of its own CPU time
//   HELPER  starts a helper in a session of its own whose parent ends at once, which burns
//           SECONDS of CPU time, says so through a pipe, then waits for ever

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

namespace {

double cpuSeconds() {
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// Each look at the clock is itself work the kernel counts.
void burn(double seconds) {
    while (cpuSeconds() < seconds) {}
}

bool burnInHelper(double seconds) {
    int done[2];
    if (::pipe(done) != 0) return false;
    const pid_t middle = ::fork();
    if (middle < 0) return false;
    if (middle == 0) {
        ::setsid();
        if (::fork() == 0) {
            ::close(STDOUT_FILENO);
            ::close(STDERR_FILENO);
            burn(seconds);
            const char byte = 1;
            if (::write(done[1], &byte, 1) != 1) ::_exit(1);
            for (;;) ::pause();
        }
        ::_exit(0);
    }
    ::close(done[1]);
    ::waitpid(middle, nullptr, 0);
    char byte = 0;
    const bool said = ::read(done[0], &byte, 1) == 1;
    ::close(done[0]);
    return said;
}

bool print(long bytes) {
    const std::string block(64 * 1024, '.');
    for (long left = bytes; left > 0;) {
        const auto n = static_cast<std::size_t>(std::min<long>(left, static_cast<long>(block.size())));
        const ssize_t written = ::write(STDOUT_FILENO, block.data(), n);
        if (written <= 0) return false;
        left -= written;
    }
    return true;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc < 5) return 2;
    const std::string where = argv[1];
    const double seconds = std::atof(argv[2]);
    if (where == "SELF") burn(seconds);
    else if (where != "HELPER" || !burnInHelper(seconds)) return 2;
    if (!print(std::atol(argv[3]))) return 1;
    ::execv(argv[4], argv + 4);
    return 127;
}
