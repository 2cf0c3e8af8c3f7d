// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/video/RgbFrameConverter.h"

#include "engine/video/RgbFrameConverterYuv.h"

#include <algorithm>
#include <cstring>
#include <thread>

extern "C" {
#include <libavutil/buffer.h>
#include <libavutil/frame.h>
#include <libavutil/imgutils.h>
#include <libavutil/mem.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

namespace {

// Used only when the work buffer is separate from the bitmap: av_image_get_buffer_size and
// av_image_fill_arrays then pad each row to a multiple of 32 bytes.
constexpr int kWorkAlign = 32;    // keeps the scaler on its aligned paths
// Width 16 gives 48-byte bitmap rows, a multiple of 16, so the work buffer can serve as the
// bitmap. Width 6 gives 20-byte rows, so the picture needs the separate bitmap.
constexpr int kDirectAlign = 16;  // the scaler's own row alignment: bitmap rows this aligned need no copy

// hardware_concurrency may report 0 when the core count is unknown; the clamp turns that into one
// thread and caps large machines at 16.
int ScalerThreads() {
    const unsigned cores = std::thread::hardware_concurrency();
    return static_cast<int>(std::clamp(cores, 1u, 16u));
}

// Free callback for the borrowed buffers: unreferencing the frame drops the wrapper and leaves the
// caller's planes alone.
void KeepPlanes(void*, uint8_t*) {}  // the planes belong to the caller

// Points the frame at planes owned elsewhere. The scaler takes references to its frames, so the
// frame gets a buffer that frees nothing; without one the scaler would copy the picture.
bool BorrowPlanes(AVFrame* frame, const uint8_t* const data[4], const int linesize[4], AVPixelFormat format,
                  int width, int height, bool readOnly) {
    // One reference buffer stands for all planes, with a nominal size of 1 byte; the real plane
    // pointers and strides go into data and linesize below. The read-only flag marks the source
    // side as not writable.
    frame->buf[0] = av_buffer_create(const_cast<uint8_t*>(data[0]), 1, KeepPlanes, nullptr,
                                     readOnly ? AV_BUFFER_FLAG_READONLY : 0);
    if (!frame->buf[0]) return false;
    for (int i = 0; i < 4; ++i) {
        frame->data[i] = const_cast<uint8_t*>(data[i]);
        frame->linesize[i] = linesize[i];
    }
    frame->format = format;
    frame->width = width;
    frame->height = height;
    return true;
}

}  // namespace

// Reuses the scaler when the size and both formats match. Otherwise the scaler is emptied first,
// so a failed build leaves no context and the next call tries again.
bool TRgbFrameConverter::Prepare(TScaler& scaler, int width, int height, AVPixelFormat from, AVPixelFormat to) {
    if (scaler.context && scaler.width == width && scaler.height == height && scaler.from == from && scaler.to == to)
        return true;
    scaler = TScaler{};
    av::SwsPtr context(sws_alloc_context());
    if (!context) return false;
    SwsContext* c = context.get();
    // Any option the context refuses ends the build; the owning pointer frees the half-made
    // context on return.
    if (av_opt_set_int(c, "srcw", width, 0) < 0 || av_opt_set_int(c, "srch", height, 0) < 0 ||
        av_opt_set_int(c, "src_format", from, 0) < 0 || av_opt_set_int(c, "dstw", width, 0) < 0 ||
        av_opt_set_int(c, "dsth", height, 0) < 0 || av_opt_set_int(c, "dst_format", to, 0) < 0 ||
        av_opt_set_int(c, "sws_flags", kScalerFlags, 0) < 0 || av_opt_set_int(c, "threads", ScalerThreads(), 0) < 0)
        return false;
    if (sws_init_context(c, nullptr, nullptr) < 0) return false;
    scaler = TScaler{std::move(context), width, height, from, to};
    return true;
}

// Wraps both sides in the member frames, converts with sws_scale_frame, then unreferences both
// frames whether or not the conversion ran, so no frame keeps a borrowed plane between calls.
bool TRgbFrameConverter::Scale(TScaler& scaler, const uint8_t* const srcData[4], const int srcLinesize[4],
                               uint8_t* const dstData[4], const int dstLinesize[4]) {
    if (!srcFrame_) srcFrame_ = av::MakeFrame();
    if (!dstFrame_) dstFrame_ = av::MakeFrame();
    if (!srcFrame_ || !dstFrame_) return false;
    int ret = -1;
    if (BorrowPlanes(srcFrame_.get(), srcData, srcLinesize, scaler.from, scaler.width, scaler.height, true) &&
        BorrowPlanes(dstFrame_.get(), dstData, dstLinesize, scaler.to, scaler.width, scaler.height, false))
        ret = sws_scale_frame(scaler.context.get(), dstFrame_.get(), srcFrame_.get());
    av_frame_unref(srcFrame_.get());
    av_frame_unref(dstFrame_.get());
    return ret >= 0;
}

// The own vector conversions cover YUV 4:2:0 of even size.
bool TRgbFrameConverter::FastYuv420(AVPixelFormat format, int width, int height) {
    // Example: 1920x1080 YUV420P qualifies where HasFastYuv420Conversion is true; a width of 1921,
    // an odd height or any other format goes to the scaler.
    return format == AV_PIX_FMT_YUV420P && !(width & 1) && !(height & 1) && HasFastYuv420Conversion();
}

TBitmapView TRgbFrameConverter::View() {
    if (direct_) return TBitmapView{width_, height_, workLinesize_[0], workData_[0]};
    return bitmap_.View();
}

bool TRgbFrameConverter::ToBitmap(const uint8_t* const data[4], const int linesize[4], AVPixelFormat format,
                                  int width, int height) {
    if (width <= 0 || height <= 0 || !data || !data[0]) return false;
    // The scaler asserts on formats it does not know, so they are refused here.
    if (format != kRgbFormat && !sws_isSupportedInput(format)) return false;
    // Until this picture is in the bitmap, FromBitmap refuses to write anything back.
    width_ = 0;
    height_ = 0;
    direct_ = false;
    // Bitmap row length is three bytes per pixel rounded up to four. For example, width 10 gives
    // 30 bytes, rounded up to 32.
    const int rowBytes = (width * 3 + 3) & ~3;
    // Only a BGR24 picture of even size whose first-plane stride equals the bitmap row length is
    // copied as it is. Everything else counts as converted, and this flag also tells FromBitmap
    // which way back to take.
    converted_ = format != kRgbFormat || (width & 1) || (height & 1) || linesize[0] != rowBytes;

    if (!converted_) {
        bitmap_.Resize(width, height);
        for (int y = 0; y < height; ++y)
            std::memcpy(bitmap_.Bits() + static_cast<ptrdiff_t>(y) * rowBytes,
                        data[0] + static_cast<ptrdiff_t>(y) * linesize[0], static_cast<size_t>(rowBytes));
        width_ = width;
        height_ = height;
        return true;
    }

    const bool direct = rowBytes % kDirectAlign == 0;
    // With direct rows the fast conversion further down writes into the work buffer instead, and
    // that buffer then serves as the bitmap.
    if (FastYuv420(format, width, height) && !direct) {
        // Rows of any length suit the own conversion: straight into the bitmap.
        bitmap_.Resize(width, height);
        Yuv420ToBgr(data, linesize, bitmap_.Bits(), rowBytes, width, height);
        width_ = width;
        height_ = height;
        return true;
    }
    // Example: width 1920 gives 5760-byte rows, a multiple of 16, so the rows are direct; 1080
    // such rows need 6,220,800 bytes.
    const int size = direct ? rowBytes * height : av_image_get_buffer_size(kRgbFormat, width, height, kWorkAlign);
    if (size <= 0) return false;
    // The buffer only grows. workSize_ is its capacity, and a failed allocation resets it to 0 so
    // the next picture tries again.
    if (static_cast<size_t>(size) > workSize_) {
        work_.reset(static_cast<uint8_t*>(av_malloc(static_cast<size_t>(size))));
        workSize_ = work_ ? static_cast<size_t>(size) : 0;
        if (!work_) return false;
    }
    if (direct) {
        // A single plane with bitmap-length rows, so View can hand out the work buffer as the
        // bitmap.
        std::fill(std::begin(workData_), std::end(workData_), nullptr);
        std::fill(std::begin(workLinesize_), std::end(workLinesize_), 0);
        workData_[0] = work_.get();
        workLinesize_[0] = rowBytes;
    } else if (av_image_fill_arrays(workData_, workLinesize_, work_.get(), kRgbFormat, width, height, kWorkAlign) < 0) {
        return false;
    }
    if (FastYuv420(format, width, height)) {
        Yuv420ToBgr(data, linesize, workData_[0], workLinesize_[0], width, height);
    } else if (!Prepare(toRgb_, width, height, format, kRgbFormat) ||
               !Scale(toRgb_, data, linesize, workData_, workLinesize_)) {
        return false;
    }
    if (!direct) {
        bitmap_.Resize(width, height);
        // Copies the shorter of the two row lengths, so neither the padded work row nor the bitmap
        // row is overrun.
        const size_t copy = static_cast<size_t>(std::min(workLinesize_[0], rowBytes));
        for (int y = 0; y < height; ++y)
            std::memcpy(bitmap_.Bits() + static_cast<ptrdiff_t>(y) * rowBytes,
                        workData_[0] + static_cast<ptrdiff_t>(y) * workLinesize_[0], copy);
    }
    // Set last, so after any failure above direct_ keeps the false it was given at the start of
    // the call.
    direct_ = direct;
    width_ = width;
    height_ = height;
    return true;
}

bool TRgbFrameConverter::FromBitmap(uint8_t* const data[4], const int linesize[4], AVPixelFormat format, int width,
                                    int height) {
    // Width and height must equal those of the last successful ToBitmap. After a failed ToBitmap
    // they are 0, so every call is refused.
    if (width != width_ || height != height_ || width <= 0 || height <= 0 || !data || !data[0]) return false;
    if (converted_ && !sws_isSupportedOutput(format)) return false;
    const int rowBytes = (width * 3 + 3) & ~3;
    if (!converted_) {
        // The rows have the bitmap's length: straight back into the picture.
        for (int y = 0; y < height; ++y)
            std::memcpy(data[0] + static_cast<ptrdiff_t>(y) * linesize[0],
                        bitmap_.Bits() + static_cast<ptrdiff_t>(y) * rowBytes, static_cast<size_t>(rowBytes));
        return true;
    }
    // View() is the work buffer when direct_ is set and bitmap_ otherwise, so the handler's
    // drawing is read from wherever ToBitmap put the picture.
    if (FastYuv420(format, width, height)) {
        const TBitmapView bitmap = View();
        BgrToYuv420(bitmap.bits, bitmap.stride, data, linesize, width, height);
        return true;
    }
    if (!Prepare(fromRgb_, width, height, kRgbFormat, format)) return false;
    // The scaler reads from the work buffer, so edits made in the separate bitmap are copied into
    // it first; with direct_ they are already there.
    if (!direct_) {
        const size_t copy = static_cast<size_t>(std::min(workLinesize_[0], rowBytes));
        for (int y = 0; y < height; ++y)
            std::memcpy(workData_[0] + static_cast<ptrdiff_t>(y) * workLinesize_[0],
                        bitmap_.Bits() + static_cast<ptrdiff_t>(y) * rowBytes, copy);
    }
    return Scale(fromRgb_, workData_, workLinesize_, data, linesize);
}
