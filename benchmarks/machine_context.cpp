/*
 * Adds key-value pairs to Google Benchmark's context, which is reported ahead of the results, so
 * main calls it before running the benchmarks.
 */
#include "benchmarks/machine_context.h"

#include <benchmark/benchmark.h>
#include <linux/magic.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <QDir>

#include <fstream>
#include <string>

#include "tools/machine_info.h"

namespace tb::bench {
namespace {

// The exchange benchmarks' files live under the temporary directory (TMPDIR); their cost
// depends mostly on its file system.
std::string fileSystemOf(const std::string& path) {
    struct statfs fs {};
    // A failed query gives "unknown", while a file system that was identified but isn't listed
    // below gives "other".
    if (::statfs(path.c_str(), &fs) != 0) return "unknown";
    // f_type can be a signed word; where that is 32 bits, Btrfs's 0x9123683E would be negative
    // without the cast.
    switch (static_cast<unsigned long>(fs.f_type)) {
        case EXT4_SUPER_MAGIC: return "ext4";
        case TMPFS_MAGIC: return "tmpfs";
        case XFS_SUPER_MAGIC: return "xfs";
        case BTRFS_SUPER_MAGIC: return "btrfs";
        case OVERLAYFS_SUPER_MAGIC: return "overlayfs";
        default: return "other";
    }
}

}  // namespace

void addMachineContext() {
    benchmark::AddCustomContext("cpu_model", cpuModel());
    // Counts processors online now, not those this process may run on; a failed sysconf would show
    // as -1.
    benchmark::AddCustomContext("cores_online", std::to_string(::sysconf(_SC_NPROCESSORS_ONLN)));
    const std::string temp = QDir::tempPath().toStdString();
    benchmark::AddCustomContext("exchange_files_in", temp + " (" + fileSystemOf(temp) + ")");
}

}  // namespace tb::bench
