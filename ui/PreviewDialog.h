// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the trim and crop dialogs share: their own player with precise seeking, its events handed
// to the GUI thread, the decoration of previewed pictures with the job's effects and crop
// outline, Left/Right stepping one picture while paused, and the small play and pause buttons.
//
// Threads: the GUI thread, except Decorate and PictureHook, which run on the player's video
// thread; decorationMutex_ guards the job values they read.
#include <QDialog>
#include <QPointer>
#include <functional>
#include <mutex>

#include "app/PictureEffects.h"
#include "app/TrimCrop.h"
#include "player/FFPlayer.h"

class QHBoxLayout;
class QPushButton;
class QToolButton;
class SeekBar;
class IVideoSink;
struct TlvFilesRecord;

class TPreviewDialog : public QDialog {
    Q_OBJECT
public:
    TFFPlayer& Player() { return player_; }

    // The small icon buttons of the previews ("play", "pause").
    static QToolButton* PreviewButton(const QString& name, const QString& hint, const char* icon, int fallback);
    // A push button that does not take Enter from the dialog's default button.
    static QPushButton* Button(const QString& name, const QString& caption);

protected:
    explicit TPreviewDialog(QWidget* parent);
    ~TPreviewDialog() override;

    // The row of play and pause (imgbtnPlay_, imgbtnpause_) and the seek bar.
    QHBoxLayout* PlayerRow(SeekBar* seekBar);
    // The row of "&Default", "Ok" and "Cancel" (which rejects); Default and Ok run these.
    QHBoxLayout* DialogButtons(const std::function<void()>& onDefault, const std::function<void()>& onOk);
    void SetPlayButtons(bool play, bool pause);
    // Loads the player's libraries when needed and opens the file, drawing into sink.
    bool OpenSource(const std::string& fileName, IVideoSink* sink);
    // Sets the player's handlers; call once the subclass is built.
    void ConnectPlayer();
    // Makes Left/Right step one picture while the preview is paused, whatever child has the focus.
    void WatchFrameStepKeys();
    // Takes the job's picture settings and crop for the decoration of the pictures that follow.
    void SetDecoration(const TlvFilesRecord& job);
    // Decorates a picture with the job's effects and outlines its crop (video thread).
    void Decorate(const TBitmapView& frame);
    // Detaches the player's handlers and stops it; events still queued are dropped.
    void StopPlayer(bool wait);

    // Inside Open, on the GUI thread.
    virtual void FileOpened(int64_t durationUs, int frameWidth, int frameHeight, int& screenWidth,
                            int& screenHeight) = 0;
    // Queued to the GUI thread.
    virtual void PositionChanged(int64_t positionUs) = 0;
    virtual void StateChanged(TPlayState state) = 0;
    // On the video thread, for every picture before it is shown.
    virtual void PictureHook(const TBitmapView& frame, int64_t ptsUs) = 0;

    bool eventFilter(QObject* watched, QEvent* event) override;

    TFFPlayer player_;
    QToolButton* imgbtnPlay_ = nullptr;
    QToolButton* imgbtnpause_ = nullptr;

private:
    bool detached_ = true;
    std::mutex decorationMutex_;
    PictureSettings picture_;      // guarded by decorationMutex_
    TCropMargins crop_;            // guarded by decorationMutex_
    TPictureDecorator decorator_;  // video thread only
};
