// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/files/Decoder.h"

#include <mutex>

#include "base/FFUtils.h"
#include "base/Types.h"
#include "engine/files/CodecLookup.h"

void TDecoder::Allocate(const AVStream* st, const AVCodec* byName, int threadCount) {
    // Kept so that Open looks up the same codec this context was made for.
    byName_ = byName;
    const AVCodec* codec = byName ? byName : avcodec_find_decoder(st->codecpar->codec_id);
    ctx_.reset(avcodec_alloc_context3(codec));
    if (!ctx_ || avcodec_parameters_to_context(ctx_.get(), st->codecpar) < 0) throw FFmpegException("av_mallocz fail");
    ctx_->thread_count = threadCount;
    // Tells the decoder that packet timestamps are in the stream's time base.
    ctx_->pkt_timebase = st->time_base;
}

void TDecoder::Open(const AVStream* st, bool exportQuantisers, int fileIndex, int streamIndex,
                    const std::function<void()>& reportMapping) {
    const char* typeName = MediaTypeName(st->codecpar->codec_type);
    const AVCodec* codec = byName_ ? byName_ : avcodec_find_decoder(st->codecpar->codec_id);
    // A stream whose decoder cannot be found, or whose context was never allocated, fails here
    // after reportMapping.
    if (!codec || !ctx_) {
        reportMapping();
        throw FFmpegException(Format("Decoder (codec id %d) not found for input stream #%d.%d (%s)",
                                     static_cast<int>(st->codecpar->codec_id), fileIndex, streamIndex, typeName));
    }
    // Adds to the export flags already set on the context.
    if (exportQuantisers) ctx_->export_side_data |= AV_CODEC_EXPORT_DATA_VIDEO_ENC_PARAMS;
    int rc;
    {
        std::lock_guard lock(CodecLock());
        rc = avcodec_open2(ctx_.get(), codec, nullptr);
    }
    if (rc < 0) {
        reportMapping();
        throw FFmpegException(
            Format("Error while opening decoder for input stream #%d.%d (%s)", fileIndex, streamIndex, typeName));
    }
    open_ = true;
}

int TDecoder::Send(const AVPacket* packet) {
    if (!packet) {
        // Only the first end of stream reaches the library; later nulls return 0.
        if (endSent_) return 0;
        endSent_ = true;
    }
    return avcodec_send_packet(ctx_.get(), packet);
}

void TDecoder::Restart() {
    // Only an opened decoder is flushed; before Open this does nothing.
    if (open_) avcodec_flush_buffers(ctx_.get());
}

void TDecoder::Close() {
    std::lock_guard lock(CodecLock());
    // Only an open context is released; otherwise the context and open_ stay as they are.
    if (ctx_ && avcodec_is_open(ctx_.get())) {
        ctx_.reset();
        open_ = false;
    }
}

void TDecoder::Free() {
    std::lock_guard lock(CodecLock());
    ctx_.reset();
}
