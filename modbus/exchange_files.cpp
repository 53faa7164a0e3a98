/*
 * Reads inp.txt into a status, values, age and version, and replaces out.txt with the text of a
 * command. Reading opens the file first and then judges the open descriptor, so that type, text
 * and times belong to one file even if another is renamed over the path meanwhile. Neither
 * function keeps state; the caller compares versions to tell a new file from one already read.
 */
#include "modbus/exchange_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <cerrno>
#include <cstring>

#include "exchange/exchange_names.h"
#include "exchange/file_replacer.h"
#include "modbus/command_word.h"

namespace tb::modbus {
namespace {

// The bench's inp.txt is about 60 bytes; reading a little more tells a longer file apart.
constexpr qsizetype kInputsReadLimit = 128;

QByteArray pathIn(const QString& directory, std::string_view name) {
    return QFile::encodeName(directory) + '/' + QByteArray(name.data(), static_cast<qsizetype>(name.size()));
}

}  // namespace

InputsFile readInputsFile(const QString& directory) {
    InputsFile file;
    // Without O_NONBLOCK, opening a FIFO that has no writer would wait here, before fstat could
    // refuse it.
    const int fd = ::open(pathIn(directory, kInputFileName).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        file.status = errno == ENOENT ? InputsFile::Status::Missing : InputsFile::Status::Unreadable;
        return file;
    }
    struct stat info {};
    char text[kInputsReadLimit];
    qsizetype size = 0;
    if (::fstat(fd, &info) != 0) {
        file.status = InputsFile::Status::Unreadable;
    } else if (!S_ISREG(info.st_mode)) {
        file.status = InputsFile::Status::NotRegular;
    } else {
        ssize_t got = 0;
        while (size < kInputsReadLimit && (got = ::read(fd, text + size, kInputsReadLimit - size)) > 0) size += got;
        // Malformed is provisional here: it means that the bytes were read, and it stands unless
        // the parser accepts them below. An empty file takes this path too, with size 0.
        file.status = got < 0 ? InputsFile::Status::Unreadable : InputsFile::Status::Malformed;
    }
    ::close(fd);
    if (file.status != InputsFile::Status::Malformed) return file;

    const auto inputs = parseBenchInputs(std::string_view(text, static_cast<std::size_t>(size)));
    if (!inputs) return file;
    file.status = InputsFile::Status::Read;
    file.inputs = *inputs;
    // The change time is joined into one count of nanoseconds: 2 s and 5 ns give 2000000005. The
    // inode number alone would not do, since a file system may reuse it.
    file.version = {static_cast<std::uint64_t>(info.st_ino),
                    static_cast<std::int64_t>(info.st_ctim.tv_sec) * 1'000'000'000 + info.st_ctim.tv_nsec};
    const auto written = std::chrono::seconds(info.st_mtim.tv_sec) + std::chrono::nanoseconds(info.st_mtim.tv_nsec);
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    // Both times are wall-clock times, so the age is negative when the file's time lies ahead of
    // the system clock.
    file.age = std::chrono::duration_cast<std::chrono::milliseconds>(now - written);
    return file;
}

QString writeCommandFile(const QString& directory, int command) {
    const FileReplacer replacer(QFile::encodeName(directory).toStdString(), kOutputFileName);
    const QByteArray text = commandFileText(command);
    const Replacement r = replacer.replace(std::string_view(text.constData(), static_cast<std::size_t>(text.size())));
    // An empty string means success here, so callers test isEmpty() for it.
    return r.done() ? QString() : QString::fromLocal8Bit(std::strerror(r.error));
}

}  // namespace tb::modbus
