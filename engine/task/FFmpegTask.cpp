// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/task/FFmpegTask.h"

#include "base/FFmpegLogger.h"

TFFmpeg::TFFmpeg() = default;

TFFmpeg::~TFFmpeg() {
    // The threads use this object up to their last step: they end before anything is freed.
    if (worker_) worker_->Join();
    // The destructor also waits for the terminate thread that Stop may have started for a task
    // that never ran.
    terminateThread_.JoinAll();
}

TFFmpeg::TStartResult TFFmpeg::Start(bool threaded, TThreadPriority priority) {
    std::string failure;
    {
        std::lock_guard lock(stateMutex_);
        // An ended task only reports alreadyEnded. A task that is running or is being terminated
        // gets an empty result. Neither case changes any state.
        if (terminated_) return {nullptr, true};
        if (running_ || terminating_) return {};
        if (OutputFileCount() == 0)
            failure = "At least one output file must be specified";
        else if (InputFileCount() == 0)
            failure = "At least one input file must be specified";
        // A failed check sets terminating_ while the lock is still held, so a concurrent Stop
        // waits on terminateFinished_ and does not start a terminate thread of its own. The
        // terminate itself runs after the lock is released, because RecordError and Terminate take
        // the non-recursive stateMutex_.
        if (!failure.empty()) {
            terminating_ = true;
            terminateFinished_.Reset();
        } else {
            running_ = true;
            stopRequested_ = false;
            finished_ = false;
            terminated_ = false;
            if (threaded) {
                runFinished_.Reset();  // before the thread exists, so that a Stop(true) right now waits
                // The worker is created suspended, and the caller starts it through the returned
                // pointer. runFinished_ is set only after the whole Run, including the terminate
                // entry.
                worker_ = std::make_unique<TConvertThread>(priority, [this] {
                    Run();
                    runFinished_.Set();
                });
                hasWorker_ = true;
                return {worker_.get(), false};
            }
        }
    }
    if (!failure.empty()) {
        Guarded([this] { Cleanup(); });
        RecordError(failure);
        Guarded([this] { Terminate(); });
        terminateFinished_.Set();
        return {};
    }
    // Unthreaded, the whole run and its Terminate happen on the calling thread before Start
    // returns.
    Run();
    return {};
}

void TFFmpeg::Run() {
    finished_ = false;
    // Each step is guarded on its own. A throwing Transcode still has its codecs closed and its
    // files released, and it still reaches Terminate and the terminate entry.
    Guarded([this] { Transcode(); });
    Guarded([this] { CloseEncoders(); });
    Guarded([this] { CloseDecoders(); });
    Guarded([this] { Cleanup(); });
    Guarded([this] { Terminate(); });
}

void TFFmpeg::Terminate() {
    {
        std::lock_guard lock(stateMutex_);
        running_ = false;
        terminated_ = true;
        terminating_ = false;
        hasWorker_ = false;  // the worker object stays until the task is freed: it may be this thread
    }
    // The entry is called after stateMutex_ is released, so it can query the task (Running,
    // ErrorText) without deadlocking.
    if (terminateEntry_) terminateEntry_(*this);
}

void TFFmpeg::Stop(bool wait) {
    std::unique_lock lock(stateMutex_);
    if (running_) {
        stopRequested_ = true;
        // The lock is dropped before waiting, because the worker's Terminate needs stateMutex_.
        // Holding it here would block the worker forever.
        lock.unlock();
        // Releasing the gate lets a paused worker leave its pause point and see stopRequested_.
        pauseGate_.Release();
        if (wait) WaitServingMainThread([this] { return runFinished_.IsSet(); });
        return;
    }
    if (terminated_) return;
    // terminating_ makes repeated Stop calls share one terminate thread. A Start in the meantime
    // returns an empty result.
    if (!terminating_) {
        terminating_ = true;
        terminateFinished_.Reset();
        terminateThread_.Start([this] {
            Guarded([this] { Terminate(); });
            terminateFinished_.Set();
        });
    }
    lock.unlock();
    if (wait) WaitServingMainThread([this] { return terminateFinished_.IsSet(); });
}

void TFFmpeg::Pause() {
    std::lock_guard lock(stateMutex_);
    // The gate is held only while a worker exists, so an unthreaded or ended task is never held.
    if (hasWorker_) pauseGate_.Hold();
}

void TFFmpeg::Resume() { pauseGate_.Release(); }

bool TFFmpeg::Running() const {
    std::lock_guard lock(stateMutex_);
    return running_;
}

bool TFFmpeg::HasWorker() const {
    std::lock_guard lock(stateMutex_);
    return hasWorker_;
}

std::string TFFmpeg::ErrorText() const {
    std::lock_guard lock(stateMutex_);
    return errorText_;
}

void TFFmpeg::Guarded(const std::function<void()>& step) {
    try {
        step();
    } catch (const std::exception& e) {
        RecordError(e.what());
    } catch (...) {
        RecordError("Unknown error");
    }
}

// The message is logged before the lock is taken. errorText_ keeps only the latest message.
void TFFmpeg::RecordError(const std::string& message) {
    TFFLogger::Instance().Log(this, llQuiet, message);
    std::lock_guard lock(stateMutex_);
    errorOccurred_ = true;
    errorText_ = message;
}
