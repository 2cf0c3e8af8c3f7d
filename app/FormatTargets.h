// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the device or use each output format is named after accepts, one row per format code:
// container, video codecs with the H.264 profile and level ceiling, largest picture and rate,
// bit-rate ceiling, pixel formats, B-pictures, and the sound codecs, channels and sample rates.
// The options builder makes every output meet its row; the verifier (FormatVerifier.h) reads an
// output back against it. The rows come from the format table (data/make_format_file.py), each
// format's entry, beside the devices' published specifications they follow.
//
// Pure data; any thread.
#include <span>
#include <string>
#include <string_view>

#include "app/H264Levels.h"

struct TVideoTarget {
    std::string_view codecs;  // codec names as the libraries give them ("h264,mpeg4"); empty: sound only
    TH264Profile profile = TH264Profile::None;  // highest H.264 profile, the one the encoder writes
    int level = 0;                              // highest H.264 level, times ten
    int maxWidth = 0, maxHeight = 0;            // largest picture, as stored (landscape)
    int maxFps = 0;
    int maxKbps = 0;                            // video bit-rate ceiling
    bool bFrames = false;                       // B-pictures allowed
    std::string_view pixelFormats = "yuv420p";  // allowed, the first preferred
    bool hdr = false;                           // 10-bit PQ/HLG pictures kept as they are
};

struct TAudioTarget {
    std::string_view codecs;  // libraries' names; "aac" means AAC-LC
    int maxChannels = 2;
    std::string_view sampleRates;  // Hz, comma separated
};

struct TFormatTarget {
    int code;
    std::string_view container;  // the demuxer name an output reads back as
    TVideoTarget video;
    TAudioTarget audio;
};

// Every row, in code order.
std::span<const TFormatTarget> FormatTargets();
// The row of a format; null for a code the catalogue lacks.
const TFormatTarget* FormatTargetOf(int code);

// True when `item` is one of the comma-separated `list`.
bool ListHas(std::string_view list, std::string_view item);
// The row's pixel formats an encoder may be given: the JPEG-range ones (yuvj*) are MJPEG's alone,
// the others' in a row that offers MJPEG besides.
std::string PixelFormatsFor(const TVideoTarget& video, bool mjpeg);
