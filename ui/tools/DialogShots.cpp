// quillmar-dialog-shots OUTDIR MEDIAFILE: writes a PNG of the preference, file information and
// format settings dialogs (the last also with its chooser open), each with real content, for the
// screenshot script. Runs on whatever platform Qt is given (the script uses Xvfb).
#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QTimer>
#include <QToolButton>
#include <cstdio>
#include <filesystem>

#include "app/GlobalUnit.h"
#include "app/IniStore.h"
#include "ui/FileInfoWindow.h"
#include "ui/FormatSettingsDialog.h"
#include "ui/PreferenceDialog.h"
#include "ui/QtDispatcher.h"
#include "widgets/Themes.h"

namespace {

// A single-shot timer quits a local event loop after ms milliseconds, 400 by default. Meanwhile
// the shown widget lays itself out and paints.
void Settle(int ms = 400) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Grabs the widget as it is drawn now; the image format follows the file's extension.
bool Save(QWidget& w, const QString& file) {
    const bool ok = w.grab().save(file);
    std::printf("%s %s\n", ok ? "wrote" : "could not write", qPrintable(file));
    return ok;
}

// Shows the widget and lets it settle before grabbing it, so the picture holds its laid-out
// contents.
bool Shoot(QWidget& w, const QString& file) {
    w.show();
    Settle();
    return Save(w, file);
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // With fewer than two arguments the tool exits with 2; extra arguments are ignored.
    if (argc < 3) {
        std::fprintf(stderr, "usage: quillmar-dialog-shots OUTDIR MEDIAFILE\n");
        return 2;
    }
    app.setApplicationDisplayName("Quillmar");
    InstallQtMainThreadDispatcher();
    const QString out = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(out);
    // The suffix goes after each base name. For example, "-dark" turns preference.png into
    // preference-dark.png; when it is unset, nothing is added.
    const std::string suffix = qEnvironmentVariableIsSet("SHOTS_SUFFIX") ? qgetenv("SHOTS_SUFFIX").toStdString() : "";
    // qEnvironmentVariableIntValue gives 0 when the variable is unset or not a number, so theme 0
    // is the default.
    ApplyTheme(qEnvironmentVariableIntValue("SHOTS_THEME"));

    // A private settings file made from the shipped one, with some choices that show.
    const std::string folder = (std::filesystem::temp_directory_path() / "quillmar_dialog_shots").string();
    std::filesystem::create_directories(folder);
    const std::string settingsPath = folder + "/quillmar.ini";
    // overwrite_existing replaces a copy left by an earlier run, so each run starts from the
    // shipped settings.
    std::filesystem::copy_file(ShippedSettingsFile(ProgramFolder()), settingsPath,
                               std::filesystem::copy_options::overwrite_existing);
    TAppSettings settings(settingsPath);
    settings.SetSnapOutPutDir(HomeFolder() + "/Pictures/quillmar snapshots");
    settings.SetSnapSmallSize(false);
    settings.SetPriority(2);
    settings.SetConversionsAtOnce(MaxConversionsAtOnce());
    const TIniStore formats(LocateFormatFile(ProgramFolder()));

    bool ok = true;
    // For example, name("fileinfo") gives OUT/fileinfo followed by the suffix and .png.
    const auto name = [&](const char* base) { return out + "/" + base + QString::fromStdString(suffix) + ".png"; };
    {
        TfrmPreference preference(settings);
        // Shoot is evaluated before && ok, so every dialog is still shot after an earlier failure.
        ok = Shoot(preference, name("preference")) && ok;
    }
    {
        TfrmFileInfo info(ProgramFolder() + "LibAV");
        info.SetSourceFile(argv[2]);
        ok = Shoot(info, name("fileinfo")) && ok;
    }
    {
        settings.SetFormatCode(403);
        settings.SetFormatName("PSP H.264/AVC Video (*.mp4)");
        // This uses the same section and key form that FormatChooserList reads: category 4 is
        // stored as "0", not collapsed, so its formats are listed.
        settings.Store().WriteString(kLstFormatSection, "4", "0");
        TfrmSettings dialog(settings, formats, nullptr);
        ok = Shoot(dialog, name("formatsettings")) && ok;
        // The dialog is already shown, so after opening the chooser, a short Settle and Save are
        // enough.
        dialog.ShowFormatList();
        Settle(200);
        ok = Save(dialog, name("formatsettings_chooser")) && ok;
    }
    // Removes the scratch folder together with the settings copy made above.
    std::filesystem::remove_all(folder);
    return ok ? 0 : 1;
}
