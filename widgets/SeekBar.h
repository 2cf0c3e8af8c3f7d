// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The preview's seek bar: a slider whose range is its own width in pixels, that jumps to where it
// is pressed and reports the position when the left button is released over it. Its owner may
// move it with the playback (setValue does not seek).
//
// Threads: the GUI thread.
#include <QSlider>

class SeekBar : public QSlider {
    Q_OBJECT
public:
    explicit SeekBar(QWidget* parent = nullptr);
    // Range 0..width, position 0; the thumb shows only when there is a length to seek in.
    void ResetToWidth(bool thumb = true);
    bool ThumbShown() const { return thumb_; }
    // The user is moving the thumb (mouse held, or a seek key down): the playback must not move it.
    bool Held() const { return isSliderDown() || keyHeld_; }

Q_SIGNALS:
    void seekRequested(int position, int maximum);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool thumb_ = true;
    bool keyHeld_ = false;
};
