// The Qt dispatcher: a worker's call runs on the GUI thread while its event loop runs, wakes
// that loop, and hands exceptions back to the worker.
#include <gtest/gtest.h>

#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <stdexcept>
#include <thread>

#include "UiTestSupport.h"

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
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    // Nothing else wakes this loop: only the worker's posted calls do.
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    loop.exec();
    worker.join();
    EXPECT_FALSE(workerSawMain);
    EXPECT_EQ(ranOn, gui);
    EXPECT_TRUE(rethrown);
}

TEST(QtDispatcher, PumpServesAWaitingWorker) {
    std::atomic<bool> served{false};
    std::thread worker([&] { CallInMainThread([&] { served = true; }); });
    while (!served) MainThreadDispatcher().ProcessPendingMessages();
    worker.join();
    EXPECT_TRUE(served);
}
