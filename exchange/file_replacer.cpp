#include "exchange/file_replacer.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <optional>

namespace tb {
namespace {

constexpr std::string_view kTempSuffix = ".tmp";

std::string temporaryPrefix(std::string_view fileName) { return "." + std::string(fileName) + "."; }

// The writer's pid in a name made by temporaryName, exactly as it makes them; nothing for any
// other.
std::optional<pid_t> writerOf(std::string_view name, std::string_view prefix) {
    if (!name.starts_with(prefix) || !name.ends_with(kTempSuffix)) return std::nullopt;
    name.remove_prefix(prefix.size());
    name.remove_suffix(kTempSuffix.size());
    const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    if (name.empty() || name.front() == '0' || !std::all_of(name.begin(), name.end(), isDigit)) return std::nullopt;
    pid_t pid = 0;
    const auto [end, ec] = std::from_chars(name.data(), name.data() + name.size(), pid);
    if (ec != std::errc{} || end != name.data() + name.size() || pid <= 0) return std::nullopt;
    return pid;
}

Replacement failed(std::string_view what, const std::filesystem::path& path, int error) {
    return {error, std::string(what) + " " + path.string() + ": " + std::strerror(error)};
}

// Writes all of `text` to `fd`, retrying short writes; false with errno set otherwise.
bool writeAll(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t n = ::write(fd, text.data(), text.size());
        if (n < 0 && errno == EINTR) continue;
        if (n == 0) errno = ENOSPC;
        if (n <= 0) return false;
        text.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

// Opens a new file that nobody else has: O_EXCL never follows a link planted at the path.
int createFresh(const std::filesystem::path& path) {
    constexpr int flags = O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW;
    int fd = ::open(path.c_str(), flags, 0666);
    if (fd < 0 && errno == EEXIST) {  // left behind by an earlier writer that was killed mid-write
        ::unlink(path.c_str());
        fd = ::open(path.c_str(), flags, 0666);
    }
    return fd;
}

// Puts the new file at `to` in one step. Swapping it with a regular file already there and then
// removing the old one avoids ext4's forced write-out of a file renamed over another, which
// costs a disk write every cycle; anything else at `to`, or a file system that cannot swap,
// takes a plain rename. False with errno set when nothing was put in place.
bool putInPlace(const std::filesystem::path& from, const std::filesystem::path& to) {
    struct stat st {};
    if (::lstat(to.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
        ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_EXCHANGE) == 0) {
        // The previous file goes; a reader that has it open keeps it whole.
        if (::unlink(from.c_str()) == 0 || errno != EISDIR) return true;
        // A directory slipped in at `to` after the check: put it back where it was.
        ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_EXCHANGE);
        errno = EISDIR;
        return false;
    }
    return ::rename(from.c_str(), to.c_str()) == 0;
}

}  // namespace

std::string temporaryName(std::string_view fileName, pid_t pid) {
    return temporaryPrefix(fileName) + std::to_string(pid) + std::string(kTempSuffix);
}

void removeDeadWritersTemporaries(const std::filesystem::path& directory, std::string_view fileName) {
    const std::string prefix = temporaryPrefix(fileName);
    const int dirFd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0) return;
    DIR* dir = ::fdopendir(dirFd);
    if (!dir) {
        ::close(dirFd);
        return;
    }
    while (const dirent* entry = ::readdir(dir)) {
        const auto pid = writerOf(entry->d_name, prefix);
        struct stat st {};
        if (!pid || ::fstatat(dirFd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (!S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode)) continue;
        if (::kill(*pid, 0) == 0 || errno != ESRCH) continue;  // EPERM: alive, someone else's
        ::unlinkat(dirFd, entry->d_name, 0);                    // flags 0: never a directory
    }
    ::closedir(dir);
}

FileReplacer::FileReplacer(const std::filesystem::path& directory, std::string_view fileName)
    : target_(directory / fileName), temporary_(directory / temporaryName(fileName, ::getpid())) {}

Replacement FileReplacer::replace(std::string_view text) const {
    const int fd = createFresh(temporary_);
    if (fd < 0) return failed("cannot create", temporary_, errno);
    Replacement r;
    if (!writeAll(fd, text)) r = failed("cannot write", temporary_, errno);
    if (::close(fd) != 0 && r.done()) r = failed("cannot write", temporary_, errno);
    if (r.done() && !putInPlace(temporary_, target_)) r = failed("cannot put in place", target_, errno);
    if (!r.done()) ::unlink(temporary_.c_str());
    return r;
}

}  // namespace tb
