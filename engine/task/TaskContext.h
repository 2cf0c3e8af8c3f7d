// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the transcoder's components reach of the task they work for: the run's settings, option
// store, hooks, previews and the few results the run hands back (the records of the inputs and
// outputs are the files' own). Made by TCustomFFmpeg for each call
// into the transcoder; the references live as long as the task.
//
// Threads: the configuring thread before the run, the worker during it, never both at once (see
// CustomFFmpeg.h). Only the stop flag is written from another thread, hence atomic.
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

#include "base/Types.h"
#include "engine/options/TaskSettings.h"

class TFrameHookList;
class TOptionStore;
class TVideoPreprocessor;
class TVideoPreviews;

struct TTaskContext {
    TFFBaseComponent* sender;       // names the task in log lines and handler calls
    const TRunSettings& run;        // the whole run's settings
    TOptionStore* store;            // null only before the first Reset and after Cleanup
    bool& joined;                   // one output takes every input in turn
    int64_t& totalDurationUs;       // -1 = unknown
    std::string& lastError;         // why the last open, output or set-up step failed
    std::string& sourceError;       // the run's last read or decode error
    const std::atomic<bool>& stopRequested;
    TFrameHookList& videoHooks;
    TVideoPreprocessor& preprocessor;
    TVideoPreviews& previews;
    std::function<void()> pausePoint;  // the worker waits here while the task is paused
};
