// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The crop dialog (TfrmCrop): on a preview of one source file the user marks the part of the
// picture to keep, with the rubber band or with four spin edits of margins in preview pixels; Ok
// stores the margins as shown and converted to source pixels (even numbers). A new dialog is made
// for every opening.
//
// The player draws nowhere: every picture it hands to the hook is decorated and copied, and a
// 100 ms timer draws the newest copy into the preview, fitted with its shape kept.
//
// Threads: the GUI thread (the hook runs on the player's video thread; copyMutex_ guards the copy).
#include <QImage>
#include <atomic>
#include <functional>
#include <mutex>

#include "probe/BlackBars.h"
#include "ui/PreviewDialog.h"
#include "widgets/BackgroundWork.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTimer;
class QToolButton;
class CropPreview;
class RectTracker;
class SeekBar;
class TJobList;
struct TlvFilesRecord;

class TfrmCrop : public TPreviewDialog {
    Q_OBJECT
public:
    // The preview's size and the light blue it shows where no picture is.
    static constexpr int kPreviewWidth = 370;
    static constexpr int kPreviewHeight = 253;

    // Edits `job` (which outlives the dialog).
    explicit TfrmCrop(TlvFilesRecord& job, QWidget* parent = nullptr);
    ~TfrmCrop() override;

    // The picture area in the band's parent's coordinates (empty when none was set up).
    QRect PictureArea() const { return area_; }
    RectTracker* Band() const { return band_; }

    // Finds the black bars of a file; runs on a pool thread and should stop soon once cancel is
    // set. DetectBlackBars unless replaced (tests control when it ends).
    using TBarFinder = std::function<TBlackBarsResult(const std::string& file, const std::atomic<bool>& cancel)>;
    void SetBarFinder(TBarFinder finder) { findBars_ = std::move(finder); }
    // Detect is searching: the button stops it, the busy bar shows.
    bool Detecting() const { return detect_.Running(); }

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

    void FileOpened(int64_t durationUs, int frameWidth, int frameHeight, int& screenWidth, int& screenHeight) override;
    void PositionChanged(int64_t positionUs) override;
    void StateChanged(TPlayState state) override;
    void PictureHook(const TBitmapView& frame, int64_t ptsUs) override;

private:
    enum TSide { sdUp, sdDown, sdLeft, sdRight };

    void FormShow();
    void SetUpPictureArea(int frameWidth, int frameHeight);
    void BandMouseDown();
    void BandMouseMove(const QPoint& pos);
    void SpinChanged(TSide side);
    void SetSpin(TSide side, int value);
    void ResetClick();
    void DetectClick();
    void DetectFinished(const TBlackBarsResult& found);
    void StopDetecting();
    void ShowDetecting(bool busy);
    void PlayClick();
    void PauseClick();
    void SeekTo(int position, int maximum);
    void OkClick();
    void TimerTick();

    TlvFilesRecord& job_;
    QRect area_;                  // picture area; empty = none
    int sourceWidth_ = 0, sourceHeight_ = 0;
    int frameWidth_ = 0, frameHeight_ = 0;  // the player's picture size
    int remembered_[4] = {0, 0, 0, 0};      // margins after the last accepted change
    // The black bars Detect found, in source pixels and as the spin edits showed them then: while
    // the spin edits still show them, Ok stores the found margins exactly.
    int detectedSource_[4] = {0, 0, 0, 0};
    int detectedView_[4] = {-1, -1, -1, -1};
    QPoint origin_;               // remembered band origin (left, top)
    bool dragging_ = false;
    bool paused_ = true;
    std::atomic<bool> stopped_{true};
    int64_t duration_ = 0;

    std::mutex copyMutex_;
    QImage copy_;                 // guarded by copyMutex_: the newest decorated picture
    bool copyFresh_ = false;      // guarded by copyMutex_

    QLabel* lblSourceName_ = nullptr;
    CropPreview* imgPreview_ = nullptr;
    RectTracker* band_ = nullptr;
    QSpinBox* spins_[4] = {};
    QLabel* lblPTS_ = nullptr;
    QLabel* lblLength_ = nullptr;
    SeekBar* trcPreview_ = nullptr;
    QTimer* timer_ = nullptr;
    QPushButton* btnDetect_ = nullptr;
    QProgressBar* detectBusy_ = nullptr;

    TBarFinder findBars_;
    // Last: cancelled before the widgets its result would reach go.
    TBackgroundWork<TBlackBarsResult> detect_;
};

// Shows a new crop dialog for the selected row of `jobs` modally and discards it afterwards.
// Does nothing without a selected row.
void ShowCropDialog(QWidget* owner, TJobList& jobs);
