// SPDX-License-Identifier: GPL-3.0-or-later
// The batch scheduler's choices against a fake clock, a fake CPU-time counter and fake free
// memory: the order jobs start in, when a further job starts (idle cores, enough memory), the
// cap, pausing, and a fixed number at once.
#include <gtest/gtest.h>

#include <vector>

#include "app/BatchScheduler.h"

namespace {

constexpr int64_t kMiB = 1LL << 20;
constexpr int64_t kSecond = 1000000;

// A machine whose clock, CPU time and free memory the test moves.
struct FakeMachine {
    int64_t now = 1000 * kSecond;
    int64_t cpu = 0;
    int64_t available = 16384 * kMiB;
    int cores = 2;
    int64_t reserve = 256 * kMiB;

    TMachineLoad Load() {
        TMachineLoad load;
        load.NowUs = [this] { return now; };
        load.CpuUs = [this] { return cpu; };
        load.AvailableBytes = [this] { return available; };
        load.Cores = cores;
        load.ReserveBytes = reserve;
        return load;
    }
    // Time passes with `busy` cores' worth of this process's threads running.
    void Run(int64_t us, double busy) {
        now += us;
        cpu += static_cast<int64_t>(us * busy);
    }
};

TSchedulerJob Video(int task, int seconds, int width, int height, const char* codec = "libx264") {
    TSchedulerJob job;
    job.Task = task;
    job.DurationUs = seconds < 0 ? -1 : seconds * kSecond;
    job.Width = width;
    job.Height = height;
    job.VideoCodec = codec;
    return job;
}
TSchedulerJob Sound(int task, int seconds) { return Video(task, seconds, 0, 0, ""); }

// Progress reports every half second for `us`, with `busy` cores in use; how many jobs the
// scheduler started meanwhile.
int Report(TBatchScheduler& s, FakeMachine& m, int64_t us, double busy) {
    int started = 0;
    for (int64_t t = 0; t < us; t += kSecond / 2) {
        m.Run(kSecond / 2, busy);
        started += s.StartNow();
    }
    return started;
}

}  // namespace

TEST(BatchScheduler, LongestJobsStartFirstSoundOnlyJobsLast) {
    const struct {
        const char* name;
        std::vector<TSchedulerJob> jobs;
        std::vector<int> order;
    } cases[] = {
        {"the mixed batch",
         {Sound(0, 60), Video(1, 20, 1280, 720), Video(2, 20, 1920, 1080), Sound(3, 60), Video(4, 20, 1920, 1080),
          Video(5, 20, 1280, 720), Sound(6, 60), Sound(7, 60)},
         {2, 4, 1, 5, 0, 3, 6, 7}},
        // A 10 s 1080p job outweighs a 20 s 720p one (2.07 M x 10 > 0.92 M x 20); a job of
        // unknown length may be the longest of all; the longer sound first.
        {"length times picture",
         {Sound(0, 30), Video(1, 20, 1280, 720), Video(2, 10, 1920, 1080), Video(3, -1, 640, 480, "mpeg4"), Sound(4, 90)},
         {3, 2, 1, 4, 0}},
        {"ties keep the list's order", {Sound(0, 5), Sound(1, 5), Sound(2, 5)}, {0, 1, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LongestFirst(c.jobs), c.order);
        FakeMachine m;
        EXPECT_EQ(TBatchScheduler(c.jobs, 0, m.Load()).Order(), c.order);
        EXPECT_EQ(TBatchScheduler(c.jobs, 2, m.Load()).Order(), c.order);
    }
    // One at a time keeps the list's order: nothing would end sooner.
    FakeMachine m;
    EXPECT_EQ(TBatchScheduler({Sound(0, 5), Video(1, 20, 1920, 1080)}, 1, m.Load()).Order(), (std::vector<int>{0, 1}));
}

// One video job fills the cores but for a few per cent: a second starts once a whole second,
// after the first had half a second to settle, showed that; a busy machine never gets one.
TEST(BatchScheduler, SecondJobStartsWhenACoreIdlesNotWhileTheCoresAreBusy) {
    const std::vector<TSchedulerJob> jobs = {Video(0, 20, 1920, 1080), Video(1, 20, 1920, 1080), Video(2, 20, 1280, 720)};
    {
        SCOPED_TRACE("busy");
        FakeMachine m;
        TBatchScheduler s(jobs, 0, m.Load());
        EXPECT_EQ(s.StartNow(), 1);
        EXPECT_EQ(Report(s, m, 30 * kSecond, 1.98), 0);  // 1 % idle: below the threshold
        EXPECT_EQ(s.Running(), 1);
    }
    {
        SCOPED_TRACE("a core 8 % idle");
        FakeMachine m;
        TBatchScheduler s(jobs, 0, m.Load());
        EXPECT_EQ(s.StartNow(), 1);
        // Settling (0.5 s) plus a whole window (1 s) of measuring: not before 1.5 s.
        EXPECT_EQ(Report(s, m, kSecond, 1.84), 0);
        EXPECT_EQ(Report(s, m, kSecond, 1.84), 1);
        EXPECT_EQ(s.Running(), 2);
        EXPECT_EQ(s.Started(), 2);
    }
    {
        SCOPED_TRACE("idle only before the settling ends");
        FakeMachine m;
        TBatchScheduler s(jobs, 0, m.Load());
        EXPECT_EQ(s.StartNow(), 1);
        m.Run(kSecond / 2, 0.2);  // opening the files: little CPU yet
        EXPECT_EQ(s.StartNow(), 0);
        EXPECT_EQ(Report(s, m, 10 * kSecond, 2.0), 0);
    }
}

// The next job's estimate must fit into the free memory beside the reserve; while it does not,
// idle cores start nothing, and the job goes once memory is free again.
TEST(BatchScheduler, NoFurtherJobWhileMemoryIsShort) {
    const std::vector<TSchedulerJob> jobs = {Video(0, 20, 1920, 1080), Video(1, 20, 1920, 1080)};
    FakeMachine m;
    const int64_t need = JobMemoryEstimate(jobs[1]);
    EXPECT_GT(need, JobMemoryEstimate(Video(9, 20, 1920, 1080, "mpeg4")));  // H.264 keeps more pictures
    EXPECT_GT(JobMemoryEstimate(Video(9, 20, 1920, 1080, "mpeg4")), JobMemoryEstimate(Sound(9, 20)));
    // A picture scaled up on the way holds the output's size.
    TSchedulerJob upscaled = Video(9, 20, 640, 480);
    upscaled.OutputWidth = 1920;
    upscaled.OutputHeight = 1080;
    EXPECT_EQ(JobMemoryEstimate(upscaled), need);
    m.available = need + m.reserve - 1;
    TBatchScheduler s(jobs, 0, m.Load());
    EXPECT_EQ(s.StartNow(), 1);  // the first always goes: one at a time is the least a batch does
    EXPECT_EQ(Report(s, m, 10 * kSecond, 1.0), 0);
    m.available = need + m.reserve;
    EXPECT_EQ(Report(s, m, kSecond, 1.0), 1);

    // Sound-only jobs that would fit the cores together still wait for memory; a job that just
    // started counts with its whole estimate, as it has not grown to it yet.
    FakeMachine small;
    small.available = small.reserve + JobMemoryEstimate(Sound(0, 60)) * 3 / 2;
    TBatchScheduler sound({Sound(0, 60), Sound(1, 60), Sound(2, 60)}, 0, small.Load());
    EXPECT_EQ(sound.StartNow(), 1);
    EXPECT_EQ(sound.StartNow(), 0);
    small.Run(2 * kSecond, 1.0);
    EXPECT_EQ(sound.StartNow(), 1);
}

// Never more jobs than cores, however idle they look; sound-only jobs (one core each) start
// together at once, and a job that ends is replaced at once.
TEST(BatchScheduler, NeverMoreJobsThanTheCap) {
    for (const int cores : {1, 2, 4}) {
        SCOPED_TRACE(std::to_string(cores) + " cores");
        FakeMachine m;
        m.cores = cores;
        std::vector<TSchedulerJob> jobs;
        for (int t = 0; t < 6; ++t) jobs.push_back(Video(t, 20, 1280, 720));
        TBatchScheduler s(jobs, 0, m.Load());
        EXPECT_EQ(s.Cap(), cores);
        EXPECT_EQ(s.StartNow(), 1);
        for (int i = 0; i < 40; ++i) {
            Report(s, m, kSecond / 2, 0.5);  // nearly every core idle all along
            EXPECT_LE(s.Running(), cores);
        }
        EXPECT_EQ(s.Running(), cores);
        s.Ended(s.Order()[0]);
        EXPECT_EQ(s.StartNow(), 1);  // the ended job's place
        EXPECT_EQ(s.Running(), cores);
    }
    FakeMachine m;
    TBatchScheduler sound({Sound(0, 60), Sound(1, 60), Sound(2, 60), Sound(3, 60)}, 0, m.Load());
    EXPECT_EQ(sound.StartNow(), 2);
    EXPECT_EQ(Report(sound, m, 5 * kSecond, 1.0), 0);
    sound.Ended(1);
    sound.Ended(0);
    EXPECT_EQ(sound.StartNow(), 2);
    EXPECT_EQ(sound.StartNow(), 0);  // none left
}

// The batch's last sound-only jobs (as many as cores) start together once the first of them
// may: beside the one still running they share the cores and end together. Video jobs, which
// fill the cores alone, never go beyond the cap, and memory still decides.
TEST(BatchScheduler, LastSoundJobsStartTogether) {
    std::vector<TSchedulerJob> sounds;
    for (int t = 0; t < 8; ++t) sounds.push_back(Sound(t, 60));
    FakeMachine m;
    TBatchScheduler s(sounds, 0, m.Load());
    EXPECT_EQ(s.StartNow(), 2);
    for (int ended = 0; ended < 5; ++ended) {  // the first five end one by one
        s.Ended(s.Order()[static_cast<size_t>(ended)]);
        EXPECT_EQ(s.StartNow(), ended < 4 ? 1 : 2) << "after " << ended + 1 << " ended";
    }
    EXPECT_EQ(s.Running(), 3);
    EXPECT_EQ(s.Started(), 8);

    // Three sound jobs on two cores: all three at once.
    TBatchScheduler three({Sound(0, 60), Sound(1, 60), Sound(2, 60)}, 0, m.Load());
    EXPECT_EQ(three.StartNow(), 3);

    // A tail of video jobs keeps the cap.
    TBatchScheduler video({Video(0, 20, 1280, 720), Video(1, 20, 1280, 720), Video(2, 20, 1280, 720)}, 0, m.Load());
    EXPECT_EQ(video.StartNow(), 1);
    EXPECT_EQ(Report(video, m, 3 * kSecond, 1.0), 1);
    video.Ended(video.Order()[0]);
    EXPECT_EQ(video.StartNow(), 1);
    EXPECT_EQ(video.Running(), 2);

    // Memory for one more only: the tail waits for it.
    FakeMachine small;
    small.available = small.reserve + JobMemoryEstimate(Sound(0, 60)) * 5 / 2;
    TBatchScheduler tight({Sound(0, 60), Sound(1, 60), Sound(2, 60)}, 0, small.Load());
    EXPECT_EQ(tight.StartNow(), 2);
    EXPECT_EQ(tight.Running(), 2);

    // A fixed number is kept to.
    TBatchScheduler fixed({Sound(0, 60), Sound(1, 60), Sound(2, 60)}, 2, m.Load());
    EXPECT_EQ(fixed.StartNow(), 2);
}

// A paused batch uses no CPU: that is no reason to start more, neither while paused nor from
// the samples across the pause once resumed.
TEST(BatchScheduler, PauseStartsNothingAndResumeMeasuresAfresh) {
    FakeMachine m;
    TBatchScheduler s({Video(0, 20, 1920, 1080), Video(1, 20, 1920, 1080), Sound(2, 60)}, 0, m.Load());
    EXPECT_EQ(s.StartNow(), 1);
    Report(s, m, kSecond, 2.0);
    s.Pause();
    EXPECT_EQ(Report(s, m, 10 * kSecond, 0.0), 0);
    s.Ended(0);
    EXPECT_EQ(s.StartNow(), 0);  // not even the ended job's place while paused
    s.Resume();
    EXPECT_EQ(s.StartNow(), 1);  // nothing runs: the next goes
    EXPECT_EQ(Report(s, m, kSecond, 2.0), 0);
}

// A fixed number starts that many at once and replaces each ended job, whatever the load.
TEST(BatchScheduler, FixedNumberKeepsThatManyRunning) {
    FakeMachine m;
    m.available = 0;  // memory is the user's choice here
    TBatchScheduler s({Video(0, 20, 1920, 1080), Video(1, 20, 1920, 1080), Sound(2, 60), Sound(3, 60)}, 2, m.Load());
    EXPECT_FALSE(s.Automatic());
    EXPECT_EQ(s.StartNow(), 2);
    EXPECT_EQ(Report(s, m, 5 * kSecond, 0.1), 0);
    s.Ended(1);
    EXPECT_EQ(s.StartNow(), 1);
    EXPECT_EQ(s.Running(), 2);
    TBatchScheduler one({Video(0, 20, 1920, 1080), Sound(1, 60)}, 1, m.Load());
    EXPECT_EQ(one.StartNow(), 1);
    EXPECT_EQ(Report(one, m, 5 * kSecond, 0.1), 0);
}
