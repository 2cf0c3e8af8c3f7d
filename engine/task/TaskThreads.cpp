// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/task/TaskThreads.h"

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <vector>

#include "base/MainThread.h"

// Nice values are set per thread by passing gettid() to setpriority, which on Linux affects only
// that thread.
void ApplyThreadPriority(TThreadPriority priority) {
    switch (priority) {
        case tpIdle: {
            sched_param param{};
            // SCHED_IDLE requires a static priority of 0.
            param.sched_priority = 0;
            pthread_setschedparam(pthread_self(), SCHED_IDLE, &param);
            break;
        }
        case tpLowest: setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 19); break;
        case tpLower: setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 10); break;
        default: break;
    }
}

int CurrentThreadNice() {
    // errno is cleared first because getpriority can legitimately return -1 (nice -1). Only a
    // nonzero errno after the call marks a failure.
    errno = 0;
    return getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
}

bool CurrentThreadIsIdleClass() {
    int policy = 0;
    sched_param param{};
    return pthread_getschedparam(pthread_self(), &policy, &param) == 0 && policy == SCHED_IDLE;
}

// ---------------------------------------------------------------------------------------------

void TPauseGate::Hold() {
    std::lock_guard lock(mutex_);
    held_ = true;
}

void TPauseGate::Release() {
    std::lock_guard lock(mutex_);
    held_ = false;
    released_.notify_all();
}

bool TPauseGate::Held() const {
    std::lock_guard lock(mutex_);
    return held_;
}

void TPauseGate::Wait() {
    std::unique_lock lock(mutex_);
    // If the gate is not held, the call returns at once and waiting_ stays false.
    if (!held_) return;
    waiting_ = true;
    // held_ is cleared under the same mutex before notify_all, so no release is lost. The
    // predicate also covers spurious wakeups.
    released_.wait(lock, [this] { return !held_; });
    waiting_ = false;
}

bool TPauseGate::Waiting() const {
    std::lock_guard lock(mutex_);
    return waiting_;
}

// ---------------------------------------------------------------------------------------------

void WaitServingMainThread(const std::function<bool()>& done) {
    IMainThreadDispatcher& dispatcher = MainThreadDispatcher();
    // Whether to serve is decided once. A worker thread calling this only polls.
    const bool serve = dispatcher.IsMainThread();
    for (;;) {
        if (serve) dispatcher.ProcessPendingMessages();
        if (done()) return;
        // There is no timeout: the loop ends only when done() returns true. It checks every 20 ms.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// ---------------------------------------------------------------------------------------------

TConvertThread::TConvertThread(TThreadPriority priority, std::function<void()> body)
    : priority_(priority), body_(std::move(body)) {}

TConvertThread::~TConvertThread() { Join(); }

void TConvertThread::Resume() {
    std::lock_guard lock(mutex_);
    if (thread_.joinable()) return;
    // priority and body are captured by copy, so the running thread reads no field of this object.
    thread_ = std::thread([priority = priority_, body = body_] {
        ApplyThreadPriority(priority);
        body();
    });
}

void TConvertThread::Join() {
    std::lock_guard lock(mutex_);
    if (!thread_.joinable()) return;
    // Joining the calling thread would throw std::system_error, so a worker that frees its own
    // task detaches instead.
    if (thread_.get_id() == std::this_thread::get_id())
        thread_.detach();
    else
        thread_.join();
}

// ---------------------------------------------------------------------------------------------

TDoTerminateThreads::~TDoTerminateThreads() { JoinAll(); }

void TDoTerminateThreads::Start(std::function<void()> fn) {
    Reap();
    // The flag is shared between the item and the thread, so the thread can set it whatever
    // happens to the list entry.
    auto done = std::make_shared<std::atomic<bool>>(false);
    // Reap runs before the lock is taken because it takes mutex_ itself.
    std::lock_guard lock(mutex_);
    items_.push_back(TItem{std::thread([fn = std::move(fn), done] {
                               fn();
                               done->store(true);
                           }),
                           done});
}

void TDoTerminateThreads::Reap() {
    std::list<TItem> ended;
    {
        // Ended items are spliced out under the lock and joined after it is released.
        std::lock_guard lock(mutex_);
        for (auto it = items_.begin(); it != items_.end();) {
            if (it->done->load())
                ended.splice(ended.end(), items_, it++);
            else
                ++it;
        }
    }
    // A thread whose flag is set has only its return left: the join is short.
    for (TItem& item : ended) item.thread.join();
}

void TDoTerminateThreads::JoinAll() {
    std::list<TItem> all;
    {
        std::lock_guard lock(mutex_);
        // Swapping empties items_, so Count reports 0 while this waits.
        all.swap(items_);
    }
    const std::thread::id self = std::this_thread::get_id();
    for (auto it = all.begin(); it != all.end();) {
        // A terminate thread that reaches JoinAll from inside its own function would never see its
        // own done flag set, because the flag is stored only after fn returns. It is dropped from
        // the wait and detached.
        if (it->thread.get_id() == self) {
            it->thread.detach();
            it = all.erase(it);
        } else {
            ++it;
        }
    }
    // The wait polls the flags instead of joining at once, so the main thread keeps serving calls
    // that the ending threads may wait on.
    WaitServingMainThread([&] {
        for (const TItem& item : all)
            if (!item.done->load()) return false;
        return true;
    });
    for (TItem& item : all) item.thread.join();
}

size_t TDoTerminateThreads::Count() const {
    std::lock_guard lock(mutex_);
    return items_.size();
}
