// SPDX-License-Identifier: GPL-3.0-or-later
// The encode stage on its own: order, own references, the bound of the queue, failures, and an
// end while jobs wait.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "base/Types.h"
#include "engine/transcode/EncodeStage.h"

namespace {

av::FramePtr Picture(uint8_t value) {
    av::FramePtr f = av::MakeFrame();
    f->format = AV_PIX_FMT_GRAY8;
    f->width = 16;
    f->height = 16;
    EXPECT_GE(av_frame_get_buffer(f.get(), 0), 0);
    f->data[0][0] = value;
    return f;
}

// A job that waits until opened.
class TGate {
public:
    void Open() {
        std::lock_guard lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }
    void Wait() {
        std::unique_lock lock(mutex_);
        entered_ = true;
        changed_.notify_all();
        changed_.wait(lock, [this] { return open_; });
    }
    void WaitEntered() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return entered_; });
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool open_ = false, entered_ = false;
};

TEST(EncodeStage, RunsJobsInOrderOnTheirOwnReferences) {
    for (const bool threaded : {false, true}) {
        SCOPED_TRACE(threaded ? "threaded" : "at once");
        std::vector<int> seen;  // the stage's, read after Drain
        {
            TEncodeStage stage(threaded);
            EXPECT_EQ(stage.Threaded(), threaded);
            av::FramePtr picture = Picture(0);
            for (int i = 1; i <= 20; ++i) {
                // The caller reuses its frame at once, as the video path does: the job must see
                // the value it was given.
                ASSERT_GE(av_frame_make_writable(picture.get()), 0);
                picture->data[0][0] = static_cast<uint8_t>(i);
                stage.Submit(picture.get(), [&seen](AVFrame* f) { seen.push_back(f->data[0][0]); });
                av::PacketPtr packet = av::MakePacket();
                ASSERT_GE(av_new_packet(packet.get(), 4), 0);
                packet->data[0] = static_cast<uint8_t>(100 + i);
                stage.Submit(packet.get(), [&seen](AVPacket* p) { seen.push_back(p->data[0]); });
            }
            stage.Submit(static_cast<AVFrame*>(nullptr), [&seen](AVFrame* f) { seen.push_back(f ? -2 : -1); });
            stage.Drain();
        }
        ASSERT_EQ(seen.size(), 41u);
        for (int i = 1; i <= 20; ++i) {
            EXPECT_EQ(seen[2 * (i - 1)], i);
            EXPECT_EQ(seen[2 * (i - 1) + 1], 100 + i);
        }
        EXPECT_EQ(seen.back(), -1);
    }
}

TEST(EncodeStage, HoldsAtMostItsBoundOfPictures) {
    TEncodeStage stage(true);
    TGate gate;
    av::FramePtr picture = Picture(1);
    stage.Submit(picture.get(), [&gate](AVFrame*) { gate.Wait(); });
    gate.WaitEntered();
    std::atomic<size_t> accepted{1};
    std::thread producer([&] {
        for (int i = 0; i < 8; ++i) {
            av::FramePtr p = Picture(2);
            stage.Submit(p.get(), [](AVFrame*) {});
            ++accepted;
        }
    });
    // While the first job holds the stage, the producer gets no further than the bound, however
    // long it is given (a correct stage never lets it on, so the wait cannot fail wrongly).
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(accepted.load(), TEncodeStage::kMaxPictures);
    gate.Open();
    producer.join();
    stage.Drain();
    EXPECT_EQ(accepted.load(), 9u);
}

// A producer that found the queue full is let on once half of it has run, not after each job:
// otherwise the two threads take turns job by job, a thread switch for every sound frame.
TEST(EncodeStage, AFullQueueTakesJobsAgainOnceHalfOfItRan) {
    constexpr int kAll = static_cast<int>(TEncodeStage::kMaxJobs) + 2;
    std::mutex mutex;
    std::condition_variable changed;
    int released = 0, entered = 0, ran = 0, accepted = 0;  // guarded by mutex
    TEncodeStage stage(true);
    const auto job = [&](AVPacket*) {
        std::unique_lock lock(mutex);
        ++entered;
        changed.notify_all();
        changed.wait(lock, [&] { return released > ran; });
        ++ran;
        changed.notify_all();
    };
    const auto submit = [&] {
        stage.Submit(static_cast<AVPacket*>(nullptr), job);
        std::lock_guard lock(mutex);
        ++accepted;
        changed.notify_all();
    };
    const auto waitFor = [&](const auto& done) {
        std::unique_lock lock(mutex);
        changed.wait(lock, done);
    };
    const auto release = [&](int jobs) {
        {
            std::lock_guard lock(mutex);
            released += jobs;
            changed.notify_all();
        }
        waitFor([&] { return ran == released; });
    };
    // One job runs (held), the queue behind it fills up.
    submit();
    waitFor([&] { return entered == 1; });
    std::thread producer([&] {
        for (int i = 1; i < kAll; ++i) submit();
    });
    const int held = static_cast<int>(TEncodeStage::kMaxJobs) + 1;
    waitFor([&] { return accepted == held; });
    // Until no more than half the queue is left, the producer waits however long it is given
    // (a correct stage never lets it on, so the wait cannot fail wrongly).
    release(static_cast<int>(TEncodeStage::kMaxJobs - TEncodeStage::kResumeJobs));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    {
        std::lock_guard lock(mutex);
        EXPECT_EQ(accepted, held);
    }
    release(1);  // now the queue holds kResumeJobs: the producer goes on
    waitFor([&] { return accepted == kAll; });
    release(kAll - released);
    producer.join();
    stage.Drain();
    EXPECT_EQ(ran, kAll);
}

TEST(EncodeStage, AFailedJobEndsTheStageWithItsMessage) {
    TEncodeStage stage(true);
    std::atomic<int> ranAfter{0};
    stage.Submit(static_cast<AVPacket*>(nullptr), [](AVPacket*) { throw FFmpegException("Video encoding failed"); });
    try {
        // Later jobs are dropped; one of the submits or the drain reports the failure.
        for (int i = 0; i < 100; ++i) stage.Submit(static_cast<AVPacket*>(nullptr), [&](AVPacket*) { ++ranAfter; });
        stage.Drain();
        FAIL() << "no error";
    } catch (const FFmpegException& e) {
        EXPECT_STREQ(e.what(), "Video encoding failed");
    }
    EXPECT_EQ(ranAfter.load(), 0);
    EXPECT_THROW(stage.Drain(), FFmpegException);
}

TEST(EncodeStage, EndsWhileJobsWaitAndDropsThem) {
    std::atomic<int> ran{0};
    TGate gate;
    const auto token = std::make_shared<int>(0);  // held by every queued job
    std::thread opener;
    {
        TEncodeStage stage(true);
        stage.Submit(static_cast<AVPacket*>(nullptr), [&](AVPacket*) {
            gate.Wait();
            ++ran;
        });
        gate.WaitEntered();
        for (int i = 0; i < 10; ++i) stage.Submit(static_cast<AVPacket*>(nullptr), [&ran, token](AVPacket*) { ++ran; });
        // The destructor drops the queued jobs, then waits for the one that runs: its gate opens
        // once the queued jobs are gone.
        opener = std::thread([&] {
            while (token.use_count() > 1) std::this_thread::sleep_for(std::chrono::milliseconds(5));
            gate.Open();
        });
    }
    opener.join();
    EXPECT_EQ(ran.load(), 1);
}

}  // namespace
