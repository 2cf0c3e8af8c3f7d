// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The video filter chain of one encoded output stream (the "vf" option): "buffer" source "src",
// an optional "crop" step (the crop bands) and "scale" step (to the encoder's size, with the
// store's scaler flags), the user's description between "in" and "out", and a "buffersink" "out"
// that accepts only the encoder's pixel format.
//
// Threads: built by the run set-up and used by the run, both on the task's worker thread.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "base/AVPtr.h"
#include "engine/video/VideoPath.h"  // TCropBands

// Links `description` into `graph` between `from` (the description's open input "in") and `to`
// (its open output "out") and configures the graph. "" when done, else why not.
std::string LinkAndConfigure(AVFilterGraph* graph, const std::string& description, AVFilterContext* from,
                             AVFilterContext* to);

class TVideoFilterChain {
public:
    struct TInput {
        int width = 0, height = 0;
        AVPixelFormat format = AV_PIX_FMT_NONE;
        AVRational sampleAspect{0, 1};
        AVRational frameRate{0, 1};  // the source's rate (num 0: unknown)
    };
    struct TOutput {
        int width = 0, height = 0;  // the encoder's size before the chain
        AVPixelFormat format = AV_PIX_FMT_NONE;
    };
    // Throws FFmpegException "Error opening filters: <reason>" when the chain cannot be built.
    TVideoFilterChain(const TInput& input, const TOutput& output, const TCropBands& crop, int swsFlags,
                      const std::string& description);

    // What the chain gives: the encoder takes this size and sample aspect ratio (num 0: none).
    int Width() const { return width_; }
    int Height() const { return height_; }
    AVRational SampleAspect() const { return sampleAspect_; }
    // The rate the chain gives: the source's, or what a rate-changing filter made (num 0: unknown).
    AVRational FrameRate() const { return frameRate_; }

    // Pushes one picture (pts in microseconds). Throws on failure.
    void Push(const AVFrame* picture);
    // The end of the stream at endUs (the end of the last picture): Pull then gives what the chain
    // held back.
    void End(int64_t endUs);
    // Hands every filtered picture ready to `take` (pts in microseconds), one after another.
    void PullAll(const std::function<void(AVFrame* picture)>& take);
    // The pts of the last picture handed over (microseconds); kNoTimestamp before the first.
    int64_t LastPtsUs() const { return lastPtsUs_; }

private:
    // The next filtered picture into `out` (pts in microseconds); false when none is ready.
    bool Pull(AVFrame* out);

    av::FilterGraphPtr graph_;
    AVFilterContext* source_ = nullptr;  // owned by graph_
    AVFilterContext* sink_ = nullptr;    // owned by graph_
    int width_ = 0, height_ = 0;
    AVRational sampleAspect_{0, 1};
    AVRational frameRate_{0, 1};
    AVRational timeBase_{1, AV_TIME_BASE};  // of the pictures the sink gives
    bool ended_ = false;
    av::FramePtr pulled_;                   // the picture being handed over
    int64_t lastPtsUs_ = kNoTimestamp;
};
