// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/video/VideoFilters.h"

#include "base/FFUtils.h"
#include "base/Types.h"

extern "C" {
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
}

namespace {

// Every set-up failure of the chain ends here, so each reason reaches the caller as an
// FFmpegException with the same "Error opening filters: " prefix.
[[noreturn]] void Fail(const std::string& reason) { throw FFmpegException("Error opening filters: " + reason); }

// Lets unique_ptr free the in/out lists with avfilter_inout_free, which takes the address of the
// pointer it frees.
struct InOutDeleter {
    void operator()(AVFilterInOut* p) const { avfilter_inout_free(&p); }
};
using InOutPtr = std::unique_ptr<AVFilterInOut, InOutDeleter>;

// A chain may ask for pictures no memory holds (the scaler only warns about "scale=99999*9999:32"),
// and the run would then allocate until the system kills it: refuse them at set-up.
void CheckPictureSizes(const AVFilterGraph* g, const std::string& description) {
    // Runs once the graph is configured, when each link holds its negotiated width and height, and
    // checks the output pads of every filter in the graph, not only those the description added.
    for (unsigned i = 0; i < g->nb_filters; ++i) {
        const AVFilterContext* f = g->filters[i];
        for (unsigned o = 0; o < f->nb_outputs; ++o) {
            const AVFilterLink* l = f->outputs[o];
            // Null links and non-video links are skipped. A negative result from
            // av_image_check_size means the library refuses a picture of that width and height.
            if (l && l->type == AVMEDIA_TYPE_VIDEO && av_image_check_size(l->w, l->h, 0, nullptr) < 0)
                Fail(Format("\"%s\" makes %dx%d pictures, too large to convert", description.c_str(), l->w, l->h));
        }
    }
}

}  // namespace

// The two lists are built in unique_ptrs, so if one allocation fails the other is still freed on
// the early return.
std::string LinkAndConfigure(AVFilterGraph* graph, const std::string& description, AVFilterContext* from,
                             AVFilterContext* to) {
    InOutPtr outputs(avfilter_inout_alloc());
    InOutPtr inputs(avfilter_inout_alloc());
    if (!outputs || !inputs) return "out of memory";
    // The outputs list offers pad 0 of `from` under the label "in", and the inputs list offers pad
    // 0 of `to` under the label "out", for the description to link to.
    outputs->name = av_strdup("in");
    outputs->filter_ctx = from;
    outputs->pad_idx = 0;
    inputs->name = av_strdup("out");
    inputs->filter_ctx = to;
    inputs->pad_idx = 0;
    // The parser takes over both lists and may hand back changed ones, so they are released first
    // and whatever comes back is owned again just after the call.
    AVFilterInOut* in = inputs.release();
    AVFilterInOut* out = outputs.release();
    const int rc = avfilter_graph_parse_ptr(graph, description.c_str(), &in, &out, nullptr);
    InOutPtr leftIn(in), leftOut(out);
    if (rc < 0) return Format("cannot parse \"%s\": %s", description.c_str(), LibraryErrorMessage(rc).c_str());
    // Any entry the parser hands back is a pad it did not link. This is reported before
    // configuring.
    if (leftIn || leftOut) return Format("\"%s\" leaves a filter pad unconnected", description.c_str());
    if (const int cfg = avfilter_graph_config(graph, nullptr); cfg < 0)
        return Format("cannot configure \"%s\": %s", description.c_str(), LibraryErrorMessage(cfg).c_str());
    // An empty string tells the caller the graph is linked and configured.
    return {};
}

TVideoFilterChain::TVideoFilterChain(const TInput& input, const TOutput& output, const TCropBands& crop,
                                     int swsFlags, const std::string& description)
    : graph_(avfilter_graph_alloc()) {
    if (!graph_) Fail("cannot allocate the filter graph");
    AVFilterGraph* g = graph_.get();
    // A sample aspect with numerator 0 is unknown and goes to the buffer source as square pixels.
    const AVRational sar = input.sampleAspect.num ? input.sampleAspect : AVRational{1, 1};
    // The time base 1/AV_TIME_BASE makes the source read pushed pts as microseconds, the unit Push
    // takes. The pixel format goes in as its integer value.
    std::string srcArgs = Format("video_size=%dx%d:pix_fmt=%d:time_base=1/%d:pixel_aspect=%d/%d", input.width,
                                 input.height, static_cast<int>(input.format), AV_TIME_BASE, sar.num, sar.den);
    // Rate-changing filters (fps, framerate) need the source's rate to work from.
    if (input.frameRate.num > 0 && input.frameRate.den > 0)
        srcArgs += Format(":frame_rate=%d/%d", input.frameRate.num, input.frameRate.den);
    if (avfilter_graph_create_filter(&source_, avfilter_get_by_name("buffer"), "src", srcArgs.c_str(), nullptr, g) < 0)
        Fail("cannot open the source filter");
    if (avfilter_graph_create_filter(&sink_, avfilter_get_by_name("buffersink"), "out", nullptr, nullptr, g) < 0)
        Fail("cannot open the output filter");
    // AV_PIX_FMT_NONE ends the list for av_opt_set_int_list. With one entry, negotiation can
    // settle only on the encoder's format.
    const AVPixelFormat formats[] = {output.format, AV_PIX_FMT_NONE};
    if (av_opt_set_int_list(sink_, "pix_fmts", formats, AV_PIX_FMT_NONE, AV_OPT_SEARCH_CHILDREN) < 0)
        Fail("the output filter refuses the encoder's pixel format");

    AVFilterContext* last = source_;
    // Each call creates one filter, links pad 0 of the current tail to it and makes it the new
    // tail. Steps therefore run in the order they are appended. Any failure throws.
    auto append = [&](const char* filterName, const char* instance, const std::string& args) {
        AVFilterContext* f = nullptr;
        if (avfilter_graph_create_filter(&f, avfilter_get_by_name(filterName), instance, args.c_str(), nullptr, g) < 0)
            Fail(Format("cannot open the %s filter with \"%s\"", filterName, args.c_str()));
        if (avfilter_link(last, 0, f, 0) < 0) Fail(Format("cannot link the %s filter", filterName));
        last = f;
    };
    // The crop bands are taken off first, e.g. 720x576 with left and right bands of 8 gives
    // 704x576.
    const int croppedWidth = input.width - crop.left - crop.right;
    const int croppedHeight = input.height - crop.top - crop.bottom;
    if (crop.Any())
        append("crop", "cropping", Format("w=%d:h=%d:x=%d:y=%d", croppedWidth, croppedHeight, crop.left, crop.top));
    // A scale step is added only when the cropped size differs from the encoder's. A pixel format
    // change alone is left to negotiation at the sink.
    if (croppedWidth != output.width || croppedHeight != output.height)
        append("scale", "scaling", Format("w=%d:h=%d:flags=0x%X", output.width, output.height, swsFlags));
    // Gives the scale filters the graph inserts itself for format conversion the same scaler
    // flags.
    av_opt_set(g, "scale_sws_opts", Format("flags=0x%X", swsFlags).c_str(), 0);

    // The user's description: its "in" follows the last step, its "out" feeds the sink.
    if (const std::string why = LinkAndConfigure(g, description, last, sink_); !why.empty()) Fail(why);
    CheckPictureSizes(g, description);

    // These are read after configuration, so they are what the whole chain gives. They can differ
    // from output.width and output.height when the description scales.
    width_ = av_buffersink_get_w(sink_);
    height_ = av_buffersink_get_h(sink_);
    sampleAspect_ = av_buffersink_get_sample_aspect_ratio(sink_);
    frameRate_ = av_buffersink_get_frame_rate(sink_);
    timeBase_ = av_buffersink_get_time_base(sink_);
    pulled_ = av::MakeFrame();
    if (!pulled_) throw FFmpegException("Error opening filters!");
}

void TVideoFilterChain::End(int64_t endUs) {
    // Once ended, further End and Push calls are ignored.
    if (ended_) return;
    ended_ = true;
    // Closes the source at endUs. The PUSH flag makes the graph run at once, so pictures held back
    // become available to Pull.
    const int rc = av_buffersrc_close(source_, endUs, AV_BUFFERSRC_FLAG_PUSH);
    if (rc < 0) throw FFmpegException("Error while filtering video: " + LibraryErrorMessage(rc));
}

void TVideoFilterChain::Push(const AVFrame* picture) {
    if (ended_) return;
    // KEEP_REF makes the source take its own reference and leaves the caller's picture as it was.
    // The const_cast is needed only because the call takes a non-const pointer.
    const int rc = av_buffersrc_add_frame_flags(source_, const_cast<AVFrame*>(picture),
                                                AV_BUFFERSRC_FLAG_KEEP_REF | AV_BUFFERSRC_FLAG_PUSH);
    if (rc < 0) throw FFmpegException("Error while filtering video: " + LibraryErrorMessage(rc));
}

bool TVideoFilterChain::Pull(AVFrame* out) {
    const int rc = av_buffersink_get_frame(sink_, out);
    // EAGAIN means nothing is ready yet. EOF comes once End has been called and all has been
    // drained. Both just stop the pulling.
    if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return false;
    if (rc < 0) throw FFmpegException("Error while filtering video: " + LibraryErrorMessage(rc));
    // Rescales from the sink's time base to microseconds, e.g. pts 50 at 1/25 becomes 2000000.
    if (out->pts != AV_NOPTS_VALUE) out->pts = av_rescale_q(out->pts, timeBase_, AV_TIME_BASE_Q);
    return true;
}

void TVideoFilterChain::PullAll(const std::function<void(AVFrame*)>& take) {
    // Each picture is unreferenced as soon as `take` returns. A taker that keeps it must add its
    // own reference.
    while (Pull(pulled_.get())) {
        // Pictures without a pts leave the last known pts in place.
        if (pulled_->pts != AV_NOPTS_VALUE) lastPtsUs_ = pulled_->pts;
        take(pulled_.get());
        av_frame_unref(pulled_.get());
    }
}
