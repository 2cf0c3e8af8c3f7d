// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The whole batch at a glance: jobs done, failed and left, and the time the batch still needs.
//
// The estimate divides the media time still to convert (each job's expected length less what it
// has converted) by the batch's measured speed: media time converted per microsecond of running
// wall time, over the whole batch so far. Time spent paused is not running time. Because the speed
// is the batch's and the work left is counted in media time, a short job after a long one does not
// make the estimate jump, and between two progress reports it counts down with the clock.
//
// Threads: one owner thread (the GUI's). The clock is injected so that tests control time.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class TBatchEstimate {
public:
    using TClock = std::function<int64_t()>;  // microseconds, never going back
    // The steady clock of the system.
    static int64_t SteadyNowUs();

    explicit TBatchEstimate(TClock clock = SteadyNowUs);

    // A new batch; each task's expected media length in microseconds (0 or less: unknown), and the
    // sources that could not even be queued (they count as failed).
    void Begin(std::vector<int64_t> lengthsUs, int refused = 0);
    // A task's progress report: media produced so far and, when known (> 0), its expected length.
    void Progress(int task, int64_t outputTimeUs, int64_t totalTimeUs);
    // A task's end, as the engine tells it: completed without failing is done, failed is failed,
    // the rest was stopped. A done task has converted its whole length.
    void Ended(int task, bool completed, bool failed);
    void Pause();
    void Resume();

    int Tasks() const { return static_cast<int>(tasks_.size()); }
    int Done() const { return done_; }
    int Failed() const { return failed_; }
    int Stopped() const { return stopped_; }
    int Left() const { return Tasks() + refused_ - done_ - failed_ - stopped_; }
    bool Paused() const { return paused_; }
    // Running wall time of the batch so far (paused time excluded).
    int64_t RunningUs() const;
    // Time the batch still needs, or -1 while it cannot be told (nothing measured for a second
    // yet, or a job left of unknown length).
    int64_t RemainingUs() const;

private:
    struct TTask {
        int64_t lengthUs = 0;
        int64_t convertedUs = 0;
        bool ended = false;
    };

    TClock clock_;
    std::vector<TTask> tasks_;
    int refused_ = 0;
    int done_ = 0;
    int failed_ = 0;
    int stopped_ = 0;
    bool paused_ = false;
    int64_t runningBeforeUs_ = 0;  // running time up to the last pause (or the start)
    int64_t resumedAtUs_ = 0;      // clock when the batch began or last resumed
    int64_t runningAtReportUs_ = 0;  // running time when the last report came
};

// "0:01:05": hours, minutes, seconds of a time left (rounded up to whole seconds).
std::string RemainingTimeText(int64_t us);
// "3 converted, 1 failed", with ", 2 stopped" when any was.
std::string BatchSummaryText(const TBatchEstimate& batch);
