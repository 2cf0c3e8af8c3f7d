// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's batch: Start from its four entry points (the sources opened on the batch's
// own thread while the progress window shows the preparation), the modal progress window with the
// frames being encoded, Pause, Resume and Stop on both windows, the engine's own preview window,
// and the end of a batch (the after-conversion actions, a summary of what failed, a desktop
// notification when the user looks elsewhere).
#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <exception>
#include <map>
#include <set>
#include <utility>

#include "app/BatchControl.h"
#include "app/BatchEstimate.h"
#include "app/FormatCatalogue.h"
#include "app/OutputNames.h"
#include "app/SystemActions.h"
#include "ui/DesktopNotifier.h"
#include "ui/GuiUserPrompt.h"
#include "ui/MainWindow.h"
#include "ui/PreviewerWindow.h"
#include "ui/ProgressWindow.h"

// What a batch needs beside the main window's own parts; made at the first Start and kept, as
// the progress window is. It is the batch's progress view: the labels go to the progress window.
struct TBatchRun final : IProgressView {
    TBatchRun(TfrmMain& window, TCustomEngineComponent& engine, TJobList& jobs, TAppSettings& settings,
              const TIniStore& formatFile, IUserPrompt& prompt, TBatchEstimate::TClock clock)
        : engine(engine),
          form(new TfrmProgress(settings, prompt, &window)),
          control(engine, jobs, settings, formatFile, prompt, *this),
          estimate(clock ? std::move(clock) : TBatchEstimate::TClock(TBatchEstimate::SteadyNowUs)) {
        form->SetPreviewBitmap(&previewBitmap);
    }
    ~TBatchRun() override {
        engine.SetOnPreviewBitmap({});
        engine.SetPreviewerFactory({});
    }

    // With several jobs at once the labels, the bar and the picture follow the job that started
    // first of those running; every running job has its line in the list below them.
    void ShowProgress(const TProgressTexts& texts) override {
        lines[texts.TaskIndex] = texts;
        if (texts.TaskIndex == Followed()) {
            form->ShowProgress(texts);
            form->SetBar(texts.Percent);
        }
        ShowRunning();
    }
    void SetBar(int) override {}  // ShowProgress and TaskEnded set it for the followed job
    void Preparing(const std::string& source) override {
        form->ShowPreparing(QString::fromStdString(ShortFileLabel(source)));
    }
    void TaskEnded(int task, bool completed) override {
        if (completed && task == Followed()) form->SetBar(100);
        lines.erase(task);
        ShowRunning();
    }
    int Followed() const {
        const std::vector<int>& running = control.RunningTasks();
        return running.empty() ? -1 : running.front();
    }
    void ShowRunning() {
        QStringList shown;
        for (const int task : control.RunningTasks())
            if (const auto line = lines.find(task); line != lines.end())
                shown << QStringLiteral("%1 %2  %3%").arg(QString::fromStdString(line->second.Task),
                                                          QString::fromStdString(line->second.File))
                             .arg(line->second.Percent);
        form->ShowRunning(shown);
    }
    bool OpenFolderAfterConversion() const override { return form->OpenFolderChecked(); }
    bool ShutDownAfterConversion() const override { return form->ShutDownChecked(); }
    void Close() override {
        // Asked before the window goes, which hands the focus back to the main window.
        userAway = QApplication::activeWindow() == nullptr;
        form->CloseAtBatchEnd();
    }

    TCustomEngineComponent& engine;
    TfrmProgress* form;  // a child of the main window
    TBatchControl control;
    TBatchEstimate estimate;
    TBitmap24 previewBitmap;  // the main window's preview bitmap: the last frame of the running task
    std::unique_ptr<TDesktopNotifier> notifier;
    std::vector<std::string> failures;  // "source: reason" for the summary at the end
    std::map<int, TProgressTexts> lines;  // the last line of each running task
    bool userAway = false;
    bool resuming = false;  // the batch being prepared resumes the journal's
    QTimer clock;  // the time left counts down between the engine's reports
};

void TBatchRunDeleter::operator()(TBatchRun* run) const { delete run; }

TBatchRun& TfrmMain::BatchRun() {
    if (batch_) return *batch_;
    batch_.reset(new TBatchRun(*this, engine_, *jobs_, settings_, formatFile_, *prompt_, services_.clockUs));
    TBatchRun& run = *batch_;
    if (services_.openFolder) run.control.OpenFolder = services_.openFolder;
    if (services_.powerOff) run.control.ShutdownComputer = services_.powerOff;
    run.control.OnTaskProgress = [this](const TProgressInfo& info, int) { BatchProgressed(info); };
    run.control.OnTaskEnded = [this](const TTerminateInfo& info, int row) { BatchTaskEnded(info, row); };
    run.control.OnBatchEnded = [this] { BatchEnded(); };
    run.control.OnPrepared = [this](bool started, std::exception_ptr error) { BatchPrepared(started, error); };
    run.control.UseJournal(&journal_);
    run.control.OnJournalNotice = [this](const std::string& text) { JournalLog(text); };
    // What an output leaves out of its source's subtitles goes to the log memo.
    run.control.OnTrackNotice = [this](const std::string& text) { JournalLog(text); };

    // The engine raises the preview event on this thread (the worker waits meanwhile).
    engine_.SetOnPreviewBitmap([this](TFFBaseComponent*, const TPreviewInfo& info) {
        const TBitmapView& from = info.Bitmap;
        if (!batch_ || from.Empty() || info.TaskIndex != batch_->Followed()) return;
        TBitmap24& to = batch_->previewBitmap;
        to.Resize(from.width, from.height);
        for (int y = 0; y < from.height; ++y)
            std::memcpy(to.Bits() + static_cast<size_t>(y) * to.Stride(), from.Row(y), static_cast<size_t>(from.width) * 3);
        batch_->form->PreviewChanged();
    });
    // Closing the engine's window brings the frames back to the progress window; queued, because
    // the closing window goes away with the previews it showed.
    engine_.SetPreviewerFactory(QtPreviewerFactory([this] {
        QMetaObject::invokeMethod(this, [this] { ShowEnginePreview(false); }, Qt::QueuedConnection);
    }));

    connect(run.form, &TfrmProgress::pauseClicked, this, [this] { PauseBatch(true); });
    connect(run.form, &TfrmProgress::resumeClicked, this, [this] { PauseBatch(false); });
    connect(run.form, &TfrmProgress::cancelRequested, this, [this] { StopBatch(); });
    connect(run.form, &TfrmProgress::pictureDoubleClicked, this, [this] { ShowEnginePreview(true); });
    run.clock.setInterval(1000);
    connect(&run.clock, &QTimer::timeout, this, [this] {
        const TBatchEstimate& e = batch_->estimate;
        batch_->form->ShowBatch(e.Done(), e.Failed(), e.Left(), e.RemainingUs());
    });
    const std::pair<const char*, std::function<void()>> hidden[] = {
        {"btnStop", [this] { StopBatch(); }},
        {"btnPause", [this] { PauseBatch(true); }},
        {"btnResume", [this] { PauseBatch(false); }}};
    for (const auto& [name, command] : hidden)
        if (QAbstractButton* b = OwnButton(name)) connect(b, &QAbstractButton::clicked, this, command);
    EnableButtons({{"btnStop", false}, {"btnPause", false}, {"btnResume", false}});
    return run;
}

TfrmProgress& TfrmMain::ProgressWindow() { return *BatchRun().form; }

TBatchControl& TfrmMain::Batch() { return BatchRun().control; }

QAbstractButton* TfrmMain::OwnButton(const char* name) {
    // The progress window, a child too, has buttons of the same names.
    for (QAbstractButton* b : findChildren<QAbstractButton*>(QString::fromLatin1(name)))
        if (b->window() == this) return b;
    return nullptr;
}

void TfrmMain::EnableButtons(std::initializer_list<std::pair<const char*, bool>> buttons) {
    for (const auto& [name, enabled] : buttons)
        if (QAbstractButton* b = OwnButton(name)) b->setEnabled(enabled);
}

void TfrmMain::StartBatch() {
    // A frame size typed into its box counts as when the box is left.
    RunRule(combos_[0], panel_.cmbVideoSize, [this](TParameterRules& rules) { rules.CheckVideoSize(panel_.cmbVideoSize); });
    TBatchRun& run = BatchRun();
    const bool resuming = std::exchange(run.resuming, false);
    if (run.control.Running()) return;
    bool anyChecked = false;
    for (int r = 0; r < jobs_->Count() && !anyChecked; ++r) anyChecked = jobs_->Row(r).Checked;
    // The sources are opened for the batch: the preview lets go of its file first.
    if (anyChecked) Stop();

    run.failures.clear();
    run.lines.clear();
    run.previewBitmap.Resize(0, 0);
    ShowEnginePreview(false);
    showWritten_ = false;
    if (!run.control.StartInBackground()) {
        RefreshDestinations();
        return;
    }
    run.resuming = resuming;
    // The sources open on the batch's own thread; meanwhile the progress window says so, and its
    // Cancel stops the preparation as it stops a batch.
    EnableButtons({{"btnStop", true}, {"btnPause", false}, {"btnResume", false}});
    run.form->show();
    run.form->ShowPreparing({});
}

void TfrmMain::BatchPrepared(bool started, std::exception_ptr error) {
    TBatchRun& run = *batch_;
    const bool resumed = std::exchange(run.resuming, false);
    if (closing_) return;
    RefreshDestinations();
    // A folder that could not be made was replaced: the field shows the one the files go to.
    edDirectory_->setText(QString::fromStdString(settings_.OutPutDir()));
    for (const TRefusedSource& refused : run.control.Refused())
        run.failures.push_back(jobs_->Row(refused.Row).Caption + ": " + refused.Message);
    if (started) {
        std::vector<int64_t> lengths;
        for (const int row : run.control.TaskRows()) {
            const TlvFilesRecord& record = *jobs_->Row(row).Record;
            lengths.push_back(record.TrimLength > 0 ? record.TrimLength
                                                    : int64_t{record.DurationSec} * 1000000 - std::max<int64_t>(record.TrimStart, 0));
        }
        run.estimate.Begin(std::move(lengths), static_cast<int>(run.control.Refused().size()));
        EnableButtons({{"btnStop", true}, {"btnPause", true}, {"btnResume", false}});
        run.form->EndPreparing();
        run.form->ShowBatch(run.estimate.Done(), run.estimate.Failed(), run.estimate.Left(), -1);
        run.clock.start();
        return;
    }
    run.form->CloseAtBatchEnd();
    // As after a batch once Stop has disabled the list's buttons; else as before the start.
    if (run.control.StopRequested())
        EnableButtons({{"btnAdd", true}, {"btnRemove", true}, {"btnClear", true}, {"btnStart", true},
                       {"btnStop", false}, {"btnPause", false}, {"btnResume", false}});
    else
        EnableButtons({{"btnStop", false}, {"btnPause", false}, {"btnResume", false}});
    // A resume that could start nothing: the journal has served.
    if (resumed) {
        journal_.Remove();
        journal_.Unlock();
    }
    // Told once the preparing thread's call is over: a message box would hold it.
    std::string text;
    if (!error && !run.control.StopRequested() && !run.failures.empty()) {
        // Every source refused: the reasons.
        text = tr("No file could be converted.").toStdString();
        for (const std::string& f : run.failures) text += "\n" + f;
    }
    QTimer::singleShot(0, this, [this, error, text] {
        if (error) ShowApplicationException(error, services_.prompt);
        else if (!text.empty()) prompt_->ShowMessage(text);
    });
}

void TfrmMain::StopBatch() {
    // Running: being prepared too.
    if (!batch_ || !batch_->control.Running()) return;
    EnableButtons({{"btnStop", false}, {"btnAdd", true}, {"btnRemove", false}, {"btnClear", false},
                   {"btnStart", false}, {"btnPause", false}, {"btnResume", false}});
    batch_->control.Stop();
}

void TfrmMain::StopBatchForClosing() {
    StopBatch();
    // The run's last event may come after the window has let go of the engine's events.
    if (batch_) batch_->form->CloseAtBatchEnd();
}

void TfrmMain::AbandonBatchPreparation() {
    if (batch_) batch_->control.AbandonPreparation();
}

void TfrmMain::CloseForSystem() {
    if (batch_ && batch_->control.Running()) batch_->control.KeepJournal();
    // Modal dialogs first (each runs its own loop); the progress window goes with this one.
    for (int left = 16; left > 0; --left) {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || modal == this || (batch_ && modal == batch_->form)) break;
        modal->close();
    }
    close();
}

void TfrmMain::PauseBatch(bool paused) {
    if (!batch_ || !batch_->control.Running()) return;
    TBatchRun& run = *batch_;
    if (paused) {
        run.control.Pause();
        run.estimate.Pause();
    } else {
        run.control.Resume();
        run.estimate.Resume();
    }
    run.form->SetPaused(paused);
    EnableButtons({{"btnPause", !paused}, {"btnResume", paused}});
}

void TfrmMain::BatchProgressed(const TProgressInfo& info) {
    TBatchEstimate& e = batch_->estimate;
    e.Progress(info.TaskIndex, info.OutputTime, info.TotalTime);
    batch_->form->ShowBatch(e.Done(), e.Failed(), e.Left(), e.RemainingUs());
}

void TfrmMain::BatchTaskEnded(const TTerminateInfo& info, int row) {
    TBatchEstimate& e = batch_->estimate;
    e.Ended(info.TaskIndex, info.Completed, info.Failed);
    if (info.Failed) batch_->failures.push_back(jobs_->Row(row).Caption + ": " + TaskEndReason(info));
    batch_->form->ShowBatch(e.Done(), e.Failed(), e.Left(), e.RemainingUs());
}

void TfrmMain::BatchEnded() {
    EnableButtons({{"btnAdd", true}, {"btnRemove", true}, {"btnClear", true}, {"btnStart", true},
                   {"btnStop", false}, {"btnPause", false}, {"btnResume", false}});
    TBatchRun& run = *batch_;
    run.clock.stop();
    if (closing_) return;
    showWritten_ = true;
    RefreshDestinations();  // the window stopped the batch as it closes: nobody to tell
    const QString summary = QString::fromStdString(BatchSummaryText(run.estimate));
    if (run.userAway) {
        const std::string folder = settings_.OutPutDir();
        std::function<void()> openFolder = [this, folder] {
            if (services_.openFolder) services_.openFolder(folder);
            else OpenFolderInBrowser(folder);
        };
        if (services_.notify) {
            services_.notify(tr("Conversion finished"), summary, std::move(openFolder));
        } else {
            if (!run.notifier) run.notifier = std::make_unique<TDesktopNotifier>();
            run.notifier->Notify(tr("Conversion finished"), summary, std::move(openFolder));
        }
    }
    // The reasons wait until the engine's event is handled: a message box would hold it.
    if (!run.failures.empty()) {
        std::string text = tr("Conversion finished: %1.").arg(summary).toStdString();
        for (const std::string& f : run.failures) text += "\n" + f;
        QTimer::singleShot(0, this, [this, text] { prompt_->ShowMessage(text); });
    }
}

void TfrmMain::ShowEnginePreview(bool on) {
    engine_.SetPreviewBitmap(!on);
    engine_.SetPreview(on);
}

void TfrmMain::JournalLog(const std::string& text) {
    mmoLog_->appendPlainText(QString::fromStdString(text));
    std::fprintf(stderr, "quillmar: %s\n", text.c_str());
}

void TfrmMain::WhenShown() {
    // A box is centred over this window once the window system has placed it (one shown before
    // that lands in a corner of the screen). Not forever: a window that is never shown on a
    // screen still gets its messages.
    if (!closing_ && shownWaits_ < 40 && (!windowHandle() || !windowHandle()->isExposed())) {
        ++shownWaits_;
        QTimer::singleShot(50, this, [this] { Guarded([&] { WhenShown(); }); });
        return;
    }
    if (closing_) return;
    // Told now rather than at the first Start: what the format boxes show are defaults meanwhile.
    WarnIfFormatFileMissing(formatFile_, *prompt_);
    OfferResume();
}

void TfrmMain::OfferResume() {
    // A batch started meanwhile writes the journal now: it is the one to keep, not to offer.
    if (batch_) return;
    // Another running Quillmar holds the journal while its batch runs: nothing to offer then.
    if (closing_ || !journal_.Lock()) return;
    std::string problem;
    const std::optional<TJournalBatch> stored = journal_.Load(problem);
    if (!problem.empty()) JournalLog(problem);
    const int unfinished = stored ? stored->Unfinished() : 0;
    bool resume = false;
    if (unfinished > 0) {
        std::string question =
            (unfinished == 1 ? tr("The last batch did not finish: 1 job is not done. Resume now?")
                             : tr("The last batch did not finish: %n jobs are not done. Resume now?", nullptr, unfinished))
                .toStdString();
        // Which ones: the user decides on files, not on a count.
        constexpr int kNamed = 10;
        int named = 0;
        question += "\n";
        for (const TJournalJob& job : stored->Jobs) {
            if (job.State == jsDone) continue;
            if (named++ == kNamed) {
                question += "\n" + tr("and %n more", nullptr, unfinished - kNamed).toStdString();
                break;
            }
            question += "\n" + job.Source;
        }
        resume = prompt_->AskYesNo(global_.ProductTitle(), question);
        // Either way a cut-short output must not pass for a finished one.
        for (const TSetAsideOutput& moved : SetAsidePartialOutputs(*stored)) JournalLog(SetAsideText(moved));
    }
    if (resume) ResumeJobs(*stored);
    // Declined, or nothing could be started: the journal has served. (A resume being prepared
    // hands it on: BatchPrepared lets it go if that starts nothing.)
    if (!batch_ || !batch_->control.Running()) {
        if (stored) journal_.Remove();
        journal_.Unlock();
    }
}

void TfrmMain::ResumeJobs(const TJournalBatch& stored) {
    std::vector<std::string> sources;
    for (const TJournalJob& job : stored.Jobs)
        if (job.State != jsDone) sources.push_back(job.Source);
    jobs_->Add(sources, programFolder_ + "LibAV");
    // Only the resumed rows convert, each with its settings and destination as recorded.
    TBatchResumePlan plan{stored.FormatCode, {}};
    for (int r = 0; r < jobs_->Count(); ++r) {
        TJobRow& row = jobs_->Row(r);
        const auto job = std::find_if(stored.Jobs.begin(), stored.Jobs.end(), [&](const TJournalJob& j) {
            return j.State != jsDone && j.Source == row.Caption;
        });
        jobs_->SetChecked(r, job != stored.Jobs.end());
        if (job == stored.Jobs.end()) continue;
        *row.Record = job->Record;
        if (job->Record.TrimLength > 0) jobs_->SetTrimmedLength(r, std::to_string(job->Record.TrimLength / 1000000));
        plan.Destinations[r] = job->Destination;
    }
    if (plan.Destinations.empty()) {
        prompt_->ShowMessage(
            tr("The unfinished jobs cannot be resumed: none of their source files can be opened any more.")
                .toStdString());
        return;
    }
    Batch().ResumePlan = std::move(plan);
    BatchRun().resuming = true;
    StartBatch();
}

void TfrmMain::RefreshDestinations() {
    // While a start takes its names, the column keeps the ones it will take.
    if (refreshingNames_ || closing_ || (batch_ && batch_->control.Preparing())) return;
    refreshingNames_ = true;
    Guarded([&] {
        const std::string section = FormatSection(settings_.FormatCode());
        const std::string suffix = "." + formatFile_.ReadString(section, "FileExt", "mp4");
        const std::string folder = settings_.OutPutDir();
        // The rows a running batch converts, and where each writes.
        std::map<int, std::string> converting;
        if (batch_ && batch_->control.Running()) {
            const std::vector<int>& rows = batch_->control.TaskRows();
            const std::vector<std::string>& to = batch_->control.Destinations();
            for (size_t t = 0; t < rows.size() && t < to.size(); ++t) converting[rows[t]] = to[t];
        }
        std::set<std::string> planned;
        const auto name = [&](int r) {
            const TJobRow& row = jobs_->Row(r);
            if (const auto it = converting.find(r); it != converting.end()) return FinalOutputName(it->second);
            if (showWritten_ && !row.Written.empty()) return FinalOutputName(row.Written);
            return NextOutputName(folder, row.Caption, suffix, planned);
        };
        // Checked rows take their names first and in order, as Start does; an unchecked row shows
        // what it would get if it were checked too.
        for (const bool checkedPass : {true, false}) {
            for (int r = 0; r < jobs_->Count(); ++r) {
                if (jobs_->Row(r).Checked != checkedPass) continue;
                const std::string path = name(r);
                if (checkedPass) planned.insert(path);
                jobs_->SetDestination(r, path);
            }
        }
    });
    refreshingNames_ = false;
}

void TfrmMain::RefreshDestinationsLater() {
    if (!refreshingNames_ && !closing_) namesTimer_->start();
}
