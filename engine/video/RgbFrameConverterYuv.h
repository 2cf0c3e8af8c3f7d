// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The hook's conversions between the most common decoded picture, YUV 4:2:0, and its 24-bit
// bitmap, in our own vector code: the scaler's path back runs on 64-bit MMX and costs more than
// decoding a small picture, and its path there uses 128-bit registers only. BT.601 limited range,
// the scaler's default.
// - To the bitmap: the scaler's own fixed-point steps, so the bitmap holds the very bytes the
//   scaler made.
// - Back: each chroma sample is the rounded average of its 2x2 pixels (the scaler takes the
//   top-left pixel on some rows), so a round trip drifts less than through the scaler; within a
//   level or two of it otherwise.
// The vector paths (AVX2, AVX-512 VBMI) and the scalar one give the same bytes.
//
// Threads: stateless; any thread.
#include <cstdint>

enum class TYuvKernel {
    Best,    // the widest vector path the processor has (AVX-512 VBMI, AVX2), the scalar one elsewhere
    Avx2,    // the 256-bit path, also where the wider one runs (tests)
    Scalar,  // the reference the vector paths must match
};

// True when both conversions have a vector path on this processor (otherwise the scaler is faster).
bool HasFastYuv420Conversion();

// Converts YUV 4:2:0 planes of even width and height into a BGR24 picture of the same size.
void Yuv420ToBgr(const uint8_t* const planes[3], const int linesizes[3], uint8_t* bgr, int bgrStride, int width,
                 int height, TYuvKernel kernel = TYuvKernel::Best);

// Converts a BGR24 picture of even width and height into YUV 4:2:0 planes of the same size.
void BgrToYuv420(const uint8_t* bgr, int bgrStride, uint8_t* const planes[3], const int linesizes[3], int width,
                 int height, TYuvKernel kernel = TYuvKernel::Best);
