// A controller for the lockstep answer tests: it answers every inp.txt the moment it is put in
// place, in the way its first argument names, with commands that alternate from one inp.txt to
// the next, so that an answer credited to the wrong cycle shows in the trace.
// Usage: answering-controller HOW DIR [MS]
//   rename    written beside out.txt, then renamed onto it
//   link      written beside out.txt, linked in as out.txt, the first name removed
//   in-place  out.txt opened, written MS ms later, then closed
//   two-part  out.txt opened, "S=0" written, the rest ("2" or "8", CR LF) MS ms later, closed
//   late      renamed onto out.txt MS ms after the inp.txt came
//   empty     the first renamed in, then an empty out.txt written in place, then nothing more
//   symlink   the first renamed in, then out.txt a symbolic link to /proc/self/mem, then nothing

#include <fcntl.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

namespace {

std::string how;
int delayMs = 0;
long answered = 0;

bool writeWhole(const char* path, const std::string& text) {
    const int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    return ::close(fd) == 0 && written;
}

void waitDelay() { std::this_thread::sleep_for(std::chrono::milliseconds(delayMs)); }

bool answer() {
    const long count = answered++;
    const std::string text = count % 2 == 0 ? "S=2\r\n" : "S=8\r\n";
    if (how == "empty" || how == "symlink") {
        if (count == 0) return writeWhole("out.tmp", text) && std::rename("out.tmp", "out.txt") == 0;
        if (count > 1) return true;
        return how == "empty" ? writeWhole("out.txt", "") : ::symlink("/proc/self/mem", "out.txt") == 0;
    }
    if (how == "rename") return writeWhole("out.tmp", text) && std::rename("out.tmp", "out.txt") == 0;
    if (how == "late") {
        waitDelay();
        return writeWhole("out.tmp", text) && std::rename("out.tmp", "out.txt") == 0;
    }
    if (how == "link") return writeWhole("out.tmp", text) && ::link("out.tmp", "out.txt") == 0 && ::unlink("out.tmp") == 0;
    if (how == "in-place" || how == "two-part") {
        const int fd = ::open("out.txt", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0) return false;
        // Its first part is a command of its own, all motors off: read too soon, it shows.
        const std::string first = how == "two-part" ? "S=0" : "";
        const std::string rest = how == "two-part" ? text.substr(2) : text;
        bool written = ::write(fd, first.data(), first.size()) == static_cast<ssize_t>(first.size());
        waitDelay();
        written = ::write(fd, rest.data(), rest.size()) == static_cast<ssize_t>(rest.size()) && written;
        return ::close(fd) == 0 && written;
    }
    return true;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc < 3 || ::chdir(argv[2]) != 0) return 2;
    how = argv[1];
    if (argc > 3) delayMs = std::atoi(argv[3]);
    const int watch = ::inotify_init1(IN_CLOEXEC);
    if (watch < 0 || ::inotify_add_watch(watch, ".", IN_MOVED_TO | IN_CLOSE_WRITE) < 0) return 1;
    if (::access("inp.txt", F_OK) == 0 && !answer()) return 1;  // written before this started
    alignas(inotify_event) char events[4096];
    for (;;) {
        const ssize_t n = ::read(watch, events, sizeof events);
        if (n <= 0) return 1;
        bool inputs = false;
        for (ssize_t at = 0; at < n;) {
            const auto* e = reinterpret_cast<const inotify_event*>(events + at);
            if (e->len > 0 && std::strcmp(e->name, "inp.txt") == 0) inputs = true;
            at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
        }
        if (inputs && !answer()) return 1;
    }
}
