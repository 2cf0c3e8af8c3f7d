// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/AppIcon.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace {

// Draws the 64 x 64 design scaled to size.
QPixmap IconPixmap(int size) {
    QPixmap pm(size, size);
    // The transparent fill keeps the corners outside the rounded body see-through.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // Maps the 64-unit design onto size pixels. At 16 one unit is a quarter pixel; at 256 it is
    // four pixels.
    p.scale(size / 64.0, size / 64.0);
    QLinearGradient body(0, 10, 0, 54);
    body.setColorAt(0, QColor(0x3d, 0x6f, 0xb6));
    body.setColorAt(1, QColor(0x1f, 0x3b, 0x66));
    p.setPen(Qt::NoPen);
    p.setBrush(body);
    p.drawRoundedRect(QRectF(4, 10, 56, 44), 7, 7);
    p.setBrush(QColor(255, 255, 255, 90));
    // Five small tiles each, at x 8, 18, 28, 38 and 48, along the top and bottom of the body.
    for (int x = 8; x <= 48; x += 10) {
        p.drawRoundedRect(QRectF(x, 14, 6, 4), 1, 1);
        p.drawRoundedRect(QRectF(x, 46, 6, 4), 1, 1);
    }
    const QColor yellow(0xff, 0xd2, 0x4a);
    p.setPen(QPen(yellow, 5, Qt::SolidLine, Qt::RoundCap));
    // The round-capped shaft ends at 32, inside the arrowhead that starts at 30, so no gap shows
    // between them.
    p.drawLine(QPointF(14, 32), QPointF(32, 32));
    p.setPen(Qt::NoPen);
    p.setBrush(yellow);
    QPainterPath arrow;
    arrow.moveTo(30, 23);
    arrow.lineTo(44, 32);
    arrow.lineTo(30, 41);
    arrow.closeSubpath();
    p.drawPath(arrow);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(50, 32), 4, 4);
    return pm;
}

}  // namespace

QIcon ProgramIcon() {
    QIcon icon;
    // One pixmap per size lets QIcon pick the closest drawn size instead of scaling a single
    // picture.
    for (int size : {16, 24, 32, 48, 64, 128, 256}) icon.addPixmap(IconPixmap(size));
    return icon;
}
