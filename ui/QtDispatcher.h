// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The main-thread dispatcher of the desktop program: a worker's call is posted to the GUI
// thread's event loop (which wakes it) and the worker waits for it to run; the pump is Qt's.
// Installed before the engine or the player is used.
//
// Threads: any thread calls CallInMainThread; ProcessPendingMessages only the GUI thread.
#include "base/MainThread.h"

class TQtMainThreadDispatcher : public IMainThreadDispatcher {
public:
    bool IsMainThread() const override;
    // An exception fn throws is rethrown in the calling worker.
    void CallInMainThread(const std::function<void()>& fn) override;
    void ProcessPendingMessages() override;
};

// Installs a TQtMainThreadDispatcher for the running QApplication.
void InstallQtMainThreadDispatcher();
