// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/audio/AudioPath.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "base/FFUtils.h"
#include "base/FFmpegLogger.h"
#include "engine/transcode/EncodeStage.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
}

namespace {

// Scales each integer sample by vol/256 with rounding, widening to int64_t first so the product
// cannot overflow the sample type before the clamp to [lo, hi].
template <typename T>
void ScaleIntegers(T* p, size_t count, int vol, int64_t lo, int64_t hi) {
    for (size_t i = 0; i < count; ++i) {
        // The +128 rounds to nearest: a 16-bit sample of 1000 at vol 128 gives (128000 + 128) >> 8
        // = 500, while 20000 at vol 512 gives 40000, clamped to 32767.
        const int64_t v = (static_cast<int64_t>(p[i]) * vol + 128) >> 8;
        p[i] = static_cast<T>(std::clamp(v, lo, hi));
    }
}

template <typename T>
void ScaleFloats(T* p, size_t count, int vol) {
    // Float samples are scaled by vol/256 and clipped to [-1, 1]: vol 384 turns 0.5 into 0.75 and
    // 0.8 into 1.
    const T factor = static_cast<T>(vol) / static_cast<T>(256);
    for (size_t i = 0; i < count; ++i) p[i] = std::clamp(p[i] * factor, static_cast<T>(-1), static_cast<T>(1));
}

// A layout the resampler accepts for a block: an unspecified order becomes the default one.
AVChannelLayout UsableLayout(const AVChannelLayout& layout) {
    // The returned layout is a new one that the caller must release with av_channel_layout_uninit.
    // A block without a channel count is treated as stereo.
    AVChannelLayout out{};
    if (layout.order == AV_CHANNEL_ORDER_UNSPEC || layout.nb_channels <= 0)
        av_channel_layout_default(&out, layout.nb_channels > 0 ? layout.nb_channels : 2);
    else
        av_channel_layout_copy(&out, &layout);
    return out;
}

// Data pointers of a sample buffer advanced by `samples`.
void OffsetPointers(uint8_t* const* data, AVSampleFormat fmt, int channels, int samples, uint8_t** out) {
    // Planar formats advance every plane by samples × bytes per sample, and packed ones advance
    // their single pointer by that times channels. Dropping 10 samples of packed 16-bit stereo
    // moves it by 40 bytes.
    const int bps = av_get_bytes_per_sample(fmt);
    if (av_sample_fmt_is_planar(fmt)) {
        for (int c = 0; c < channels; ++c) out[c] = data[c] + static_cast<ptrdiff_t>(samples) * bps;
    } else {
        out[0] = data[0] + static_cast<ptrdiff_t>(samples) * bps * channels;
    }
}

}  // namespace

void ApplyVolume(AVFrame* frame, int vol) {
    if (vol == 256 || !frame) return;
    const auto fmt = static_cast<AVSampleFormat>(frame->format);
    const int channels = frame->ch_layout.nb_channels;
    const bool planar = av_sample_fmt_is_planar(fmt);
    const int planes = planar ? channels : 1;
    // Planar frames hold nb_samples values per channel plane, while packed frames interleave every
    // channel in one plane of nb_samples × channels values.
    const size_t count = static_cast<size_t>(frame->nb_samples) * (planar ? 1 : channels);
    for (int p = 0; p < planes; ++p) {
        uint8_t* d = frame->extended_data[p];
        switch (av_get_packed_sample_fmt(fmt)) {
            case AV_SAMPLE_FMT_U8:
                for (size_t i = 0; i < count; ++i) {
                    // Unsigned 8-bit samples are centred on 128 before scaling and re-biased
                    // afterwards: 200 at vol 128 gives ((72 × 128 + 128) >> 8) + 128 = 164.
                    const int v = ((static_cast<int>(d[i]) - 128) * vol + 128) >> 8;
                    d[i] = static_cast<uint8_t>(std::clamp(v, -128, 127) + 128);
                }
                break;
            case AV_SAMPLE_FMT_S16:
                ScaleIntegers(reinterpret_cast<int16_t*>(d), count, vol, INT16_MIN, INT16_MAX);
                break;
            case AV_SAMPLE_FMT_S32:
                ScaleIntegers(reinterpret_cast<int32_t*>(d), count, vol, INT32_MIN, INT32_MAX);
                break;
            case AV_SAMPLE_FMT_FLT: ScaleFloats(reinterpret_cast<float*>(d), count, vol); break;
            case AV_SAMPLE_FMT_DBL: ScaleFloats(reinterpret_cast<double*>(d), count, vol); break;
            default: break;  // 64-bit integer samples: left alone, no decoder produces them
        }
    }
}

TAudioOut::TAudioOut(AVCodecContext* enc, bool alwaysResample)
    : enc_(enc), alwaysResample_(alwaysResample), converted_(av::MakeFrame()), encodeFrame_(av::MakeFrame()) {
    // The FIFO holds samples in the encoder's format and channel count. 1024 is only its starting
    // capacity, because av_audio_fifo_write grows it as needed.
    fifo_.reset(av_audio_fifo_alloc(enc->sample_fmt, enc->ch_layout.nb_channels, 1024));
    if (!fifo_ || !converted_ || !encodeFrame_) throw FFmpegException("av_fifo_alloc fail");
}

int64_t TAudioOut::FifoSamples() const { return av_audio_fifo_size(fifo_.get()); }

// Adds sent and waiting samples at the encoder's rate: 96000 samples at 48000 Hz give 2000000 µs.
int64_t TAudioOut::FedEndUs() const {
    return av_rescale(syncPts_ + FifoSamples(), 1000000, enc_->sample_rate);
}

// A frame size above 1 means the encoder takes fixed-size frames, so samples are cut into
// frame_size pieces; otherwise each block goes in whole.
bool TAudioOut::FrameBased() const { return enc_->frame_size > 1; }

void TAudioOut::EnsureConverter(const AVFrame* block) {
    AVChannelLayout inLayout = UsableLayout(block->ch_layout);
    const auto inFormat = static_cast<AVSampleFormat>(block->format);
    // Once a converter exists it stays in use, even for blocks that already match the encoder, so
    // its buffered samples and compensation stay in the stream.
    const bool needed = alwaysResample_ || swr_ || inFormat != enc_->sample_fmt ||
                        block->sample_rate != enc_->sample_rate ||
                        av_channel_layout_compare(&inLayout, &enc_->ch_layout) != 0;
    const bool sameInput = swr_ && swrInFormat_ == inFormat && swrInRate_ == block->sample_rate &&
                           av_channel_layout_compare(&swrInLayout_, &inLayout) == 0;
    if (!needed || sameInput) {
        av_channel_layout_uninit(&inLayout);
        return;
    }
    SwrContext* raw = nullptr;
    int rc = swr_alloc_set_opts2(&raw, &enc_->ch_layout, enc_->sample_fmt, enc_->sample_rate, &inLayout, inFormat,
                                 block->sample_rate, 0, nullptr);
    av::SwrPtr swr(raw);
    if (rc >= 0) {
        // Filter length 16, 2^10 phases, cut-off 0.8: the resampler's classic quality set.
        av_opt_set_int(swr.get(), "filter_size", 16, 0);
        av_opt_set_int(swr.get(), "phase_shift", 10, 0);
        av_opt_set_double(swr.get(), "cutoff", 0.8, 0);
        rc = swr_init(swr.get());
    }
    if (rc < 0) {
        av_channel_layout_uninit(&inLayout);
        throw FFmpegException(Format("Can not resample %d channels @ %d Hz to %d channels @ %d Hz",
                                     block->ch_layout.nb_channels, block->sample_rate,
                                     enc_->ch_layout.nb_channels, enc_->sample_rate));
    }
    // Assigning frees any previous converter along with whatever samples it still buffered.
    swr_ = std::move(swr);
    swrInFormat_ = inFormat;
    swrInRate_ = block->sample_rate;
    av_channel_layout_uninit(&swrInLayout_);
    // The struct copy takes over inLayout's allocation, so inLayout is not released here; the
    // previous layout was released just before.
    swrInLayout_ = inLayout;
}

int TAudioOut::Convert(const AVFrame* block) {
    // swr_get_out_samples gives an upper bound on what this input plus the converter's buffered
    // samples can yield.
    const int capacity = swr_get_out_samples(swr_.get(), block->nb_samples);
    if (capacity < 0) throw FFmpegException("Out of memory in do_audio_out");
    if (converted_->nb_samples < capacity || converted_->format != enc_->sample_fmt) {
        av_frame_unref(converted_.get());
        converted_->format = enc_->sample_fmt;
        // The buffer is remade only when it is too small or in another format, and never below
        // 1024 samples, so most blocks reuse it.
        converted_->nb_samples = std::max(capacity, 1024);
        av_channel_layout_copy(&converted_->ch_layout, &enc_->ch_layout);
        converted_->sample_rate = enc_->sample_rate;
        if (av_frame_get_buffer(converted_.get(), 0) < 0) throw FFmpegException("Out of memory in do_audio_out");
    }
    // n is the count actually produced. It can be below capacity, or 0 while the converter is
    // still filling its filter.
    const int n = swr_convert(swr_.get(), converted_->extended_data, converted_->nb_samples,
                              const_cast<const uint8_t**>(block->extended_data), block->nb_samples);
    if (n < 0) throw FFmpegException("Audio encoding failed");
    return n;
}

// Callers pass only positive counts. The silence queues in the FIFO behind what already waits
// there, so it is encoded before any later samples.
void TAudioOut::WriteSilence(int samples) {
    av::FramePtr silence = av::MakeFrame();
    silence->format = enc_->sample_fmt;
    silence->nb_samples = samples;
    av_channel_layout_copy(&silence->ch_layout, &enc_->ch_layout);
    if (av_frame_get_buffer(silence.get(), 0) < 0) throw FFmpegException("Out of memory in do_audio_out");
    av_samples_set_silence(silence->extended_data, 0, samples, enc_->ch_layout.nb_channels, enc_->sample_fmt);
    if (av_audio_fifo_write(fifo_.get(), reinterpret_cast<void**>(silence->extended_data), samples) < samples)
        throw FFmpegException("av_fifo_realloc2() failed");
}

bool TAudioOut::Process(const AVFrame* block, int64_t syncInputPtsUs, bool inputAtStart,
                        const TAudioSyncSettings& settings, const TPacketSink& sink) {
    if (!block || block->nb_samples <= 0 || flushed_) return false;
    TFFLogger& log = TFFLogger::Instance();
    const int rate = enc_->sample_rate;
    const double inputTime = static_cast<double>(syncInputPtsUs - settings.startTimeUs) / 1000000.0;

    // Synchronisation first: a drift compensation applies to this block's conversion.
    int dropSamples = 0;
    int padSamples = 0;
    if (settings.audioSyncMethod != 0) {
        // delta is where the block should begin minus where the output already ends, in samples:
        // at 48000 Hz, inputTime 1.0 s, 47000 sent and 900 waiting give delta = 100.
        const double delta = inputTime * rate - static_cast<double>(syncPts_) - static_cast<double>(FifoSamples());
        if (std::fabs(delta) > 50) {
            // At the start of the sync stream, or beyond the threshold (0.1 s = 4800 samples at
            // 48000 Hz), the gap is closed at once: samples are dropped (at most 1e9) when the
            // output is ahead, or up to one hour of silence is added when it is behind.
            if (inputAtStart || std::fabs(delta) > settings.audioDriftThresholdSeconds * rate) {
                if (delta < 0)
                    dropSamples = static_cast<int>(std::min(-delta, 1e9));
                else
                    padSamples = static_cast<int>(std::min(delta, static_cast<double>(rate) * 3600));
            } else if (settings.audioSyncMethod > 1) {
                // Smaller drift is spread out instead: delta is truncated and clamped to
                // ±audioSyncMethod, so with method 2 a delta of 100 asks for 2 samples over the
                // next rate samples.
                const int compensation = static_cast<int>(std::clamp(std::trunc(delta),
                                                                     -static_cast<double>(settings.audioSyncMethod),
                                                                     static_cast<double>(settings.audioSyncMethod)));
                if (settings.verbose > 2)
                    log.LogFmt(settings.sender, llVerbose, "compensating audio timestamp drift:%f compensation:%d in:%d",
                               delta, compensation, rate);
                // Compensation needs a converter. When none is needed, swr_ stays null and no
                // compensation is set.
                EnsureConverter(block);
                if (swr_ && swr_set_compensation(swr_.get(), compensation, rate) >= 0) lastCompensation_ = compensation;
            }
        }
    }

    EnsureConverter(block);
    bool aligned = false;
    const uint8_t* const* data = block->extended_data;
    int samples = block->nb_samples;
    if (swr_) {
        samples = Convert(block);
        data = converted_->extended_data;
    }
    const int channels = enc_->ch_layout.nb_channels;
    uint8_t* planes[AV_NUM_DATA_POINTERS * 8] = {};
    uint8_t** writeFrom = const_cast<uint8_t**>(data);

    if (dropSamples > 0) {
        // Only this block's samples can be dropped. The next block's delta measures whatever lead
        // remains.
        const int drop = std::min(dropSamples, samples);
        if (settings.verbose > 2) log.LogFmt(settings.sender, llVerbose, "discarding %d audio samples", dropSamples);
        samples -= drop;
        if (samples <= 0) return false;
        aligned = true;
        if (channels > static_cast<int>(sizeof planes / sizeof planes[0]))
            throw FFmpegException("Buffer sizes too large in do_audio_out");
        OffsetPointers(writeFrom, enc_->sample_fmt, channels, drop, planes);
        writeFrom = planes;
    } else if (padSamples > 0) {
        aligned = true;
        WriteSilence(padSamples);
        if (settings.verbose > 2) log.LogFmt(settings.sender, llVerbose, "adding %d audio samples of silence", padSamples);
    }
    if (settings.audioSyncMethod == 0) {
        // Without sync, the next pts comes from the input time minus what still waits: 2.0 s at
        // 44100 Hz with 300 waiting gives 87900, raised to 88000 if sentEnd_ is 88000.
        const int64_t wanted = std::llround(inputTime * rate) - FifoSamples();
        // Never behind what the encoder already has: overlapping timestamps break every muxer.
        syncPts_ = std::max(wanted, sentEnd_);
    }
    // The converter can yield no samples for a block; padding written above stays in the FIFO
    // regardless.
    if (samples <= 0) return aligned;

    // Full frames are encoded while the FIFO holds at least frame_size samples, and the remainder
    // waits for the next block or Flush.
    if (FrameBased()) {
        if (av_audio_fifo_write(fifo_.get(), reinterpret_cast<void**>(writeFrom), samples) < samples)
            throw FFmpegException("av_fifo_realloc2() failed");
        while (av_audio_fifo_size(fifo_.get()) >= enc_->frame_size) EncodeFromFifo(enc_->frame_size, sink);
    } else {
        // Encoders without a frame size take each block whole; earlier padding goes first.
        if (av_audio_fifo_write(fifo_.get(), reinterpret_cast<void**>(writeFrom), samples) < samples)
            throw FFmpegException("av_fifo_realloc2() failed");
        EncodeFromFifo(av_audio_fifo_size(fifo_.get()), sink);
    }
    return aligned;
}

void TAudioOut::EncodeFromFifo(int samples, const TPacketSink& sink) {
    AVFrame* f = encodeFrame_.get();
    av_frame_unref(f);
    f->format = enc_->sample_fmt;
    f->sample_rate = enc_->sample_rate;
    av_channel_layout_copy(&f->ch_layout, &enc_->ch_layout);
    // Callers pass only positive counts, since a 0-sample frame fails av_frame_get_buffer. A
    // frame-based encoder always gets at least frame_size samples, even when fewer wait, as for
    // the last frame at Flush.
    f->nb_samples = std::max(samples, FrameBased() ? enc_->frame_size : samples);
    if (av_frame_get_buffer(f, 0) < 0) throw FFmpegException("Out of memory in do_audio_out");
    const int got = av_audio_fifo_read(fifo_.get(), reinterpret_cast<void**>(f->extended_data), samples);
    if (got < 0) throw FFmpegException("Audio encoding failed");
    // A short read is cut to its real length when the encoder accepts a small last frame;
    // otherwise the rest of the frame is filled with silence.
    if (got < f->nb_samples) {
        if (FrameBased() && (enc_->codec->capabilities & AV_CODEC_CAP_SMALL_LAST_FRAME))
            f->nb_samples = got;
        else
            av_samples_set_silence(f->extended_data, got, f->nb_samples - got, enc_->ch_layout.nb_channels,
                                   enc_->sample_fmt);
    }
    // Timestamps count samples. syncPts_ advances by the frame's length, padding included, and
    // sentEnd_ follows it so Process never sets a pts behind it.
    f->pts = syncPts_;
    syncPts_ += f->nb_samples;
    sentEnd_ = syncPts_;
    SendFrame(f, sink);
}

void TAudioOut::SendFrame(AVFrame* frame, const TPacketSink& sink) {
    // The stage's callback captures this and a copy of sink, and later runs SendFrameNow with
    // both.
    if (!stage_) return SendFrameNow(frame, sink);
    stage_->Submit(frame, [this, sink](AVFrame* f) { SendFrameNow(f, sink); });
}

void TAudioOut::SendFrameNow(AVFrame* frame, const TPacketSink& sink) {
    // A null frame starts the encoder's drain, and the loop below then collects everything it
    // still holds until AVERROR_EOF.
    if (avcodec_send_frame(enc_, frame) < 0) throw FFmpegException("Audio encoding failed");
    av::PacketPtr pkt = av::MakePacket();
    for (;;) {
        const int rc = avcodec_receive_packet(enc_, pkt.get());
        if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) break;
        if (rc < 0) throw FFmpegException("Audio encoding failed");
        pkt->flags |= AV_PKT_FLAG_KEY;
        sink(pkt.get());
        // One packet object is reused and its reference is dropped once the sink returns, so a
        // sink that keeps the data must take its own reference.
        av_packet_unref(pkt.get());
    }
}

int64_t TAudioOut::MissingSamples(int64_t endUs) const {
    // The sample count of endUs at the encoder's rate minus sent and waiting samples: 1000000 µs
    // at 48000 Hz with 47000 sent and 500 waiting gives 500. The result is negative when the sound
    // is already past endUs.
    return av_rescale(endUs, enc_->sample_rate, 1000000) - syncPts_ - FifoSamples();
}

void TAudioOut::PadTo(int64_t endUs, const TPacketSink& sink) {
    const int64_t missing = MissingSamples(endUs);
    if (flushed_ || missing <= 0) return;
    WriteSilence(static_cast<int>(std::min<int64_t>(missing, INT32_MAX)));
    // Without a frame size the FIFO is emptied at once; with one, only whole frames are encoded
    // and a remainder waits.
    if (!FrameBased()) {
        EncodeFromFifo(av_audio_fifo_size(fifo_.get()), sink);
        return;
    }
    while (av_audio_fifo_size(fifo_.get()) >= enc_->frame_size) EncodeFromFifo(enc_->frame_size, sink);
}

void TAudioOut::Flush(const TPacketSink& sink, int64_t padToUs) {
    if (flushed_) return;
    // Set first so that a second call does nothing, even if this one throws.
    flushed_ = true;
    // What the resampler still holds belongs to the end of the sound.
    if (swr_) {
        av::FramePtr rest = av::MakeFrame();
        rest->format = enc_->sample_fmt;
        // Null input drains the converter's buffered samples; the buffer holds at least 1 sample
        // so the call always has room.
        rest->nb_samples = std::max(swr_get_out_samples(swr_.get(), 0), 1);
        av_channel_layout_copy(&rest->ch_layout, &enc_->ch_layout);
        if (av_frame_get_buffer(rest.get(), 0) < 0) throw FFmpegException("Out of memory in do_audio_out");
        const int n = swr_convert(swr_.get(), rest->extended_data, rest->nb_samples, nullptr, 0);
        if (n > 0 && av_audio_fifo_write(fifo_.get(), reinterpret_cast<void**>(rest->extended_data), n) < n)
            throw FFmpegException("av_fifo_realloc2() failed");
    }
    // With the default padToUs of 0, nothing is missing and no silence is added.
    if (const int64_t missing = MissingSamples(padToUs); missing > 0)
        WriteSilence(static_cast<int>(std::min<int64_t>(missing, INT32_MAX)));
    while (FrameBased() && av_audio_fifo_size(fifo_.get()) >= enc_->frame_size) EncodeFromFifo(enc_->frame_size, sink);
    // Whatever is left becomes a last frame, which EncodeFromFifo shortens or pads.
    if (av_audio_fifo_size(fifo_.get()) > 0) EncodeFromFifo(av_audio_fifo_size(fifo_.get()), sink);
    SendFrame(nullptr, sink);
}
