// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Upright pictures for sources that are stored turned (phone videos): the quarter turn a stream's
// display matrix asks for, and a small filter graph that turns decoded pictures by it. A turned
// picture keeps its pixel format, time stamp and properties; its sample aspect ratio is turned
// with it.
//
// Threads: a rotator belongs to the thread that decodes.
#include <cstdint>

#include "base/AVPtr.h"

// The clockwise turn, in degrees (0, 90, 180 or 270), that shows the stream's pictures upright:
// its display matrix rounded to the nearest quarter turn; 0 without one. Mirroring is ignored.
int DisplayRotation(const AVStream* stream);

// Width and height as shown after a clockwise turn of `degrees`.
inline void TurnSize(int degrees, int& width, int& height) {
    if (degrees == 90 || degrees == 270) {
        const int w = width;
        width = height;
        height = w;
    }
}

// Adds the filters that turn pictures by `degrees` clockwise to graph `g` after `last`, linked, and
// makes the last of them `last`; nothing for 0 degrees. False when the libraries fail.
bool AppendTurnFilters(AVFilterGraph* g, AVFilterContext*& last, int degrees);

class TPictureRotator {
public:
    explicit TPictureRotator(int clockwiseDegrees) : degrees_(clockwiseDegrees) {}
    int Degrees() const { return degrees_; }

    // Replaces `picture` by itself turned; nothing for 0 degrees. A new picture size or format
    // rebuilds the graph. False (the picture untouched) when the libraries fail.
    bool Turn(AVFrame* picture);

private:
    bool Build(const AVFrame* picture);

    int degrees_ = 0;
    av::FilterGraphPtr graph_;
    AVFilterContext* source_ = nullptr;  // owned by graph_
    AVFilterContext* sink_ = nullptr;    // owned by graph_
    int width_ = 0, height_ = 0, format_ = -1;
    av::FramePtr turned_ = av::MakeFrame();
};
