#include "runner/cli/scenario_text.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "runner/scenario/scenario_error.h"
#include "runner/scenario/scenario_loader.h"

namespace tb::run {

std::string readScenarioText(const QString& path) {
    const std::string name = path.toStdString();
    auto fail = [&](int errorNumber) { throw ScenarioError(name, std::strerror(errorNumber)); };
    // A pipe is waited on as any reader of one would.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) fail(errno);
    std::string text;
    // One byte more than allowed tells a file that is too large.
    text.resize(kMaxScenarioFileBytes + 1);
    std::size_t used = 0;
    while (used < text.size()) {
        const ssize_t n = ::read(fd, text.data() + used, text.size() - used);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            const int why = errno;
            ::close(fd);
            fail(why);
        }
        if (n == 0) break;
        used += static_cast<std::size_t>(n);
    }
    ::close(fd);
    if (used > kMaxScenarioFileBytes)
        throw ScenarioError(name, "too large for a scenario file (over " + std::to_string(kMaxScenarioFileBytes >> 20) +
                                      " MiB)");
    text.resize(used);
    return text;
}

}  // namespace tb::run
