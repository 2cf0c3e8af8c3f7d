#include "ui/QtDispatcher.h"

#include <QCoreApplication>
#include <QThread>
#include <exception>

bool TQtMainThreadDispatcher::IsMainThread() const {
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

void TQtMainThreadDispatcher::CallInMainThread(const std::function<void()>& fn) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || IsMainThread()) {
        fn();
        return;
    }
    std::exception_ptr error;
    QMetaObject::invokeMethod(
        app,
        [&] {
            try {
                fn();
            } catch (...) {
                error = std::current_exception();
            }
        },
        Qt::BlockingQueuedConnection);
    if (error) std::rethrow_exception(error);
}

void TQtMainThreadDispatcher::ProcessPendingMessages() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void InstallQtMainThreadDispatcher() { SetMainThreadDispatcher(std::make_shared<TQtMainThreadDispatcher>()); }
