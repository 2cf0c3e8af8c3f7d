// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What an HDR10 picture says about the display it was mastered on (colour volume) and its light
// levels, read from the container or, when the container is silent, from the first picture.
//
// Threads: any thread; the file is opened on its own.
#include <string>

extern "C" {
#include <libavformat/avformat.h>
}

struct THdrMetadata {
    // Mastering display: primaries and white point in units of 1/50000, luminance in 1/10000 cd/m².
    bool hasMastering = false;
    int red[2] = {0, 0}, green[2] = {0, 0}, blue[2] = {0, 0}, white[2] = {0, 0};
    long long maxLuminance = 0, minLuminance = 0;
    // Content light level in cd/m² (MaxCLL, MaxFALL).
    bool hasLightLevel = false;
    int maxCll = 0, maxFall = 0;

    bool Empty() const { return !hasMastering && !hasLightLevel; }
    bool operator==(const THdrMetadata&) const = default;
};

// The stream's own side data (what the container holds).
THdrMetadata HdrMetadataOfStream(const AVStream* stream);
// The container's, completed by what the first picture of the main video stream carries (HEVC
// and AV1 keep it in the bitstream). Empty when the file cannot be read or holds none.
THdrMetadata HdrMetadataOfFile(const std::string& fileName);
