// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// When the conversions of a batch start: in which order (the longest first, so that the batch
// does not end on one long job alone on one core) and how many run at once. With a fixed number
// the batch keeps that many running. Left to the program, it starts another job whenever the
// running ones leave cores idle (the process's CPU time over the last second against the cores)
// and the memory the system has free holds the next job's estimate; never more jobs than cores,
// but for the batch's last sound-only jobs: they start together as soon as the first of them may,
// so that they share the cores and end together rather than the last one alone on one core.
//
// Threads: none of its own. One thread (the GUI thread, quillmar-cli's main thread) calls every
// member; the machine's sources are called on that thread too.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// One job as the scheduler weighs it.
struct TSchedulerJob {
    int Task = 0;               // the engine's task index
    int64_t DurationUs = -1;    // what the job converts (trimmed); < 0 unknown
    int Width = 0;              // the source's picture; 0: sound only
    int Height = 0;
    std::string VideoCodec;     // the encoder, as the format names it ("" for sound only)
    int OutputWidth = 0;        // the output's picture when it differs (0: as the source)
    int OutputHeight = 0;
};

// How busy and how full the machine is. The system's by default; tests give their own.
struct TMachineLoad {
    std::function<int64_t()> NowUs;           // a steady clock
    std::function<int64_t()> CpuUs;           // CPU time this process has used, all threads
    std::function<int64_t()> AvailableBytes;  // memory free for use without swapping; < 0 unknown
    int Cores = 1;                            // cores this process may run on
    int64_t ReserveBytes = 0;                 // left free for the rest of the system
};
// This machine: the monotonic clock, CLOCK_PROCESS_CPUTIME_ID, MemAvailable from /proc/meminfo
// (or a tighter cgroup memory limit), the cores of the affinity mask within a cgroup CPU quota.
TMachineLoad SystemMachineLoad();

// Memory a running job is expected to hold at most: a base for the codecs and buffers, plus the
// pictures the decoder's and encoder's threads and look-ahead keep (more for H.264/H.265), at the
// larger of the source's and the output's size.
int64_t JobMemoryEstimate(const TSchedulerJob& job);
// Start positions -> tasks: the most work first (duration x picture size; a job of unknown length
// counts as the longest, sound-only jobs after every video job, the longer first); ties keep the
// list's order.
std::vector<int> LongestFirst(const std::vector<TSchedulerJob>& jobs);

class TBatchScheduler {
public:
    // atOnce > 0: that many at once, in list order when 1; 0: chosen as the batch goes.
    TBatchScheduler(std::vector<TSchedulerJob> jobs, int atOnce, TMachineLoad load);

    // The order the engine starts the tasks in.
    const std::vector<int>& Order() const { return order_; }
    bool Automatic() const { return atOnce_ <= 0; }
    // The most jobs that run at once, but for an automatic batch's last sound-only jobs (no more
    // of them than cores), which start together whatever runs, to end together.
    int Cap() const { return cap_; }

    // How many jobs to start now: at the batch's start (at least one), after a task ended, and on
    // every progress report (the engine's reports come every half second from each running job).
    // The caller starts exactly that many, in Order().
    int StartNow();
    void Ended(int task);
    // A paused batch starts nothing; its idle cores tell nothing either.
    void Pause();
    void Resume();

    int Running() const { return running_; }
    int Started() const { return started_; }

    // The measuring: a start or an end is given this long to settle, then the use is measured
    // over at least the window. A share of the cores idle at or above the threshold is idle.
    static constexpr int64_t kSettleUs = 500000;
    static constexpr int64_t kWindowUs = 1000000;
    static constexpr double kIdleShare = 0.03;

private:
    bool MemoryAllows(const TSchedulerJob& next) const;
    // Cores the running jobs and the next one are expected to keep busy, before any measuring.
    double ExpectedCores(const TSchedulerJob& job) const;
    bool CoresIdle();
    void Changed();

    std::vector<TSchedulerJob> jobs_;  // by task index (the tasks are 0..n-1)
    std::vector<int> order_;
    std::vector<bool> runningTask_;
    std::vector<int64_t> startedAtUs_;  // by task index; when it started
    int atOnce_;
    TMachineLoad load_;
    int cap_ = 1;
    int started_ = 0;
    int running_ = 0;
    int target_ = 1;  // the most at once that measuring (or the fixed number) found useful
    bool paused_ = false;
    bool tailStarted_ = false;  // a sound-only job among the last `Cores` of the order started
    int64_t changedUs_ = 0;
    // CPU samples since the last change (time, CPU time).
    std::vector<std::pair<int64_t, int64_t>> samples_;
};
