// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The rubber band (TRectTracker) of the crop dialog: a transparent child widget drawn as a dotted
// rectangle inset 2 pixels with eight 5 x 5 black handles. Dragging a handle moves its edges,
// dragging inside moves the band; it never gets smaller than 10 x 10. After it has applied a
// mouse move itself it tells its owner, which may correct the geometry (bounds of the picture).
//
// Threads: the GUI thread.
#include <QPoint>
#include <QWidget>

class RectTracker : public QWidget {
    Q_OBJECT
public:
    enum THitZone { hzNone, hzTopLeft, hzBottomRight, hzBottomLeft, hzTopRight, hzLeft, hzRight, hzTop, hzBottom, hzMove };
    static constexpr int kMinSize = 10;
    static constexpr int kHandle = 5;

    explicit RectTracker(QWidget* parent = nullptr);

    // The zone under a point in the band's own coordinates (handles first, then the inside).
    THitZone HitTest(const QPoint& p) const;
    // The handle rectangles in the band's coordinates, in hit-test order.
    QRect HandleRect(THitZone zone) const;

Q_SIGNALS:
    // The left button went down on the band.
    void mousePressed();
    // The band has applied a drag step; pos is the pointer relative to the band.
    void mouseMoved(const QPoint& pos);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void UpdateCursor(THitZone zone);

    THitZone dragZone_ = hzNone;
    QPoint lastPointer_;  // in the parent's coordinates
};
