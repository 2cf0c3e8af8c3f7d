// SPDX-License-Identifier: GPL-3.0-or-later
// Desktop program benchmarks, on a real display (run under xvfb-run). Each reports the longest
// stretch the GUI thread spent away from its event loop during the action (what a user feels as
// a frozen window; goal: under 50 ms), as EventLoopGuard measures it.
//   gui_bench add FOLDER       add the media files of FOLDER to the job list (goal: under 2 s in all)
//   gui_bench preview FILE     open FILE in the main window's preview up to its first picture, then
//                              play it for 10 s and count the pictures given, painted and dropped
//   gui_bench detect FILE      the crop dialog's Detect on FILE; also the same search run on the GUI
//                              thread, as the dialog did it before it moved to a worker
//   gui_bench fileinfo FILE    the file information window on FILE; also the reading on the GUI thread
//   gui_bench batch FILE...    Start a batch of the files, let it convert for 3 s, Stop it
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <cstdio>
#include <filesystem>
#include <string>

#include "app/BatchControl.h"
#include "app/GlobalUnit.h"
#include "app/IniStore.h"
#include "app/JobRecord.h"
#include "probe/BlackBars.h"
#include "tests/ui/EventLoopGuard.h"
#include "ui/CropDialog.h"
#include "ui/FileInfoWindow.h"
#include "ui/MainWindow.h"
#include "ui/ProgressWindow.h"
#include "ui/QtDispatcher.h"
#include "widgets/VideoPanel.h"

namespace {

using uitest::EventLoopGuard;
using uitest::RunLoopUntil;

std::string LoadAverage() {
    std::FILE* f = std::fopen("/proc/loadavg", "r");
    char line[128] = "?\n";
    if (f) {
        if (!std::fgets(line, sizeof line, f)) line[0] = 0;
        std::fclose(f);
    }
    return line;
}

void Report(const char* action, const EventLoopGuard& guard, qint64 ms) {
    std::printf("%s: %lld ms in all; longest stretch away from the event loop %lld ms (goal < 50 ms), %d of %d "
                "stretches at 50 ms or more; load average %s",
                action, static_cast<long long>(ms), static_cast<long long>(guard.LongestMs()), guard.LongStretches(),
                guard.Stretches(), LoadAverage().c_str());
}

TMainWindowServices PrivateSettings(const QTemporaryDir& dir) {
    TMainWindowServices s;
    s.settingsFile = (dir.path() + "/quillmar.ini").toStdString();
    EnsureSettingsFile(s.settingsFile, ShippedSettingsFile(ProgramFolder()));
    TIniStore(s.settingsFile).WriteString(kSettingsSection, "OutPutDir", (dir.path() + "/out").toStdString());
    return s;
}

int BenchAdd(const QString& folder) {
    QStringList files;
    for (const QString& name : QDir(folder).entryList(QDir::Files, QDir::Name)) files << folder + "/" + name;
    QTemporaryDir dir;
    TfrmMain window(PrivateSettings(dir));
    window.show();
    RunLoopUntil([] { return false; }, 500);
    QElapsedTimer t;
    t.start();
    EventLoopGuard guard;
    window.AddPaths(files);
    RunLoopUntil([&] { return !window.Adding(); }, 60000);
    const qint64 ms = t.elapsed();
    std::printf("add: %d files listed of %lld (goal < 2000 ms: %.2f of the goal)\n", window.Jobs().Count(),
                static_cast<long long>(files.size()), ms / 2000.0);
    Report("add", guard, ms);
    return window.Jobs().Count() == files.size() ? 0 : 1;
}

int BenchPreview(const QString& file) {
    QTemporaryDir dir;
    TfrmMain window(PrivateSettings(dir));
    window.resize(1280, 800);
    window.show();
    window.AddPaths({file});
    RunLoopUntil([&] { return !window.Adding(); }, 30000);
    auto* panel = window.findChild<VideoPanel*>("pan1");
    QElapsedTimer t;
    t.start();
    {
        EventLoopGuard guard;
        window.Play();
        RunLoopUntil([&] { return panel->PicturesShown() > 0; }, 10000);
        Report("preview, open to the first picture", guard, t.elapsed());
    }
    const int64_t shown0 = panel->PicturesShown(), dropped0 = panel->PicturesDropped();
    const int64_t painted0 = panel->PicturesPainted(), position0 = window.Player().Position();
    EventLoopGuard playing;
    RunLoopUntil([] { return false; }, 10000);
    const int64_t shown = panel->PicturesShown() - shown0, dropped = panel->PicturesDropped() - dropped0;
    const int64_t painted = panel->PicturesPainted() - painted0;
    const double seconds = (window.Player().Position() - position0) / 1e6;
    window.Stop();
    // The bench file has 25 pictures a second: what the player did not hand over, it dropped.
    const double expected = seconds * 25;
    const double lost = expected > 0 ? 100.0 * (expected - static_cast<double>(shown - dropped)) / expected : 100.0;
    std::printf("preview: panel %dx%d, %.2f s of media in 10 s; %lld pictures given to the panel of %.0f in the "
                "file, %lld painted, %lld replaced before painting; %.2f %% of the pictures not shown (goal < 1 %%)\n",
                panel->width(), panel->height(), seconds, static_cast<long long>(shown), expected,
                static_cast<long long>(painted), static_cast<long long>(dropped), lost);
    Report("preview, playing", playing, 10000);
    return shown > 0 ? 0 : 1;
}

int BenchDetect(const QString& file) {
    TlvFilesRecord job;
    job.SourceFile = file.toStdString();
    TfrmCrop dialog(job);
    dialog.show();
    RunLoopUntil([&] { return !dialog.PictureArea().isEmpty(); }, 10000);
    RunLoopUntil([] { return false; }, 300);
    auto* detect = dialog.findChild<QPushButton*>("btnDetect");
    if (!detect || dialog.PictureArea().isEmpty()) {
        std::fprintf(stderr, "detect: the dialog has no picture for %s\n", qPrintable(file));
        return 1;
    }
    QElapsedTimer t;
    t.start();
    {
        EventLoopGuard guard;
        detect->click();
        RunLoopUntil([&] { return !dialog.Detecting(); }, 120000);
        Report("detect (on a worker)", guard, t.elapsed());
    }
    // As the button did it before: the search on the GUI thread.
    t.restart();
    EventLoopGuard before;
    const TBlackBarsResult found = DetectBlackBars(job.SourceFile);
    RunLoopUntil([] { return false; }, 50);
    Report("detect (the same search on the GUI thread, as before)", before, t.elapsed() - 50);
    dialog.reject();
    return found.Ok ? 0 : 1;
}

int BenchFileInfo(const QString& file) {
    TfrmFileInfo window((ProgramFolder() + "LibAV"));
    window.SetSourceFile(file.toStdString());
    QElapsedTimer t;
    t.start();
    {
        EventLoopGuard guard;
        window.show();
        RunLoopUntil([&] { return !window.Reading(); }, 60000);
        Report("file information (on a worker)", guard, t.elapsed());
    }
    window.hide();
    t.restart();
    EventLoopGuard before;
    const TFileFacts facts = ReadFileFacts(file.toStdString());
    RunLoopUntil([] { return false; }, 50);
    Report("file information (the same reading on the GUI thread, as before)", before, t.elapsed() - 50);
    return facts.loaded ? 0 : 1;
}

int BenchBatch(const QStringList& files) {
    QTemporaryDir dir;
    TfrmMain window(PrivateSettings(dir));
    window.show();
    window.AddPaths(files);
    RunLoopUntil([&] { return !window.Adding() && window.Jobs().Count() == files.size(); }, 30000);
    auto* start = window.findChild<QToolButton*>("btnStart");
    QElapsedTimer t;
    t.start();
    {
        EventLoopGuard guard;
        start->click();
        RunLoopUntil([&] { return window.Batch().Running() && !window.Jobs().Row(0).Progress.empty(); }, 30000);
        const std::string action = "batch of " + std::to_string(files.size()) + ", Start to the first progress";
        Report(action.c_str(), guard, t.elapsed());
    }
    RunLoopUntil([] { return false; }, 3000);
    t.restart();
    EventLoopGuard stopping;
    auto* cancel = window.ProgressWindow().findChild<QPushButton*>("btnCancel");
    cancel->click();
    RunLoopUntil([&] { return !window.Batch().Running(); }, 30000);
    Report("batch, Cancel to the end", stopping, t.elapsed());
    return window.Batch().Running() ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    InstallQtMainThreadDispatcher();
    const QStringList args = app.arguments();
    if (args.size() == 3) {
        if (args[1] == "add") return BenchAdd(args[2]);
        if (args[1] == "preview") return BenchPreview(args[2]);
        if (args[1] == "detect") return BenchDetect(args[2]);
        if (args[1] == "fileinfo") return BenchFileInfo(args[2]);
    }
    if (args.size() >= 3 && args[1] == "batch") return BenchBatch(args.mid(2));
    std::fprintf(stderr, "usage: gui_bench add FOLDER | preview FILE | detect FILE | fileinfo FILE | batch FILE...\n");
    return 2;
}
