// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/screenshots/TrimCropShots.h"

#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "app/IniStore.h"
#include "app/JobList.h"
#include "engine/EngineComponent.h"
#include "ui/CropDialog.h"
#include "ui/TracksDialog.h"
#include "ui/TrimDialog.h"
#include "ui/screenshots/ShotSupport.h"
#include "widgets/SeekBar.h"

namespace {

// Clicks the seek bar at `fraction` and waits for the sought picture to be shown.
void SeekTo(TfrmTrim& dialog, double fraction) {
    auto* bar = dialog.findChild<SeekBar*>("trcPreview");
    const int64_t before = dialog.Player().Position();
    QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(static_cast<int>(bar->width() * fraction), bar->height() / 2));
    shots::WaitUntil(5000, [&] { return std::llabs(dialog.Player().Position() - before) > 500000; });
    shots::WaitUntil(300);
}

}  // namespace

// Each dialog below is built in its own block, so it is destroyed before the next one is made,
// while the job list they read stays alive.
bool ShootTrimCropDialogs(const QString& out, const QString& video, const QString& workDir) {
    const std::string scratch = workDir.toStdString() + "/trimcrop";
    // This also creates workDir when it is missing, and does nothing when the folder already
    // exists.
    std::filesystem::create_directories(scratch);
    TIniStore settings(scratch + "/quillmar.ini"), formats(scratch + "/quillmarformat.ini");
    ZAReravIRE engine;
    // Turns a source path and a suffix into a file in the scratch folder. For example,
    // "/videos/clip.mkv" with ".ini" gives scratch/clip.ini.
    TJobList jobs(engine, settings, formats, [&](const std::string& source, const std::string& suffix) {
        return scratch + "/" + std::filesystem::path(source).stem().string() + suffix;
    });
    // Any count other than one file added ends the run with false before any dialog is made.
    if (jobs.Add({video.toStdString()}, QCoreApplication::applicationDirPath().toStdString() + "/LibAV") != 1) {
        std::fprintf(stderr, "trim and crop shots: cannot open %s\n", qPrintable(video));
        return false;
    }
    jobs.Select(0);
    // This is a reference into the list's own record, so the crop set below is the one both
    // dialogs are given.
    TlvFilesRecord& job = *jobs.Row(0).Record;
    job.CropTop = job.CropBottom = 24;  // the previews outline a stored crop in green
    job.CropLeft = job.CropRight = 32;
    bool ok = true;
    {
        TfrmTrim trim;
        trim.SetJob(jobs, 0);
        trim.show();
        // Gives the dialog time to open the video before pausing it.
        shots::WaitUntil(800);
        trim.findChild<QAbstractButton*>("imgbtnpause")->click();
        shots::WaitUntil(500);
        // SeekTo waits for the position to move, so the start taken next is the sought one.
        SeekTo(trim, 0.2);
        trim.findChild<QPushButton*>("btnOk1")->click();
        SeekTo(trim, 0.6);
        trim.findChild<QPushButton*>("btnOk2")->click();
        // With &=, one failed picture keeps the result false even when later pictures are written.
        ok &= shots::Save(trim, out, "trim");
        trim.reject();
    }
    {
        TfrmCrop crop(job);
        crop.show();
        shots::WaitUntil(600);
        // The margins 20, 30, 40 and 25 replace the stored 24 and 32 in the spin boxes. The wait
        // after them lets the dialog redraw before it is grabbed.
        crop.findChild<QSpinBox*>("spedUp")->setValue(20);
        crop.findChild<QSpinBox*>("spedDown")->setValue(30);
        crop.findChild<QSpinBox*>("spedLeft")->setValue(40);
        crop.findChild<QSpinBox*>("spedRight")->setValue(25);
        shots::WaitUntil(600);
        ok &= shots::Save(crop, out, "crop");
        crop.reject();
    }
    return ok;
}

bool ShootTracksDialog(const QString& out, const QString& video) {
    TlvFilesRecord job;
    job.SourceFile = video.toStdString();
    job.Subtitles = "burn:3";
    TfrmTracks dialog(job);
    dialog.show();
    // Returns as soon as the tracks are shown. After five seconds the picture is taken anyway, and
    // only the save decides the result.
    shots::WaitUntil(5000, [&] { return dialog.TracksShown(); });
    shots::WaitUntil(300);
    const bool ok = shots::Save(dialog, out, "audio-and-subtitles");
    dialog.reject();
    return ok;
}
