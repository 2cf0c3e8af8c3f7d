// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/SelectionSeekBar.h"

#include <QPainter>
#include <QStyleOptionSlider>

void SelectionSeekBar::SetSelection(int start, int end) {
    // An unchanged selection causes no repaint.
    if (start == selStart_ && end == selEnd_) return;
    selStart_ = start;
    selEnd_ = end;
    update();
}

void SelectionSeekBar::paintEvent(QPaintEvent* event) {
    // An empty or reversed selection, or a range with no length, draws no marks.
    if (selEnd_ > selStart_ && maximum() > minimum()) {
        QStyleOptionSlider opt;
        initStyleOption(&opt);
        const QRect groove = style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderGroove, this);
        const QRect handle = style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderHandle, this);
        // span is how far the handle's centre travels. With a groove at left 0 and width 210 and a
        // handle 10 wide, span is 200; in the range 0..400 a value of 200 lands at 0 + 5 + 100 =
        // 105. Values are clamped into the range first.
        const int span = groove.width() - handle.width();
        const auto at = [&](int v) {
            return groove.left() + handle.width() / 2 +
                   QStyle::sliderPositionFromValue(minimum(), maximum(), std::clamp(v, minimum(), maximum()), span);
        };
        QPainter p(this);
        const QColor mark = palette().color(QPalette::Highlight);
        const int x0 = at(selStart_), x1 = at(selEnd_);
        // A band under the groove and a tick at each end, as a track bar marks its selection.
        p.fillRect(QRect(x0, groove.center().y() - 4, std::max(1, x1 - x0), 8), mark);
        p.fillRect(QRect(x0 - 1, rect().top() + 1, 2, rect().height() - 2), mark);
        p.fillRect(QRect(x1 - 1, rect().top() + 1, 2, rect().height() - 2), mark);
    }
    // The base class paints last, so the groove and thumb are drawn over the band.
    SeekBar::paintEvent(event);
}
