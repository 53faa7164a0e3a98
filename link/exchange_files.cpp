#include "link/exchange_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <optional>

#include "link/out_field.h"

namespace tb {
namespace {

// Each bench writes its next inp.txt under a name of its own beside it, then puts it in place.
constexpr std::string_view kTempPrefix = ".inp.txt.", kTempSuffix = ".tmp";

std::string tempName(pid_t pid) { return std::string(kTempPrefix) + std::to_string(pid) + std::string(kTempSuffix); }

// The writer's pid in a name made by tempName, exactly as it makes them; nothing for any other.
std::optional<pid_t> writerOf(std::string_view name) {
    if (!name.starts_with(kTempPrefix) || !name.ends_with(kTempSuffix)) return std::nullopt;
    name.remove_prefix(kTempPrefix.size());
    name.remove_suffix(kTempSuffix.size());
    const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    if (name.empty() || name.front() == '0' || !std::all_of(name.begin(), name.end(), isDigit)) return std::nullopt;
    pid_t pid = 0;
    const auto [end, ec] = std::from_chars(name.data(), name.data() + name.size(), pid);
    if (ec != std::errc{} || end != name.data() + name.size() || pid <= 0) return std::nullopt;
    return pid;
}

// Removes what benches killed in the middle of a write left behind: temporaries whose writer no
// longer runs. A live writer's file, anything else by any other name, and directories stay; a
// link is removed itself, never followed.
void removeDeadWritersFiles(const std::filesystem::path& directory) {
    const int dirFd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0) return;
    DIR* dir = ::fdopendir(dirFd);
    if (!dir) {
        ::close(dirFd);
        return;
    }
    while (const dirent* entry = ::readdir(dir)) {
        const auto pid = writerOf(entry->d_name);
        struct stat st {};
        if (!pid || ::fstatat(dirFd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (!S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode)) continue;
        if (::kill(*pid, 0) == 0 || errno != ESRCH) continue;  // EPERM: alive, someone else's
        ::unlinkat(dirFd, entry->d_name, 0);                    // flags 0: never a directory
    }
    ::closedir(dir);
}

// The check the kernel makes when inp.txt is opened for writing, a link followed as opening
// does. Nothing there yet may be created.
bool mayWriteInputs(const std::filesystem::path& path) {
    return ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0 || errno == ENOENT;
}

// Writes all of `text` to `fd`, retrying short writes.
bool writeAll(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t n = ::write(fd, text.data(), text.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        text.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

// Opens a new file that nobody else has: O_EXCL never follows a link planted at the path.
int createFresh(const std::filesystem::path& path) {
    constexpr int flags = O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW;
    int fd = ::open(path.c_str(), flags, 0666);
    if (fd < 0 && errno == EEXIST) {  // left behind by an earlier run that was killed mid-write
        ::unlink(path.c_str());
        fd = ::open(path.c_str(), flags, 0666);
    }
    return fd;
}

// Puts the new file at `to` in one step. Swapping it with a regular file already there and then
// removing the old one avoids ext4's forced write-out of a file renamed over another, which
// costs a disk write every cycle; anything else at `to`, or a file system that cannot swap,
// takes a plain rename.
bool replaceWith(const std::filesystem::path& from, const std::filesystem::path& to) {
    struct stat st {};
    if (::lstat(to.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
        ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_EXCHANGE) == 0) {
        // The previous inputs go; a reader that has them open keeps them whole.
        if (::unlink(from.c_str()) == 0 || errno != EISDIR) return true;
        // A directory slipped in at `to` after the check: put it back where it was.
        ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_EXCHANGE);
        return false;
    }
    return ::rename(from.c_str(), to.c_str()) == 0;
}

struct FieldRead {
    bool failed = true;
    bool isNumber = false;
    unsigned bits = 0;
};

// Where the next data at or after `at` begins, as the file system knows it (the bytes before it
// are a hole and read as NULs), no further than `end` or where the file now ends. `at` when the
// file system cannot tell, so that everything is read.
off_t nextData(int fd, off_t at, off_t end) {
    const off_t data = ::lseek(fd, at, SEEK_DATA);
    if (data >= 0) return std::min(data, end);
    struct stat st {};
    if (errno != ENXIO || ::fstat(fd, &st) != 0) return at;
    return std::max(at, std::min(st.st_size, end));
}

// Where the data starting at `at` ends: at the next hole, or at `end`.
off_t dataEnd(int fd, off_t at, off_t end) {
    const off_t hole = ::lseek(fd, at, SEEK_HOLE);
    return hole > at ? std::min(hole, end) : end;
}

// Reads out.txt's first field. Only a regular file is read; a FIFO, device or directory counts
// as a failed open, and O_NONBLOCK keeps the open itself from waiting on a FIFO. The field may
// run to the end of the file, so the read goes no further than the size the file had when it
// was opened: a file that keeps growing cannot hold the cycle. The holes of a sparse file are
// handed to the scanner without reading them, so a huge sparse file costs what its data costs.
FieldRead readFirstField(int fd) {
    FieldRead result;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return result;
    FirstFieldScanner scanner;
    char buf[64 * 1024];
    bool settled = false;
    off_t dataStop = 0;  // where the stretch of data being read ends
    for (off_t at = 0; at < st.st_size && !settled;) {
        if (at >= dataStop) {
            const off_t data = nextData(fd, at, st.st_size);
            if (data > at) {
                settled = scanner.feedNuls(static_cast<std::uint64_t>(data - at));
                at = data;
                continue;
            }
            dataStop = dataEnd(fd, at, st.st_size);
        }
        const ssize_t n = ::pread(fd, buf, static_cast<size_t>(std::min<off_t>(dataStop - at, sizeof buf)), at);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return result;
        if (n == 0) break;  // the file has shrunk since it was opened
        settled = scanner.feed({buf, static_cast<size_t>(n)});
        at += n;
    }
    if (!scanner.sawAnyByte()) return result;  // empty: the read fails at the end of the file
    result.failed = false;
    result.isNumber = scanner.number().has_value();
    result.bits = scanner.bits();
    return result;
}

bool sameFile(int fd, const std::filesystem::path& path) {
    struct stat opened {}, named {};
    return ::fstat(fd, &opened) == 0 && ::stat(path.c_str(), &named) == 0 && opened.st_dev == named.st_dev &&
           opened.st_ino == named.st_ino;
}

}  // namespace

std::string inputFileText(int port, const std::array<int, 4>& cdas) {
    std::string text = "INP PORT= " + std::to_string(port) + "\r\n";
    for (int n = 1; n <= 4; ++n) text += "CDAS" + std::to_string(n) + "=" + std::to_string(cdas[n - 1]) + "\r\n";
    return text;
}

std::string inputFileText(const ElementModel& m) {
    const int port = portValue(m[Ck(0)].value, m[Ck(1)].value, m[Ck(2)].value);
    return inputFileText(port, {m[barOfCdas(1)].value, m[barOfCdas(2)].value, m[barOfCdas(3)].value,
                                m[barOfCdas(4)].value});
}

ExchangeFiles::ExchangeFiles(std::filesystem::path directory)
    : inputPath_(directory / "inp.txt"),
      outputPath_(directory / "out.txt"),
      tempPath_(directory / tempName(::getpid())) {
    removeDeadWritersFiles(directory);
}

void ExchangeFiles::WriteInputs(const ElementModel& m) { writeInputText(inputFileText(m)); }

void ExchangeFiles::writeInputText(const std::string& text) {
    // An inp.txt that this process may not write keeps its content, as it would if written in
    // place; replacing it would go round its permissions.
    if (!mayWriteInputs(inputPath_)) return;
    const int fd = createFresh(tempPath_);
    if (fd < 0) return;
    const bool written = writeAll(fd, text);
    const bool closed = ::close(fd) == 0;
    if (!written || !closed || !replaceWith(tempPath_, inputPath_)) ::unlink(tempPath_.c_str());
}

bool ExchangeFiles::ReadOutputs(ElementModel& m) {
    const int fd = ::open(outputPath_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return true;
    const FieldRead read = readFirstField(fd);
    if (read.failed) {
        ::close(fd);
        return true;
    }
    // Delete the file only if the name still refers to what was read: a controller that has
    // already renamed a newer file into place keeps it for the next cycle.
    if (sameFile(fd, outputPath_)) ::unlink(outputPath_.c_str());
    ::close(fd);

    lastCommandWasNumber_ = read.isNumber;
    for (int k = 0; k < 4; ++k) m.setValue(Chk(k), (read.bits >> k) & 1u);
    return false;
}

}  // namespace tb
