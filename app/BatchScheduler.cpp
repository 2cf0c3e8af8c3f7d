// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/BatchScheduler.h"

#include <time.h>

#include <algorithm>
#include <cctype>
#include <numeric>

#include "base/SystemResources.h"

namespace {

int64_t ClockUs(clockid_t clock) {
    timespec ts{};
    if (::clock_gettime(clock, &ts) != 0) return 0;
    return static_cast<int64_t>(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}

bool IsH26x(const std::string& codec) {
    std::string c = codec;
    std::transform(c.begin(), c.end(), c.begin(), [](unsigned char ch) { return std::tolower(ch); });
    return c.find("264") != std::string::npos || c.find("265") != std::string::npos ||
           c.find("hevc") != std::string::npos || c.find("avc") != std::string::npos;
}

bool SoundOnly(const TSchedulerJob& job) { return job.Width <= 0 || job.Height <= 0; }

}  // namespace

TMachineLoad SystemMachineLoad() {
    TMachineLoad load;
    load.NowUs = [] { return ClockUs(CLOCK_MONOTONIC); };
    load.CpuUs = [] { return ClockUs(CLOCK_PROCESS_CPUTIME_ID); };
    load.AvailableBytes = AvailableMemoryBytes;
    load.Cores = UsableCores();
    // What the desktop and the page cache need to keep the system from swapping.
    const int64_t total = TotalMemoryBytes();
    load.ReserveBytes = std::max<int64_t>(256LL << 20, total > 0 ? total / 20 : 0);
    return load;
}

int64_t JobMemoryEstimate(const TSchedulerJob& job) {
    constexpr int64_t kBase = 48LL << 20;  // codecs, packet queues, the muxer's buffers
    if (SoundOnly(job)) return kBase;
    const int64_t pixels = std::max(int64_t{job.Width} * job.Height, int64_t{job.OutputWidth} * job.OutputHeight);
    const int64_t picture = pixels * 3 / 2;  // 4:2:0
    // The decoder's frame threads and the queue to the encoder hold about 16 pictures; an H.264
    // or H.265 encoder keeps its look-ahead and reference pictures at about twice their size.
    const int64_t held = IsH26x(job.VideoCodec) ? 16 + 80 : 16 + 8;
    return kBase + picture * held;
}

std::vector<int> LongestFirst(const std::vector<TSchedulerJob>& jobs) {
    std::vector<int> order(jobs.size());
    std::iota(order.begin(), order.end(), 0);
    // Rank: unknown length first, then video by duration x pixels, then sound by duration.
    const auto key = [&](int i) {
        const TSchedulerJob& j = jobs[static_cast<size_t>(i)];
        if (j.DurationUs < 0) return std::pair<int, double>(2, 0.0);
        if (SoundOnly(j)) return std::pair<int, double>(0, double(j.DurationUs));
        return std::pair<int, double>(1, double(j.DurationUs) * j.Width * j.Height);
    };
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return key(a) > key(b); });
    std::vector<int> tasks;
    for (const int i : order) tasks.push_back(jobs[static_cast<size_t>(i)].Task);
    return tasks;
}

TBatchScheduler::TBatchScheduler(std::vector<TSchedulerJob> jobs, int atOnce, TMachineLoad load)
    : atOnce_(atOnce), load_(std::move(load)) {
    std::sort(jobs.begin(), jobs.end(), [](const TSchedulerJob& a, const TSchedulerJob& b) { return a.Task < b.Task; });
    jobs_ = std::move(jobs);
    runningTask_.assign(jobs_.size(), false);
    startedAtUs_.assign(jobs_.size(), 0);
    if (atOnce_ == 1) {
        for (const TSchedulerJob& j : jobs_) order_.push_back(j.Task);
    } else {
        order_ = LongestFirst(jobs_);
    }
    // One job per core at most: each keeps at least one core busy, and more would only add the
    // memory of waiting jobs.
    load_.Cores = std::max(load_.Cores, 1);
    cap_ = atOnce_ > 0 ? atOnce_ : load_.Cores;
    target_ = atOnce_ > 0 ? atOnce_ : 1;
}

double TBatchScheduler::ExpectedCores(const TSchedulerJob& job) const {
    // Sound converts on one thread; a picture's decoder and encoder threads take every core.
    return SoundOnly(job) ? 1.0 : double(load_.Cores);
}

bool TBatchScheduler::MemoryAllows(const TSchedulerJob& next) const {
    if (!load_.AvailableBytes) return true;
    int64_t available = load_.AvailableBytes();
    if (available < 0) return true;  // not known: the cores decide alone
    // Jobs that started a moment ago have not reached their size yet.
    const int64_t now = load_.NowUs ? load_.NowUs() : 0;
    for (size_t t = 0; t < jobs_.size(); ++t)
        if (runningTask_[t] && now - startedAtUs_[t] < kSettleUs + kWindowUs) available -= JobMemoryEstimate(jobs_[t]);
    return available - load_.ReserveBytes >= JobMemoryEstimate(next);
}

void TBatchScheduler::Changed() {
    changedUs_ = load_.NowUs ? load_.NowUs() : 0;
    samples_.clear();
}

bool TBatchScheduler::CoresIdle() {
    if (!load_.NowUs || !load_.CpuUs) return false;
    const int64_t now = load_.NowUs();
    if (now - changedUs_ < kSettleUs) return false;
    const int64_t cpu = load_.CpuUs();
    samples_.emplace_back(now, cpu);
    // The newest sample at least a window old, taken after the settling.
    const std::pair<int64_t, int64_t>* from = nullptr;
    for (const auto& s : samples_)
        if (now - s.first >= kWindowUs) from = &s;
    if (!from) return false;
    const double used = double(cpu - from->second) / double(now - from->first);  // in cores
    // Only the last window matters: older samples go.
    samples_.erase(samples_.begin(), samples_.begin() + (from - samples_.data()));
    return load_.Cores - used >= kIdleShare * load_.Cores;
}

int TBatchScheduler::StartNow() {
    if (paused_) return 0;
    int count = 0;
    double expected = 0;
    for (size_t t = 0; t < jobs_.size(); ++t)
        if (runningTask_[t]) expected += ExpectedCores(jobs_[t]);
    bool measured = false;
    const int total = static_cast<int>(order_.size());
    while (started_ + count < total) {
        const int task = order_[static_cast<size_t>(started_ + count)];
        const TSchedulerJob& next = jobs_[static_cast<size_t>(task)];
        const int running = running_ + count;
        // The last sound-only jobs go together once the first of them may: sharing the cores,
        // they end together instead of the last one alone on one core.
        const bool joinsTail = Automatic() && tailStarted_ && SoundOnly(next);
        if (running >= cap_ && !joinsTail) break;
        bool start = running == 0 || running < target_ || joinsTail;
        if (!start && Automatic()) {
            // Before any measuring: jobs that together fit the cores (sound-only ones) go at once.
            start = expected + ExpectedCores(next) <= load_.Cores + 1e-9;
            // Otherwise one more only when the cores were seen idle with these jobs running.
            if (!start && count == 0 && !measured) {
                measured = true;
                start = CoresIdle();
            }
        }
        // Memory is short: the running ones go on alone (with none running, one has to). A
        // fixed number is the user's choice.
        if (!start || (Automatic() && running > 0 && !MemoryAllows(next))) break;
        runningTask_[static_cast<size_t>(task)] = true;
        startedAtUs_[static_cast<size_t>(task)] = load_.NowUs ? load_.NowUs() : 0;
        expected += ExpectedCores(next);
        ++count;
        if (!joinsTail) target_ = std::max(target_, running + 1);
        if (started_ + count > total - load_.Cores && SoundOnly(next)) tailStarted_ = true;
    }
    if (count > 0) {
        started_ += count;
        running_ += count;
        Changed();
    }
    return count;
}

void TBatchScheduler::Ended(int task) {
    if (task < 0 || task >= static_cast<int>(jobs_.size()) || !runningTask_[static_cast<size_t>(task)]) return;
    runningTask_[static_cast<size_t>(task)] = false;
    --running_;
    Changed();
}

void TBatchScheduler::Pause() { paused_ = true; }

void TBatchScheduler::Resume() {
    paused_ = false;
    Changed();
}
