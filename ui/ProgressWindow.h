// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The progress window (TfrmProgress): shown modally while a batch converts. It shows the frames
// being encoded, the running task's labels and bar (written by the main window's handlers), the
// whole batch (jobs done, failed and left, and the time left), Pause, Resume and Cancel, the
// snapshot button and the two after-conversion choices. One instance is made on first use and
// shown again for every batch.
//
// Threads: the GUI thread. The picture comes from a bitmap the main window owns and refreshes on
// the GUI thread; the window repaints it on its timer when it changed.
#include <QDialog>
#include <QElapsedTimer>
#include <QImage>
#include <QRect>
#include <QStringList>
#include <cstdint>
#include <string>
#include <vector>

#include "base/Bitmap.h"

class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;
class QToolButton;
class TAppSettings;
class IUserPrompt;
struct TProgressTexts;

// Where a bitmapWidth x bitmapHeight picture goes in an imageWidth x imageHeight image when it is
// stretched with its proportions kept and centred (margins rounded to nearest, halves to even).
QRect LetterboxRect(int bitmapWidth, int bitmapHeight, int imageWidth, int imageHeight);

// The time left as shown: the estimate jumps with every report (a hard stretch of the film, a
// short job done), so the shown time counts down between reports and follows an estimate that
// differs gently; a small rise is taken for noise.
class TTimeLeftSmoother {
public:
    // estimateUs < 0: not known (and the next known one is shown as it is). nowUs: a steady clock.
    int64_t Next(int64_t estimateUs, int64_t nowUs);
    void Reset() { shownUs_ = -1; }

private:
    int64_t shownUs_ = -1;
    int64_t lastUs_ = 0;
};

// "Snapshot saved: NAME in FOLDER" for the files a snapshot wrote (all in one folder).
QString SnapshotSavedText(const std::vector<std::string>& written);

class TfrmProgress : public QDialog {
    Q_OBJECT
public:
    static constexpr int kPictureWidth = 372;
    static constexpr int kPictureHeight = 210;
    // The light blue of the picture's empty parts.
    static QColor Background() { return QColor(166, 203, 240); }

    TfrmProgress(TAppSettings& settings, IUserPrompt& prompt, QWidget* parent = nullptr);

    // The picture to show: the main window's preview bitmap (not owned; empty: nothing yet).
    void SetPreviewBitmap(const TBitmap24* bitmap) { bitmap_ = bitmap; }
    // The bitmap has a new frame: the next tick of the timer paints it.
    void PreviewChanged() { fresh_ = true; }

    // While the batch is being prepared: a busy bar, the source being opened (may be empty),
    // "preparing" for the time left, and no Pause. EndPreparing when the batch runs.
    void ShowPreparing(const QString& source);
    void EndPreparing();
    bool ShowsPreparing() const { return preparing_; }
    // The running task's labels and bar.
    void ShowProgress(const TProgressTexts& texts);
    // One line per running job while more than one runs (none: the list hides).
    void ShowRunning(const QStringList& lines);
    void SetBar(int percent);
    // The whole batch; remainingUs < 0: not known yet. While paused the time left reads "Paused".
    void ShowBatch(int done, int failed, int left, int64_t remainingUs);
    // Pause enabled and Resume disabled while running, the other way round while paused.
    void SetPaused(bool paused);
    bool Paused() const { return paused_; }
    bool OpenFolderChecked() const;
    bool ShutDownChecked() const;
    // The batch has ended: closes without stopping anything.
    void CloseAtBatchEnd();

    // The picture as shown (372 x 210, with the light blue margins).
    const QImage& Picture() const { return picture_; }
    // Saves the frame and the picture as shown under the snapshot names (nothing before the first frame).
    void Snapshot();

Q_SIGNALS:
    void pauseClicked();
    void resumeClicked();
    // Cancel, Escape or the window's close button: the batch has to stop (emitted once per showing).
    void cancelRequested();
    // The picture was double-clicked.
    void pictureDoubleClicked();

protected:
    void showEvent(QShowEvent* event) override;
    // Escape asks before it stops a running batch: one stray key must not end a long one.
    void keyPressEvent(QKeyEvent* event) override;
    void reject() override;

private:
    class TPictureView;

    void FormShow();
    void PaintPicture();
    // The source's name in the File label.
    void ShowFile(const QString& file);

    bool paused_ = false;
    bool preparing_ = false;
    TTimeLeftSmoother timeLeft_;
    QElapsedTimer clock_;  // for the smoother

    TAppSettings& settings_;
    IUserPrompt& prompt_;
    const TBitmap24* bitmap_ = nullptr;
    bool fresh_ = false;
    bool cancelled_ = false;
    bool closingAtEnd_ = false;
    QImage picture_;

    TPictureView* imgPreview_ = nullptr;
    QLabel* lblTime_ = nullptr;
    QLabel* lblLength_ = nullptr;
    QLabel* lblSize_ = nullptr;
    QLabel* lblProgress_ = nullptr;
    QLabel* lblOutput_ = nullptr;
    QLabel* lblBatch_ = nullptr;
    QLabel* lblTimeLeft_ = nullptr;
    QLabel* lblRunning_ = nullptr;
    QProgressBar* progbarFile_ = nullptr;
    QCheckBox* ckShutDown_ = nullptr;
    QCheckBox* ckOpen_ = nullptr;
    QToolButton* imgbtnSnap_ = nullptr;
    QLabel* lblSnapshot_ = nullptr;  // where the last snapshot went, for a while
    QTimer* snapshotShown_ = nullptr;
    QPushButton* btnPause_ = nullptr;
    QPushButton* btnResume_ = nullptr;
    QPushButton* btnCancel_ = nullptr;
    QTimer* timer1_ = nullptr;
};
