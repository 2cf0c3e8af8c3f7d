// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/video/VideoPath.h"

#include <algorithm>
#include <cmath>
#include <thread>

#include "base/FFUtils.h"
#include "base/FFmpegLogger.h"
#include "engine/transcode/EncodeStage.h"

extern "C" {
#include <libavcodec/dv_profile.h>
#include <libavutil/intreadwrite.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
#include <libavutil/video_enc_params.h>
}

namespace {

// Narrows to int and then clears the lowest bit: 37 gives 36, and 36 stays 36.
int RoundDownEven(int64_t v) { return static_cast<int>(v) & ~1; }

// The quantiser (as a lambda) a decoded picture was coded with: the decoder's own figure, else the
// mean of the block quantisers an MPEG-style decoder exports (0 when neither is known).
int SourceQuality(const AVFrame* picture) {
    // The decoder's own quality figure is used whenever it is positive.
    if (picture->quality > 0) return picture->quality;
    const AVFrameSideData* sd = av_frame_get_side_data(picture, AV_FRAME_DATA_VIDEO_ENC_PARAMS);
    if (!sd) return 0;
    const auto* params = reinterpret_cast<const AVVideoEncParams*>(sd->data);
    // Only MPEG-2 style parameters are averaged. Any other kind gives 0.
    if (params->type != AV_VIDEO_ENC_PARAMS_MPEG2) return 0;
    double qp = params->qp;
    // Block deltas are relative to the frame's qp, so their mean is added to it. For example, qp 4
    // with block deltas 0 and 2 gives 5, times FF_QP2LAMBDA (118) gives 590.
    if (params->nb_blocks > 0) {
        double sum = 0;
        for (unsigned i = 0; i < params->nb_blocks; ++i)
            sum += av_video_enc_params_block(const_cast<AVVideoEncParams*>(params), i)->delta_qp;
        qp += sum / params->nb_blocks;
    }
    return static_cast<int>(std::lround(qp * FF_QP2LAMBDA));
}

// -10 log10(d): the PSNR of a squared error given as a fraction of its peak.
double Psnr(double d) { return -10.0 * std::log10(d); }

// The scaler splits each picture into slices over half the cores. The decoder's frame threads and
// the encode stage already keep every core busy in a decode-heavy conversion: slicing over all of
// them too only adds switching (on 2 cores one thread converts 1080p to 320x240 5 % faster), while
// a large scale on a bigger machine still gets split.
int ScaleSliceThreads() {
    // hardware_concurrency may return 0. That gives 0 after halving and is clamped to 1. 6 cores
    // give 3, and any count of 16 or more gives 8.
    const unsigned cores = std::thread::hardware_concurrency();
    return static_cast<int>(std::clamp(cores / 2, 1u, 8u));
}
}  // namespace

AVRational EncoderFrameRate(const AVCodec* encoder, AVRational rate, bool forceFps) {
    // Without an encoder the rate is returned unchanged. forceFps skips both rate lists below.
    if (!encoder) return rate;
    if (encoder->id == AV_CODEC_ID_MPEG1VIDEO && !forceFps) {
        // Its list ends with unofficial rates that its encoder refuses in standard mode.
        static const AVRational kRates[] = {{24000, 1001}, {24, 1}, {25, 1}, {30000, 1001}, {30, 1},
                                            {50, 1}, {60000, 1001}, {60, 1}, {0, 0}};
        // Picks the nearest rate in the list, and the {0, 0} entry ends the list. For example,
        // 29.97 gives 30000/1001.
        return kRates[av_find_nearest_q_idx(rate, kRates)];
    }
    // The encoder's own list is also terminated by a zero rate, and the nearest entry is chosen.
    if (encoder->supported_framerates && !forceFps)
        return encoder->supported_framerates[av_find_nearest_q_idx(rate, encoder->supported_framerates)];
    switch (encoder->id) {
        case AV_CODEC_ID_MPEG4:
        case AV_CODEC_ID_H263:
        case AV_CODEC_ID_H263P:
        case AV_CODEC_ID_FLV1:
        case AV_CODEC_ID_MSMPEG4V2:
        case AV_CODEC_ID_MSMPEG4V3:
        case AV_CODEC_ID_WMV1:
        // For these codecs the rate is reduced to the nearest fraction whose numerator and
        // denominator are both at most 65535. For example, 2997000/100000 becomes 2997/100. Every
        // other codec keeps the rate as given.
        case AV_CODEC_ID_WMV2: {
            AVRational reduced = rate;
            av_reduce(&reduced.num, &reduced.den, rate.num, rate.den, 65535);
            return reduced;
        }
        default: return rate;
    }
}

bool FitDvProfile(AVCodecContext* enc) {
    // The DV format follows the frame size: 720x480 takes 4:1:1, 720x576 takes 4:2:0, and every
    // other size takes 4:2:2.
    AVPixelFormat format = AV_PIX_FMT_YUV422P;
    if (enc->width == 720 && enc->height == 480) format = AV_PIX_FMT_YUV411P;
    if (enc->width == 720 && enc->height == 576) format = AV_PIX_FMT_YUV420P;
    if (const AVDVProfile* p = av_dv_codec_profile2(enc->width, enc->height, format, enc->framerate)) {
        // When a DV profile matches, the encoder's timing is replaced by the profile's. The frame
        // rate is the inverse of the time base, e.g. 1001/30000 gives 30000/1001.
        enc->time_base = p->time_base;
        enc->framerate = av_inv_q(p->time_base);
    }
    // The return value tells the caller whether the pixel format it had set was replaced.
    const bool changed = enc->pix_fmt != format;
    enc->pix_fmt = format;
    return changed;
}

TVideoOut::TVideoOut(AVCodecContext* enc, int inputFile, int inputStream, int inWidth, int inHeight,
                     AVPixelFormat inFormat, const TCropBands& crop, int swsFlags)
    : enc_(enc),
      inputFile_(inputFile),
      inputStream_(inputStream),
      resampleWidth_(inWidth - crop.left - crop.right),
      resampleHeight_(inHeight - crop.top - crop.bottom),
      resampleFormat_(inFormat),
      originalWidth_(inWidth),
      originalHeight_(inHeight),
      crop_(crop),
      originalCrop_(crop),
      swsFlags_(swsFlags),
      cropped_(av::MakeFrame()),
      work_(av::MakeFrame()) {
    if (!cropped_ || !work_) throw FFmpegException("av_mallocz fail");
    // Scaling is needed when the cropped input differs from the encoder in width, height or
    // format. Otherwise pictures reach the encoder without a scaler.
    resample_ = resampleWidth_ != enc->width || resampleHeight_ != enc->height || resampleFormat_ != enc->pix_fmt;
    if (resample_) {
        scaled_ = av::MakeFrame();
        if (!scaled_) throw FFmpegException("Cannot allocate temp picture, check pix fmt");
        scaled_->format = enc->pix_fmt;
        scaled_->width = enc->width;
        scaled_->height = enc->height;
        // The scaled picture's buffer is allocated once here. Prepare allocates a fresh one only
        // when the encoder still holds this one.
        if (av_frame_get_buffer(scaled_.get(), 0) < 0)
            throw FFmpegException("Cannot allocate temp picture, check pix fmt");
        MakeScaler();
    }
}

void TVideoOut::MakeScaler() {
    // Slice threads from a paletted picture leak their contexts in this generation of the
    // scaler; those pictures are small, one thread does.
    const AVPixFmtDescriptor* from = av_pix_fmt_desc_get(resampleFormat_);
    // Every other format gets the slice threads of ScaleSliceThreads.
    const int threads = from && (from->flags & AV_PIX_FMT_FLAG_PAL) ? 1 : ScaleSliceThreads();
    scaler_.reset(sws_alloc_context());
    SwsContext* ctx = scaler_.get();
    // Source size and format come from the current resample fields, and the destination from the
    // encoder. Prepare calls this again after those fields change, and reset() drops the previous
    // context.
    if (!ctx || av_opt_set_int(ctx, "srcw", resampleWidth_, 0) < 0 || av_opt_set_int(ctx, "srch", resampleHeight_, 0) < 0 ||
        av_opt_set_int(ctx, "src_format", resampleFormat_, 0) < 0 || av_opt_set_int(ctx, "dstw", enc_->width, 0) < 0 ||
        av_opt_set_int(ctx, "dsth", enc_->height, 0) < 0 || av_opt_set_int(ctx, "dst_format", enc_->pix_fmt, 0) < 0 ||
        av_opt_set_int(ctx, "sws_flags", swsFlags_, 0) < 0 || av_opt_set_int(ctx, "threads", threads, 0) < 0 ||
        sws_init_context(ctx, nullptr, nullptr) < 0) {
        // A partly set-up context is freed before throwing, leaving scaler_ empty.
        scaler_.reset();
        throw FFmpegException("Cannot get resampling context");
    }
}

// Applies the crop bands and, when the picture needs it, the scaler; returns what goes to the encoder.
const AVFrame* TVideoOut::Prepare(const AVFrame* picture, const TVideoSyncSettings& settings) {
    const auto format = static_cast<AVPixelFormat>(picture->format);
    const int width = picture->width - crop_.left - crop_.right;
    const int height = picture->height - crop_.top - crop_.bottom;
    // This fires when the cropped size or the format of an incoming picture differs from what the
    // scaler was built for.
    if (width != resampleWidth_ || height != resampleHeight_ || format != resampleFormat_) {
        const char* name = av_get_pix_fmt_name(format);
        TFFLogger::Instance().LogFmt(settings.sender, llQuiet, "Input Stream #%d.%d frame size changed to %dx%d, %s",
                                     inputFile_, inputStream_, picture->width, picture->height, name ? name : "none");
        // Without resample_ there is no scaler, and the encoder's size equals the old input's, so
        // the conversion cannot go on.
        if (!resample_)
            throw FFmpegException("The input picture size changed during the conversion; "
                                  "give an output frame size (-s) so that pictures are scaled");
        // The bands keep their proportion of the new picture, rounded down to even.
        if (crop_.Any()) {
            // The 64-bit product keeps large sizes from overflowing. For example, a top band of 20
            // on a 576-line original, with a new picture of 480 lines, gives 480*20/576 = 16.
            crop_.top = RoundDownEven(static_cast<int64_t>(picture->height) * originalCrop_.top / originalHeight_);
            crop_.bottom = RoundDownEven(static_cast<int64_t>(picture->height) * originalCrop_.bottom / originalHeight_);
            crop_.left = RoundDownEven(static_cast<int64_t>(picture->width) * originalCrop_.left / originalWidth_);
            crop_.right = RoundDownEven(static_cast<int64_t>(picture->width) * originalCrop_.right / originalWidth_);
        }
        resampleWidth_ = picture->width - crop_.left - crop_.right;
        resampleHeight_ = picture->height - crop_.top - crop_.bottom;
        resampleFormat_ = format;
        // Rescaled bands that leave no picture are refused before a scaler is built.
        if (resampleWidth_ <= 0 || resampleHeight_ <= 0) throw FFmpegException("Cannot get resampling context");
        MakeScaler();
    }

    const AVFrame* source = picture;
    if (crop_.Any()) {
        // cropped_ takes a new reference to the picture, not a copy. av_frame_apply_cropping then
        // moves the data pointers and shrinks the width and height. The UNALIGNED flag lets it cut
        // exactly at the bands.
        av_frame_unref(cropped_.get());
        if (av_frame_ref(cropped_.get(), picture) < 0) throw FFmpegException("av_mallocz fail");
        cropped_->crop_top = static_cast<size_t>(crop_.top);
        cropped_->crop_bottom = static_cast<size_t>(crop_.bottom);
        cropped_->crop_left = static_cast<size_t>(crop_.left);
        cropped_->crop_right = static_cast<size_t>(crop_.right);
        if (av_frame_apply_cropping(cropped_.get(), AV_FRAME_CROP_UNALIGNED) < 0) {
            // With exitOnError the failure throws. Otherwise it is logged, and the null return
            // makes Process skip this picture.
            if (settings.exitOnError) throw FFmpegException("error cropping picture");
            TFFLogger::Instance().Log(settings.sender, llError, "error cropping picture");
            return nullptr;
        }
        source = cropped_.get();
    }
    if (!resample_) return source;
    // The encoder may still hold the last picture: take a fresh buffer rather than copying it.
    if (!av_frame_is_writable(scaled_.get())) {
        // av_frame_unref clears the format and size, so they are set again before a new buffer is
        // taken.
        av_frame_unref(scaled_.get());
        scaled_->format = enc_->pix_fmt;
        scaled_->width = enc_->width;
        scaled_->height = enc_->height;
        if (av_frame_get_buffer(scaled_.get(), 0) < 0) throw FFmpegException("Cannot allocate temp picture, check pix fmt");
    }
    if (sws_scale_frame(scaler_.get(), scaled_.get(), source) < 0) throw FFmpegException("Cannot scale the picture");
    return scaled_.get();
}

int TVideoOut::Process(const AVFrame* picture, int64_t syncInputPtsUs, const TVideoSyncSettings& settings,
                       TVideoCounters& counters, const TPacketSink& sink) {
    if (!picture || flushed_) return 0;
    TFFLogger& log = TFFLogger::Instance();
    // Converts the input pts to a position in encoder frames, e.g. 2000000 µs after the start at a
    // time base of 1/25 gives 50.
    const double inputTime = static_cast<double>(syncInputPtsUs - settings.startTimeUs) / 1000000.0;
    const double syncPosition = inputTime / av_q2d(enc_->time_base);
    int64_t frames = 1;
    if (settings.videoSyncMethod != 0) {
        // vdelta is how far this picture lies ahead of the next output slot syncPts, in frames.
        const double vdelta = syncPosition - static_cast<double>(syncPts);
        // A picture more than 1.1 frames late is dropped under every nonzero sync method.
        if (vdelta < -1.1) {
            frames = 0;
        } else if (settings.videoSyncMethod == 2 || (settings.videoSyncMethod < 0 && settings.variableRateFormat)) {
            // This is the variable-rate branch. A picture 0.6 or more frames late is dropped, and
            // one more than 0.6 ahead moves syncPts to its rounded position instead of being
            // duplicated.
            if (vdelta <= -0.6)
                frames = 0;
            else if (vdelta > 0.6)
                syncPts = std::llround(syncPosition);
        } else if (vdelta > 1.1) {
            // Constant rate fills a gap with copies. For example, vdelta 3.4 gives 3 frames, which
            // means two duplicates.
            frames = std::llround(vdelta);
        }
        if (frames == 0) {
            ++counters.droppedFrames;
            counters.dupDropChanged = true;
            if (settings.verbose > 2) log.Log(settings.sender, llVerbose, "*** drop!");
        } else if (frames > 1) {
            counters.duplicatedFrames += static_cast<int>(frames - 1);
            counters.dupDropChanged = true;
            if (settings.verbose > 2) log.LogFmt(settings.sender, llVerbose, "*** %d dup!", static_cast<int>(frames - 1));
        }
    } else {
        // Pass-through keeps the input's timing, but a timestamp at or before the previous one
        // would be refused by the muxer, so it moves just behind it.
        syncPts = std::max<int64_t>(std::llround(syncPosition), syncPts);
    }
    // frameNumber counts the frames sent so far. Once it reaches maxFrames nothing more is
    // encoded.
    frames = std::min<int64_t>(frames, static_cast<int64_t>(settings.maxFrames) - frameNumber);
    if (frames <= 0) return 0;
    // A gap before this picture is filled with the one before it, as players hold it: this one
    // shown early would run ahead of its sound by the gap.
    if (frames > 1 && work_->buf[0]) {
        // RepeatLast advances syncPts and frameNumber for each copy of the previous picture, so
        // this picture then goes out once at its own slot.
        RepeatLast(frames - 1, settings, sink);
        frames = 1;
    }

    // On the first picture work_ is still empty, so a gap is filled by sending this picture
    // several times instead.
    const AVFrame* prepared = Prepare(picture, settings);
    if (!prepared) return 0;

    int lastSize = 0;
    for (int64_t i = 0; i < frames; ++i) {
        if (settings.stopRequested && settings.stopRequested->load()) break;
        // work_ keeps its reference after the loop, so RepeatLast and Extend can send the last
        // picture again.
        av_frame_unref(work_.get());
        if (av_frame_ref(work_.get(), prepared) < 0) throw FFmpegException("Video encoding failed");
        work_->interlaced_frame = picture->interlaced_frame;
        if (settings.interlacedEncoding)
            work_->top_field_first = settings.topFieldFirst != -1 ? settings.topFieldFirst : picture->top_field_first;
        if (!settings.keepPictureType) work_->pict_type = AV_PICTURE_TYPE_NONE;
        // Encoders at a fixed quantiser take it from each picture.
        work_->quality = settings.sameQuality ? SourceQuality(picture) : settings.quality;
        // The pts counts encoder frames in the encoder's time base.
        work_->pts = syncPts;
        if (settings.previews)
            settings.previews->Offer(work_->data, work_->linesize, static_cast<AVPixelFormat>(work_->format),
                                     work_->width, work_->height, settings.frameCounter,
                                     av_rescale_q(syncPts, enc_->time_base, AV_TIME_BASE_Q), settings.sender);
        const int size = Encode(work_.get(), sink);
        // A size of 0, when the encode stage queued the frame or the encoder held it back, does
        // not replace an earlier size.
        if (size > 0) lastSize = size;
        ++syncPts;
        ++frameNumber;
    }
    return lastSize;
}

int TVideoOut::Encode(AVFrame* frame, const TPacketSink& sink) {
    // Without an encode stage the frame is encoded here. Otherwise the stage gets it together with
    // a callback that runs EncodeNow later. The callback holds its own copy of `sink`, and no size
    // is known yet, so the result is 0.
    if (!stage_) return EncodeNow(frame, sink);
    stage_->Submit(frame, [this, sink](AVFrame* f) { EncodeNow(f, sink); });
    return 0;
}

// frame null: drains the encoder and closes the pass-1 log.
int TVideoOut::EncodeNow(AVFrame* frame, const TPacketSink& sink) {
    // A null frame puts the encoder into draining, so the loop below collects every packet it
    // still holds.
    if (avcodec_send_frame(enc_, frame) < 0) throw FFmpegException("Video encoding failed");
    av::PacketPtr pkt = av::MakePacket();
    int lastSize = 0;
    for (;;) {
        const int rc = avcodec_receive_packet(enc_, pkt.get());
        // EAGAIN means the encoder needs more input. EOF comes after draining is complete.
        if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) break;
        if (rc < 0) throw FFmpegException("Video encoding failed");
        lastSize = pkt->size;
        // One frame of the encoder's time base unless the encoder said otherwise: the muxer needs
        // it for the last frame's time.
        if (pkt->duration <= 0) pkt->duration = 1;
        sink(pkt.get());
        av_packet_unref(pkt.get());
        // Each packet's first-pass statistics are appended to the pass log.
        if (passLog_ && enc_->stats_out) std::fputs(enc_->stats_out, passLog_.get());
    }
    if (!frame) {
        if (passLog_ && enc_->stats_out) std::fputs(enc_->stats_out, passLog_.get());
        // After draining, the last statistics are written and the log file is closed.
        passLog_.reset();
    }
    return lastSize;
}

void TVideoOut::Extend(int64_t endUs, const TVideoSyncSettings& settings, TVideoCounters& counters,
                       const TPacketSink& sink) {
    // work_ still holds the last picture sent to the encoder.
    if (flushed_ || settings.videoSyncMethod == 0 || !work_->buf[0]) return;
    // This is measured like syncPosition in Process, in encoder frames.
    const double endPosition = static_cast<double>(endUs - settings.startTimeUs) / 1000000.0 / av_q2d(enc_->time_base);
    // Less than a frame's drift between the input's clock and the output's is no gap.
    const double gap = endPosition - static_cast<double>(syncPts);
    if (gap <= 0.6) return;
    // For example, a gap of 2.7 gives 3 repeats, fewer if maxFrames is close.
    const int64_t frames = std::min<int64_t>(std::llround(gap), static_cast<int64_t>(settings.maxFrames) - frameNumber);
    if (frames <= 0) return;
    RepeatLast(frames, settings, sink);
    counters.duplicatedFrames += static_cast<int>(frames);
    counters.dupDropChanged = true;
}

// work_ (the last picture sent to the encoder) again for `count` frames.
void TVideoOut::RepeatLast(int64_t count, const TVideoSyncSettings& settings, const TPacketSink& sink) {
    for (int64_t i = 0; i < count; ++i) {
        if (settings.stopRequested && settings.stopRequested->load()) break;
        work_->pts = syncPts;
        if (!settings.keepPictureType) work_->pict_type = AV_PICTURE_TYPE_NONE;
        Encode(work_.get(), sink);
        ++syncPts;
        ++frameNumber;
    }
}

// Drains only once. The null frame goes through the encode stage when there is one, so it follows
// the frames already queued.
void TVideoOut::Flush(const TPacketSink& sink) {
    if (flushed_) return;
    flushed_ = true;
    Encode(nullptr, sink);
}

// The side data holds a 32-bit little-endian quality at byte 0, the picture type at byte 4 and an
// error count at byte 5. Up to three 64-bit errors follow from byte 8, and each is read only if
// the data is long enough.
TPacketQuality PacketQuality(const AVPacket* packet) {
    TPacketQuality pq;
    size_t size = 0;
    const uint8_t* side = av_packet_get_side_data(packet, AV_PKT_DATA_QUALITY_STATS, &size);
    // Side data that is missing or shorter than 6 bytes leaves the defaults.
    if (!side || size < 6) return pq;
    // Converts the encoder's lambda back to a quantiser.
    pq.q = static_cast<double>(AV_RL32(side)) / FF_QP2LAMBDA;
    pq.type = av_get_picture_type_char(static_cast<AVPictureType>(side[4]));
    const int errors = std::min<int>(side[5], 3);
    for (int j = 0; j < errors && size >= 8 + 8 * static_cast<size_t>(j + 1); ++j) pq.error[j] = AV_RL64(side + 8 + 8 * j);
    return pq;
}

std::string PsnrText(const uint64_t error[3], int width, int height, int frames) {
    // The luma scale is pixels times 255 squared times frames, with at least one frame. The chroma
    // planes are scaled at a quarter of that.
    const double luma = static_cast<double>(width) * height * 255.0 * 255.0 * std::max(frames, 1);
    std::string text;
    double errorSum = 0, scaleSum = 0;
    for (int j = 0; j < 3; ++j) {
        const double scale = j == 0 ? luma : luma / 4;
        text += Format("%c:%2.2f ", "YUV"[j], Psnr(static_cast<double>(error[j]) / scale));
        errorSum += static_cast<double>(error[j]);
        scaleSum += scale;
    }
    // The overall figure divides the summed errors by the summed scales, which is 1.5 times the
    // luma scale.
    return text + Format("*:%2.2f ", Psnr(errorSum / scaleSum));
}

void WriteVideoStats(FilePtr& file, const std::string& name, const AVCodecContext* enc, const AVPacket* packet,
                     int frameNumber, int64_t videoBytes) {
    // The file is opened on the first call and kept in the caller's FilePtr for the later ones.
    if (!file) {
        file.reset(std::fopen(name.c_str(), "w"));
        if (!file) throw FFmpegException("fopen fail: " + name);
    }
    const TPacketQuality pq = PacketQuality(packet);
    std::string line = Format("frame= %5d q= %2.1f ", frameNumber, pq.q < 0 ? 0.0 : pq.q);
    if (enc->flags & AV_CODEC_FLAG_PSNR)
        line += Format("PSNR= %6.2f ", Psnr(static_cast<double>(pq.error[0]) / (enc->width * enc->height * 255.0 * 255.0)));
    line += Format("f_size= %6d ", packet->size);
    const double timeBase = av_q2d(enc->time_base);
    // The 0.01 s floor keeps the average bitrate finite at frame 0.
    const double time = std::max(frameNumber * timeBase, 0.01);
    // br spreads this packet over one frame's time, e.g. 5000 bytes at 1/25 gives 1000 kbit/s.
    line += Format("s_size= %8.0fkB time= %0.3f br= %7.1fkbits/s avg_br= %7.1fkbits/s ", videoBytes / 1024.0, time,
                   packet->size * 8 / timeBase / 1000.0, videoBytes * 8 / time / 1000.0);
    line += Format("type= %c\n", pq.type);
    std::fputs(line.c_str(), file.get());
}

void SubtitleOut(AVCodecContext* enc, const AVSubtitle& subtitle, int64_t ptsInStream, AVRational inTimeBase,
                 int64_t startTimeUs, bool exitOnError, TFFBaseComponent* sender, const TPacketSink& sink) {
    if (ptsInStream == AV_NOPTS_VALUE) {
        if (exitOnError) throw FFmpegException("Subtitle packets must have a pts");
        TFFLogger::Instance().Log(sender, llError, "Subtitle packets must have a pts");
        return;
    }
    constexpr int kBufferSize = 1024 * 1024;
    // Each thread allocates one 1 MiB buffer on its first call and reuses it for every later call.
    static thread_local av::BufferPtr<uint8_t> buffer(static_cast<uint8_t*>(av_malloc(kBufferSize)));
    if (!buffer) throw FFmpegException("Subtitle encoding failed");

    // DVB subtitles are sent twice: the second packet clears the display.
    const bool dvb = enc->codec_id == AV_CODEC_ID_DVB_SUBTITLE;
    const int passes = dvb ? 2 : 1;
    AVSubtitle sub = subtitle;
    // The stream pts is converted to microseconds and made relative to the start time.
    const int64_t basePts = av_rescale_q(ptsInStream, inTimeBase, AV_TIME_BASE_Q) - startTimeUs;
    for (int pass = 0; pass < passes; ++pass) {
        // The start offset in milliseconds moves into pts, and the display span becomes relative
        // to pts.
        sub.pts = basePts + static_cast<int64_t>(subtitle.start_display_time) * 1000;
        sub.end_display_time = subtitle.end_display_time - subtitle.start_display_time;
        sub.start_display_time = 0;
        if (pass == 1) sub.num_rects = 0;
        const int size = avcodec_encode_subtitle(enc, buffer.get(), kBufferSize, &sub);
        if (size < 0) throw FFmpegException("Subtitle encoding failed");
        av::PacketPtr pkt = av::MakePacket();
        if (av_new_packet(pkt.get(), size) < 0) throw FFmpegException("Subtitle encoding failed");
        std::copy(buffer.get(), buffer.get() + size, pkt->data);
        pkt->pts = sub.pts;
        // start_display_time is already 0 here, so the first packet stays at sub.pts. The clearing
        // packet lands one display span later, e.g. a subtitle shown for 3000 ms has its clearing
        // packet 3000000 µs later.
        if (dvb) pkt->pts += 1000 * static_cast<int64_t>(pass == 0 ? sub.start_display_time : sub.end_display_time);
        pkt->dts = pkt->pts;
        // The display span in milliseconds becomes a duration in microseconds.
        pkt->duration = static_cast<int64_t>(sub.end_display_time) * 1000;
        sink(pkt.get());
    }
}
