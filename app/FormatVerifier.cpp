// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/FormatVerifier.h"

#include <algorithm>
#include <cstdio>

#include "app/FormatTargets.h"
#include "base/AVPtr.h"
#include "probe/AVProbe.h"

extern "C" {
#include <libavutil/pixdesc.h>
}

namespace {

// Formats into a 512-byte buffer; snprintf cuts a longer message short instead of overrunning it.
std::string Text(const char* format, auto... args) {
    char buf[512];
    std::snprintf(buf, sizeof buf, format, args...);
    return buf;
}

std::string Str(std::string_view v) { return std::string(v); }

// 1 Baseline (also constrained), 2 Main and Extended, 3 High, 4 the high-bit-depth and 4:2:2/4:4:4 ones.
int ProfileRank(int profile) {
    // The constrained flag is masked off, so Constrained Baseline ranks as Baseline. Any profile
    // not listed ranks 4, above every target rank.
    switch (profile & ~FF_PROFILE_H264_CONSTRAINED) {
        case FF_PROFILE_H264_BASELINE: return 1;
        case FF_PROFILE_H264_MAIN:
        case FF_PROFILE_H264_EXTENDED: return 2;
        case FF_PROFILE_H264_HIGH: return 3;
        default: return 4;
    }
}

// Anything other than Baseline or Main ranks as High (3). CheckH264 returns before using this for
// None.
int RankOf(TH264Profile p) { return p == TH264Profile::Baseline ? 1 : p == TH264Profile::Main ? 2 : 3; }

// Levels are stored times ten: 31 gives "3.1" and 40 gives "4.0".
std::string LevelText(int level) { return Text("%d.%d", level / 10, level % 10); }

bool IsHdrTransfer(int trc) { return trc == AVCOL_TRC_SMPTE2084 || trc == AVCOL_TRC_ARIB_STD_B67; }

// What reading the video packets tells: reordering (B-pictures), the average bit rate and
// whether a buffer of kDeviceBufferSeconds at `maxKbps` runs dry.
struct TPacketFacts {
    bool reordered = false;
    double kbps = 0;
    bool bufferRunsDry = false;
};

// The device's buffer is modelled as a bucket that starts full at maxKbps * 1000 *
// kDeviceBufferSeconds bits. Before each video packet it refills at the ceiling for the time since
// the previous packet's decoding time, capped at full. It then loses the packet's bits, and any
// drop below zero marks an overrun. Example: at 1000 kbit/s, packets 0.04 s apart refill 40000
// bits between them.
TPacketFacts ReadVideoPackets(AVFormatContext* ctx, int index, int maxKbps) {
    TPacketFacts f;
    av::PacketPtr pkt(av_packet_alloc());
    // Without a packet the facts stay at their defaults: no reordering, 0 kbit/s and no overrun.
    if (!pkt) return f;
    const AVStream* st = ctx->streams[index];
    const double tb = av_q2d(st->time_base);
    // A row whose ceiling is 0 gives a rate of 0, which turns the buffer model off further down.
    const double rate = maxKbps * 1000.0, size = rate * kDeviceBufferSeconds;
    double fullness = size, lastArrival = 0;
    bool started = false;
    int64_t bytes = 0, first = AV_NOPTS_VALUE, end = AV_NOPTS_VALUE, highest = AV_NOPTS_VALUE;
    while (av_read_frame(ctx, pkt.get()) >= 0) {
        if (pkt->stream_index == index) {
            bytes += pkt->size;
            const int64_t t = pkt->pts != AV_NOPTS_VALUE ? pkt->pts : pkt->dts;
            if (t != AV_NOPTS_VALUE) {
                // A presentation time below the highest one seen so far means pictures arrive out
                // of display order, which B-pictures cause.
                if (pkt->pts != AV_NOPTS_VALUE && highest != AV_NOPTS_VALUE && pkt->pts < highest) f.reordered = true;
                if (pkt->pts != AV_NOPTS_VALUE) highest = std::max(highest == AV_NOPTS_VALUE ? pkt->pts : highest, pkt->pts);
                first = first == AV_NOPTS_VALUE ? t : std::min(first, t);
                // The span ends at the latest timestamp plus that packet's duration; a negative
                // duration counts as 0.
                end = std::max(end == AV_NOPTS_VALUE ? t : end, t + std::max<int64_t>(pkt->duration, 0));
            }
            // The decoder takes each picture at its decoding time.
            const int64_t d = pkt->dts != AV_NOPTS_VALUE ? pkt->dts : t;
            if (rate > 0 && d != AV_NOPTS_VALUE) {
                const double at = d * tb;
                // The first packet adds nothing, because the bucket starts full.
                if (started) fullness = std::min(size, fullness + rate * std::max(0.0, at - lastArrival));
                started = true;
                lastArrival = at;
                fullness -= pkt->size * 8.0;
                if (fullness < 0) f.bufferRunsDry = true;
            }
        }
        // Every packet read is released, including packets of the other streams.
        av_packet_unref(pkt.get());
    }
    // The average runs over the span from the earliest timestamp to the latest end. For example,
    // 500000 bytes over 4 s give 1000 kbit/s. A stream without timestamps or with a zero span
    // keeps 0.
    const double seconds = first != AV_NOPTS_VALUE ? (end - first) * tb : 0;
    if (seconds > 0) f.kbps = bytes * 8.0 / seconds / 1000.0;
    return f;
}

void CheckH264(const TVideoTarget& v, const AVCodecParameters* par, double fps, std::vector<std::string>& broken) {
    // A row without an H.264 profile sets no H.264 limits, so nothing here applies.
    if (v.profile == TH264Profile::None) return;
    const char* name = avcodec_profile_name(AV_CODEC_ID_H264, par->profile);
    // An unknown profile is not reported.
    if (par->profile != FF_PROFILE_UNKNOWN && ProfileRank(par->profile) > RankOf(v.profile))
        broken.push_back(Text("H.264 profile %s is above the device's %s", name ? name : "?",
                              Str(H264ProfileName(v.profile)).c_str()));
    // A level of 0 or below is unknown, so neither level check runs.
    if (par->level <= 0) return;
    if (par->level > v.level)
        broken.push_back(Text("H.264 level %s is above the device's %s", LevelText(par->level).c_str(),
                              LevelText(v.level).c_str()));
    // H264LevelFor returns 0 when no level holds the picture at that rate, which the message
    // reports as needing more than 5.2.
    const int needed = H264LevelFor(par->width, par->height, fps);
    if (needed == 0 || needed > par->level)
        broken.push_back(Text("H.264 level %s does not hold %dx%d at %.3g fps (needs %s)", LevelText(par->level).c_str(),
                              par->width, par->height, fps, needed ? LevelText(needed).c_str() : "more than 5.2"));
}

void CheckColour(const TVideoTarget& v, const AVCodecParameters* par, std::vector<std::string>& broken) {
    // Ten-bit here means more than 8 bits in the first component. A pixel format without a
    // descriptor counts as 8-bit.
    const bool tenBit = [&] {
        const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(par->format));
        return d && d->comp[0].depth > 8;
    }();
    // A PQ or HLG transfer passes only when the row keeps HDR pictures and the pixels really are
    // deeper than 8 bits.
    if (IsHdrTransfer(par->color_trc) && (!v.hdr || !tenBit))
        broken.push_back(Text("HDR transfer %s in pictures the device shows as SDR", av_color_transfer_name(par->color_trc)));
    // The codecs that carry colour tags must say what they hold.
    static constexpr AVCodecID kTagged[] = {AV_CODEC_ID_H264, AV_CODEC_ID_HEVC, AV_CODEC_ID_AV1, AV_CODEC_ID_VP9};
    // Codecs outside these four are not checked for colour tags.
    if (std::find(std::begin(kTagged), std::end(kTagged), par->codec_id) == std::end(kTagged)) return;
    if (par->color_primaries == AVCOL_PRI_UNSPECIFIED || par->color_trc == AVCOL_TRC_UNSPECIFIED ||
        par->color_space == AVCOL_SPC_UNSPECIFIED)
        broken.push_back(Text("colour tags missing (primaries %s, transfer %s, matrix %s)",
                              av_color_primaries_name(par->color_primaries), av_color_transfer_name(par->color_trc),
                              av_color_space_name(par->color_space)));
}

void CheckVideo(const TVideoTarget& v, AVFormatContext* ctx, int index, std::vector<std::string>& broken) {
    const AVStream* st = ctx->streams[index];
    const AVCodecParameters* par = st->codecpar;
    const char* codec = avcodec_get_name(par->codec_id);
    // In a sound-only row any picture stream is wrong, and no other video check runs for it.
    if (v.codecs.empty()) {
        broken.push_back(Text("a %s picture stream in a sound-only format", codec));
        return;
    }
    if (!ListHas(v.codecs, codec))
        broken.push_back(Text("video codec %s is not one the device plays (%s)", codec, Str(v.codecs).c_str()));
    if (par->width > v.maxWidth || par->height > v.maxHeight)
        broken.push_back(Text("picture %dx%d is larger than the device's %dx%d", par->width, par->height, v.maxWidth,
                              v.maxHeight));
    // The average rate is preferred, with r_frame_rate as the fallback. A rate with a zero
    // numerator or denominator gives an fps of 0, which passes the rate check.
    const AVRational rate = st->avg_frame_rate.num > 0 && st->avg_frame_rate.den > 0 ? st->avg_frame_rate : st->r_frame_rate;
    const double fps = rate.num > 0 && rate.den > 0 ? av_q2d(rate) : 0;
    // A margin of 0.01 lets a stored rate such as 30.005 pass against a ceiling of 30.
    if (fps > v.maxFps + 0.01) broken.push_back(Text("frame rate %.3g is above the device's %d", fps, v.maxFps));
    const char* pixelFormat = av_get_pix_fmt_name(static_cast<AVPixelFormat>(par->format));
    // JPEG-range formats count as allowed only for an MJPEG stream.
    const std::string pixelFormats = PixelFormatsFor(v, par->codec_id == AV_CODEC_ID_MJPEG);
    if (!pixelFormat || !ListHas(pixelFormats, pixelFormat))
        broken.push_back(Text("pixel format %s is not one the device takes (%s)", pixelFormat ? pixelFormat : "unknown",
                              pixelFormats.c_str()));
    // When the rate is unknown, the row's highest rate stands in for the level a picture needs.
    if (par->codec_id == AV_CODEC_ID_H264) CheckH264(v, par, fps > 0 ? fps : v.maxFps, broken);
    CheckColour(v, par, broken);

    // Reading the packets walks the file to its end, so it comes after every check that needs only
    // the stream's parameters.
    const TPacketFacts packets = ReadVideoPackets(ctx, index, v.maxKbps);
    // A decoder delay from the stream's parameters counts as B-pictures even when no reordering
    // was seen in the timestamps.
    if (!v.bFrames && (packets.reordered || par->video_delay > 0))
        broken.push_back("B-pictures, which the device does not decode");
    if (packets.bufferRunsDry)
        broken.push_back(Text("video bit rate %.0f kbit/s overruns the device's %d kbit/s with a %g s buffer",
                              packets.kbps, v.maxKbps, kDeviceBufferSeconds));
}

void CheckAudio(const TAudioTarget& a, const AVCodecParameters* par, std::vector<std::string>& broken) {
    const char* codec = avcodec_get_name(par->codec_id);
    if (!ListHas(a.codecs, codec)) {
        broken.push_back(Text("sound codec %s is not one the device plays (%s)", codec, Str(a.codecs).c_str()));
        return;
    }
    if (par->codec_id == AV_CODEC_ID_AAC && par->profile != FF_PROFILE_UNKNOWN && par->profile != FF_PROFILE_AAC_LOW) {
        const char* name = avcodec_profile_name(AV_CODEC_ID_AAC, par->profile);
        broken.push_back(Text("AAC profile %s, the device plays AAC-LC", name ? name : "?"));
    }
    if (par->ch_layout.nb_channels > a.maxChannels)
        broken.push_back(Text("%d sound channels, the device takes %d at most", par->ch_layout.nb_channels, a.maxChannels));
    if (!ListHas(a.sampleRates, std::to_string(par->sample_rate)))
        broken.push_back(Text("sample rate %d Hz is not one the device takes (%s)", par->sample_rate,
                              Str(a.sampleRates).c_str()));
}

}  // namespace

// Returns one text per rule the file breaks, and an empty list when it meets its row. An unknown
// code or an unreadable file gives a single message and stops.
std::vector<std::string> VerifyOutput(int code, const std::string& fileName) {
    const TFormatTarget* target = FormatTargetOf(code);
    if (!target) return {Text("format %d has no row in the target table", code)};
    TAVProbe probe;
    if (!probe.LoadFile(fileName)) return {"cannot read the file: " + probe.LastErrorMessage()};
    AVFormatContext* ctx = probe.Context();
    std::vector<std::string> broken;
    const std::string container = ctx->iformat ? ctx->iformat->name : "";
    if (container != target->container)
        broken.push_back(Text("container %s, the format needs %s", container.c_str(), Str(target->container).c_str()));
    int video = -1;
    for (unsigned i = 0; i < ctx->nb_streams; ++i) {
        const AVStream* st = ctx->streams[i];
        // Attached pictures such as cover art are skipped, so they are never taken as the video
        // stream.
        if (st->disposition & AV_DISPOSITION_ATTACHED_PIC) continue;
        // Only the first video stream is checked, while every audio stream is checked against the
        // row.
        if (st->codecpar->codec_type == AVMEDIA_TYPE_VIDEO && video < 0) video = static_cast<int>(i);
        if (st->codecpar->codec_type == AVMEDIA_TYPE_AUDIO) CheckAudio(target->audio, st->codecpar, broken);
    }
    if (video >= 0) CheckVideo(target->video, ctx, video, broken);
    return broken;
}
