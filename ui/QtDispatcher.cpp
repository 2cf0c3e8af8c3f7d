// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/QtDispatcher.h"

#include <QCoreApplication>
#include <QThread>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>

#include "widgets/GuiPost.h"

bool TQtMainThreadDispatcher::IsMainThread() const {
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

namespace {
// What a worker waits for: set when the posted call is gone, run or dropped with the application.
struct TCallState {
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    std::exception_ptr error;
};

struct TCallDone {
    std::shared_ptr<TCallState> state;
    explicit TCallDone(std::shared_ptr<TCallState> s) : state(std::move(s)) {}
    TCallDone(TCallDone&&) = default;
    TCallDone(const TCallDone&) = delete;
    ~TCallDone() {
        if (!state) return;  // moved from
        std::lock_guard lock(state->mutex);
        state->done = true;
        state->finished.notify_one();
    }
};
}  // namespace

void TQtMainThreadDispatcher::CallInMainThread(const std::function<void()>& fn) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || IsMainThread()) {
        fn();
        return;
    }
    // Posted, then waited for on our own condition variable rather than through a blocking
    // connection: the same order, one a ThreadSanitizer build can see.
    auto state = std::make_shared<TCallState>();
    guipost::Post(app, [&fn, done = TCallDone(state)] {
        try {
            fn();
        } catch (...) {
            done.state->error = std::current_exception();
        }
    });
    std::unique_lock lock(state->mutex);
    state->finished.wait(lock, [&] { return state->done; });
    if (state->error) std::rethrow_exception(state->error);
}

void TQtMainThreadDispatcher::ProcessPendingMessages() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void InstallQtMainThreadDispatcher() {
    guipost::InstallOrderFilter();
    SetMainThreadDispatcher(std::make_shared<TQtMainThreadDispatcher>());
}
