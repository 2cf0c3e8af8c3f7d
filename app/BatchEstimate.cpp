// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/BatchEstimate.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "app/AppText.h"

// The steady clock's epoch is arbitrary, so only differences between two readings mean anything,
// which is all the estimate uses.
int64_t TBatchEstimate::SteadyNowUs() {
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

TBatchEstimate::TBatchEstimate(TClock clock) : clock_(std::move(clock)) {}

// Lengths of 0 or less are stored as 0, the mark of an unknown length. Refused sources enter both
// failed_ and refused_, so Left() nets them out: 3 tasks and 1 refused give Left = 3 + 1 - 0 - 1 -
// 0 = 3.
void TBatchEstimate::Begin(std::vector<int64_t> lengthsUs, int refused) {
    tasks_.assign(lengthsUs.size(), TTask{});
    for (size_t i = 0; i < lengthsUs.size(); ++i) tasks_[i].lengthUs = std::max<int64_t>(lengthsUs[i], 0);
    refused_ = failed_ = std::max(refused, 0);
    done_ = stopped_ = 0;
    paused_ = false;
    runningBeforeUs_ = runningAtReportUs_ = 0;
    // Running time is counted from here, so the batch starts unpaused.
    resumedAtUs_ = clock_();
}

// Reports for an unknown or already ended task are dropped. A later report replaces the earlier
// one, and the converted time stays within 0 to the length: a 70 s report on a 60 s task keeps 60
// s.
void TBatchEstimate::Progress(int task, int64_t outputTimeUs, int64_t totalTimeUs) {
    if (task < 0 || task >= Tasks()) return;
    TTask& t = tasks_[static_cast<size_t>(task)];
    if (t.ended) return;
    if (totalTimeUs > 0) t.lengthUs = totalTimeUs;
    t.convertedUs = std::max<int64_t>(outputTimeUs, 0);
    if (t.lengthUs > 0) t.convertedUs = std::min(t.convertedUs, t.lengthUs);
    // This snapshot pairs the wall time with the converted total that RemainingUs divides by.
    runningAtReportUs_ = RunningUs();
}

// Each task is counted once, thanks to its ended flag. Failed takes precedence over completed.
void TBatchEstimate::Ended(int task, bool completed, bool failed) {
    if (task < 0 || task >= Tasks()) return;
    TTask& t = tasks_[static_cast<size_t>(task)];
    if (t.ended) return;
    t.ended = true;
    if (failed) {
        ++failed_;
    } else if (completed) {
        ++done_;
        t.convertedUs = std::max(t.convertedUs, t.lengthUs);
    } else {
        ++stopped_;
    }
    runningAtReportUs_ = RunningUs();
}

void TBatchEstimate::Pause() {
    if (paused_) return;
    // The running time is frozen here; Resume restarts the clock from this value.
    runningBeforeUs_ = RunningUs();
    paused_ = true;
}

void TBatchEstimate::Resume() {
    if (!paused_) return;
    paused_ = false;
    resumedAtUs_ = clock_();
}

int64_t TBatchEstimate::RunningUs() const {
    return paused_ ? runningBeforeUs_ : runningBeforeUs_ + std::max<int64_t>(clock_() - resumedAtUs_, 0);
}

// Worked example: 10 s of running time at the last report and 20 s of media converted give 0.5 µs
// per media µs. 60 s of media left then makes 30 s, less 2 s spent since that report, so 28 s.
int64_t TBatchEstimate::RemainingUs() const {
    constexpr int64_t kMeasureUs = 1000000;  // speeds measured over less than a second mislead
    int64_t converted = 0, left = 0;
    for (const TTask& t : tasks_) {
        // Ended tasks count too: a done task counts its full length, and a failed or stopped one
        // counts whatever it had reached.
        converted += t.convertedUs;
        if (t.ended) continue;
        if (t.lengthUs <= 0) return -1;
        left += std::max<int64_t>(t.lengthUs - t.convertedUs, 0);
    }
    if (left == 0) return 0;
    if (converted <= 0 || runningAtReportUs_ < kMeasureUs) return -1;
    const double usPerMediaUs = static_cast<double>(runningAtReportUs_) / static_cast<double>(converted);
    // Counted from the last report, the time since then is already spent.
    const double remaining = left * usPerMediaUs - static_cast<double>(RunningUs() - runningAtReportUs_);
    return std::max<int64_t>(static_cast<int64_t>(remaining), 0);
}

std::string RemainingTimeText(int64_t us) {
    // Rounds up, so 1 µs shows as 0:00:01. Hours do not wrap: 3665 s gives 1:01:05, and 100 hours
    // gives 100:00:00.
    const int64_t s = (std::max<int64_t>(us, 0) + 999999) / 1000000;
    char text[32];
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", static_cast<long long>(s / 3600),
                  static_cast<long long>(s / 60 % 60), static_cast<long long>(s % 60));
    return text;
}

std::string BatchSummaryText(const TBatchEstimate& batch) {
    // One text per count, so each takes its language's form for its number.
    std::string text = AppText("BatchEstimate", "%n converted", nullptr, batch.Done()) + ", " +
                       AppText("BatchEstimate", "%n failed", nullptr, batch.Failed());
    if (batch.Stopped() > 0) text += ", " + AppText("BatchEstimate", "%n stopped", nullptr, batch.Stopped());
    return text;
}
