// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/VideoPanel.h"

#include <QPainter>

#include "widgets/GuiPost.h"

extern "C" {
#include <libswscale/swscale.h>
}

VideoPanel::VideoPanel(QWidget* parent) : QWidget(parent) {
    setObjectName("pan1");
    setAccessibleName(tr("Preview"));
    // Every paint fills the whole panel, either grey or black, so Qt need not clear the background
    // first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(160, 112);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void VideoPanel::ClientSize(int& width, int& height) {
    // Logical size times the ratio, truncated: 401 × 1.25 = 501.25 gives 501.
    const qreal dpr = devicePixelRatioF();
    width = static_cast<int>(this->width() * dpr);
    height = static_cast<int>(this->height() * dpr);
}

bool VideoPanel::SetVideoSize(int width, int height) {
    // The size is recorded under the lock and always accepted.
    std::lock_guard lock(mutex_);
    areaWidth_ = width;
    areaHeight_ = height;
    return true;
}

void VideoPanel::ShowPicture(const TYuvPicture& picture, const TDisplayRect& rect) {
    // An empty picture is ignored, and the previous image stays on show.
    if (picture.Empty()) return;
    // The conversion runs here, on the player's thread, so the GUI thread only paints.
    if (!sws_ || swsWidth_ != picture.width || swsHeight_ != picture.height) {
        sws_.reset(sws_getContext(picture.width, picture.height, AV_PIX_FMT_YUV420P, picture.width, picture.height,
                                  AV_PIX_FMT_BGRA, SWS_POINT, nullptr, nullptr, nullptr));
        swsWidth_ = picture.width;
        swsHeight_ = picture.height;
    }
    // If creating the context failed, this picture is not shown, and the next picture tries again
    // because sws_ is still null.
    if (!sws_) return;
    // Rows a whole vector step wide: the scaler writes whole registers past the last pixel of a row.
    QImage image((picture.width + 15) & ~15, picture.height, QImage::Format_RGB32);
    const uint8_t* src[] = {picture.y.data(), picture.u.data(), picture.v.data()};
    // The planes are read as tightly packed rows: luma at the picture width, chroma at the chroma
    // width.
    const int srcStride[] = {picture.width, picture.ChromaWidth(), picture.ChromaWidth()};
    uint8_t* dst[] = {image.bits()};
    const int dstStride[] = {static_cast<int>(image.bytesPerLine())};
    sws_scale(sws_.get(), src, srcStride, 0, picture.height, dst, dstStride);
    {
        std::lock_guard lock(mutex_);
        // A previous image that was never painted counts as dropped.
        if (fresh_) ++dropped_;
        // The conversion happens before the lock is taken, so the GUI thread is never blocked
        // during sws_scale.
        image_ = std::move(image);
        imageWidth_ = picture.width;
        rect_ = rect;
        fresh_ = true;
    }
    ++shown_;
    // update() must run on the GUI thread, so it is posted. Each paint takes only the newest
    // image.
    guipost::Post(this, [this] { update(); });
}

void VideoPanel::Clear() {
    {
        std::lock_guard lock(mutex_);
        image_ = QImage();
        // Clearing fresh_ means a picture that arrives after a clear is not counted as dropped.
        fresh_ = false;
    }
    update();
}

bool VideoPanel::HasPicture() const {
    std::lock_guard lock(mutex_);
    return !image_.isNull();
}

TDisplayRect VideoPanel::PictureRect() const {
    std::lock_guard lock(mutex_);
    return rect_;
}

void VideoPanel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    QImage image;
    int width = 0;
    TDisplayRect rect;
    {
        std::lock_guard lock(mutex_);
        image = image_;  // shared, not copied
        width = imageWidth_;
        rect = rect_;
        // Only the first paint after a picture arrives counts it; plain repaints do not.
        if (fresh_) ++painted_;
        fresh_ = false;
    }
    if (image.isNull()) {
        // With no picture, the panel shows the palette's Mid colour.
        p.fillRect(this->rect(), palette().color(QPalette::Mid));
        return;
    }
    p.fillRect(this->rect(), Qt::black);
    const qreal dpr = devicePixelRatioF();
    const QRectF target(rect.x / dpr, rect.y / dpr, rect.width / dpr, rect.height / dpr);
    // The source rectangle stops at the picture's width, which cuts off the padding columns.
    p.drawImage(target, image, QRectF(0, 0, width, image.height()));
}

void VideoPanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    int w = 0, h = 0;
    ClientSize(w, h);
    // The new size is reported in device pixels, after the base class has handled the resize.
    Q_EMIT resized(w, h);
}
