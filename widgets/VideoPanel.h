// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The player's video sink: the panel the preview plays in. The player scales each picture to the
// panel's size and hands it over on its event-loop thread; the panel converts it to RGB there
// (libswscale) and paints the newest picture at the player's rectangle, the rest black.
//
// Threads: ClientSize and painting on the GUI thread; SetVideoSize and ShowPicture on the player's
// event-loop thread. mutex_ guards the picture handed between them.
#include <QImage>
#include <QWidget>
#include <atomic>
#include <mutex>

#include "base/AVPtr.h"
#include "player/VideoSink.h"

class VideoPanel : public QWidget, public IVideoSink {
    Q_OBJECT
public:
    explicit VideoPanel(QWidget* parent = nullptr);

    void ClientSize(int& width, int& height) override;
    bool SetVideoSize(int width, int height) override;
    void ShowPicture(const TYuvPicture& picture, const TDisplayRect& rect) override;

    // Forgets the picture: the panel shows its grey face again.
    void Clear();
    bool HasPicture() const;
    // Where the newest picture is drawn, in device pixels.
    TDisplayRect PictureRect() const;
    // Pictures handed over, and those replaced before they were painted (benchmarks).
    int64_t PicturesShown() const { return shown_; }
    int64_t PicturesDropped() const { return dropped_; }
    int64_t PicturesPainted() const { return painted_; }

Q_SIGNALS:
    // The panel's size changed, in device pixels (what the player scales to).
    void resized(int width, int height);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    mutable std::mutex mutex_;
    QImage image_;          // guarded by mutex_
    int imageWidth_ = 0;    // guarded by mutex_: the picture's width (image_ may be wider)
    TDisplayRect rect_;     // guarded by mutex_
    int areaWidth_ = 0, areaHeight_ = 0;  // guarded by mutex_
    bool fresh_ = false;    // guarded by mutex_: the image has not been painted yet
    // Event-loop thread only.
    av::SwsPtr sws_;
    int swsWidth_ = 0, swsHeight_ = 0;
    std::atomic<int64_t> shown_{0}, dropped_{0}, painted_{0};
};
