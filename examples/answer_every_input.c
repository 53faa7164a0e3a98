/* answer-every-input: the least a controller can do, for measuring the bench's own share of a
 * cycle in lockstep.
 *
 *   answer-every-input [command] [bench directory]     (defaults: "S=0", ".")
 *
 * With one argument it is the directory, so that the directory comes last as in a scenario's
 * controller line: `answer-every-input S=10 {dir}`.
 *
 * It sleeps on inotify until the bench puts a new inp.txt in place and answers each one with the
 * same out.txt (a temporary file renamed into place), without reading inp.txt: nothing else. It
 * has nothing to tidy up on the way out, so SIGINT and SIGTERM simply end it. Linux only.
 */

#define _POSIX_C_SOURCE 200809L
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/inotify.h>
#include <unistd.h>

/* Puts the command into out.txt whole; 0 on success. */
static int answer(int directory, const char* line, size_t length) {
    const int fd = openat(directory, ".out.txt.answer", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return -1;
    const int written = write(fd, line, length) == (ssize_t)length;
    close(fd);
    return written ? renameat(directory, ".out.txt.answer", directory, "out.txt") : -1;
}

/* Sleeps until events come and reads them (the descriptor blocks); returns whether one of them
 * put inp.txt in place, or -1 if the watch failed. */
static int await_input(int inotify) {
    _Alignas(struct inotify_event) char buffer[4096];
    const ssize_t n = read(inotify, buffer, sizeof buffer);
    if (n <= 0) return n < 0 && errno == EINTR ? 0 : -1;
    int replaced = 0;
    for (const char* p = buffer; p < buffer + n;) {
        const struct inotify_event* event = (const struct inotify_event*)p;
        if ((event->mask & IN_Q_OVERFLOW) || (event->len > 0 && strcmp(event->name, "inp.txt") == 0)) replaced = 1;
        p += sizeof(struct inotify_event) + event->len;
    }
    return replaced;
}

int main(int argc, char* argv[]) {
    if (argc > 3 || (argc > 1 && argv[1][0] == '-')) {
        fputs("usage: answer-every-input [command] [bench directory]\n", stderr);
        return 2;
    }
    const char* path = argc > 1 ? argv[argc - 1] : ".";
    char line[64];
    const int length = snprintf(line, sizeof line, "%s\r\n", argc > 2 ? argv[1] : "S=0");
    if (length < 0 || (size_t)length >= sizeof line) {
        fputs("answer-every-input: the command is too long\n", stderr);
        return 2;
    }
    const int directory = open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const int inotify = inotify_init1(IN_CLOEXEC);
    if (directory < 0 || inotify < 0 || inotify_add_watch(inotify, path, IN_MOVED_TO | IN_CLOSE_WRITE) < 0) {
        fprintf(stderr, "answer-every-input: %s: %s\n", path, strerror(errno));
        return 2;
    }
    /* An inp.txt already there waits for its answer too. */
    if (faccessat(directory, "inp.txt", F_OK, 0) == 0) answer(directory, line, (size_t)length);
    for (int replaced; (replaced = await_input(inotify)) >= 0;)
        if (replaced) answer(directory, line, (size_t)length);
    fprintf(stderr, "answer-every-input: inotify: %s\n", strerror(errno));
    return 1;
}
