/* Barb's tracker: steps each axis toward its brighter sensor and waits for the sun after
 * crossing it; stows in wind and parks at night. Weighs the horizontal against the vertical
 * contrast.
 *
 *   barb BENCH_DIRECTORY
 */
#define _GNU_SOURCE
#include <fcntl.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/inotify.h>
#include <unistd.h>

enum { LEFT = 1, RIGHT = 2, DOWN = 4, UP = 8 };
enum { H_HOME = 1, V_HOME = 2, WIND = 4 };
enum { DEAD_BAND = 2, NIGHT = 15, WAIT_FOR_SUN = 200, SILENCE_MS = 1000 };

static int directory;

struct axis {
    int toward, away;
    int moving, crossed, waited;
};

/* 1 a new inp.txt, 0 something else changed, -1 nothing for the timeout. */
static int new_inputs(int watch, int timeout_ms) {
    struct pollfd p = {watch, POLLIN, 0};
    if (poll(&p, 1, timeout_ms) <= 0) return -1;
    _Alignas(struct inotify_event) char buffer[4096];
    const ssize_t n = read(watch, buffer, sizeof buffer);
    int found = 0;
    for (char* at = buffer; n > 0 && at < buffer + n;) {
        const struct inotify_event* e = (const struct inotify_event*)at;
        if (e->len > 0 && strcmp(e->name, "inp.txt") == 0) found = 1;
        at += sizeof *e + e->len;
    }
    return found;
}

/* port, left, right, bottom, top; 0 when inp.txt is not in its form. */
static int read_inputs(int v[5]) {
    const int fd = openat(directory, "inp.txt", O_RDONLY | O_NONBLOCK);
    if (fd < 0) return 0;
    char text[256];
    const ssize_t n = read(fd, text, sizeof text - 1);
    close(fd);
    if (n <= 0) return 0;
    text[n] = 0;
    return sscanf(text, "INP PORT= %d CDAS1=%d CDAS2=%d CDAS3=%d CDAS4=%d", &v[0], &v[1], &v[2], &v[3], &v[4]) == 5;
}

static void answer(int bits) {
    char line[16];
    const int length = snprintf(line, sizeof line, "S=%d\r\n", bits);
    const int fd = openat(directory, ".out.txt.barb", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return;
    const int ok = write(fd, line, (size_t)length) == length;
    close(fd);
    if (ok) renameat(directory, ".out.txt.barb", directory, "out.txt");
}

static int side(int high, int low) {
    if (high > low + DEAD_BAND) return 1;
    if (low > high + DEAD_BAND) return -1;
    return 0;
}

static int decide(struct axis* a, int where, int at_home) {
    if (a->moving && where == -a->moving) {
        a->crossed = a->moving;
        a->moving = 0;
        a->waited = 0;
    } else if (where == 0) {
        a->moving = 0;
    } else if (!a->moving) {
        if (!a->crossed || where == a->crossed || a->waited >= WAIT_FOR_SUN) {
            a->moving = where;
            a->crossed = 0;
        } else {
            ++a->waited;
        }
    }
    if (a->moving < 0 && at_home) a->moving = 0;
    return a->moving > 0 ? a->away : a->moving < 0 ? a->toward : 0;
}

static struct axis horizontal = {LEFT, RIGHT, 0, 0, 0}, vertical = {DOWN, UP, 0, 0, 0};

static int command(const int v[5]) {
    const int port = v[0], left = v[1], right = v[2], bottom = v[3], top = v[4];
    /* Behind the cloud: no direction, however dark. */
    if (left == right && right == bottom && bottom == top && !(port & WIND)) return 0;
    int brightest = left;
    for (int i = 2; i < 5; ++i)
        if (v[i] > brightest) brightest = v[i];
    if ((port & WIND) || brightest <= NIGHT) {
        horizontal.moving = horizontal.crossed = vertical.moving = vertical.crossed = 0;
        return ((port & H_HOME) ? 0 : LEFT) | ((port & V_HOME) ? 0 : DOWN);
    }
    /* The horizontal contrast against the vertical: a sun much more to the side than above
     * or below moves the horizontal axis first. */
    const int weight = (right - left) / (top - bottom);
    if (weight > 4 || weight < -4) return decide(&horizontal, side(right, left), port & H_HOME);
    return decide(&horizontal, side(right, left), port & H_HOME) | decide(&vertical, side(top, bottom), port & V_HOME);
}

int main(int argc, char* argv[]) {
    const char* path = argc > 1 ? argv[1] : ".";
    directory = open(path, O_RDONLY | O_DIRECTORY);
    const int watch = inotify_init1(IN_CLOEXEC);
    if (directory < 0 || watch < 0 || inotify_add_watch(watch, path, IN_MOVED_TO | IN_CLOSE_WRITE) < 0) {
        perror(path);
        return 1;
    }
    int stopped = 1;
    int fresh = faccessat(directory, "inp.txt", F_OK, 0) == 0;
    for (;;) {
        int v[5];
        if (fresh > 0) {
            answer(read_inputs(v) ? command(v) : 0);
            stopped = 0;
        } else if (fresh < 0 && !stopped) {
            answer(0);
            stopped = 1;
        }
        fresh = new_inputs(watch, SILENCE_MS);
    }
}
