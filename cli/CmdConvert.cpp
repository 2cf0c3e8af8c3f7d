// SPDX-License-Identifier: GPL-3.0-or-later
// quillmar-cli convert: converts files as the GUI's batch does, with the stored format and output
// folder unless options name others. One progress line per job on stderr (rewritten in place on
// a terminal), and a line on stdout as each job ends; Ctrl-C stops the running conversion
// cleanly. The exit status is non-zero when any job failed. --format and --output-dir apply to
// this run only: the run works on a private copy of the settings file. Every batch keeps a
// journal in the user's state folder until it ends; --resume continues a batch that never ended
// (a crash, a kill, a power loss).
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QGuiApplication>

#include "app/BatchControl.h"
#include "app/BatchJournal.h"
#include "app/FormatCatalogue.h"
#include "app/GlobalUnit.h"
#include "app/IniStore.h"
#include "app/JobList.h"
#include "app/OutputNames.h"
#include "app/ParameterLists.h"
#include "app/PictureOverlay.h"
#include "app/SettingsCopy.h"
#include "cli/CliCommand.h"
#include "cli/ConvertJobOptions.h"
#include "cli/PassedOptions.h"
#include "cli/SharedFolders.h"
#include "engine/EngineComponent.h"
#include "base/MainThread.h"
#include "probe/AVProbe.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kUsage =
    "usage: quillmar-cli convert [--format CODE] [--output-dir DIR] [--settings FILE] [--jobs N|auto]\n"
    "         [--trim-start SEC] [--trim-length SEC] [--zoom full|lbox|pan|center] [--crop T,B,L,R|auto]\n"
    "         [--brightness 0..512] [--contrast -100..100] [--saturation 0..512] [--exposure -255..512]\n"
    "         [--text TEXT] [--font FACE,SIZE,COLOR[,bold,italic,underline,strikeout]] [--text-pos X,Y]\n"
    "         [--image FILE] [--image-pos X,Y] [--alpha 0..255] [--blend 1|2]\n"
    "         [--audio N|LANG|all]... [--subtitles none|keep|burn[:N|LANG]] [--subtitle-file FILE] FILE...\n"
    "       quillmar-cli convert --resume";

std::atomic<int> gInterrupted{0};  // the signal that asked to stop, or 0
std::atomic<bool> gServing{false};  // the batch runs and the main loop watches gInterrupted
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free);
// Before the batch runs (a source being opened, a probe) and at a second signal while a stop is
// under way, nothing would look at the flag soon: the signal ends the process as it would
// without a handler. Otherwise the main loop stops the batch cleanly.
extern "C" void NoteInterrupt(int signal) {
    if (!gServing.load() || gInterrupted.load() != 0) {
        ::signal(signal, SIG_DFL);
        ::raise(signal);  // delivered when this handler returns
        return;
    }
    gInterrupted = signal;
}

class TConsolePrompt : public IUserPrompt {
public:
    // Set when the user named the output folder: a folder that cannot be created ends the run
    // instead of giving way to the default one.
    std::string namedOutputFolder;

    void ShowMessage(const std::string& text) override { std::fprintf(stderr, "%s\n", text.c_str()); }
    void ShowMessageBox(const std::string& caption, const std::string& text) override {
        if (!namedOutputFolder.empty() && text.rfind(kMsgCannotCreateOutputDir, 0) == 0)
            throw std::runtime_error("the output folder \"" + namedOutputFolder + "\" cannot be created.");
        std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
    }
    // Nobody can answer: the question is shown and taken as No.
    bool AskYesNo(const std::string& caption, const std::string& text) override {
        std::fprintf(stderr, "%s: %s (answered No)\n", caption.c_str(), text.c_str());
        return false;
    }
    void Beep() override {}
};

std::string LineSafe(const std::string& text) { return LineSafeText(text); }

class TConsoleView : public IProgressView {
public:
    explicit TConsoleView(bool terminal) : terminal_(terminal) {}
    void ShowProgress(const TProgressTexts& t) override {
        if (!terminal_ && t.Percent == lastPercent_ && t.Task == lastTask_) return;
        lastPercent_ = t.Percent;
        lastTask_ = t.Task;
        std::fprintf(stderr, "%s%s %s %3d%% %s%s%s %s%s", terminal_ ? "\r" : "", t.Task.c_str(), LineSafe(t.File).c_str(),
                     t.Percent, t.Time.c_str(), t.Length.empty() ? "" : " / ", t.Length.c_str(), t.Size.c_str(),
                     terminal_ ? "\033[K" : "\n");
    }
    void SetBar(int) override {}
    bool OpenFolderAfterConversion() const override { return false; }
    bool ShutDownAfterConversion() const override { return false; }
    void Close() override {
        if (terminal_) std::fprintf(stderr, "\n");
    }

private:
    bool terminal_;
    int lastPercent_ = -1;
    std::string lastTask_;
};

bool ParseWhole(const std::string& text, int& value) {
    if (!IsIntegerText(text)) return false;
    value = IntegerOfText(text);
    return true;
}

struct TConvertArgs {
    int formatCode = -1;
    int jobs = kConversionsAutomatic;  // conversions at once
    std::string outputDir;
    std::string settingsFile;
    TConvertJobOptions job;
    std::vector<std::string> files;
    bool resume = false;
};

bool ParseArgs(const std::vector<std::string>& args, TConvertArgs& out, std::string& error) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool hasValue = i + 1 < args.size();
        if (TConvertJobOptions::Takes(a)) {
            if (!hasValue) {
                error = a + " needs a value";
                return false;
            }
            if (!out.job.Parse(a, args[++i], error)) return false;
        } else if (a == "--format" || a == "--output-dir" || a == "--settings" || a == "--jobs") {
            if (!hasValue) {
                error = a + " needs a value";
                return false;
            }
            const std::string& v = args[++i];
            if (a == "--format") {
                if (!ParseWhole(v, out.formatCode) || !FindFormatByCode(out.formatCode).has_value()) {
                    error = "unknown format code " + v + " (see quillmar-cli formats)";
                    return false;
                }
            } else if (a == "--jobs") {
                if (v == "auto") {
                    out.jobs = kConversionsAutomatic;
                } else if (!ParseWhole(v, out.jobs) || out.jobs < 1) {
                    error = "--jobs needs auto or a whole number of 1 or more";
                    return false;
                }
            } else if (a == "--output-dir") {
                out.outputDir = v;
            } else {
                out.settingsFile = v;
            }
        } else if (a == "--resume") {
            out.resume = true;
        } else if (a.size() > 2 && a.rfind("--", 0) == 0) {
            error = "unknown option " + a;
            return false;
        } else {
            out.files.push_back(a);
        }
    }
    if (out.resume) {
        if (args.size() == 1) return true;
        error = "--resume takes no files and no other options";
        return false;
    }
    if (out.files.empty()) {
        error = "no files to convert";
        return false;
    }
    return true;
}

// The engine logs an unreadable watermark picture once per frame; one line up front tells the user.
void WarnAboutWatermarkImage(const TConvertJobOptions& job) {
    if (!job.image || job.image->empty()) return;
    std::string error;
    if (!LoadOverlayImage(*job.image, &error))
        std::fprintf(stderr, "quillmar-cli convert: %s Until it can be read, frames are converted without effects or watermark.\n", error.c_str());
}

QtMessageHandler qtHandler = nullptr;

// A script, cron or ssh session has no runtime folder, and Qt says so on stderr although drawing
// text needs none; every other message of Qt goes on as before.
void WithoutRuntimeDirNotice(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (message.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR"))) return;
    if (qtHandler) qtHandler(type, context, message);
    else std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

// Text watermarks draw with Qt's fonts, which need a GUI application object; offscreen needs no display.
std::unique_ptr<QGuiApplication> FontsFor(bool needed) {
    if (!needed || QCoreApplication::instance()) return nullptr;
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    qtHandler = qInstallMessageHandler(WithoutRuntimeDirNotice);
    static int argc = 1;
    static char name[] = "quillmar-cli";
    static char* argv[] = {name, nullptr};
    return std::make_unique<QGuiApplication>(argc, argv);
}

// The folder the user named, created when missing; false with the reason printed.
bool MakeNamedOutputFolder(const std::string& folder) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    std::error_code isError;
    if (fs::is_directory(folder, isError)) return true;
    std::string why = ec ? ec.message() : "it is not a folder";
    if (fs::exists(fs::symlink_status(folder, isError)) && !fs::is_directory(folder, isError))
        why = "something that is not a folder has that name";
    std::fprintf(stderr, "quillmar-cli convert: the output folder \"%s\" cannot be created: %s.\n", folder.c_str(), why.c_str());
    return false;
}

// The settings file the run reads, and the private copy it works on when the run's own choices
// must not reach the user's file or the file cannot be used at all. A file that is no settings
// file is reported with what takes its place.
struct TRunSettings {
    std::string path;             // what the run reads
    std::string journalPath;      // what a resume reads
    std::string ignoredProblem;   // why the named file is read as holding nothing ("" when fine)
    std::unique_ptr<TSettingsCopy> copy;
};

TRunSettings ChooseRunSettings(const TConvertArgs& opts, const std::string& programFolder) {
    TRunSettings run;
    run.path = opts.settingsFile.empty() ? LocateSettingsFile(programFolder) : opts.settingsFile;
    run.journalPath = run.path;
    const std::string problem = SettingsFileProblem(run.path);
    std::error_code ec;
    std::string copyFrom = run.path;
    if (!problem.empty() && !fs::is_regular_file(run.path, ec)) {
        // Nothing can be read from it nor written to it: the shipped settings stand in.
        copyFrom = run.journalPath = ShippedSettingsFile(programFolder);
        std::fprintf(stderr, "quillmar-cli convert: the settings file \"%s\" cannot be used: %s; this run uses a copy of the shipped settings \"%s\".\n",
                     run.path.c_str(), problem.c_str(), copyFrom.c_str());
    } else if (!problem.empty()) {
        run.ignoredProblem = problem;
    } else {
        // A new settings file starts as a copy of the shipped one; an existing one is left as it is.
        EnsureSettingsFile(run.path, ShippedSettingsFile(programFolder));
    }
    if (copyFrom != run.path || opts.formatCode >= 0 || !opts.outputDir.empty() || opts.job.zoom) {
        run.copy = std::make_unique<TSettingsCopy>(JournalFolder(), copyFrom);
        run.path = run.copy->Path();
    }
    return run;
}

// The unfinished command-line batch, its cut-short outputs set aside; false with the reason printed.
// The journal stays locked for the run.
bool TakeUnfinishedBatch(TBatchJournal& journal, TJournalBatch& batch) {
    std::string problem;
    if (journal.Lock(&problem)) {
        std::optional<TJournalBatch> stored = journal.Load(problem);
        if (stored && stored->Unfinished() > 0) {
            for (const TSetAsideOutput& moved : SetAsidePartialOutputs(*stored))
                std::fprintf(stderr, "quillmar-cli convert: %s\n", SetAsideText(moved).c_str());
            batch = std::move(*stored);
            return true;
        }
        if (stored) journal.Remove();
    }
    if (problem.empty()) problem = "nothing to resume: no command-line batch was left unfinished";
    std::fprintf(stderr, "quillmar-cli convert --resume: %s\n", problem.c_str());
    return false;
}

bool AnyTextWatermark(const TJournalBatch& batch) {
    return std::any_of(batch.Jobs.begin(), batch.Jobs.end(), [](const TJournalJob& j) { return !j.Record.WaterText.empty(); });
}

// While it lives, SIGINT and SIGTERM ask the main loop to stop the batch (NoteInterrupt); the
// handlers in place before come back when it goes.
class TInterruptWatch {
public:
    TInterruptWatch() {
        struct sigaction action {};
        action.sa_handler = NoteInterrupt;
        sigemptyset(&action.sa_mask);
        gInterrupted = 0;
        gServing = true;
        sigaction(SIGINT, &action, &previousInt_);
        sigaction(SIGTERM, &action, &previousTerm_);
    }
    ~TInterruptWatch() {
        sigaction(SIGINT, &previousInt_, nullptr);
        sigaction(SIGTERM, &previousTerm_, nullptr);
        gServing = false;
    }
    TInterruptWatch(const TInterruptWatch&) = delete;
    TInterruptWatch& operator=(const TInterruptWatch&) = delete;

private:
    struct sigaction previousInt_ {};
    struct sigaction previousTerm_ {};
};

// The run's job options go to every row; a resumed job takes back its journal's record and
// destination instead.
TBatchResumePlan ApplyJobOptions(TJobList& jobs, const TConvertJobOptions& options, const TJournalBatch& resumed) {
    TBatchResumePlan plan{resumed.FormatCode, {}};
    for (int r = 0; r < jobs.Count(); ++r) {
        TJobRow& row = jobs.Row(r);
        options.ApplyTo(*row.Record);
        for (const TJournalJob& job : resumed.Jobs) {
            if (job.State == jsDone || job.Source != row.Caption) continue;
            *row.Record = job.Record;
            plan.Destinations[r] = job.Destination;
        }
    }
    return plan;
}

// Why the engine cannot take a file the list refused.
std::string RefusalReason(const std::string& file, TCustomEngineComponent& engine) {
    std::error_code ec;
    if (fs::is_directory(file, ec)) return "Is a directory";
    std::string why = "cannot be opened";
    try {
        // The engine's reason, which names files the probe reads but nothing can convert.
        const int task = engine.AddTask(file);
        if (task < 0) why = engine.LastErrorMessage();
        else engine.RemoveTask(task);
        if (why.rfind(file + ": ", 0) == 0) why.erase(0, file.size() + 2);
    } catch (const std::exception& e) {
        why = e.what();
    }
    return why;
}

// Files the list would not take (unreadable, folders, repeated) fail alone, each with its line;
// returns how many failed.
int ReportFilesNotListed(const std::vector<std::string>& files, const TJobList& jobs, TCustomEngineComponent& engine) {
    int failed = 0;
    for (size_t i = 0; i < files.size(); ++i) {
        const std::string& f = files[i];
        bool listed = false;
        for (int r = 0; r < jobs.Count(); ++r) listed = listed || jobs.Row(r).Caption == f;
        const auto before = files.begin() + static_cast<long>(i);
        if (std::find(files.begin(), before, f) != before) {
            std::printf("skipped: %s: %s\n", LineSafe(f).c_str(), "named twice; converted once");
        } else if (!listed) {
            std::printf("failed: %s: %s\n", LineSafe(f).c_str(), LineSafe(RefusalReason(f, engine)).c_str());
            ++failed;
        }
    }
    return failed;
}

// Runs the batch to its end on this thread's dispatcher, a line on stdout as each job ends; a
// signal stops it so that --resume can finish it. Adds the jobs that failed to failed; false when
// the batch did not start.
bool RunToTheEnd(TBatchControl& batch, const TJobList& jobs, TQueueDispatcher& dispatcher, int& failed) {
    bool ended = false;
    // Each job's line as it ends, flushed: a run killed later still has told what it finished.
    batch.OnTaskEnded = [&](const TTerminateInfo& info, int row) {
        const std::string dest = batch.Destinations().at(static_cast<size_t>(info.TaskIndex));
        if (info.Completed && !info.Failed) {
            std::printf("done: %s -> %s\n", LineSafe(jobs.Row(row).Caption).c_str(), LineSafe(dest).c_str());
        } else {
            ++failed;
            std::printf("failed: %s: %s\n", LineSafe(jobs.Row(row).Caption).c_str(), LineSafe(TaskEndReason(info)).c_str());
        }
        std::fflush(stdout);
    };
    batch.OnBatchEnded = [&] { ended = true; };
    // The two above hold this call's locals; the batch outlives it.
    struct TDetach {
        TBatchControl& batch;
        ~TDetach() {
            batch.OnTaskEnded = {};
            batch.OnBatchEnded = {};
        }
    } detach{batch};

    std::optional<TInterruptWatch> watch(std::in_place);
    const bool started = batch.Start();
    for (const TRefusedSource& r : batch.Refused()) {
        std::printf("failed: %s: %s\n", LineSafe(jobs.Row(r.Row).Caption).c_str(), LineSafe(r.Message).c_str());
        ++failed;
    }
    bool stopping = false;
    while (started && !ended) {
        dispatcher.ServeUntil([&] { return ended || gInterrupted.load() != 0; }, 100);
        if (gInterrupted != 0 && !stopping) {
            stopping = true;
            // Whatever stopped it, the batch stays resumable: its cut-short outputs wait under
            // their ".partial" names for --resume to finish them.
            batch.KeepJournal();
            batch.Stop();
        }
    }
    watch.reset();
    if (stopping && failed > 0)
        std::fprintf(stderr, "quillmar-cli convert: stopped; \"quillmar-cli convert --resume\" finishes the batch.\n");
    if (!started && batch.Refused().empty()) ++failed;
    return started;
}

int RunConvert(const std::vector<std::string>& args) {
    TConvertArgs opts;
    std::string error;
    if (!ParseArgs(args, opts, error)) {
        std::fprintf(stderr, "quillmar-cli convert: %s\n%s\n", error.c_str(), kUsage);
        return 2;
    }

    TBatchJournal journal(CliJournalFile());
    TJournalBatch resumed;
    if (opts.resume) {
        if (!TakeUnfinishedBatch(journal, resumed)) return 1;
        std::error_code ec;
        if (fs::is_regular_file(resumed.SettingsFile, ec)) opts.settingsFile = resumed.SettingsFile;
        opts.jobs = resumed.ParallelTasks;
        for (const TJournalJob& job : resumed.Jobs)
            if (job.State != jsDone) opts.files.push_back(job.Source);
    }

    std::string outputDir;
    if (!opts.outputDir.empty()) {
        outputDir = fs::absolute(opts.outputDir).lexically_normal().string();
        if (outputDir.size() > 1 && outputDir.back() == '/') outputDir.pop_back();
        if (!MakeNamedOutputFolder(outputDir)) return 1;
    }

    if (const std::string problem = FormatFileProblem(); !problem.empty()) {
        std::fprintf(stderr, "quillmar-cli convert: %s\n", problem.c_str());
        return 1;
    }
    const std::string programFolder = ProgramFolder();
    TRunSettings runSettings;
    try {
        RemoveStaleSettingsCopies(JournalFolder());
        runSettings = ChooseRunSettings(opts, programFolder);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "quillmar-cli convert: %s\n", e.what());
        return 1;
    }

    const std::unique_ptr<QGuiApplication> fonts = FontsFor(opts.job.NeedsFonts() || AnyTextWatermark(resumed));
    TAppSettings settings(runSettings.path);
    const TIniStore formatFile(LocateFormatFile(programFolder));
    TConsolePrompt prompt;
    prompt.namedOutputFolder = outputDir;
    TConsoleView view(isatty(STDERR_FILENO) != 0);
    auto dispatcher = std::make_shared<TQueueDispatcher>();
    SetMainThreadDispatcher(dispatcher);

    int failed = 0;
    try {
        if (opts.formatCode >= 0) settings.SetFormatCode(opts.formatCode);
        if (!outputDir.empty()) settings.SetOutPutDir(outputDir);
        if (opts.job.zoom) settings.Store().WriteString(FormatSection(settings.FormatCode()), "paraZoom", *opts.job.zoom);
        if (!runSettings.ignoredProblem.empty())
            std::fprintf(stderr,
                         "quillmar-cli convert: the settings file \"%s\" is ignored: %s; it reads as empty, so this "
                         "run uses format %d and the output folder \"%s\".\n",
                         runSettings.journalPath.c_str(), runSettings.ignoredProblem.c_str(), settings.FormatCode(),
                         settings.OutPutDir().c_str());
        WarnAboutWatermarkImage(opts.job);

        ZAReravIRE engine;
        TJobList jobs(engine, settings.Store(), formatFile, [&](const std::string& source, const std::string& suffix) {
            // A resumed job goes to the name its journal recorded: the stored folder is not made for it.
            return opts.resume ? FreeOutputName(settings.OutPutDir(), source, suffix)
                               : BuildOutputName(settings, prompt, source, suffix);
        });
        jobs.Add(opts.files, "");
        TBatchResumePlan plan = ApplyJobOptions(jobs, opts.job, resumed);
        failed += ReportFilesNotListed(opts.files, jobs, engine);
        if (jobs.Count() == 0) {
            if (opts.resume) journal.Remove();  // none of its sources opens any more: nothing left to resume
            SetMainThreadDispatcher(nullptr);
            if (!engine.LastErrorMessage().empty() && failed == 0)
                std::fprintf(stderr, "quillmar-cli convert: %s\n", engine.LastErrorMessage().c_str());
            return 1;
        }

        TBatchControl batch(engine, jobs, settings, formatFile, prompt, view);
        batch.ParallelTasks = opts.jobs;
        batch.UseJournal(&journal, runSettings.journalPath);
        batch.OnJournalNotice = [](const std::string& text) { std::fprintf(stderr, "quillmar-cli convert: %s\n", text.c_str()); };
        batch.OnTrackNotice = [](const std::string& text) { std::fprintf(stderr, "quillmar-cli convert: %s\n", LineSafe(text).c_str()); };
        if (opts.resume) batch.ResumePlan = std::move(plan);
        batch.OpenFolder = [](const std::string&) {};
        batch.ShutdownComputer = [] {};
        const bool started = RunToTheEnd(batch, jobs, *dispatcher, failed);
        if (!started && opts.resume) journal.Remove();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "quillmar-cli convert: %s\n", e.what());
        ++failed;
    }
    SetMainThreadDispatcher(nullptr);
    std::fflush(stdout);
    return failed > 0 ? 1 : 0;
}

CliRegistrar reg("convert",
                 "convert [--format CODE] [--output-dir DIR] [--settings FILE] [--jobs N|auto] [job options] FILE...\n"
                 "                             convert files with the stored (or given) format, as many at\n"
                 "                             once as keep the cores busy (or N); job options:\n"
                 "                             trim, zoom, crop, picture effects, text and image watermark,\n"
                 "                             sound tracks and subtitles\n"
                 "                             (quillmar-cli convert without files lists them)\n"
                 "  convert --resume           continue the last command-line batch that did not end (a crash,\n"
                 "                             a kill, a power loss): the jobs not done, to the same names",
                 RunConvert);

}  // namespace
