// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A place where a worker thread waits until the test lets it go, so that the test can look at
// the window while slow work is under way. The worker sets `entered` (under `mutex`, notifying
// `changed`) and waits on `changed` for `released`; the test thread calls Entered and Release.
#include <condition_variable>
#include <mutex>

struct THoldGate {
    std::mutex mutex;
    std::condition_variable changed;
    bool entered = false, released = false;

    void Release() {
        std::lock_guard lock(mutex);
        released = true;
        changed.notify_all();
    }
    bool Entered() {
        std::lock_guard lock(mutex);
        return entered;
    }
};
