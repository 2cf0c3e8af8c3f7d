// Writes screenshots of the trim and crop dialogs with a file loaded: trim.png (a start and an
// end taken, the range marked) and crop.png (a crop drawn). Used by scripts/screenshots_trim_crop.sh.
//   quillmar-shots-trimcrop FILE OUTDIR
#include <QApplication>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <cstdio>
#include <filesystem>

#include "app/IniStore.h"
#include "app/JobList.h"
#include "engine/EngineComponent.h"
#include "ui/CropDialog.h"
#include "ui/QtDispatcher.h"
#include "ui/TrimDialog.h"
#include "widgets/SeekBar.h"

namespace {

bool Save(QWidget& w, const QString& path) {
    const bool ok = w.grab().save(path);
    std::printf("%s %s\n", ok ? "wrote" : "could not write", qPrintable(path));
    return ok;
}

// Clicks at that share of the bar's width, for example x 100 on a 500-pixel bar for 0.2. It then
// waits a fixed 600 ms instead of watching the position.
void SeekTo(QWidget& dlg, double fraction) {
    auto* bar = dlg.findChild<SeekBar*>("trcPreview");
    QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(static_cast<int>(bar->width() * fraction), bar->height() / 2));
    QTest::qWait(600);
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // Exactly two arguments are taken, in the order FILE then OUTDIR.
    if (argc != 3) {
        std::fprintf(stderr, "usage: quillmar-shots-trimcrop FILE OUTDIR\n");
        return 2;
    }
    InstallQtMainThreadDispatcher();
    const std::string source = argv[1];
    const QString out = QString::fromLocal8Bit(argv[2]);
    // A fixed folder under the system temp folder. The same one is used on every run and is not
    // removed at the end.
    const std::string scratch = (std::filesystem::temp_directory_path() / "quillmar-shots").string();
    std::filesystem::create_directories(scratch);
    TIniStore settings(scratch + "/quillmar.ini"), formats(scratch + "/quillmarformat.ini");
    ZAReravIRE engine;
    // Maps a source and a suffix to a file in that folder. For example, "/v/clip.mkv" with ".ini"
    // gives scratch/clip.ini.
    TJobList jobs(engine, settings, formats, [&](const std::string& s, const std::string& suffix) {
        return scratch + "/" + std::filesystem::path(s).stem().string() + suffix;
    });
    // Exits with 1 unless exactly one file was added.
    if (jobs.Add({source}, QCoreApplication::applicationDirPath().toStdString() + "/LibAV") != 1) {
        std::fprintf(stderr, "quillmar-shots-trimcrop: cannot open %s\n", source.c_str());
        return 1;
    }
    jobs.Select(0);
    // This is a reference into the job list's record, so both dialogs see the crop stored here.
    TlvFilesRecord& job = *jobs.Row(0).Record;
    job.CropTop = job.CropBottom = 24;  // the previews outline a stored crop in green
    job.CropLeft = job.CropRight = 32;
    bool ok = true;
    {
        TfrmTrim trim;
        trim.SetJob(jobs, 0);
        trim.show();
        QTest::qWait(800);
        // Pauses playback so the seeks below show still pictures.
        trim.findChild<QAbstractButton*>("imgbtnpause")->click();
        SeekTo(trim, 0.2);
        trim.findChild<QPushButton*>("btnOk1")->click();
        SeekTo(trim, 0.6);
        trim.findChild<QPushButton*>("btnOk2")->click();
        // Save runs before && ok, so a failed earlier picture does not skip this one.
        ok = Save(trim, out + "/trim.png") && ok;
        trim.reject();
    }
    {
        TfrmCrop crop(job);
        crop.show();
        QTest::qWait(600);
        crop.findChild<QSpinBox*>("spedUp")->setValue(20);
        crop.findChild<QSpinBox*>("spedDown")->setValue(30);
        crop.findChild<QSpinBox*>("spedLeft")->setValue(40);
        crop.findChild<QSpinBox*>("spedRight")->setValue(25);
        QTest::qWait(600);
        ok = Save(crop, out + "/crop.png") && ok;
        crop.reject();
    }
    // Clears the dispatcher installed at start before the locals, including the job list and
    // engine, are destroyed on return.
    SetMainThreadDispatcher(nullptr);
    return ok ? 0 : 1;
}
