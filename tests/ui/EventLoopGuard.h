// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How long the GUI thread stays away from its event loop: the time from the dispatcher waking up
// (awake) to its next wait (aboutToBlock) is work the thread did before it could serve the next
// click, repaint or accessibility question. A frozen window shows as one long stretch.
//
// The figures are for reports (GUI tests print them, bench/gui_bench records them); tests never
// assert on them, since a loaded machine stretches everything. A stretch is only seen whole when
// the thread waits in a real event loop (RunLoopUntil below): QTest::qWaitFor never blocks, so
// its waits count as one stretch.
//
// Threads: the GUI thread (the dispatcher's signals are delivered directly on it).
#include <QAbstractEventDispatcher>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QObject>
#include <QTimer>
#include <algorithm>
#include <functional>

namespace uitest {

class EventLoopGuard {
public:
    EventLoopGuard() {
        QAbstractEventDispatcher* d = QAbstractEventDispatcher::instance();
        awake_ = QObject::connect(d, &QAbstractEventDispatcher::awake, [this] {
            if (!running_) clock_.restart();
            running_ = true;
        });
        block_ = QObject::connect(d, &QAbstractEventDispatcher::aboutToBlock, [this] {
            if (running_) Note(clock_.elapsed());
            running_ = false;
        });
        // Whatever runs from here to the next wait counts: the caller's own work included.
        clock_.start();
        running_ = true;
    }
    ~EventLoopGuard() {
        QObject::disconnect(awake_);
        QObject::disconnect(block_);
    }
    EventLoopGuard(const EventLoopGuard&) = delete;
    EventLoopGuard& operator=(const EventLoopGuard&) = delete;

    // The longest stretch away from the loop so far, in ms (the one still open counted), and how
    // many stretches there were.
    qint64 LongestMs() const { return running_ ? std::max(longest_, clock_.elapsed()) : longest_; }
    int Stretches() const { return stretches_; }
    // Stretches of at least 50 ms (the longest a user waits for a click to show without noticing).
    int LongStretches() const { return long_; }

private:
    void Note(qint64 ms) {
        ++stretches_;
        if (ms >= 50) ++long_;
        if (ms > longest_) longest_ = ms;
    }

    QMetaObject::Connection awake_, block_;
    QElapsedTimer clock_;
    bool running_ = false;
    qint64 longest_ = 0;
    int stretches_ = 0;
    int long_ = 0;
};

// Runs a real event loop (one that waits when there is nothing to do) until done() holds or
// timeoutMs passes; true when done() held. done() is asked every few ms.
inline bool RunLoopUntil(const std::function<bool()>& done, int timeoutMs) {
    if (done()) return true;
    QEventLoop loop;
    QElapsedTimer clock;
    clock.start();
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done() || clock.elapsed() >= timeoutMs) loop.quit();
    });
    poll.start();
    loop.exec();
    return done();
}

}  // namespace uitest
