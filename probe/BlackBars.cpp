#include "probe/BlackBars.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "base/AVPtr.h"
#include "base/FFUtils.h"
#include "base/PictureRotator.h"
#include "base/UnicodeProtocol.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
}

namespace {

// Pictures looked at from each seek point on, so that one dark picture alone does not decide a point.
constexpr int kPicturesPerPoint = 2;
// Seeking lands on the key picture before a point; at most this many pictures are decoded on the
// way to the point itself (a file with few key pictures would otherwise be sampled at its start).
constexpr int kMaxPicturesToPoint = 300;
// Black is what lies below this share of the brightest value (24 of 255 for 8-bit pictures).
constexpr const char* kDetectFilterArgs = "limit=0.094:round=2:reset=1";

// buffer -> (turn upright) -> cropdetect -> buffersink, made for the first picture's size and format.
class TDetectGraph {
public:
    bool Matches(const AVFrame* f) const {
        return graph_ && f->width == width_ && f->height == height_ && f->format == format_;
    }

    bool Build(const AVFrame* f, int turnDegrees) {
        graph_.reset(avfilter_graph_alloc());
        if (!graph_) return false;
        width_ = f->width, height_ = f->height, format_ = f->format;
        const std::string args =
            Format("video_size=%dx%d:pix_fmt=%d:time_base=1/%d:pixel_aspect=1/1", width_, height_, format_, AV_TIME_BASE);
        AVFilterContext* detect = nullptr;
        if (avfilter_graph_create_filter(&source_, avfilter_get_by_name("buffer"), "src", args.c_str(), nullptr,
                                         graph_.get()) < 0 ||
            avfilter_graph_create_filter(&detect, avfilter_get_by_name("cropdetect"), "detect", kDetectFilterArgs,
                                         nullptr, graph_.get()) < 0 ||
            avfilter_graph_create_filter(&sink_, avfilter_get_by_name("buffersink"), "out", nullptr, nullptr,
                                         graph_.get()) < 0) {
            graph_.reset();
            return false;
        }
        AVFilterContext* last = source_;
        if (!AppendTurnFilters(graph_.get(), last, turnDegrees) || avfilter_link(last, 0, detect, 0) < 0 ||
            avfilter_link(detect, 0, sink_, 0) < 0 || avfilter_graph_config(graph_.get(), nullptr) < 0) {
            graph_.reset();
            return false;
        }
        return true;
    }

    // The picture as cropdetect sees it (upright), with its found bounds in the metadata.
    bool Run(AVFrame* in, AVFrame* out) {
        av_frame_unref(out);
        return av_buffersrc_add_frame_flags(source_, in, AV_BUFFERSRC_FLAG_KEEP_REF) >= 0 &&
               av_buffersink_get_frame(sink_, out) >= 0;
    }

private:
    av::FilterGraphPtr graph_;
    AVFilterContext* source_ = nullptr;  // owned by graph_
    AVFilterContext* sink_ = nullptr;    // owned by graph_
    int width_ = 0, height_ = 0, format_ = -1;
};

int MetadataInt(const AVFrame* f, const char* key, bool& ok) {
    const AVDictionaryEntry* e = av_dict_get(f->metadata, key, nullptr, 0);
    if (!e) {
        ok = false;
        return 0;
    }
    return std::atoi(e->value);
}

// The thinnest margins seen so far; a picture with nothing brighter than black counts for nothing.
struct TThinnest {
    int top = INT_MAX, bottom = INT_MAX, left = INT_MAX, right = INT_MAX;
    int width = 0, height = 0;
    bool any = false;

    void Add(const AVFrame* f) {
        bool ok = true;
        const int x1 = MetadataInt(f, "lavfi.cropdetect.x1", ok), x2 = MetadataInt(f, "lavfi.cropdetect.x2", ok);
        const int y1 = MetadataInt(f, "lavfi.cropdetect.y1", ok), y2 = MetadataInt(f, "lavfi.cropdetect.y2", ok);
        if (!ok || x2 < x1 || y2 < y1) return;  // dark all over: a fade
        width = f->width, height = f->height;
        top = std::min(top, y1);
        bottom = std::min(bottom, f->height - 1 - y2);
        left = std::min(left, x1);
        right = std::min(right, f->width - 1 - x2);
        any = true;
    }

    // Even margins (rounded towards the picture's edge, so no picture is cut) within the picture.
    TBlackBars Bars() const {
        TBlackBars b;
        if (!any) return b;
        auto even = [](int v) { return std::max(0, v) / 2 * 2; };
        b = {even(top), even(bottom), even(left), even(right), width, height};
        if (b.Top + b.Bottom >= height) b.Top = b.Bottom = 0;
        if (b.Left + b.Right >= width) b.Left = b.Right = 0;
        return b;
    }
};

class TSampler {
public:
    TSampler(AVFormatContext* ic, AVCodecContext* dec, int streamIndex, int turn)
        : ic_(ic), dec_(dec), streamIndex_(streamIndex), turn_(turn) {}

    // Decodes from the current read position and adds `count` pictures from `fromPts` (the stream's
    // time base; AV_NOPTS_VALUE: at once) on to `thinnest`.
    void Sample(int count, int64_t fromPts, TThinnest& thinnest) {
        int got = 0, passed = 0;
        bool draining = false;
        while (got < count) {
            const int r = avcodec_receive_frame(dec_, picture_.get());
            if (r == 0) {
                ++decoded_;
                const int64_t pts = picture_->best_effort_timestamp;
                if (fromPts != AV_NOPTS_VALUE && pts != AV_NOPTS_VALUE && pts < fromPts && ++passed < kMaxPicturesToPoint) {
                    av_frame_unref(picture_.get());
                    continue;
                }
                ++got;
                if ((graph_.Matches(picture_.get()) || graph_.Build(picture_.get(), turn_)) &&
                    graph_.Run(picture_.get(), detected_.get()))
                    thinnest.Add(detected_.get());
                av_frame_unref(picture_.get());
                continue;
            }
            if (r != AVERROR(EAGAIN) || draining) return;
            const int read = av_read_frame(ic_, packet_.get());
            if (read < 0) {
                draining = true;
                avcodec_send_packet(dec_, nullptr);
                continue;
            }
            if (packet_->stream_index == streamIndex_) avcodec_send_packet(dec_, packet_.get());
            av_packet_unref(packet_.get());
        }
    }

    int Decoded() const { return decoded_; }

private:
    int decoded_ = 0;
    AVFormatContext* ic_;
    AVCodecContext* dec_;
    int streamIndex_;
    int turn_;
    TDetectGraph graph_;
    av::FramePtr picture_ = av::MakeFrame();
    av::FramePtr detected_ = av::MakeFrame();
    av::PacketPtr packet_ = av::MakePacket();
};

}  // namespace

TBlackBarsResult DetectBlackBars(const std::string& fileName, int seekPoints) {
    TBlackBarsResult result;
    auto fail = [&](const std::string& why) {
        result.Error = "Cannot detect black bars in \"" + fileName + "\": " + why;
        return result;
    };
    AVFormatContext* raw = nullptr;
    if (const int r = OpenInputFile(&raw, fileName, nullptr, nullptr); r < 0) return fail(LibraryErrorMessage(r));
    av::InputContextPtr ic(raw);
    {
        std::lock_guard<std::mutex> lock(CodecLock());
        if (avformat_find_stream_info(ic.get(), nullptr) < 0) return fail("the file's streams cannot be read");
    }
    const AVCodec* codec = nullptr;
    const int index = av_find_best_stream(ic.get(), AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
    if (index < 0 || !codec) return fail("it has no picture this program can decode");
    AVStream* st = ic->streams[index];
    av::CodecContextPtr dec(avcodec_alloc_context3(codec));
    if (!dec || avcodec_parameters_to_context(dec.get(), st->codecpar) < 0) return fail("out of memory");
    dec->thread_count = 0;
    {
        std::lock_guard<std::mutex> lock(CodecLock());
        if (avcodec_open2(dec.get(), codec, nullptr) < 0) return fail("its picture decoder cannot be opened");
    }
    for (unsigned i = 0; i < ic->nb_streams; ++i)
        if (static_cast<int>(i) != index) ic->streams[i]->discard = AVDISCARD_ALL;

    TSampler sampler(ic.get(), dec.get(), index, DisplayRotation(st));
    TThinnest thinnest;
    const int64_t duration = ic->duration;
    const int64_t start = ic->start_time != AV_NOPTS_VALUE ? ic->start_time : 0;
    if (duration <= 0 || seekPoints <= 1) {
        sampler.Sample(kPicturesPerPoint * std::max(1, seekPoints), AV_NOPTS_VALUE, thinnest);
    } else {
        for (int i = 0; i < seekPoints; ++i) {
            // Points in the middle of equal parts of the file: never the very first or last picture.
            const int64_t at = start + duration * (2 * i + 1) / (2 * seekPoints);
            if (av_seek_frame(ic.get(), -1, at, AVSEEK_FLAG_BACKWARD) < 0 && i > 0) break;
            avcodec_flush_buffers(dec.get());
            sampler.Sample(kPicturesPerPoint, av_rescale_q(at, AV_TIME_BASE_Q, st->time_base), thinnest);
        }
    }
    {
        std::lock_guard<std::mutex> lock(CodecLock());
        dec.reset();
    }
    if (sampler.Decoded() == 0) return fail("no picture could be decoded");
    result.Ok = true;
    result.Bars = thinnest.Bars();
    return result;
}
