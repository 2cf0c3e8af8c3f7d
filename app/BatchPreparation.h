// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a start of TBatchControl shares between its preparing thread and the GUI thread, and what
// one job hands between them (BatchControl_Start.cpp). Included by the batch's own files only.
#include <atomic>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/BatchControl.h"
#include "app/BatchScheduler.h"
#include "app/ConversionOptions.h"
#include "app/FormatChoices.h"
#include "app/OutputCheck.h"
#include "app/OutputNames.h"
#include "app/PictureEffects.h"
#include "app/TrackChoice.h"
#include "engine/EngineRecords.h"

struct TBatchControl::TPreparation {
    struct TJob {
        int Row = 0;
        std::string Source;
    };
    // Fixed before the preparing thread starts; it reads them.
    std::vector<TJob> jobs;
    // The GUI thread's alone.
    std::optional<TBatchResumePlan> plan;
    int code = 1;
    std::string suffix;
    std::string zoom;
    std::unique_ptr<TFormatChoices> choices;
    std::vector<TOutputReservation> taken;  // this start's names: given back if it ends without starting
    std::vector<TSchedulerJob> weights;
    std::exception_ptr error;  // what building the options (or the preparing thread) threw
    bool quiet = false;        // the batch is going: neither the rows nor the view are touched
    // Both threads.
    std::atomic<bool> cancel{false};
};

// Filled in turn: the source's facts on the preparing thread, the options on the GUI thread, the
// engine's task on the preparing thread. Each side reads it only after the other's call returned.
struct TBatchControl::TJobSetup {
    int Row = 0;
    std::string Source;
    TSourceFacts Facts;
    int64_t SourceUs = -1;
    bool Ready = false;  // named and its options built: to be queued
    bool Abort = false;  // the start ends here (an error)
    bool Planned = false;
    int ExpectedTask = 0;  // the index the engine gives it when every job before it was taken
    TInputOptions Input;
    TOutputOptions Output;
    TTrackPlan Tracks;
    PictureSettings Picture;
    TExpectedOutput Expected;
    int Task = -1;
    bool Queued = false;
    std::string Error;  // why the engine would not queue it
};
