// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/screenshots/EffectDialogShots.h"

#include <QApplication>
#include <QComboBox>
#include <QFontComboBox>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <cstdio>

#include "ui/EffectDialog.h"
#include "ui/screenshots/ShotSupport.h"
#include "widgets/StillVideoPanel.h"

namespace {

using shots::WaitUntil;

// A logo with a transparent background and a soft shadow, as a user's PNG watermark would be.
QString DrawLogo(const QString& dir) {
    // The ARGB32 image is filled transparent, so only what is drawn shows. A translucent dark
    // rounded box 10 px down and to the right makes the shadow, and the white box and the text are
    // drawn over it. The 314×114 boxes at offsets 2 and 12 fit within 330×130.
    QImage logo(330, 130, QImage::Format_ARGB32);
    logo.fill(Qt::transparent);
    QPainter p(&logo);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 90));
    p.drawRoundedRect(QRectF(12, 12, 314, 114), 26, 26);
    p.setBrush(QColor(255, 255, 255, 230));
    p.drawRoundedRect(QRectF(2, 2, 314, 114), 26, 26);
    p.setPen(QColor(200, 40, 40));
    QFont font("DejaVu Sans");
    font.setPixelSize(56);
    font.setBold(true);
    p.setFont(font);
    p.drawText(QRectF(2, 2, 314, 114), Qt::AlignCenter, "Quillmar");
    p.end();
    const QString path = dir + "/logo.png";
    logo.save(path);
    return path;
}

}  // namespace

// The job is local, so nothing outside is changed. chooseImage returns the drawn logo, so the
// browse button loads it without any file dialog.
bool ShootEffectDialog(const QString& out, const QString& video, const QString& workDir) {
    TlvFilesRecord job;
    job.SourceFile = video.toStdString();
    const QString logo = DrawLogo(workDir);
    TWaterMarkServices services;
    services.chooseImage = [logo](const QString&) { return logo; };
    TfrmWaterMark dialog(job, services);
    dialog.show();
    // playing becomes true once the preview hook has seen a picture, waiting up to 15 s.
    const bool playing = WaitUntil(15000, [&] { return dialog.HookedPictures() > 0; });

    auto* pages = dialog.findChild<QTabWidget*>("pgcWaterMark");
    // The text page is made current before its fields are filled.
    pages->setCurrentIndex(0);
    dialog.findChild<QLineEdit*>("edtFont")->setText("Holiday 2026");
    auto* face = dialog.findChild<QFontComboBox*>("cmbFont");
    // findText gives -1 when the font is missing, and max turns that into the first font.
    face->setCurrentIndex(std::max(0, face->findText("DejaVu Sans")));
    auto* size = dialog.findChild<QComboBox*>("cmbFontSize");
    size->setCurrentIndex(size->findText("48"));
    auto* color = dialog.findChild<QComboBox*>("cmbFontColor");
    color->setCurrentIndex(color->findData(QVariant::fromValue<uint32_t>(0x000000)));  // black, in any language
    dialog.findChild<QSlider*>("trcTextHoriz")->setValue(5);
    dialog.findChild<QSlider*>("trcTextVert")->setValue(6);
    // The click goes through services.chooseImage and so loads the logo.
    dialog.findChild<QPushButton*>("btnBrows")->click();
    dialog.findChild<QSlider*>("trcImageHoriz")->setValue(70);
    dialog.findChild<QSlider*>("trcImageVert")->setValue(76);
    dialog.findChild<QSlider*>("trcImageAlpha")->setValue(220);
    dialog.findChild<QSlider*>("trcBrightness")->setValue(280);
    dialog.findChild<QSlider*>("trcSaturation")->setValue(300);
    // Let the decorated pictures play on for a moment.
    const int64_t after = dialog.HookedPictures() + 25;
    WaitUntil(5000, [&] { return dialog.HookedPictures() > after; });

    // The shots count as failed when the preview never played or has no picture.
    bool ok = playing && dialog.Preview()->HasPicture();
    if (!ok) std::fprintf(stderr, "the effect dialog's preview showed nothing\n");
    const char* const names[] = {"text", "image", "effect"};
    for (int page = 0; page < 3; ++page) {
        pages->setCurrentIndex(page);
        // The condition is never true, so this always waits the full 300 ms for the new page to
        // paint.
        WaitUntil(300, [] { return false; });
        ok &= shots::Save(dialog, out, QString("effect-dialog-") + names[page]);
    }
    dialog.reject();
    return ok;
}
