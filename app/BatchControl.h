// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Runs a batch of the job list through the engine: Start queues one task per checked row and
// starts the engine with one task at a time; the handlers turn the engine's progress and
// termination events into the rows' "Progress" cells and the progress view; Stop, Pause and
// Resume pass on to the engine. What happens after the last task (opening the output folder,
// powering off) goes through injectable functions.
//
// Threads: every member runs on the GUI thread (quillmar-cli: its main thread), except
// CCAVCCustomHook, which the engine calls on its worker threads, and the preparing thread of
// StartInBackground (BatchControl_Start.cpp). That thread opens the sources and has the engine
// queue their tasks (probe, AddTask, AddInput, SetOutputFile), which is the slow part of a start
// (each next source is probed ahead on a short-lived thread that reads only its path);
// whatever touches the job list, the settings, the journal, the view or the user it hands to the
// GUI thread through CallInMainThread (each job in two short calls), and it reads nothing of this
// batch but the atomic cancel flag and what was fixed before it started. The engine's terminate
// threads hand their events to the GUI thread through CallInMainThread, so the handlers run one
// at a time there. The hook reads only the per-task picture records, each behind its own mutex;
// the tables beside them change only while a start prepares, while no task runs.
//
// Lifetime: the engine may deliver a task's end after the batch has gone (its terminate threads
// outlive a stop); the handlers reach the batch only through a pointer the destructor clears on
// the GUI thread, so such late events are dropped there. The destructor calls none of the batch's
// own functions (OnTaskEnded, OnBatchEnded, OnPrepared, the view) while it stops the engine; a
// preparation still going is stopped and waited for (serving the main thread), touching neither
// the rows nor the view.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <QtGlobal>
#include <atomic>
#include <exception>
#include <string>
#include <thread>
#include <vector>

#include "app/BatchJournal.h"
#include "app/BatchScheduler.h"
#include "app/OutputCheck.h"
#include "app/PictureEffects.h"
#include "engine/EngineRecords.h"

class TCustomEngineComponent;
class TJobList;
class TAppSettings;
class TIniStore;
class IUserPrompt;

// ParallelTasks: the program chooses how many conversions run at once.
inline constexpr int kConversionsAutomatic = -1;

inline constexpr const char* kMsgSelectFile =
    QT_TRANSLATE_NOOP("BatchControl", "Please select a file by clicking the check box!");
// %1: the format file's path.
inline constexpr const char* kMsgFormatFileMissing = QT_TRANSLATE_NOOP(
    "BatchControl", "The format file \"%1\" is missing, so no format can be made as it should. Please reinstall Quillmar.");
// Shows kMsgFormatFileMissing when formatFile is not there and says whether it did. Without the
// file every format would quietly be the default MP4 with none of its settings.
bool WarnIfFormatFileMissing(const TIniStore& formatFile, IUserPrompt& prompt);

// What the progress window shows of a running task. With several conversions at once the lines
// of the running tasks arrive interleaved; TaskIndex tells them apart.
struct TProgressTexts {
    int TaskIndex = -1;    // the engine task (and the TaskRows entry) this line belongs to
    int Percent = 0;       // 0..100; 0 while the total time is unknown
    std::string Time;      // "12 Second"
    std::string Length;    // "60 Second", or "" when unknown
    std::string Size;      // "345 kb"
    std::string Task;      // "[1/3]"
    std::string File;      // the source, shortened to at most 50 characters
};

// The progress window as the batch sees it. With one conversion at a time it shows the running
// task's line. With several at once (ParallelTasks or the stored "Conversions at once" above 1)
// every running task sends its own lines (TProgressTexts::TaskIndex), and TaskEnded says when a
// task's line is final; SetBar always gets the percentage of the line just shown. The engine's
// preview pictures carry their task index as well (TPreviewInfo::TaskIndex), so a window can show
// the picture of the line the user selected.
class IProgressView {
public:
    virtual ~IProgressView() = default;
    virtual void ShowProgress(const TProgressTexts& texts) = 0;
    virtual void SetBar(int percent) = 0;
    // After the task's last ShowProgress: it completed (true) or failed or was stopped (false).
    virtual void TaskEnded(int /*taskIndex*/, bool /*completed*/) {}
    // While a start prepares: the source whose name and options were just settled (its task is
    // opened next).
    virtual void Preparing(const std::string& /*source*/) {}
    virtual bool OpenFolderAfterConversion() const = 0;
    virtual bool ShutDownAfterConversion() const = 0;
    virtual void Close() = 0;
};

// A source that the engine refused while queuing, with the engine's reason.
struct TRefusedSource {
    int Row = 0;
    std::string Message;
};

// The progress window's file label: the path itself up to 50 characters, else its first 44
// characters, ".." and its extension (with the point).
std::string ShortFileLabel(const std::string& path);
// Why a task did not complete: the engine's message, else "stopped before the end" (or "failed");
// "" for a task that completed.
std::string TaskEndReason(const TTerminateInfo& info);
// A batch resumed from its journal: its format, and per row of the job list the destination chosen
// when it first started. Such rows keep their record's zoom; a destination taken meanwhile gives way
// to a free name in its folder.
struct TBatchResumePlan {
    int FormatCode = 1;
    std::map<int, std::string> Destinations;  // by row
};

// Engine priority for a stored "priority" (0 idle, 1 normal, 2 lower, 3 lowest); false outside 0..3.
bool PriorityOfSetting(int value, TThreadPriority& priority);

class TBatchControl {
public:
    TBatchControl(TCustomEngineComponent& engine, TJobList& jobs, TAppSettings& settings, const TIniStore& formatFile,
                  IUserPrompt& prompt, IProgressView& view);
    ~TBatchControl();
    TBatchControl(const TBatchControl&) = delete;
    TBatchControl& operator=(const TBatchControl&) = delete;

    // Queues the checked rows and starts the engine, all before it returns (the command line).
    // False (after the warning) when no row is checked, or when no source could be queued.
    // Throws what building the options throws, before anything starts.
    bool Start();
    // The same with the sources opened on a thread of its own: returns at once, true when the
    // preparation began (false after the warning when no row is checked, or when a batch is
    // running). OnPrepared tells how it ended. Needs a main-thread dispatcher that the calling
    // thread serves (the GUI's event loop).
    bool StartInBackground();
    // The end of a StartInBackground: the batch runs (started) or not (no source could be
    // queued, the user stopped it, or building the options threw error). On the GUI thread,
    // inside the preparing thread's last call: it must not wait (no message box).
    std::function<void(bool started, std::exception_ptr error)> OnPrepared;
    // Stop also stops a preparation: what it queued goes, its output names are given back and
    // the rows it did not refuse read "Stopped".
    void Stop();
    void Pause();
    void Resume();
    // Stops a preparation still going and waits for its end, serving the main thread; it leaves
    // the rows and the view alone and raises no OnPrepared (the owner is going).
    void AbandonPreparation();

    // Row of the job list for each engine task index of the current batch.
    std::vector<int> TaskRows() const;
    // Destination of each engine task index of the current batch.
    std::vector<std::string> Destinations() const;
    const std::vector<TRefusedSource>& Refused() const { return refused_; }
    // How each engine task index of the current batch ended, as handled: a task whose output turns
    // out shorter than its source (or unreadable) is failed with the reason. Tasks that have not
    // reported yet hold TaskIndex -1.
    std::vector<TTerminateInfo> Outcomes() const;
    // From a start until the batch has ended: its preparation included.
    bool Running() const { return running_ || preparing_; }
    // A StartInBackground is still opening the sources: nothing converts yet.
    bool Preparing() const { return preparing_; }
    // The user stopped this batch (or its preparation).
    bool StopRequested() const { return stopRequested_; }
    // The engine tasks running now, in the order they started.
    const std::vector<int>& RunningTasks() const { return runningTasks_; }

    // The handlers, on the GUI thread (the engine's events are routed here by the constructor).
    void HandleProgress(const TProgressInfo& info);
    void HandleTerminate(const TTerminateInfo& info);
    // The engine's OnCustomHook, on the task's worker thread: decorates the frame with the picture
    // settings of the task's job. A decoration that fails throws, so the engine logs it and keeps
    // the frame as decoded.
    void CCAVCCustomHook(TFFBaseComponent* Sender, PHookInfo AHookInfo);
    // After the GUI changed a row's picture settings during a batch: its task decorates with them
    // from the next frame on. (A job that needed no decoration at Start has no hook to change.)
    void PictureSettingsChanged(int row);

    // After the last task completed; defaults: open the folder without waiting, power off through
    // logind (systemctl as the fallback).
    std::function<void(const std::string& folder)> OpenFolder;
    std::function<void()> ShutdownComputer;
    // Every task's end as it is handled (the command line reports from here).
    std::function<void(const TTerminateInfo& info, int row)> OnTaskEnded;
    // Every progress report of a task, after the view has shown it.
    std::function<void(const TProgressInfo& info, int row)> OnTaskProgress;
    // The batch has ended and the engine's tasks are cleared.
    std::function<void()> OnBatchEnded;
    // Tasks the engine runs at once; set before Start. 0: the stored "Conversions at once";
    // kConversionsAutomatic (or a stored 0): as many as keep the cores busy (BatchScheduler.h).
    int ParallelTasks = 0;
    // Where the automatic choice measures the machine (tests give a fake clock and load).
    std::function<TMachineLoad()> MachineLoad = SystemMachineLoad;
    // Taken (and cleared) by the next Start.
    std::optional<TBatchResumePlan> ResumePlan;
    // Called on the preparing thread (the caller's for Start) before each source's job is set up
    // and its task opened (the source may have been probed ahead already); tests hold a
    // preparation here. Set before the start.
    std::function<void(const std::string& source)> BeforePreparing;

    // Records every batch in journal (not owned; null: none) from Start to its end, where the
    // journal is removed (a stop by the user included: nothing is left to resume). A journal
    // whose lock another process holds is not touched. settingsFile: the settings file a resume
    // reads ("" = the one this batch reads).
    void UseJournal(TBatchJournal* journal, std::string settingsFile = "");
    // Records nothing more and leaves the journal as it stands, so the batch can be resumed (the
    // command line stops this way when the system, not the user, ends it).
    void KeepJournal();
    // What a job's output leaves out of its source's subtitles or sound tracks (one line each).
    std::function<void(const std::string& text)> OnTrackNotice;
    // What happened to the journal that the user should hear of (one line each).
    std::function<void(const std::string& text)> OnJournalNotice;

private:
    // What the hook of one task works with: the job's settings as of Start (or the last change)
    // and the decorator that keeps the tables and the watermark picture between frames.
    struct TTaskPicture {
        std::mutex mutex;
        PictureSettings settings;  // guarded by mutex
        TPictureDecorator decorator;  // guarded by mutex
    };

    // One task of the current batch, by engine task index.
    struct TBatchTask {
        int Row = 0;
        std::string Destination;
        TExpectedOutput Expected;  // what the output should hold (OutputCheck.h)
        TTerminateInfo Outcome;   // TaskIndex -1 until the task reported
        std::unique_ptr<TTaskPicture> Picture;  // null when the task has no hook
        std::string Partial;  // the "<name>.partial" of its earlier run, or ""
    };

    // A start in the making (BatchControl_Start.cpp): what the preparing thread and the GUI
    // thread share, and what one job hands between them.
    struct TPreparation;
    struct TJobSetup;
    // GUI thread: the checks, the journal claimed, the jobs listed; false when nothing starts.
    bool BeginPreparation();
    // The preparing thread (or the caller's, for Start): each job opened and queued. Never throws.
    void PrepareJobs(TPreparation& prep);
    // GUI thread, within PrepareJobs: a job's name, options and questions; then its queuing's end.
    void SetUpJob(TPreparation& prep, TJobSetup& job);
    void JobQueued(TPreparation& prep, TJobSetup& job);
    // GUI thread: starts the engine, or gives back what was taken; whether the batch runs.
    bool FinishPreparation(TPreparation& prep);
    // The preparing thread's last call, on the GUI thread.
    void EndBackgroundPreparation(TPreparation& prep);

    // Starts what the scheduler says now, marking those jobs running in the journal first.
    void StartScheduled();
    // The scheduler's last `count` starts are running now; writes the journal.
    void MarkStarted(int count);
    void FinishBatch();
    void JournalNotice(const std::string& text);
    // Locks the journal before this Start takes its output names and sets aside what an
    // unresumed batch left; BeginJournal then makes this batch's, for MarkStarted to write.
    void ClaimJournal(bool resumed);
    void BeginJournal(int code);
    void JournalTaskEnded(size_t task, bool completed, bool failed);
    void WriteJournal();
    void EndJournal();
    // The source of the row could not be queued, for the reason why.
    void Refuse(int row, const std::string& why);
    // A resumed task completed: the cut-short output of its earlier run has served.
    void RemovePartialOutput(size_t task);

    TCustomEngineComponent& engine_;
    TJobList& jobs_;
    TAppSettings& settings_;
    const TIniStore& formatFile_;
    IUserPrompt& prompt_;
    IProgressView& view_;
    // Filled while a start prepares, no task running; the hook reads an entry's Picture (behind its mutex).
    std::vector<TBatchTask> tasks_;
    std::vector<TRefusedSource> refused_;
    std::optional<TBatchScheduler> scheduler_;
    std::vector<int> runningTasks_;
    int tasksReported_ = 0;
    bool runEnded_ = false;
    bool lastTaskCompleted_ = false;  // the highest task index completed; actions wait for the rest
    bool stopRequested_ = false;
    bool running_ = false;
    bool preparing_ = false;
    // The start being prepared (kept until the next one, after its thread has ended); its thread.
    std::unique_ptr<TPreparation> preparation_;
    std::thread preparer_;
    TBatchJournal* journal_ = nullptr;
    std::string journalSettingsFile_;
    TJournalBatch journalBatch_;  // what the journal holds
    bool journaling_ = false;
    bool journalLocked_ = false;
    // This batch for the engine's handlers; the destructor clears it. Read on the GUI thread only.
    std::shared_ptr<TBatchControl*> self_;
};
