#pragma once
// The preview's seek bar: a slider whose range is its own width in pixels, that jumps to where it
// is pressed and reports the position when the left button is released over it. It does not
// follow the playback.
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

Q_SIGNALS:
    void seekRequested(int position, int maximum);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool thumb_ = true;
};
