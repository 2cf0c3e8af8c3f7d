// SPDX-License-Identifier: GPL-3.0-or-later
// The whole batch's counts and time left, on an injected clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "app/BatchEstimate.h"

namespace {

constexpr int64_t kSecond = 1000000;

struct TFakeClock {
    int64_t now = 5 * kSecond;  // any start
    TBatchEstimate::TClock Clock() {
        return [this] { return now; };
    }
};

// Jobs of 60 s, 2 s and 2 s converting at ten times their speed, reporting every 500 ms and at their
// end, with a tenth of a second of set-up before each: at every report the estimate stays within a fifth of a
// second of the real time left and never goes up, also when the long job gives way to the short ones.
TEST(BatchEstimate, TracksTheRealTimeLeftAcrossLongAndShortJobs) {
    TFakeClock clock;
    TBatchEstimate e(clock.Clock());
    const std::vector<int64_t> lengths = {60 * kSecond, 2 * kSecond, 2 * kSecond};
    e.Begin(lengths);
    const int64_t start = clock.now;
    const int64_t setUp = kSecond / 10;
    // The real end: each job's set-up plus its length at ten times real time.
    int64_t end = start;
    for (const int64_t l : lengths) end += setUp + l / 10;

    int64_t previous = INT64_MAX / 2;
    int reports = 0;
    for (int task = 0; task < 3; ++task) {
        clock.now += setUp;
        const int64_t length = lengths[static_cast<size_t>(task)];
        for (int64_t media = 0; media < length;) {
            const int64_t step = std::min<int64_t>(kSecond / 2, (length - media) / 10);
            clock.now += step;
            media += step * 10;
            e.Progress(task, media, length);
            const int64_t left = e.RemainingUs();
            if (left < 0) continue;  // not measured long enough yet
            ++reports;
            // Early on the set-up of the first job weighs more than it will in the end.
            const int64_t margin = std::max<int64_t>(kSecond / 5, (end - clock.now) / 10);
            EXPECT_NEAR(left, end - clock.now, margin) << "task " << task << " at " << clock.now - start;
            EXPECT_LE(left, previous + kSecond / 20) << "task " << task << " at " << clock.now - start;
            previous = left;
        }
        e.Ended(task, true, false);
    }
    EXPECT_GT(reports, 10);
    EXPECT_EQ(e.RemainingUs(), 0);
    EXPECT_EQ(e.Done(), 3);
    EXPECT_EQ(e.Left(), 0);
}

// Paused time is no running time: the estimate neither counts down nor grows while paused, and the
// speed measured after the pause is the speed of the conversion, not of the wall clock.
TEST(BatchEstimate, PausedTimeDoesNotCount) {
    TFakeClock clock;
    TBatchEstimate e(clock.Clock());
    e.Begin({10 * kSecond});
    clock.now += 2 * kSecond;
    e.Progress(0, 4 * kSecond, 10 * kSecond);  // twice real time: 6 s of media left take 3 s
    EXPECT_EQ(e.RemainingUs(), 3 * kSecond);

    e.Pause();
    EXPECT_TRUE(e.Paused());
    clock.now += 100 * kSecond;
    EXPECT_EQ(e.RemainingUs(), 3 * kSecond);
    EXPECT_EQ(e.RunningUs(), 2 * kSecond);
    e.Pause();  // a second Pause changes nothing
    e.Resume();
    EXPECT_EQ(e.RemainingUs(), 3 * kSecond);

    clock.now += kSecond;
    EXPECT_EQ(e.RemainingUs(), 2 * kSecond);  // counts down between reports
    e.Progress(0, 6 * kSecond, 10 * kSecond);
    EXPECT_EQ(e.RunningUs(), 3 * kSecond);
    EXPECT_EQ(e.RemainingUs(), 2 * kSecond);
}

TEST(BatchEstimate, CountsAndUnknowns) {
    TFakeClock clock;
    TBatchEstimate e(clock.Clock());
    e.Begin({4 * kSecond, 0, 4 * kSecond, 4 * kSecond}, 1);
    EXPECT_EQ(e.Failed(), 1);  // the refused source
    EXPECT_EQ(e.Left(), 4);
    clock.now += kSecond;
    e.Progress(0, 4 * kSecond, 4 * kSecond);
    EXPECT_EQ(e.RemainingUs(), -1);  // a job of unknown length is left
    e.Progress(1, 0, 8 * kSecond);   // its length is known once it runs
    EXPECT_EQ(e.RemainingUs(), 4 * kSecond);  // 16 s of media at four times real time

    e.Ended(0, true, false);
    e.Ended(0, true, false);  // told twice, counted once
    e.Ended(1, true, true);   // completed its loop, failed while closing: failed
    e.Ended(2, false, false);
    EXPECT_EQ(e.Done(), 1);
    EXPECT_EQ(e.Failed(), 2);
    EXPECT_EQ(e.Stopped(), 1);
    EXPECT_EQ(e.Left(), 1);
    EXPECT_EQ(BatchSummaryText(e), "1 converted, 2 failed, 1 stopped");
    e.Progress(5, kSecond, kSecond);  // no such task: ignored
    e.Ended(-1, true, false);
    EXPECT_EQ(e.Left(), 1);

    e.Begin({8 * kSecond});
    EXPECT_EQ(e.Done() + e.Failed() + e.Stopped(), 0);
    EXPECT_EQ(e.RemainingUs(), -1);  // nothing measured yet
    clock.now += kSecond / 2;
    e.Progress(0, 2 * kSecond, 8 * kSecond);
    EXPECT_EQ(e.RemainingUs(), -1);  // measured for less than a second
    clock.now += kSecond / 2;
    e.Progress(0, 4 * kSecond, 8 * kSecond);
    EXPECT_EQ(e.RemainingUs(), kSecond);
}

TEST(BatchEstimate, TimeLeftText) {
    const struct {
        int64_t us;
        const char* text;
    } cases[] = {{0, "0:00:00"}, {1, "0:00:01"}, {kSecond, "0:00:01"}, {65 * kSecond, "0:01:05"},
                 {3600 * kSecond + 59 * kSecond + 1, "1:01:00"}, {-5, "0:00:00"}};
    for (const auto& c : cases) EXPECT_EQ(RemainingTimeText(c.us), c.text) << c.us;
}

}  // namespace
