// SPDX-License-Identifier: GPL-3.0-or-later
// The Qt dispatcher: a worker's call runs on the GUI thread while its event loop runs, wakes
// that loop, and hands exceptions back to the worker.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

#include "UiTestSupport.h"
#include "widgets/GuiPost.h"

TEST(QtDispatcher, WorkerCallsRunOnTheGuiThreadAndWakeItsLoop) {
    ASSERT_NE(dynamic_cast<TQtMainThreadDispatcher*>(&MainThreadDispatcher()), nullptr);
    EXPECT_TRUE(MainThreadDispatcher().IsMainThread());
    QThread* gui = QThread::currentThread();
    QThread* ranOn = nullptr;
    bool rethrown = false, workerSawMain = true;
    QEventLoop loop;
    std::thread worker([&] {
        workerSawMain = MainThreadDispatcher().IsMainThread();
        CallInMainThread([&] { ranOn = QThread::currentThread(); });
        try {
            CallInMainThread([] { throw std::runtime_error("from the GUI thread"); });
        } catch (const std::runtime_error& e) {
            rethrown = std::string(e.what()) == "from the GUI thread";
        }
        guipost::Post(&loop, [&loop] { loop.quit(); });
    });
    // Nothing else wakes this loop: only the worker's posted calls do.
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    loop.exec();
    worker.join();
    EXPECT_FALSE(workerSawMain);
    EXPECT_EQ(ranOn, gui);
    EXPECT_TRUE(rethrown);
}

// The application drops posted calls when it goes away: the waiting worker must go on, without
// the call having run.
TEST(QtDispatcher, ADroppedCallReleasesTheWorker) {
    std::atomic<bool> returned{false}, ran{false};
    std::thread worker([&] {
        CallInMainThread([&] { ran = true; });
        returned = true;
    });
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!returned && std::chrono::steady_clock::now() < until) {
        {
            // Under the posting lock, as the delivery of an event is, so that a sanitizer build
            // sees the post come first.
            std::lock_guard lock(guipost::PostMutex());
            QCoreApplication::removePostedEvents(qApp, QEvent::MetaCall);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const bool released = returned;
    while (!returned) QCoreApplication::processEvents();  // a failing build: let the worker end
    worker.join();
    EXPECT_TRUE(released) << "the worker still waits for a call that was dropped";
    EXPECT_FALSE(ran);
}

TEST(QtDispatcher, PumpServesAWaitingWorker) {
    std::atomic<bool> served{false};
    std::thread worker([&] { CallInMainThread([&] { served = true; }); });
    while (!served) MainThreadDispatcher().ProcessPendingMessages();
    worker.join();
    EXPECT_TRUE(served);
}
