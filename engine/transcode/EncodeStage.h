// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The encoding side of a run: encoders, bitstream filters and muxers, on a thread of their own so
// that the worker decodes, hooks and scales the next pictures meanwhile. The worker hands each
// encoder call and each packet write over as a job; the stage runs the jobs one after another in
// the order they came, so encoders and muxers see exactly the calls a worker encoding by itself
// would have made, and the output is the same.
//
// The queue is small and bounded in pictures: a worker that gets ahead waits, so memory does not
// grow with the speed difference. A job that throws ends the stage: the jobs after it are dropped
// and the next Submit or Drain on the worker throws the same error, so the run ends with the
// message it would have ended with anyway.
//
// Threads: Submit, Drain and the destructor are the worker's. Jobs run on the stage's thread (or at
// once on the worker when not threaded) and may touch only what the worker leaves alone during the
// run: the encoders, the muxers and the counters the run publishes as atomics.
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

#include "base/AVPtr.h"

class TEncodeStage {
public:
    using TFrameJob = std::function<void(AVFrame* frame)>;     // frame null: end of stream
    using TPacketJob = std::function<void(AVPacket* packet)>;  // packet null: end of stream

    // Pictures (and other jobs) the queue holds at most before the worker waits; a worker that
    // found the queue full goes on once no more than kResumeJobs are left.
    static constexpr size_t kMaxPictures = 3;
    static constexpr size_t kMaxJobs = 24;
    static constexpr size_t kResumeJobs = kMaxJobs / 2;

    // threaded false: every job runs at once in Submit, on the caller's thread.
    explicit TEncodeStage(bool threaded);
    // Drops what is still queued and waits for the job running now.
    ~TEncodeStage();
    TEncodeStage(const TEncodeStage&) = delete;
    TEncodeStage& operator=(const TEncodeStage&) = delete;

    bool Threaded() const { return thread_.joinable(); }

    // Runs job(frame) after every job submitted before. Threaded, the job gets its own reference
    // to the frame (the caller may reuse its frame); otherwise the caller's frame itself.
    void Submit(AVFrame* frame, TFrameJob job);
    // Runs job(packet) likewise. Threaded, the packet's reference moves to the job (the caller's
    // packet is left blank).
    void Submit(AVPacket* packet, TPacketJob job);
    // Waits until every job submitted has run. Throws the error of a failed job.
    void Drain();

private:
    struct TJob {
        TFrameJob frameJob;
        TPacketJob packetJob;
        av::FramePtr frame;
        av::PacketPtr packet;
        bool picture = false;
    };
    void Enqueue(TJob job);
    void Loop();
    void RethrowFailure();  // caller holds mutex_

    std::mutex mutex_;
    std::condition_variable queued_;   // the stage's: a job queued, the end
    std::condition_variable space_;    // the worker's: room in the queue, the queue done, a failure
    std::deque<TJob> queue_;           // guarded by mutex_
    size_t pictures_ = 0;              // guarded by mutex_: queued jobs that hold a picture
    bool busy_ = false;                // guarded by mutex_: a job runs now
    bool workerWaiting_ = false;       // guarded by mutex_: the worker waits on space_
    bool ending_ = false;              // guarded by mutex_
    std::exception_ptr failure_;       // guarded by mutex_
    std::thread thread_;               // started last, joined by the destructor
};
