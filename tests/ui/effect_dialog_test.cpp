// SPDX-License-Identifier: GPL-3.0-or-later
// The effect and watermark dialog, offscreen: every control stored on Ok and nothing on Cancel, the
// controls' rules, the paused picture decorated anew without decoding, the opening from the main
// window, and the preview matching a real conversion of the stored job.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontComboBox>
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <cmath>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/BatchControl.h"
#include "tests/ui/UiApplication.h"
#include "app/GlobalUnit.h"
#include "app/IniStore.h"
#include "app/JobList.h"
#include "app/OutputNames.h"
#include "base/FFmpegLogger.h"
#include "ui/EffectDialog.h"
#include "ui/MainWindow.h"
#include "ui/QtDispatcher.h"
#include "tests/ui/UiInput.h"
#include "support/SilentUi.h"
#include "support/TestMedia.h"
#include "widgets/SeekBar.h"
#include "widgets/StillVideoPanel.h"

using testmedia::TSilentPrompt;
using testmedia::TSilentView;

namespace fs = std::filesystem;
using testmedia::Quote;

namespace {


constexpr int kWidth = 320, kHeight = 240;

template <typename T>
T* Find(QWidget& window, const char* name) {
    T* w = window.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

bool WaitFor(const std::function<bool()>& pred, int ms = 20000) { return QTest::qWaitFor(pred, ms); }

// A check box stretched across its row takes clicks on its box and text only: the keyboard is surer.
void Toggle(QCheckBox* box) { uitest::Key(box, Qt::Key_Space); }

// A smoothly changing 320x240 picture of two seconds at 25 frames a second, in bluish tones (no
// yellow and no red anywhere, so the watermarks can be found by colour), with sound.
std::string GradientSource() {
    static const std::string path = [] {
        const std::string p = testmedia::TempDir() + "/gradient.mp4";
        EXPECT_EQ(testmedia::Run("ffmpeg -v error -y -f lavfi -i gradients=s=320x240:r=25:d=2:c0=0x203860:c1=0x5070a0:"
                                 "nb_colors=2:speed=0.05 -f lavfi -i sine=duration=2 -c:v libx264 -preset ultrafast "
                                 "-qp 0 -g 10 -pix_fmt yuv420p -c:a aac " + Quote(p)),
                  0);
        return p;
    }();
    return path;
}

// A 80x60 red disc, opaque in the middle and fading out to fully transparent at its rim.
std::string TransparentPng() {
    static const std::string path = [] {
        QImage img(80, 60, QImage::Format_ARGB32);
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                const double r = std::hypot(x - 40.0, y - 30.0) / 30.0;
                const int a = r >= 1 ? 0 : r < 0.5 ? 255 : static_cast<int>(255 * (1 - r) * 2);
                img.setPixel(x, y, qRgba(230, 20, 30, a));
            }
        const std::string p = testmedia::TempDir() + "/disc.png";
        EXPECT_TRUE(img.save(QString::fromStdString(p)));
        return p;
    }();
    return path;
}

struct DialogRig {
    explicit DialogRig(const std::string& source = GradientSource()) {
        job.SourceFile = source;
        services.programFolder = testmedia::TempDir() + "/";
        services.chooseImage = [this](const QString& filter) {
            offeredFilters << filter;
            return chosenImage;
        };
        services.chooseColor = [this](const QColor&) { return chosenColor; };
    }
    std::unique_ptr<TfrmWaterMark> Open() {
        auto d = std::make_unique<TfrmWaterMark>(job, services);
        d->show();
        EXPECT_TRUE(WaitFor([&] { return d->HookedPictures() > 0; })) << "no picture was previewed";
        return d;
    }

    TlvFilesRecord job;
    TWaterMarkServices services;
    QString chosenImage;
    std::optional<QColor> chosenColor;
    QStringList offeredFilters;
};

// Waits until the player has decorated at least one more picture than `before`.
bool NextPicture(TfrmWaterMark& d, int64_t before = -1) {
    const int64_t from = before < 0 ? d.HookedPictures() : before;
    return WaitFor([&] { return d.HookedPictures() > from; });
}

// Waits until the preview has shown the controls' values as they are now: a picture decorated by
// the player (playing) or the paused picture decorated anew (paused, also after the end).
bool PreviewFollowed(TfrmWaterMark& d) {
    const int64_t hooked = d.HookedPictures();
    const qint64 still = d.Preview()->Still().cacheKey();
    return WaitFor([&] { return d.HookedPictures() > hooked || d.Preview()->Still().cacheKey() != still; });
}

void Pause(TfrmWaterMark& d) {
    uitest::Click(Find<QToolButton>(d, "spdBtnPause"));
    ASSERT_TRUE(WaitFor([&] { return d.Player().Paused(); }));
}

// Every field the dialog writes, for comparing records.
std::vector<std::string> DialogFields(const TlvFilesRecord& r) {
    const TWaterFont& f = r.WaterFont;
    return {r.WaterText, f.Name, std::to_string(f.Size), std::to_string(f.Color),
            std::to_string(f.Bold) + std::to_string(f.Italic) + std::to_string(f.Underline) + std::to_string(f.StrikeOut),
            std::to_string(r.TextX) + "," + std::to_string(r.TextY),
            std::to_string(r.TextHorizPct) + "," + std::to_string(r.TextVertPct), r.ImageFile,
            std::to_string(r.ImageX) + "," + std::to_string(r.ImageY),
            std::to_string(r.ImageHorizPct) + "," + std::to_string(r.ImageVertPct), std::to_string(r.ImageAlpha),
            std::to_string(r.ImageBlendStyle), std::to_string(r.Brightness), std::to_string(r.Contrast),
            std::to_string(r.Saturation), std::to_string(r.Exposure),
            std::to_string(r.ProcessText) + std::to_string(r.ProcessImage)};
}

TEST(WaterMarkCaption, ShortensPathsLongerThan55Characters) {
    const QString dir = QStringLiteral("/media/");
    const QString p55 = dir + QString(44, 'a') + QStringLiteral(".mp4");  // 7 + 44 + 4 = 55
    const QString p56 = dir + QString(45, 'a') + QStringLiteral(".mp4");
    EXPECT_EQ(WaterMarkCaption(p55), QStringLiteral("Water Mark  ") + p55);
    EXPECT_EQ(WaterMarkCaption(p56), QStringLiteral("Water Mark  ") + p56.left(50) + QStringLiteral("...mp4  "));
    // Characters, not UTF-16 units: 56 characters of which some lie outside the basic plane.
    const QString wide = dir + QString::fromUcs4(U"\U0001F3AC\U0001F3AC") + QString(43, 'b') + QStringLiteral(".mkv");
    ASSERT_EQ(wide.toUcs4().size(), 56);
    const QString caption = WaterMarkCaption(wide);
    EXPECT_TRUE(caption.endsWith(QStringLiteral("...mkv  "))) << caption.toStdString();
    EXPECT_EQ(caption.toUcs4().size(), 12 + 50 + 6 + 2);
}

// The dialog shows the job it opens on; a job without text shows the record's default font.
TEST(EffectDialog, ShowsTheJob) {
    DialogRig rig;
    TlvFilesRecord& j = rig.job;
    j.WaterText = "Hello";
    j.WaterFont = {"DejaVu Serif", 24, 0x00FFFF, true, false, true, false};
    j.TextHorizPct = 30;
    j.TextVertPct = 40;
    j.ImageFile = TransparentPng();
    j.ImageHorizPct = 5;
    j.ImageVertPct = 6;
    j.ImageAlpha = 77;
    j.ImageBlendStyle = 2;
    j.Brightness = 300;
    j.Contrast = -20;
    j.Saturation = 100;
    j.Exposure = -50;
    j.ProcessImage = true;
    TfrmWaterMark d(j, rig.services);
    EXPECT_TRUE(d.windowTitle().startsWith("Water Mark  /")) << d.windowTitle().toStdString();
    EXPECT_EQ(Find<QTabWidget>(d, "pgcWaterMark")->tabText(Find<QTabWidget>(d, "pgcWaterMark")->currentIndex()),
              "Add Text");
    EXPECT_EQ(Find<QLineEdit>(d, "edtFont")->text(), "Hello");
    EXPECT_EQ(Find<QLineEdit>(d, "edtFont")->font().family(), "DejaVu Serif");
    EXPECT_EQ(Find<QFontComboBox>(d, "cmbFont")->currentFont().family(), "DejaVu Serif");
    EXPECT_EQ(Find<QComboBox>(d, "cmbFontSize")->currentText(), "24");
    EXPECT_EQ(Find<QComboBox>(d, "cmbFontColor")->currentText(), "Yellow");
    EXPECT_TRUE(Find<QCheckBox>(d, "ckBold")->isChecked());
    EXPECT_FALSE(Find<QCheckBox>(d, "ckItalic")->isChecked());
    EXPECT_TRUE(Find<QCheckBox>(d, "ckUnderline")->isChecked());
    const std::pair<const char*, const char*> shown[] = {{"edtTextHoriz", "30"}, {"edtTextVert", "40"},
                                                         {"edtImageHoriz", "5"}, {"edtImageVert", "6"},
                                                         {"edtImageAlpha", "77"}};
    for (const auto& [name, text] : shown) EXPECT_EQ(Find<QLineEdit>(d, name)->text(), text) << name;
    EXPECT_TRUE(Find<QRadioButton>(d, "rbTransparent2")->isChecked());
    EXPECT_EQ(Find<QSpinBox>(d, "spedtBrightness")->value(), 300);
    EXPECT_EQ(Find<QSpinBox>(d, "spedtContrast")->value(), -20);
    EXPECT_EQ(Find<QSpinBox>(d, "spedtSaturation")->value(), 100);
    EXPECT_EQ(Find<QSpinBox>(d, "spedtExposure")->value(), -50);
    EXPECT_TRUE(Find<QCheckBox>(d, "chkProcessImage")->isChecked());
    EXPECT_FALSE(Find<QCheckBox>(d, "chkProcessText")->isChecked());
    EXPECT_EQ(Find<QLineEdit>(d, "edtAddImage")->text().toStdString(), TransparentPng());
    for (const char* name : {"trcTextHoriz", "trcTextVert", "trcImageHoriz", "trcImageVert", "trcImageAlpha"})
        EXPECT_TRUE(Find<QSlider>(d, name)->isEnabled()) << name;

    TlvFilesRecord plain;
    plain.SourceFile = GradientSource();
    TfrmWaterMark fresh(plain, rig.services);
    // The record's default face (no Linux desktop has it) shows as the face the text draws with:
    // the desktop's own, at the record's 8 points, not whatever face sorts first.
    const QString desktopFace = QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
    EXPECT_EQ(WaterFontFace(plain.WaterFont.Name), desktopFace.toStdString());
    EXPECT_EQ(Find<QFontComboBox>(fresh, "cmbFont")->currentFont().family(), desktopFace);
    EXPECT_EQ(Find<QLineEdit>(fresh, "edtFont")->font().family(), desktopFace);
    EXPECT_EQ(Find<QComboBox>(fresh, "cmbFontSize")->currentText(), "8");
    EXPECT_EQ(Find<QComboBox>(fresh, "cmbFontSize")->count(), 64);
    EXPECT_EQ(Find<QComboBox>(fresh, "cmbFontColor")->currentIndex(), 0);
    EXPECT_EQ(Find<QLineEdit>(fresh, "edtImageAlpha")->text(), "168");
    EXPECT_TRUE(Find<QRadioButton>(fresh, "rbTransparent1")->isChecked());
    for (const char* name : {"trcTextHoriz", "trcTextVert", "trcImageHoriz", "trcImageVert", "trcImageAlpha"})
        EXPECT_FALSE(Find<QSlider>(fresh, name)->isEnabled()) << name;
}

// Drives every control as a user would and checks each stored field; Cancel after the same
// changes leaves the job as it was.
TEST(EffectDialog, OkStoresEveryControlAndCancelNothing) {
    for (const bool ok : {true, false}) {
        SCOPED_TRACE(ok ? "Ok" : "Cancel");
        DialogRig rig;
        rig.chosenImage = QString::fromStdString(TransparentPng());
        rig.chosenColor = QColor(10, 200, 30);
        const std::vector<std::string> before = DialogFields(rig.job);
        std::unique_ptr<TfrmWaterMark> d = rig.Open();

        auto* pages = Find<QTabWidget>(*d, "pgcWaterMark");
        pages->setCurrentIndex(0);
        auto* text = Find<QLineEdit>(*d, "edtFont");
        uitest::Type(text, "Mark");
        auto* face = Find<QFontComboBox>(*d, "cmbFont");
        face->setCurrentIndex(face->findText("DejaVu Serif"));
        auto* size = Find<QComboBox>(*d, "cmbFontSize");
        size->setCurrentIndex(size->findText("20"));
        uitest::Key(size, Qt::Key_Down);  // 21
        auto* color = Find<QComboBox>(*d, "cmbFontColor");
        color->setCurrentIndex(color->count() - 1);  // "Custom...": the injected chooser answers
        for (const char* style : {"ckBold", "ckItalic", "ckUnderline", "ckStrikeOut"})
            Toggle(Find<QCheckBox>(*d, style));
        Toggle(Find<QCheckBox>(*d, "ckUnderline"));  // and off again
        auto* textHoriz = Find<QSlider>(*d, "trcTextHoriz");
        uitest::Key(textHoriz, Qt::Key_PageUp);  // 10
        uitest::Key(textHoriz, Qt::Key_Right);   // 11
        Find<QSlider>(*d, "trcTextVert")->setValue(25);

        pages->setCurrentIndex(1);
        uitest::Click(Find<QPushButton>(*d, "btnBrows"));
        Find<QSlider>(*d, "trcImageHoriz")->setValue(50);
        Find<QSlider>(*d, "trcImageVert")->setValue(75);
        uitest::Key(Find<QSlider>(*d, "trcImageAlpha"), Qt::Key_End);  // 255
        uitest::Key(Find<QSlider>(*d, "trcImageAlpha"), Qt::Key_Left);  // 254
        uitest::Click(Find<QRadioButton>(*d, "rbTransparent2"));

        pages->setCurrentIndex(2);
        Find<QSlider>(*d, "trcBrightness")->setValue(320);
        uitest::Key(Find<QSpinBox>(*d, "spedtBrightness"), Qt::Key_Up);  // 321
        uitest::Key(Find<QSpinBox>(*d, "spedtContrast"), Qt::Key_Down);  // -1
        Find<QSlider>(*d, "trcSaturation")->setValue(400);
        Find<QSlider>(*d, "trcExposure")->setValue(-60);
        Toggle(Find<QCheckBox>(*d, "chkProcessText"));
        Toggle(Find<QCheckBox>(*d, "chkProcessImage"));

        // The pixel positions are those of the last previewed picture: let one be shown.
        ASSERT_TRUE(PreviewFollowed(*d));
        uitest::Click(Find<QPushButton>(*d, ok ? "btnOk" : "btnCancel"));
        EXPECT_FALSE(d->isVisible());
        EXPECT_FALSE(d->Player().Playing());
        if (!ok) {
            EXPECT_EQ(DialogFields(rig.job), before);
            continue;
        }
        const TlvFilesRecord& j = rig.job;
        EXPECT_EQ(j.WaterText, "Mark");
        EXPECT_EQ(j.WaterFont, (TWaterFont{"DejaVu Serif", 21, 0x1EC80A, true, true, false, true}));
        EXPECT_EQ(j.TextHorizPct, 11);
        EXPECT_EQ(j.TextVertPct, 25);
        EXPECT_EQ(j.TextX, kWidth * 11 / 100);
        EXPECT_EQ(j.TextY, kHeight * 25 / 100);
        EXPECT_EQ(j.ImageFile, TransparentPng());
        EXPECT_EQ(j.ImageHorizPct, 50);
        EXPECT_EQ(j.ImageVertPct, 75);
        EXPECT_EQ(j.ImageX, kWidth / 2);
        EXPECT_EQ(j.ImageY, kHeight * 3 / 4);
        EXPECT_EQ(j.ImageAlpha, 254);
        EXPECT_EQ(j.ImageBlendStyle, 2);
        EXPECT_EQ(j.Brightness, 321);
        EXPECT_EQ(j.Contrast, -1);
        EXPECT_EQ(j.Saturation, 400);
        EXPECT_EQ(j.Exposure, -60);
        EXPECT_TRUE(j.ProcessText);
        EXPECT_TRUE(j.ProcessImage);
        // The picture chooser offered PNG and JPEG besides BMP.
        ASSERT_EQ(rig.offeredFilters.size(), 1);
        for (const char* pattern : {"*.bmp", "*.png", "*.jpg", "*.jpeg"})
            EXPECT_TRUE(rig.offeredFilters[0].contains(pattern)) << pattern;
    }
}

// The rules between the controls: value fields, spin boxes, Clear Text, Clear Image, Reset, the
// sliders' enabling, the colour chooser cancelled, the font of the text field.
TEST(EffectDialog, ControlRules) {
    DialogRig rig;
    TfrmWaterMark d(rig.job, rig.services);
    d.show();
    auto* pages = Find<QTabWidget>(d, "pgcWaterMark");
    pages->setCurrentIndex(0);
    auto* text = Find<QLineEdit>(d, "edtFont");
    auto* textHoriz = Find<QSlider>(d, "trcTextHoriz");
    uitest::Type(text, "ab");
    EXPECT_TRUE(textHoriz->isEnabled());
    textHoriz->setValue(42);
    EXPECT_EQ(Find<QLineEdit>(d, "edtTextHoriz")->text(), "42");
    // The text field takes the chosen face, size and colour, and the style boxes.
    auto* size = Find<QComboBox>(d, "cmbFontSize");
    size->setCurrentIndex(size->findText("12"));
    Toggle(Find<QCheckBox>(d, "ckItalic"));
    ASSERT_TRUE(Find<QCheckBox>(d, "ckItalic")->isChecked());
    EXPECT_EQ(text->font().pointSize(), 12);
    EXPECT_TRUE(text->font().italic());
    auto* color = Find<QComboBox>(d, "cmbFontColor");
    color->setCurrentIndex(color->findText("Red"));
    EXPECT_EQ(text->palette().color(QPalette::Text), QColor(255, 0, 0));
    // A cancelled colour chooser keeps the colour before.
    color->setCurrentIndex(color->count() - 1);
    EXPECT_EQ(color->currentText(), "Red");

    uitest::Click(Find<QPushButton>(d, "btnClearText"));
    EXPECT_TRUE(text->text().isEmpty());
    EXPECT_EQ(textHoriz->value(), 0);
    EXPECT_EQ(Find<QLineEdit>(d, "edtTextHoriz")->text(), "0");
    EXPECT_FALSE(textHoriz->isEnabled());

    // A cancelled picture chooser changes nothing; a chosen picture enables the image sliders.
    pages->setCurrentIndex(1);
    uitest::Click(Find<QPushButton>(d, "btnBrows"));
    EXPECT_TRUE(Find<QLineEdit>(d, "edtAddImage")->text().isEmpty());
    EXPECT_FALSE(Find<QSlider>(d, "trcImageAlpha")->isEnabled());
    rig.chosenImage = QString::fromStdString(TransparentPng());
    uitest::Click(Find<QPushButton>(d, "btnBrows"));
    EXPECT_TRUE(Find<QSlider>(d, "trcImageAlpha")->isEnabled());
    Find<QSlider>(d, "trcImageHoriz")->setValue(60);
    uitest::Click(Find<QPushButton>(d, "btnClearImage"));
    EXPECT_TRUE(Find<QLineEdit>(d, "edtAddImage")->text().isEmpty());
    EXPECT_EQ(Find<QSlider>(d, "trcImageHoriz")->value(), 0);
    EXPECT_EQ(Find<QSlider>(d, "trcImageAlpha")->value(), 125);
    EXPECT_EQ(Find<QLineEdit>(d, "edtImageAlpha")->text(), "125");
    EXPECT_FALSE(Find<QSlider>(d, "trcImageHoriz")->isEnabled());

    // Spin boxes: arrows and sliders change them, typing does not.
    pages->setCurrentIndex(2);
    auto* brightness = Find<QSpinBox>(d, "spedtBrightness");
    uitest::Type(brightness, "9");
    EXPECT_EQ(brightness->value(), 255);
    uitest::Key(brightness, Qt::Key_Up);
    EXPECT_EQ(Find<QSlider>(d, "trcBrightness")->value(), 256);
    Find<QSlider>(d, "trcExposure")->setValue(512);
    EXPECT_EQ(Find<QSpinBox>(d, "spedtExposure")->value(), 512);
    Find<QSlider>(d, "trcContrast")->setValue(-100);
    Find<QSlider>(d, "trcSaturation")->setValue(0);
    Toggle(Find<QCheckBox>(d, "chkProcessText"));
    ASSERT_TRUE(Find<QCheckBox>(d, "chkProcessText")->isChecked());
    uitest::Click(Find<QPushButton>(d, "btnReset"));
    EXPECT_EQ(brightness->value(), 255);
    EXPECT_EQ(Find<QSpinBox>(d, "spedtContrast")->value(), 0);
    EXPECT_EQ(Find<QSpinBox>(d, "spedtSaturation")->value(), 255);
    EXPECT_EQ(Find<QSpinBox>(d, "spedtExposure")->value(), 0);
    EXPECT_FALSE(Find<QCheckBox>(d, "chkProcessText")->isChecked());
}

double MeanLuma(const QImage& image) {
    double sum = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) sum += qGray(image.pixel(x, y));
    return sum / (image.width() * image.height());
}

// While paused, moving a slider decorates the kept picture anew at once: no picture is decoded,
// the panel shows the change, and the stored pixel position follows the slider.
TEST(EffectDialog, PausedSliderRedecoratesTheKeptPicture) {
    DialogRig rig;
    rig.job.WaterText = "Paused";
    rig.job.WaterFont = {"DejaVu Sans", 14, 0x00FFFF, false, false, false, false};
    rig.job.CropLeft = 40;
    rig.job.CropTop = 20;
    rig.job.CropRight = 60;
    rig.job.CropBottom = 30;
    std::unique_ptr<TfrmWaterMark> d = rig.Open();
    Pause(*d);
    // The crop is outlined in green, two pixels wide, inside the cropped-off margins' border.
    ASSERT_TRUE(WaitFor([&] { return d->Player().CurrentFrame().Width() == kWidth; }));
    const TBitmap24 shown = d->Player().CurrentFrame();
    const auto green = [&](int x, int y) {
        const uint8_t* p = shown.Bits() + y * shown.Stride() + x * 3;
        return p[1] > 110 && p[0] + p[2] < 40;
    };
    EXPECT_TRUE(green(40, 120) && green(41, 120) && green(160, 20) && green(160, 21));
    EXPECT_FALSE(green(38, 120) || green(44, 120) || green(160, 18) || green(160, 24) || green(160, 120));
    auto* brightness = Find<QSlider>(*d, "trcBrightness");
    // Drags the brightness to `value`; true when the paused picture was decorated anew with no
    // picture decoded meanwhile. (One the player was still decoding as the pause came may pass the
    // hook during a drag: the caller then tries again.)
    const auto dragTo = [&](int value, QImage& still) {
        const int64_t hooked = d->HookedPictures();
        const qint64 before = d->Preview()->Still().cacheKey();
        for (int v = brightness->value(); v != value; v += v < value ? 1 : -1) brightness->setValue(v);
        brightness->setValue(value);
        if (!WaitFor([&] { return d->Preview()->Still().cacheKey() != before; })) return false;
        still = d->Preview()->Still();
        return d->HookedPictures() == hooked && !still.isNull();
    };
    QImage bright, dark;
    bool shownWithoutDecoding = false;
    for (int attempt = 0; attempt < 5 && !shownWithoutDecoding; ++attempt)
        shownWithoutDecoding = dragTo(500 - attempt, bright) && dragTo(100 + attempt, dark);
    ASSERT_TRUE(shownWithoutDecoding);
    EXPECT_EQ(bright.size(), QSize(kWidth, kHeight));
    EXPECT_GT(MeanLuma(bright), MeanLuma(dark) + 40);

    Find<QSlider>(*d, "trcTextHoriz")->setValue(50);
    ASSERT_TRUE(PreviewFollowed(*d));
    uitest::Click(Find<QPushButton>(*d, "btnOk"));
    EXPECT_EQ(rig.job.TextX, kWidth / 2);
}

// A watermark picture that cannot be read leaves the previewed pictures as decoded and is logged as
// the hook's error; a source the player cannot open leaves the preview black while every setting
// can still be made and stored (the pixel positions stay 0, since only the preview computes them).
TEST(EffectDialog, PreviewFailuresLeaveTheDialogWorking) {
    std::mutex linesMutex;
    std::vector<std::string> lines;
    TFFLogger::Instance().SetOnLog([&](TFFBaseComponent*, uint32_t, TLogLevel, const std::string& msg) {
        std::lock_guard lock(linesMutex);
        lines.push_back(msg);
    });
    const std::string missing = testmedia::TempDir() + "/gone.png";
    {
        DialogRig rig;
        rig.job.ImageFile = missing;
        std::unique_ptr<TfrmWaterMark> d = rig.Open();
        EXPECT_TRUE(WaitFor([&] {
            std::lock_guard lock(linesMutex);
            return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) {
                return l.rfind("Error occurs OnHook: ", 0) == 0 && l.find(missing) != std::string::npos;
            });
        }));
        ASSERT_TRUE(NextPicture(*d));
        // Shown as decoded: not even the crop outline (pure green) is drawn on the bluish picture.
        ASSERT_TRUE(WaitFor([&] { return d->Player().CurrentFrame().Width() == kWidth; }));
        const TBitmap24 shown = d->Player().CurrentFrame();
        EXPECT_GT(shown.Bits()[(kHeight / 2) * shown.Stride()], 60);  // blue byte at the left edge
    }
    TFFLogger::Instance().SetOnLog({});

    DialogRig rig(testmedia::Fixture("random.bin"));
    TfrmWaterMark d(rig.job, rig.services);
    d.show();
    ASSERT_TRUE(WaitFor([&] { return !d.Player().LastErrorMessage().empty(); }));
    EXPECT_FALSE(d.Player().Playing());
    EXPECT_FALSE(Find<QToolButton>(d, "spdBtnPlay")->isEnabled());
    EXPECT_FALSE(Find<QToolButton>(d, "spdBtnPause")->isEnabled());
    EXPECT_FALSE(Find<SeekBar>(d, "trcPreview")->isEnabled());
    Find<QTabWidget>(d, "pgcWaterMark")->setCurrentIndex(0);
    uitest::Type(Find<QLineEdit>(d, "edtFont"), "Still here");
    Find<QSlider>(d, "trcTextHoriz")->setValue(40);
    Find<QSlider>(d, "trcContrast")->setValue(30);
    uitest::Click(Find<QPushButton>(d, "btnOk"));
    EXPECT_EQ(rig.job.WaterText, "Still here");
    EXPECT_EQ(rig.job.TextHorizPct, 40);
    EXPECT_EQ(rig.job.TextX, 0);
    EXPECT_EQ(rig.job.Contrast, 30);
}

// The end of the file returns the preview to the first picture, paused, the seek bar disabled
// until play is pressed.
TEST(EffectDialog, EndOfFilePausesAtTheStart) {
    DialogRig rig(testmedia::Fixture("short.mp4"));
    std::unique_ptr<TfrmWaterMark> d = rig.Open();
    auto* seek = Find<SeekBar>(*d, "trcPreview");
    EXPECT_TRUE(seek->isEnabled());
    EXPECT_TRUE(Find<QLabel>(*d, "lblLength")->text().startsWith("Duration:    00:00:01.")) <<
        Find<QLabel>(*d, "lblLength")->text().toStdString();
    ASSERT_TRUE(WaitFor([&] { return Find<QToolButton>(*d, "spdBtnPlay")->isEnabled(); }, 30000));
    EXPECT_FALSE(Find<QToolButton>(*d, "spdBtnPause")->isEnabled());
    EXPECT_FALSE(seek->isEnabled());
    EXPECT_TRUE(Find<QLabel>(*d, "lblPTS")->text().startsWith("Time:    ")) <<
        Find<QLabel>(*d, "lblPTS")->text().toStdString();
    ASSERT_TRUE(WaitFor([&] { return d->Player().Paused(); }));
    const int64_t hooked = d->HookedPictures();
    uitest::Click(Find<QToolButton>(*d, "spdBtnPlay"));
    EXPECT_TRUE(seek->isEnabled());
    EXPECT_TRUE(Find<QToolButton>(*d, "spdBtnPause")->isEnabled());
    EXPECT_TRUE(NextPicture(*d, hooked));
    // Played again, the time follows the pictures from the start. A GUI thread starved for the
    // whole (one-second) file hears only the newest position, the end's; then the pictures
    // decorated since tell that it played from the start: most of the file's 25 again.
    auto* time = Find<QLabel>(*d, "lblPTS");
    EXPECT_TRUE(WaitFor([&] {
        const bool early = time->text().startsWith("Time:    00:00:00.") && !time->text().endsWith(".000");
        return early || (d->Player().Paused() && d->HookedPictures() - hooked >= 20);
    })) << time->text().toStdString() << ", " << d->HookedPictures() - hooked << " pictures";
}

// The "%" fields take typed values: Enter moves the slider (and so the preview); a value past
// the end goes to the end. The dialog opens on its first page.
TEST(EffectDialog, TypedPercentagesMoveTheSliders) {
    DialogRig rig;
    rig.job.WaterText = "Hello";
    std::unique_ptr<TfrmWaterMark> d = rig.Open();
    auto* pages = Find<QTabWidget>(*d, "pgcWaterMark");
    EXPECT_EQ(pages->currentIndex(), 0);
    QLineEdit* field = Find<QLineEdit>(*d, "edtTextHoriz");
    QSlider* slider = Find<QSlider>(*d, "trcTextHoriz");
    EXPECT_FALSE(field->isReadOnly());
    field->selectAll();
    uitest::Type(field, "42");
    uitest::Key(field, Qt::Key_Return);
    EXPECT_EQ(slider->value(), 42);
    field->selectAll();
    uitest::Type(field, "250");
    uitest::Key(field, Qt::Key_Return);
    EXPECT_EQ(slider->value(), 100);
    EXPECT_EQ(field->text(), "100");
    // Letters are not taken.
    field->selectAll();
    uitest::Type(field, "x");
    EXPECT_EQ(field->text(), "100");
    uitest::Click(Find<QPushButton>(*d, "btnOk"));
    EXPECT_EQ(rig.job.TextHorizPct, 100);
}

// The main window's menu command opens a fresh dialog on the selected row and Ok writes that row.
TEST(EffectDialog, MainWindowOpensItOnTheSelectedRow) {
    TSilentPrompt prompt;
    TMainWindowServices services;
    services.programFolder = testmedia::TempDir() + "/";
    services.settingsFile = services.programFolder + "quillmar.ini";
    services.formatFile = testmedia::SourceDataFile("quillmarformat.ini");
    services.prompt = &prompt;
    TfrmMain window(services);
    window.show();
    window.AddPaths({QString::fromStdString(GradientSource())});
    ASSERT_TRUE(WaitFor([&] { return !window.Adding() && window.Jobs().Count() == 1; }));
    window.Jobs().Select(0);

    QAction* command = nullptr;
    for (QAction* menu : window.menuBar()->actions())
        if (menu->text() == "&Edit")
            for (QAction* a : menu->menu()->actions())
                if (a->text() == "&Video Effect && Water Mark") command = a;
    ASSERT_NE(command, nullptr);
    QString caption;
    QTimer::singleShot(0, [&] {
        ASSERT_TRUE(WaitFor([&] { return qobject_cast<TfrmWaterMark*>(QApplication::activeModalWidget()) != nullptr; }));
        auto* dialog = qobject_cast<TfrmWaterMark*>(QApplication::activeModalWidget());
        caption = dialog->windowTitle();
        Find<QSlider>(*dialog, "trcSaturation")->setValue(0);
        uitest::Click(Find<QPushButton>(*dialog, "btnOk"));
    });
    command->trigger();
    EXPECT_EQ(caption, WaterMarkCaption(QString::fromStdString(GradientSource())));
    EXPECT_EQ(window.Jobs().Row(0).Record->Saturation, 0);
}

// ---- what you see is what you get ----

// One decoded frame (by its index) of a file as BGR bytes.
std::vector<uint8_t> DecodedFrame(const std::string& path, int index) {
    std::string raw;
    EXPECT_EQ(testmedia::Run("ffmpeg -v error -i " + Quote(path) + " -vf " + Quote("select=eq(n\\," +
                             std::to_string(index) + ")") + " -frames:v 1 -f rawvideo -pix_fmt bgr24 -", &raw),
              0);
    EXPECT_EQ(raw.size(), static_cast<size_t>(kWidth * kHeight * 3)) << path;
    return {raw.begin(), raw.end()};
}

// Where a mark lies: its bounding box and its centre of mass.
struct Box {
    int left = kWidth, top = kHeight, right = -1, bottom = -1;
    double sumX = 0, sumY = 0;
    int count = 0;
    void Add(int x, int y) {
        left = std::min(left, x), top = std::min(top, y), right = std::max(right, x), bottom = std::max(bottom, y);
        sumX += x, sumY += y, ++count;
    }
    double CentreX() const { return count ? sumX / count : -1; }
    double CentreY() const { return count ? sumY / count : -1; }
};

// Bounding boxes of the text (yellow) and of the disc (red) in a BGR frame, away from the edges.
std::pair<Box, Box> Marks(const uint8_t* bgr, int stride) {
    Box text, disc;
    for (int y = 4; y < kHeight - 4; ++y)
        for (int x = 4; x < kWidth - 4; ++x) {
            const uint8_t* p = bgr + y * stride + x * 3;
            if (p[2] > 170 && p[1] > 170 && p[0] < 100) text.Add(x, y);
            if (p[2] > 150 && p[1] < 100 && p[0] < 110) disc.Add(x, y);
        }
    return {text, disc};
}

// The same place: centres within a pixel; the edges, where the encoding blurs the colours a
// mark is found by, within two.
void ExpectSameBox(const Box& a, const Box& b, const char* what) {
    EXPECT_GT(a.count, 50) << what << " not found";
    EXPECT_NEAR(a.CentreX(), b.CentreX(), 1.0) << what;
    EXPECT_NEAR(a.CentreY(), b.CentreY(), 1.0) << what;
    EXPECT_NEAR(a.left, b.left, 2) << what;
    EXPECT_NEAR(a.top, b.top, 2) << what;
    EXPECT_NEAR(a.right, b.right, 2) << what;
    EXPECT_NEAR(a.bottom, b.bottom, 2) << what;
}

// After storing colour, exposure, a text and a PNG with transparency, the conversion's frame at
// the time of the paused preview equals the preview's picture within encoding tolerance, with the
// text and the picture in the same places.
TEST(EffectDialog, PreviewMatchesTheConversion) {
    const std::string dir = testmedia::TempDir();
    fs::copy_file(testmedia::SourceDataFile("quillmar.ini"), dir + "/quillmar.ini");
    TAppSettings settings(dir + "/quillmar.ini");
    settings.SetOutPutDir(dir + "/out");
    // The general MPEG-4 format (no device's bit-rate ceiling) at 320x240, the source's frame rate
    // and a high bit rate.
    settings.SetFormatCode(2302);
    settings.Store().WriteString("formatInfo2302", "paraVideoSize", "320x240");
    settings.Store().WriteString("formatInfo2302", "paraFrameRate", "25");
    settings.Store().WriteString("formatInfo2302", "paraVideoBitRate", "4000");
    TIniStore formats(testmedia::SourceDataFile("quillmarformat.ini"));
    TSilentPrompt prompt;
    ZAReravIRE engine;
    TJobList jobs(engine, settings.Store(), formats, [&](const std::string& s, const std::string& suffix) {
        return BuildOutputName(settings, prompt, s, suffix);
    });
    ASSERT_EQ(jobs.Add({GradientSource()}, ""), 1);
    TlvFilesRecord& job = *jobs.Row(0).Record;

    DialogRig rig;
    rig.chosenImage = QString::fromStdString(TransparentPng());
    auto d = std::make_unique<TfrmWaterMark>(job, rig.services);
    d->show();
    ASSERT_TRUE(WaitFor([&] { return d->HookedPictures() > 0; }));
    uitest::Type(Find<QLineEdit>(*d, "edtFont"), "Quillmar");
    auto* face = Find<QFontComboBox>(*d, "cmbFont");
    face->setCurrentIndex(face->findText("DejaVu Sans"));
    Find<QComboBox>(*d, "cmbFontSize")->setCurrentIndex(Find<QComboBox>(*d, "cmbFontSize")->findText("20"));
    Find<QComboBox>(*d, "cmbFontColor")->setCurrentIndex(Find<QComboBox>(*d, "cmbFontColor")->findText("Yellow"));
    Toggle(Find<QCheckBox>(*d, "ckBold"));
    Find<QSlider>(*d, "trcTextHoriz")->setValue(10);
    Find<QSlider>(*d, "trcTextVert")->setValue(15);
    Find<QTabWidget>(*d, "pgcWaterMark")->setCurrentIndex(1);  // the picture's page
    uitest::Click(Find<QPushButton>(*d, "btnBrows"));
    Find<QSlider>(*d, "trcImageHoriz")->setValue(55);
    Find<QSlider>(*d, "trcImageVert")->setValue(50);
    Find<QSlider>(*d, "trcImageAlpha")->setValue(230);
    Find<QSlider>(*d, "trcBrightness")->setValue(300);
    Find<QSlider>(*d, "trcContrast")->setValue(20);
    Find<QSlider>(*d, "trcSaturation")->setValue(180);
    Find<QSlider>(*d, "trcExposure")->setValue(40);

    // Pause, then seek to about one second: the player decodes and decorates that picture.
    Pause(*d);
    const int64_t before = d->HookedPictures();
    auto* seek = Find<SeekBar>(*d, "trcPreview");
    const QPoint middle(seek->width() / 2, seek->height() / 2);
    uitest::Press(seek, middle);
    uitest::Release(seek, middle);
    ASSERT_TRUE(NextPicture(*d, before));
    int64_t ptsUs = -1;
    TBitmap24 shown;
    ASSERT_TRUE(WaitFor([&] {
        shown = d->Player().CurrentFrame(&ptsUs);
        return ptsUs >= 400000 && d->Preview()->ShownPtsUs() == ptsUs;
    })) << ptsUs << " " << d->Preview()->ShownPtsUs() << " " << d->HookedPictures() << " " << before;
    ASSERT_EQ(shown.Width(), kWidth);
    ASSERT_EQ(shown.Height(), kHeight);
    // The crop outline (the whole picture here) is the preview's own: green along the edge.
    for (const int x : {0, 1, kWidth - 2, kWidth - 1}) {
        const uint8_t* edge = shown.Bits() + (kHeight / 2) * shown.Stride() + x * 3;
        EXPECT_GT(edge[1], 110) << x;
        EXPECT_LT(edge[0] + edge[2], 40) << x;
    }
    uitest::Click(Find<QPushButton>(*d, "btnOk"));
    d.reset();
    EXPECT_EQ(job.TextX, kWidth * 10 / 100);
    EXPECT_EQ(job.TextY, kHeight * 15 / 100);
    EXPECT_EQ(job.ImageX, kWidth * 55 / 100);
    EXPECT_EQ(job.ImageY, kHeight * 50 / 100);

    TSilentView view;
    TBatchControl batch(engine, jobs, settings, formats, prompt, view);
    bool ended = false;
    std::vector<bool> completed;
    batch.OnTaskEnded = [&](const TTerminateInfo& info, int) { completed.push_back(info.Completed && !info.Failed); };
    batch.OnBatchEnded = [&] { ended = true; };
    ASSERT_TRUE(batch.Start());
    ASSERT_TRUE(WaitFor([&] { return ended; }, 120000));
    ASSERT_EQ(completed, std::vector<bool>{true});
    const std::string out = dir + "/out/" + testmedia::FolderEntries(dir + "/out").at(0);
    const int index = static_cast<int>(std::lround(ptsUs / 40000.0));
    const std::vector<uint8_t> converted = DecodedFrame(out, index);
    ASSERT_EQ(converted.size(), static_cast<size_t>(kWidth * kHeight * 3));

    // Mean absolute difference per channel, leaving out the 4-pixel edge where the outline is.
    double sum[3] = {0, 0, 0};
    int count = 0;
    for (int y = 4; y < kHeight - 4; ++y)
        for (int x = 4; x < kWidth - 4; ++x, ++count)
            for (int c = 0; c < 3; ++c)
                sum[c] += std::abs(int{shown.Bits()[y * shown.Stride() + x * 3 + c]} - int{converted[(y * kWidth + x) * 3 + c]});
    for (int c = 0; c < 3; ++c) {
        EXPECT_LT(sum[c] / count, 3.0) << "channel " << c << " at frame " << index;
        std::printf("mean difference, channel %d: %.3f\n", c, sum[c] / count);
    }
    const auto [previewText, previewDisc] = Marks(shown.Bits(), shown.Stride());
    const auto [convertedText, convertedDisc] = Marks(converted.data(), kWidth * 3);
    ExpectSameBox(previewText, convertedText, "text");
    ExpectSameBox(previewDisc, convertedDisc, "picture");
    // Where the stored job put them.
    EXPECT_NEAR(previewText.left, job.TextX, 4);
    EXPECT_NEAR(previewDisc.left, job.ImageX + 10, 10);
    EXPECT_NEAR(previewDisc.top, job.ImageY + 5, 10);
}

}  // namespace
