// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/RectTracker.h"

#include <QMouseEvent>
#include <QPainter>

RectTracker::RectTracker(QWidget* parent) : QWidget(parent) {
    setObjectName("RectTracker");
    setAccessibleName(tr("Crop area"));
    // Mouse tracking sends moves without a pressed button, which is how the cursor follows the
    // zones while hovering.
    setMouseTracking(true);
    resize(100, 100);
}

QRect RectTracker::HandleRect(THitZone zone) const {
    const int w = width(), h = height();
    // A middle handle along a side of length s starts at ceil(s / 2) - 3.
    const int midX = (w + 1) / 2 - 3, midY = (h + 1) / 2 - 3;
    switch (zone) {
        case hzTopLeft: return {0, 0, kHandle, kHandle};
        case hzBottomRight: return {w - kHandle, h - kHandle, kHandle, kHandle};
        case hzBottomLeft: return {0, h - kHandle, kHandle, kHandle};
        case hzTopRight: return {w - kHandle, 0, kHandle, kHandle};
        case hzLeft: return {0, midY, kHandle, kHandle};
        case hzRight: return {w - kHandle, midY, kHandle, kHandle};
        case hzTop: return {midX, 0, kHandle, kHandle};
        case hzBottom: return {midX, h - kHandle, kHandle, kHandle};
        default: return {};
    }
}

RectTracker::THitZone RectTracker::HitTest(const QPoint& p) const {
    // Corners are tested first, so where handles overlap on a small rectangle a corner wins over a
    // side.
    for (THitZone z : {hzTopLeft, hzBottomRight, hzBottomLeft, hzTopRight, hzLeft, hzRight, hzTop, hzBottom})
        if (HandleRect(z).contains(p)) return z;
    // Points in the outer 2 pixels that are not on a handle give hzNone rather than hzMove.
    return rect().adjusted(2, 2, -2, -2).contains(p) ? hzMove : hzNone;
}

void RectTracker::paintEvent(QPaintEvent*) {
    QPainter p(this);
    QPen pen(Qt::black, 1, Qt::DotLine);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    // The dotted outline sits inside the edges; the handles, painted after it, lie on top.
    p.drawRect(rect().adjusted(2, 2, -3, -3));
    for (THitZone z : {hzTopLeft, hzBottomRight, hzBottomLeft, hzTopRight, hzLeft, hzRight, hzTop, hzBottom})
        p.fillRect(HandleRect(z), Qt::black);
}

void RectTracker::UpdateCursor(THitZone zone) {
    switch (zone) {
        case hzLeft:
        case hzRight: setCursor(Qt::SizeHorCursor); break;
        case hzTop:
        case hzBottom: setCursor(Qt::SizeVerCursor); break;
        case hzTopRight:
        case hzBottomLeft: setCursor(Qt::SizeBDiagCursor); break;
        case hzTopLeft:
        case hzBottomRight: setCursor(Qt::SizeFDiagCursor); break;
        case hzMove: setCursor(Qt::SizeAllCursor); break;
        default: unsetCursor(); break;
    }
}

void RectTracker::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    dragZone_ = HitTest(event->position().toPoint());
    // The pointer is kept in parent coordinates because the widget itself moves during a drag, and
    // local coordinates would shift with it.
    lastPointer_ = mapToParent(event->position().toPoint());
    Q_EMIT mousePressed();
    update();
}

void RectTracker::mouseMoveEvent(QMouseEvent* event) {
    // With no left button held, or when the press hit no zone, only the cursor is updated.
    if (!(event->buttons() & Qt::LeftButton) || dragZone_ == hzNone) {
        UpdateCursor(HitTest(event->position().toPoint()));
        return;
    }
    const QPoint pointer = mapToParent(event->position().toPoint());
    // Deltas are taken from the previous move event, not from the press point.
    const int dx = pointer.x() - lastPointer_.x(), dy = pointer.y() - lastPointer_.y();
    lastPointer_ = pointer;
    QRect g = geometry();
    int l = g.left(), t = g.top(), w = g.width(), h = g.height();
    const auto z = dragZone_;
    if (z == hzMove) {
        l += dx;
        t += dy;
    } else {
        // The left or top edge moves only while the size exceeds kMinSize or the move grows the
        // rectangle. Example: with w == kMinSize and dx = 5 the edge stays put, so the rectangle
        // does not slide right.
        if ((z == hzLeft || z == hzTopLeft || z == hzBottomLeft) && (w > kMinSize || dx <= 0)) {
            l += dx;
            w -= dx;
        }
        if ((z == hzTop || z == hzTopLeft || z == hzTopRight) && (h > kMinSize || dy <= 0)) {
            t += dy;
            h -= dy;
        }
        if (z == hzRight || z == hzTopRight || z == hzBottomRight) w += dx;
        if (z == hzBottom || z == hzBottomLeft || z == hzBottomRight) h += dy;
    }
    // The unary plus passes a copy of kMinSize, so std::max binds no reference to the static
    // member. Right and bottom drags rely on this clamp alone.
    setGeometry(l, t, std::max(w, +kMinSize), std::max(h, +kMinSize));
    Q_EMIT mouseMoved(mapFromParent(pointer));
}

void RectTracker::mouseReleaseEvent(QMouseEvent* event) {
    // Clearing the zone ends the drag; later moves only update the cursor.
    if (event->button() == Qt::LeftButton) dragZone_ = hzNone;
    QWidget::mouseReleaseEvent(event);
}
