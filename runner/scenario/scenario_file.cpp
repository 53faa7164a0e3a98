#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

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
    if (!S_ISREG(before.st_mode)) throw fail("not a regular file");
    if (static_cast<std::uintmax_t>(before.st_size) > kMaxScenarioFileBytes) throw tooLarge();

    // Not blocking: should the path name a FIFO by now, opening it must not wait for a writer.
    const FileDescriptor fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (fd.get() < 0) throw failSystem(errno);
    struct stat opened {};
    if (::fstat(fd.get(), &opened) != 0) throw failSystem(errno);
    if (!S_ISREG(opened.st_mode)) throw fail("not a regular file");

    std::string text;
    char buffer[1 << 16];
    while (true) {
        const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw failSystem(errno);
        if (n == 0) break;
        text.append(buffer, static_cast<std::size_t>(n));
        if (text.size() > kMaxScenarioFileBytes) throw tooLarge();
    }
    return text;
}

}  // namespace tb::run
