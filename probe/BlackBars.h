// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Black-bar detection: the margins of black around the picture of a video file (a 4:3 film inside
// a 16:9 frame, a wide film inside a 4:3 one), found by sampling pictures across the file.
//
// Threads: any thread; each call opens the file on its own and keeps nothing. Decoders are opened
// and closed under the process-wide codec lock.
#include <atomic>
#include <string>

struct TBlackBars {
    int Top = 0, Bottom = 0, Left = 0, Right = 0;  // pixels of the upright picture, each even
    int Width = 0, Height = 0;                     // the upright picture's size
    bool operator==(const TBlackBars&) const = default;
};

struct TBlackBarsResult {
    bool Ok = false;    // false: the file has no readable pictures; Error says why
    TBlackBars Bars;    // all 0 when every sampled picture was dark (a fade) or filled the frame
    std::string Error;  // names the file
    bool Cancelled = false;  // stopped on request before the end: Ok is false, Bars are not known
};

// Decodes a few pictures at each of `seekPoints` points spread over the file (the file's start
// when it cannot seek) and keeps, for each edge, the thinnest black margin a picture showed.
// Pictures dark all over (fades, black scenes) are left out. A set `cancel` (read from another
// thread) stops the search at the next seek point.
TBlackBarsResult DetectBlackBars(const std::string& fileName, int seekPoints = 10,
                                 const std::atomic<bool>* cancel = nullptr);
