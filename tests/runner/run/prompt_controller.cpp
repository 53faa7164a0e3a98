// A controller that answers every inp.txt the moment it is put in place, with the same command:
// both axes driven backwards. It sleeps on inotify in between, so that a lockstep run goes as fast
// as the bench itself. Usage: prompt-controller DIR

#include <fcntl.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace {

bool answer() {
    static constexpr char kCommand[] = "S=10\r\n";
    const int fd = ::open("out.tmp", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    const bool written = ::write(fd, kCommand, sizeof kCommand - 1) == static_cast<ssize_t>(sizeof kCommand - 1);
    return ::close(fd) == 0 && written && std::rename("out.tmp", "out.txt") == 0;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc != 2 || ::chdir(argv[1]) != 0) return 2;
    const int watch = ::inotify_init1(IN_CLOEXEC);
    if (watch < 0 || ::inotify_add_watch(watch, ".", IN_MOVED_TO | IN_CLOSE_WRITE) < 0) return 1;
    if (::access("inp.txt", F_OK) == 0 && !answer()) return 1;  // written before this started
    alignas(inotify_event) char events[4096];
    for (;;) {
        const ssize_t n = ::read(watch, events, sizeof events);
        if (n <= 0) return 1;
        bool fresh = false;
        for (ssize_t at = 0; at < n;) {
            const auto* e = reinterpret_cast<const inotify_event*>(events + at);
            if (e->len > 0 && std::strcmp(e->name, "inp.txt") == 0) fresh = true;
            at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
        }
        if (fresh && !answer()) return 1;
    }
}
