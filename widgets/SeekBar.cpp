// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/SeekBar.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionSlider>

// Starts with the range 0..100; ResetToWidth later makes the range the widget's width in pixels.
SeekBar::SeekBar(QWidget* parent) : QSlider(Qt::Horizontal, parent) {
    setObjectName("trcPreview");
    setAccessibleName(tr("Seek"));
    setTickPosition(QSlider::NoTicks);
    setRange(0, 100);
}

void SeekBar::ResetToWidth(bool thumb) {
    // One step per pixel, so a width of 400 gives the range 0..400; max(1, ...) keeps the range
    // from being empty while the widget still has no width.
    setRange(0, std::max(1, width()));
    setValue(0);
    // Repaints only when the thumb's visibility changes, because setValue already triggers its own
    // repaint.
    if (thumb_ != thumb) {
        thumb_ = thumb;
        update();
    }
}

void SeekBar::paintEvent(QPaintEvent* event) {
    if (thumb_) {
        QSlider::paintEvent(event);
        return;
    }
    QPainter p(this);
    QStyleOptionSlider opt;
    initStyleOption(&opt);
    // With the thumb hidden, only the groove is drawn.
    opt.subControls = QStyle::SC_SliderGroove;
    style()->drawComplexControl(QStyle::CC_Slider, &opt, &p, this);
}

void SeekBar::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        // The value comes from the pointer's x across the whole width rather than the groove. With
        // range 0..400 and width 400, a press at x = 100 gives 100. Setting the slider down makes
        // Held() true and lets mouseMoveEvent track the pointer.
        setValue(QStyle::sliderValueFromPosition(minimum(), maximum(), static_cast<int>(event->position().x()),
                                                 width()));
        setSliderDown(true);
        event->accept();
        return;
    }
    QSlider::mousePressEvent(event);
}

void SeekBar::mouseMoveEvent(QMouseEvent* event) {
    // While the button is held, the value only follows the pointer; the seek itself waits for the
    // release.
    if (isSliderDown()) {
        setValue(QStyle::sliderValueFromPosition(minimum(), maximum(), static_cast<int>(event->position().x()),
                                                 width()));
        return;
    }
    QSlider::mouseMoveEvent(event);
}

void SeekBar::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        setSliderDown(false);
        // A release outside the widget requests no seek, although the value stays where the drag
        // left it. The maximum goes along so the receiver can turn the value into a fraction.
        if (rect().contains(event->position().toPoint())) Q_EMIT seekRequested(value(), maximum());
        return;
    }
    QSlider::mouseReleaseEvent(event);
}

namespace {
// The keys with which QSlider moves its value.
bool SeekKey(int key) {
    return key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Home || key == Qt::Key_End ||
           key == Qt::Key_PageUp || key == Qt::Key_PageDown;
}
}  // namespace

void SeekBar::keyPressEvent(QKeyEvent* event) {
    // The flag is set before the base class moves the value, so Held() is already true when the
    // value changes.
    if (SeekKey(event->key())) keyHeld_ = true;
    QSlider::keyPressEvent(event);
}

void SeekBar::keyReleaseEvent(QKeyEvent* event) {
    QSlider::keyReleaseEvent(event);
    // Keyboard users seek with the arrow keys; the release of the key plays the part of the mouse's.
    if (!event->isAutoRepeat() && SeekKey(event->key())) {
        keyHeld_ = false;
        Q_EMIT seekRequested(value(), maximum());
    }
}
