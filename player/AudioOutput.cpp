// SPDX-License-Identifier: GPL-3.0-or-later
// The SDL audio callback: decodes audio packets without ever blocking, converts them to signed
// 16-bit at the device's rate and layout, and mixes them out at the player's volume.
#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "player/Playback.h"

extern "C" {
#include <libavutil/time.h>
}

// Counts every byte SDL asks for in audioPlayedBytes_, silence included, and fills the device
// buffer from audioBuffer_ starting at audioBufIndex_. DecodeAudio refills audioBuffer_ each time
// the buffered bytes run out.
void SDLCALL TPlayback::AudioCallback(void* opaque, Uint8* stream, int len) {
    static_cast<TPlayback*>(opaque)->FillAudio(stream, len);
}

void TPlayback::FillAudio(Uint8* stream, int len) {
    audioPlayedBytes_ += len;
    {
        std::lock_guard lock(audioMutex_);
        // The time of this callback, together with audioBytesLeft_, lets DisplaySound estimate how
        // much the device has played since then.
        lastCallbackUs_ = av_gettime_relative();
    }
    while (len > 0) {
        if (audioBufIndex_ >= audioBufSize_) {
            const int size = DecodeAudio();
            // A negative size means DecodeAudio had nothing ready without waiting. The buffer then
            // holds zeros, capped at 1024 bytes or the buffer's capacity, whichever is smaller.
            if (size < 0) {
                // Nothing to play (paused, or no data yet): silence, which does not move the clock.
                audioSilence_ = true;
                audioBufSize_ = std::min(1024, static_cast<int>(audioBuffer_.size()));
                std::memset(audioBuffer_.data(), 0, static_cast<size_t>(audioBufSize_));
            } else {
                audioSilence_ = false;
                audioBufSize_ = size;
                // The waveform ring gets the interleaved 16-bit samples, so a byte count of size
                // holds size / 2 values.
                if (soundDisplayMode_ != 0) {
                    std::lock_guard lock(audioMutex_);
                    sampleRing_.Append(reinterpret_cast<const int16_t*>(audioBuffer_.data()), size / 2);
                }
            }
            audioBufIndex_ = 0;
        }
        const int n = std::min(len, audioBufSize_ - audioBufIndex_);
        // SDL_MixAudioFormat adds to the destination instead of copying, so the chunk is zeroed
        // first. While muted, the zeros are what the device gets.
        std::memset(stream, 0, static_cast<size_t>(n));
        if (!host_.Mute())
            SDL_MixAudioFormat(stream, audioBuffer_.data() + audioBufIndex_, AUDIO_S16SYS, static_cast<Uint32>(n),
                               std::clamp(host_.Volume(), 0, SDL_MIX_MAXVOLUME));
        len -= n;
        stream += n;
        audioBufIndex_ += n;
        std::lock_guard lock(audioMutex_);
        // Only decoded sound still waiting in the buffer counts here, so silence adds no waveform
        // delay. The value is written under audioMutex_ because DisplaySound reads it.
        audioBytesLeft_ = audioSilence_ ? 0 : audioBufSize_ - audioBufIndex_;
    }
}

// Keeps swr_ while the frame's format, rate and layout match the last ones. Otherwise it builds a
// converter to signed 16-bit at audioRate_, using the default layout for audioChannels_. On
// failure swr_ stays empty, so the next frame tries again, and DecodeAudio skips this frame.
bool TPlayback::ConfigureResampler(const AVFrame* frame) {
    if (swr_ && swrInFormat_ == frame->format && swrInRate_ == frame->sample_rate &&
        av_channel_layout_compare(&swrInLayout_, &frame->ch_layout) == 0)
        return true;
    swr_.reset();
    AVChannelLayout out{};
    av_channel_layout_default(&out, audioChannels_);
    SwrContext* raw = nullptr;
    const int r = swr_alloc_set_opts2(&raw, &out, AV_SAMPLE_FMT_S16, audioRate_, const_cast<AVChannelLayout*>(&frame->ch_layout),
                                      static_cast<AVSampleFormat>(frame->format), frame->sample_rate, 0, nullptr);
    // out is only needed for the call above and is released here on both paths.
    av_channel_layout_uninit(&out);
    // Wrapping the new context at once frees it when initialisation fails.
    av::SwrPtr swr(raw);
    if (r < 0 || swr_init(swr.get()) < 0) {
        const char* from = av_get_sample_fmt_name(static_cast<AVSampleFormat>(frame->format));
        LogMsg(llError, Format("Cannot convert %s sample format to %s sample format", from ? from : "?", "s16"));
        return false;
    }
    swr_ = std::move(swr);
    swrInFormat_ = frame->format;
    swrInRate_ = frame->sample_rate;
    // av_channel_layout_copy overwrites its destination, so the old layout is released first.
    av_channel_layout_uninit(&swrInLayout_);
    av_channel_layout_copy(&swrInLayout_, &frame->ch_layout);
    return true;
}

// Alternates between taking a decoded frame and feeding the decoder one queued packet, without
// ever waiting for the queue. Returns the byte count of converted audio in audioBuffer_, or -1
// when nothing is ready.
int TPlayback::DecodeAudio() {
    AVCodecContext* dec = audioDec_.get();
    const int bytesPerSample = 2 * audioChannels_;
    for (;;) {
        const int r = avcodec_receive_frame(dec, audioFrame_.get());
        if (r >= 0) {
            int size = -1;
            if (ConfigureResampler(audioFrame_.get())) {
                uint8_t* out[1] = {audioBuffer_.data()};
                // Capacity in sample frames. For example, a 192000-byte buffer at stereo 16-bit (4
                // bytes a frame) takes 48000.
                const int maxSamples = static_cast<int>(audioBuffer_.size()) / bytesPerSample;
                const int n = swr_convert(swr_.get(), out, maxSamples,
                                          const_cast<const uint8_t**>(audioFrame_->extended_data),
                                          audioFrame_->nb_samples);
                if (n < 0)
                    LogMsg(llError, "av_audio_convert() failed");
                else
                    size = n * bytesPerSample;
            }
            // The pts is read before the unref clears the frame.
            const int64_t pts = audioFrame_->best_effort_timestamp;
            av_frame_unref(audioFrame_.get());
            // A frame that failed conversion or gave no samples is skipped, and the loop looks for
            // the next one.
            if (size <= 0) continue;
            std::lock_guard lock(audioMutex_);
            // The clock jumps to the frame's pts in seconds when it has one, otherwise it
            // continues from the previous end. It then advances by the frame's length, for example
            // 4096 bytes of stereo at 48000 Hz gives 4096 / (4 × 48000) ≈ 0.021 s.
            if (pts != AV_NOPTS_VALUE) audioClock_ = pts * av_q2d(audioSt_->time_base);
            const double start = audioClock_;
            audioClock_ += static_cast<double>(size) / (bytesPerSample * audioRate_);
            if (!std::isnan(audioDropBefore_)) {
                // A precise seek: the sound before its time is not played.
                if (audioClock_ <= audioDropBefore_) continue;
                // The bytes before the target are rounded down to whole sample frames. For
                // example, start 10.00, target 10.01, 48000 Hz stereo gives 480 × 4 = 1920 bytes.
                // A frame starting after the target gives a negative skip, and nothing is cut.
                const int skip = static_cast<int>((audioDropBefore_ - start) * audioRate_) * bytesPerSample;
                if (skip > 0) {
                    std::memmove(audioBuffer_.data(), audioBuffer_.data() + skip, static_cast<size_t>(size - skip));
                    size -= skip;
                }
                // Only the first frame reaching the target is trimmed.
                audioDropBefore_ = std::numeric_limits<double>::quiet_NaN();
            }
            return size;
        }
        if (r != AVERROR(EAGAIN) && r != AVERROR_EOF) LogMsg(llInfo, "avcodec_decode_audio2() failed");
        // Returning -1 when paused or aborted takes no packet from the queue, so nothing is lost
        // while silence plays.
        if (paused_ || audioQueue_.Aborted()) return -1;
        TQueuedPacket q;
        if (audioQueue_.Get(q, false) <= 0) return -1;
        // A flush marker resets the decoder's buffered state and takes over the marker's drop time
        // for the precise-seek trim.
        if (q.flush) {
            avcodec_flush_buffers(dec);
            audioDropBefore_ = q.dropBefore;
            continue;
        }
        // A rejected packet is only logged; the loop goes on with the next frame or packet.
        if (avcodec_send_packet(dec, q.packet.get()) < 0) LogMsg(llInfo, "avcodec_decode_audio2() failed");
    }
}
