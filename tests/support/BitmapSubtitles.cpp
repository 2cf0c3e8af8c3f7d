// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/BitmapSubtitles.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "support/TestMedia.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace testmedia {

namespace {

// Builds Matroska test sources with a DVD picture subtitle track. WriteSubtitleTrack encodes a
// solid bar bitmap, or fixed junk bytes, into one packet with libavcodec and writes it with
// libavformat. SourceWith then joins that track to a generated picture and sound through
// GeneratedOnce. BitmapSubtitleBox scales the bar's canvas rectangle to the 320x240 picture with
// integer division.
constexpr int kCanvasWidth = 720, kCanvasHeight = 576;
// The bar on the canvas: scaled by 320/720 and 240/576 it covers x 80..240, y 175..200.
constexpr int kBarX = 180, kBarY = 420, kBarWidth = 360, kBarHeight = 60;

// A subtitle-only Matroska file: one DVD subtitle track on the canvas, from 1 s to 2 s. `broken`:
// packets of bytes no decoder reads as a subtitle instead of the coded bar.
bool WriteSubtitleTrack(const std::string& path, bool broken) {
    // With no encoder, the function returns before allocating anything.
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_DVD_SUBTITLE);
    if (!codec) return false;
    AVCodecContext* enc = avcodec_alloc_context3(codec);
    enc->width = kCanvasWidth;
    enc->height = kCanvasHeight;
    // Millisecond time base, the same as the stream's below, so a timestamp of 1000 means 1 s.
    enc->time_base = {1, 1000};
    // Each later step runs only if every earlier one succeeded. The cleanup at the end handles
    // whatever was allocated.
    bool ok = avcodec_open2(enc, codec, nullptr) >= 0;
    AVFormatContext* oc = nullptr;
    ok = ok && avformat_alloc_output_context2(&oc, nullptr, "matroska", path.c_str()) >= 0;
    AVStream* st = ok ? avformat_new_stream(oc, nullptr) : nullptr;
    ok = st && avcodec_parameters_from_context(st->codecpar, enc) >= 0;
    if (ok) {
        st->time_base = {1, 1000};
        av_dict_set(&st->metadata, "language", "eng", 0);
        ok = avio_open(&oc->pb, path.c_str(), AVIO_FLAG_WRITE) >= 0 && avformat_write_header(oc, nullptr) >= 0;
    }
    std::vector<uint8_t> coded(1 << 16);
    int size = 0;
    if (ok && !broken) {
        // Every pixel uses palette index 1, so the bar is one solid colour.
        std::vector<uint8_t> pixels(kBarWidth * kBarHeight, 1);  // colour 1 everywhere: the bar
        uint32_t palette[4] = {0x00000000, 0xFFFFFFFF, 0xFF000000, 0xFF808080};  // ARGB
        AVSubtitleRect rect{};
        rect.type = SUBTITLE_BITMAP;
        rect.x = kBarX;
        rect.y = kBarY;
        rect.w = kBarWidth;
        rect.h = kBarHeight;
        rect.nb_colors = 4;
        rect.data[0] = pixels.data();
        rect.linesize[0] = kBarWidth;
        // The second data plane holds the palette for the colour indices.
        rect.data[1] = reinterpret_cast<uint8_t*>(palette);
        AVSubtitleRect* rects[1] = {&rect};
        AVSubtitle sub{};
        sub.num_rects = 1;
        sub.rects = rects;
        sub.start_display_time = 0;
        sub.end_display_time = 1000;
        // pts is in AV_TIME_BASE microseconds, so 1000000 is 1 s. The display times are
        // milliseconds after it, so the bar shows from 1 s to 2 s.
        sub.pts = 1000000;
        // The encoder returns the number of bytes written, or a negative error; both zero and
        // negative count as failure.
        size = avcodec_encode_subtitle(enc, coded.data(), static_cast<int>(coded.size()), &sub);
        ok = size > 0;
    } else if (ok) {
        for (size_t i = 0; i < 64; ++i) coded[i] = static_cast<uint8_t>(0xA5 ^ (i * 37));
        coded[0] = 0;
        coded[1] = 64;  // a whole packet by its length, holding no control sequence that makes sense
        size = 64;
    }
    if (ok) {
        AVPacket* packet = av_packet_alloc();
        packet->data = coded.data();
        packet->size = size;
        packet->stream_index = 0;
        // In the stream's 1/1000 time base, the packet starts at 1 s and lasts 1 s.
        packet->pts = packet->dts = 1000;
        packet->duration = 1000;
        packet->flags |= AV_PKT_FLAG_KEY;
        ok = av_write_frame(oc, packet) >= 0 && av_write_trailer(oc) >= 0;
        // The packet only borrows the vector's bytes. Its data pointer is cleared before the
        // packet is freed.
        packet->data = nullptr;
        av_packet_free(&packet);
    }
    // The output context may exist even if writing failed partway, so it is closed and freed
    // whenever it was allocated.
    if (oc) {
        avio_closep(&oc->pb);
        avformat_free_context(oc);
    }
    avcodec_free_context(&enc);
    return ok;
}

// EXPECT rather than ASSERT: a failed write is recorded, and the source is still requested. Input
// 0 is the blue picture, input 1 the tone and input 2 the track. -c:s copy passes the DVD packets
// through unchanged.
std::string SourceWith(const std::string& name, bool broken) {
    const std::string track = TempDir() + "/track.mkv";
    EXPECT_TRUE(WriteSubtitleTrack(track, broken)) << name;
    return GeneratedOnce(name,
                         "-f lavfi -i color=c=blue:s=320x240:r=25:d=3 -f lavfi -i sine=frequency=440:sample_rate=44100:duration=3 "
                         "-i " + Quote(track) +
                             " -map 0 -map 1 -map 2 -c:v libx264 -preset ultrafast -pix_fmt yuv420p -c:a aac -c:s copy");
}

}  // namespace

TSubtitleBox BitmapSubtitleBox() {
    // Integer division truncates, and x1 and y1 come from the bar's far edges, so they lie just
    // past the bar.
    return {kBarX * 320 / kCanvasWidth, kBarY * 240 / kCanvasHeight, (kBarX + kBarWidth) * 320 / kCanvasWidth,
            (kBarY + kBarHeight) * 240 / kCanvasHeight};
}

std::string BitmapSubtitleSource() { return SourceWith("bitmapsubs.mkv", false); }

std::string BrokenBitmapSubtitleSource() { return SourceWith("brokensubs.mkv", true); }

}  // namespace testmedia
