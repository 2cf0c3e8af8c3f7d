// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The rules of the trim and crop dialogs that do not need a window: time texts, the shortened
// source name, what a chosen trim range stores, how a frame is fitted into a preview, how preview
// margins become source margins, and the green outline of a job's crop on preview frames.
//
// Threads: plain functions; OutlineCrop runs on a player's video thread.
#include <QString>

#include <cstdint>
#include <string>

#include "base/Bitmap.h"

// "%.2d:%.2d:%.2d.%.3d" with hours, minutes, seconds and milliseconds: 83456789 -> "00:01:23.456".
std::string FormatTimeMicro(int64_t us);
// Rounded to whole seconds, hours unpadded: 83456789 -> "0:01:23".
std::string FormatTimeHMS(int64_t us);
// "%d.%.3d Second": 83456789 -> "83.456 Second".
std::string FormatSeconds(int64_t us);

// The path itself when it has at most 50 characters; else its first 44, "..", its extension
// (with the dot) and two spaces.
QString ShortSourceName(const QString& path);

// What the trim dialog's Ok stores for a chosen range.
struct TTrimStore {
    int64_t trimStart = 0;    // µs
    int64_t trimLength = 0;   // µs; 0 = up to the end of the file
    bool setColumn = false;   // the "Trimmed Length" column changes ...
    int64_t columnSeconds = 0;  // ... to these whole seconds
};
// start and end as chosen, duration as the player reported it. An invalid range (end not after
// start, end beyond the duration, end 0) stands for the whole file from start; a length within
// 1 ms of nothing or of the whole file stores length 0.
TTrimStore TrimToStore(int64_t startUs, int64_t endUs, int64_t durationUs);

// Where a frame of bw x bh is drawn inside a cw x ch preview: the whole width or height, its
// shape kept, centred (margins rounded half to even). Empty for an empty frame.
struct TFitRect {
    int left = 0, top = 0, width = 0, height = 0;
    bool Empty() const { return width <= 0 || height <= 0; }
    bool operator==(const TFitRect&) const = default;
};
TFitRect FitFrame(int bw, int bh, int cw, int ch);

// A margin of the crop preview (in a picture area of areaSize pixels) in source pixels: scaled,
// rounded half to even, made even (downwards). Unchanged when the sizes are equal.
int32_t CropSourceMargin(int32_t viewMargin, int sourceSize, int areaSize);
// The other way: a margin in source pixels as the preview shows it, rounded to the nearest pixel.
int32_t CropViewMargin(int32_t sourceMargin, int sourceSize, int areaSize);

struct TCropMargins {
    int32_t top = 0, left = 0, bottom = 0, right = 0;
};
// The job's crop as the previews show it: a 2-pixel green (0x008000) rectangle from (left, top)
// to (W - right, H - bottom), interior untouched; parts outside the frame are cut.
void OutlineCrop(const TBitmapView& frame, const TCropMargins& crop);
