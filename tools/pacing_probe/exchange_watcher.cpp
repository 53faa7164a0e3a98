/*
 * Measures a running bench from a thread of its own, by the files the bench exchanges and by the
 * process's memory, CPU time and storage writes. start() sets up the file watch and launches
 * watch(), which sleeps until an event or the nearest deadline and passes file events to
 * handleEvent(). The first cycle sets the baselines that finish() later subtracts. The thread
 * fills m_ without a lock, so its figures are settled only once stop() has joined the thread.
 */
#include "tools/pacing_probe/exchange_watcher.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "exchange/exchange_names.h"
#include "exchange/out_field.h"

namespace tb::probe {
namespace {

using namespace std::chrono_literals;

constexpr auto kStartupTimeout = 30s;    // no cycle by then: the bench does not run
constexpr auto kReactionTimeout = 1s;    // out.txt not deleted by then: counted as missed
constexpr auto kRssSampleEvery = 1s;
constexpr int kOutputCommand = 0;  // all OUT bits clear: the tracker stays where it is

double msBetween(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

}  // namespace

// output_ is built from the member directory_, since the parameter has been moved from by then;
// directory_ must therefore stay declared before output_.
ExchangeWatcher::ExchangeWatcher(std::filesystem::path directory, Plan plan, std::function<void()> stopBench)
    : directory_(std::move(directory)),
      plan_(plan),
      stopBench_(std::move(stopBench)),
      output_(directory_, kOutputFileName) {}

// The thread polls wakeFd_, so it must be joined before the descriptor is closed.
ExchangeWatcher::~ExchangeWatcher() {
    stop();
    if (wakeFd_ >= 0) ::close(wakeFd_);
}

bool ExchangeWatcher::start(Clock::time_point processStart) {
    processStart_ = processStart;
    wakeFd_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (wakeFd_ < 0) {
        m_.failure = std::string("cannot watch files: ") + std::strerror(errno);
        return false;
    }
    // A cycle ends with inp.txt put in place; out.txt leaves by deletion.
    files_ = std::make_unique<DirectoryWatcher>(directory_, DirectoryWatcher::Inputs | DirectoryWatcher::OutputRemovals);
    if (!files_->isValid()) {
        m_.failure = files_->error();
        return false;
    }
    // All the room the samples need, taken and touched before the bench starts.
    const double expectedSeconds = plan_.cycles > 0 ? plan_.cycles * plan_.periodMs / 1000.0 * 2 : plan_.seconds;
    m_.samples.resize(static_cast<std::size_t>(expectedSeconds / Seconds(kRssSampleEvery).count()) + 16);
    m_.samples.clear();  // the room stays, and its pages are already in memory
    watchStart_ = Clock::now();
    thread_ = std::thread([this] { watch(); });
    return true;
}

// Does nothing when no thread runs, so a second call or a failed start() is harmless. It must not
// be called from within stopBench_, which runs on the watcher thread: a thread cannot join itself.
void ExchangeWatcher::stop() {
    if (!thread_.joinable()) return;
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto written = ::write(wakeFd_, &one, sizeof one);
    thread_.join();
}

void ExchangeWatcher::watch() {
    // Sleeps in poll() until a file event, a due write or sample, or the end: never spins.
    for (;;) {
        const auto now = Clock::now();
        const auto startupDeadline = cyclesSeen_ == 0 ? watchStart_ + kStartupTimeout : Clock::time_point::max();
        // time_point::max() stands for "not set". It is passed on as it is, because adding the
        // timeout to it would overflow.
        const auto reactionDeadline =
            pendingSince_ == Clock::time_point::max() ? pendingSince_ : pendingSince_ + kReactionTimeout;
        const auto endDeadline = cyclesSeen_ > 0 && plan_.cycles == 0
                                     ? firstCycle_ + std::chrono::duration_cast<Clock::duration>(Seconds{plan_.seconds})
                                     : Clock::time_point::max();
        const auto wakeAt = std::min({startupDeadline, reactionDeadline, endDeadline, nextWrite_, nextRssSample_});
        int timeoutMs = -1;
        if (wakeAt != Clock::time_point::max()) {
            // Rounded up, so that poll() does not return just short of the deadline: 0.4 ms left
            // waits 1 ms, where rounding down would give 0 and a busy loop. A deadline already
            // past gives 0, and a wait over a minute simply goes round again.
            const auto wait = std::chrono::ceil<std::chrono::milliseconds>(wakeAt - now);
            timeoutMs = static_cast<int>(std::clamp<std::chrono::milliseconds::rep>(wait.count(), 0, 60'000));
        }

        pollfd fds[] = {{files_->fd(), POLLIN, 0}, {wakeFd_, POLLIN, 0}};
        // After EINTR both revents are still zero, so the turn goes on to check the deadlines
        // only.
        if (::poll(fds, 2, timeoutMs) < 0 && errno != EINTR) {
            m_.failure = std::string("poll failed: ") + std::strerror(errno);
            return;
        }
        const auto woke = Clock::now();
        if (fds[1].revents & POLLIN) {  // the bench ended before the measurement did
            if (m_.failure.empty()) m_.failure = "the bench stopped before the measurement was done";
            return;
        }
        if (fds[0].revents & POLLIN) files_->readEvents([&](ExchangeEvent e) { handleEvent(e, woke); });

        // The deadline dates from before the sleep, so cyclesSeen_ is tested again: the first
        // cycle may have been handled just above. The reaction check below tests pendingSince_
        // again for the same reason.
        if (cyclesSeen_ == 0 && woke >= startupDeadline) {
            m_.failure = "no cycle within 30 s: inp.txt was never written";
            stopBench_();
            return;
        }
        if (pendingSince_ != Clock::time_point::max() && woke >= reactionDeadline) {
            ++m_.missedReactions;
            pendingSince_ = Clock::time_point::max();
            scheduleNextWrite(woke);
        }
        if (woke >= nextWrite_) writeOutputFile(woke);
        if (woke >= nextRssSample_) {
            m_.samples.push_back({std::chrono::duration<double>(woke - firstCycle_).count(), residentKiB(), heapInUseKiB()});
            // Stepped from the planned time, not from woke, so late wake-ups do not add up.
            nextRssSample_ += kRssSampleEvery;
        }
        if (measurementDone(woke)) {
            // The closing figures are taken before the bench is told to stop, so its shutdown is
            // not counted.
            finish(woke);
            stopBench_();
            return;
        }
    }
}

void ExchangeWatcher::handleEvent(ExchangeEvent e, Clock::time_point now) {
    switch (e) {
        case ExchangeEvent::InputsPut: onCycle(now); return;
        case ExchangeEvent::OutputGone: onOutputDeleted(now); return;
        // Only noted; the measurement goes on.
        case ExchangeEvent::EventsLost: m_.eventsLost = true; return;
        case ExchangeEvent::OutputCreated:
        case ExchangeEvent::OutputMovedIn:
        case ExchangeEvent::OutputClosed:
        case ExchangeEvent::DirectoryGone: return;
    }
}

void ExchangeWatcher::onCycle(Clock::time_point now) {
    // The first cycle has no predecessor, so it gives baselines instead of a period: n cycles make
    // n - 1 periods.
    if (cyclesSeen_++ == 0) {
        firstCycle_ = now;
        m_.startupSeconds = std::chrono::duration<double>(now - processStart_).count();
        m_.rssStartKiB = residentKiB();
        cpuAtFirstCycle_ = processCpuTime();
        watcherCpuAtFirstCycle_ = threadCpuTime();
        storageAtFirstCycle_ = storageWrittenBytes();
        nextRssSample_ = now + kRssSampleEvery;
        if (plan_.writeOutputs) scheduleNextWrite(now);
    } else {
        m_.periodsMs.add(msBetween(lastCycle_, now));
    }
    lastCycle_ = now;
}

void ExchangeWatcher::onOutputDeleted(Clock::time_point now) {
    // A deletion with no write pending is ignored, such as one that comes after the write was
    // already counted as missed.
    if (pendingSince_ == Clock::time_point::max()) return;
    m_.reactionsMs.add(msBetween(pendingSince_, now));
    pendingSince_ = Clock::time_point::max();
    scheduleNextWrite(now);
}

// A random wait of one to two periods puts each new file at a random point of the cycle.
void ExchangeWatcher::scheduleNextWrite(Clock::time_point now) {
    std::uniform_real_distribution<double> periods(1.0, 2.0);
    // With a period of 100 ms the wait lies between 100 and 200 ms.
    const std::chrono::duration<double, std::milli> wait(periods(random_) * plan_.periodMs);
    nextWrite_ = now + std::chrono::duration_cast<Clock::duration>(wait);
}

// The whole file appears at once: written under another name, then put in place.
void ExchangeWatcher::writeOutputFile(Clock::time_point) {
    // Unset while a file is out, so at most one waits for its reaction; its deletion or the
    // timeout schedules the next.
    nextWrite_ = Clock::time_point::max();
    // The clock starts once the file is in place. The deletion is read on a later turn of this
    // same thread, so pendingSince_ is set by then.
    if (output_.replace(commandFileText(kOutputCommand)).done()) pendingSince_ = Clock::now();
}

bool ExchangeWatcher::measurementDone(Clock::time_point now) const {
    if (cyclesSeen_ == 0) return false;
    // Counts periods, so a plan of 100 cycles ends at the 101st inp.txt.
    if (plan_.cycles > 0) return static_cast<long>(m_.periodsMs.count()) >= plan_.cycles;
    return now - firstCycle_ >= std::chrono::duration_cast<Clock::duration>(Seconds{plan_.seconds});
}

void ExchangeWatcher::finish(Clock::time_point now) {
    m_.wallSeconds = std::chrono::duration<double>(now - firstCycle_).count();
    m_.processCpu = processCpuTime() - cpuAtFirstCycle_;
    // threadCpuTime() must be read on the same thread both times; onCycle() and finish() both run
    // on the watcher's.
    m_.watcherCpu = threadCpuTime() - watcherCpuAtFirstCycle_;
    m_.storageBytes = storageWrittenBytes() - storageAtFirstCycle_;
    m_.rssEndKiB = residentKiB();
    m_.heapEndKiB = heapInUseKiB();
    m_.rssPeakKiB = peakResidentKiB();
    if (m_.periodsMs.count() < 2) {
        m_.failure = "fewer than three cycles seen";
    } else if (plan_.writeOutputs && m_.reactionsMs.count() == 0) {
        m_.failure = "the bench never deleted out.txt";
    } else {
        m_.ok = true;
    }
}

}  // namespace tb::probe
