#pragma once
// The hook's way back from its 24-bit bitmap into the most common decoded picture, YUV 4:2:0, in
// our own code: the scaler's path for it runs on 64-bit MMX and costs more than decoding a small
// picture. BT.601 limited range, as the scaler's default; each chroma sample is the rounded
// average of its 2x2 pixels (the scaler takes the top-left pixel on some rows), so a round trip
// drifts less than through the scaler. The vector path (AVX2) and the scalar one give the same bytes.
//
// Threads: stateless; any thread.
#include <cstdint>

enum class TYuvKernel {
    Best,    // the vector path where the processor has it, the scalar one elsewhere
    Scalar,  // the reference the vector path must match
};

// True when BgrToYuv420 has a vector path on this processor (otherwise the scaler is faster).
bool HasFastBgrToYuv420();

// Converts a BGR24 picture of even width and height into YUV 4:2:0 planes of the same size.
void BgrToYuv420(const uint8_t* bgr, int bgrStride, uint8_t* const planes[3], const int linesizes[3], int width,
                 int height, TYuvKernel kernel = TYuvKernel::Best);
