#include "link/exchange_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "link/out_field.h"

namespace tb {
namespace {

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
    unsigned bits = 0;
};

// Reads out.txt's first field. Only a regular file is read; a FIFO, device or directory counts
// as a failed open, and O_NONBLOCK keeps the open itself from waiting on a FIFO. The field may
// run to the end of the file, so the read goes no further than the size the file had when it
// was opened: a file that keeps growing cannot hold the cycle.
FieldRead readFirstField(int fd) {
    FieldRead result;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return result;
    FirstFieldScanner scanner;
    char buf[64 * 1024];
    for (off_t left = st.st_size; left > 0;) {
        const ssize_t n = ::read(fd, buf, static_cast<size_t>(std::min<off_t>(left, sizeof buf)));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return result;
        if (n == 0 || scanner.feed({buf, static_cast<size_t>(n)})) break;
        left -= n;
    }
    if (!scanner.sawAnyByte()) return result;  // empty: the read fails at the end of the file
    result.failed = false;
    result.bits = scanner.bits();
    return result;
}

bool sameFile(int fd, const std::filesystem::path& path) {
    struct stat opened {}, named {};
    return ::fstat(fd, &opened) == 0 && ::stat(path.c_str(), &named) == 0 && opened.st_dev == named.st_dev &&
           opened.st_ino == named.st_ino;
}

}  // namespace

std::string inputFileText(const ElementModel& m) {
    const int port = m[Ck(0)].value + 2 * m[Ck(1)].value + 4 * m[Ck(2)].value;
    std::string text = "INP PORT= " + std::to_string(port) + "\r\n";
    constexpr int barOfLine[] = {1, 3, 2, 0};  // left, right, bottom, top
    for (int line = 0; line < 4; ++line)
        text += "CDAS" + std::to_string(line + 1) + "=" + std::to_string(m[CAD(barOfLine[line])].value) + "\r\n";
    return text;
}

ExchangeFiles::ExchangeFiles(std::filesystem::path directory)
    : inputPath_(directory / "inp.txt"),
      outputPath_(directory / "out.txt"),
      tempPath_(directory / (".inp.txt." + std::to_string(::getpid()) + ".tmp")) {}

void ExchangeFiles::WriteInputs(const ElementModel& m) {
    const std::string text = inputFileText(m);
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

    for (int k = 0; k < 4; ++k) m.setValue(Chk(k), (read.bits >> k) & 1u);
    return false;
}

}  // namespace tb
