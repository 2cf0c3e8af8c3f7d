// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/files/OutputStreams.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/FFUtils.h"
#include "base/FFmpegLogger.h"
#include "engine/files/CodecLookup.h"
#include "engine/options/OptionStore.h"
#include "engine/files/OutputFile.h"
#include "engine/video/VideoPath.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
}

namespace {

// The part of the pending output given for the next stream of a type goes with the stream (also
// when the stream cannot be made); the tag stays for later streams, and a picture stream takes
// the pixel format too.
TStreamKindSettings TakeKind(TOutputSettings& next, AVMediaType type) {
    // A tag given once, say for video, stays set for every later video stream. The codec, the
    // filters and the language go with this stream only.
    TStreamKindSettings& kind = next.Kind(type);
    TStreamKindSettings taken = std::move(kind);
    kind = TStreamKindSettings{};
    kind.tag = taken.tag;
    return taken;
}

// A new stream and its encoder: the one named for it, or else the format's own for its type (none
// for a copy). The stream remembers a named encoder, so that the run opens that one.
struct TNewStream {
    TOutputStream& out;
    const AVCodec* encoder;
};

// A copy stream gets no encoder. A named encoder is looked up with the given strictness, and its
// error is recorded in task.lastError. Otherwise the format's default codec for this type and the
// output URL is used, which can be null.
TNewStream AddStream(TTaskContext& task, TOutputFile& file, TStreamKindSettings& k, AVMediaType type, int strictness) {
    const AVCodec* encoder = nullptr;
    if (!k.streamCopy) {
        if (!k.codecName.empty())
            encoder = FindCodec(k.codecName, type, true, strictness, task.lastError);
        else
            encoder = avcodec_find_encoder(av_guess_codec(file.Format(), nullptr, file.Context()->url, nullptr, type));
    }
    TOutputStream& out = file.AddStream(type, encoder, std::move(k.bitstreamFilters), k.tag, task.run.threadCount);
    out.copy = k.streamCopy;
    // Only an encoder chosen by name is remembered. One chosen by the format is passed as null.
    if (!out.copy) out.encoder.SetByName(k.codecName.empty() ? nullptr : encoder);
    return {out, encoder};
}

// The language given for the stream goes to its metadata.
void SetLanguage(const std::string& language, TOutputStream& out) {
    if (!language.empty()) av_dict_set(&out.stream->metadata, "language", language.c_str(), 0);
}

// av_d2q of the sample aspect ratio that gives the display aspect at this size.
AVRational SampleAspect(double aspect, int width, int height) {
    // The ratio is aspect × height / width: 16:9 at 720×576 gives 1.4222, which av_d2q turns into
    // 64/45. With a zero dimension the picture is taken as 4:3, so aspect 4/3 gives 1. Numerator
    // and denominator stay at most 255.
    const double sar = width * height == 0 ? aspect * 3 / 4 : aspect * height / width;
    return av_d2q(sar, 255);
}

// Parses "start,end,q/start,end,q/...".
void ParseRcOverride(AVCodecContext* c, const std::string& text) {
    // Example "0,100,-150/200,300,4": frames 0 to 100 get quality factor 1.5, and frames 200 to
    // 300 get a fixed qscale of 4.
    std::vector<RcOverride> groups;
    const char* p = text.c_str();
    while (p && *p) {
        int start = 0, end = 0, q = 0;
        // Each group must start with three integers or this throws. Text after them, up to the
        // next "/", is ignored.
        if (std::sscanf(p, "%d,%d,%d", &start, &end, &q) != 3) throw FFmpegException("error parsing rc_override");
        RcOverride o{};
        o.start_frame = start;
        o.end_frame = end;
        // A positive q fixes the quantizer. Zero or a negative q is a percentage factor: -150
        // gives 1.5, and 0 gives 0.
        if (q > 0) {
            o.qscale = q;
            o.quality_factor = 1.0f;
        } else {
            o.qscale = 0;
            o.quality_factor = -q / 100.0f;
        }
        groups.push_back(o);
        p = std::strchr(p, '/');
        // When no "/" follows, the loop ends after this group.
        if (p) ++p;
    }
    // Any earlier array is freed first. The new one has room for at least one entry, while the
    // count stays at the real number of groups (0 for an empty text).
    av_freep(&c->rc_override);
    c->rc_override = static_cast<RcOverride*>(av_malloc_array(groups.size() ? groups.size() : 1, sizeof(RcOverride)));
    if (!c->rc_override) throw FFmpegException("av_mallocz fail");
    std::copy(groups.begin(), groups.end(), c->rc_override);
    c->rc_override_count = static_cast<int>(groups.size());
}

uint16_t* CopyMatrix(const TQuantMatrix& m) {
    // Room for 64 coefficients, from av_malloc, like the context's other library-freed buffers.
    auto* out = static_cast<uint16_t*>(av_malloc(sizeof(uint16_t) * 64));
    if (!out) throw FFmpegException("av_mallocz fail");
    std::copy(m.begin(), m.end(), out);
    return out;
}

// A pixel format the encoder lists (MJPEG keeps planar 4:2:0/4:2:2 when told not to be strict,
// and takes full-range formats for them when strict).
void ChoosePixelFormat(AVCodecContext* c, const AVCodec* encoder) {
    if (encoder && encoder->pix_fmts) {
        bool listed = false;
        // yuv444p asked of an encoder listing only yuv420p becomes yuv420p. MJPEG with a negative
        // strictness keeps yuv420p or yuv422p even when they are unlisted.
        for (const AVPixelFormat* p = encoder->pix_fmts; *p != AV_PIX_FMT_NONE; ++p) listed |= *p == c->pix_fmt;
        const bool mjpegKeeps = c->codec_id == AV_CODEC_ID_MJPEG && c->strict_std_compliance < 0 &&
                                (c->pix_fmt == AV_PIX_FMT_YUV420P || c->pix_fmt == AV_PIX_FMT_YUV422P);
        if (!listed && !mjpegKeeps) c->pix_fmt = encoder->pix_fmts[0];
        // Standard JPEG pictures are full range: map limited-range planar formats to theirs.
        if (c->codec_id == AV_CODEC_ID_MJPEG && c->strict_std_compliance >= 0) {
            if (c->pix_fmt == AV_PIX_FMT_YUV420P) c->pix_fmt = AV_PIX_FMT_YUVJ420P;
            if (c->pix_fmt == AV_PIX_FMT_YUV422P) c->pix_fmt = AV_PIX_FMT_YUVJ422P;
            if (c->pix_fmt == AV_PIX_FMT_YUV444P) c->pix_fmt = AV_PIX_FMT_YUVJ444P;
        }
    }
    // With no list and no request, the format falls back to yuv420p.
    if (c->pix_fmt == AV_PIX_FMT_NONE) c->pix_fmt = AV_PIX_FMT_YUV420P;
}

void SetVideoEncoding(TTaskContext& task, const TOutputSettings& s, AVPixelFormat pixelFormat, TOutputStream& out,
                      const AVCodec* encoder) {
    AVCodecContext* c = out.encoder.Context();
    // An unset or invalid rate falls back to 25 fps.
    AVRational rate = s.frameRate.num > 0 && s.frameRate.den > 0 ? s.frameRate : AVRational{25, 1};
    c->codec_id = encoder ? encoder->id : AV_CODEC_ID_NONE;
    // The store's options come before the settings below, which then overwrite the same fields.
    if (task.store) task.store->Apply(c, AVMEDIA_TYPE_VIDEO, AV_OPT_FLAG_ENCODING_PARAM | AV_OPT_FLAG_VIDEO_PARAM);
    // The rate EncoderFrameRate returns is what the codec, the stream and the time base use: 25/1
    // gives a time base of 1/25.
    rate = EncoderFrameRate(encoder, rate, s.forceFps);
    c->time_base = av_inv_q(rate);
    c->framerate = rate;
    out.stream->avg_frame_rate = rate;
    c->width = s.frameWidth;
    c->height = s.frameHeight;
    out.stream->sample_aspect_ratio = c->sample_aspect_ratio =
        SampleAspect(s.frameAspectRatio, s.frameWidth, s.frameHeight);
    c->pix_fmt = pixelFormat;
    ChoosePixelFormat(c, encoder);
    // A GOP of 0 makes every frame a key frame.
    if (s.intraOnly) c->gop_size = 0;
    // Fixed quality is set in lambda units: qscale 4 sets global_quality to 4 × FF_QP2LAMBDA.
    // sameq alone sets the flag with qscale's value, which may be 0.
    if (s.qscale != 0 || s.sameq) {
        c->flags |= AV_CODEC_FLAG_QSCALE;
        c->global_quality = static_cast<int>(FF_QP2LAMBDA * s.qscale);
    }
    if (s.intraMatrix) c->intra_matrix = CopyMatrix(*s.intraMatrix);
    if (s.interMatrix) c->inter_matrix = CopyMatrix(*s.interMatrix);
    if (s.rcOverride) ParseRcOverride(c, *s.rcOverride);
    // Without an explicit occupancy, the buffer starts three quarters full: a 1835008-bit buffer
    // starts at 1376256 bits.
    if (!c->rc_initial_buffer_occupancy) c->rc_initial_buffer_occupancy = c->rc_buffer_size * 3 / 4;
    // The setting counts DC bits from 8: 8 gives 0, and 10 gives 2.
    c->intra_dc_precision = s.intraDcPrecision - 8;
    if (s.psnr) c->flags |= AV_CODEC_FLAG_PSNR;
    // Only passes 1 and 2 set a two-pass flag. Any other value sets neither.
    if (s.pass == 1) c->flags |= AV_CODEC_FLAG_PASS1;
    if (s.pass == 2) c->flags |= AV_CODEC_FLAG_PASS2;
}

void NewVideoStream(TTaskContext& task, TOutputSettings& s, TStreamKindSettings& kind, TOutputFile& file) {
    // Read once and reset, so the pixel format goes to this video stream only, and later ones
    // start from none.
    const AVPixelFormat pixelFormat = s.pixelFormat;
    s.pixelFormat = AV_PIX_FMT_NONE;
    const auto [out, encoder] = AddStream(task, file, kind, AVMEDIA_TYPE_VIDEO, FF_COMPLIANCE_NORMAL);
    AVCodecContext* c = out.encoder.Context();
    AVCodecContext* storeVideo = task.store ? task.store->CodecContext(AVMEDIA_TYPE_VIDEO) : nullptr;
    // Values 1 and 3 force a global header, and 0 follows the format's AVFMT_GLOBALHEADER. Values
    // with bit 2 also ask for headers in the stream. Each flag is mirrored on the store's video
    // context.
    if ((s.videoGlobalHeader & 1) || (s.videoGlobalHeader == 0 && (file.Format()->flags & AVFMT_GLOBALHEADER))) {
        c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        if (storeVideo) storeVideo->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    }
    if (s.videoGlobalHeader & 2) {
        c->flags2 |= AV_CODEC_FLAG2_LOCAL_HEADER;
        if (storeVideo) storeVideo->flags2 |= AV_CODEC_FLAG2_LOCAL_HEADER;
    }
    // A copy carries only the aspect, since nothing is encoded for it.
    if (out.copy)
        out.stream->sample_aspect_ratio = c->sample_aspect_ratio =
            SampleAspect(s.frameAspectRatio, s.frameWidth, s.frameHeight);
    else
        SetVideoEncoding(task, s, pixelFormat, out, encoder);
}

// The sample format and rate nearest to the settings that the encoder takes.
void FitAudioEncoder(TTaskContext& task, AVCodecContext* c, const AVCodec* encoder) {
    if (encoder && encoder->sample_fmts) {
        bool listed = false;
        // An unlisted sample format becomes the encoder's first.
        for (const AVSampleFormat* p = encoder->sample_fmts; *p != AV_SAMPLE_FMT_NONE; ++p) listed |= *p == c->sample_fmt;
        if (!listed) c->sample_fmt = encoder->sample_fmts[0];
    }
    if (encoder && encoder->supported_samplerates) {
        // The nearest listed rate wins, and the first listed wins a tie: 22050 asked of 48000,
        // 44100 and 32000 gives 32000. The list ends at 0.
        int best = encoder->supported_samplerates[0];
        for (const int* r = encoder->supported_samplerates; *r; ++r)
            if (std::abs(*r - c->sample_rate) < std::abs(best - c->sample_rate)) best = *r;
        if (best != c->sample_rate) {
            TFFLogger::Instance().LogFmt(task.sender, llWarning,
                                         "Requested sampling rate unsupported using closest supported (%d)", best);
            c->sample_rate = best;
        }
    }
}

// AAC and Opus code 5.0 and 5.1 natively only with the back speakers: the side variants (what AC-3
// and DTS sources carry) would become an AAC layout that no MP4 reader names ("unknown"), or an
// Opus encoder that refuses to open. They are the same speakers: the resampler moves side to back.
void UseNativeSurroundLayout(AVCodecContext* c) {
    if (c->codec_id != AV_CODEC_ID_AAC && c->codec_id != AV_CODEC_ID_OPUS) return;
    const AVChannelLayout side51 = AV_CHANNEL_LAYOUT_5POINT1, side50 = AV_CHANNEL_LAYOUT_5POINT0;
    if (!av_channel_layout_compare(&c->ch_layout, &side51)) {
        // The old layout is released before it is replaced, as it may own a custom channel map.
        av_channel_layout_uninit(&c->ch_layout);
        c->ch_layout = AV_CHANNEL_LAYOUT_5POINT1_BACK;
    } else if (!av_channel_layout_compare(&c->ch_layout, &side50)) {
        av_channel_layout_uninit(&c->ch_layout);
        c->ch_layout = AV_CHANNEL_LAYOUT_5POINT0_BACK;
    }
}

void NewAudioStream(TTaskContext& task, const TOutputSettings& s, TStreamKindSettings& kind, TOutputFile& file) {
    AVCodecContext* storeAudio = task.store ? task.store->CodecContext(AVMEDIA_TYPE_AUDIO) : nullptr;
    // Strictness follows the store's audio context when there is one.
    const int strictness = storeAudio ? storeAudio->strict_std_compliance : FF_COMPLIANCE_NORMAL;
    const auto [out, encoder] = AddStream(task, file, kind, AVMEDIA_TYPE_AUDIO, strictness);
    AVCodecContext* c = out.encoder.Context();
    if (file.Format()->flags & AVFMT_GLOBALHEADER) {
        c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        if (storeAudio) storeAudio->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    }
    // The context's layout is released before either branch sets a new one.
    av_channel_layout_uninit(&c->ch_layout);
    if (out.copy) {
        // A copy stream gets only a default layout for the channel count, plus the sample rate.
        av_channel_layout_default(&c->ch_layout, s.audioChannels);
        c->sample_rate = s.audioSampleRate;
        return;
    }
    if (task.store) task.store->Apply(c, AVMEDIA_TYPE_AUDIO, AV_OPT_FLAG_ENCODING_PARAM | AV_OPT_FLAG_AUDIO_PARAM);
    c->codec_id = encoder ? encoder->id : AV_CODEC_ID_NONE;
    // Any quality above -99999 turns on fixed-quality sound, in lambda units.
    if (s.audioQuality > -99999) {
        c->flags |= AV_CODEC_FLAG_QSCALE;
        c->global_quality = static_cast<int>(FF_QP2LAMBDA * s.audioQuality);
    }
    const uint64_t mask = static_cast<uint64_t>(s.inputChannelLayout);
    // A source mask is used only when its channel count matches. A stereo mask with 2 channels is
    // kept, but with 6 channels the default layout for 6 is used.
    if (mask && av_popcount64(mask) == s.audioChannels)
        av_channel_layout_from_mask(&c->ch_layout, mask);
    else
        av_channel_layout_default(&c->ch_layout, s.audioChannels);
    UseNativeSurroundLayout(c);
    c->sample_fmt = s.sampleFormat;
    c->sample_rate = s.audioSampleRate;
    // Fitted after the layout and formats above, so the encoder's lists decide the final sample
    // format and rate.
    FitAudioEncoder(task, c, encoder);
    // The DV muxer takes stereo 16-bit sound at 32, 44.1 or 48 kHz only.
    if (file.IsFormat("dv")) {
        av_channel_layout_uninit(&c->ch_layout);
        c->ch_layout = AV_CHANNEL_LAYOUT_STEREO;
        // Any other rate, even one the encoder fitted, becomes 48000: 22050 gives 48000.
        if (c->sample_rate != 32000 && c->sample_rate != 44100) c->sample_rate = 48000;
    }
    // The time base is one tick per sample. A zero rate gets 1/1 instead of an invalid time base.
    c->time_base = AVRational{1, c->sample_rate > 0 ? c->sample_rate : 1};
}

void NewSubtitleStream(TTaskContext& task, TStreamKindSettings& kind, TOutputFile& file) {
    const auto [out, encoder] = AddStream(task, file, kind, AVMEDIA_TYPE_SUBTITLE, FF_COMPLIANCE_NORMAL);
    // A copied subtitle stream needs no encoder setup.
    if (out.copy) return;
    AVCodecContext* c = out.encoder.Context();
    c->codec_id = encoder ? encoder->id : AV_CODEC_ID_NONE;
    if (task.store)
        task.store->Apply(c, AVMEDIA_TYPE_SUBTITLE, AV_OPT_FLAG_ENCODING_PARAM | AV_OPT_FLAG_SUBTITLE_PARAM);
}

}  // namespace

void NewOutputStream(TTaskContext& task, TOutputSettings& next, TOutputFile& file, AVMediaType type) {
    // Checked before TakeKind, so an invalid type leaves the pending settings untouched.
    if (type != AVMEDIA_TYPE_VIDEO && type != AVMEDIA_TYPE_AUDIO && type != AVMEDIA_TYPE_SUBTITLE)
        throw FFmpegException("invalid codec_type");
    // Taken before the stream is made, so the part goes with it even when making the stream
    // throws.
    TStreamKindSettings kind = TakeKind(next, type);
    switch (type) {
        case AVMEDIA_TYPE_VIDEO: NewVideoStream(task, next, kind, file); break;
        case AVMEDIA_TYPE_AUDIO: NewAudioStream(task, next, kind, file); break;
        default: NewSubtitleStream(task, kind, file); break;
    }
    // The stream just added is last in the list, since AddStream appends it.
    SetLanguage(kind.language, *file.Streams().back());
}
