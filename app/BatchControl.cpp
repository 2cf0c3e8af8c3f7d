// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/BatchControl.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <chrono>
#include <cstring>
#include <stdexcept>
#include <utility>

#include "app/AppText.h"
#include "app/BatchJournal.h"
#include "app/BatchPreparation.h"
#include "app/ConversionOptions.h"
#include "app/FormatCatalogue.h"
#include "app/FormatChoices.h"
#include "app/GlobalUnit.h"
#include "app/JobList.h"
#include "app/OutputCheck.h"
#include "app/OutputNames.h"
#include "app/ParameterLists.h"
#include "app/SystemActions.h"
#include "engine/EngineComponent.h"
#include "base/FFUtils.h"
#include "base/MainThread.h"
#include "probe/AVProbe.h"

namespace {

std::string SecondsText(int64_t us) {
    const int seconds = static_cast<int>(us / 1000000);
    return FillIn(AppText("Units", "%1 Second", nullptr, seconds), {std::to_string(seconds)});
}

// What became of the work file of a task that did not complete: it never takes the final name;
// an empty one is removed, anything else stays under its ".partial" name, which the reason says
// (with how much it holds after a stop).
std::string KeptWorkFileText(const std::string& work, int64_t expectedUs, bool stopped) {
    struct stat st {};
    if (::lstat(work.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return "";
    if (st.st_size == 0) {
        ::unlink(work.c_str());
        return "";
    }
    std::string text;
    const int64_t heldUs = stopped ? OutputDurationUs(work) : -1;
    if (heldUs >= 0 && expectedUs > 0)
        text = FillIn(AppText("BatchControl", "; the output holds %1 s of %2 s"),
                      {DecimalText(heldUs / 1e6, 0), DecimalText(expectedUs / 1e6, 0)});
    return text + FillIn(AppText("BatchControl", "; it stays as \"%1\""), {work});
}

}  // namespace

std::string ShortFileLabel(const std::string& path) {
    // Characters, not bytes: a cut inside a UTF-8 sequence would show garbage.
    const auto isLead = [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; };
    size_t characters = 0;
    size_t cut = path.size();  // byte offset of the 45th character
    for (size_t i = 0; i < path.size(); ++i) {
        if (!isLead(path[i])) continue;
        if (characters == 44) cut = i;
        ++characters;
    }
    if (characters <= 50) return path;
    const size_t dot = path.find_last_of('.');
    const size_t slash = path.find_last_of('/');
    const std::string ext = (dot != std::string::npos && (slash == std::string::npos || dot > slash)) ? path.substr(dot) : "";
    return path.substr(0, cut) + ".." + ext;
}

std::string TaskEndReason(const TTerminateInfo& info) {
    if (info.Completed && !info.Failed) return "";
    if (!info.ErrorMessage.empty()) return info.ErrorMessage;
    return info.Completed ? AppText("BatchControl", "failed") : AppText("BatchControl", "stopped before the end");
}

bool PriorityOfSetting(int value, TThreadPriority& priority) {
    static constexpr TThreadPriority kMap[] = {tpIdle, tpNormal, tpLower, tpLowest};
    if (value < 0 || value > 3) return false;
    priority = kMap[value];
    return true;
}

TBatchControl::TBatchControl(TCustomEngineComponent& engine, TJobList& jobs, TAppSettings& settings,
                             const TIniStore& formatFile, IUserPrompt& prompt, IProgressView& view)
    : engine_(engine),
      jobs_(jobs),
      settings_(settings),
      formatFile_(formatFile),
      prompt_(prompt),
      view_(view),
      self_(std::make_shared<TBatchControl*>(this)) {
    OpenFolder = [](const std::string& folder) { OpenFolderInBrowser(folder); };
    ShutdownComputer = [] { PowerOffComputer(); };
    engine_.SetTriggerEventInMainThread(true);
    engine_.SetOnProgress([self = self_](TFFBaseComponent*, PProgressInfo info) {
        if (*self && info) (*self)->HandleProgress(*info);
    });
    // Terminate threads may overlap: each event is handled whole on the main thread, in turn.
    engine_.SetOnTerminate([self = self_](TFFBaseComponent*, const TTerminateInfo& info) {
        CallInMainThread([self, info] {
            if (*self) (*self)->HandleTerminate(info);
        });
    });
    // Workers call the hook only while tasks run, and the destructor waits for them.
    engine_.SetOnCustomHook([this](TFFBaseComponent* sender, PHookInfo info) { CCAVCCustomHook(sender, info); });
}

TBatchControl::~TBatchControl() {
    AbandonPreparation();
    *self_ = nullptr;
    engine_.SetOnProgress({});
    engine_.SetOnTerminate({});
    if (running_) engine_.Stop(true);
    engine_.SetOnCustomHook({});
    // Going while the batch runs is the user's stop (the window closed): nothing is left to resume.
    EndJournal();
}

void TBatchControl::MarkStarted(int count) {
    const std::vector<int>& order = scheduler_->Order();
    const int from = scheduler_->Started() - count;
    for (int i = from; i < scheduler_->Started(); ++i) {
        const int task = order[static_cast<size_t>(i)];
        runningTasks_.push_back(task);
        // Marked before the engine starts it: a crash from here on finds the job's output set aside.
        if (journaling_) journalBatch_.Jobs[static_cast<size_t>(task)].State = jsRunning;
    }
    if (journaling_) WriteJournal();
}

void TBatchControl::StartScheduled() {
    if (!running_ || stopRequested_ || !scheduler_) return;
    const int count = scheduler_->StartNow();
    if (count <= 0) return;
    MarkStarted(count);
    engine_.StartMore(count);
}

std::vector<int> TBatchControl::TaskRows() const {
    std::vector<int> rows;
    for (const TBatchTask& task : tasks_) rows.push_back(task.Row);
    return rows;
}

std::vector<std::string> TBatchControl::Destinations() const {
    std::vector<std::string> out;
    for (const TBatchTask& task : tasks_) out.push_back(task.Destination);
    return out;
}

std::vector<TTerminateInfo> TBatchControl::Outcomes() const {
    std::vector<TTerminateInfo> out;
    for (const TBatchTask& task : tasks_) out.push_back(task.Outcome);
    return out;
}

void TBatchControl::Stop() {
    if (preparing_) {
        // The preparing thread stops before its next step; its end gives back what it took.
        stopRequested_ = true;
        preparation_->cancel = true;
        return;
    }
    if (!running_) return;
    stopRequested_ = true;
    engine_.Stop(true);
}

void TBatchControl::Pause() {
    if (!running_) return;
    engine_.Pause();
    if (scheduler_) scheduler_->Pause();
}

void TBatchControl::Resume() {
    if (!running_) return;
    if (scheduler_) scheduler_->Resume();
    engine_.Resume();
}

void TBatchControl::HandleProgress(const TProgressInfo& info) {
    if (!running_ || info.TaskIndex < 0 || info.TaskIndex >= static_cast<int>(tasks_.size())) return;
    const int rowIndex = tasks_[static_cast<size_t>(info.TaskIndex)].Row;
    const TJobRow& row = jobs_.Row(rowIndex);
    TProgressTexts texts;
    texts.TaskIndex = info.TaskIndex;
    // An unknown total time (no duration) shows no percentage rather than dividing by zero.
    if (info.TotalTime > 0)
        texts.Percent = static_cast<int>(std::clamp<int64_t>(info.OutputTime * 100 / info.TotalTime, 0, 100));
    texts.Time = SecondsText(info.OutputTime);
    texts.Length = info.TotalTime > 0 ? SecondsText(info.TotalTime) : "";
    texts.Size = FillIn(AppText("Units", "%1 kb"), {std::to_string(info.OutputSize / 1000)});
    texts.Task = "[" + std::to_string(info.TaskIndex + 1) + "/" + std::to_string(tasks_.size()) + "]";
    texts.File = ShortFileLabel(row.Caption);
    jobs_.SetProgress(rowIndex, std::to_string(texts.Percent) + "%");
    view_.SetBar(texts.Percent);
    view_.ShowProgress(texts);
    if (OnTaskProgress) OnTaskProgress(info, rowIndex);
    // The running jobs report twice a second: the moment to see whether the cores idle.
    StartScheduled();
}

void TBatchControl::HandleTerminate(const TTerminateInfo& info) {
    if (!running_) return;
    const int tasks = static_cast<int>(tasks_.size());
    if (info.TaskIndex < 0) {
        runEnded_ = true;
    } else if (info.TaskIndex < tasks && tasks_[static_cast<size_t>(info.TaskIndex)].Outcome.TaskIndex < 0) {
        // Counted once: a stop that races the start of the next task can make the engine report
        // that task twice.
        ++tasksReported_;
        const auto task = static_cast<size_t>(info.TaskIndex);
        TBatchTask& entry = tasks_[task];
        const int row = entry.Row;
        std::erase(runningTasks_, info.TaskIndex);
        // Its cores are free: the next job (or two) goes before this one's output is checked.
        if (scheduler_) scheduler_->Ended(info.TaskIndex);
        StartScheduled();
        // A task that completed its loop but failed while closing its file has not succeeded, nor
        // has one whose source ended early.
        TTerminateInfo& ended = entry.Outcome = info;
        const std::string work = entry.Destination + kPartialSuffix;
        if (ended.Completed && !ended.Failed) {
            ended.ErrorMessage = CheckOutputComplete(work, entry.Expected, info.SourceError);
            if (ended.ErrorMessage.empty()) ended.ErrorMessage = FinishOutput(entry.Destination);
            ended.Failed = !ended.ErrorMessage.empty();
        }
        const bool completed = ended.Completed && !ended.Failed;
        std::string reason = TaskEndReason(ended);
        if (!completed) ended.ErrorMessage = reason += KeptWorkFileText(work, entry.Expected.Us(), !ended.Failed);
        if (completed) {
            RemovePartialOutput(task);
            jobs_.SetProgress(row, "100%");
            view_.SetBar(100);
            if (info.TaskIndex + 1 == tasks) lastTaskCompleted_ = true;
        } else {
            // A percentage left in the cell would read as done once the summary is gone.
            jobs_.SetProgress(row,
                              ended.Failed ? AppText("BatchControl", "Failed") : AppText("BatchControl", "Stopped"));
        }
        jobs_.SetFailure(row, reason);
        jobs_.SetWritten(row, completed ? entry.Destination : "");
        JournalTaskEnded(task, completed, ended.Failed);
        view_.TaskEnded(info.TaskIndex, completed);
        if (OnTaskEnded) OnTaskEnded(ended, row);
        // With several conversions at once the last task may end while an earlier one still
        // runs: the after-conversion actions wait for every task, so the computer is never
        // powered off under a running conversion, nor after the user stopped the batch. (One at
        // a time, the last task ends last.)
        if (lastTaskCompleted_ && tasksReported_ == tasks && !stopRequested_) {
            lastTaskCompleted_ = false;
            if (view_.OpenFolderAfterConversion() && OpenFolder) OpenFolder(settings_.OutPutDir());
            if (view_.ShutDownAfterConversion() && ShutdownComputer) ShutdownComputer();
        }
    }
    // The run's end may be handled before a task's: the batch ends once every queued task has
    // reported too. Each one does, also after a stop (the engine ends the tasks that never
    // started, and reports them as not completed).
    if (runEnded_ && tasksReported_ == tasks) FinishBatch();
}

void TBatchControl::CCAVCCustomHook(TFFBaseComponent*, PHookInfo AHookInfo) {
    if (!AHookInfo || AHookInfo->TaskIndex < 0) return;
    const auto task = static_cast<size_t>(AHookInfo->TaskIndex);
    if (task >= tasks_.size() || !tasks_[task].Picture) return;
    TTaskPicture& picture = *tasks_[task].Picture;
    std::lock_guard lock(picture.mutex);
    const TDecorateResult result = picture.decorator.Decorate(AHookInfo->Bitmap, picture.settings);
    if (!result.Ok()) throw std::runtime_error(result.errorText);
}

void TBatchControl::PictureSettingsChanged(int row) {
    for (TBatchTask& task : tasks_) {
        if (task.Row != row || !task.Picture) continue;
        PictureSettings settings = jobs_.Row(row).Record->Picture();
        std::lock_guard lock(task.Picture->mutex);
        task.Picture->settings = std::move(settings);
    }
}

void TBatchControl::Refuse(int row, const std::string& why) {
    refused_.push_back({row, why});
    jobs_.SetFailure(row, refused_.back().Message);
    // A source that could not even be queued failed as much as one the engine gave up on.
    jobs_.SetProgress(row, AppText("BatchControl", "Failed"));
}

void TBatchControl::RemovePartialOutput(size_t task) {
    if (task >= tasks_.size() || tasks_[task].Partial.empty()) return;
    const std::string partial = std::exchange(tasks_[task].Partial, "");
    if (::unlink(partial.c_str()) == 0)
        JournalNotice("The cut-short output \"" + partial + "\" is removed: \"" + tasks_[task].Destination + "\" is complete.");
    else if (errno != ENOENT)
        JournalNotice("The cut-short output \"" + partial + "\" cannot be removed: " + std::strerror(errno) + ".");
}

void TBatchControl::FinishBatch() {
    running_ = false;
    EndJournal();
    view_.Close();
    engine_.ClearTasks();
    if (OnBatchEnded) OnBatchEnded();
}

void TBatchControl::UseJournal(TBatchJournal* journal, std::string settingsFile) {
    journal_ = journal;
    journalSettingsFile_ = std::move(settingsFile);
}

void TBatchControl::KeepJournal() { journaling_ = false; }

void TBatchControl::JournalNotice(const std::string& text) {
    if (OnJournalNotice) OnJournalNotice(text);
}

void TBatchControl::ClaimJournal(bool resumed) {
    journaling_ = journalLocked_ = false;
    if (!journal_) return;
    std::string problem;
    if (!journal_->Lock(&problem)) {
        JournalNotice(problem + " This batch keeps no journal.");
        return;
    }
    journalLocked_ = true;
    // An unfinished batch nobody resumed: its cut-short outputs go aside before this batch takes
    // its names, which may be the same ones. (A resume has set them aside already.)
    if (const auto old = journal_->Load(problem); old && old->Unfinished() > 0 && !resumed) {
        JournalNotice("The unfinished batch of \"" + journal_->Path() + "\" was not resumed; this batch replaces its journal.");
        for (const TSetAsideOutput& moved : SetAsidePartialOutputs(*old)) JournalNotice(SetAsideText(moved));
    } else if (!problem.empty()) {
        JournalNotice(problem);
    }
}

void TBatchControl::BeginJournal(int code) {
    if (!journalLocked_) return;
    TJournalBatch& batch = journalBatch_ = TJournalBatch{};
    batch.FormatCode = code;
    batch.ParallelTasks = ParallelTasks;
    batch.SettingsFile = journalSettingsFile_.empty() ? settings_.Store().Path() : journalSettingsFile_;
    batch.StartedNs = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    // Each job is marked running as it starts (MarkStarted), which writes the journal: the first
    // write already has the first jobs running, as a crash before them would leave nothing to tell.
    for (const TBatchTask& task : tasks_) {
        const TJobRow& row = jobs_.Row(task.Row);
        batch.Jobs.push_back({jsPending, row.Caption, task.Destination, *row.Record});
    }
    journaling_ = true;
}

void TBatchControl::JournalTaskEnded(size_t task, bool completed, bool failed) {
    if (!journaling_ || task >= journalBatch_.Jobs.size()) return;
    journalBatch_.Jobs[task].State = completed ? jsDone : failed ? jsFailed : jsPending;
    WriteJournal();
}

void TBatchControl::WriteJournal() {
    try {
        journal_->Write(journalBatch_);
    } catch (const std::exception& e) {
        // An old state left behind would be offered for a resume later: better none at all.
        journaling_ = false;
        journal_->Remove();
        JournalNotice(std::string(e.what()) + " The batch goes on without its journal.");
    }
}

void TBatchControl::EndJournal() {
    if (!journal_) return;
    if (journaling_) journal_->Remove();
    journaling_ = false;
    if (std::exchange(journalLocked_, false)) journal_->Unlock();
}
