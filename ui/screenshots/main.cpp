// quillmar-screenshots OUTDIR FILE...: draws every window of the desktop program with real
// content and writes one PNG each: the splash, the main window with the files in its list and
// the first one playing (once per theme, and with the format list open), the about window and
// the folder chooser. Run it on a real display (scripts/screenshots.sh uses Xvfb).
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

#include "app/GlobalUnit.h"
#include "ui/AboutWindow.h"
#include "ui/DirectoryChooser.h"
#include "ui/MainWindow.h"
#include "ui/QtDispatcher.h"
#include "ui/SplashWindow.h"
#include "widgets/Themes.h"
#include "widgets/VideoPanel.h"

namespace {

// Runs the event loop for ms milliseconds, or until done() holds.
bool Wait(int ms, const std::function<bool()>& done = [] { return false; }) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        if (done()) return true;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return done();
}

bool Save(QWidget& w, const QString& dir, const QString& name) {
    const QString path = dir + "/" + name + ".png";
    const bool ok = w.grab().save(path);
    std::printf("%s %s\n", ok ? "wrote" : "FAILED", qPrintable(path));
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    app.setApplicationDisplayName("Quillmar");
    InstallQtMainThreadDispatcher();
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: quillmar-screenshots OUTDIR FILE...\n");
        return 2;
    }
    const QString out = args[1];
    QDir().mkpath(out);
    bool ok = true;

    TfrmCover splash(QString::fromStdString(ProgramFolder()), QString::fromStdString(GetFileVersionText()));
    splash.show();
    Wait(200);
    ok &= Save(splash, out, "splash");
    splash.close();

    // A private settings file: the pictures never depend on (or change) the user's choices.
    QTemporaryDir settingsDir;
    TMainWindowServices services;
    services.settingsFile = (settingsDir.path() + "/quillmar.ini").toStdString();
    EnsureSettingsFile(services.settingsFile, ShippedSettingsFile(ProgramFolder()));
    services.openFolder = [](const std::string&) {};
    TfrmMain window(services);
    window.Settings().SetOutPutDir(DefaultOutputDir());
    window.show();
    window.AddPaths(args.mid(2));
    Wait(30000, [&] { return !window.Adding(); });
    if (window.Jobs().Count() > 0) {
        window.Jobs().Select(0);
        window.Play();
        auto* panel = window.findChild<VideoPanel*>("pan1");
        Wait(15000, [&] { return panel && panel->HasPicture() && window.Player().Position() > 800000; });
        window.Pause();
        std::fprintf(stderr, "preview: %lld pictures shown, at %lld us, picture on screen: %d\n", (long long)(panel ? panel->PicturesShown() : -1),
                     (long long)window.Player().Position(), panel ? panel->HasPicture() : -1);
        if (!panel || !panel->HasPicture()) {
            ok = false;
            std::fprintf(stderr, "no preview picture; log:\n%s\n",
                         qPrintable(window.findChild<QPlainTextEdit*>("mmoLog")->toPlainText()));
        }
    }
    for (int theme = 0; theme < kThemeCount; ++theme) {
        window.ChooseSkin(theme);
        Wait(300);
        ok &= Save(window, out, QString("main-%1-%2").arg(theme).arg(QString(kThemeNames[theme]).toLower().replace(' ', '-')));
    }
    window.ChooseSkin(0);
    window.ShowFormatList();
    Wait(300);
    ok &= Save(window, out, "main-format-list");
    window.ShowFormatList();

    TfrmAbout about(window.Global(), &window);
    about.show();
    Wait(300);
    ok &= Save(about, out, "about");
    about.close();

    TfmDirectory chooser(&window);
    chooser.show();
    chooser.SetFolder(QDir::homePath());
    Wait(800);
    chooser.SetFolder(QDir::homePath());
    Wait(300);
    ok &= Save(chooser, out, "folder-chooser");
    chooser.close();

    window.Stop();
    window.close();
    return ok ? 0 : 1;
}
