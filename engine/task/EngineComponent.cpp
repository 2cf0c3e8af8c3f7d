// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/EngineComponent.h"

#include <algorithm>
#include <exception>
#include <stdexcept>

#include "engine/options/EngineOptions.h"
#include "base/FFUtils.h"
#include "base/FFmpegLoader.h"
#include "base/FFmpegLogger.h"
#include "engine/task/FFmpegTask.h"
#include "base/MainThread.h"
#include "engine/options/TaskSettings.h"
#include "probe/AVProbe.h"

// Both helpers overwrite the whole record with its defaults, dropping every earlier field value.
void InitInputOptions(TInputOptions& options) { options = TInputOptions{}; }
void InitOutputOptions(TOutputOptions& options) { options = TOutputOptions{}; }

TCustomEngineComponent::TCustomEngineComponent() : probe_(std::make_unique<TAVProbe>()) {}

TCustomEngineComponent::~TCustomEngineComponent() { ShutDown(); }

void TCustomEngineComponent::ShutDown() {
    // Stop(true) waits for the tasks, so none of them is still transcoding when the list is
    // emptied below.
    Stop(true);
    // The stopped tasks have reported; their terminate threads may still be delivering.
    terminateThreads_.JoinAll();
    std::vector<std::shared_ptr<TFFmpeg>> tasks;
    {
        std::lock_guard lock(runMutex_);
        tasks.swap(tasks_);
    }
    // The tasks are destroyed after the lock is released. Destroying a task waits for its threads,
    // and a thread inside TerminateEntry needs runMutex_, so holding the lock here could block
    // both sides.
    tasks.clear();  // each task waits for its threads
    // Tasks destroyed just above may have started terminate threads of their own; this second join
    // collects those as well.
    terminateThreads_.JoinAll();
}

// ---------------------------------------------------------------------------------------------
// Operations

bool TCustomEngineComponent::LoadLibraries(const std::string& folder) {
    std::string error;
    if (::LoadLibraries(folder, EngineLibraries(), error)) return true;
    // The library loader's message is kept under the run lock, like every other lastError_ write,
    // for LastErrorMessage.
    std::lock_guard lock(runMutex_);
    lastError_ = error;
    return false;
}

void TCustomEngineComponent::CheckNotWorking(const char* operation) const {
    std::lock_guard lock(runMutex_);
    // The check and the read of working_ share the lock, but a run can still start after this
    // returns. Callers use it only as a guard on configuration calls.
    if (working_) throw std::runtime_error(Format("Cannot %s while working.", operation));
}

std::shared_ptr<TFFmpeg> TCustomEngineComponent::TaskAt(int taskIndex) const {
    std::lock_guard lock(runMutex_);
    if (taskIndex < 0 || taskIndex >= static_cast<int>(tasks_.size()))
        throw std::out_of_range(Format("List index out of bounds (%d)", taskIndex));
    // A shared_ptr copy is returned, so the task stays alive for the caller even if it is removed
    // from the list meanwhile.
    return tasks_[taskIndex];
}

int TCustomEngineComponent::AddTask(const std::string& fileName, TInputOptions* options) {
    CheckNotWorking("AddTask");
    std::string error;
    try {
        // The task is built entirely outside the run lock and joins the list only after its first
        // input opens. A failure therefore leaves tasks_ and the indices untouched.
        auto task = std::make_shared<TFFmpeg>();
        // Reset runs only once the engine libraries are loaded; otherwise the task keeps the state
        // its constructor gave it.
        if (TFFmpegLoader::Instance().Loaded(EngineLibraries())) task->Reset();
        task->SetOption("v", "1");
        task->VideoPreviews().SetFlags(previewSwitches_);
        InstallPreviews(*task);
        if (options) {
            // An empty FileName in the caller's record is filled in with fileName. This change is
            // written back into the caller's struct.
            if (options->FileName.empty()) options->FileName = fileName;
            task->InputOptions.push_back(*options);
            ApplyInputOptions(*task, *options);
        }
        if (task->OpenInput(fileName)) {
            InstallEntries(*task);
            std::lock_guard lock(runMutex_);
            // The index given is the position the task is about to take in tasks_.
            task->SetTaskIndex(static_cast<int>(tasks_.size()));
            tasks_.push_back(std::move(task));
            // A saved start order no longer names every task, so it is dropped rather than left to
            // BeginRun.
            startOrder_.clear();
            return static_cast<int>(tasks_.size()) - 1;
        }
        // On failure the task goes out of scope here, with its open inputs, and only its message
        // survives.
        error = task->LastError();
    } catch (const std::exception& e) {
        error = e.what();
    }
    std::lock_guard lock(runMutex_);
    lastError_ = error;
    return -1;
}

bool TCustomEngineComponent::AddInput(int taskIndex, const std::string& fileName, TInputOptions* options) {
    CheckNotWorking("AddInput");
    // TaskAt is outside the try, so a bad index throws out_of_range to the caller instead of
    // setting lastError_.
    std::shared_ptr<TFFmpeg> task = TaskAt(taskIndex);
    std::string error;
    try {
        if (options) {
            if (options->FileName.empty()) options->FileName = fileName;
            task->InputOptions.push_back(*options);
            ApplyInputOptions(*task, *options);
        }
        // The option record stays in task->InputOptions even when the open fails.
        if (task->OpenInput(fileName)) return true;
        error = task->LastError();
    } catch (const std::exception& e) {
        error = e.what();
    }
    std::lock_guard lock(runMutex_);
    lastError_ = error;
    return false;
}

bool TCustomEngineComponent::SetOutputFile(int taskIndex, const std::string& fileName, TOutputOptions* options) {
    CheckNotWorking("SetOutputFile");
    std::shared_ptr<TFFmpeg> task = TaskAt(taskIndex);
    std::string error;
    // OutputFileCount counts a joined output once per input, so one join can reach MAX_FILES
    // quickly.
    if (task->OutputFileCount() >= MAX_FILES) {
        error = Format("max output files %d reached", MAX_FILES);
    } else {
        // kept marks that a record was pushed, and added that its output exists. The record is
        // popped only when the first is true and the second is false.
        bool kept = false, added = false;
        try {
            if (!options) {
                if (task->AddOutput(fileName, false) >= 0) return true;
                error = task->LastError();
            } else {
                if (options->FileName.empty()) options->FileName = fileName;
                task->OutputOptions.push_back(*options);
                kept = true;
                // The defaults are built once from the record and used both before AddOutput and,
                // after it, for the stream lines.
                TOutputDefaults defaults(*options);
                ApplyOutputOptions(*task, *options, defaults);
                // The custom hook is installed before AddOutput and stays installed even if that
                // output then fails.
                if (options->CustomHook) {
                    // One hook per task, whichever output asked for it.
                    TFFmpeg* t = task.get();
                    task->VideoPreprocessor().SetCustomHook([this, t](TFFBaseComponent*, const TBitmapView& bitmap,
                                                                      int frameNumber, int64_t pts, bool& update,
                                                                      bool& stopHook) {
                        CustomHookEntry(*t, bitmap, frameNumber, pts, update, stopHook);
                    });
                }
                if (task->AddOutput(fileName, options->Join, options->FileDescriptor) >= 0) {
                    added = true;
                    // Stream lines are applied only after AddOutput succeeds, because they add
                    // streams to the output just created.
                    ApplyNewStreamLines(*task, *options, defaults);
                    return true;
                }
                error = task->LastError();
            }
        } catch (const std::exception& e) {
            error = e.what();
        }
        // The record stays with the task only when its output exists.
        if (kept && !added) task->OutputOptions.pop_back();
    }
    std::lock_guard lock(runMutex_);
    lastError_ = error;
    return false;
}

TAVProbe* TCustomEngineComponent::InputProbe(int taskIndex, int inputIndex) {
    return TaskAt(taskIndex)->InputProbe(inputIndex);
}

int TCustomEngineComponent::TaskCount() const {
    std::lock_guard lock(runMutex_);
    return static_cast<int>(tasks_.size());
}

// A parallelCount of 0 or less makes the run unthreaded, and BeginRun's loop then starts every
// task in turn itself.
void TCustomEngineComponent::StartTask(int parallelCount) { BeginRun(parallelCount, false); }

// A paced run starts at least one task. TerminateEntry never starts more in this mode; only
// StartMore does.
void TCustomEngineComponent::StartTaskPaced(int first) { BeginRun(std::max(first, 1), true); }

void TCustomEngineComponent::SetStartOrder(std::vector<int> order) {
    std::lock_guard lock(runMutex_);
    // The check is made under the same lock that stores the order, so no run can begin between
    // them.
    if (working_) throw std::runtime_error(Format("Cannot %s while working.", "SetStartOrder"));
    startOrder_ = std::move(order);
}

void TCustomEngineComponent::BeginRun(int parallelCount, bool paced) {
    bool empty = false;
    {
        std::lock_guard lock(runMutex_);
        if (working_) throw std::runtime_error(Format("Cannot %s while working.", "StartTask"));
        finishedCount_ = 0;
        nextTask_ = 0;
        leftToStart_ = static_cast<int>(tasks_.size());
        allDone_ = false;
        threaded_ = parallelCount > 0;
        paced_ = paced;
        working_ = true;
        // Renumber makes each task's index match its position before any task is started or
        // reports.
        Renumber();
        // An order that does not name every task once (tasks removed or added since) is list order.
        std::vector<int> sorted = startOrder_;
        std::sort(sorted.begin(), sorted.end());
        for (size_t i = 0; i < sorted.size(); ++i)
            if (sorted[i] != static_cast<int>(i)) sorted.clear();
        if (sorted.size() != tasks_.size()) startOrder_.clear();
        // A run without tasks has nothing that would end it: it ends now.
        if (tasks_.empty()) allDone_ = empty = true;
    }
    if (empty) {
        EndRun();
        return;
    }
    // With parallelCount 2 and 5 tasks, two tasks start here. The other three are started by
    // TerminateEntry, one each time a task finishes.
    for (int slots = parallelCount;;) {
        {
            std::lock_guard lock(runMutex_);
            if (leftToStart_ <= 0) break;
        }
        StartNextTask();
        if (parallelCount > 0 && --slots <= 0) break;
    }
}

int TCustomEngineComponent::StartMore(int count) {
    int started = 0;
    for (; started < count; ++started) {
        {
            std::lock_guard lock(runMutex_);
            // Nothing is started unless the run is paced and still working. The return value
            // counts only tasks actually started, so count 3 with 1 task left returns 1.
            if (!paced_ || !working_ || leftToStart_ <= 0) break;
        }
        StartNextTask();
    }
    return started;
}

void TCustomEngineComponent::StartNextTask() {
    std::shared_ptr<TFFmpeg> task;
    bool threaded = false;
    {
        std::lock_guard lock(runMutex_);
        if (leftToStart_ <= 0) return;
        --leftToStart_;
        const int position = nextTask_++;
        // position walks 0, 1, 2... and is mapped through startOrder_ when one is set. With
        // {2,0,1}, the first start takes tasks_[2].
        task = tasks_[startOrder_.empty() ? position : startOrder_[static_cast<size_t>(position)]];
        threaded = threaded_;
    }
    // The interval is converted from milliseconds to microseconds, e.g. 500 becomes 500000.
    task->SetProgressInterval(static_cast<int64_t>(progressIntervalMs_) * 1000);
    // Previews are installed again so that a handler or factory set after AddTask reaches the task
    // at its start.
    InstallPreviews(*task);
    const TFFmpeg::TStartResult started = task->Start(threaded, threadPriority_);
    if (started.worker) {
        {
            // Under the run lock, so that a Pause either sees this worker or is seen here.
            std::lock_guard lock(runMutex_);
            // The pause is applied before started.worker->Resume() is called. A Pause that arrives
            // at the same moment either runs before this, setting paused_, or after it, reaching
            // the task through tasks_.
            if (paused_) task->Pause();
        }
        started.worker->Resume();
    } else if (started.alreadyEnded) {
        // A task that ended in an earlier run or stop never runs again; it still counts and reports.
        TerminateEntry(task.get());
    }
}

void TCustomEngineComponent::Pause() {
    std::lock_guard lock(runMutex_);
    // paused_ is remembered so that tasks started later in the run are paused too (StartNextTask).
    paused_ = true;
    for (const auto& task : tasks_) task->Pause();
}

void TCustomEngineComponent::Resume() {
    std::lock_guard lock(runMutex_);
    paused_ = false;
    for (const auto& task : tasks_) task->Resume();
}

void TCustomEngineComponent::Stop(bool wait) {
    std::vector<std::shared_ptr<TFFmpeg>> tasks;
    {
        std::lock_guard lock(runMutex_);
        // Setting leftToStart_ to 0 blocks every further start, including the replacements
        // TerminateEntry would make. Once the stopped tasks report, the run can end.
        leftToStart_ = 0;
        paused_ = false;
        tasks = tasks_;
    }
    // The tasks are stopped outside the lock because a waiting Stop needs their reports, and those
    // reports take runMutex_.
    for (const auto& task : tasks) task->Stop(wait);
}

void TCustomEngineComponent::RemoveTask(int taskIndex) {
    CheckNotWorking("RemoveTask");
    std::shared_ptr<TFFmpeg> removed;
    {
        std::lock_guard lock(runMutex_);
        // The index is checked again under the lock that erases it. Tasks after it move down one
        // place and are renumbered.
        if (taskIndex < 0 || taskIndex >= static_cast<int>(tasks_.size()))
            throw std::out_of_range(Format("List index out of bounds (%d)", taskIndex));
        removed = std::move(tasks_[taskIndex]);
        tasks_.erase(tasks_.begin() + taskIndex);
        startOrder_.clear();
        Renumber();
    }
    // Freed here, outside the lock: a task waits for its threads.
}

void TCustomEngineComponent::ClearTasks() {
    std::vector<std::shared_ptr<TFFmpeg>> tasks;
    {
        std::lock_guard lock(runMutex_);
        // Clearing is refused only while a run is active; a run that has reached allDone_ may be
        // cleared.
        if (working_ && !allDone_) throw std::runtime_error(Format("Cannot %s while working.", "ClearTasks"));
        tasks.swap(tasks_);
        lastError_.clear();
        finishedCount_ = 0;
        nextTask_ = -1;
        leftToStart_ = 0;
        startOrder_.clear();
        threaded_ = false;
        paced_ = false;
        allDone_ = false;
        working_ = false;
        paused_ = false;
    }
    // The tasks are freed outside the lock, for the same reason as in ShutDown.
    tasks.clear();
}

std::string TCustomEngineComponent::LastErrorMessage() const {
    std::lock_guard lock(runMutex_);
    return lastError_;
}

bool TCustomEngineComponent::Working() const {
    std::lock_guard lock(runMutex_);
    return working_;
}

bool TCustomEngineComponent::AllDone() const {
    std::lock_guard lock(runMutex_);
    return allDone_;
}

void TCustomEngineComponent::Renumber() {
    // The caller holds runMutex_, as both call sites do, so indices and positions cannot drift
    // apart.
    for (size_t i = 0; i < tasks_.size(); ++i) tasks_[i]->SetTaskIndex(static_cast<int>(i));
}

// ---------------------------------------------------------------------------------------------
// Properties

void TCustomEngineComponent::SetPreview(bool value) {
    // Bit 1 is the Preview switch and bit 2 the PreviewBitmap switch. Each setter changes only its
    // own bit and then pushes both bits to every existing task.
    if (value)
        previewSwitches_ |= 1;
    else
        previewSwitches_ &= ~1;
    ApplyPreviewSwitches();
}

void TCustomEngineComponent::SetPreviewBitmap(bool value) {
    if (value)
        previewSwitches_ |= 2;
    else
        previewSwitches_ &= ~2;
    ApplyPreviewSwitches();
}

void TCustomEngineComponent::ApplyPreviewSwitches() {
    std::vector<std::shared_ptr<TFFmpeg>> tasks;
    {
        std::lock_guard lock(runMutex_);
        // The list is copied under the lock, and the flags are set outside it.
        tasks = tasks_;
    }
    for (const auto& task : tasks) task->VideoPreviews().SetFlags(previewSwitches_);
}

void TCustomEngineComponent::SetPreviewerFactory(TPreviewerFactory factory) {
    std::lock_guard lock(handlersMutex_);
    previewerFactory_ = std::move(factory);
}

void TCustomEngineComponent::InstallPreviews(TFFmpeg& task) {
    bool bitmapHandler = false;
    TPreviewerFactory factory;
    {
        std::lock_guard lock(handlersMutex_);
        // Only whether a bitmap handler exists is read here. Events look the handler up again on
        // each call, so replacing it needs no reinstall, but adding or removing one does.
        bitmapHandler = static_cast<bool>(onPreviewBitmap_);
        factory = previewerFactory_;
    }
    // Without an OnPreviewBitmap handler the pictures go to the preview window instead.
    TFFmpeg* t = &task;
    if (bitmapHandler)
        task.VideoPreviews().SetBitmapHandler(
            [this, t](TFFBaseComponent*, const TBitmapView& bitmap, int frameNumber, int64_t pts) {
                PreviewBitmapEntry(*t, bitmap, frameNumber, pts);
            });
    else
        task.VideoPreviews().SetBitmapHandler({});
    task.VideoPreviews().SetPreviewerFactory(std::move(factory));
}

// Values up to 100 ms are raised to 100, e.g. 50 becomes 100, while 250 stays 250.
void TCustomEngineComponent::SetProgressInterval(int ms) { progressIntervalMs_ = ms <= 100 ? 100 : ms; }

void TCustomEngineComponent::SetOnCustomHook(TCustomHookEvent handler) {
    std::lock_guard lock(handlersMutex_);
    // Each entry copies its handler under handlersMutex_ and calls the copy outside it, so a
    // handler can be replaced during a call.
    onCustomHook_ = std::move(handler);
}

void TCustomEngineComponent::SetOnPreviewBitmap(TPreviewBitmapEvent handler) {
    std::lock_guard lock(handlersMutex_);
    onPreviewBitmap_ = std::move(handler);
}

void TCustomEngineComponent::SetOnProgress(TProgressEvent handler) {
    std::lock_guard lock(handlersMutex_);
    onProgress_ = std::move(handler);
}

void TCustomEngineComponent::SetOnTerminate(TTerminateEvent handler) {
    std::lock_guard lock(handlersMutex_);
    onTerminate_ = std::move(handler);
}

// ---------------------------------------------------------------------------------------------
// Entries

void TCustomEngineComponent::InstallEntries(TFFmpeg& task) {
    // Capturing the raw pointer does not keep the task alive; the comment's ownership rule is what
    // makes it valid.
    TFFmpeg* t = &task;  // the task owns these functions: they never outlive it
    task.SetOnProgress([this, t](TFFBaseComponent*, int inputIndex, int frameNumber, int fps, float quality,
                                 float bitRate, int64_t size, int64_t timeUs, int64_t totalUs) {
        ProgressEntry(*t, inputIndex, frameNumber, fps, quality, bitRate, size, timeUs, totalUs);
    });
    // Each task's end report goes through TerminateEntry, which counts it and may start the next
    // task.
    task.SetTerminateEntry([this](TFFmpeg& ended) { TerminateEntry(&ended); });
}

void TCustomEngineComponent::CustomHookEntry(TFFmpeg& task, const TBitmapView& bitmap, int frameNumber, int64_t pts,
                                             bool& updateFrame, bool& stopHook) {
    TCustomHookEvent handler;
    {
        std::lock_guard lock(handlersMutex_);
        handler = onCustomHook_;
    }
    if (!handler) return;
    // hookLock_ serializes every task's hooks, since they share the one hookInfo_. The handler's
    // UpdateFrame and StopHook are copied back into the caller's flags afterwards.
    std::lock_guard lock(hookLock_);
    hookInfo_ = THookInfo{task.TaskIndex(), bitmap, frameNumber, pts, updateFrame, stopHook};
    handler(this, &hookInfo_);
    updateFrame = hookInfo_.UpdateFrame;
    stopHook = hookInfo_.StopHook;
}

void TCustomEngineComponent::PreviewBitmapEntry(TFFmpeg& task, const TBitmapView& bitmap, int frameNumber,
                                                int64_t pts) {
    TPreviewBitmapEvent handler;
    {
        std::lock_guard lock(handlersMutex_);
        handler = onPreviewBitmap_;
    }
    if (!handler) return;
    // previewLock_ is held across the handler call, main-thread or not, because the handler
    // receives the shared previewInfo_.
    std::lock_guard lock(previewLock_);
    previewInfo_ = TPreviewInfo{task.TaskIndex(), bitmap, frameNumber, pts};
    if (triggerInMainThread_)
        CallInMainThread([&] { handler(this, previewInfo_); });
    else
        handler(this, previewInfo_);
}

void TCustomEngineComponent::ProgressEntry(TFFmpeg& task, int inputIndex, int frameNumber, int framesPerSecond,
                                           float quality, float bitRateKbps, int64_t outputSize, int64_t outputTime,
                                           int64_t totalTime) {
    TProgressEvent handler;
    {
        std::lock_guard lock(handlersMutex_);
        handler = onProgress_;
    }
    if (!handler) return;
    // progressLock_ guards progressInfo_ in the same way, and the handler receives a pointer to
    // it.
    std::lock_guard lock(progressLock_);
    progressInfo_ = TProgressInfo{task.TaskIndex(), inputIndex,  frameNumber, framesPerSecond, quality,
                                  bitRateKbps,      outputSize, outputTime,  totalTime};
    if (triggerInMainThread_)
        CallInMainThread([&] { handler(this, &progressInfo_); });
    else
        handler(this, &progressInfo_);
}

void TCustomEngineComponent::TerminateEntry(TFFmpeg* task) {
    // A null task stands for the end of the run and goes straight to EndRun.
    if (!task) {
        EndRun();
        return;
    }
    TTerminateInfo info;
    {
        std::lock_guard lock(terminateLock_);
        // The report is built under terminateLock_, and the copy is delivered outside it.
        terminateInfo_ = TTerminateInfo{task->TaskIndex(), task->Finished(), task->HasError(), task->ErrorText(),
                                        task->SourceError()};
        info = terminateInfo_;
    }
    // Counting goes on whatever the handler does, or the run would never end.
    std::exception_ptr handlerError;
    // A throwing handler is caught so that the task is still counted. Its exception is rethrown
    // once counting and any next start are done.
    try {
        DeliverTerminate(info);
    } catch (...) {
        handlerError = std::current_exception();
    }
    bool startNext = false, endRun = false;
    {
        std::lock_guard lock(runMutex_);
        ++finishedCount_;
        // When nothing is left to start, the report that brings finishedCount_ up to the task
        // count ends the run. For example, the third report of 3 tasks does this; the allDone_
        // test makes EndRun happen once.
        if (leftToStart_ < 1) {
            if (finishedCount_ >= static_cast<int>(tasks_.size()) && !allDone_) allDone_ = endRun = true;
        } else if (threaded_ && !paced_) {
            // In a threaded, unpaced run each finished task frees one slot for the next, keeping
            // parallelCount tasks running.
            startNext = true;
        }
    }
    if (startNext) StartNextTask();
    if (endRun) EndRun();
    if (handlerError) std::rethrow_exception(handlerError);
}

void TCustomEngineComponent::EndRun() {
    {
        std::lock_guard lock(runMutex_);
        allDone_ = true;
    }
    TTerminateInfo info;
    {
        std::lock_guard lock(terminateLock_);
        // The final report carries task index -1 and finished true.
        terminateInfo_ = TTerminateInfo{-1, true, false, "", ""};
        info = terminateInfo_;
    }
    DeliverTerminate(info);
}

void TCustomEngineComponent::DeliverTerminate(const TTerminateInfo& info) {
    TTerminateEvent handler;
    {
        std::lock_guard lock(handlersMutex_);
        handler = onTerminate_;
    }
    if (!handler) return;
    bool threaded = false;
    {
        std::lock_guard lock(runMutex_);
        threaded = threaded_;
    }
    // In an unthreaded run the handler is called on the reporting thread, and its exceptions reach
    // TerminateEntry.
    if (!threaded) {
        handler(this, info);
        return;
    }
    // In a threaded run the handler runs on a terminate thread, with its own copy of the handler
    // and report. Its exceptions are only logged there.
    terminateThreads_.Start([this, handler = std::move(handler), info] {
        try {
            handler(this, info);
        } catch (const std::exception& e) {
            TFFLogger::Instance().Log(this, llError, std::string("Error occurs OnTerminate: ") + e.what());
        } catch (...) {
            TFFLogger::Instance().Log(this, llError, "Error occurs OnTerminate");
        }
    });
}
