// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Work that may take long (decoding, probing) run on a pool thread, its result handed to the GUI
// thread. The window stays responsive meanwhile; Cancel (or the owner going) tells the work to
// stop and drops its result, without waiting for it: the pool thread ends on its own, and the
// application waits for the pool when it quits.
//
// Threads: Start, Cancel, Running and the destructor on the GUI thread; the work runs on a pool
// thread and gets a flag that turns true when it is no longer wanted; done runs on the GUI
// thread, through the receiver (dropped when the receiver has gone).
#include <QObject>
#include <QThreadPool>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>

#include "widgets/GuiPost.h"

template <class TResult>
class TBackgroundWork {
public:
    using TWork = std::function<TResult(const std::atomic<bool>& cancel)>;
    using TDone = std::function<void(TResult result)>;

    TBackgroundWork() = default;
    ~TBackgroundWork() { Cancel(); }
    TBackgroundWork(const TBackgroundWork&) = delete;
    TBackgroundWork& operator=(const TBackgroundWork&) = delete;

    // Starts work (a run still going is cancelled first); done gets its result on receiver's
    // thread unless the run was cancelled by then.
    void Start(QObject* receiver, TWork work, TDone done) {
        Cancel();
        auto run = std::make_shared<TRun>();
        run_ = run;
        QThreadPool::globalInstance()->start([run, receiver, work = std::move(work), done = std::move(done), this] {
            TResult result = work(run->cancel);
            // Under the lock Cancel takes: once Cancel has returned, nothing more is posted, so
            // the receiver is never reached after its owner let go.
            std::lock_guard lock(run->mutex);
            if (run->cancel) return;
            guipost::Post(receiver, [run, done, result = std::move(result), this]() mutable {
                // Still the current run: the owner (a member of the receiver) is alive.
                if (run->cancel) return;
                run_.reset();
                done(std::move(result));
            });
        });
    }
    // The result of the running work, if any, is dropped; the work is told to stop.
    void Cancel() {
        if (!run_) return;
        {
            std::lock_guard lock(run_->mutex);
            run_->cancel = true;
        }
        run_.reset();
    }
    bool Running() const { return run_ != nullptr; }

private:
    struct TRun {
        std::mutex mutex;  // held while the result is posted, and while cancel is set
        std::atomic<bool> cancel{false};
    };
    std::shared_ptr<TRun> run_;  // GUI thread only
};
