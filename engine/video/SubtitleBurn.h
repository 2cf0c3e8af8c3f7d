// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Subtitles drawn into the decoded pictures before the custom hook, so that a watermark lies over
// them, and inside the part of the picture the output keeps, so that a crop never cuts them off.
// Text subtitles go through a filter description (the libraries' subtitles filter) run on that
// part; picture subtitles (DVD, PGS, DVB) are read from the source on their own, decoded at their
// times and laid over the pictures, scaled from the subtitles' canvas to the picture.
//
// Threads: made by the run set-up and used by the run, both on the task's worker thread; no lock.
#include <cstdint>
#include <memory>
#include <string>

#include "base/AVPtr.h"

class TFFBaseComponent;

// The part of the picture the output keeps (source pixels); empty: the whole picture.
struct TBurnArea {
    int x = 0, y = 0, width = 0, height = 0;
    bool Empty() const { return width <= 0 || height <= 0; }
};
// The area inside a picture of width x height (the whole picture when empty or outside).
TBurnArea ClampedArea(const TBurnArea& area, int width, int height);

class TSubtitleBurner {
public:
    virtual ~TSubtitleBurner() = default;
    // Draws what shows at ptsUs (the run's clock, microseconds) into `picture`, whose pixels the
    // caller owns and may be written. Throws FFmpegException when it cannot.
    virtual void Burn(AVFrame* picture, int64_t ptsUs) = 0;
};

// Text subtitles: `description` is a filter chain that draws into every picture it is given
// (timed in microseconds) and keeps its size. Built on the first picture.
std::unique_ptr<TSubtitleBurner> MakeFilterBurner(const std::string& description, const TBurnArea& area);

// Picture subtitles: stream `streamIndex` of `fileName`, read whole here; offsetUs turns the
// stream's times into the run's clock. Throws FFmpegException naming the file and the stream when
// the track is not picture subtitles or cannot be read or decoded.
std::unique_ptr<TSubtitleBurner> MakeBitmapBurner(const std::string& fileName, int streamIndex, int64_t offsetUs,
                                                  const TBurnArea& area);
