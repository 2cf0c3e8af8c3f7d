// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The part of the options builder that makes an output meet its format's row of the target
// table (FormatTargets.h) whatever the source: picture size ceilings, the source's display
// aspect, H.264 profile, level, B-pictures, reference pictures and rate-control buffer, the pixel
// format, the colour tags and the tone-mapping of HDR pictures for 8-bit targets.
//
// Pure functions of their arguments; the thread of the options builder.
#include <string>

#include "app/FormatTargets.h"
#include "engine/EngineRecords.h"

struct TSourceFacts;

// The source's picture as shown: its stored size widened or narrowed by its pixel aspect ratio
// (rounded to even numbers). The stored size when the ratio is unknown or square.
void DisplaySize(const TSourceFacts& src, int& width, int& height);

// The largest even size of the display aspect `dw`:`dh` that fits into `maxW` x `maxH`; the
// display size itself (made even) when it fits already.
void FitInto(int dw, int dh, int maxW, int maxH, int& width, int& height);

// Applies the row's picture ceiling to a target size W x H, keeping its aspect. For today's
// formats (`sizeIsCeiling`) a chosen size is a ceiling: a smaller source keeps its display size.
void ApplySizeCeiling(const TFormatTarget& target, const TSourceFacts& src, bool sizeIsCeiling, bool asSource,
                      int& W, int& H);

// The rate pictures are encoded at: the chosen rate, else the source's; 0 when unknown.
double EncodedFrameRate(const TOutputOptions& out, const TSourceFacts& src);

// Encoder options for a W x H output of `target`: frame-rate and bit-rate ceilings, the H.264
// profile, level, B-pictures, references and buffer, the pixel format and the colour tags, as
// option lines in out.ExtOptions and fields of `out`. Returns the filters that must come before
// the rest of the picture chain (the tone-mapping of an HDR source for an SDR target), or "".
std::string MeetVideoTarget(const TFormatTarget& target, const TSourceFacts& src, int W, int H, TOutputOptions& out);

// The pixel format (libraries' name) the encoder (engine name) gets for a source pixel format
// (AVPixelFormat).
std::string TargetPixelFormat(const TFormatTarget& target, int sourcePixelFormat, const std::string& encoder);

// The filters that tone-map PQ or HLG BT.2020 pictures (`transfer`: AVColorTransferCharacteristic)
// to 8-bit BT.709 4:2:0.
std::string ToneMapChain(int transfer);
