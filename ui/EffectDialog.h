// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The video effect and watermark dialog (TfrmWaterMark): brightness, contrast, saturation and
// exposure, a text and a picture watermark for one job, with a live preview of the source that
// decorates every shown picture exactly as the conversion will (DecorateFrame's order and
// routines) and outlines the job's crop. "&Ok" writes the job record; "&Cancel" leaves it alone.
//
// Threads: the GUI thread, except PreviewHook, which the player calls on its video thread. The
// controls' values reach the hook as a copy (liveMutex_); the hook and the re-decoration of a
// paused picture share the decorator and the kept pictures (previewMutex_).
// The class is split by feature: EffectDialog.cpp (building, controls, loading and storing),
// EffectDialog_Preview.cpp (the player, the live preview and the paused re-decoration).
#include <QDialog>
#include <QString>
#include <array>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include "app/JobRecord.h"
#include "app/PictureEffects.h"
#include "player/FFPlayer.h"

class QCheckBox;
class QColor;
class QComboBox;
class QFontComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSlider;
class QSpinBox;
class QTabWidget;
class QTimer;
class QToolButton;
class SeekBar;
class StillVideoPanel;

// What the dialog gets from outside; tests replace the choosers.
struct TWaterMarkServices {
    std::string programFolder;  // with a trailing "/"; empty: the running program's folder (for "LibAV")
    // The watermark picture: the chosen path, or empty when the user cancelled. Null: the file-open dialog.
    std::function<QString(const QString& filter)> chooseImage;
    // A colour beyond the named ones, or nothing when the user cancelled. Null: the colour dialog.
    std::function<std::optional<QColor>(const QColor& current)> chooseColor;
};

// The caption for a job's source path: "Water Mark  " and the path; a path of more than 55
// characters shows its first 50, "..", its extension and two blanks.
QString WaterMarkCaption(const QString& sourcePath);

class TfrmWaterMark : public QDialog {
    Q_OBJECT
public:
    // Works on `job` (the selected row's record), which must outlive the dialog.
    explicit TfrmWaterMark(TlvFilesRecord& job, TWaterMarkServices services = {}, QWidget* parent = nullptr);
    ~TfrmWaterMark() override;

    TFFPlayer& Player() { return player_; }
    StillVideoPanel* Preview() const { return imgPreview_; }
    // Pictures the player's hook decorated since the dialog opened (the paused re-decoration is
    // not counted: it decodes nothing).
    int64_t HookedPictures() const;
    // The file-open chooser's filter for the watermark picture, in Qt's form.
    static QString ImageFilter();

    // The named colours of the colour chooser, 0x00BBGGRR, in their order.
    static constexpr std::array<std::pair<const char*, uint32_t>, 16> kNamedColors{{
        {QT_TR_NOOP("Black"), 0x000000}, {QT_TR_NOOP("Maroon"), 0x000080}, {QT_TR_NOOP("Green"), 0x008000},
        {QT_TR_NOOP("Olive"), 0x008080}, {QT_TR_NOOP("Navy"), 0x800000}, {QT_TR_NOOP("Purple"), 0x800080},
        {QT_TR_NOOP("Teal"), 0x808000}, {QT_TR_NOOP("Gray"), 0x808080}, {QT_TR_NOOP("Silver"), 0xC0C0C0},
        {QT_TR_NOOP("Red"), 0x0000FF}, {QT_TR_NOOP("Lime"), 0x00FF00}, {QT_TR_NOOP("Yellow"), 0x00FFFF},
        {QT_TR_NOOP("Blue"), 0xFF0000}, {QT_TR_NOOP("Fuchsia"), 0xFF00FF}, {QT_TR_NOOP("Aqua"), 0xFFFF00},
        {QT_TR_NOOP("White"), 0xFFFFFF},
    }};

public Q_SLOTS:
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The controls' values as the preview needs them, copied for the player's video thread.
    struct TLiveValues {
        PictureSettings picture;  // positions are left 0: the preview computes them per picture
        int textHorizPct = 0, textVertPct = 0, imageHorizPct = 0, imageVertPct = 0;
    };
    struct TPoint {
        int x = 0, y = 0;
    };
    // One decoded picture as the player handed it to the hook, before any decoration.
    struct TKeptPicture {
        TBitmap24 bitmap;
        int64_t ptsUs = -1;
    };

    // Building and controls (EffectDialog.cpp).
    QWidget* BuildTextPage();
    QWidget* BuildImagePage();
    QWidget* BuildEffectPage();
    QWidget* BuildPreviewGroup();
    void ConnectControls();
    void LoadJob();
    void StoreJob();
    void SelectFontChoosers(const TWaterFont& font);
    void SelectColor(uint32_t color);
    uint32_t ChosenColor() const;
    void ColorChanged(int index);
    void TextChanged();
    void ShowEditFont();
    void UpdateTextSliders();
    void UpdateImageSliders();
    void ClearText();
    void ClearImage();
    void BrowseImage();
    void ResetAdjustments();
    TLiveValues ReadControls() const;

    // Preview (EffectDialog_Preview.cpp).
    void ConnectPlayer();
    void OpenPreview();
    void FileOpened(int64_t durationUs);
    void PositionChanged(int64_t positionUs);
    void EndOfFile();
    void PlayClicked();
    void PauseClicked();
    void Seek(int position, int maximum);
    // A control changed: the hook decorates with the new values from the next picture on, and a
    // paused picture is decorated anew (once per turn of the event loop, however many changes).
    void LiveChanged();
    void RedecoratePaused();
    void PreviewHook(const TBitmapView& frame, int64_t ptsUs);
    // Decorates one picture with the live values as the preview shows it and remembers the text
    // and image positions. Called with previewMutex_ held.
    TDecorateResult DecorateLive(const TBitmapView& frame);
    void OutlineCrop(const TBitmapView& frame) const;

    TlvFilesRecord& job_;
    TWaterMarkServices services_;
    bool shown_ = false;
    bool loading_ = false;
    bool paused_ = false;  // the preview is paused (also at the end of the file)
    int64_t durationUs_ = 0;
    TWaterFont editFont_;  // the font of edtFont: what "Ok" stores with the colour of cmbFontColor
    // The job's crop margins, outlined on every previewed picture (the dialog does not change them).
    const int cropTop_, cropLeft_, cropBottom_, cropRight_;
    int lastColorIndex_ = 0;

    mutable std::mutex liveMutex_;
    TLiveValues live_;         // guarded by liveMutex_
    TPoint textPosition_;      // guarded by liveMutex_: the remembered positions
    TPoint imagePosition_;     // guarded by liveMutex_

    mutable std::mutex previewMutex_;
    TPictureDecorator decorator_;           // guarded by previewMutex_
    std::array<TKeptPicture, 4> kept_;      // guarded by previewMutex_: the newest decoded pictures
    size_t keptNext_ = 0;                   // guarded by previewMutex_
    int64_t hooked_ = 0;                    // guarded by previewMutex_

    // Widgets (owned by Qt's parent chain).
    QTabWidget* pgcWaterMark_ = nullptr;
    QLineEdit* edtFont_ = nullptr;
    QFontComboBox* cmbFont_ = nullptr;
    QComboBox* cmbFontSize_ = nullptr;
    QComboBox* cmbFontColor_ = nullptr;
    QCheckBox* ckBold_ = nullptr;
    QCheckBox* ckItalic_ = nullptr;
    QCheckBox* ckUnderline_ = nullptr;
    QCheckBox* ckStrikeOut_ = nullptr;
    QSlider* trcTextHoriz_ = nullptr;
    QSlider* trcTextVert_ = nullptr;
    QLineEdit* edtTextHoriz_ = nullptr;
    QLineEdit* edtTextVert_ = nullptr;
    QLineEdit* edtAddImage_ = nullptr;
    QSlider* trcImageHoriz_ = nullptr;
    QSlider* trcImageVert_ = nullptr;
    QSlider* trcImageAlpha_ = nullptr;
    QLineEdit* edtImageHoriz_ = nullptr;
    QLineEdit* edtImageVert_ = nullptr;
    QLineEdit* edtImageAlpha_ = nullptr;
    QRadioButton* rbTransparent1_ = nullptr;
    QRadioButton* rbTransparent2_ = nullptr;
    QSlider* trcBrightness_ = nullptr;
    QSlider* trcContrast_ = nullptr;
    QSlider* trcSaturation_ = nullptr;
    QSlider* trcExposure_ = nullptr;
    QSpinBox* spedtBrightness_ = nullptr;
    QSpinBox* spedtContrast_ = nullptr;
    QSpinBox* spedtSaturation_ = nullptr;
    QSpinBox* spedtExposure_ = nullptr;
    QCheckBox* chkProcessText_ = nullptr;
    QCheckBox* chkProcessImage_ = nullptr;
    StillVideoPanel* imgPreview_ = nullptr;
    QLabel* lblPTS_ = nullptr;
    QLabel* lblLength_ = nullptr;
    QToolButton* spdBtnPlay_ = nullptr;
    QToolButton* spdBtnPause_ = nullptr;
    SeekBar* trcPreview_ = nullptr;
    QTimer* redecorate_ = nullptr;

    // Stopped first (declared last), before the state its hook reads and the panel it draws into.
    TFFPlayer player_;
};
