// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/video/SubtitleBurn.h"

#include <algorithm>

#include "base/FFUtils.h"
#include "base/Types.h"
#include "engine/video/VideoFilters.h"

extern "C" {
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavutil/opt.h>
}

// The result always lies inside the picture: x and y are clamped into it and the width and height
// are cut to what remains right of and below them. When the given area or the clamped one is
// empty, the whole picture is used instead. For example, {1900, 0, 100, 50} on a 1920x1080 picture
// gives {1900, 0, 20, 50}, and {0, 0, 0, 0} gives {0, 0, 1920, 1080}.
TBurnArea ClampedArea(const TBurnArea& area, int width, int height) {
    TBurnArea a = area;
    a.x = std::clamp(a.x, 0, std::max(0, width - 1));
    a.y = std::clamp(a.y, 0, std::max(0, height - 1));
    a.width = std::min(a.width, width - a.x);
    a.height = std::min(a.height, height - a.y);
    if (area.Empty() || a.Empty()) return {0, 0, width, height};
    return a;
}

namespace {

[[noreturn]] void Fail(const std::string& reason) { throw FFmpegException("Cannot burn the subtitles in: " + reason); }

// The area of `picture` as a picture of its own that shares its pixels.
av::FramePtr AreaView(const AVFrame* picture, const TBurnArea& area) {
    // The view takes a new reference to the picture's buffers, so cropping only moves its data
    // pointers and any write through the view lands in `picture` itself.
    av::FramePtr view = av::MakeFrame();
    if (!view || av_frame_ref(view.get(), picture) < 0) Fail("out of memory");
    view->crop_left = area.x;
    view->crop_top = area.y;
    // These are the margins beyond the area; ClampedArea keeps them at zero or above.
    view->crop_right = picture->width - area.x - area.width;
    view->crop_bottom = picture->height - area.y - area.height;
    // AV_FRAME_CROP_UNALIGNED lets the left edge start on any pixel; without it the library may
    // crop less on the left to keep the pointers aligned, and the area would shift.
    if (av_frame_apply_cropping(view.get(), AV_FRAME_CROP_UNALIGNED) < 0) Fail("the pictures cannot be cut to the area");
    return view;
}

class TFilterBurner : public TSubtitleBurner {
public:
    TFilterBurner(std::string description, const TBurnArea& area) : description_(std::move(description)), area_(area) {}

    // Pictures are timed in microseconds, matching the source's time base of 1/AV_TIME_BASE, and
    // one drawn picture is pulled for each one pushed.
    void Burn(AVFrame* picture, int64_t ptsUs) override {
        const TBurnArea area = ClampedArea(area_, picture->width, picture->height);
        av::FramePtr view = AreaView(picture, area);
        // The graph is built on the first picture and rebuilt whenever the area's size or the
        // pixel format differs from what it was built for.
        if (!graph_ || view->width != width_ || view->height != height_ || view->format != format_) Build(view.get());
        view->pts = ptsUs;
        // KEEP_REF gives the source its own reference, so `view` still points into the picture for
        // the copy back below.
        if (av_buffersrc_add_frame_flags(source_, view.get(), AV_BUFFERSRC_FLAG_KEEP_REF) < 0) Fail("filtering failed");
        av::FramePtr drawn = av::MakeFrame();
        if (!drawn) Fail("out of memory");
        const int rc = av_buffersink_get_frame(sink_, drawn.get());
        // The graph is holding the picture for now, so nothing is drawn into this one and the call
        // returns without error.
        if (rc == AVERROR(EAGAIN)) return;
        if (rc < 0) Fail(LibraryErrorMessage(rc));
        // The filter drew into a copy when the pixels were shared: they go back into the area.
        if (drawn->data[0] != view->data[0] && av_frame_copy(view.get(), drawn.get()) < 0)
            Fail("the drawn pictures do not fit the area");
    }

private:
    // Resetting graph_ frees the old graph together with its filters, so source_ and sink_ are
    // always set again below.
    void Build(const AVFrame* view) {
        graph_.reset(avfilter_graph_alloc());
        if (!graph_) Fail("out of memory");
        width_ = view->width;
        height_ = view->height;
        format_ = view->format;
        AVFilterGraph* g = graph_.get();
        // A sample aspect ratio with a zero numerator is unknown, and square pixels are given to
        // the source instead.
        const AVRational sar = view->sample_aspect_ratio.num ? view->sample_aspect_ratio : AVRational{1, 1};
        const std::string args = Format("video_size=%dx%d:pix_fmt=%d:time_base=1/%d:pixel_aspect=%d/%d", width_, height_,
                                        format_, AV_TIME_BASE, sar.num, sar.den);
        if (avfilter_graph_create_filter(&source_, avfilter_get_by_name("buffer"), "src", args.c_str(), nullptr, g) < 0 ||
            avfilter_graph_create_filter(&sink_, avfilter_get_by_name("buffersink"), "out", nullptr, nullptr, g) < 0)
            Fail("cannot open the filters");
        // The sink takes only the view's own format, so the graph must hand back pictures that
        // av_frame_copy can put into the area. AV_PIX_FMT_NONE ends the list, as
        // av_opt_set_int_list requires.
        const AVPixelFormat formats[] = {static_cast<AVPixelFormat>(format_), AV_PIX_FMT_NONE};
        if (av_opt_set_int_list(sink_, "pix_fmts", formats, AV_PIX_FMT_NONE, AV_OPT_SEARCH_CHILDREN) < 0)
            Fail("cannot open the filters");
        if (const std::string why = LinkAndConfigure(g, description_, source_, sink_); !why.empty()) Fail(why);
        // This is checked after linking, so a chain that scales is refused before any picture goes
        // through it.
        if (av_buffersink_get_w(sink_) != width_ || av_buffersink_get_h(sink_) != height_)
            Fail(Format("\"%s\" changes the picture size", description_.c_str()));
    }

    const std::string description_;
    const TBurnArea area_;
    av::FilterGraphPtr graph_;
    AVFilterContext* source_ = nullptr;  // owned by graph_
    AVFilterContext* sink_ = nullptr;    // owned by graph_
    // These record the size and format the current graph was built for.
    int width_ = 0, height_ = 0, format_ = -1;
};

}  // namespace

std::unique_ptr<TSubtitleBurner> MakeFilterBurner(const std::string& description, const TBurnArea& area) {
    return std::make_unique<TFilterBurner>(description, area);
}
