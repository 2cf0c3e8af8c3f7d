// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The limits of the H.264 levels (ITU-T H.264 table A-1) and the choice of the lowest level that
// holds a picture size and rate. Levels are written times ten (3.1 is 31), as the bit stream and
// the encoders take them.
//
// Pure functions; any thread.
#include <string_view>

enum class TH264Profile { None = 0, Baseline = 66, Main = 77, High = 100 };

struct TH264Level {
    int level;        // times ten
    long maxMbps;     // macroblocks per second
    int maxFs;        // macroblocks per picture
    int maxDpbMbs;    // macroblocks the decoded picture buffer holds
    int maxKbps;      // Baseline and Main; High takes 5/4 of it
    int maxCpbKbit;   // likewise
};

// The level's row; null for a level the table lacks.
const TH264Level* H264LevelLimits(int level);

// The lowest level that holds width x height pictures at `fps` (each side also at most
// sqrt(8 * MaxFS) macroblocks); 0 when none does.
int H264LevelFor(int width, int height, double fps);

// Reference pictures the level's buffer holds at this size (1 at least, 16 at most).
int H264MaxRefs(int level, int width, int height);

// Bit-rate and buffer ceilings of a level for a profile, in kbit/s and kbit.
int H264LevelMaxKbps(int level, TH264Profile profile);
int H264LevelCpbKbit(int level, TH264Profile profile);

// "baseline", "main", "high"; empty for None.
std::string_view H264ProfileName(TH264Profile profile);
