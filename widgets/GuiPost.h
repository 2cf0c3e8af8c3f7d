// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Posting calls to the GUI thread from workers. Qt's event queue orders a post before the call
// it makes, but Qt is not built with ThreadSanitizer, so a sanitizer build cannot see that order.
// Posts therefore go out under one mutex of ours, and in a sanitizer build the GUI thread takes
// that mutex before it delivers any event (InstallOrderFilter), which shows the order to it.
// Elsewhere only posts take it, each for as long as Qt needs to queue the call.
#include <QMetaObject>
#include <QObject>
#include <mutex>
#include <utility>

namespace guipost {

std::mutex& PostMutex();

// Runs fn on receiver's thread (the GUI thread) later; dropped when receiver is gone by then.
template <class F>
void Post(QObject* receiver, F&& fn) {
    std::lock_guard lock(PostMutex());
    QMetaObject::invokeMethod(receiver, std::forward<F>(fn), Qt::QueuedConnection);
}

// In a ThreadSanitizer build, makes the GUI thread take PostMutex before each event, ahead of
// every application event filter installed so far (call it again after installing one); elsewhere
// does nothing.
void InstallOrderFilter();

}  // namespace guipost
