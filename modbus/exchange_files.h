#pragma once
// The gateway's side of the bench's two exchange files: it reads inp.txt and writes out.txt,
// in the directory the bench runs in. Neither call can block: a FIFO or device put at one of
// the paths is refused, not opened for good.

#include <QString>
#include <chrono>
#include <cstdint>
#include <optional>

#include "modbus/bench_inputs.h"

namespace tb::modbus {

// Which file a path held when read: a file renamed into place is a new one even with the same
// text, and the same file read twice is not.
struct FileVersion {
    std::uint64_t inode = 0;
    std::int64_t changedNs = 0;  // when its inode last changed, renames included
    bool operator==(const FileVersion&) const = default;
};

struct InputsFile {
    enum class Status { Read, Missing, NotRegular, Unreadable, Malformed };
    Status status = Status::Missing;
    BenchInputs inputs;                      // when Read
    std::chrono::milliseconds age{0};        // since it was last written, when Read
    FileVersion version;                     // when Read
};

InputsFile readInputsFile(const QString& directory);

// Puts out.txt with `command` in place whole: written to a temporary file beside it, then
// renamed over it, so that the bench never reads half a command. Empty on success, otherwise
// the system's reason.
QString writeCommandFile(const QString& directory, int command);

}  // namespace tb::modbus
