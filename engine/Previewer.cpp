// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/Previewer.h"

#include "base/FFmpegLogger.h"

extern "C" {
#include <libavutil/time.h>
}

void TVideoPreviews::SetFlags(int flags) {
    // Declared before the lock guard, so it is destroyed after the lock is released. The
    // previewer's destructor therefore never runs under the lock.
    std::shared_ptr<TPreviewer> gone;  // freed outside the lock
    std::lock_guard lock(switchLock_);
    // Unknown bits are dropped: 7 is stored as 3.
    flags_ = flags & (pfPreview | pfPreviewBitmap);
    if (!(flags_ & pfPreview)) gone = std::move(previewer_);
}

int TVideoPreviews::Flags() const {
    std::lock_guard lock(switchLock_);
    return flags_;
}

void TVideoPreviews::Offer(const uint8_t* const data[4], const int linesize[4], AVPixelFormat format, int width,
                           int height, int frameNumber, int64_t ptsUs, TFFBaseComponent* sender) {
    int flags;
    std::shared_ptr<TPreviewer> previewer;
    {
        std::lock_guard lock(switchLock_);
        flags = flags_;
        // With both switches off, the last preview time is not updated either.
        if (!flags) return;
        const int64_t now = av_gettime_relative();
        // The first picture after a Restart always passes. With the default 100000 µs, a picture
        // 50000 µs after the last preview is skipped.
        if (lastPreviewUs_ != INT64_MIN && now - lastPreviewUs_ <= intervalUs_) return;
        lastPreviewUs_ = now;
        // The bitmap handler wins when both switches are on, so a window is made or used only when
        // no bitmap goes out.
        if (!(flags & pfPreviewBitmap && bitmapHandler_) && (flags & pfPreview)) {
            if (!previewer_ && factory_) previewer_ = factory_();
            // A reference of its own keeps the window alive through ShowFrame, even if SetFlags
            // drops previewer_ meanwhile.
            previewer = previewer_;
        }
    }

    int switchOff = 0;
    if ((flags & pfPreviewBitmap) && bitmapHandler_) {
        if (converter_.ToBitmap(data, linesize, format, width, height)) {
            bitmapHandler_(sender, converter_.View(), frameNumber, ptsUs);
        } else {
            TFFLogger::Instance().Log(sender, llError, "Cannot initialize the toRGB conversion context");
            switchOff = pfPreviewBitmap;
        }
    } else if (flags & pfPreview) {
        bool shown = false;
        if (previewer && converter_.ToBitmap(data, linesize, format, width, height))
            shown = previewer->ShowFrame(converter_.View(), frameNumber, ptsUs);
        // No window, a failed conversion or a refused frame all switch the window preview off.
        if (!shown) switchOff = pfPreview;
    }
    if (switchOff) {
        std::shared_ptr<TPreviewer> gone;
        std::lock_guard lock(switchLock_);
        // Only the failed switch is cleared, on top of whatever flags_ holds now; another thread
        // may have changed it since the snapshot.
        flags_ &= ~switchOff;
        if (!(flags_ & pfPreview)) gone = std::move(previewer_);
    }
}
