// SPDX-License-Identifier: GPL-3.0-or-later
#include "probe/BlackBars.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "base/AVPtr.h"
#include "base/FFUtils.h"
#include "base/PictureRotator.h"
#include "probe/VideoSampler.h"

extern "C" {
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
}

namespace {

// Pictures looked at from each seek point on, so that one dark picture alone does not decide a point.
constexpr int kPicturesPerPoint = 2;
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

}  // namespace

TBlackBarsResult DetectBlackBars(const std::string& fileName, int seekPoints, const std::atomic<bool>* cancel) {
    TBlackBarsResult result;
    const auto cancelled = [&] { return cancel && cancel->load(); };
    auto fail = [&](const std::string& why) {
        result.Error = "Cannot detect black bars in \"" + fileName + "\": " + why;
        return result;
    };
    TVideoSampler sampler(fileName);
    if (!sampler.Error().empty()) return fail(sampler.Error());
    const int turn = DisplayRotation(sampler.Stream());
    TDetectGraph graph;
    av::FramePtr detected = av::MakeFrame();
    TThinnest thinnest;
    const auto take = [&](AVFrame* picture) {
        if ((graph.Matches(picture) || graph.Build(picture, turn)) && graph.Run(picture, detected.get()))
            thinnest.Add(detected.get());
    };
    const int64_t duration = sampler.DurationUs();
    if (duration <= 0 || seekPoints <= 1) {
        sampler.Sample(kPicturesPerPoint * std::max(1, seekPoints), take);
    } else {
        for (int i = 0; i < seekPoints && !cancelled(); ++i) {
            // Points in the middle of equal parts of the file: never the very first or last picture.
            const int64_t at = sampler.StartUs() + duration * (2 * i + 1) / (2 * seekPoints);
            if (!sampler.Seek(at) && i > 0) break;
            sampler.Sample(kPicturesPerPoint, take);
        }
    }
    if (cancelled()) {
        result.Cancelled = true;
        return result;
    }
    if (sampler.Decoded() == 0) return fail("no picture could be decoded");
    result.Ok = true;
    result.Bars = thinnest.Bars();
    return result;
}
