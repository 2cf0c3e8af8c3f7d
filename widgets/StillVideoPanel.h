// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A video panel that can also show a still made on the GUI thread: a dialog that decorates the
// paused picture anew (a slider moved) shows the result here without the player decoding again.
// The still stays until the player shows a picture of another time (playback went on, a seek);
// the player showing the paused picture again (a redraw) keeps it.
//
// Threads: ShowStill, ClearStill and painting on the GUI thread; ShowPicture on the player's
// event-loop thread. stillMutex_ guards the still and the last display rectangle.
#include <mutex>

#include "widgets/VideoPanel.h"

class StillVideoPanel : public VideoPanel {
    Q_OBJECT
public:
    explicit StillVideoPanel(QWidget* parent = nullptr);

    void ShowPicture(const TYuvPicture& picture, const TDisplayRect& rect) override;

    // Shows `picture` (the paused picture of time ptsUs, at the video's size) in place of the
    // player's until the player shows a picture of another time.
    void ShowStill(const QImage& picture, int64_t ptsUs);
    void ClearStill();
    // The still on show (null: the player's picture is on show).
    QImage Still() const;
    // The time of the picture the player showed last (-1 before the first).
    int64_t ShownPtsUs() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    mutable std::mutex stillMutex_;
    QImage still_;             // guarded by stillMutex_
    int64_t stillPtsUs_ = -1;  // guarded by stillMutex_
    TDisplayRect rect_;        // guarded by stillMutex_: where the player puts its pictures
    int64_t shownPtsUs_ = -1;  // guarded by stillMutex_
};
