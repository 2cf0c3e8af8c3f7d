// Desktop program benchmarks, on a real display (run under xvfb-run):
//   gui_bench add FOLDER     time to add 100 media files to the job list, and the longest pause
//                            of the window's event loop meanwhile (goal: under 2 s in all)
//   gui_bench preview FILE   play FILE for 10 s in the main window's preview and count the pictures
//                            the panel was given, painted, and dropped (replaced before painted)
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <filesystem>
#include <string>

#include "app/GlobalUnit.h"
#include "ui/MainWindow.h"
#include "ui/QtDispatcher.h"
#include "widgets/VideoPanel.h"

namespace {

// Runs the event loop until done() or ms; returns the longest gap between two timer ticks.
qint64 RunLoop(int ms, const std::function<bool()>& done) {
    QElapsedTimer total, gap;
    total.start();
    gap.start();
    qint64 longest = 0;
    QTimer tick;
    tick.setInterval(5);
    QObject::connect(&tick, &QTimer::timeout, [&] { longest = std::max(longest, gap.restart()); });
    tick.start();
    while (total.elapsed() < ms && !done()) QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    return std::max(longest, gap.elapsed());
}

std::string LoadAverage() {
    std::FILE* f = std::fopen("/proc/loadavg", "r");
    char line[128] = "?\n";
    if (f) {
        if (!std::fgets(line, sizeof line, f)) line[0] = 0;
        std::fclose(f);
    }
    return line;
}

TMainWindowServices PrivateSettings(const QTemporaryDir& dir) {
    TMainWindowServices s;
    s.settingsFile = (dir.path() + "/quillmar.ini").toStdString();
    EnsureSettingsFile(s.settingsFile, ShippedSettingsFile(ProgramFolder()));
    return s;
}

int BenchAdd(const QString& folder) {
    QStringList files;
    for (const QString& name : QDir(folder).entryList(QDir::Files, QDir::Name)) files << folder + "/" + name;
    QTemporaryDir dir;
    TfrmMain window(PrivateSettings(dir));
    window.show();
    RunLoop(500, [] { return false; });
    QElapsedTimer t;
    t.start();
    window.AddPaths(files);
    const qint64 stall = RunLoop(60000, [&] { return !window.Adding(); });
    const qint64 ms = t.elapsed();
    std::printf("add: %d files listed of %lld in %lld ms (goal < 2000 ms: %.2f of the goal); longest event-loop "
                "pause %lld ms; load average %s",
                window.Jobs().Count(), static_cast<long long>(files.size()), static_cast<long long>(ms), ms / 2000.0,
                static_cast<long long>(stall), LoadAverage().c_str());
    return window.Jobs().Count() == files.size() ? 0 : 1;
}

int BenchPreview(const QString& file) {
    QTemporaryDir dir;
    TfrmMain window(PrivateSettings(dir));
    window.resize(1280, 800);
    window.show();
    window.AddPaths({file});
    RunLoop(30000, [&] { return !window.Adding(); });
    auto* panel = window.findChild<VideoPanel*>("pan1");
    window.Play();
    RunLoop(10000, [&] { return panel->PicturesShown() > 0; });
    const int64_t shown0 = panel->PicturesShown(), dropped0 = panel->PicturesDropped();
    const int64_t painted0 = panel->PicturesPainted(), position0 = window.Player().Position();
    RunLoop(10000, [] { return false; });
    const int64_t shown = panel->PicturesShown() - shown0, dropped = panel->PicturesDropped() - dropped0;
    const int64_t painted = panel->PicturesPainted() - painted0;
    const double seconds = (window.Player().Position() - position0) / 1e6;
    window.Stop();
    // The bench file has 25 pictures a second: what the player did not hand over, it dropped.
    const double expected = seconds * 25;
    const double lost = expected > 0 ? 100.0 * (expected - static_cast<double>(shown - dropped)) / expected : 100.0;
    std::printf("preview: panel %dx%d, %.2f s of media in 10 s; %lld pictures given to the panel of %.0f in the "
                "file, %lld painted, %lld replaced before painting; %.2f %% of the pictures not shown (goal < 1 %%); "
                "load average %s",
                panel->width(), panel->height(), seconds, static_cast<long long>(shown), expected,
                static_cast<long long>(painted), static_cast<long long>(dropped), lost, LoadAverage().c_str());
    return shown > 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    InstallQtMainThreadDispatcher();
    const QStringList args = app.arguments();
    if (args.size() == 3 && args[1] == "add") return BenchAdd(args[2]);
    if (args.size() == 3 && args[1] == "preview") return BenchPreview(args[2]);
    std::fprintf(stderr, "usage: gui_bench add FOLDER | gui_bench preview FILE\n");
    return 2;
}
