// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/screenshots/DialogShots.h"

#include <filesystem>

#include "app/GlobalUnit.h"
#include "app/IniStore.h"
#include "ui/FileInfoWindow.h"
#include "ui/FormatSettingsDialog.h"
#include "ui/PreferenceDialog.h"
#include "ui/screenshots/ShotSupport.h"

namespace {

// Shows the widget, gives it 400 ms to lay out and paint, then saves it under name. Returns
// whether the save worked.
bool Shoot(QWidget& w, const QString& out, const char* name) {
    w.show();
    shots::WaitUntil(400);
    return shots::Save(w, out, name);
}

}  // namespace

// Each dialog lives in its own block, so it is destroyed before the next one is made. ok is
// combined with &=, so one failed shot does not stop the others.
bool ShootDialogs(const QString& out, const QString& media, const QString& workDir) {
    // A private settings file made from the shipped one, with some choices that show.
    const std::string settingsPath = (workDir + "/dialogs.ini").toStdString();
    // Overwriting lets a rerun in the same workDir start again from the shipped settings.
    std::filesystem::copy_file(ShippedSettingsFile(ProgramFolder()), settingsPath,
                               std::filesystem::copy_options::overwrite_existing);
    TAppSettings settings(settingsPath);
    settings.SetSnapOutPutDir(HomeFolder() + "/Pictures/quillmar snapshots");
    settings.SetSnapSmallSize(false);
    settings.SetPriority(2);
    settings.SetConversionsAtOnce(MaxConversionsAtOnce());
    const TIniStore formats(LocateFormatFile(ProgramFolder()));

    bool ok = true;
    {
        TfrmPreference preference(settings);
        ok &= Shoot(preference, out, "preference");
    }
    {
        TfrmFileInfo info(ProgramFolder() + "LibAV");
        info.SetSourceFile(media.toStdString());
        ok &= Shoot(info, out, "fileinfo");
    }
    {
        // These settings are written before TfrmSettings is built from them.
        settings.SetFormatCode(403);
        settings.SetFormatName("PSP H.264/AVC Video (*.mp4)");
        settings.Store().WriteString(kLstFormatSection, "4", "0");
        TfrmSettings dialog(settings, formats, nullptr);
        ok &= Shoot(dialog, out, "formatsettings");
        // Opens the format list on the same dialog and takes a second shot after 200 ms.
        dialog.ShowFormatList();
        shots::WaitUntil(200);
        ok &= shots::Save(dialog, out, "formatsettings-chooser");
    }
    return ok;
}
