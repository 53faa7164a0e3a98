#pragma once
// Write-by-rename: a file of the exchange is written whole under a name of the writer's own
// beside it, then put in place in one step, so a reader never sees half of it.

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <string_view>

namespace tb {

// ".NAME.PID.tmp": where the process `pid` writes its next `fileName`.
std::string temporaryName(std::string_view fileName, pid_t pid);

// Removes what writers killed in the middle of a write left in `directory`: temporaries of
// `fileName` whose writer no longer runs. A live writer's file, anything else by any other name,
// and directories stay; a link is removed itself, never followed.
void removeDeadWritersTemporaries(const std::filesystem::path& directory, std::string_view fileName);

// How a replacement went: errno's value for its failure (0 when the file is in place), and a
// message that says which step failed, on which path and why.
struct Replacement {
    int error = 0;
    std::string failure;
    bool done() const { return error == 0; }
};

class FileReplacer {
public:
    // Replaces `directory`/`fileName`, through this process's temporary beside it.
    FileReplacer(const std::filesystem::path& directory, std::string_view fileName);

    const std::filesystem::path& target() const { return target_; }

    // Puts a file holding `text` in the target's place. When that fails, the file at the target
    // stays as it was and no temporary is left behind.
    Replacement replace(std::string_view text) const;

private:
    std::filesystem::path target_;
    std::filesystem::path temporary_;
};

}  // namespace tb
