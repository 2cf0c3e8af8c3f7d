// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/transcode/EncodeStage.h"

#include "base/Types.h"

TEncodeStage::TEncodeStage(bool threaded) {
    if (threaded) thread_ = std::thread([this] { Loop(); });
}

TEncodeStage::~TEncodeStage() {
    if (!thread_.joinable()) return;
    {
        std::lock_guard lock(mutex_);
        ending_ = true;
        queue_.clear();
        pictures_ = 0;
    }
    queued_.notify_all();
    thread_.join();
}

void TEncodeStage::Submit(AVFrame* frame, TFrameJob job) {
    if (!Threaded()) {
        job(frame);
        return;
    }
    TJob item;
    item.frameJob = std::move(job);
    if (frame) {
        item.frame = av::MakeFrame();
        if (!item.frame || av_frame_ref(item.frame.get(), frame) < 0) throw FFmpegException("av_mallocz fail");
        item.picture = frame->width > 0;
    }
    Enqueue(std::move(item));
}

void TEncodeStage::Submit(AVPacket* packet, TPacketJob job) {
    if (!Threaded()) {
        job(packet);
        return;
    }
    TJob item;
    item.packetJob = std::move(job);
    if (packet) {
        item.packet = av::MakePacket();
        if (!item.packet) throw FFmpegException("av_mallocz fail");
        av_packet_move_ref(item.packet.get(), packet);
    }
    Enqueue(std::move(item));
}

void TEncodeStage::Enqueue(TJob job) {
    std::unique_lock lock(mutex_);
    const auto room = [&](size_t jobs) { return queue_.size() < jobs && (!job.picture || pictures_ < kMaxPictures); };
    if (!failure_ && !room(kMaxJobs)) {
        // A full queue takes jobs again once the stage has worked off half of it: let on after
        // every single job, the two threads would take turns job by job, a switch each (sound
        // frames are many and quick to encode).
        workerWaiting_ = true;
        space_.wait(lock, [&] { return failure_ || room(kResumeJobs + 1); });
        workerWaiting_ = false;
    }
    RethrowFailure();
    if (job.picture) ++pictures_;
    queue_.push_back(std::move(job));
    lock.unlock();
    queued_.notify_one();
}

void TEncodeStage::Drain() {
    if (!Threaded()) return;
    std::unique_lock lock(mutex_);
    workerWaiting_ = true;
    space_.wait(lock, [&] { return failure_ || (queue_.empty() && !busy_); });
    workerWaiting_ = false;
    RethrowFailure();
}

void TEncodeStage::RethrowFailure() {
    if (failure_) std::rethrow_exception(failure_);
}

void TEncodeStage::Loop() {
    std::unique_lock lock(mutex_);
    for (;;) {
        queued_.wait(lock, [&] { return ending_ || !queue_.empty(); });
        if (ending_) return;
        TJob job = std::move(queue_.front());
        queue_.pop_front();
        const bool picture = job.picture;  // counted until the job has let it go
        busy_ = true;
        lock.unlock();
        std::exception_ptr failure;
        try {
            if (job.frameJob) job.frameJob(job.frame.get());
            else job.packetJob(job.packet.get());
        } catch (...) {
            failure = std::current_exception();
        }
        // The job's picture is released before the worker may queue the next one.
        job = TJob{};
        lock.lock();
        busy_ = false;
        if (picture) --pictures_;
        if (failure && !failure_) failure_ = failure;
        if (failure_) {
            queue_.clear();
            pictures_ = 0;
        }
        // The worker waits for room (half the queue, or a picture's place) or for the queue to
        // be done; it is woken only when one of those may have come.
        if (workerWaiting_ && (failure_ || picture || queue_.size() <= kResumeJobs)) space_.notify_one();
    }
}
