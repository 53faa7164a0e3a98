#include "runner/run/descendants.h"

#include <poll.h>
#include <sys/syscall.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

namespace tb::run {

namespace {

struct ProcessEntry {
    pid_t parent = 0;
    pid_t group = 0;
    bool zombie = false;
};

// From /proc/PID/stat: "PID (NAME) STATE PARENT GROUP ..."; the name may hold anything, even ")".
bool readEntry(pid_t pid, ProcessEntry& entry) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    if (!std::getline(stat, text)) return false;
    const std::size_t close = text.rfind(')');
    if (close == std::string::npos || close + 4 >= text.size()) return false;
    entry.zombie = text[close + 2] == 'Z';
    std::istringstream fields(text.substr(close + 4));
    return static_cast<bool>(fields >> entry.parent >> entry.group);
}

std::map<pid_t, ProcessEntry> allProcesses() {
    std::map<pid_t, ProcessEntry> all;
    std::error_code ec;
    for (const auto& dir : std::filesystem::directory_iterator("/proc", ec)) {
        const std::string name = dir.path().filename().string();
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
        const pid_t pid = static_cast<pid_t>(std::stol(name));
        ProcessEntry entry;
        if (readEntry(pid, entry)) all[pid] = entry;
    }
    return all;
}

// Every process below `root`, zombies included, parents before their children; none of
// `leaveOut` nor anything below them.
std::vector<pid_t> below(pid_t root, const std::map<pid_t, ProcessEntry>& all, const std::vector<pid_t>& leaveOut = {}) {
    std::multimap<pid_t, pid_t> children;
    for (const auto& [pid, entry] : all) children.emplace(entry.parent, pid);
    std::vector<pid_t> found{root};
    for (std::size_t i = 0; i < found.size(); ++i) {
        const auto [from, to] = children.equal_range(found[i]);
        for (auto it = from; it != to; ++it)
            if (std::find(leaveOut.begin(), leaveOut.end(), it->second) == leaveOut.end()) found.push_back(it->second);
    }
    found.erase(found.begin());
    return found;
}

// Waits, up to `timeout`, until each of `pids` has ended; woken by the system, not by polling.
void waitForEnd(const std::vector<pid_t>& pids, std::chrono::milliseconds timeout) {
    std::vector<pollfd> running;
    for (const pid_t pid : pids) {
        // Through syscall(): this C library's header declares pidfd_open without C linkage.
        const int fd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
        if (fd >= 0) running.push_back({fd, POLLIN, 0});
    }
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!running.empty()) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        const int ready = ::poll(running.data(), running.size(), static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) break;
        for (auto it = running.begin(); it != running.end();) {
            if (it->revents == 0) {
                ++it;
                continue;
            }
            ::close(it->fd);  // ended
            it = running.erase(it);
        }
    }
    for (const pollfd& p : running) ::close(p.fd);
}

std::vector<pid_t> live(const std::vector<pid_t>& pids, const std::map<pid_t, ProcessEntry>& all) {
    std::vector<pid_t> alive;
    for (const pid_t pid : pids)
        if (!all.at(pid).zombie) alive.push_back(pid);
    return alive;
}

void signalAll(const std::vector<pid_t>& pids, int signalNumber) {
    for (const pid_t pid : pids) ::kill(pid, signalNumber);
}

// The adopted children that have ended, so that none is left as a zombie.
void reapEnded() {
    const pid_t self = ::getpid();
    for (const auto& [pid, entry] : allProcesses())
        if (entry.parent == self && entry.zombie) ::waitpid(pid, nullptr, WNOHANG);
}

}  // namespace

bool adoptOrphans() { return ::prctl(PR_SET_CHILD_SUBREAPER, 1) == 0; }

std::vector<pid_t> descendants() {
    const auto all = allProcesses();
    return live(below(::getpid(), all), all);
}

namespace {

// The children of `pid`, ended ones not reaped yet too, from each of its threads' list; false
// when the system keeps no such lists.
bool childrenOf(pid_t pid, std::vector<pid_t>& children) {
    std::error_code ec;
    const std::filesystem::path tasks = "/proc/" + std::to_string(pid) + "/task";
    bool listed = false;
    for (const auto& task : std::filesystem::directory_iterator(tasks, ec)) {
        std::ifstream list(task.path() / "children");
        listed = listed || list.is_open();
        for (pid_t child; list >> child;) children.push_back(child);
    }
    return listed;
}

}  // namespace

std::vector<pid_t> processesBelow(const std::vector<pid_t>& leaveOut) {
    // Through the children lists, a few reads for a few processes, rather than every process
    // of the system.
    std::vector<pid_t> found{::getpid()};
    for (std::size_t i = 0; i < found.size(); ++i) {
        std::vector<pid_t> children;
        if (!childrenOf(found[i], children) && i == 0) return below(::getpid(), allProcesses(), leaveOut);
        for (const pid_t child : children)
            if (std::find(leaveOut.begin(), leaveOut.end(), child) == leaveOut.end()) found.push_back(child);
    }
    found.erase(found.begin());
    return found;
}

int endDescendants(std::chrono::milliseconds grace, pid_t killedGroup) {
    std::set<pid_t> ended;
    // Every live process below this one, each noted as ended by the run unless it is of
    // `killedGroup`, which is on its way out already.
    const auto look = [&] {
        const auto all = allProcesses();
        const std::vector<pid_t> alive = live(below(::getpid(), all), all);
        for (const pid_t pid : alive)
            if (killedGroup == 0 || all.at(pid).group != killedGroup) ended.insert(pid);
        return alive;
    };
    std::vector<pid_t> left = look();
    if (!left.empty()) {
        signalAll(left, SIGTERM);
        waitForEnd(left, grace);
    }
    // A process may start others until it is killed: look again until none is left.
    constexpr int kRounds = 10;
    constexpr std::chrono::milliseconds kKillWait{1000};
    for (int round = 0; round < kRounds && !(left = look()).empty(); ++round) {
        signalAll(left, SIGKILL);
        waitForEnd(left, kKillWait);
    }
    reapEnded();
    return static_cast<int>(ended.size());
}

}  // namespace tb::run
