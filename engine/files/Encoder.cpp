// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/files/Encoder.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>

#include "base/FFUtils.h"
#include "base/FFmpegLogger.h"
#include "engine/options/TaskSettings.h"

extern "C" {
#include <libavutil/opt.h>
}

#include "engine/files/CodecLookup.h"

// Throws when the context cannot be made.
void TEncoder::Allocate(const AVCodec* codec) {
    codec_.reset(avcodec_alloc_context3(codec));
    if (!codec_) throw FFmpegException("Could not alloc stream");
}

// A codec chosen by name wins; otherwise the default encoder for the context's codec id is used.
const AVCodec* TEncoder::Codec() const { return byName_ ? byName_ : avcodec_find_encoder(codec_->codec_id); }

void TEncoder::SetUpPassLog(const std::string& name) {
    AVCodecContext* enc = codec_.get();
    // Only contexts with a pass flag need a stats file.
    if (!(enc->flags & (AV_CODEC_FLAG_PASS1 | AV_CODEC_FLAG_PASS2))) return;
    // An encoder with a private "stats" option is given the file name and handles the file itself.
    const bool ownFile = enc->priv_data && av_opt_find(enc->priv_data, "stats", nullptr, 0, 0);
    if (ownFile) {
        av_opt_set(enc->priv_data, "stats", name.c_str(), 0);
    } else if (enc->flags & AV_CODEC_FLAG_PASS1) {
        FilePtr f(std::fopen(name.c_str(), "wb"));
        if (!f) throw FFmpegException(Format("Cannot write log file %s for pass-1 encoding", name.c_str()));
        passLog_ = std::move(f);
    } else {
        // Pass 2 reads the whole file into a NUL-terminated av_malloc buffer. statsIn_ owns the
        // buffer, and stats_in points at it until DescribeStream clears both.
        std::ifstream in(name, std::ios::binary);
        std::stringstream text;
        if (!in || !(text << in.rdbuf()))
            throw FFmpegException(
                Format("Cannot read file: Error reading log file \"%s\" for pass-2 encoding", name.c_str()));
        const std::string stats = text.str();
        char* copy = static_cast<char*>(av_malloc(stats.size() + 1));
        if (!copy)
            throw FFmpegException(
                Format("Could not allocate file buffer: Error reading log file \"%s\" for pass-2 encoding", name.c_str()));
        std::copy(stats.begin(), stats.end(), copy);
        copy[stats.size()] = '\0';
        statsIn_.reset(copy);
        enc->stats_in = copy;
    }
}

void TEncoder::Open(int fileIndex, int streamIndex, AVMediaType type, TFFBaseComponent* sender,
                    const std::function<void()>& reportMapping) {
    AVCodecContext* enc = codec_.get();
    const char* typeName = MediaTypeName(type);
    const AVCodec* codec = Codec();
    TFFLogger& log = TFFLogger::Instance();
    if (!codec) {
        reportMapping();
        const std::string message = Format("Encoder (codec id %d) not found for output stream #%d.%d (%s)",
                                           static_cast<int>(enc->codec_id), fileIndex, streamIndex, typeName);
        log.Log(sender, llError, message);
        throw FFmpegException(message);
    }
    // Subtitles are timed in microseconds on their way through.
    if (type == AVMEDIA_TYPE_SUBTITLE && enc->time_base.num <= 0) enc->time_base = AV_TIME_BASE_Q;
    int rc;
    // Created before avcodec_open2 so that reason.Text() can give the encoder's own reason
    // afterwards.
    TLibraryErrorCapture reason;
    {
        std::lock_guard lock(CodecLock());
        rc = avcodec_open2(enc, codec, nullptr);
    }
    if (rc < 0) {
        reportMapping();
        const std::string message =
            Format("Error while opening encoder for output stream #%d.%d (%s) - maybe incorrect parameters such as "
                   "bit_rate, rate, width or height. Please check error log message to find out more detail "
                   "information.",
                   fileIndex, streamIndex, typeName);
        // The encoder's own reason goes on a log line of its own, after the message.
        log.Log(sender, llError, message);
        // The second line is logged only when that reason is not empty.
        if (const std::string why = reason.Text(); !why.empty())
            log.Log(sender, llError, "Encoder " + std::string(codec->name) + ": " + why);
        throw FFmpegException(message);
    }
}

void TEncoder::DescribeStream(AVStream* st) {
    AVCodecContext* enc = codec_.get();
    // Takes the parameters from the opened encoder, so this call belongs after Open.
    if (avcodec_parameters_from_context(st->codecpar, enc) < 0) throw FFmpegException("av_mallocz fail");
    // What the encoder tells the muxer besides (its buffer and peak rate, which the MPEG muxers
    // size the mux rate by).
    for (int i = 0; i < enc->nb_coded_side_data; ++i) {
        const AVPacketSideData& sd = enc->coded_side_data[i];
        uint8_t* copy = av_stream_new_side_data(st, sd.type, sd.size);
        if (!copy) throw FFmpegException("av_mallocz fail");
        std::memcpy(copy, sd.data, sd.size);
    }
    // The stream starts out in the encoder's time base.
    st->time_base = enc->time_base;
    if (statsIn_) {
        enc->stats_in = nullptr;  // read when the codec opened
        statsIn_.reset();
    }
}

void TEncoder::Close() {
    std::lock_guard lock(CodecLock());
    // Only an open context is released here, whereas Free releases it in any state.
    if (codec_ && avcodec_is_open(codec_.get())) codec_.reset();
}

void TEncoder::Free() {
    std::lock_guard lock(CodecLock());
    codec_.reset();
}

void TEncoder::NotePicture(const AVPacket* packet) {
    const TPacketQuality quality = PacketQuality(packet);
    // A negative quality keeps the last known one, while the three error values are always copied.
    if (quality.q >= 0) lastQuality_ = quality.q;
    for (int j = 0; j < 3; ++j) lastError_[j] = quality.error[j];
    ++codedPictures_;
}
