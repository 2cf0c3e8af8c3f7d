// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Probes the sources of an Add on a worker thread (and helpers beside it, one per core), so that
// adding many files never blocks the GUI; the results go to TJobList::AddProbed on the GUI thread.
// Cancel stops between files.
//
// Threads: Start, Cancel and the destructor on the owner's thread; the callbacks run on the
// worker thread or its helpers, one at a time (the GUI hands them over to its own thread).
#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "app/JobList.h"

class TSourceProber {
public:
    using TProgress = std::function<void(int done, int total)>;
    using TDone = std::function<void(std::vector<TProbedSource> sources)>;

    ~TSourceProber() { Cancel(); }

    // Starts probing paths (after a previous run, which must have finished or been cancelled).
    // onDone is not called when the run is cancelled.
    void Start(std::vector<std::string> paths, TProgress onProgress, TDone onDone);
    // Stops the run after the file being probed and waits for the worker.
    void Cancel();
    // Cancel has been asked for (the callbacks may look).
    bool Cancelling() const { return cancel_; }
    // The worker has delivered its results (or none was started).
    bool Idle() const { return !running_; }

private:
    std::thread worker_;
    std::atomic<bool> cancel_{false};
    std::atomic<bool> running_{false};
};

// Every path, with folders replaced by the media files inside them (recursively, in name
// order), as the file-open dialog's filter recognises them.
std::vector<std::string> ExpandMediaPaths(const std::vector<std::string>& paths);
// The file-open dialog's filter: pairs of description and ';'-separated patterns.
extern const char* const kOpenDialogFilter;
// Whether a file name matches one of the filter's media patterns (letter case ignored).
bool IsMediaFileName(const std::string& name);
