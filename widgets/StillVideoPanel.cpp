// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/StillVideoPanel.h"

#include <QPainter>

StillVideoPanel::StillVideoPanel(QWidget* parent) : VideoPanel(parent) {}

void StillVideoPanel::ShowPicture(const TYuvPicture& picture, const TDisplayRect& rect) {
    {
        std::lock_guard lock(stillMutex_);
        // The rectangle and the time are recorded even when there is no still, so that a later
        // still is placed at the player's rectangle and compared against this time.
        rect_ = rect;
        shownPtsUs_ = picture.ptsUs;
        // A picture of another time drops the still; a picture of the same time, which is a
        // redraw, keeps it.
        if (!still_.isNull() && picture.ptsUs != stillPtsUs_) still_ = QImage();
    }
    // Called outside stillMutex_; the base class locks its own mutex and posts the repaint.
    VideoPanel::ShowPicture(picture, rect);
}

void StillVideoPanel::ShowStill(const QImage& picture, int64_t ptsUs) {
    {
        std::lock_guard lock(stillMutex_);
        still_ = picture;
        stillPtsUs_ = ptsUs;
    }
    update();
}

void StillVideoPanel::ClearStill() {
    {
        std::lock_guard lock(stillMutex_);
        still_ = QImage();
    }
    update();
}

QImage StillVideoPanel::Still() const {
    std::lock_guard lock(stillMutex_);
    return still_;
}

int64_t StillVideoPanel::ShownPtsUs() const {
    std::lock_guard lock(stillMutex_);
    return shownPtsUs_;
}

void StillVideoPanel::paintEvent(QPaintEvent* event) {
    QImage still;
    TDisplayRect rect;
    {
        std::lock_guard lock(stillMutex_);
        // Copies are taken under the lock so that drawing never holds it, and ShowPicture on the
        // player's thread does not wait for painting.
        still = still_;
        rect = rect_;
    }
    if (still.isNull()) {
        VideoPanel::paintEvent(event);
        return;
    }
    QPainter p(this);
    p.fillRect(this->rect(), Qt::black);
    const qreal dpr = devicePixelRatioF();
    // rect is in device pixels, so it is divided into logical ones: at dpr 2, the rectangle
    // 100,40,800,450 becomes 50,20,400,225.
    QRectF target(rect.x / dpr, rect.y / dpr, rect.width / dpr, rect.height / dpr);
    if (rect.width <= 0 || rect.height <= 0) {
        // No picture placed yet: fit the still into the panel, keeping its shape.
        const QSizeF fitted = QSizeF(still.size()).scaled(QSizeF(size()), Qt::KeepAspectRatio);
        // A 1920 x 1080 still in a 400 x 300 panel becomes 400 x 225, centred at y = 37.5.
        target = QRectF(QPointF((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
    }
    p.drawImage(target, still);
}
