// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/PictureRotator.h"

#include <cmath>
#include <cstring>
#include <span>
#include <string>

extern "C" {
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavutil/display.h>
#include <libavutil/opt.h>
}

#include "base/FFUtils.h"

int DisplayRotation(const AVStream* stream) {
    if (!stream) return 0;
    size_t size = 0;
    const uint8_t* data = av_stream_get_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, &size);
    // A display matrix is nine int32 values; shorter side data counts as no rotation.
    if (!data || size < 9 * sizeof(int32_t)) return 0;
    int32_t matrix[9];  // the side data need not be aligned
    std::memcpy(matrix, data, sizeof matrix);
    const double counterClockwise = av_display_rotation_get(matrix);
    if (!std::isfinite(counterClockwise)) return 0;
    // av_display_rotation_get gives degrees counterclockwise, so the sign is flipped. For example,
    // 90 gives -1 quarter, and (-1 + 4) % 4 = 3, which is 270 degrees clockwise.
    const long quarters = std::lround(-counterClockwise / 90.0) % 4;
    return static_cast<int>((quarters + 4) % 4) * 90;
}

bool AppendTurnFilters(AVFilterGraph* g, AVFilterContext*& last, int degrees) {
    struct TStep {
        const char* name;
        const char* args;
    };
    static constexpr TStep kClockwise[] = {{"transpose", "dir=clock"}};
    static constexpr TStep kCounterClockwise[] = {{"transpose", "dir=cclock"}};
    static constexpr TStep kHalfTurn[] = {{"hflip", ""}, {"vflip", ""}};
    // Any other value leaves steps empty, so nothing is added and the result is true.
    std::span<const TStep> steps;
    if (degrees == 90) steps = kClockwise;
    else if (degrees == 270) steps = kCounterClockwise;
    else if (degrees == 180) steps = kHalfTurn;
    for (const TStep& s : steps) {
        AVFilterContext* step = nullptr;
        if (avfilter_graph_create_filter(&step, avfilter_get_by_name(s.name), s.name, s.args, nullptr, g) < 0 ||
            avfilter_link(last, 0, step, 0) < 0)
            return false;
        last = step;
    }
    return true;
}

bool TPictureRotator::Build(const AVFrame* picture) {
    // Freeing the old graph also frees its filters, so source_ and sink_ are cleared. Resetting
    // format_ to -1 makes Turn rebuild after a failed build.
    graph_.reset(avfilter_graph_alloc());
    source_ = sink_ = nullptr;
    format_ = -1;
    AVFilterGraph* g = graph_.get();
    if (!g) return false;
    // An unknown (non-positive) sample aspect ratio is given to the source as 1/1.
    const AVRational sar = picture->sample_aspect_ratio.num > 0 ? picture->sample_aspect_ratio : AVRational{1, 1};
    const std::string args = Format("video_size=%dx%d:pix_fmt=%d:time_base=1/%d:pixel_aspect=%d/%d", picture->width,
                                    picture->height, picture->format, AV_TIME_BASE, sar.num, sar.den);
    if (avfilter_graph_create_filter(&source_, avfilter_get_by_name("buffer"), "src", args.c_str(), nullptr, g) < 0 ||
        avfilter_graph_create_filter(&sink_, avfilter_get_by_name("buffersink"), "out", nullptr, nullptr, g) < 0)
        return false;
    // Formats the turn cannot take directly (4:2:2 and the like) are converted there and back.
    const AVPixelFormat formats[] = {static_cast<AVPixelFormat>(picture->format), AV_PIX_FMT_NONE};
    // Restricting the sink to the input format keeps the turned picture's pixel format.
    if (av_opt_set_int_list(sink_, "pix_fmts", formats, AV_PIX_FMT_NONE, AV_OPT_SEARCH_CHILDREN) < 0) return false;
    av_opt_set(g, "scale_sws_opts", "flags=bicubic", 0);

    AVFilterContext* last = source_;
    if (!AppendTurnFilters(g, last, degrees_) || avfilter_link(last, 0, sink_, 0) < 0 ||
        avfilter_graph_config(g, nullptr) < 0)
        return false;
    // The size and format are stored only after a successful configuration; Turn compares each
    // picture against them to decide whether to rebuild.
    width_ = picture->width;
    height_ = picture->height;
    format_ = picture->format;
    return true;
}

bool TPictureRotator::Turn(AVFrame* picture) {
    if (degrees_ == 0) return true;
    // turned_ is empty when its allocation failed, and no turn can be made without it.
    if (!turned_) return false;
    if (!graph_ || picture->width != width_ || picture->height != height_ || picture->format != format_) {
        if (!Build(picture)) {
            graph_.reset();
            return false;
        }
    }
    // KEEP_REF makes the source take its own reference, so the picture stays intact if either step
    // fails.
    if (av_buffersrc_add_frame_flags(source_, picture, AV_BUFFERSRC_FLAG_KEEP_REF) < 0 ||
        av_buffersink_get_frame(sink_, turned_.get()) < 0) {
        graph_.reset();  // built anew for the next picture
        return false;
    }
    // The time stamp is taken from the input picture.
    turned_->pts = picture->pts;
    av_frame_unref(picture);
    // The picture's old data is released and replaced by the turned data, which leaves turned_
    // empty and ready for the next picture.
    av_frame_move_ref(picture, turned_.get());
    return true;
}
