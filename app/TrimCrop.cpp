// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/TrimCrop.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/AppText.h"
#include "base/FFUtils.h"

// Hours are not wrapped at 24, and each part is cut rather than rounded: 3723456789 µs gives
// "01:02:03.456".
std::string FormatTimeMicro(int64_t us) {
    return Format("%.2d:%.2d:%.2d.%.3d", static_cast<int>(us / 3600000000LL), static_cast<int>(us / 60000000 % 60),
                  static_cast<int>(us / 1000000 % 60), static_cast<int>(us % 1000000 / 1000));
}

// The time is rounded to the nearest whole second before it is split, so 59.6 s shows as
// "0:01:00"; hours are not wrapped.
std::string FormatTimeHMS(int64_t us) {
    const int64_t s = static_cast<int64_t>(std::nearbyint(static_cast<double>(us) / 1e6));
    return Format("%d:%.2d:%.2d", static_cast<int>(s / 3600), static_cast<int>(s / 60 % 60), static_cast<int>(s % 60));
}

std::string FormatSeconds(int64_t us) {
    // Whole milliseconds, cut rather than rounded. A fraction makes "1.5" count as more than one.
    const int64_t ms = us / 1000;
    const int whole = static_cast<int>(ms / 1000);
    // count only picks the plural form. For 1.5 s, whole is 1 and count is 2, so the plural is
    // used. For 0.4 s, count is 0.
    const int count = ms % 1000 != 0 && whole == 1 ? 2 : whole;
    return FillIn(AppText("Units", "%1 Second", nullptr, count), {DecimalText(static_cast<double>(ms) / 1000, 3)});
}

QString ShortSourceName(const QString& path) {
    // A longer path keeps its first 44 characters, then "..", its extension and two spaces. A dot
    // before the last slash is not taken as an extension.
    if (path.size() <= 50) return path;
    const int slash = static_cast<int>(path.lastIndexOf('/'));
    const int dot = static_cast<int>(path.lastIndexOf('.'));
    const QString ext = dot > slash ? path.mid(dot) : QString();
    return path.left(44) + ".." + ext + "  ";
}

TTrimStore TrimToStore(int64_t startUs, int64_t endUs, int64_t durationUs) {
    TTrimStore r;
    // An impossible range falls back to the whole duration as its length. The start is still kept
    // if it is positive.
    const bool valid = startUs >= 0 && endUs > 0 && startUs < endUs && endUs <= durationUs;
    const int64_t length = valid ? endUs - startUs : durationUs;
    if (length <= 0) return r;
    r.trimStart = startUs > 0 ? startUs : 0;
    // A length under 1 ms, within 1 ms of the duration, or equal to it is stored as 0. For
    // example, start 2 s and end 12.5 s in a 60 s file give trimLength 10500000 and columnSeconds
    // 10.
    const bool wholeFile = length < 1000 || durationUs - length < 1000 || length == durationUs;
    r.trimLength = wholeFile ? 0 : length;
    r.setColumn = true;
    r.columnSeconds = length / 1000000;
    return r;
}

TFitRect FitFrame(int bw, int bh, int cw, int ch) {
    TFitRect r;
    if (bw <= 0 || bh <= 0 || cw <= 0 || ch <= 0) return r;
    const double a = static_cast<double>(bw) / cw;
    const double b = static_cast<double>(bh) / ch;
    r.width = cw;
    r.height = ch;
    // a >= b means the width limits the fit, so bars go above and below. For 1920x1080 in 800x600,
    // a is 2.4, the shown height is 450 and top is 75.
    if (a >= b) {
        const int c = static_cast<int>(std::nearbyint((ch - bh / a) / 2));
        r.top = c;
        r.height = ch - 2 * c;
    } else {
        const int c = static_cast<int>(std::nearbyint((cw - bw / b) / 2));
        r.left = c;
        r.width = cw - 2 * c;
    }
    return r;
}

int32_t CropSourceMargin(int32_t viewMargin, int sourceSize, int areaSize) {
    if (areaSize <= 0) return 0;
    double v = viewMargin;
    if (areaSize != sourceSize) {
        const long double q = static_cast<long double>(sourceSize) / areaSize;
        v = static_cast<double>(q * viewMargin);
    }
    const auto rounded = static_cast<int64_t>(std::nearbyint(v));
    // Halving then doubling makes the margin even, rounding toward zero. A view margin of 17 with
    // source 1920 and area 800 scales to 40.8, rounds to 41 and ends at 40.
    return static_cast<int32_t>(rounded / 2 * 2);
}

int32_t CropViewMargin(int32_t sourceMargin, int sourceSize, int areaSize) {
    if (sourceSize <= 0 || areaSize == sourceSize) return sourceMargin;
    // Scales back to view pixels with plain rounding and no evening: 40 with source 1920 and area
    // 800 gives 17.
    return static_cast<int32_t>(std::lround(static_cast<double>(sourceMargin) * areaSize / sourceSize));
}

void OutlineCrop(const TBitmapView& frame, const TCropMargins& crop) {
    if (frame.Empty()) return;
    const int x0 = crop.left, y0 = crop.top;
    const int x1 = frame.width - crop.right, y1 = frame.height - crop.bottom;
    // A 2-pixel pen centred on the rectangle's path covers the pixel before and at each line.
    const auto fill = [&](int left, int top, int right, int bottom) {  // inclusive-exclusive
        // Clamping keeps lines on the frame's edges inside the bitmap, so a margin of 0 draws only
        // the inner pixel of its 2-pixel line.
        left = std::max(left, 0);
        top = std::max(top, 0);
        right = std::min(right, frame.width);
        bottom = std::min(bottom, frame.height);
        for (int y = top; y < bottom; ++y) {
            // Each pixel takes 3 bytes in blue, green, red order.
            uint8_t* p = frame.Row(y) + static_cast<ptrdiff_t>(left) * 3;
            for (int x = left; x < right; ++x, p += 3) {
                p[0] = 0x00;  // blue
                p[1] = 0x80;  // green
                p[2] = 0x00;  // red
            }
        }
    };
    fill(x0 - 1, y0 - 1, x1 + 1, y0 + 1);  // top
    fill(x0 - 1, y1 - 1, x1 + 1, y1 + 1);  // bottom
    fill(x0 - 1, y0 - 1, x0 + 1, y1 + 1);  // left
    fill(x1 - 1, y0 - 1, x1 + 1, y1 + 1);  // right
}
