#include "link/exchange_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "exchange/exchange_names.h"
#include "exchange/out_field.h"

namespace tb {
namespace {

// The check the kernel makes when inp.txt is opened for writing, a link followed as opening
// does. Nothing there yet may be created.
bool mayWriteInputs(const std::filesystem::path& path) {
    return ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0 || errno == ENOENT;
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

std::string inputFileText(const ElementModel& m) {
    const int port = portValue(m[Ck(0)].value, m[Ck(1)].value, m[Ck(2)].value);
    return inputFileText(port, {m[barOfCdas(1)].value, m[barOfCdas(2)].value, m[barOfCdas(3)].value,
                                m[barOfCdas(4)].value});
}

ExchangeFiles::ExchangeFiles(std::filesystem::path directory)
    : inputs_(directory, kInputFileName), outputPath_(directory / kOutputFileName) {
    removeDeadWritersTemporaries(directory, kInputFileName);
}

void ExchangeFiles::WriteInputs(const ElementModel& m) { writeInputText(inputFileText(m)); }

Replacement ExchangeFiles::writeInputText(const std::string& text) {
    // An inp.txt that this process may not write keeps its content, as it would if written in
    // place; replacing it would go round its permissions.
    if (!mayWriteInputs(inputs_.target())) return {};
    return inputs_.replace(text);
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
