#pragma once
// Watches the bench's exchange directory from a thread of its own and measures the bench from
// the outside, as a controller would see it: every new inp.txt is one cycle,
// and an out.txt put in place is timed until the bench deletes it. The bench is never called
// from this thread; when the measurement is done, `stopBench` is asked to close it.

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "exchange/directory_watcher.h"
#include "exchange/file_replacer.h"
#include "tools/pacing_probe/duration_histogram.h"
#include "tools/pacing_probe/process_usage.h"

namespace tb::probe {

struct Plan {
    int periodMs = 10;        // the speed control's value, what a cycle should last
    double seconds = 10;      // measure for this long after the first cycle ...
    long cycles = 0;          // ... or, when not 0, for this many cycle periods
    bool writeOutputs = true; // play a controller that writes out.txt every few cycles
};

struct Measurements {
    bool ok = false;
    std::string failure;  // why nothing could be measured, when !ok

    double startupSeconds = 0;          // from the probe's start to the first cycle
    double wallSeconds = 0;             // from the first cycle to the end
    DurationHistogram periodsMs;        // between consecutive cycles
    DurationHistogram reactionsMs;      // from out.txt in place to its deletion
    int missedReactions = 0;            // out.txt still there after a second
    Seconds processCpu{0};              // whole process, first cycle to the end
    Seconds watcherCpu{0};              // this watcher's share of it
    long long storageBytes = 0;         // sent to storage, first cycle to the end
    long rssStartKiB = 0;               // at the first cycle, start-up done
    long rssEndKiB = 0;
    long heapEndKiB = 0;                // malloc'ed and in use at the end
    long rssPeakKiB = 0;
    struct Sample {
        double atSeconds;  // since the first cycle
        long rssKiB;
        long heapKiB;
    };
    std::vector<Sample> samples;        // one a second, room made for all of them at the start
    bool eventsLost = false;            // the kernel's event queue overflowed
};

class ExchangeWatcher {
public:
    ExchangeWatcher(std::filesystem::path directory, Plan plan, std::function<void()> stopBench);
    ~ExchangeWatcher();
    ExchangeWatcher(const ExchangeWatcher&) = delete;
    ExchangeWatcher& operator=(const ExchangeWatcher&) = delete;

    // Starts watching before the bench runs, so that its first cycle is seen; start-up is timed
    // from `processStart`. False when the directory cannot be watched.
    bool start(std::chrono::steady_clock::time_point processStart);
    // Ends the watch (if the bench stopped first) and waits for the thread.
    void stop();
    // Valid after stop().
    const Measurements& results() const { return m_; }

private:
    using Clock = std::chrono::steady_clock;

    void watch();
    void handleEvent(ExchangeEvent e, Clock::time_point now);
    void onCycle(Clock::time_point now);
    void onOutputDeleted(Clock::time_point now);
    void writeOutputFile(Clock::time_point now);
    void scheduleNextWrite(Clock::time_point now);
    bool measurementDone(Clock::time_point now) const;
    void finish(Clock::time_point now);

    std::filesystem::path directory_;
    Plan plan_;
    std::function<void()> stopBench_;
    FileReplacer output_;
    std::unique_ptr<DirectoryWatcher> files_;
    int wakeFd_ = -1;
    std::thread thread_;
    Measurements m_;

    Clock::time_point processStart_{};
    Clock::time_point watchStart_{};
    Clock::time_point firstCycle_{};
    Clock::time_point lastCycle_{};
    long cyclesSeen_ = 0;
    Clock::time_point nextWrite_ = Clock::time_point::max();
    Clock::time_point pendingSince_ = Clock::time_point::max();  // out.txt in place, not yet deleted
    Clock::time_point nextRssSample_ = Clock::time_point::max();
    Seconds cpuAtFirstCycle_{0};
    Seconds watcherCpuAtFirstCycle_{0};
    long long storageAtFirstCycle_ = 0;
    std::mt19937 random_{20260101};  // a fixed seed: runs differ only by the bench
};

}  // namespace tb::probe
