// SPDX-License-Identifier: GPL-3.0-or-later
// Starting a batch. Each checked row is opened in turn: the source probed (the next one already
// while this one's task opens), then the engine's task with its inputs and its output, which for a
// large source takes a good part of a second. That runs on the preparing thread
// (StartInBackground) or the caller's (Start), the probe ahead on one of its own; the rest of a job
// (its output name, its options and any question they ask, the row's texts) runs on the GUI
// thread through CallInMainThread, so the window answers between the jobs.
#include <algorithm>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <future>
#include <system_error>
#include <tuple>
#include <utility>

#include "app/AppText.h"
#include "app/BatchControl.h"
#include "app/BatchPreparation.h"
#include "app/FormatCatalogue.h"
#include "app/GlobalUnit.h"
#include "app/IniStore.h"
#include "app/JobList.h"
#include "app/ParameterLists.h"
#include "base/MainThread.h"
#include "base/SystemResources.h"
#include "engine/EngineComponent.h"
#include "probe/AVProbe.h"

namespace {

// What the scheduler weighs of a queued job: its length, the source's and the output's picture,
// and the encoder.
TSchedulerJob SchedulerJob(int task, int64_t expectedUs, const TSourceFacts& facts, const TOutputOptions& output) {
    TSchedulerJob job;
    job.Task = task;
    job.DurationUs = expectedUs;
    if (!facts.HasVideo || output.DisableVideo) return job;
    job.Width = std::max(facts.Width, 0);
    job.Height = std::max(facts.Height, 0);
    int w = 0, h = 0;
    if (std::sscanf(output.FrameSize.c_str(), "%dx%d", &w, &h) == 2 && w > 0 && h > 0) {
        job.OutputWidth = w;
        job.OutputHeight = h;
    }
    job.VideoCodec = output.VideoCodec;
    return job;
}

using TSourceProbe = std::pair<TSourceFacts, int64_t>;  // the facts, the duration (us, < 0 unknown)

// A probe of its own for each source: facts come from this source only, and a source that does not
// open leaves them unknown. What it throws reaches the preparation through the future.
TSourceProbe ProbeFacts(const std::string& source) {
    TAVProbe probe;
    if (probe.LoadFile(source)) return {SourceFactsOf(probe), probe.FileStreamInfo().Duration};
    return {TSourceFacts{}, -1};
}

}  // namespace

bool WarnIfFormatFileMissing(const TIniStore& formatFile, IUserPrompt& prompt) {
    if (std::error_code ec; std::filesystem::is_regular_file(formatFile.Path(), ec)) return false;
    prompt.ShowMessageBox(AppText("ConversionOptions", kCaptionWarning),
                          FillIn(AppText("BatchControl", kMsgFormatFileMissing), {formatFile.Path()}));
    return true;
}

bool TBatchControl::Start() {
    if (!BeginPreparation()) return false;
    TPreparation& prep = *preparation_;
    PrepareJobs(prep);
    const bool started = FinishPreparation(prep);
    if (prep.error) std::rethrow_exception(prep.error);
    return started;
}

bool TBatchControl::StartInBackground() {
    if (!BeginPreparation()) return false;
    // Joined before the next start and by the destructor, each after this call has returned.
    preparer_ = std::thread([this, &prep = *preparation_] {
        PrepareJobs(prep);
        CallInMainThread([&] { EndBackgroundPreparation(prep); });
    });
    return true;
}

bool TBatchControl::BeginPreparation() {
    if (running_ || preparing_) return false;
    // The last preparing thread has made its last call: it ends at once.
    if (preparer_.joinable()) preparer_.join();
    TThreadPriority priority{};
    if (PriorityOfSetting(settings_.Priority(), priority)) engine_.SetThreadPriority(priority);

    std::vector<int> checked;
    for (int row = 0; row < jobs_.Count(); ++row)
        if (jobs_.Row(row).Checked) checked.push_back(row);
    if (checked.empty()) {
        prompt_.ShowMessageBox(AppText("ConversionOptions", kCaptionWarning), AppText("BatchControl", kMsgSelectFile));
        return false;
    }
    if (WarnIfFormatFileMissing(formatFile_, prompt_)) return false;

    tasks_.clear();
    tasks_.reserve(checked.size());
    scheduler_.reset();
    runningTasks_.clear();
    refused_.clear();
    tasksReported_ = 0;
    runEnded_ = stopRequested_ = lastTaskCompleted_ = false;
    engine_.ClearTasks();

    auto prep = std::make_unique<TPreparation>();
    // A resumed batch keeps its format, zooms and destinations whatever the settings say now.
    prep->plan = std::move(ResumePlan);
    ResumePlan.reset();
    ClaimJournal(prep->plan.has_value());
    prep->code = prep->plan ? prep->plan->FormatCode : settings_.FormatCode();
    const std::string section = FormatSection(prep->code);
    prep->suffix = "." + formatFile_.ReadString(section, "FileExt", "mp4");
    try {
        prep->choices = std::make_unique<TFormatChoices>(formatFile_, settings_.Store(), prompt_, prep->code);
    } catch (...) {
        EndJournal();
        throw;
    }
    prep->zoom = prep->choices->Store().ReadString(section, "parazoom", "lbox");
    for (const int row : checked) prep->jobs.push_back({row, jobs_.Row(row).Caption});
    preparation_ = std::move(prep);
    preparing_ = true;
    return true;
}

void TBatchControl::PrepareJobs(TPreparation& prep) {
    // Sources are probed ahead, one thread per usable core, while this thread opens the current
    // one's task: until the first conversion starts, the preparation keeps every core busy.
    std::deque<std::future<TSourceProbe>> ahead;  // in job order: the front one is the current job's
    size_t probed = 0;                            // the jobs whose probe has been started
    const size_t window = static_cast<size_t>(std::max(1, UsableCores()));
    const auto probeAhead = [&] {
        while (probed < prep.jobs.size() && ahead.size() < window && !prep.cancel)
            ahead.push_back(std::async(std::launch::async, ProbeFacts, std::cref(prep.jobs[probed++].Source)));
    };
    bool aborted = false;
    try {
        probeAhead();
        for (size_t i = 0; i < prep.jobs.size(); ++i) {
            const TPreparation::TJob& job = prep.jobs[i];
            if (prep.cancel) break;
            if (BeforePreparing) BeforePreparing(job.Source);
            TJobSetup setup;
            setup.Row = job.Row;
            setup.Source = job.Source;
            // Empty only when a stop came meanwhile: the job is then not queued.
            if (!ahead.empty()) {
                std::tie(setup.Facts, setup.SourceUs) = ahead.front().get();
                ahead.pop_front();
            }
            probeAhead();
            CallInMainThread([&] { SetUpJob(prep, setup); });
            if (setup.Abort) {
                aborted = true;
                break;
            }
            if (!setup.Ready) continue;
            if (!prep.cancel) {
                setup.Task = engine_.AddTask(setup.Source, &setup.Input);
                // Only accepted tasks get a table entry, so the engine's indices keep naming their rows.
                setup.Queued = setup.Task >= 0 && setup.Task == setup.ExpectedTask;
                if (setup.Queued && !setup.Tracks.InputFile.empty()) {
                    TInputOptions subtitles;
                    InitInputOptions(subtitles);
                    subtitles.ExtOptions = setup.Tracks.InputLines;
                    setup.Queued = engine_.AddInput(setup.Task, setup.Tracks.InputFile, &subtitles);
                }
                if (setup.Queued) setup.Queued = engine_.SetOutputFile(setup.Task, setup.Output.FileName, &setup.Output);
                if (!setup.Queued) {
                    setup.Error = engine_.LastErrorMessage();
                    if (setup.Task >= 0) engine_.RemoveTask(setup.Task);
                }
            }
            CallInMainThread([&] { JobQueued(prep, setup); });
        }
    } catch (...) {
        // Nothing of the preparation throws on purpose: whatever does ends the start.
        const std::exception_ptr error = std::current_exception();
        CallInMainThread([&] {
            if (!prep.error) prep.error = error;
        });
        aborted = true;
    }
    // A start that ends here lets go of its tasks on this thread: freeing them closes their files.
    if (prep.cancel || aborted) engine_.ClearTasks();
}

void TBatchControl::SetUpJob(TPreparation& prep, TJobSetup& s) {
    // A row that went meanwhile is left out.
    if (prep.cancel || s.Row >= jobs_.Count() || jobs_.Row(s.Row).Caption != s.Source) return;
    try {
        view_.Preparing(s.Source);
        TJobRow& job = jobs_.Row(s.Row);
        InitInputOptions(s.Input);
        s.Input.FileName = job.Caption;
        InitOutputOptions(s.Output);
        TlvFilesRecord& record = *job.Record;
        if (record.TrimStart >= 0) s.Input.StartTime = record.TrimStart;
        if (record.TrimLength > 0) s.Output.RecordingTime = record.TrimLength;
        s.Planned = prep.plan && prep.plan->Destinations.count(s.Row) > 0;
        if (s.Planned) {
            prep.taken.push_back(ReservePlannedOutput(prep.plan->Destinations.at(s.Row), job.Caption, prep.suffix));
        } else {
            prep.taken.push_back(ReserveOutputName(UsableOutputFolder(settings_, prompt_), job.Caption, prep.suffix));
            record.Zoom = prep.zoom;
        }
        TOutputReservation& name = prep.taken.back();
        jobs_.SetFailure(s.Row, "");
        jobs_.SetWritten(s.Row, "");
        jobs_.SetProgress(s.Row, "");
        if (!name.Ok()) {
            Refuse(s.Row, name.Error());
            prep.taken.pop_back();
            return;
        }
        s.Output.FileName = name.Path();
        s.Output.FileDescriptor = name.Fd();
        try {
            BuildConversionOptions(record, prep.code, s.Output, s.Facts, s.Input, formatFile_, prep.choices->Store(),
                                   prompt_, &s.Tracks);
        } catch (const ETrackChoice& e) {
            // A choice this source cannot meet fails its job alone.
            Refuse(s.Row, e.what());
            name.Abandon();
            prep.taken.pop_back();
            return;
        }
        if (OnTrackNotice)
            for (const std::string& note : s.Tracks.Notes) OnTrackNotice(note);
        s.Picture = record.Picture();
        s.Output.CustomHook = s.Picture.NeedsDecoration();
        s.Expected = TExpectedOutput{job.Caption, s.SourceUs, record.TrimStart, record.TrimLength};
        s.ExpectedTask = static_cast<int>(tasks_.size());
        s.Ready = true;
    } catch (...) {
        prep.error = std::current_exception();
        s.Abort = true;
    }
}

void TBatchControl::JobQueued(TPreparation& prep, TJobSetup& s) {
    TOutputReservation& name = prep.taken.back();
    if (!s.Queued) {
        name.Abandon();
        prep.taken.pop_back();
        if (!s.Error.empty() && !prep.quiet) Refuse(s.Row, s.Error);
        return;
    }
    // The task writes through its own copy of the file from here on.
    name.Close();
    // Stopped meanwhile: the end gives the name back, and the engine's task goes with the others.
    if (prep.cancel) return;
    TBatchTask& added = tasks_.emplace_back();
    added.Row = s.Row;
    added.Destination = s.Output.FileName;
    added.Expected = s.Expected;
    added.Outcome.TaskIndex = -1;
    added.Partial = s.Planned ? TakeSetAsideOutput(prep.plan->Destinations.at(s.Row)) : "";
    if (s.Output.CustomHook) {
        added.Picture = std::make_unique<TTaskPicture>();
        added.Picture->settings = std::move(s.Picture);
    }
    prep.weights.push_back(SchedulerJob(s.Task, added.Expected.Us(), s.Facts, s.Output));
}

bool TBatchControl::FinishPreparation(TPreparation& prep) {
    preparing_ = false;
    prep.choices.reset();
    if (prep.cancel || prep.error || tasks_.empty()) {
        // Nothing runs: the tasks go first (the preparing thread has let go of them already,
        // unless the stop came after), then the names, each still the empty file made for it.
        engine_.ClearTasks();
        for (TOutputReservation& name : prep.taken) name.Abandon();
        prep.taken.clear();
        tasks_.clear();
        if (prep.cancel && !prep.quiet) {
            const std::string stopped = AppText("BatchControl", "stopped before the end");
            for (const TPreparation::TJob& job : prep.jobs) {
                const bool refused = std::any_of(refused_.begin(), refused_.end(),
                                                 [&](const TRefusedSource& r) { return r.Row == job.Row; });
                if (refused || job.Row >= jobs_.Count() || jobs_.Row(job.Row).Caption != job.Source) continue;
                jobs_.SetProgress(job.Row, AppText("BatchControl", "Stopped"));
                jobs_.SetFailure(job.Row, stopped);
                jobs_.SetWritten(job.Row, "");
            }
        }
        EndJournal();
        return false;
    }
    prep.taken.clear();  // each closed: the tasks hold the files
    running_ = true;
    int parallel = ParallelTasks != 0 ? ParallelTasks : settings_.ConversionsAtOnce();
    if (parallel < 0) parallel = 0;
    scheduler_.emplace(std::move(prep.weights), parallel, MachineLoad ? MachineLoad() : SystemMachineLoad());
    engine_.SetStartOrder(scheduler_->Order());
    BeginJournal(prep.code);
    // Every start is the scheduler's: the engine starts the first ones here, the rest as asked.
    const int first = scheduler_->StartNow();
    MarkStarted(first);
    engine_.StartTaskPaced(first);
    return true;
}

void TBatchControl::EndBackgroundPreparation(TPreparation& prep) {
    bool started = false;
    try {
        started = FinishPreparation(prep);
    } catch (...) {
        // The engine would not start (it was busy): nothing of this batch runs.
        if (!prep.error) prep.error = std::current_exception();
        running_ = false;
        EndJournal();
    }
    if (!prep.quiet && OnPrepared) OnPrepared(started, prep.error);
}

void TBatchControl::AbandonPreparation() {
    if (preparing_) {
        preparation_->quiet = true;
        preparation_->cancel = true;
        stopRequested_ = true;
        // The preparing thread's calls to the GUI thread are served meanwhile; its last one ends
        // the preparation.
        WaitServingMainThread([this] { return !preparing_; });
    }
    if (preparer_.joinable()) preparer_.join();
}
