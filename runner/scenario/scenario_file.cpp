#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

#include "runner/scenario/scenario_error.h"
#include "runner/scenario/scenario_loader.h"

namespace tb::run {

namespace {

std::string systemReason(int error) { return std::strerror(error); }

// Closes the descriptor it holds when it goes.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    int get() const { return fd_; }

private:
    int fd_;
};

// The descriptor this process already holds on the file that path names: standard input (as
// /dev/stdin), or N of /dev/fd/N and /proc/self/fd/N (as a shell hands on <(...)); -1 for none.
// A pipe must be read through the descriptor it was handed on by: opened again by its name, it
// would wait for a writer that may be gone, with the data still in it.
int heldDescriptor(const std::string& path, const struct stat& named) {
    std::vector<int> candidates{STDIN_FILENO};
    for (const std::string_view prefix : {"/dev/fd/", "/proc/self/fd/"}) {
        if (path.rfind(prefix, 0) != 0) continue;
        int n = -1;
        const char* digits = path.c_str() + prefix.size();
        const auto [end, ec] = std::from_chars(digits, path.c_str() + path.size(), n);
        if (ec == std::errc() && *end == '\0') candidates.push_back(n);
    }
    for (const int fd : candidates) {
        struct stat held {};
        if (::fstat(fd, &held) == 0 && held.st_dev == named.st_dev && held.st_ino == named.st_ino) return fd;
    }
    return -1;
}

}  // namespace

std::string readScenarioFile(const std::filesystem::path& file) {
    const std::string name = file.string();
    const auto fail = [&](const std::string& why) { return ScenarioError(name, why); };
    const auto failSystem = [&](int error) {
        return fail(error == ENOENT ? "no such file" : "cannot read the file: " + systemReason(error));
    };
    const auto tooLarge = [&] {
        return fail("too large for a scenario file (over " + std::to_string(kMaxScenarioFileBytes >> 20) + " MiB)");
    };

    struct stat before {};
    if (::stat(file.c_str(), &before) != 0) throw failSystem(errno);
    if (S_ISDIR(before.st_mode)) throw fail("a directory, not a scenario file");
    const int held = S_ISREG(before.st_mode) ? -1 : heldDescriptor(name, before);
    if (held < 0 && !S_ISREG(before.st_mode) && !S_ISFIFO(before.st_mode))
        throw fail(S_ISSOCK(before.st_mode) ? "a socket, not a scenario file" : "a device, not a scenario file");
    if (S_ISREG(before.st_mode) && static_cast<std::uintmax_t>(before.st_size) > kMaxScenarioFileBytes)
        throw tooLarge();

    // A FIFO named by the user is opened as it is meant to be, waiting for its writer; a regular
    // file without blocking, so that a FIFO put in its place meanwhile cannot make it wait.
    std::optional<FileDescriptor> opened;
    if (held < 0) {
        const int flags = O_RDONLY | O_CLOEXEC | O_NOCTTY | (S_ISFIFO(before.st_mode) ? 0 : O_NONBLOCK);
        opened.emplace(::open(file.c_str(), flags));
        if (opened->get() < 0) throw failSystem(errno);
        struct stat after {};
        if (::fstat(opened->get(), &after) != 0) throw failSystem(errno);
        if ((after.st_mode & S_IFMT) != (before.st_mode & S_IFMT))
            throw fail("the file changed while it was being opened");
    }
    const int fd = held >= 0 ? held : opened->get();

    std::string text;
    char buffer[1 << 16];
    while (true) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {  // a descriptor set not to block: wait
            pollfd ready{fd, POLLIN, 0};
            if (::poll(&ready, 1, -1) < 0 && errno != EINTR) throw failSystem(errno);
            continue;
        }
        if (n < 0) throw failSystem(errno);
        if (n == 0) break;
        text.append(buffer, static_cast<std::size_t>(n));
        if (text.size() > kMaxScenarioFileBytes) throw tooLarge();
    }
    return text;
}

}  // namespace tb::run
