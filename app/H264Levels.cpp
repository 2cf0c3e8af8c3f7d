// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/H264Levels.h"

#include <algorithm>
#include <cmath>

namespace {

// ITU-T H.264 (08/2021) table A-1; level 1b is left out (nothing here writes it).
constexpr TH264Level kLevels[] = {
    {10, 1485, 99, 396, 64, 175},          {11, 3000, 396, 900, 192, 500},
    {12, 6000, 396, 2376, 384, 1000},      {13, 11880, 396, 2376, 768, 2000},
    {20, 11880, 396, 2376, 2000, 2000},    {21, 19800, 792, 4752, 4000, 4000},
    {22, 20250, 1620, 8100, 4000, 4000},   {30, 40500, 1620, 8100, 10000, 10000},
    {31, 108000, 3600, 18000, 14000, 14000}, {32, 216000, 5120, 20480, 20000, 20000},
    {40, 245760, 8192, 32768, 20000, 25000}, {41, 245760, 8192, 32768, 50000, 62500},
    {42, 522240, 8704, 34816, 50000, 62500}, {50, 589824, 22080, 110400, 135000, 135000},
    {51, 983040, 36864, 184320, 240000, 240000}, {52, 2073600, 36864, 184320, 240000, 240000},
};

// Rounds up to whole 16-pixel macroblocks: 1080 pixels give (1080 + 15) / 16 = 68.
int Macroblocks(int pixels) { return (pixels + 15) / 16; }

// Integer arithmetic, so level 41's 50000 kbit/s becomes 62500 for High.
int HighFactor(int value, TH264Profile profile) { return profile == TH264Profile::High ? value * 5 / 4 : value; }

}  // namespace

const TH264Level* H264LevelLimits(int level) {
    for (const TH264Level& l : kLevels)
        if (l.level == level) return &l;
    return nullptr;
}

int H264LevelFor(int width, int height, double fps) {
    if (width <= 0 || height <= 0) return 0;
    // Rows run from the lowest level up, so the first that passes is the answer. For 1920x1080 at
    // 30 fps there are 120 x 68 = 8160 macroblocks and 244800 per second. Level 32 fails on MaxFS
    // 5120, while level 40 holds 8192 and 245760 with each side within sqrt(65536) = 256.
    const long mbW = Macroblocks(width), mbH = Macroblocks(height);
    const long fs = mbW * mbH;
    // A negative rate counts as zero, so only the picture size decides.
    const double mbps = static_cast<double>(fs) * std::max(fps, 0.0);
    for (const TH264Level& l : kLevels) {
        const double side = std::sqrt(8.0 * l.maxFs);
        if (fs <= l.maxFs && mbW <= side && mbH <= side && mbps <= l.maxMbps) return l.level;
    }
    return 0;
}

int H264MaxRefs(int level, int width, int height) {
    const TH264Level* l = H264LevelLimits(level);
    const long fs = static_cast<long>(Macroblocks(width)) * Macroblocks(height);
    // An unknown level or a size of zero macroblocks yields one reference.
    if (!l || fs <= 0) return 1;
    // Counts whole pictures only: level 40 at 1920x1080 gives 32768 / 8160 = 4, and a 16x16
    // picture would give 32768 but stops at 16.
    return static_cast<int>(std::clamp<long>(l->maxDpbMbs / fs, 1, 16));
}

int H264LevelMaxKbps(int level, TH264Profile profile) {
    const TH264Level* l = H264LevelLimits(level);
    // 0 for a level not in the table.
    return l ? HighFactor(l->maxKbps, profile) : 0;
}

int H264LevelCpbKbit(int level, TH264Profile profile) {
    const TH264Level* l = H264LevelLimits(level);
    return l ? HighFactor(l->maxCpbKbit, profile) : 0;
}

std::string_view H264ProfileName(TH264Profile profile) {
    switch (profile) {
        case TH264Profile::Baseline: return "baseline";
        case TH264Profile::Main: return "main";
        case TH264Profile::High: return "high";
        default: return "";
    }
}
