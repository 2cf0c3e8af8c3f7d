// SPDX-License-Identifier: GPL-3.0-or-later
// quillmar-screenshots OUTDIR FILE...: draws every window of the desktop program with real
// content and writes one PNG each: the splash, the main window with the files in its list and
// the first one playing (once per theme, and with the format list open), the about window, the
// folder chooser, the preference, file information and format settings dialogs, the effect
// dialog, and the progress and preview windows of a running batch (also with two conversions at
// once). The first FILE should be a video. Run it on a real display (scripts/screenshots.sh uses
// Xvfb).
#include <QApplication>
#include <QDir>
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
#include "ui/screenshots/DialogShots.h"
#include "ui/screenshots/EffectDialogShots.h"
#include "ui/screenshots/ProgressShots.h"
#include "ui/screenshots/TrimCropShots.h"
#include "ui/screenshots/ShotSupport.h"
#include "ui/Translations.h"
#include "widgets/Themes.h"
#include "widgets/VideoPanel.h"

using shots::Save;
using shots::WaitUntil;

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    InstallQtMainThreadDispatcher();
    // In the desktop's language, as the program shows itself (LANGUAGE=de for the German pictures).
    InstallDesktopTranslations(app);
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
    WaitUntil(200);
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
    WaitUntil(30000, [&] { return !window.Adding(); });
    if (window.Jobs().Count() > 0) {
        window.Jobs().Select(0);
        window.Play();
        auto* panel = window.findChild<VideoPanel*>("pan1");
        WaitUntil(15000, [&] { return panel && panel->HasPicture() && window.Player().Position() > 800000; });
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
        WaitUntil(300);
        ok &= Save(window, out, QString("main-%1-%2").arg(theme).arg(QString(kThemeNames[theme]).toLower().replace(' ', '-')));
    }
    window.ChooseSkin(0);
    window.ShowFormatList();
    WaitUntil(300);
    ok &= Save(window, out, "main-format-list");
    window.ShowFormatList();

    TfrmAbout about(window.Global(), &window);
    about.show();
    WaitUntil(300);
    ok &= Save(about, out, "about");
    about.close();

    TfmDirectory chooser(&window);
    chooser.show();
    chooser.SetFolder(QDir::homePath());
    WaitUntil(800);
    chooser.SetFolder(QDir::homePath());
    WaitUntil(300);
    ok &= Save(chooser, out, "folder-chooser");
    chooser.close();

    const QString media = args.size() > 2 ? args[2] : QString();
    QTemporaryDir work;
    ok &= ShootDialogs(out, media, work.path());
    ok &= ShootTrimCropDialogs(out, media, work.path());
    if (args.size() > 5) ok &= ShootTracksDialog(out, args[5]);
    ok &= ShootEffectDialog(out, media, work.path());

    // The batch converts into scratch space, never into the user's folders.
    window.Stop();
    window.Settings().SetOutPutDir((work.path() + "/out").toStdString());
    ok &= ShootProgress(window, out);
    ok &= ShootSeveralRunning(window, out);
    window.close();
    return ok ? 0 : 1;
}
