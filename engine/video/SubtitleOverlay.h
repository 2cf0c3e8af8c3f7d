// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One picture subtitle (a palette bitmap of the subtitle's canvas) made ready for the pictures of
// a conversion and laid over them: scaled from the canvas to the picture, moved inside the part
// of the picture the output keeps, turned into the picture's own colour components (any planar or
// packed YUV, RGB or grey format of up to 16 bits), and blended by its coverage, the chroma of
// subsampled formats from the coverage of the pixels each chroma sample stands for.
//
// Threads: plain functions and values; the caller's thread.
#include <cstdint>
#include <vector>

#include "engine/video/SubtitleBurn.h"

struct AVSubtitleRect;

// What an overlay was made for: pictures of this size, format and colour coding.
struct TPictureKind {
    int width = 0, height = 0, format = -1, colorspace = 0, range = 0;
    bool operator==(const TPictureKind&) const = default;
};
TPictureKind PictureKindOf(const AVFrame* picture);
// True when overlays can be drawn on pictures of this format.
bool CanDrawSubtitlesOn(int format);

struct TSubtitleOverlay {
    int x = 0, y = 0, width = 0, height = 0;  // on the picture
    std::vector<uint16_t> component[3];       // the picture's components, at its depth
    std::vector<uint8_t> alpha;               // coverage 0..255
};

// The overlay of one bitmap rectangle drawn on a canvasWidth x canvasHeight canvas (0: the
// picture's size), for pictures of `kind`, kept inside `area`. False for rectangles that are not
// bitmaps or are empty.
bool MakeSubtitleOverlay(const AVSubtitleRect& rect, int canvasWidth, int canvasHeight, const TPictureKind& kind,
                         const TBurnArea& area, TSubtitleOverlay& overlay);
// Lays the overlay over a picture of the kind it was made for.
void DrawSubtitleOverlay(const TSubtitleOverlay& overlay, AVFrame* picture);
